// The real program in a real window under a real window manager: these tests
// start the built player, type and move the pointer with xdotool, and read back
// from the screen which frame is on show. Run through x11-session.sh, which
// gives each test program an X server and a window manager of its own.

#include "x11player.h"

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QRegularExpression>
#include <QScreen>
#include <QtTest>

#include <algorithm>
#include <climits>
#include <csignal>
#include <functional>
#include <memory>
#include <optional>
#include <sys/prctl.h>

namespace {

const QString WindowTitle =
    QStringLiteral("BRISMOLT Kestrune Quindle         Use: + - / * mouse , .      ESC to Quit");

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

// How often a test whose timing the machine was too slow for starts over.
constexpr int Attempts = 3;

// The window shows a frame as soon as it is in place, the loading one perhaps;
// the loop runs once a second frame follows.
bool playing(const Player &p)
{
    const int first = p.waitForFrame();
    return first >= 0 && p.waitForChange(first) >= 0;
}

} // namespace

class WindowX11Test : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void windowAndStart();
    void ending_data();
    void ending();
    void destroyedWindowEnds();
    void startPlayStop_data();
    void startPlayStop();
    void playDirection_data();
    void playDirection();
    void stoppedStepping_data();
    void stoppedStepping();
    void mouseStepMode_data();
    void mouseStepMode();
    void clickRegion();
    void reactivation();

private:
    void retryWhenTooSlow(const std::function<void(Player &)> &attempt);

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

// Every test begins with the player started, its window centred and focused,
// and start play showing frames at 2 s a frame.
void WindowX11Test::init()
{
    player = std::make_unique<Player>(bank);
    PLAYER_VERIFY(*player, player->start());
}

void WindowX11Test::cleanup()
{
    // A timing the machine was too slow for decides nothing: outside
    // retryWhenTooSlow it must not let a test pass.
    const QString undecided =
        player && player->tooSlow && !QTest::currentTestFailed() ? player->error : QString();
    if (QTest::currentTestFailed()) {
        // What the screen showed when it went wrong, for whoever reads the log.
        const QString tag =
            QString::fromLatin1(QTest::currentDataTag())
                .replace(QRegularExpression(QStringLiteral("\\W+")), QStringLiteral("_"));
        const QString path =
            QDir::temp().filePath(QStringLiteral("x11-%1-%2-%3.png")
                                      .arg(QString::fromLatin1(QTest::currentTestFunction()), tag)
                                      .arg(QCoreApplication::applicationPid()));
        if (QGuiApplication::primaryScreen()->grabWindow(0).save(path))
            qWarning("screen at the failure: %s", qPrintable(path));
        if (player)
            qWarning("player stderr: %s", player->process.readAllStandardError().constData());
    }
    player.reset();
    QVERIFY2(undecided.isEmpty(), qPrintable(undecided));
}

// Runs `attempt` on the started player and, when the machine was too slow for
// its timing to tell anything (the player's `tooSlow`, on which the attempt
// returns early), again on a freshly started one, up to Attempts times in all.
// A failed check ends the test at once, as anywhere else.
void WindowX11Test::retryWhenTooSlow(const std::function<void(Player &)> &attempt)
{
    for (int made = 1;; ++made) {
        attempt(*player);
        if (QTest::currentTestFailed() || !player->tooSlow)
            return;
        if (made == Attempts) {
            QFAIL(qPrintable(
                QStringLiteral("%1 (the last of %2 attempts)").arg(player->error).arg(Attempts)));
        }
        qWarning("attempt %d of %d: %s; starting over with a fresh player", made, Attempts,
                 qPrintable(player->error));
        player.reset();
        init();
        if (QTest::currentTestFailed())
            return;
    }
}

