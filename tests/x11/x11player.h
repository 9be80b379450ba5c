// What the real-window tests and the bench share to drive the built player on
// a real X server: running the X tools, finding the player's window, telling
// which frame it shows, and polling the screen for a condition.
#pragma once

#include "framelist.h"

#include <QElapsedTimer>
#include <QHash>
#include <QImage>
#include <QList>
#include <QPoint>
#include <QProcess>
#include <QRect>
#include <QString>
#include <QStringList>

#include <functional>

// For Qt Test functions: verifies a Player call and, when it fails, reports the
// player's own account of what went wrong.
#define PLAYER_VERIFY(player, call) QVERIFY2((call), qPrintable((player).error))

inline constexpr int ClientWidth = 453;
inline constexpr int ClientHeight = 502;
inline constexpr int FrameCount = framelist::count;
inline constexpr int Border = 2;
// Of each 450 x 500 frame the window shows columns 0 to 448; the last one lies
// under the picture area's right border.
inline constexpr int VisibleWidth = 449;
inline constexpr int VisibleHeight = 500;

// Generous: the player, Xvfb and the test share the machine with other tests.
inline constexpr int Deadline = 20000;
// One frame delay at the start value (k = 1000000 counts of 2 us).
inline constexpr int StartDelayMs = 2000;

// Pointer spots in client coordinates, named by the frame delay that a move
// there sets while mouse-step mode is off (k = X * 70 * Y over the inner area).
// About 1 ms a frame: play is too fast to follow, so a frame that holds still
// proves that playback has stopped, and a command is applied almost at once.
inline const QPoint FastSpot(76, 76);
// About 40 ms a frame, the slowest pace a pointer move can set.
inline const QPoint SlowSpot(450, 501);
// Where mouse-step mode is driven from: room to move up and down.
inline const QPoint StepSpot(220, 250);

// A frame number brought into 0 to FrameCount - 1, for sums that run past either
// end of the loop.
int wrapped(int frame);

// Asks `condition` every `intervalMs` until it holds and tells whether it did
// within `timeoutMs`. It is asked at least once, and once more when the time is
// up, so a condition that needs the whole period is still seen to hold.
bool pollUntil(const std::function<bool()> &condition, int timeoutMs = Deadline,
               int intervalMs = 5);

struct ToolResult
{
    bool finished = false;
    int exitCode = -1;
    QString out;
    QString err;
};

ToolResult runTool(const QString &program, const QStringList &arguments, int timeoutMs = 10000);

// The screen's pixels under a client area of the player's size.
QImage grabClient(const QRect &client);

// The frame pictures as the window must show them, recognised by a hash of
// the visible 449 x 500 region and then confirmed pixel by pixel.
class FrameBank
{
public:
    // Loads the frames of MORVANE_FRAMES_DIR; an empty string when all is well.
    QString load();

    // Which frame the client-area image shows at its inner area, or -1 (the
    // background, a half-painted frame, or something else altogether).
    int identify(const QImage &client) const;

    // The first frame pixel (in frame coordinates) that the client image does
    // not show exactly, or (-1, -1).
    QPoint firstMismatch(const QImage &client, int index) const;

private:
    QList<QImage> frames;
    QHash<quint64, int> byHash;
};

// One run of the player and what a test can do to it and see of it. The calls
// that return bool leave the reason for a false in `error`.
class Player
{
public:
    explicit Player(const FrameBank &bank);
    ~Player();

    QString error;
    // Set, with `error`, when a call could not tell anything because the machine
    // was too slow for its timing, rather than because the player went wrong:
    // the attempt can be made again with a fresh player.
    bool tooSlow = false;
    QProcess process;
    QString window;
    QRect client; // absolute position and size of the client area

    // Starts the player with the pointer parked in the screen's corner, outside
    // the window, so that the start pace of 2 s a frame holds, and waits until
    // its window is managed, focused and shows a frame.
    bool start();
    void kill();

    // The ids of the visible player windows.
    static QStringList findWindows();
    static QString activeWindow();
    QString property(const QString &name) const;

    QImage grab() const;
    int identify() const;

    // Polls until a frame shows, and returns it; -1 at the deadline.
    int waitForFrame(int timeoutMs = Deadline) const;
    // Polls until a frame other than `from` shows, and returns it; -1 at the deadline.
    int waitForChange(int from, int timeoutMs = Deadline, int pollMs = 5) const;
    // True when `frame`, and nothing else, shows throughout the period.
    bool holds(int frame, int periodMs) const;
    // Waits for a frame that holds still for the period (with the pace fast,
    // that means playback has stopped), and returns it; -1 at the deadline.
    int waitForRest(int periodMs = 500) const;
    // The frames seen while play runs, until `changes` changes have been seen.
    QList<int> watchPlay(int changes) const;

    // Types each character as the key xdotool knows it by.
    bool keys(const QString &characters);
    bool escape();
    // Any client point, also one outside the window (below it, say).
    bool moveTo(QPoint clientPoint);
    bool click();
    // The left button pressed and released apart, for a drag between the two.
    bool press();
    bool release();
    bool doubleClick();
    bool xdotool(const QStringList &arguments);

    // Brings start play to a stop at a fast pace and returns the frame it rests
    // on; -1 on failure.
    int stopQuickly();

    // At the start pace a command waits for the end of the current 2-s frame
    // delay. Typing it right after a frame appears leaves most of that delay as
    // margin, so the frame on show when it is applied is the one just seen:
    // that frame is returned, or -1 on failure (with `tooSlow` set when the
    // typing did not end early enough in the frame to be sure of that). With
    // `thenSpeedUp` the pointer then sets a fast pace, so that what follows the
    // command comes at once.
    int typeEarlyInFrame(const QString &characters, bool thenSpeedUp = false);

private:
    bool readGeometry();
    bool pointerTo(QPoint screenPoint);
    bool pressButton(const QString &command);
    bool fail(const QString &message);
    bool failTooSlow(const QString &message);

    const FrameBank &bank;
    QElapsedTimer lastPress;
};
