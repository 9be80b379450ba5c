#include "morvane.h"

#include "imageholder.h"
#include "picturearea.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QMessageBox>
#include <QRegularExpression>
#include <QScreen>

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

    // Each frame is decoded once, here; the holder numbered s + 1 carries frame s,
    // whatever order the resources are listed in.
    static const QRegularExpression framePattern(QStringLiteral("^frame(\\d+)\\.bmp$"));
    const QDir frames(QStringLiteral(":/frames"));
    for (const QString &file : frames.entryList(QDir::Files)) {
        const QRegularExpressionMatch match = framePattern.match(file);
        if (!match.hasMatch())
            continue;
        const int frame = match.captured(1).toInt();
        auto picture = std::make_shared<const FramePicture>(QPixmap(frames.filePath(file)));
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
    show();
    activateWindow();
}

void Morvane::centreFrame()
{
    const QRect screenArea = screen()->availableGeometry();
    const QRect outer = frameGeometry();
    move(screenArea.center() - QPoint(outer.width() / 2, outer.height() / 2));
}

bool Morvane::event(QEvent *event)
{
    // Only the first activation starts playback. The loop never returns, so it runs
    // from a queued call rather than inside this handler, which lets the
    // activation finish (and the picture area receive its focus) first.
    if (event->type() == QEvent::WindowActivate && !activated) {
        activated = true;
        // Now the window manager's frame is known: centre the whole of it.
        centreFrame();
        QMetaObject::invokeMethod(this, &Morvane::runPlayback, Qt::QueuedConnection);
    }
    return QWidget::event(event);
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
