#pragma once

#include "variant.h"

#include <array>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>

// A decoded frame picture as the window hands it out. The core only passes
// references around; it never looks inside.
class Picture
{
public:
    virtual ~Picture() = default;
};
using PictureRef = std::shared_ptr<const Picture>;

// A run-time error of the platform (a failing call, an index outside the frame
// store, a floating-point fault). Nothing in the core catches it: it ends the
// program through the window's error report.
class RuntimeError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// What the playback core needs from the window system. The real window provides
// it with Qt; tests provide a scripted fake whose event processing runs handlers
// at chosen moments and whose program end leaves the loop.
class Platform
{
public:
    virtual ~Platform() = default;

    // The picture carried by the frame holder of that name ("Image1" .. "Image15").
    // Throws RuntimeError when the holder carries no picture.
    virtual PictureRef holderPicture(const std::string &holder) = 0;
    // Gives the picture area a picture to show; false reports a failed call.
    virtual bool assignPicture(const PictureRef &picture) = 0;
    // Dispatches all pending window events, running their handlers, and returns.
    virtual void processEvents() = 0;
    // Erases what drawing calls put on the window itself; false reports a failed call.
    virtual bool clear() = 0;
    // Ends the program at once; no code of the core runs after it.
    [[noreturn]] virtual void end() = 0;

    // The frame delay is a busy count: beginCount() once before it, countStep()
    // after every increment of the counter. How long a step takes is the platform's.
    virtual void beginCount() {}
    virtual void countStep() {}
};

// The playback state and the procedures of the main window: frame loading, the
// endless playback loop with its counted delay, and the key, pointer and click
// handlers that steer it. Handlers run only inside Platform::processEvents().
class Playback
{
public:
    static constexpr int FrameCount = 15;
    static constexpr std::int16_t Escape = 27;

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

    // The playback fields, in the window's order of declaration.
    Variant k, l, m, mm, n, m1, mm1, n1, nm, yyy;
    std::array<PictureRef, FrameCount> pics;

private:
    const PictureRef &frame(std::int32_t index) const;

    Platform &platform;
};
