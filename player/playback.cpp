#include "playback.h"

#include <cfenv>
#include <cstdlib>
#include <string>

namespace {

// The play flags m and mm and the mode nm.
constexpr std::int16_t Off = 0;
constexpr std::int16_t On = 1;

// Frame delays, as bounds of the busy count.
constexpr std::int32_t StartDelay = 1000000;
constexpr std::int16_t MouseStepDelay = 10000;

Variant i16(std::int16_t v)
{
    return Variant::int16(v);
}

} // namespace

void Playback::OnActivate()
{
    pics[0] = platform.holderPicture("Image1");
    if (!platform.assignPicture(pics[0]))
        throw RuntimeError("The picture area could not show frame 0.");
    // Events are processed after every later frame, so the window stays live and
    // its handlers can run while the store fills; none runs before frame 1.
    for (int i = 1; i < FrameCount; ++i) {
        pics[i] = platform.holderPicture("Image" + std::to_string(i + 1));
        platform.processEvents();
    }
    // Whatever the handlers left in n or k during loading is replaced here, with
    // no event processing between these and the first pass.
    n = i16(PlayOn);
    k = Variant::int32(StartDelay);
    for (;;)
        Pass();
}

void Playback::Pass()
{
    // A remainder keeps the sign of the sum, so a frame back is adding 14, never
    // taking 1 away: every sum stays at 0 or more and every remainder is a slot.
    const Variant frames = i16(FrameCount);
    const Variant back = i16(FrameCount - 1);
    const Variant ahead = i16(1);

    // A waiting command. Each rule leaves PlayOn or Hold in n, which no later rule
    // matches, so a pass applies one command at most.
    if (n.equals(ReversePlay)) {
        l = (l + back) % frames;
        mm = i16(Off);
        m = i16(On);
        n = i16(PlayOn);
    }
    if (n.equals(ForwardPlay)) {
        l = (l + ahead) % frames;
        m = i16(Off);
        mm = i16(On);
        n = i16(PlayOn);
    }
    // A single step; during reverse or forward play the flag that is on takes it
    // back, and play stops on the frame on show.
    if (n.equals(StepBack)) {
        l = (l + back + m + mm) % frames;
        mm = i16(Off);
        m = i16(Off);
        n = i16(Hold);
    }
    if (n.equals(StepForward)) {
        l = ((l + ahead) - m - mm) % frames;
        mm = i16(Off);
        m = i16(Off);
        n = i16(Hold);
    }
    // Play on: one frame forward, or one back in reverse play. Both tests are
    // always made; an empty n fails the first, an empty m passes the second.
    const bool playing = !n.equals(Hold);
    const bool forward = m.equals(Off);
    if (playing && forward)
        l = (l + n) % frames;
    if (m.equals(On))
        l = (l + back) % frames;

    // The frame is assigned at every pass, also when l did not change.
    if (!platform.assignPicture(frame(l.toInt())))
        throw RuntimeError("The picture area could not show frame " + std::to_string(l.toInt()) +
                           ".");
    FrameDelay();
}

const PictureRef &Playback::frame(std::int32_t index) const
{
    if (index < 0 || index >= FrameCount)
        throw RuntimeError("Subscript out of range: frame " + std::to_string(index) + ".");
    return pics[static_cast<std::size_t>(index)];
}

void Playback::FrameDelay()
{
    platform.beginCount();
    k.count([this] { platform.countStep(); });
    platform.processEvents();
}

void Playback::OnKeyPress(std::int16_t &KeyAscii)
{
    // Escape goes by the code itself, before it is taken as a character.
    if (KeyAscii == Escape)
        Quit();
    // Every binding is tested, none in place of another; the characters differ, so
    // at most one matches, and any other character changes nothing.
    const char16_t c = static_cast<char16_t>(KeyAscii);
    for (const KeyBinding &binding : KeyBindings) {
        if (c == binding.key)
            n = i16(binding.command);
    }
}

void Playback::OnMouseMove(std::int16_t, std::int16_t, float &X, float &Y)
{
    // Mode off: the pointer's position paces play, the delay growing from 0 at the
    // top-left corner.
    if (nm.equals(Off)) {
        // The product is formed in double precision and rounded once to single;
        // volatile keeps the compiler from folding it past the exception test.
        std::feclearexcept(FE_ALL_EXCEPT);
        volatile double product = static_cast<double>(X) * 70.0;
        product = product * static_cast<double>(Y);
        volatile float rounded = static_cast<float>(product);
        if (std::fetestexcept(FE_INVALID | FE_DIVBYZERO | FE_OVERFLOW))
            throw RuntimeError("Floating-point error: the frame delay " +
                               std::to_string(static_cast<double>(X)) + " x 70 x " +
                               std::to_string(static_cast<double>(Y)) +
                               " is not a single-precision number.");
        k = Variant::single(rounded);
    }
    // Mode on: every move is a single step, back when the pointer went up since the
    // last move in the mode (Y grows downward), else forward.
    if (!nm.equals(Off)) {
        k = i16(MouseStepDelay);
        n = i16(yyy.notAbove(Y) ? StepForward : StepBack);
        yyy = Variant::single(Y);
    }
}

void Playback::OnClick()
{
    // Switching mouse-step mode on saves the play state, switching it off puts it
    // back as it was, kinds included: an empty flag comes back empty.
    if (nm.equals(Off)) {
        n1 = n;
        mm1 = mm;
        m1 = m;
    }
    nm = (nm + i16(1)) % i16(2);
    if (nm.equals(Off)) {
        n = n1;
        mm = mm1;
        m = m1;
    }
}

void Playback::OnDblClick()
{
    Quit();
}

void Playback::Quit()
{
    if (!platform.clear())
        throw RuntimeError("The window could not be cleared.");
    platform.end();
    std::abort(); // end() does not come back; this only keeps a broken platform from doing so
}
