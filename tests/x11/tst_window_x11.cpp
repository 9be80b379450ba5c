// The real program in a real window under a real window manager: these tests
// start the built player, type and move the pointer with xdotool, and read back
// from the screen which frame is on show. Run through x11-session.sh, which
// gives each test program an X server and a window manager of its own.

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QProcess>
#include <QRegularExpression>
#include <QScreen>
#include <QStandardPaths>
#include <QThread>
#include <QtTest>

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <climits>
#include <csignal>
#include <memory>
#include <optional>
#include <sys/prctl.h>

namespace {

const QString WindowTitle = QStringLiteral(
    "BRISMOLT Kestrune Quindle         Use: + - / * mouse , .      ESC to Quit");
constexpr int ClientWidth = 453;
constexpr int ClientHeight = 502;
constexpr int FrameCount = 15;
constexpr int Border = 2;
// Of each 450 x 500 frame the window shows columns 0 to 448; the last one lies
// under the picture area's right border.
constexpr int VisibleWidth = 449;
constexpr int VisibleHeight = 500;

// Generous: the player, Xvfb and the test share the machine with other tests.
constexpr int Deadline = 20000;
// One frame delay at the start value (k = 1000000 counts of 2 us).
constexpr int StartDelayMs = 2000;

// Pointer spots in client coordinates, named by the frame delay that a move
// there sets while mouse-step mode is off (k = X * 70 * Y over the inner area).
// About 1 ms a frame: play is too fast to follow, so a frame that holds still
// proves that playback has stopped, and a command is applied almost at once.
const QPoint FastSpot(76, 76);
// About 40 ms a frame, the slowest pace a pointer move can set.
const QPoint SlowSpot(450, 501);
// Where mouse-step mode is driven from: room to move up and down.
const QPoint StepSpot(220, 250);

int wrapped(int frame)
{
    return ((frame % FrameCount) + FrameCount) % FrameCount;
}

struct ToolResult
{
    bool finished = false;
    int exitCode = -1;
    QString out;
    QString err;
};

ToolResult runTool(const QString &program, const QStringList &arguments, int timeoutMs = 10000)
{
    ToolResult result;
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForStarted(timeoutMs)) {
        result.err = process.errorString();
        return result;
    }
    if (!process.waitForFinished(timeoutMs)) {
        process.kill();
        process.waitForFinished();
        result.err = QStringLiteral("%1 did not finish").arg(program);
        return result;
    }
    result.finished = process.exitStatus() == QProcess::NormalExit;
    result.exitCode = process.exitCode();
    result.out = QString::fromUtf8(process.readAllStandardOutput());
    result.err = QString::fromUtf8(process.readAllStandardError());
    return result;
}

// The keysym that xdotool types for each character the player reacts to.
QString keysym(QChar key)
{
    switch (key.unicode()) {
    case '-': return QStringLiteral("minus");
    case '+': return QStringLiteral("plus");
    case ',': return QStringLiteral("comma");
    case '/': return QStringLiteral("slash");
    case '*': return QStringLiteral("asterisk");
    case ' ': return QStringLiteral("space");
    case '.': return QStringLiteral("period");
    default: return QString(key);
    }
}

// The 15 frame pictures as the window must show them, recognised by a hash of
// the visible 449 x 500 region and then confirmed pixel by pixel.
class FrameBank
{
public:
    QString load()
    {
        for (int i = 0; i < FrameCount; ++i) {
            const QString path = QStringLiteral(MORVANE_FRAMES_DIR "/frame%1.bmp")
                                     .arg(i, 2, 10, QLatin1Char('0'));
            QImage image(path);
            if (image.isNull())
                return QStringLiteral("cannot decode %1").arg(path);
            if (image.size() != QSize(450, 500))
                return QStringLiteral("%1 is not 450 x 500").arg(path);
            image = image.convertToFormat(QImage::Format_RGB32);
            const quint64 key = visibleHash(image, QPoint(0, 0));
            if (byHash.contains(key))
                return QStringLiteral("frames %1 and %2 look the same in the window")
                    .arg(byHash.value(key))
                    .arg(i);
            byHash.insert(key, i);
            frames.append(image);
        }
        return {};
    }

    const QImage &frame(int index) const { return frames.at(index); }

    // Which frame the client-area image shows at its inner area, or -1 (the
    // background, a half-painted frame, or something else altogether).
    int identify(const QImage &client) const
    {
        const QPoint inner(Border, Border);
        if (client.width() < inner.x() + VisibleWidth || client.height() < inner.y() + VisibleHeight)
            return -1;
        const auto found = byHash.constFind(visibleHash(client, inner));
        if (found == byHash.constEnd())
            return -1;
        return firstMismatch(client, *found) == QPoint(-1, -1) ? *found : -1;
    }

