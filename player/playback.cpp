#include "playback.h"

#include <cfenv>
#include <cmath>
#include <cstdlib>
#include <string>

namespace {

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
    n = i16(1);
    k = Variant::int32(1000000);
    for (;;)
        Pass();
}

void Playback::Pass()
{
    const Variant fifteen = i16(15);
    if (n.equals(-1)) {
        l = (l + i16(14)) % fifteen;
        mm = i16(0);
        m = i16(1);
        n = i16(1);
    }
    if (n.equals(3)) {
        l = (l + i16(1)) % fifteen;
        m = i16(0);
        mm = i16(1);
        n = i16(1);
    }
    if (n.equals(-2)) {
        l = (l + i16(14) + m + mm) % fifteen;
        mm = i16(0);
        m = i16(0);
        n = i16(0);
    }
    if (n.equals(2)) {
        l = ((l + i16(1)) - m - mm) % fifteen;
        mm = i16(0);
        m = i16(0);
        n = i16(0);
    }
    // Both tests are always made; an empty n fails the first, an empty m passes
    // the second.
    const bool playing = !n.equals(0);
    const bool forward = m.equals(0);
    if (playing && forward)
        l = (l + n) % fifteen;
    if (m.equals(1))
        l = (l + i16(14)) % fifteen;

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
    if (KeyAscii == Escape)
        Quit();
    // Exact, case-sensitive comparison of the character itself: the keypad's "+"
    // and a shifted "=" both count, any other character changes nothing. The four
    // tests are independent; the characters differ, so at most one matches.
    const char16_t c = static_cast<char16_t>(KeyAscii);
    if (c == u'-')
        n = i16(-1);
    if (c == u'+' || c == u',')
        n = i16(3);
    if (c == u'/')
        n = i16(-2);
    if (c == u'*' || c == u' ' || c == u'.')
        n = i16(2);
}

void Playback::OnMouseMove(std::int16_t, std::int16_t, float &X, float &Y)
{
    if (nm.equals(0)) {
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
    if (!nm.equals(0)) {
        k = i16(10000);
        n = yyy.notAbove(Y) ? i16(2) : i16(-2);
        yyy = Variant::single(Y);
    }
}

void Playback::OnClick()
{
    if (nm.equals(0)) {
        n1 = n;
        mm1 = mm;
        m1 = m;
    }
    nm = (nm + i16(1)) % i16(2);
    if (nm.equals(0)) {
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
