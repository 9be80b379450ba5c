// How the real program starts and ends as a user meets it: displays it cannot
// use, its window destroyed by another program, and which press and release
// count as a click. displayCases needs no X server; the others run through
// x11-session.sh, which gives them an X server and metacity of their own.

#include <QElapsedTimer>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QProcess>
#include <QRegularExpression>
#include <QScreen>
#include <QThread>
#include <QtTest>

#include <csignal>
#include <sys/prctl.h>

namespace {

constexpr int ClientWidth = 453;
constexpr int ClientHeight = 502;
constexpr int FrameCount = 15;
// Generous: the player, Xvfb and the test share the machine with other tests.
constexpr int Deadline = 20000;

QString run(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(Deadline)) {
        process.kill();
        process.waitForFinished();
    }
    return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
}

bool xdotool(const QStringList &arguments)
{
    QProcess process;
    process.start(QStringLiteral("xdotool"), arguments);
    return process.waitForFinished(Deadline) && process.exitStatus() == QProcess::NormalExit &&
           process.exitCode() == 0;
}

template <typename Condition> bool poll(Condition condition, int timeoutMs = Deadline)
{
    QElapsedTimer timer;
    timer.start();
    while (!condition()) {
        if (timer.elapsed() > timeoutMs)
            return false;
        QThread::msleep(10);
    }
    return true;
}

// An X display number that no server on this machine holds.
QString freeDisplay()
{
    for (int number = 190; number < 300; ++number) {
        if (!QFileInfo::exists(QStringLiteral("/tmp/.X11-unix/X%1").arg(number)) &&
            !QFileInfo::exists(QStringLiteral("/tmp/.X%1-lock").arg(number)))
            return QStringLiteral(":%1").arg(number);
    }
    return {};
}

// The player in its window: where the client area is and which frame it shows.
class Player
{
public:
    ~Player()
    {
        if (process.state() != QProcess::NotRunning) {
            process.kill();
            process.waitForFinished();
        }
    }

    // Starts the player and waits until its window is in place, active and
    // playing: two different frames seen one after the other.
    QString start()
    {
        for (int i = 0; i < FrameCount; ++i) {
            QImage image(
                QStringLiteral(MORVANE_FRAMES_DIR "/frame%1.bmp").arg(i, 2, 10, QLatin1Char('0')));
            if (image.isNull())
                return QStringLiteral("cannot read frame %1").arg(i);
            frames.append(image.convertToFormat(QImage::Format_RGB32));
        }
        if (!xdotool({QStringLiteral("mousemove"), QStringLiteral("0"), QStringLiteral("0")}))
            return QStringLiteral("xdotool cannot move the pointer");
        process.setProgram(QStringLiteral(MORVANE_PROGRAM));
        // A crashed test must not leave a busy player behind.
        process.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGKILL); });
        process.start();
        const bool found = poll([this] {
            window = run(QStringLiteral("xdotool"),
                         {QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                          QStringLiteral("--name"), QStringLiteral("BRISMOLT")});
            return !window.isEmpty() || process.state() == QProcess::NotRunning;
        });
        if (!found || window.isEmpty())
            return QStringLiteral("no player window: ") + process.readAllStandardError();
        int first = -1;
        const bool playing = poll([&] {
            if (!readGeometry() ||
                run(QStringLiteral("xdotool"), {QStringLiteral("getactivewindow")}) != window)
                return false;
            const int frame = shown();
            if (first < 0)
                first = frame;
            return frame >= 0 && frame != first;
        });
        return playing ? QString() : QStringLiteral("the window does not play");
    }

    // The frame whose visible part (449 x 500 inside the 2-pixel border) the
    // window shows, or -1.
    int shown() const
    {
        const QImage client =
            QGuiApplication::primaryScreen()
                ->grabWindow(0, client_.x(), client_.y(), ClientWidth, ClientHeight)
                .toImage()
                .convertToFormat(QImage::Format_RGB32);
        for (int frame = 0; frame < FrameCount; ++frame) {
            bool same = true;
            for (int y = 0; same && y < 500; ++y) {
                const auto *seen = reinterpret_cast<const QRgb *>(client.constScanLine(y + 2)) + 2;
                const auto *wanted = reinterpret_cast<const QRgb *>(frames[frame].constScanLine(y));
                for (int x = 0; same && x < 449; ++x)
                    same = ((seen[x] ^ wanted[x]) & 0xffffff) == 0;
            }
            if (same)
                return frame;
        }
        return -1;
    }

    bool pointer(QPoint clientPoint) const
    {
        const QPoint at = client_.topLeft() + clientPoint;
        return xdotool(
            {QStringLiteral("mousemove"), QString::number(at.x()), QString::number(at.y())});
    }

    bool button(const QString &upOrDown) const
    {
        return xdotool({QStringLiteral("mouse") + upOrDown, QStringLiteral("1")});
    }

    // True when `frame` and nothing else shows for the whole period.
    bool holds(int frame, int periodMs) const
    {
        return !poll([&] { return shown() != frame; }, periodMs);
    }

    QProcess process;
    QString window;

private:
    bool readGeometry()
    {
        const QString info = run(QStringLiteral("xwininfo"), {QStringLiteral("-id"), window});
        const auto number = [&](const char *label) {
            static const QString pattern = QStringLiteral("%1:\\s+(-?\\d+)");
            const auto match = QRegularExpression(pattern.arg(QLatin1String(label))).match(info);
            return match.hasMatch() ? match.captured(1).toInt() : -1;
        };
        client_ = QRect(number("Absolute upper-left X"), number("Absolute upper-left Y"),
                        number("Width"), number("Height"));
        return client_.x() >= 0 && client_.y() >= 0 && client_.size() == QSize(453, 502);
    }

    QList<QImage> frames;
    QRect client_;
};

} // namespace