    // The first frame pixel (in frame coordinates) that the client image does
    // not show exactly, or (-1, -1).
    QPoint firstMismatch(const QImage &client, int index) const
    {
        const QImage &picture = frames.at(index);
        for (int y = 0; y < VisibleHeight; ++y) {
            const auto *shown = reinterpret_cast<const QRgb *>(client.constScanLine(Border + y)) + Border;
            const auto *wanted = reinterpret_cast<const QRgb *>(picture.constScanLine(y));
            for (int x = 0; x < VisibleWidth; ++x) {
                if ((shown[x] ^ wanted[x]) & 0xffffff)
                    return QPoint(x, y);
            }
        }
        return QPoint(-1, -1);
    }

private:
    static quint64 visibleHash(const QImage &image, QPoint origin)
    {
        quint64 hash = 1469598103934665603ULL;
        for (int y = 0; y < VisibleHeight; ++y) {
            const auto *line = reinterpret_cast<const QRgb *>(image.constScanLine(origin.y() + y)) + origin.x();
            for (int x = 0; x < VisibleWidth; ++x) {
                hash ^= line[x] & 0xffffff;
                hash *= 1099511628211ULL;
            }
        }
        return hash;
    }

    QList<QImage> frames;
    QHash<quint64, int> byHash;
};

// One run of the player and what the test can do to it and see of it.
class Player
{
public:
    explicit Player(const FrameBank &bank) : bank(bank) {}
    ~Player() { kill(); }

    QString error;
    QProcess process;
    QString window;
    QRect client; // absolute position and size of the client area

