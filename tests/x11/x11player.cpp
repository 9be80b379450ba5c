/*
 * Drives the built player on a real X server through the xdotool, xwininfo and xprop command-line
 * tools, and reads its window back from screen grabs. FrameBank loads every frame once, reduced to
 * what the screen depth can show, and indexes each frame by a hash of its visible region.
 * Player::identify grabs the client area and asks the bank which frame it holds, and the bank
 * confirms each hash hit pixel by pixel. Player::start fills in `window` and `client`, which the
 * grabs, client-relative pointer moves and property reads then use. Every wait is built on
 * pollUntil, and a failing bool call leaves its reason in `error`.
 */
#include "x11player.h"

#include <QGuiApplication>
#include <QPixmap>
#include <QRegularExpression>
#include <QScreen>
#include <QThread>

#include <csignal>
#include <sys/prctl.h>

namespace {

// The keysym that xdotool types for each character the player reacts to.
QString keysym(QChar key)
{
    // Maps the punctuation the tests type to xdotool key names; any other character is passed
    // through as itself.
    switch (key.unicode()) {
    case '-':
        return QStringLiteral("minus");
    case '+':
        return QStringLiteral("plus");
    case ',':
        return QStringLiteral("comma");
    case '/':
        return QStringLiteral("slash");
    case '*':
        return QStringLiteral("asterisk");
    case ' ':
        return QStringLiteral("space");
    case '.':
        return QStringLiteral("period");
    default:
        return QString(key);
    }
}

// Hashes the VisibleWidth x VisibleHeight block at `origin` row by row, folding each pixel in by
// XOR and then multiply. The top byte is masked off so that an alpha value in a grab cannot change
// the hash. The caller must make sure that the block fits in the image and that the image is in a
// 32-bit format.
quint64 visibleHash(const QImage &image, QPoint origin)
{
    quint64 hash = 1469598103934665603ULL;
    for (int y = 0; y < VisibleHeight; ++y) {
        const auto *line =
            reinterpret_cast<const QRgb *>(image.constScanLine(origin.y() + y)) + origin.x();
        for (int x = 0; x < VisibleWidth; ++x) {
            hash ^= line[x] & 0xffffff;
            hash *= 1099511628211ULL;
        }
    }
    return hash;
}

// A screen of 15 or 16 bits keeps only the top bits of each colour channel; the
// frames are compared as such a screen can show them.
QImage asScreenShows(const QImage &picture)
{
    switch (QGuiApplication::primaryScreen()->depth()) {
    case 15:
        return picture.convertToFormat(QImage::Format_RGB555);
    case 16:
        return picture.convertToFormat(QImage::Format_RGB16);
    default:
        return picture;
    }
}

} // namespace

int wrapped(int frame)
{
    // C++ % keeps the sign of the dividend, so adding FrameCount and taking % again lifts
    // negatives into range: with 10 frames, -1 gives (-1 + 10) % 10 = 9, and 12 gives 2.
    return ((frame % FrameCount) + FrameCount) % FrameCount;
}

bool pollUntil(const std::function<bool()> &condition, int timeoutMs, int intervalMs)
{
    QElapsedTimer timer;
    timer.start();
    while (true) {
        if (condition())
            return true;
        // The timeout is checked after the condition, so a condition that turns true just as time
        // runs out still wins; a timeout of zero or less means exactly one look.
        if (timer.elapsed() >= timeoutMs)
            return false;
        // The sleep comes on top of the time the condition itself takes, so with a slow condition
        // such as a screen grab, looks come less often than every intervalMs.
        QThread::msleep(intervalMs);
    }
}

ToolResult runTool(const QString &program, const QStringList &arguments, int timeoutMs)
{
    ToolResult result;
    QProcess process;
    process.start(program, arguments);
    // A program that cannot start leaves finished false and exitCode -1, with Qt's reason in err.
    if (!process.waitForStarted(timeoutMs)) {
        result.err = process.errorString();
        return result;
    }
    if (!process.waitForFinished(timeoutMs)) {
        // A hung tool is killed and reaped before returning, so no running child is left behind
        // the QProcess.
        process.kill();
        process.waitForFinished();
        result.err = QStringLiteral("%1 did not finish").arg(program);
        return result;
    }
    // A crash gives finished false, which Player::xdotool treats as a failure just like a non-zero
    // exit code.
    result.finished = process.exitStatus() == QProcess::NormalExit;
    result.exitCode = process.exitCode();
    result.out = QString::fromUtf8(process.readAllStandardOutput());
    result.err = QString::fromUtf8(process.readAllStandardError());
    return result;
}

