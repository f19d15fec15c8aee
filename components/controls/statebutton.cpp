/*
 * Draws and drives a two-state panel button: a caption on a rounded cap whose gradient, border and
 * text colour follow the on state, the enabled state and a stored colour. Mouse and Space input
 * share m_pressed, which only changes the drawing. A completed press ends in userToggle, the one
 * path that flips the state and emits toggled, while setOn changes the state silently. m_mouseDown
 * marks a press as the mouse's, so that interrupt can treat a mouse press and a Space press
 * differently.
 */
#include "statebutton.h"

#include "controlpaint.h"

#include <QKeyEvent>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>

namespace {

// Blends channel by channel: t = 0 gives a, t = 1 gives b, and t = 0.28 moves 28% of the way from
// a to b; the result is always opaque.
QColor Mix(const QColor& a, const QColor& b, double t)
{
    return QColor::fromRgbF(float(a.redF() * (1 - t) + b.redF() * t),
                            float(a.greenF() * (1 - t) + b.greenF() * t),
                            float(a.blueF() * (1 - t) + b.blueF() * t));
}

// Lifts a colour towards white by `t` while keeping its hue: lighter() does little for a dark
// colour such as the stored dark green.
QColor Lift(const QColor& c, double t)
{
    return Mix(c, QColor(255, 255, 255), t);
}

// A weighted sum of the 0..1 channels in which green counts most; it chooses dark or light caption
// text on a lit cap.
double Luminance(const QColor& c)
{
    return 0.2126 * c.redF() + 0.7152 * c.greenF() + 0.0722 * c.blueF();
}

} // namespace

CStateButton::CStateButton(QWidget* parent) : CInstrumentControl(parent)
{
    // Strong focus lets both Tab and a click give the button the keyboard, so that Space reaches
    // keyPressEvent.
    setFocusPolicy(Qt::StrongFocus);
    // The height stays at sizeHint's while layouts may stretch the width.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

CStateButton::CStateButton(const QString& caption, QWidget* parent) : CStateButton(parent)
{
    m_caption = caption;
}

void CStateButton::setCaption(const QString& caption)
{
    m_caption = caption;
    // The caption's width enters sizeHint, so the layout must ask again.
    updateGeometry();
    update();
}

void CStateButton::setColour(const QColor& colour)
{
    m_colour = colour;
    update();
}

void CStateButton::setOn(bool on)
{
    if (m_on == on)
        return;
    m_on = on;
    update();
}

void CStateButton::userToggle()
{
    m_on = !m_on;
    update();
    // The state is stored before the signal, so a slot that reads isOn sees the new value.
    emit toggled(m_on);
}

QSize CStateButton::sizeHint() const
{
    QFont bold = font();
    bold.setBold(true);
    const QFontMetrics fm(bold);
    // Measured bold because an on cap draws bold, so the caption fits in either state; for a
    // 14-pixel line and a 30-pixel caption, h = 24 and the width is max(28, 50) = 50.
    const int h = fm.height() + 10;
    return QSize(std::max(h + 4, fm.horizontalAdvance(m_caption) + 20), h);
}

QSize CStateButton::minimumSizeHint() const
{
    QFont bold = font();
    bold.setBold(true);
    const QFontMetrics fm(bold);
    return QSize(fm.horizontalAdvance(m_caption) + 10, fm.height() + 6);
}

void CStateButton::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const bool enabled = isEnabled();
    // The inset leaves room for the 1.2-pixel border and the focus ring; a press moves the cap
    // down one pixel so it looks pushed in.
    const QRectF body = QRectF(rect()).adjusted(2.5, 2.5, -2.5, -2.5).translated(0, m_pressed ? 1 : 0);
    const QColor& base = m_colour;
    const QColor panel(0x16, 0x16, 0x18);

    QLinearGradient fill(body.topLeft(), body.bottomLeft());
    QColor border;
    QColor text;
    if (!enabled) {
        // Greyed: an "on" button keeps a lighter cap so that its state still shows.
        fill.setColorAt(0.0, m_on ? QColor(0x46, 0x46, 0x48) : QColor(0x24, 0x24, 0x26));
        fill.setColorAt(1.0, m_on ? QColor(0x34, 0x34, 0x36) : QColor(0x1A, 0x1A, 0x1C));
        border = m_on ? QColor(0x70, 0x70, 0x72) : QColor(0x3A, 0x3A, 0x3C);
        text = m_on ? QColor(0x90, 0x90, 0x90) : QColor(0x5C, 0x5C, 0x5C);
    } else if (m_on) {
        // Lit: the colour glowing from within, brightest at the top.
        fill.setColorAt(0.0, Lift(base, 0.35));
        fill.setColorAt(0.45, Lift(base, 0.08));
        fill.setColorAt(1.0, base);
        border = Lift(base, 0.55);
        // The default dark green weighs in at about 0.24, so its caption is white; only a light
        // colour above 0.55 gets near-black text.
        text = Luminance(base) > 0.55 ? QColor(0x10, 0x10, 0x10) : QColor(0xFF, 0xFF, 0xFF);
    } else {
        // Dim: a dark cap with a hint of the colour it lights in.
        fill.setColorAt(0.0, Mix(panel, base, 0.28).lighter(130));
        fill.setColorAt(1.0, Mix(panel, base, 0.12));
        border = Mix(QColor(0x40, 0x40, 0x44), base, 0.45);
        text = QColor(0xA8, 0xA8, 0xA8);
    }
    p.setPen(QPen(border, 1.2));
    p.setBrush(fill);
    p.drawRoundedRect(body, 3.5, 3.5);
    // The translucent black darkens whichever of the three fills was drawn.
    if (m_pressed) {
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0, 0, 0, 60));
        p.drawRoundedRect(body, 3.5, 3.5);
    }

    QFont f = font();
    f.setBold(m_on);
    p.setFont(f);
    p.setPen(text);
    p.drawText(body, Qt::AlignCenter, m_caption);
    ControlPaint::FocusRing(p, *this, QRectF(rect()).adjusted(1, 1, -1, -1), false);
}

