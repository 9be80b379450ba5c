#pragma once

#include "platform.h"
#include "variant.h"

#include <array>
#include <cstdint>

// The playback state and the procedures of the main window: frame loading, the
// endless playback loop with its counted delay, and the key, pointer and click
// handlers that steer it. Handlers run only inside Platform::processEvents().
class Playback
{
public:
    static constexpr int FrameCount = 15;
    static constexpr std::int16_t Escape = 27;

    // The step command waiting in n. A key, or a pointer move in mouse-step mode,
    // leaves one of the first four; a click that ends mouse-step mode puts back
    // whatever n held when the mode began, which may be any of them, or empty. The
    // pass that applies one of the first four leaves PlayOn or Hold in its place
    // for the passes after it.
    enum Command : std::int16_t {
        ReversePlay = -1, // two frames back at once, then reverse play
        ForwardPlay = 3,  // two frames forward at once, then forward play
        StepBack = -2,    // one frame back and stop; in reverse or forward play, stop in place
        StepForward = 2,  // one frame forward and stop; in reverse or forward play, stop in place
        PlayOn = 1,       // one frame at every pass: back in reverse play, else forward
        Hold = 0,         // stay on the frame on show
    };

    // The characters that give a command, tested in this order. It is the character
    // that counts, not the key: the keypad's "+" and a shifted "=" both give
    // ForwardPlay, and nothing is folded, so no other character matches.
    struct KeyBinding
    {
        char16_t key;
        Command command;
    };
    static constexpr KeyBinding KeyBindings[] = {
        {u'-', ReversePlay}, {u'+', ForwardPlay}, {u',', ForwardPlay}, {u'/', StepBack},
        {u'*', StepForward}, {u' ', StepForward}, {u'.', StepForward},
    };

    explicit Playback(Platform &platform) : platform(platform) {}

    // Fills the frame store, shows frame 0, sets the start values and runs the
    // playback loop. Never returns: the program ends inside a handler or through
    // a RuntimeError.
    [[noreturn]] void OnActivate();

    void OnClick();
    [[noreturn]] void OnDblClick();
    void FrameDelay();
    void OnKeyPress(std::int16_t &KeyAscii);
    void OnMouseMove(std::int16_t Button, std::int16_t Shift, float &X, float &Y);

    // Quitting: the clear operation, then program end. Escape, a double click and
    // a close from outside all end the program this way.
    [[noreturn]] void Quit();

    // One pass of the playback loop: apply the pending command, move the frame
    // index, show the frame, then the frame delay.
    void Pass();

    // The playback fields. Their short names are the ones the program's design gives
    // them, kept so that this code and the design read alike; each one's meaning is
    // beside its declaration. Handlers change them only between passes. Empty
    // counts as 0 in every sum and test.
    Variant k;   // frame delay: the bound of the busy count after every frame
    Variant l;   // frame on show: the slot of pics the last pass showed (empty before the first)
    Variant m;   // reverse-play flag: 1 while every pass steps one frame back
    Variant mm;  // forward-play flag: 1 after ForwardPlay; a single step then stops in place
    Variant n;   // pending command for the next pass, a Command
    Variant m1;  // saved copy of m, taken when mouse-step mode goes on
    Variant mm1; // saved copy of mm, taken with it
    Variant n1;  // saved copy of n, taken with it; all three go back when the mode goes off
    Variant nm;  // mouse-step mode: on at 1, off at 0 or empty; while on, moves step frames
    Variant yyy; // last pointer row: Y of the last pointer move made in mouse-step mode
    std::array<PictureRef, FrameCount> pics; // the frames, filled once while loading

private:
    const PictureRef &frame(std::int32_t index) const;

    Platform &platform;
};