QImage grabClient(const QRect &client)
{
    // Window 0 is the whole screen, so this reads whatever shows at those coordinates, covering
    // windows included. The size is the player's fixed client size rather than `client`'s own
    // size, and RGB32 matches the format the bank stores.
    return QGuiApplication::primaryScreen()
        ->grabWindow(0, client.x(), client.y(), ClientWidth, ClientHeight)
        .toImage()
        .convertToFormat(QImage::Format_RGB32);
}

QString FrameBank::load()
{
    for (int i = 0; i < FrameCount; ++i) {
        // Index i in the list of files is the frame number that identify returns and that the
        // tests use.
        const std::string_view name = framelist::files[std::size_t(i)];
        const QString path = QStringLiteral(MORVANE_FRAMES_DIR "/") +
                             QLatin1String(name.data(), qsizetype(name.size()));
        QImage image(path);
        if (image.isNull())
            return QStringLiteral("cannot decode %1").arg(path);
        if (image.size() != QSize(450, 500))
            return QStringLiteral("%1 is not 450 x 500").arg(path);
        // Each frame is reduced to the screen's depth first and then brought back to RGB32, so
        // that its pixels compare directly with a grab converted the same way.
        image = asScreenShows(image).convertToFormat(QImage::Format_RGB32);
        const quint64 key = visibleHash(image, QPoint(0, 0));
        // identify could never tell apart two frames with equal hashes, so the load refuses them.
        if (byHash.contains(key))
            return QStringLiteral("frames %1 and %2 look the same in the window")
                .arg(byHash.value(key))
                .arg(i);
        byHash.insert(key, i);
        frames.append(image);
    }
    return {};
}

int FrameBank::identify(const QImage &client) const
{
    // The frame sits Border pixels in from the client area's top-left corner.
    const QPoint inner(Border, Border);
    // A grab too small for the visible block cannot hold a frame; rejecting it here also keeps
    // visibleHash and firstMismatch inside the image.
    if (client.width() < inner.x() + VisibleWidth || client.height() < inner.y() + VisibleHeight)
        return -1;
    const auto found = byHash.constFind(visibleHash(client, inner));
    if (found == byHash.constEnd())
        return -1;
    // The hash only narrows the choice to one frame; the pixel comparison rejects an unrelated
    // picture that happens to give the same hash.
    return firstMismatch(client, *found) == QPoint(-1, -1) ? *found : -1;
}

QPoint FrameBank::firstMismatch(const QImage &client, int index) const
{
    const QImage &picture = frames.at(index);
    for (int y = 0; y < VisibleHeight; ++y) {
        const auto *shown =
            reinterpret_cast<const QRgb *>(client.constScanLine(Border + y)) + Border;
        const auto *wanted = reinterpret_cast<const QRgb *>(picture.constScanLine(y));
        for (int x = 0; x < VisibleWidth; ++x) {
            // Only the colour bits are compared, ignoring the top byte just as visibleHash does.
            if ((shown[x] ^ wanted[x]) & 0xffffff)
                return QPoint(x, y);
        }
    }
    return QPoint(-1, -1);
}

Player::Player(const FrameBank &bank) : bank(bank) {}

Player::~Player()
{
    kill();
}

bool Player::start()
{
    if (!pointerTo(QPoint(0, 0)))
        return false;
    process.setProgram(QStringLiteral(MORVANE_PROGRAM));
    // A crashed test must not leave a busy player behind.
    process.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGKILL); });
    process.start();
    if (!process.waitForStarted(Deadline))
        return fail(QStringLiteral("the player did not start: ") + process.errorString());

    // One deadline for the window to appear and to settle.
    QElapsedTimer timer;
    timer.start();
    QString problem;
    // Each look runs an xdotool search. The poll ends on exactly one window, on more than one, or
    // on the player having exited.
    const bool appeared = pollUntil(
        [&] {
            const QStringList ids = findWindows();
            if (ids.size() == 1)
                window = ids.first();
            else if (ids.size() > 1)
                problem = QStringLiteral("more than one player window: ") + ids.join(u' ');
            else if (process.state() == QProcess::NotRunning)
                problem = QStringLiteral("the player ended before showing its window: ") +
                          QString::fromUtf8(process.readAllStandardError());
            return !window.isEmpty() || !problem.isEmpty();
        },
        Deadline, 20);
    // `problem` is checked first, because a poll that stopped on a problem still returns true.
    if (!problem.isEmpty())
        return fail(problem);
    if (!appeared)
        return fail(QStringLiteral("no player window within the deadline"));

    // The window manager's placement and the player's own centring may move
    // the window after it appears: it is in place once a frame shows there.
    bool focused = false;
    // The geometry is read again on every look, since the window may still be moving; the frame
    // test then grabs at the latest position.
    const bool settled = pollUntil(
        [&] {
            const bool placed = readGeometry();
            focused = activeWindow() == window;
            return placed && focused && identify() >= 0;
        },
        Deadline - int(timer.elapsed()), 20);
    if (settled)
        return true;
    // `focused` holds the answer from the last look, so this message blames the focus only if the
    // window was not active at the end.
    return fail(!focused
                    ? QStringLiteral("the window did not get the focus")
                    : QStringLiteral("the window shows none of the frames in " MORVANE_FRAMES_DIR
                                     " (built from other frames?)"));
}