void WindowX11Test::windowAndStart()
{
    Player &p = *player;

    // Start play, read from the screen as fast as it can be: frame 0 shows only
    // while the frames load, so it may or may not be caught; frame 1 follows at
    // once and every later frame after a 2-s delay.
    QList<int> seen{p.identify()};
    QElapsedTimer timer;
    timer.start();
    qint64 shownAt2 = -1;
    qint64 shownAt3 = -1;
    pollUntil(
        [&] {
            const int frame = p.identify();
            if (frame >= 0 && frame != seen.last()) {
                seen.append(frame);
                if (frame == 2)
                    shownAt2 = timer.elapsed();
                if (frame == 3)
                    shownAt3 = timer.elapsed();
            }
            return shownAt3 >= 0;
        },
        Deadline, 2);
    qInfo("frames at the start: %s", qPrintable(framesText(seen)));
    const QList<int> withZero{0, 1, 2, 3};
    const QList<int> fromOne{1, 2, 3};
    QVERIFY2(seen == withZero || seen == fromOne, qPrintable(framesText(seen)));
    const qint64 pace = shownAt3 - shownAt2;
    QVERIFY2(pace > 1500 && pace < 4000,
             qPrintable(QStringLiteral("frame 2 lasted %1 ms").arg(pace)));

    // The window itself.
    QCOMPARE(p.client.size(), QSize(ClientWidth, ClientHeight));
    const QString name = p.property(QStringLiteral("_NET_WM_NAME")).trimmed();
    QCOMPARE(name, QStringLiteral("_NET_WM_NAME = \"%1\"").arg(WindowTitle));
    const QString hints = p.property(QStringLiteral("WM_NORMAL_HINTS"));
    QVERIFY2(hints.contains(QStringLiteral("minimum size: 453 by 502")), qPrintable(hints));
    QVERIFY2(hints.contains(QStringLiteral("maximum size: 453 by 502")), qPrintable(hints));
    const QString actions = p.property(QStringLiteral("_NET_WM_ALLOWED_ACTIONS"));
    QVERIFY2(actions.contains(QStringLiteral("_NET_WM_ACTION_MOVE")), qPrintable(actions));
    for (const char *forbidden : {"_NET_WM_ACTION_CLOSE", "_NET_WM_ACTION_MINIMIZE",
                                  "_NET_WM_ACTION_MAXIMIZE", "_NET_WM_ACTION_RESIZE"}) {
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
                                  .arg(outer.x())
                                  .arg(outer.y())
                                  .arg(outer.width())
                                  .arg(outer.height())
                                  .arg(screen.width())
                                  .arg(screen.height());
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
    Player &p = *player;

    switch (how) {
    case Ending::Escape:
        PLAYER_VERIFY(p, p.escape());
        break;
    case Ending::WindowManagerClose:
        QVERIFY(runTool(QStringLiteral("wmctrl"),
                        {QStringLiteral("-i"), QStringLiteral("-c"), p.window})
                    .exitCode == 0);
        break;
    case Ending::Terminate:
        p.process.terminate();
        break;
    case Ending::DoubleClick:
        PLAYER_VERIFY(p, p.moveTo(StepSpot));
        PLAYER_VERIFY(p, p.doubleClick());
        break;
    }

    QVERIFY2(p.process.waitForFinished(Deadline), "the player is still running");
    QCOMPARE(p.process.exitStatus(), QProcess::NormalExit);
    QCOMPARE(p.process.exitCode(), 0);
    QTRY_VERIFY_WITH_TIMEOUT(Player::findWindows().isEmpty(), Deadline);
    QCOMPARE(QString::fromUtf8(p.process.readAllStandardError()), QString());
}

// Another client destroys the window, as a desktop tool or a crashed window
// manager may: the player must not run on in its loop without it.
void WindowX11Test::destroyedWindowEnds()
{
    Player &p = *player;
    QVERIFY2(playing(p), "the window does not play");

    PLAYER_VERIFY(p, p.xdotool({QStringLiteral("windowclose"), p.window}));
    QVERIFY2(p.process.waitForFinished(Deadline), "the player runs on without its window");
    const QString err = QString::fromUtf8(p.process.readAllStandardError());
    QVERIFY2(p.process.exitStatus() == QProcess::NormalExit, qPrintable(err));
    QCOMPARE(p.process.exitCode(), 0);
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
    retryWhenTooSlow([&](Player &p) {
        const int commandFrame = p.typeEarlyInFrame(key, true);
        if (p.tooSlow)
            return;
        PLAYER_VERIFY(p, commandFrame >= 0);
        const int expected = wrapped(commandFrame + step);
        // Forward is where start play was going anyway: only holding there tells.
        QCOMPARE(p.waitForChange(commandFrame, StartDelayMs * 3), expected);
        // Longer than a frame delay at the start pace, in case the pace is still slow.
        QVERIFY2(p.holds(expected, StartDelayMs + 500), "playback did not stop");
    });
}

void WindowX11Test::playDirection_data()
{
    QTest::addColumn<QString>("playKeys");
    QTest::addColumn<QList<int>>("directions");
    QTest::addColumn<QString>("stopKey");
    QTest::addColumn<QString>("stepKey");
    QTest::addColumn<int>("step");
    QTest::newRow("- reverse, / stops, / steps back")
        << QStringLiteral("-") << QList<int>{-1} << QStringLiteral("/") << QStringLiteral("/")
        << -1;
    QTest::newRow("+ forward, / stops, * steps forward")
        << QStringLiteral("+") << QList<int>{1} << QStringLiteral("/") << QStringLiteral("*") << 1;
    QTest::newRow("- then +, * stops, * steps forward")
        << QStringLiteral("-+") << QList<int>{-1, 1} << QStringLiteral("*") << QStringLiteral("*")
        << 1;
    QTest::newRow("- then comma, . stops, space steps forward")
        << QStringLiteral("-,") << QList<int>{-1, 1} << QStringLiteral(".") << QStringLiteral(" ")
        << 1;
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
    retryWhenTooSlow([&](Player &p) {
        for (qsizetype i = 0; i < playKeys.size(); ++i) {
            const int direction = directions.at(i);
            const int commandFrame = p.typeEarlyInFrame(playKeys.at(i));
            if (p.tooSlow)
                return;
            PLAYER_VERIFY(p, commandFrame >= 0);
            QList<int> seen{commandFrame};
            for (int change = 0; change < 2; ++change)
                seen.append(p.waitForChange(seen.last(), StartDelayMs * 3));
            const QList<int> expected{commandFrame, wrapped(commandFrame + 2 * direction),
                                      wrapped(commandFrame + 3 * direction)};
            QVERIFY2(seen == expected,
                     qPrintable(QStringLiteral("after %1: %2, expected %3")
                                    .arg(playKeys.at(i))
                                    .arg(framesText(seen), framesText(expected))));
        }

        const int stopFrame = p.typeEarlyInFrame(stopKey, true);
        if (p.tooSlow)
            return;
        PLAYER_VERIFY(p, stopFrame >= 0);
        QVERIFY2(p.holds(stopFrame, StartDelayMs + 500),
                 "the stop key did not stop on the frame on show");

        PLAYER_VERIFY(p, p.keys(stepKey));
        const int expected = wrapped(stopFrame + step);
        QCOMPARE(p.waitForChange(stopFrame), expected);
        QVERIFY2(p.holds(expected, 500), "the second press did not stop after one step");
    });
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
    Player &p = *player;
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
    Player &p = *player;

    int frame = -1;
    if (playKey.isEmpty()) {
        frame = p.stopQuickly();
        QVERIFY2(frame >= 0, "playback did not stop");
    } else {
        PLAYER_VERIFY(p, p.moveTo(SlowSpot));
        PLAYER_VERIFY(p, p.keys(playKey));
        QTRY_VERIFY_WITH_TIMEOUT(playsTowards(p.watchPlay(6), -1), Deadline);
    }

    QPoint pointer = StepSpot;
    PLAYER_VERIFY(p, p.moveTo(pointer));
    PLAYER_VERIFY(p, p.click());

    const auto move = [&](int dy) {
        pointer.ry() += dy;
        return p.moveTo(pointer);
    };
    if (playKey.isEmpty()) {
        // The first move of the run compares with 0: forward, like any move down.
        PLAYER_VERIFY(p, move(5));
        QCOMPARE(p.waitForChange(frame), wrapped(frame + 1));
        frame = wrapped(frame + 1);
    } else {
        // Frames keep coming until the first move, which only stops.
        PLAYER_VERIFY(p, move(5));
        frame = p.waitForRest();
        QVERIFY2(frame >= 0, "the first move did not stop play");
    }
    QVERIFY(p.holds(frame, 300));

    for (const int dy : {5, 5, -5, -5, -5, 5}) {
        PLAYER_VERIFY(p, move(dy));
        const int expected = wrapped(frame + (dy > 0 ? 1 : -1));
        QCOMPARE(p.waitForChange(frame), expected);
        frame = expected;
        QVERIFY2(p.holds(frame, 300), "a move stepped more than once");
    }

    PLAYER_VERIFY(p, p.click());
    if (playKey.isEmpty()) {
        QVERIFY2(p.holds(frame, 1000), "switching off did not bring back the stop");
        // With the mode off a move only sets the pace.
        PLAYER_VERIFY(p, move(5));
        QVERIFY2(p.holds(frame, 1000), "a move stepped after the mode was switched off");
    } else {
        PLAYER_VERIFY(p, p.moveTo(SlowSpot));
        const QList<int> seen = p.watchPlay(6);
        QVERIFY2(playsTowards(seen, -1), qPrintable(framesText(seen)));
    }
}

// A press inside and a release over the picture area where it reaches below
// the window's bottom edge is no click; a press and release inside is one.
void WindowX11Test::clickRegion()
{
    Player &p = *player;
    QVERIFY2(playing(p), "the window does not play");

    // Stop playback. The pointer inside sets a fast pace, about 1 ms a frame,
    // so that later play would show at once; it and "*" reach the player at
    // the end of the current frame of the 2-s start pace, and a frame that
    // holds longer than that proves the stop.
    PLAYER_VERIFY(p, p.moveTo(FastSpot));
    PLAYER_VERIFY(p, p.keys(QStringLiteral("*")));
    int stopped = -1;
    QVERIFY2(pollUntil([&] {
                 stopped = p.identify();
                 return stopped >= 0 && p.holds(stopped, 3000);
             }),
             "playback did not stop");

    // No click, so moves inside only set the pace.
    PLAYER_VERIFY(p, p.press());
    PLAYER_VERIFY(p, p.moveTo(QPoint(220, ClientHeight + 100)));
    PLAYER_VERIFY(p, p.release());
    for (const int y : {100, 150, 200})
        PLAYER_VERIFY(p, p.moveTo(QPoint(76, y)));
    QVERIFY2(p.holds(stopped, 1500), "a release below the window switched mouse-step mode");

    // A click: mouse-step mode, where a move down steps one frame forward.
    PLAYER_VERIFY(p, p.press());
    PLAYER_VERIFY(p, p.release());
    PLAYER_VERIFY(p, p.moveTo(QPoint(76, 300)));
    const int next = p.waitForChange(stopped);
    QVERIFY2(next >= 0, "a click inside did not switch mouse-step mode");
    QCOMPARE(next, wrapped(stopped + 1));
}

// Playback starts at the window's first activation only: focus going to
// another program and coming back must not start the frames over.
void WindowX11Test::reactivation()
{
    Player &p = *player;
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
    other.start(QStringLiteral("xmessage"), {QStringLiteral("-geometry"), QStringLiteral("+0+0"),
                                             QStringLiteral("another program")});
    QVERIFY2(other.waitForStarted(Deadline), qPrintable(other.errorString()));
    const ToolResult found = runTool(QStringLiteral("xdotool"),
                                     {QStringLiteral("search"), QStringLiteral("--sync"),
                                      QStringLiteral("--onlyvisible"), QStringLiteral("--class"),
                                      QStringLiteral("Xmessage")},
                                     Deadline);
    const QString otherWindow = found.out.split(u'\n', Qt::SkipEmptyParts).value(0);
    QVERIFY2(!otherWindow.isEmpty(), "the other program's window did not appear");

    const auto activate = [&](const QString &window) {
        return p.xdotool({QStringLiteral("windowactivate"), QStringLiteral("--sync"), window}) &&
               pollUntil([&] { return Player::activeWindow() == window; }, Deadline, 20);
    };
    QVERIFY2(activate(otherWindow), "the other program did not get the focus");
    QVERIFY2(activate(p.window), "the player did not get the focus back");
    other.kill();
    other.waitForFinished();

    QVERIFY2(p.holds(frame, 1500), "the frames started over after the focus came back");
    QVERIFY(p.keys(QStringLiteral("*")));
    QCOMPARE(p.waitForChange(frame, Deadline, 2), wrapped(frame + 1));
}

QTEST_MAIN(WindowX11Test)
#include "tst_window_x11.moc"
