#include "picturearea.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

namespace {

qint16 buttonState(Qt::MouseButtons buttons)
{
    qint16 state = 0;
    if (buttons & Qt::LeftButton)
        state |= 1;
    if (buttons & Qt::RightButton)
        state |= 2;
    if (buttons & Qt::MiddleButton)
        state |= 4;
    return state;
}

qint16 shiftState(Qt::KeyboardModifiers modifiers)
{
    qint16 state = 0;
    if (modifiers & Qt::ShiftModifier)
        state |= 1;
    if (modifiers & Qt::ControlModifier)
        state |= 2;
    if (modifiers & Qt::AltModifier)
        state |= 4;
    return state;
}

} // namespace

PictureArea::PictureArea(QWidget *parent) : QFrame(parent)
{
    // The classic two-tone sunken border, always 2 pixels wide.
    setFrameStyle(QFrame::WinPanel | QFrame::Sunken);
    setFocusPolicy(Qt::StrongFocus);
    setMouseTracking(true);
    // Frames change hundreds of times a second; painting straight over the
    // previous one avoids clearing to the background first.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void PictureArea::setPicture(const QPixmap &picture)
{
    shownPicture = picture;
    // Paint now rather than at some later update: the loop may not process
    // events again for seconds, and the frame must be on screen by then.
    repaint(contentsRect());
}

QPointF PictureArea::toScale(QPointF local)
{
    const double column = local.x() - BorderWidth;
    const double row = local.y() - BorderWidth;
    return {static_cast<float>(static_cast<double>(ScaleWidth) * column / InnerWidth),
            static_cast<float>(static_cast<double>(ScaleHeight) * row / InnerHeight)};
}

void PictureArea::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const QRect inner = contentsRect();
    painter.fillRect(inner, palette().button());
    if (!shownPicture.isNull()) {
        painter.setClipRect(inner);
        painter.drawPixmap(inner.topLeft(), shownPicture);
        painter.setClipping(false);
    }
    drawFrame(&painter);
}

void PictureArea::keyPressEvent(QKeyEvent *event)
{
    QString text = event->text();
    // Some input paths report Escape without its character.
    if (text.isEmpty() && event->key() == Qt::Key_Escape)
        text = QChar(27);
    for (const QChar ch : text) {
        auto code = static_cast<qint16>(ch.unicode());
        emit KeyPress(code);
    }
}

void PictureArea::mousePressEvent(QMouseEvent *)
{
    pressed = true;
}

void PictureArea::mouseReleaseEvent(QMouseEvent *event)
{
    // The area reaches far below the window's bottom edge; a release down there,
    // over the desktop, is no click.
    QRect seen = rect();
    if (const QWidget *window = parentWidget())
        seen &= window->rect().translated(-pos());
    const bool click = pressed && seen.contains(event->position().toPoint());
    pressed = false;
    if (click)
        emit Click();
}

void PictureArea::mouseDoubleClickEvent(QMouseEvent *)
{
    pressed = false;
    emit DblClick();
}

void PictureArea::mouseMoveEvent(QMouseEvent *event)
{
    const QPointF local = event->position();
    // With no button held, only moves over the inner area count; with one held
    // the area keeps the pointer and reports positions beyond it too.
    if (event->buttons() == Qt::NoButton && !contentsRect().contains(local.toPoint()))
        return;
    const QPointF scaled = toScale(local);
    float x = static_cast<float>(scaled.x());
    float y = static_cast<float>(scaled.y());
    emit MouseMove(buttonState(event->buttons()), shiftState(event->modifiers()), x, y);
}
