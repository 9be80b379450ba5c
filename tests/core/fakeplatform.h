#pragma once

#include "platform.h"
#include "playback.h"
#include "variantprinting.h"

#include <QMap>
#include <QString>
#include <QStringList>
#include <QTest>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

// Commands by the core's own names; i16(ForwardPlay) is n as the core stores it.
using enum Playback::Command;

// Thrown by the fake to leave the endless loop once a test has seen enough passes.
struct StopLoop
{};

// Thrown by the fake's program end, so a test sees that the program ended and that
// nothing of the core ran after it.
struct ProgramEnded
{};

// A frame picture that knows which frame it is, so the fake can tell what is shown.
class FakePicture : public Picture
{
public:
    explicit FakePicture(int frame) : frame(frame) {}
    const int frame;
};

// A platform whose event processing runs whatever the test scripted for that call,
// and which records every call the core makes in the order made.
class FakePlatform : public Platform
{
public:
    // What to do. Event processing calls are numbered from 1; the 14 calls of frame
    // loading come first, then one per pass.
    std::function<void(int call)> onEvents;
    int lastEventCall = -1; // after this call's events, StopLoop
    // StopLoop at the assignment after this many, so that a core which stops
    // processing events fails a test instead of hanging it.
    qsizetype assignmentLimit = 1000000;
    std::string failingHolder;  // holderPicture throws for this holder
    int failingAssignment = -1; // index of the assignment that reports failure
    bool clearFails = false;

    // What happened.
    std::vector<std::string> trace; // "Image3", "show 2", "count", "events", "clear", "end"
    QList<int> shown;               // frame of every assignment, a failing one included
    QList<qint64> counts;           // steps of every frame delay
    int eventCalls = 0;
    int clears = 0;
    int ends = 0;

    PictureRef holderPicture(const std::string &holder) override
    {
        trace.push_back(holder);
        if (holder == failingHolder)
            throw RuntimeError("The holder " + holder + " carries no picture.");
        PictureRef &picture = holders[holder];
        if (!picture)
            picture = std::make_shared<FakePicture>(frameOf(holder));
        return picture;
    }

    bool assignPicture(const PictureRef &picture) override
    {
        const auto *fake = dynamic_cast<const FakePicture *>(picture.get());
        const int frame = fake ? fake->frame : -1;
        if (shown.size() >= assignmentLimit)
            throw StopLoop();
        trace.push_back("show " + std::to_string(frame));
        shown.push_back(frame);
        return shown.size() - 1 != failingAssignment;
    }

    void processEvents() override
    {
        trace.push_back("events");
        const int call = ++eventCalls;
        if (onEvents)
            onEvents(call);
        if (call == lastEventCall)
            throw StopLoop();
    }

    bool clear() override
    {
        trace.push_back("clear");
        ++clears;
        return !clearFails;
    }

    [[noreturn]] void end() override
    {
        trace.push_back("end");
        ++ends;
        throw ProgramEnded();
    }

    void beginCount() override
    {
        trace.push_back("count");
        counts.push_back(0);
    }

    // Kept trivial: a count of a million steps is a million calls of this.
    void countStep() override { ++counts.back(); }

    // The same picture object every time for one holder, as a real holder keeps its
    // picture; the tests compare the store's references with these.
    PictureRef holder(int number) { return holderPicture("Image" + std::to_string(number)); }

    // The trace as one line, each count with its number of steps.
    std::string traceLine() const
    {
        std::string line;
        qsizetype count = 0;
        for (const std::string &entry : trace) {
            if (!line.empty())
                line += ", ";
            line += entry;
            if (entry == "count" && count < counts.size())
                line += " " + std::to_string(counts[count++]);
        }
        return line;
    }

private:
    static int frameOf(const std::string &holder)
    {
        const std::string prefix = "Image";
        if (holder.compare(0, prefix.size(), prefix) != 0)
            return -1;
        return std::stoi(holder.substr(prefix.size())) - 1;
    }

    std::map<std::string, PictureRef> holders;
};

// Event processing call numbers: the one after storing slot s (1 to 14) during
// loading, and the one at the end of pass p (from 1).
constexpr int afterSlot(int slot)
{
    return slot;
}
constexpr int afterPass(int pass)
{
    return Playback::FrameCount - 1 + pass;
}

