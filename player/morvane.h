#pragma once

#include "playback.h"
#include "steppacer.h"

#include <QAbstractNativeEventFilter>
#include <QPoint>
#include <QWidget>

class PictureArea;

// The program's one window: a fixed frame with a picture area that shows the
// frames and takes all input. It is the platform the playback core runs on.
class Morvane : public QWidget, public Platform, public QAbstractNativeEventFilter
{
    Q_OBJECT

public:
    static constexpr int ClientWidth = 453;
    static constexpr int ClientHeight = 502;
    static constexpr int PictureHeight = 768;
    static const QString Title;
    // How long a shown window waits for the platform's activation before it
    // starts playback itself.
    static constexpr int ActivationGraceMs = 500;

    explicit Morvane(QWidget *parent = nullptr);

    PictureArea *picture1() const { return Picture1; }

    // Platform
    PictureRef holderPicture(const std::string &holder) override;
    bool assignPicture(const PictureRef &picture) override;
    void processEvents() override;
    bool clear() override;
    [[noreturn]] void end() override;
    void beginCount() override { pacer.begin(); }
    void countStep() override { pacer.step(); }

    // Shows the window centred on its screen and asks for activation, which
    // starts playback.
    void start();

    bool nativeEventFilter(const QByteArray &eventType, void *message, qintptr *result) override;

protected:
    bool event(QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void beginPlayback();
    void runPlayback();
    template <typename Handler> void guarded(Handler &&handler);
    [[noreturn]] void reportError(const QString &message);
    void centreFrame();

    PictureArea *Picture1 = nullptr;
    Playback core{*this};
    StepPacer pacer;
    bool activated = false;
    bool playbackBegun = false;
    // Where start() put the window; a window found elsewhere at activation was
    // moved by the user and stays where it is.
    QPoint shownAt;
    bool failed = false;
};