    // Starts the player with the pointer parked in the screen's corner, outside
    // the window, so that the start pace of 2 s a frame holds, and waits until
    // its window is managed, focused and shows a frame.
    bool start()
    {
        if (!pointerTo(QPoint(0, 0)))
            return false;
        process.setProgram(QStringLiteral(MORVANE_PROGRAM));
        // A crashed test must not leave a busy player behind.
        process.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGKILL); });
        process.start();
        if (!process.waitForStarted(Deadline))
            return fail(QStringLiteral("the player did not start: ") + process.errorString());

        QElapsedTimer timer;
        timer.start();
        while (window.isEmpty()) {
            const QStringList ids = findWindows();
            if (ids.size() == 1)
                window = ids.first();
            else if (ids.size() > 1)
                return fail(QStringLiteral("more than one player window: ") + ids.join(u' '));
            else if (process.state() == QProcess::NotRunning)
                return fail(QStringLiteral("the player ended before showing its window: ") +
                            QString::fromUtf8(process.readAllStandardError()));
            else if (timer.elapsed() > Deadline)
                return fail(QStringLiteral("no player window within the deadline"));
            else
                QThread::msleep(20);
        }
        // The window manager's placement and the player's own centring may move
        // the window after it appears: it is in place once a frame shows there.
        while (true) {
            const bool placed = readGeometry();
            const bool focused = activeWindow() == window;
            if (placed && focused && identify() >= 0)
                return true;
            if (timer.elapsed() > Deadline) {
                return fail(!focused ? QStringLiteral("the window did not get the focus")
                                     : QStringLiteral("the window shows none of the frames in "
                                                      MORVANE_FRAMES_DIR " (built from other frames?)"));
            }
            QThread::msleep(20);
        }
    }

    void kill()
    {
        if (process.state() != QProcess::NotRunning) {
            process.kill();
            process.waitForFinished();
        }
    }

    static QStringList findWindows()
    {
        const ToolResult found = runTool(QStringLiteral("xdotool"),
                                         {QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                          QStringLiteral("--name"), QStringLiteral("BRISMOLT")});
        return found.out.split(u'\n', Qt::SkipEmptyParts);
    }

    QString activeWindow() const
    {
        return runTool(QStringLiteral("xdotool"), {QStringLiteral("getactivewindow")}).out.trimmed();
    }

    bool readGeometry()
    {
        const ToolResult info = runTool(QStringLiteral("xwininfo"), {QStringLiteral("-id"), window});
        const auto number = [&](const QString &label) {
            const QRegularExpression pattern(QRegularExpression::escape(label) + QStringLiteral(":\\s+(-?\\d+)"));
            const QRegularExpressionMatch match = pattern.match(info.out);
            return match.hasMatch() ? match.captured(1).toInt() : -100000;
        };
        const QRect rect(number(QStringLiteral("Absolute upper-left X")),
                         number(QStringLiteral("Absolute upper-left Y")), number(QStringLiteral("Width")),
                         number(QStringLiteral("Height")));
        if (rect.x() == -100000 || rect.y() == -100000 || rect.width() <= 0 || rect.height() <= 0)
            return fail(QStringLiteral("xwininfo gave no geometry: ") + info.out + info.err);
        client = rect;
        return true;
    }

    QString property(const QString &name) const
    {
        return runTool(QStringLiteral("xprop"), {QStringLiteral("-id"), window, QStringLiteral("-notype"), name}).out;
    }

    QImage grab() const
    {
        return QGuiApplication::primaryScreen()
            ->grabWindow(0, client.x(), client.y(), ClientWidth, ClientHeight)
            .toImage()
            .convertToFormat(QImage::Format_RGB32);
    }

    int identify() const { return bank.identify(grab()); }

    // Polls until a frame shows, and returns it; -1 at the deadline.
    int waitForFrame(int timeoutMs = Deadline) const
    {
        QElapsedTimer timer;
        timer.start();
        do {
            const int frame = identify();
            if (frame >= 0)
                return frame;
            QThread::msleep(5);
        } while (timer.elapsed() < timeoutMs);
        return -1;
    }

    // Polls until a frame other than `from` shows, and returns it; -1 at the deadline.
    int waitForChange(int from, int timeoutMs = Deadline, int pollMs = 5) const
    {
        QElapsedTimer timer;
        timer.start();
        do {
            const int frame = identify();
            if (frame >= 0 && frame != from)
                return frame;
            QThread::msleep(pollMs);
        } while (timer.elapsed() < timeoutMs);
        return -1;
    }

    // True when `frame`, and nothing else, shows throughout the period.
    bool holds(int frame, int periodMs) const
    {
        QElapsedTimer timer;
        timer.start();
        do {
            if (identify() != frame)
                return false;
            QThread::msleep(5);
        } while (timer.elapsed() < periodMs);
        return true;
    }

    // Waits for a frame that holds still for the period (with the pace fast,
    // that means playback has stopped), and returns it; -1 at the deadline.
    int waitForRest(int periodMs = 500) const
    {
        QElapsedTimer timer;
        timer.start();
        while (timer.elapsed() < Deadline) {
            const int frame = waitForFrame(Deadline);
            if (frame >= 0 && holds(frame, periodMs))
                return frame;
        }
        return -1;
    }

    // The frames seen while play runs, until `changes` changes have been seen.
    QList<int> watchPlay(int changes) const
    {
        QList<int> seen;
        int frame = waitForFrame();
        if (frame < 0)
            return seen;
        seen.append(frame);
        while (seen.size() <= changes) {
            frame = waitForChange(frame, 5000, 2);
            if (frame < 0)
                break;
            seen.append(frame);
        }
        return seen;
    }

    bool keys(const QString &characters)
    {
        for (const QChar character : characters) {
            if (!xdotool({QStringLiteral("key"), keysym(character)}))
                return false;
        }
        return true;
    }

    bool escape() { return xdotool({QStringLiteral("key"), QStringLiteral("Escape")}); }

    bool moveTo(QPoint clientPoint) { return pointerTo(client.topLeft() + clientPoint); }

    bool click()
    {
        // Two clicks closer together than the double-click time would end the
        // player instead of switching the mode twice.
        if (lastClick.isValid() && lastClick.elapsed() < 800)
            QThread::msleep(800 - lastClick.elapsed());
        const bool done = xdotool({QStringLiteral("click"), QStringLiteral("1")});
        lastClick.start();
        return done;
    }

    bool doubleClick()
    {
        return xdotool({QStringLiteral("click"), QStringLiteral("--repeat"), QStringLiteral("2"),
                        QStringLiteral("--delay"), QStringLiteral("80"), QStringLiteral("1")});
    }

    // Brings start play to a stop at a fast pace and returns the frame it rests
    // on; -1 on failure.
    int stopQuickly()
    {
        if (!moveTo(FastSpot))
            return -1;
        // The move reaches the player at the end of the current 2-s delay; once
        // frames fly past, "*" is applied at once.
        QElapsedTimer timer;
        timer.start();
        int frame = waitForFrame();
        int quickChanges = 0;
        while (quickChanges < 3 && timer.elapsed() < Deadline) {
            QElapsedTimer sinceChange;
            sinceChange.start();
            const int next = waitForChange(frame, Deadline, 2);
            if (next < 0)
                return -1;
            quickChanges = sinceChange.elapsed() < 200 ? quickChanges + 1 : 0;
            frame = next;
        }
        if (!keys(QStringLiteral("*")))
            return -1;
        return waitForRest();
    }

    struct EarlyCommand
    {
        int frame = -1;       // on show when the command was typed, and still when it is applied
        qint64 typedAfterMs = 0; // from seeing the frame appear to the end of typing
    };

    // At the start pace a command waits for the end of the current 2-s frame
    // delay. Typing it right after a frame appears leaves most of that delay as
    // margin, so the frame on show when it is applied is the one just seen.
    EarlyCommand typeEarlyInFrame(const QString &characters, bool thenSpeedUp = false)
    {
        EarlyCommand command;
        const int current = waitForFrame();
        const int frame = waitForChange(current, StartDelayMs * 3);
        if (current < 0 || frame < 0) {
            fail(QStringLiteral("no frame change at the start pace"));
            return command;
        }
        QElapsedTimer timer;
        timer.start();
        if (!keys(characters))
            return command;
        command.typedAfterMs = timer.elapsed();
        if (command.typedAfterMs > StartDelayMs / 2) {
            fail(QStringLiteral("typing took %1 ms after the frame appeared: the machine is too slow "
                                "for the frame on show to be known").arg(command.typedAfterMs));
            return command;
        }
        if (thenSpeedUp && !moveTo(FastSpot))
            return command;
        command.frame = frame;
        return command;
    }

    bool xdotool(const QStringList &arguments)
    {
        const ToolResult result = runTool(QStringLiteral("xdotool"), arguments);
        if (!result.finished || result.exitCode != 0)
            return fail(QStringLiteral("xdotool %1 failed: %2").arg(arguments.join(u' '), result.err));
        return true;
    }

