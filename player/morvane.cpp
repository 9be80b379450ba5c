#include "morvane.h"

#include "framelist.h"
#include "imageholder.h"
#include "picturearea.h"

#include <QApplication>
#include <QCloseEvent>
#include <QMessageBox>
#include <QScreen>
#include <QTimer>

#include <xcb/xcb.h>

#include <cstdio>
#include <cstdlib>

const QString Morvane::Title =
    QStringLiteral("BRISMOLT Kestrune Quindle         Use: + - / * mouse , .      ESC to Quit");

Morvane::Morvane(QWidget *parent)
    : QWidget(parent, Qt::Window | Qt::WindowTitleHint | Qt::CustomizeWindowHint)
{
    setWindowTitle(Title);
    setFixedSize(ClientWidth, ClientHeight);

    Picture1 = new PictureArea(this);
    Picture1->setObjectName(QStringLiteral("Picture1"));
    Picture1->setGeometry(0, 0, ClientWidth, PictureHeight);
    Picture1->setFocus();

    // Each frame is decoded once, here; the holder numbered s + 1 carries frame s.
    // A frame missing from the resources leaves its holder empty, which frame
    // loading reports as a run-time error.
    static_assert(framelist::count == Playback::FrameCount,
                  "the frame list must name exactly one file for each frame holder");
    for (int frame = 0; frame < Playback::FrameCount; ++frame) {
        const std::string_view name = framelist::files[std::size_t(frame)];
        const QString file =
            QStringLiteral(":/frames/") + QLatin1String(name.data(), qsizetype(name.size()));
        auto picture = std::make_shared<const FramePicture>(QPixmap(file));
        auto *holder =
            new ImageHolder(QStringLiteral("Image%1").arg(frame + 1), std::move(picture), Picture1);
        holder->setGeometry(QRect(Picture1->contentsRect().topLeft(), QSize(450, 500)));
    }

    connect(Picture1, &PictureArea::Click, this, [this] { guarded([this] { core.OnClick(); }); });
    connect(Picture1, &PictureArea::DblClick, this,
            [this] { guarded([this] { core.OnDblClick(); }); });
    connect(Picture1, &PictureArea::KeyPress, this,
            [this](qint16 &code) { guarded([&] { core.OnKeyPress(code); }); });
    connect(Picture1, &PictureArea::MouseMove, this,
            [this](qint16 button, qint16 shift, float &x, float &y) {
                guarded([&] { core.OnMouseMove(button, shift, x, y); });
            });
}

void Morvane::start()
{
    // Before the window manager has framed the window, this centres the client area.
    centreFrame();
    shownAt = pos();
    // Another program may destroy the window (xdotool windowclose); Qt does not
    // quit on that, and the loop would run on against nothing.
    qApp->installNativeEventFilter(this);
    show();
    // On X this activates the window also where no window manager does. A Wayland
    // client cannot activate itself, and some compositors never activate a window
    // that a user action did not start (headless ones, focus-stealing prevention
    // without an activation token): there the frames load and play after a grace
    // time all the same, and keys follow once the user activates the window.
    activateWindow();
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        QTimer::singleShot(ActivationGraceMs, this, &Morvane::beginPlayback);
}

bool Morvane::nativeEventFilter(const QByteArray &eventType, void *message, qintptr *)
{
    if (eventType != "xcb_generic_event_t")
        return false;
    const auto *event = static_cast<const xcb_generic_event_t *>(message);
    // The high bit marks events sent by another client.
    if ((event->response_type & 0x7f) != XCB_DESTROY_NOTIFY)
        return false;
    const auto *destroyed = static_cast<const xcb_destroy_notify_event_t *>(message);
    if (destroyed->window == winId())
        guarded([this] { core.Quit(); });
    return false;
}

void Morvane::centreFrame()
{
    const QRect screenArea = screen()->availableGeometry();
    const QRect outer = frameGeometry();
    move(screenArea.center() - QPoint(outer.width() / 2, outer.height() / 2));
}

bool Morvane::event(QEvent *event)
{
    // Only the first activation starts playback (unless the grace time in start()
    // has already). The loop never returns, so it runs from a queued call rather
    // than inside this handler, which lets the activation finish (and the picture
    // area receive its focus) first.
    if (event->type() == QEvent::WindowActivate && !activated) {
        activated = true;
        // Now the window manager's frame is known: centre the whole of it, unless
        // the user has already dragged the window somewhere else.
        if (pos() == shownAt)
            centreFrame();
        beginPlayback();
    }
    return QWidget::event(event);
}

void Morvane::beginPlayback()
{
    if (playbackBegun)
        return;
    playbackBegun = true;
    QMetaObject::invokeMethod(this, &Morvane::runPlayback, Qt::QueuedConnection);
}

void Morvane::closeEvent(QCloseEvent *event)
{
    // A close from outside (the window manager, the desktop session) ends the
    // program as quitting does; the loop must never run on without its window.
    event->ignore();
    guarded([this] { core.Quit(); });
}

void Morvane::runPlayback()
{
    guarded([this] { core.OnActivate(); });
}

template <typename Handler> void Morvane::guarded(Handler &&handler)
{
    // Once an error is being reported nothing else of the program may run.
    if (failed)
        return;
    try {
        handler();
    } catch (const RuntimeError &error) {
        reportError(QString::fromStdString(error.what()));
    }
}

void Morvane::reportError(const QString &message)
{
    failed = true;
    std::fprintf(stderr, "morvane: run-time error: %s\n", qPrintable(message));
    std::fflush(stderr);
    // Under the offscreen and minimal platforms (the tests' and scripted runs)
    // nobody could see or dismiss a message box, and its modal loop would wait
    // for ever: stderr is the whole report there.
    const QString platform = QGuiApplication::platformName();
    if (platform != QLatin1String("offscreen") && platform != QLatin1String("minimal"))
        QMessageBox::critical(this, QStringLiteral("Run-time error"), message);
    std::_Exit(EXIT_FAILURE);
}

PictureRef Morvane::holderPicture(const std::string &holder)
{
    const auto *control = Picture1->findChild<ImageHolder *>(QString::fromStdString(holder));
    if (!control || !control->picture() || control->picture()->pixmap.isNull())
        throw RuntimeError("Type mismatch: " + holder + " carries no picture.");
    return control->picture();
}

bool Morvane::assignPicture(const PictureRef &picture)
{
    const auto *frame = dynamic_cast<const FramePicture *>(picture.get());
    if (!frame)
        return false;
    Picture1->setPicture(frame->pixmap);
    return true;
}

void Morvane::processEvents()
{
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}

bool Morvane::clear()
{
    // The program draws nothing on the window itself, so there is nothing to erase.
    return true;
}

void Morvane::end()
{
    // At once: no pending event is handled and no further pass runs. The window
    // goes with the connection to the display.
    std::fflush(nullptr);
    std::_Exit(EXIT_SUCCESS);
}
