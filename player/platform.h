#pragma once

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
    // once for every step of it. How long a step takes is the platform's.
    virtual void beginCount() {}
    virtual void countStep() {}
};