private:
    bool pointerTo(QPoint screenPoint)
    {
        return xdotool({QStringLiteral("mousemove"), QString::number(screenPoint.x()),
                        QString::number(screenPoint.y())});
    }

    bool fail(const QString &message)
    {
        error = message;
        return false;
    }

    const FrameBank &bank;
    QElapsedTimer lastClick;
};

// The middle value, for the latency figures.
qint64 median(QList<qint64> values)
{
    std::sort(values.begin(), values.end());
    return values.isEmpty() ? -1 : values.at(values.size() / 2);
}

QString framesText(const QList<int> &frames)
{
    QStringList numbers;
    for (const int frame : frames)
        numbers.append(QString::number(frame));
    return numbers.join(QStringLiteral(" -> "));
}

// True when every change in the list goes the given way (+1 forward, -1 back),
// allowing for frames passed between two looks at a fast pace.
bool playsTowards(const QList<int> &frames, int direction)
{
    for (qsizetype i = 1; i < frames.size(); ++i) {
        const int step = wrapped((frames.at(i) - frames.at(i - 1)) * direction);
        if (step < 1 || step > FrameCount / 2)
            return false;
    }
    return frames.size() > 1;
}

int luminance(QRgb colour)
{
    return qRed(colour) * 299 + qGreen(colour) * 587 + qBlue(colour) * 114;
}

// The single colour of a run of client pixels, or an invalid value when they differ.
std::optional<QRgb> uniformColour(const QImage &image, QPoint from, QPoint step, int count)
{
    const QRgb first = image.pixel(from) & 0xffffff;
    for (int i = 1; i < count; ++i) {
        if ((image.pixel(from + step * i) & 0xffffff) != first)
            return std::nullopt;
    }
    return first;
}

} // namespace

class WindowX11Test : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();

    void windowAndStart();
    void ending_data();
    void ending();
    void startPlayStop_data();
    void startPlayStop();
    void playDirection_data();
    void playDirection();
    void stoppedStepping_data();
    void stoppedStepping();
    void mouseStepMode_data();
    void mouseStepMode();
    void reactivation();
    void latency();

private:
    Player &newPlayer();

    FrameBank bank;
    std::unique_ptr<Player> player;
};

void WindowX11Test::initTestCase()
{
    QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb"));
    const QString problem = bank.load();
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
    QVERIFY2(QFileInfo(QStringLiteral(MORVANE_PROGRAM)).isExecutable(), MORVANE_PROGRAM);
}

Player &WindowX11Test::newPlayer()
{
    player = std::make_unique<Player>(bank);
    return *player;
}

void WindowX11Test::cleanup()
{
    if (QTest::currentTestFailed()) {
        // What the screen showed when it went wrong, for whoever reads the log.
        const QString tag = QString::fromLatin1(QTest::currentDataTag()).replace(QRegularExpression(QStringLiteral("\\W+")), QStringLiteral("_"));
        const QString path = QDir::temp().filePath(QStringLiteral("x11-%1-%2-%3.png")
                                                       .arg(QString::fromLatin1(QTest::currentTestFunction()), tag)
                                                       .arg(QCoreApplication::applicationPid()));
        if (QGuiApplication::primaryScreen()->grabWindow(0).save(path))
            qWarning("screen at the failure: %s", qPrintable(path));
        if (player)
            qWarning("player stderr: %s", player->process.readAllStandardError().constData());
    }
    player.reset();
}

