// Measures the player on a real X server (run it through tests/x11/x11-session.sh):
// start-up to frame 0 on screen, the time of one pass without its count, and
// resident memory as passes go by.
#include "morvane.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QProcess>
#include <QScreen>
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
bool showsFrame(const QRect &client, const QImage &frame)
{
    const QImage shot = QGuiApplication::primaryScreen()
                            ->grabWindow(0, client.x() + 2, client.y() + 2, 449, 500)
                            .toImage()
                            .convertToFormat(QImage::Format_RGB32);
    for (int row = 0; row < 500; row += 7)
        for (int column = 0; column < 449; column += 3)
            if (shot.pixel(column, row) != frame.pixel(column, row))
                return false;
    return true;
}

// The player's window opens centred, so every start puts its client area in the
// same place: one start, asked where it is, tells where to look.
QRect clientAreaOnScreen(const QImage &frame0, const QImage &frame1)
{
    QProcess player;
    player.start(QStringLiteral(MORVANE_PROGRAM), {});
    player.waitForStarted();
    // The window moves once the window manager's frame is known: wait until it
    // is viewable and stays put.
    QRect found, last;
    for (int i = 0; i < 500 && found.isNull(); ++i) {
        QThread::msleep(20);
        // xwininfo, unlike xdotool, gives the client area's own position on the
        // screen rather than adding the window manager's frame offsets.
        QProcess info;
        info.start(QStringLiteral("xwininfo"), {QStringLiteral("-name"), Morvane::Title});
        info.waitForFinished();
        int x = -1, y = -1;
        bool viewable = false;
        for (const QByteArray &line : info.readAllStandardOutput().split('\n')) {
            const QByteArray field = line.trimmed();
            if (field.startsWith("Absolute upper-left X:"))
                x = field.mid(22).trimmed().toInt();
            if (field.startsWith("Absolute upper-left Y:"))
                y = field.mid(22).trimmed().toInt();
            if (field.startsWith("Map State: IsViewable"))
                viewable = true;
        }
        const QRect now = viewable ? QRect(x, y, Morvane::ClientWidth, Morvane::ClientHeight)
                                   : QRect();
        if (!now.isNull() && now == last && (showsFrame(now, frame0) || showsFrame(now, frame1)))
            found = now;
        last = now;
    }
    player.kill();
    player.waitForFinished();
    return found;
}

double startupMilliseconds(const QRect &client, const QImage &frame0, const QImage &frame1,
                           int &caught0)
{
    QProcess player;
    QElapsedTimer timer;
    timer.start();
    player.start(QStringLiteral(MORVANE_PROGRAM), {});
    double took = -1;
    while (timer.elapsed() < 10000) {
        // Reading the screen back keeps the X server busy; leave it room to
        // serve the player between looks.
        QThread::usleep(1000);
        const bool first = showsFrame(client, frame0);
        if (first || showsFrame(client, frame1)) {
            caught0 += first;
            took = static_cast<double>(timer.nsecsElapsed()) / 1e6;
            break;
        }
    }
    player.kill();
    player.waitForFinished();
    // Let the window go before the next start, so its pixels are not mistaken
    // for the next window's.
    while (showsFrame(client, frame0) || showsFrame(client, frame1))
        QThread::msleep(5);
    return took;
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
    const QImage frame0 =
        QImage(QStringLiteral(":/frames/frame00.bmp")).convertToFormat(QImage::Format_RGB32);
    const QImage frame1 =
        QImage(QStringLiteral(":/frames/frame01.bmp")).convertToFormat(QImage::Format_RGB32);

    const QRect client = clientAreaOnScreen(frame0, frame1);
    if (client.isNull()) {
        std::fprintf(stderr, "bench: the player's window did not appear\n");
        return 1;
    }
    std::vector<double> startups;
    int caught0 = 0;
    for (int i = 0; i < 11; ++i)
        startups.push_back(startupMilliseconds(client, frame0, frame1, caught0));
    std::printf("start-up to the first frame on screen: %.1f ms (median of 11 starts; "
                "frame 0 caught in %d, frame 1 in the others)\n",
                median(startups), caught0);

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
    const double rest = passes(100, 100000);
    const long after100000 = residentKiB();
    passes(100000, 200000);
    const long after200000 = residentKiB();
    std::printf("one pass without its count: %.3f ms (median of the first 100 passes)\n", first);
    std::printf("one pass without its count: %.3f ms (median of the next 99900 passes)\n", rest);
    std::printf("resident memory: %ld KiB after 100 passes, %ld KiB after 100000 (%+ld KiB), "
                "%ld KiB after 200000 (%+ld KiB)\n",
                after100, after100000, after100000 - after100, after200000,
                after200000 - after100000);
    return 0;
}