// Events to deliver, by event processing call. Each entry is a list of events that
// arrive together, handled in order:
//   k<c>     key press of the character c ("k+", "k/")
//   k#<code> key press of a numeric character code ("k#32" for a space)
//   esc      Escape
//   c        click
//   dbl      double click: a click, then the double click
//   m<x>,<y> pointer move to X, Y
using Script = QMap<int, QString>;

inline void deliver(Playback &pb, const QString &events)
{
    const QStringList tokens = events.simplified().split(QLatin1Char(' '));
    for (const QString &token : tokens) {
        if (token.isEmpty()) {
            continue;
        } else if (token == QLatin1String("esc")) {
            std::int16_t code = Playback::Escape;
            pb.OnKeyPress(code);
        } else if (token == QLatin1String("c")) {
            pb.OnClick();
        } else if (token == QLatin1String("dbl")) {
            pb.OnClick();
            pb.OnDblClick();
        } else if (token.startsWith(QLatin1String("k#"))) {
            std::int16_t code = static_cast<std::int16_t>(token.mid(2).toInt());
            pb.OnKeyPress(code);
        } else if (token.startsWith(QLatin1Char('k')) && token.size() == 2) {
            std::int16_t code = static_cast<std::int16_t>(token.at(1).unicode());
            pb.OnKeyPress(code);
        } else if (token.startsWith(QLatin1Char('m'))) {
            const QStringList xy = token.mid(1).split(QLatin1Char(','));
            bool okX = false, okY = false;
            float x = xy.value(0).toFloat(&okX);
            float y = xy.value(1).toFloat(&okY);
            if (!okX || !okY || xy.size() != 2)
                qFatal("Bad pointer move in a test script: %s", qPrintable(token));
            pb.OnMouseMove(0, 0, x, y);
        } else {
            qFatal("Bad event in a test script: %s", qPrintable(token));
        }
    }
}

// A playback core on a fake platform.
struct Bench
{
    // Stopped by the fake, ended by program end, failed with a run-time error, or
    // returned as a handler does.
    enum class Outcome { Stopped, Ended, Failed, Returned };

    FakePlatform fake;
    Playback pb{fake};
    Outcome outcome = Outcome::Stopped;
    std::string error;

    // Fills the store as loading would, for tests that drive passes and handlers
    // directly; the records start empty afterwards.
    void loadStore()
    {
        for (int i = 0; i < Playback::FrameCount; ++i)
            pb.pics[static_cast<std::size_t>(i)] = fake.holder(i + 1);
        fake.trace.clear();
    }

    // Starts the program with the scripted events and lets it run `passes` passes,
    // or until it ends or fails before that.
    void play(const Script &script, int passes)
    {
        fake.lastEventCall = afterPass(passes);
        fake.assignmentLimit = passes + 2;
        fake.onEvents = [this, script](int call) {
            const auto it = script.constFind(call);
            if (it != script.constEnd())
                deliver(pb, *it);
        };
        run();
    }

    // Starts the program with whatever fake.onEvents does.
    void run()
    {
        attempt([this] { pb.OnActivate(); });
    }

    // Calls into the core and records how the call left it.
    void attempt(const std::function<void()> &call)
    {
        try {
            call();
            outcome = Outcome::Returned;
        } catch (const StopLoop &) {
            outcome = Outcome::Stopped;
        } catch (const ProgramEnded &) {
            outcome = Outcome::Ended;
        } catch (const RuntimeError &e) {
            outcome = Outcome::Failed;
            error = e.what();
        }
    }

    // Frames shown by the passes, without frame 0 shown during loading.
    QList<int> passFrames() const { return fake.shown.mid(1); }
};

// Plays the script for as many passes as there are frames expected, and compares
// the frame each pass showed.
inline void compareFramesShown(const Script &script, const QList<int> &frames)
{
    Bench bench;
    bench.play(script, int(frames.size()));
    QCOMPARE(bench.outcome, Bench::Outcome::Stopped);
    QCOMPARE(bench.passFrames(), frames);
}