void WindowX11Test::windowAndStart()
{
    Player &p = newPlayer();
    QVERIFY2(p.start(), qPrintable(p.error));

    // Start play, read from the screen as fast as it can be: frame 0 shows only
    // while the frames load, so it may or may not be caught; frame 1 follows at
    // once and every later frame after a 2-s delay.
    QList<int> seen{p.identify()};
    QElapsedTimer timer;
    timer.start();
    qint64 shownAt2 = -1;
    qint64 shownAt3 = -1;
    while (timer.elapsed() < Deadline && shownAt3 < 0) {
        const int frame = p.identify();
        if (frame >= 0 && frame != seen.last()) {
            seen.append(frame);
            if (frame == 2)
                shownAt2 = timer.elapsed();
            if (frame == 3)
                shownAt3 = timer.elapsed();
        }
        QThread::msleep(2);
    }
    qInfo("frames at the start: %s", qPrintable(framesText(seen)));
    const QList<int> withZero{0, 1, 2, 3};
    const QList<int> fromOne{1, 2, 3};
    QVERIFY2(seen == withZero || seen == fromOne, qPrintable(framesText(seen)));
    const qint64 pace = shownAt3 - shownAt2;
    QVERIFY2(pace > 1500 && pace < 4000, qPrintable(QStringLiteral("frame 2 lasted %1 ms").arg(pace)));

    // The window itself.
    QCOMPARE(p.client.size(), QSize(ClientWidth, ClientHeight));
    const QString name = p.property(QStringLiteral("_NET_WM_NAME")).trimmed();
    QCOMPARE(name, QStringLiteral("_NET_WM_NAME = \"%1\"").arg(WindowTitle));
    const QString hints = p.property(QStringLiteral("WM_NORMAL_HINTS"));
    QVERIFY2(hints.contains(QStringLiteral("minimum size: 453 by 502")), qPrintable(hints));
    QVERIFY2(hints.contains(QStringLiteral("maximum size: 453 by 502")), qPrintable(hints));
    const QString actions = p.property(QStringLiteral("_NET_WM_ALLOWED_ACTIONS"));
    QVERIFY2(actions.contains(QStringLiteral("_NET_WM_ACTION_MOVE")), qPrintable(actions));
    for (const char *forbidden : {"_NET_WM_ACTION_CLOSE", "_NET_WM_ACTION_MINIMIZE", "_NET_WM_ACTION_MAXIMIZE",
                                  "_NET_WM_ACTION_RESIZE"}) {
        QVERIFY2(!actions.contains(QLatin1String(forbidden)), qPrintable(actions));
    }

    // Centred with its frame, title bar included.
    const QString extentsText = p.property(QStringLiteral("_NET_FRAME_EXTENTS"));
    const QRegularExpressionMatch extents =
        QRegularExpression(QStringLiteral("= (\\d+), (\\d+), (\\d+), (\\d+)")).match(extentsText);
    QVERIFY2(extents.hasMatch(), qPrintable(extentsText));
    const int left = extents.captured(1).toInt();
    const int right = extents.captured(2).toInt();
    const int top = extents.captured(3).toInt();
    const int bottom = extents.captured(4).toInt();
    QVERIFY2(top > 0, "no title bar");
    const QRect outer = p.client.adjusted(-left, -top, right, bottom);
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    const QString placement = QStringLiteral("frame %1,%2 %3x%4 on a %5x%6 screen")
                                  .arg(outer.x()).arg(outer.y()).arg(outer.width()).arg(outer.height())
                                  .arg(screen.width()).arg(screen.height());
    qInfo("%s", qPrintable(placement));
    QVERIFY2(qAbs(outer.x() * 2 + outer.width() - screen.width()) <= 3, qPrintable(placement));
    QVERIFY2(qAbs(outer.y() * 2 + outer.height() - screen.height()) <= 3, qPrintable(placement));

    // The picture unscaled at client (2, 2), inside a sunken 2-px border: dark
    // lines on the top and left, light ones on the right.
    const QImage shown = p.grab();
    const int frame = bank.identify(shown);
    QVERIFY2(frame >= 0, "no frame pixels at client (2, 2)");
    QCOMPARE(bank.firstMismatch(shown, frame), QPoint(-1, -1));
    struct Line
    {
        const char *name;
        QPoint from;
        QPoint step;
        int count;
    };
    const Line darkLines[] = {{"column 0", {0, 2}, {0, 1}, VisibleHeight},
                              {"column 1", {1, 2}, {0, 1}, VisibleHeight},
                              {"row 0", {2, 0}, {1, 0}, VisibleWidth - 1},
                              {"row 1", {2, 1}, {1, 0}, VisibleWidth - 1}};
    const Line lightLines[] = {{"column 451", {451, 2}, {0, 1}, VisibleHeight},
                               {"column 452", {452, 2}, {0, 1}, VisibleHeight}};
    int darkest = INT_MIN;
    for (const Line &line : darkLines) {
        const auto colour = uniformColour(shown, line.from, line.step, line.count);
        QVERIFY2(colour, line.name);
        darkest = std::max(darkest, luminance(*colour));
    }
    for (const Line &line : lightLines) {
        const auto colour = uniformColour(shown, line.from, line.step, line.count);
        QVERIFY2(colour, line.name);
        QVERIFY2(luminance(*colour) > darkest, line.name);
    }
}

enum class Ending { Escape, WindowManagerClose, Terminate, DoubleClick };
Q_DECLARE_METATYPE(Ending)

void WindowX11Test::ending_data()
{
    QTest::addColumn<Ending>("how");
    QTest::newRow("Escape") << Ending::Escape;
    QTest::newRow("close from the window manager") << Ending::WindowManagerClose;
    QTest::newRow("SIGTERM") << Ending::Terminate;
    QTest::newRow("double-click on the picture") << Ending::DoubleClick;
}