void Player::kill()
{
    // Does nothing once the player has ended, so the destructor can follow an explicit kill.
    if (process.state() != QProcess::NotRunning) {
        process.kill();
        process.waitForFinished();
    }
}

QStringList Player::findWindows()
{
    const ToolResult found = runTool(QStringLiteral("xdotool"),
                                     {QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                      QStringLiteral("--name"), QStringLiteral("BRISMOLT")});
    // xdotool prints one window id per line; if the tool fails or finds nothing, the output is
    // empty and so is the list.
    return found.out.split(u'\n', Qt::SkipEmptyParts);
}

QString Player::activeWindow()
{
    return runTool(QStringLiteral("xdotool"), {QStringLiteral("getactivewindow")}).out.trimmed();
}

// xwininfo, unlike xdotool, gives the client area's own position on the screen
// rather than adding the window manager's frame offsets.
bool Player::readGeometry()
{
    const ToolResult info = runTool(QStringLiteral("xwininfo"), {QStringLiteral("-id"), window});
    // Reads the integer after a label such as "Width:" in xwininfo's output; -100000 marks a label
    // that was not found.
    const auto number = [&](const QString &label) {
        const QRegularExpression pattern(QRegularExpression::escape(label) +
                                         QStringLiteral(":\\s+(-?\\d+)"));
        const QRegularExpressionMatch match = pattern.match(info.out);
        return match.hasMatch() ? match.captured(1).toInt() : -100000;
    };
    const QRect rect(number(QStringLiteral("Absolute upper-left X")),
                     number(QStringLiteral("Absolute upper-left Y")),
                     number(QStringLiteral("Width")), number(QStringLiteral("Height")));
    // `client` is replaced only when both positions were found and the size is positive, so a
    // failed read keeps the last good geometry.
    if (rect.x() == -100000 || rect.y() == -100000 || rect.width() <= 0 || rect.height() <= 0)
        return fail(QStringLiteral("xwininfo gave no geometry: ") + info.out + info.err);
    client = rect;
    return true;
}

QString Player::property(const QString &name) const
{
    // xprop's text output is returned unparsed, and it is empty if the tool failed.
    return runTool(QStringLiteral("xprop"),
                   {QStringLiteral("-id"), window, QStringLiteral("-notype"), name})
        .out;
}

QImage Player::grab() const
{
    return grabClient(client);
}

int Player::identify() const
{
    return bank.identify(grab());
}

int Player::waitForFrame(int timeoutMs) const
{
    int frame = -1;
    // The poll's result is not needed: `frame` keeps the last look, which is -1 unless a frame was
    // seen.
    pollUntil([&] { return (frame = identify()) >= 0; }, timeoutMs);
    return frame;
}

int Player::waitForChange(int from, int timeoutMs, int pollMs) const
{
    int frame = -1;
    const bool changed = pollUntil(
        [&] {
            frame = identify();
            // A -1 look (a half-painted or unknown picture) does not count as a change, so the
            // poll waits through a repaint to the next real frame.
            return frame >= 0 && frame != from;
        },
        timeoutMs, pollMs);
    return changed ? frame : -1;
}

bool Player::holds(int frame, int periodMs) const
{
    // Any look that differs from `frame`, a -1 look included, ends the poll early and makes this
    // false.
    return !pollUntil([&] { return identify() != frame; }, periodMs);
}

int Player::waitForRest(int periodMs) const
{
    int rest = -1;
    // Tries again and again with no pause. Each try waits for some frame and then checks that it
    // holds for periodMs; if the frame moves on during the period, a new try begins.
    pollUntil(
        [&] {
            const int frame = waitForFrame(Deadline);
            if (frame >= 0 && holds(frame, periodMs))
                rest = frame;
            return rest >= 0;
        },
        Deadline, 0);
    return rest;
}

QList<int> Player::watchPlay(int changes) const
{
    QList<int> seen;
    int frame = waitForFrame();
    if (frame < 0)
        return seen;
    seen.append(frame);
    // The list holds the first frame plus up to `changes` changes: for 3 changes, at most 4
    // frames, or fewer if no change comes within 5 s.
    while (seen.size() <= changes) {
        frame = waitForChange(frame, 5000, 2);
        if (frame < 0)
            break;
        seen.append(frame);
    }
    return seen;
}

bool Player::keys(const QString &characters)
{
    // Each key is its own xdotool call; when one fails, the keys before it have already been sent.
    for (const QChar character : characters) {
        if (!xdotool({QStringLiteral("key"), keysym(character)}))
            return false;
    }
    return true;
}

