#pragma once

#include <QFrame>
#include <QPixmap>

// The window's picture area: a sunken 2-pixel frame whose inner area shows the
// assigned picture unscaled at its top-left corner, and which turns the keyboard
// and mouse into the program's Click, DblClick, KeyPress and MouseMove events.
// Pointer positions are reported in a user scale over the inner area.
class PictureArea : public QFrame
{
    Q_OBJECT

public:
    static constexpr int BorderWidth = 2;
    static constexpr float ScaleWidth = 14.88282f;
    static constexpr float ScaleHeight = 29.84375f;
    static constexpr int InnerWidth = 449;
    static constexpr int InnerHeight = 764;

    explicit PictureArea(QWidget *parent = nullptr);

    void setPicture(const QPixmap &picture);
    QPixmap picture() const { return shownPicture; }

    // A position in the area's own pixels, as the user scale reports it.
    static QPointF toScale(QPointF local);

signals:
    void Click();
    void DblClick();
    void KeyPress(qint16 &KeyAscii);
    void MouseMove(qint16 Button, qint16 Shift, float &X, float &Y);

protected:
    void paintEvent(QPaintEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    // Tab is a character like any other here: there is no other control to move to.
    bool focusNextPrevChild(bool) override { return false; }

private:
    QPixmap shownPicture;
    // A release ends a click only when the press was a single one; the release
    // that follows a double click's second press is no click of its own.
    bool pressed = false;
};