void WindowX11Test::ending()
{
    QFETCH(Ending, how);
    Player &p = newPlayer();
    QVERIFY2(p.start(), qPrintable(p.error));

    switch (how) {
    case Ending::Escape:
        QVERIFY2(p.escape(), qPrintable(p.error));
        break;
    case Ending::WindowManagerClose:
        QVERIFY(runTool(QStringLiteral("wmctrl"), {QStringLiteral("-i"), QStringLiteral("-c"), p.window}).exitCode == 0);
        break;
    case Ending::Terminate:
        p.process.terminate();
        break;
    case Ending::DoubleClick:
        QVERIFY2(p.moveTo(StepSpot), qPrintable(p.error));
        QVERIFY2(p.doubleClick(), qPrintable(p.error));
        break;
    }

    QVERIFY2(p.process.waitForFinished(Deadline), "the player is still running");
    QCOMPARE(p.process.exitStatus(), QProcess::NormalExit);
    QCOMPARE(p.process.exitCode(), 0);
    QTRY_VERIFY_WITH_TIMEOUT(Player::findWindows().isEmpty(), Deadline);
    QCOMPARE(QString::fromUtf8(p.process.readAllStandardError()), QString());
}

void WindowX11Test::startPlayStop_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<int>("step");
    QTest::newRow("/ stops one frame back") << QStringLiteral("/") << -1;
    QTest::newRow("* stops one frame forward") << QStringLiteral("*") << 1;
    QTest::newRow("space stops one frame forward") << QStringLiteral(" ") << 1;
}

// A stop key during the start play moves one frame from the frame on show when
// it is applied, and playback stays there.
void WindowX11Test::startPlayStop()
{
    QFETCH(QString, key);
    QFETCH(int, step);
    Player &p = newPlayer();
    QVERIFY2(p.start(), qPrintable(p.error));

    const Player::EarlyCommand command = p.typeEarlyInFrame(key, true);
    QVERIFY2(command.frame >= 0, qPrintable(p.error));
    const int expected = wrapped(command.frame + step);
    // Forward is where start play was going anyway: only holding there tells.
    QCOMPARE(p.waitForChange(command.frame, StartDelayMs * 3), expected);
    // Longer than a frame delay at the start pace, in case the pace is still slow.
    QVERIFY2(p.holds(expected, StartDelayMs + 500), "playback did not stop");
}

void WindowX11Test::playDirection_data()
{
    QTest::addColumn<QString>("playKeys");
    QTest::addColumn<QList<int>>("directions");
    QTest::addColumn<QString>("stopKey");
    QTest::addColumn<QString>("stepKey");
    QTest::addColumn<int>("step");
    QTest::newRow("- reverse, / stops, / steps back")
        << QStringLiteral("-") << QList<int>{-1} << QStringLiteral("/") << QStringLiteral("/") << -1;
    QTest::newRow("+ forward, / stops, * steps forward")
        << QStringLiteral("+") << QList<int>{1} << QStringLiteral("/") << QStringLiteral("*") << 1;
    QTest::newRow("- then +, * stops, * steps forward")
        << QStringLiteral("-+") << QList<int>{-1, 1} << QStringLiteral("*") << QStringLiteral("*") << 1;
    QTest::newRow("- then comma, . stops, space steps forward")
        << QStringLiteral("-,") << QList<int>{-1, 1} << QStringLiteral(".") << QStringLiteral(" ") << 1;
}

// Play commands at the start pace, each typed early in a frame so that the frame
// on show when it is applied is known: the first frame after it lies two away
// (the command's own move plus the pass's), then one frame a pass. A stop key
// then holds the frame on show, and only a second press steps.
void WindowX11Test::playDirection()
{
    QFETCH(QString, playKeys);
    QFETCH(QList<int>, directions);
    QFETCH(QString, stopKey);
    QFETCH(QString, stepKey);
    QFETCH(int, step);
    Player &p = newPlayer();
    QVERIFY2(p.start(), qPrintable(p.error));

    for (qsizetype i = 0; i < playKeys.size(); ++i) {
        const int direction = directions.at(i);
        const Player::EarlyCommand command = p.typeEarlyInFrame(playKeys.at(i));
        QVERIFY2(command.frame >= 0, qPrintable(p.error));
        QList<int> seen{command.frame};
        for (int change = 0; change < 2; ++change)
            seen.append(p.waitForChange(seen.last(), StartDelayMs * 3));
        const QList<int> expected{command.frame, wrapped(command.frame + 2 * direction),
                                  wrapped(command.frame + 3 * direction)};
        QVERIFY2(seen == expected, qPrintable(QStringLiteral("after %1: %2, expected %3")
                                                  .arg(playKeys.at(i))
                                                  .arg(framesText(seen), framesText(expected))));
    }

    const Player::EarlyCommand stop = p.typeEarlyInFrame(stopKey, true);
    QVERIFY2(stop.frame >= 0, qPrintable(p.error));
    QVERIFY2(p.holds(stop.frame, StartDelayMs + 500), "the stop key did not stop on the frame on show");

    QVERIFY2(p.keys(stepKey), qPrintable(p.error));
    const int expected = wrapped(stop.frame + step);
    QCOMPARE(p.waitForChange(stop.frame), expected);
    QVERIFY2(p.holds(expected, 500), "the second press did not stop after one step");
}