void CStateButton::mousePressEvent(QMouseEvent* event)
{
    // Other buttons are ignored so they pass on to the parent.
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    m_mouseDown = true;
    m_pressed = true;
    update();
    event->accept();
}

void CStateButton::mouseMoveEvent(QMouseEvent* event)
{
    if (!m_mouseDown)
        return;
    // Repaints only when the pointer crosses the edge, and shows a release there as a cancel.
    const bool inside = rect().contains(event->position().toPoint());
    if (inside != m_pressed) {
        m_pressed = inside;
        update();
    }
}

void CStateButton::mouseReleaseEvent(QMouseEvent* event)
{
    // A release with no mouse press of ours behind it, for example after interrupt cleared it, is
    // passed on.
    if (event->button() != Qt::LeftButton || !m_mouseDown) {
        event->ignore();
        return;
    }
    m_mouseDown = false;
    m_pressed = false;
    // Released off the button: no click, as with any push button.
    if (rect().contains(event->position().toPoint()))
        userToggle();
    else
        update();
    event->accept();
}

void CStateButton::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Space) {
        // Auto-repeat events while Space is held are accepted without repainting again.
        if (!event->isAutoRepeat()) {
            m_pressed = true;
            update();
        }
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

void CStateButton::keyReleaseEvent(QKeyEvent* event)
{
    // Toggles only if the press is still held, so a press that interrupt cleared ends without a
    // click.
    if (event->key() == Qt::Key_Space && !event->isAutoRepeat() && m_pressed) {
        m_pressed = false;
        userToggle();
        event->accept();
        return;
    }
    QWidget::keyReleaseEvent(event);
}

void CStateButton::interrupt(Interruption why)
{
    // Space held while the focus leaves makes no click; disabling drops any press.
    if (why == Interruption::Disabled)
        m_pressed = m_mouseDown = false;
    else if (!m_mouseDown)
        m_pressed = false;
}