class TestStartup : public QObject
{
    Q_OBJECT

private slots:
    void displayCases_data();
    void displayCases();
    void destroyedWindowEnds();
    void clickRegion();
};

void TestStartup::displayCases_data()
{
    QTest::addColumn<QStringList>("environment");
    QTest::addColumn<QString>("line");

    QTest::newRow("nothing set") << QStringList{}
                                 << QStringLiteral("neither DISPLAY nor WAYLAND_DISPLAY is set");
    QTest::newRow("an X display that does not answer")
        << QStringList{QStringLiteral("DISPLAY=") + freeDisplay()}
        << QStringLiteral("X display \":\\d+\" does not answer; set DISPLAY");
    QTest::newRow("a malformed DISPLAY")
        << QStringList{QStringLiteral("DISPLAY=garbage")}
        << QStringLiteral("DISPLAY=\"garbage\" is not an X display name");
    // Without Qt's Wayland platform the line says so; with it, the compositor
    // is missing. Either way it names what to set.
    QTest::newRow("only a Wayland display")
        << QStringList{QStringLiteral("WAYLAND_DISPLAY=morvane-no-such-compositor")}
        << QStringLiteral("morvane-no-such-compositor.*set (DISPLAY|WAYLAND_DISPLAY)");
    QTest::newRow("a platform that does not exist")
        << QStringList{QStringLiteral("QT_QPA_PLATFORM=nonesuch"), QStringLiteral("DISPLAY=:0")}
        << QStringLiteral("\"nonesuch\" named by QT_QPA_PLATFORM cannot start");
}

void TestStartup::displayCases()
{
    QFETCH(QStringList, environment);
    QFETCH(QString, line);

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "XDG_SESSION_TYPE"})
        env.remove(QLatin1String(name));
    for (const QString &setting : environment)
        env.insert(setting.section(u'=', 0, 0), setting.section(u'=', 1));
    QVERIFY2(!env.value(QStringLiteral("DISPLAY"), QStringLiteral("x")).endsWith(u':'),
             "no free X display number");

    QProcess player;
    player.setProcessEnvironment(env);
    player.start(QStringLiteral(MORVANE_PROGRAM), {});
    QVERIFY(player.waitForStarted(Deadline));
    if (!player.waitForFinished(Deadline)) {
        player.kill();
        player.waitForFinished();
        QFAIL("the player did not end");
    }
    const QString err = QString::fromUtf8(player.readAllStandardError());
    QVERIFY2(player.exitStatus() == QProcess::NormalExit, qPrintable("it crashed: " + err));
    QCOMPARE(player.exitCode(), 1);
    QVERIFY2(err.endsWith(u'\n') && err.count(u'\n') == 1, qPrintable("not one line: " + err));
    const QRegularExpression wanted(QStringLiteral("^morvane: .*") + line);
    QVERIFY2(wanted.match(err).hasMatch(), qPrintable(err));
    QVERIFY(player.readAllStandardOutput().isEmpty());
}

void TestStartup::destroyedWindowEnds()
{
    Player player;
    const QString problem = player.start();
    QVERIFY2(problem.isEmpty(), qPrintable(problem));

    // Another client destroys the window, as a desktop tool or a crashed
    // window manager may.
    QVERIFY(xdotool({QStringLiteral("windowclose"), player.window}));
    QVERIFY2(player.process.waitForFinished(Deadline), "the player runs on without its window");
    const QString err = QString::fromUtf8(player.process.readAllStandardError());
    QVERIFY2(player.process.exitStatus() == QProcess::NormalExit, qPrintable(err));
    QCOMPARE(player.process.exitCode(), 0);
}

void TestStartup::clickRegion()
{
    Player player;
    const QString problem = player.start();
    QVERIFY2(problem.isEmpty(), qPrintable(problem));

    // Stop playback. The pointer inside sets a fast pace, about 1 ms a frame,
    // so that later play would show at once; it and "*" reach the player at
    // the end of the current frame of the 2-s start pace, and a frame that
    // holds longer than that proves the stop.
    const QPoint inside(76, 76);
    QVERIFY(player.pointer(inside));
    QVERIFY(xdotool({QStringLiteral("key"), QStringLiteral("asterisk")}));
    int stopped = -1;
    QVERIFY2(poll([&] {
                 stopped = player.shown();
                 return stopped >= 0 && player.holds(stopped, 3000);
             }),
             "playback did not stop");

    // Press inside, release over the part of the picture area below the
    // window's bottom edge: no click, so moves inside only set the pace.
    QVERIFY(player.button(QStringLiteral("down")));
    QVERIFY(player.pointer(QPoint(220, ClientHeight + 100)));
    QVERIFY(player.button(QStringLiteral("up")));
    for (const int y : {100, 150, 200})
        QVERIFY(player.pointer(QPoint(76, y)));
    QVERIFY2(player.holds(stopped, 1500), "a release below the window switched mouse-step mode");

    // Press and release inside: mouse-step mode, where a move down steps one
    // frame forward. Kept apart from the last press, which would otherwise
    // make a double click and end the player.
    QThread::msleep(1000);
    QVERIFY(player.button(QStringLiteral("down")));
    QVERIFY(player.button(QStringLiteral("up")));
    QVERIFY(player.pointer(QPoint(76, 300)));
    int next = -1;
    QVERIFY2(poll([&] {
                 next = player.shown();
                 return next >= 0 && next != stopped;
             }),
             "a click inside did not switch mouse-step mode");
    QCOMPARE(next, (stopped + 1) % FrameCount);
}

QTEST_MAIN(TestStartup)
#include "tst_startup_x11.moc"