void WindowX11Test::stoppedStepping_data()
{
    QTest::addColumn<int>("from"); // -1: wherever playback stopped
    QTest::addColumn<QString>("keys");
    QTest::newRow("/ steps back") << -1 << QStringLiteral("///");
    QTest::newRow("* steps forward") << -1 << QStringLiteral("***");
    QTest::newRow("space and . step forward") << -1 << QStringLiteral(" . .");
    QTest::newRow("mixed") << -1 << QStringLiteral("*//*.//");
    QTest::newRow("/ wraps from 0 to 14") << 0 << QStringLiteral("//");
    QTest::newRow("* wraps from 14 to 0") << 14 << QStringLiteral("**");
}

// Once stopped, every step key moves exactly one frame, and play stays stopped.
void WindowX11Test::stoppedStepping()
{
    QFETCH(int, from);
    QFETCH(QString, keys);
    Player &p = newPlayer();
    QVERIFY2(p.start(), qPrintable(p.error));
    int frame = p.stopQuickly();
    QVERIFY2(frame >= 0, "playback did not stop");

    const auto stepWith = [&](QChar key) {
        const int expected = wrapped(frame + (key == u'/' ? -1 : 1));
        if (!p.keys(key))
            return false;
        const int shown = p.waitForChange(frame, Deadline, 2);
        if (shown != expected) {
            qWarning("'%c' on frame %d gave %d", key.toLatin1(), frame, shown);
            return false;
        }
        frame = expected;
        return p.holds(frame, 300);
    };

    if (from >= 0) {
        const QChar towards = wrapped(from - frame) <= FrameCount / 2 ? u'*' : u'/';
        while (frame != from)
            QVERIFY(stepWith(towards));
    }
    for (const QChar key : keys)
        QVERIFY(stepWith(key));
}

void WindowX11Test::mouseStepMode_data()
{
    QTest::addColumn<QString>("playKey"); // empty: stopped
    QTest::newRow("switched on while stopped") << QString();
    QTest::newRow("switched on during reverse play") << QStringLiteral("-");
}

// In mouse-step mode each move steps one frame: forward for a move down, back for
// a move up. A move during play started by a key only stops it. The click that
// ends the mode brings back the play state of the click that began it.
void WindowX11Test::mouseStepMode()
{
    QFETCH(QString, playKey);
    Player &p = newPlayer();
    QVERIFY2(p.start(), qPrintable(p.error));

    int frame = -1;
    if (playKey.isEmpty()) {
        frame = p.stopQuickly();
        QVERIFY2(frame >= 0, "playback did not stop");
    } else {
        QVERIFY2(p.moveTo(SlowSpot), qPrintable(p.error));
        QVERIFY2(p.keys(playKey), qPrintable(p.error));
        QTRY_VERIFY_WITH_TIMEOUT(playsTowards(p.watchPlay(6), -1), Deadline);
    }

    QPoint pointer = StepSpot;
    QVERIFY2(p.moveTo(pointer), qPrintable(p.error));
    QVERIFY2(p.click(), qPrintable(p.error));

    const auto move = [&](int dy) {
        pointer.ry() += dy;
        return p.moveTo(pointer);
    };
    if (playKey.isEmpty()) {
        // The first move of the run compares with 0: forward, like any move down.
        QVERIFY2(move(5), qPrintable(p.error));
        QCOMPARE(p.waitForChange(frame), wrapped(frame + 1));
        frame = wrapped(frame + 1);
    } else {
        // Frames keep coming until the first move, which only stops.
        QVERIFY2(move(5), qPrintable(p.error));
        frame = p.waitForRest();
        QVERIFY2(frame >= 0, "the first move did not stop play");
    }
    QVERIFY(p.holds(frame, 300));

    for (const int dy : {5, 5, -5, -5, -5, 5}) {
        QVERIFY2(move(dy), qPrintable(p.error));
        const int expected = wrapped(frame + (dy > 0 ? 1 : -1));
        QCOMPARE(p.waitForChange(frame), expected);
        frame = expected;
        QVERIFY2(p.holds(frame, 300), "a move stepped more than once");
    }

    QVERIFY2(p.click(), qPrintable(p.error));
    if (playKey.isEmpty()) {
        QVERIFY2(p.holds(frame, 1000), "switching off did not bring back the stop");
        // With the mode off a move only sets the pace.
        QVERIFY2(move(5), qPrintable(p.error));
        QVERIFY2(p.holds(frame, 1000), "a move stepped after the mode was switched off");
    } else {
        QVERIFY2(p.moveTo(SlowSpot), qPrintable(p.error));
        const QList<int> seen = p.watchPlay(6);
        QVERIFY2(playsTowards(seen, -1), qPrintable(framesText(seen)));
    }
}

