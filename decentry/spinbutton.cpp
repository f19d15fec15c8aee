/*
 * Draws a spin button's raised or sunken face with its arrow, and turns left-button mouse events
 * into signals. The owning box decides what pressed, released, doubleClicked and abandoned do. The
 * button's own presses do not change its picture; the box sets it through setPressedPicture, so
 * the box controls when the button looks held.
 */
#include "spinbutton.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

namespace Velquist {

SpinButton::SpinButton(SpinDirection direction, QWidget* parent) : QWidget(parent), m_direction(direction)
{
    // The paint event fills every pixel, so Qt need not clear the background first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::NoFocus);
    // Moves without a button held, too: they tell a spin that its release was lost.
    setMouseTracking(true);
}

void SpinButton::setPressedPicture(bool pressed)
{
    if (m_pressed == pressed)
        return;
    m_pressed = pressed;
    update();
}

void SpinButton::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const QRect r = rect();
    const QPalette& pal = palette();
    const QColor face = pal.color(QPalette::Button);
    p.fillRect(r, m_pressed ? face.darker(115) : face);

    // A one-pixel bevel: raised when released, sunken when pressed.
    const QColor light = m_pressed ? pal.color(QPalette::Dark) : pal.color(QPalette::Light);
    const QColor dark = m_pressed ? pal.color(QPalette::Light) : pal.color(QPalette::Dark);
    p.setPen(light);
    p.drawLine(r.topLeft(), r.topRight());
    p.drawLine(r.topLeft(), r.bottomLeft());
    p.setPen(dark);
    p.drawLine(r.bottomLeft(), r.bottomRight());
    p.drawLine(r.topRight(), r.bottomRight());

    // The arrow, shifted by a pixel while pressed as a pushed button's face would be.
    const qreal w = qMax(3.0, r.width() * 0.45);
    // The arrow is 45% of the width, at least 3 pixels wide. Its height is half of that, capped at
    // 40% of the button's height, and at least 2. For example, a 16x10 button gives an arrow 7.2
    // wide and 3.6 high.
    const qreal h = qMax(2.0, qMin(w / 2.0, r.height() * 0.4));
    QPointF c = QRectF(r).center();
    if (m_pressed)
        c += QPointF(1, 1);
    // Up gives dir -1, which puts the base below the centre and the tip above it; Down mirrors
    // this.
    const qreal dir = m_direction == SpinDirection::Up ? -1.0 : 1.0;
    QPainterPath arrow;
    arrow.moveTo(c.x() - w / 2, c.y() - dir * h / 2);
    arrow.lineTo(c.x() + w / 2, c.y() - dir * h / 2);
    arrow.lineTo(c.x(), c.y() + dir * h / 2);
    arrow.closeSubpath();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(isEnabled() ? pal.color(QPalette::ButtonText)
                           : pal.color(QPalette::Disabled, QPalette::ButtonText));
    p.drawPath(arrow);
}

void SpinButton::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    // A press sent by a program is not spontaneous, so the application's mouse state cannot tell
    // whether that press is still held.
    m_byPointer = event->spontaneous();
    emit pressed();
}

void SpinButton::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        emit released();
}

void SpinButton::mouseMoveEvent(QMouseEvent* event)
{
    // Mouse tracking delivers moves with no button down; such a move means the left button was
    // released somewhere else.
    if (!(event->buttons() & Qt::LeftButton))
        emit abandoned();
}

void SpinButton::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        emit doubleClicked();
}

} // namespace Velquist
