// Measures the player on a real X server (run it through tests/x11/x11-session.sh):
// start-up to frame 0 on screen, the time from a key to its frame, the time of
// one pass without its count, and resident memory as passes go by.
#include "morvane.h"
#include "x11player.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QThread>
#include <QWindow>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <unistd.h>
#include <vector>

namespace {

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

long residentKiB()
{
    long pages = 0, resident = 0;
    std::ifstream("/proc/self/statm") >> pages >> resident;
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

// Frame 0 stays on screen only while the frames load, a few milliseconds, before
// the first pass shows frame 1 for a full delay; either one means the window is up.
bool showsFirstFrames(const FrameBank &bank, const QRect &client)
{
    const int frame = bank.identify(grabClient(client));
    return frame == 0 || frame == 1;
}

// The player's window opens centred, so every start puts its client area in the
// same place: one start, asked where it is, tells where to look.
QRect clientAreaOnScreen(const FrameBank &bank, QString &error)
{
    Player player(bank);
    if (!player.start()) {
        error = player.error;
        return {};
    }
    return player.client;
}

double startupMilliseconds(const FrameBank &bank, const QRect &client, int &caught0)
{
    QProcess player;
    QElapsedTimer timer;
    timer.start();
    player.start(QStringLiteral(MORVANE_PROGRAM), {});
    double took = -1;
    // Reading the screen back keeps the X server busy; leave it room to serve
    // the player between looks.
    pollUntil(
        [&] {
            const int frame = bank.identify(grabClient(client));
            if (frame != 0 && frame != 1)
                return false;
            caught0 += frame == 0;
            took = static_cast<double>(timer.nsecsElapsed()) / 1e6;
            return true;
        },
        10000, 1);
    player.kill();
    player.waitForFinished();
    // Let the window go before the next start, so its pixels are not mistaken
    // for the next window's.
    pollUntil([&] { return !showsFirstFrames(bank, client); }, Deadline);
    return took;
}

qint64 median(QList<qint64> values)
{
    std::sort(values.begin(), values.end());
    return values.isEmpty() ? -1 : values.at(values.size() / 2);
}

// Time from typing a step key to the new frame on the screen: it mostly
// measures the frame delay the command waits out. Each key goes in at a
// different point of the frame delay, from right after a frame appeared (a
// whole delay to wait) to near its end.
bool measureLatency(Player &p, const char *what, int samples, int delayMs)
{
    QList<qint64> toFrame;
    QList<qint64> typing;
    int frame = p.waitForFrame();
    for (int i = 0; i < samples && frame >= 0; ++i) {
        QThread::msleep(delayMs * i / samples);
        QElapsedTimer timer;
        timer.start();
        if (!p.keys(i % 2 ? QStringLiteral("/") : QStringLiteral("*")))
            break;
        typing.append(timer.elapsed());
        frame = p.waitForChange(frame, Deadline, 1);
        if (frame >= 0)
            toFrame.append(timer.elapsed());
    }
    if (toFrame.size() != samples) {
        std::fprintf(stderr, "bench: %lld of %d keys %s showed a new frame\n",
                     qlonglong(toFrame.size()), samples, what);
        return false;
    }
    std::printf("key to frame %s: min %lld ms, median %lld ms, max %lld ms over %d keys "
                "(xdotool itself: median %lld ms)\n",
                what, *std::min_element(toFrame.begin(), toFrame.end()), median(toFrame),
                *std::max_element(toFrame.begin(), toFrame.end()), samples, median(typing));
    return true;
}

bool failed(const Player &p, const char *what)
{
    std::fprintf(stderr, "bench: %s%s%s\n", what, p.error.isEmpty() ? "" : ": ",
                 qPrintable(p.error));
    return false;
}

bool latencyInMouseStepMode(const FrameBank &bank)
{
    Player p(bank);
    if (!p.start())
        return failed(p, "the player did not start");
    if (p.stopQuickly() < 0)
        return failed(p, "playback did not stop");
    if (!p.moveTo(StepSpot) || !p.click())
        return failed(p, "mouse-step mode did not start");
    const int before = p.waitForFrame();
    if (!p.moveTo(StepSpot + QPoint(0, 5)) || p.waitForChange(before) < 0) // k = 10000
        return failed(p, "the first move did not step");
    return measureLatency(p, "in mouse-step mode (k = 10000, ~20 ms a frame)", 12, 20);
}

bool latencyAtStartValue(const FrameBank &bank)
{
    Player p(bank);
    if (!p.start())
        return failed(p, "the player did not start");
    // Stopped with the pointer outside: the start value stays in force.
    const int frame = p.typeEarlyInFrame(QStringLiteral("*"));
    if (frame < 0 || p.waitForChange(frame, StartDelayMs * 3) != wrapped(frame + 1) ||
        !p.holds(wrapped(frame + 1), StartDelayMs + 500))
        return failed(p, "playback did not stop");
    return measureLatency(p, "at the start value (k = 1000000, ~2 s a frame)", 4, StartDelayMs);
}

// The figures read from the screen while separate players run. The frames
// they are recognised by are let go on return, so that they do not swell the
// resident memory measured afterwards.
bool measurePlayers()
{
    FrameBank bank;
    if (const QString problem = bank.load(); !problem.isEmpty()) {
        std::fprintf(stderr, "bench: %s\n", qPrintable(problem));
        return false;
    }

    QString error;
    const QRect client = clientAreaOnScreen(bank, error);
    if (client.isNull()) {
        std::fprintf(stderr, "bench: the player's window did not appear: %s\n", qPrintable(error));
        return false;
    }
    std::vector<double> startups;
    int caught0 = 0;
    for (int i = 0; i < 11; ++i)
        startups.push_back(startupMilliseconds(bank, client, caught0));
    std::printf("start-up to the first frame on screen: %.1f ms (median of 11 starts; "
                "frame 0 caught in %d, frame 1 in the others)\n",
                median(startups), caught0);

    return latencyInMouseStepMode(bank) && latencyAtStartValue(bank);
}

// The window, shown, with its own activation left out so that its playback does
// not start: the bench runs passes itself.
class QuietWindow : public Morvane
{
protected:
    bool event(QEvent *event) override
    {
        if (event->type() == QEvent::WindowActivate)
            return QWidget::event(event);
        return Morvane::event(event);
    }
};

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    // Figures go out as they come, even when the output is not a terminal.
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    if (!measurePlayers())
        return 1;
    // The bench's own window opens where the player's did: a pointer left over
    // it would set the pace of the passes timed below.
    if (runTool(QStringLiteral("xdotool"),
                {QStringLiteral("mousemove"), QStringLiteral("0"), QStringLiteral("0")})
            .exitCode != 0) {
        std::fprintf(stderr, "bench: the pointer could not be moved out of the way\n");
        return 1;
    }

    QuietWindow window;
    window.show();
    // Before the window is on screen a repaint costs nothing; time real ones.
    while (!window.windowHandle() || !window.windowHandle()->isExposed())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    Playback core(window);
    for (int i = 0; i < Playback::FrameCount; ++i)
        core.pics[i] = window.holderPicture("Image" + std::to_string(i + 1));
    core.n = Variant::int16(1);
    // A negative bound makes no count, so a pass is the frame change and the
    // event processing alone.
    core.k = Variant::single(-1.0f);

    // Pass times go into storage taken before the first reading of resident
    // memory, so that the bench's own bookkeeping does not count as growth.
    std::vector<double> times(200000, 0.0);
    auto passes = [&](std::size_t from, std::size_t to) {
        for (std::size_t i = from; i < to; ++i) {
            const auto start = std::chrono::steady_clock::now();
            core.Pass();
            const std::chrono::duration<double, std::milli> took =
                std::chrono::steady_clock::now() - start;
            times[i] = took.count();
        }
        auto begin = times.begin() + static_cast<std::ptrdiff_t>(from);
        auto end = times.begin() + static_cast<std::ptrdiff_t>(to);
        auto middle = begin + (end - begin) / 2;
        std::nth_element(begin, middle, end);
        return *middle;
    };
    const double first = passes(0, 100);
    const long after100 = residentKiB();
    std::printf("one pass without its count: %.3f ms (median of the first 100 passes)\n", first);
    const double rest = passes(100, 100000);
    const long after100000 = residentKiB();
    std::printf("one pass without its count: %.3f ms (median of the next 99900 passes)\n", rest);
    passes(100000, 200000);
    const long after200000 = residentKiB();
    std::printf("resident memory: %ld KiB after 100 passes, %ld KiB after 100000 (%+ld KiB), "
                "%ld KiB after 200000 (%+ld KiB)\n",
                after100, after100000, after100000 - after100, after200000,
                after200000 - after100000);
    return 0;
}