// Time from typing a step key to the new frame on the screen, printed rather
// than judged: it mostly measures the frame delay the command waits out.
// Playback starts at the window's first activation only: focus going to
// another program and coming back must not start the frames over.
void WindowX11Test::reactivation()
{
    Player &p = newPlayer();
    QVERIFY2(p.start(), qPrintable(p.error));
    int frame = p.stopQuickly();
    QVERIFY2(frame >= 0, "playback did not stop");
    // A new start would show frame 0 only for an instant and then hold frame 1,
    // which from frame 1 could pass for no change at all.
    if (frame == 1) {
        QVERIFY(p.keys(QStringLiteral("*")));
        frame = p.waitForChange(1, Deadline, 2);
        QCOMPARE(frame, 2);
    }

    QProcess other;
    other.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGKILL); });
    other.start(QStringLiteral("xmessage"),
                {QStringLiteral("-geometry"), QStringLiteral("+0+0"), QStringLiteral("another program")});
    QVERIFY2(other.waitForStarted(Deadline), qPrintable(other.errorString()));
    const ToolResult found =
        runTool(QStringLiteral("xdotool"), {QStringLiteral("search"), QStringLiteral("--sync"),
                                            QStringLiteral("--onlyvisible"), QStringLiteral("--class"),
                                            QStringLiteral("Xmessage")},
                Deadline);
    const QString otherWindow = found.out.split(u'\n', Qt::SkipEmptyParts).value(0);
    QVERIFY2(!otherWindow.isEmpty(), "the other program's window did not appear");

    const auto activate = [&](const QString &window) {
        if (!p.xdotool({QStringLiteral("windowactivate"), QStringLiteral("--sync"), window}))
            return false;
        QElapsedTimer timer;
        timer.start();
        while (p.activeWindow() != window) {
            if (timer.elapsed() > Deadline)
                return false;
            QThread::msleep(20);
        }
        return true;
    };
    QVERIFY2(activate(otherWindow), "the other program did not get the focus");
    QVERIFY2(activate(p.window), "the player did not get the focus back");
    other.kill();
    other.waitForFinished();

    QVERIFY2(p.holds(frame, 1500), "the frames started over after the focus came back");
    QVERIFY(p.keys(QStringLiteral("*")));
    QCOMPARE(p.waitForChange(frame, Deadline, 2), wrapped(frame + 1));
}

void WindowX11Test::latency()
{
    // Each key goes in at a different point of the frame delay, from right
    // after a frame appeared (a whole delay to wait) to near its end.
    struct Figures
    {
        QList<qint64> toFrame;
        QList<qint64> typing;
    };
    const auto measure = [](Player &p, int samples, int delayMs) {
        Figures figures;
        int frame = p.waitForFrame();
        for (int i = 0; i < samples && frame >= 0; ++i) {
            QThread::msleep(delayMs * i / samples);
            QElapsedTimer timer;
            timer.start();
            if (!p.keys(i % 2 ? QStringLiteral("/") : QStringLiteral("*")))
                break;
            figures.typing.append(timer.elapsed());
            frame = p.waitForChange(frame, Deadline, 1);
            if (frame >= 0)
                figures.toFrame.append(timer.elapsed());
        }
        return figures;
    };
    const auto report = [](const char *what, const Figures &figures) {
        const QList<qint64> &times = figures.toFrame;
        qInfo("key to frame %s: min %lld ms, median %lld ms, max %lld ms over %lld keys "
              "(xdotool itself: median %lld ms)",
              what, *std::min_element(times.begin(), times.end()), median(times),
              *std::max_element(times.begin(), times.end()), qlonglong(times.size()),
              median(figures.typing));
    };

    {
        Player &p = newPlayer();
        QVERIFY2(p.start(), qPrintable(p.error));
        QVERIFY2(p.stopQuickly() >= 0, "playback did not stop");
        QVERIFY2(p.moveTo(StepSpot), qPrintable(p.error));
        QVERIFY2(p.click(), qPrintable(p.error));
        const int before = p.waitForFrame();
        QVERIFY2(p.moveTo(StepSpot + QPoint(0, 5)), qPrintable(p.error)); // k = 10000
        QVERIFY(p.waitForChange(before) >= 0);
        const Figures figures = measure(p, 12, 20);
        QCOMPARE(figures.toFrame.size(), 12);
        report("in mouse-step mode (k = 10000, ~20 ms a frame)", figures);
    }
    {
        Player &p = newPlayer();
        QVERIFY2(p.start(), qPrintable(p.error));
        // Stopped with the pointer outside: the start value stays in force.
        const Player::EarlyCommand stop = p.typeEarlyInFrame(QStringLiteral("*"));
        QVERIFY2(stop.frame >= 0, qPrintable(p.error));
        QCOMPARE(p.waitForChange(stop.frame, StartDelayMs * 3), wrapped(stop.frame + 1));
        QVERIFY2(p.holds(wrapped(stop.frame + 1), StartDelayMs + 500), "playback did not stop");
        const Figures figures = measure(p, 4, StartDelayMs);
        QCOMPARE(figures.toFrame.size(), 4);
        report("at the start value (k = 1000000, ~2 s a frame)", figures);
    }
}

QTEST_MAIN(WindowX11Test)
#include "tst_window_x11.moc"