bool Player::escape()
{
    return xdotool({QStringLiteral("key"), QStringLiteral("Escape")});
}

bool Player::moveTo(QPoint clientPoint)
{
    return pointerTo(client.topLeft() + clientPoint);
}

bool Player::click()
{
    return pressButton(QStringLiteral("click"));
}

bool Player::press()
{
    return pressButton(QStringLiteral("mousedown"));
}

bool Player::release()
{
    // Goes straight to xdotool, so a release neither waits for the press spacing nor restarts it.
    return xdotool({QStringLiteral("mouseup"), QStringLiteral("1")});
}

bool Player::doubleClick()
{
    // Bypasses pressButton's spacing: the two clicks come 80 ms apart, which is the kind of close
    // pair that pressButton keeps apart.
    return xdotool({QStringLiteral("click"), QStringLiteral("--repeat"), QStringLiteral("2"),
                    QStringLiteral("--delay"), QStringLiteral("80"), QStringLiteral("1")});
}

bool Player::xdotool(const QStringList &arguments)
{
    const ToolResult result = runTool(QStringLiteral("xdotool"), arguments);
    if (!result.finished || result.exitCode != 0)
        return fail(QStringLiteral("xdotool %1 failed: %2").arg(arguments.join(u' '), result.err));
    return true;
}

int Player::stopQuickly()
{
    if (!moveTo(FastSpot))
        return -1;
    // The move reaches the player at the end of the current 2-s delay; once
    // frames fly past, "*" is applied at once.
    QElapsedTimer timer;
    timer.start();
    int frame = waitForFrame();
    int quickChanges = 0;
    // Three changes in a row, each less than 200 ms apart, show that the fast pace has taken hold.
    // A slower gap, such as the end of the old 2-s delay, starts the count again.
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

int Player::typeEarlyInFrame(const QString &characters, bool thenSpeedUp)
{
    // The new frame appeared after the start of the last look that still showed
    // the frame before it, so the time since that start is the most of the new
    // frame's delay that can have gone, also when this test was held up between
    // two looks.
    QElapsedTimer sinceOldFrame;
    sinceOldFrame.start();
    const int current = waitForFrame();
    int frame = -1;
    // Each look is timed from just before its grab; while the old frame still shows, sinceOldFrame
    // moves up to that look's start.
    const auto changed = [&] {
        QElapsedTimer look;
        look.start();
        frame = identify();
        if (frame == current)
            sinceOldFrame = look;
        return frame >= 0 && frame != current;
    };
    // Three frame delays, 6000 ms at the start pace, leave room for one full delay wherever in it
    // the wait began.
    if (current < 0 || !pollUntil(changed, StartDelayMs * 3)) {
        fail(QStringLiteral("no frame change at the start pace"));
        return -1;
    }
    QElapsedTimer typing;
    typing.start();
    if (!keys(characters))
        return -1;
    const qint64 typingMs = typing.elapsed();
    const qint64 sinceFrameMs = sinceOldFrame.elapsed();
    // The limit is half the 2000-ms delay, 1000 ms. For example, if the last old-frame look began
    // 40 ms before the change and the typing took 300 ms, then about 340 ms of the new frame's
    // delay have gone, well within the limit.
    if (sinceFrameMs > StartDelayMs / 2) {
        failTooSlow(QStringLiteral("typing ended up to %1 ms after the frame appeared (it took %2 "
                                   "ms): the machine is too slow for the frame on show to be "
                                   "known")
                        .arg(sinceFrameMs)
                        .arg(typingMs));
        return -1;
    }
    if (thenSpeedUp && !moveTo(FastSpot))
        return -1;
    return frame;
}

bool Player::pointerTo(QPoint screenPoint)
{
    return xdotool({QStringLiteral("mousemove"), QString::number(screenPoint.x()),
                    QString::number(screenPoint.y())});
}

bool Player::pressButton(const QString &command)
{
    // Two presses closer together than the double-click time would end the
    // player instead of making two clicks. Timed from the end of the last
    // command, which is no earlier than its press.
    if (lastPress.isValid() && lastPress.elapsed() < 800)
        QThread::msleep(800 - lastPress.elapsed());
    const bool done = xdotool({command, QStringLiteral("1")});
    // The timer restarts after the command returns, even when the command failed, so the next
    // press is spaced from the end of this one.
    lastPress.start();
    return done;
}

bool Player::fail(const QString &message)
{
    // Always returns false, so callers can write `return fail(...)`.
    error = message;
    return false;
}

bool Player::failTooSlow(const QString &message)
{
    // `tooSlow` stays set for the rest of this Player's life.
    tooSlow = true;
    return fail(message);
}
