/*
 * Draws and drives a lever switch with a caption for each state. geometry() lays out the plate and
 * the two caption rectangles from the font and orientation. paintEvent and mouseReleaseEvent both
 * use it, so a click lands on what is drawn. User input goes through userSet, which emits toggled
 * only on a real change; setOn changes the state silently. Index 0 of the captions and rectangles
 * is always the off side and 1 the on side.
 */
#include "switch.h"

#include "controlpaint.h"

#include <QKeyEvent>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QRadialGradient>

#include <algorithm>

namespace {

// The space between plate and captions; geometry and sizeHint both use it, so the layout and the
// size hint agree.
constexpr int kGap = 6;

// Returns a bold copy of the font given; captions are measured bold so the active caption, drawn
// bold, still fits its rectangle.
QFont BoldOf(QFont font)
{
    font.setBold(true);
    return font;
}

} // namespace

CSwitch::CSwitch(QWidget* parent) : CInstrumentControl(parent)
{
    // Strong focus so Space and the arrow keys reach keyPressEvent.
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

CSwitch::CSwitch(const QString& offCaption, const QString& onCaption, QWidget* parent) : CSwitch(parent)
{
    setCaptions(offCaption, onCaption);
}

void CSwitch::setCaptions(const QString& offCaption, const QString& onCaption)
{
    m_captions[0] = offCaption;
    m_captions[1] = onCaption;
    // Caption widths enter sizeHint, so the layout must ask again.
    updateGeometry();
    update();
}

void CSwitch::setOrientation(Qt::Orientation orientation)
{
    m_orientation = orientation;
    // The orientation swaps the plate's long side and the caption layout, so the size hint
    // changes.
    updateGeometry();
    update();
}

void CSwitch::setOn(bool on)
{
    if (m_on == on)
        return;
    m_on = on;
    update();
}

void CSwitch::userSet(bool on)
{
    // Choosing the side already active (an arrow towards it, a click on its caption) emits
    // nothing.
    if (m_on == on)
        return;
    m_on = on;
    update();
    emit toggled(on);
}

QSize CSwitch::plateSize() const
{
    // For a 14-pixel line the plate is 20 by 36 upright and 40 by 20 lying flat.
    const int line = QFontMetrics(font()).height();
    // Long side: two caption lines (vertical) or a lever's throw (horizontal).
    return m_orientation == Qt::Vertical ? QSize(line + 6, 2 * line + 8) : QSize(2 * line + 12, line + 6);
}

CSwitch::Geometry CSwitch::geometry() const
{
    const QFontMetrics bold(BoldOf(font()));
    const QSize plate = plateSize();
    Geometry g;
    // Centres the hint-tall content when the widget is taller, and keeps it 2 pixels from the top
    // when it is not; a 50-pixel widget with a 40-pixel hint gives 10 / 2 + 2 = 7.
    const double top = std::max(0, (height() - sizeHint().height()) / 2) + 2;
    if (m_orientation == Qt::Vertical) {
        g.plate = QRectF(2, top, plate.width(), plate.height());
        const double x = g.plate.right() + kGap;
        const double h = bold.height();
        // Upright: the off caption is level with the plate's top and the on caption with its
        // bottom, each one bold line tall and reaching the widget's right edge.
        g.captionRects[0] = QRectF(x, g.plate.top(), width() - x, h);
        g.captionRects[1] = QRectF(x, g.plate.bottom() - h, width() - x, h);
    } else {
        const double w0 = bold.horizontalAdvance(m_captions[0]);
        // Lying flat: off caption, gap, plate, gap, on caption, each as tall as the plate.
        g.captionRects[0] = QRectF(2, top, w0, plate.height());
        g.plate = QRectF(g.captionRects[0].right() + kGap, top, plate.width(), plate.height());
        const double x = g.plate.right() + kGap;
        g.captionRects[1] = QRectF(x, top, bold.horizontalAdvance(m_captions[1]), plate.height());
    }
    return g;
}

QSize CSwitch::sizeHint() const
{
    const QFontMetrics bold(BoldOf(font()));
    const QSize plate = plateSize();
    const int w0 = bold.horizontalAdvance(m_captions[0]);
    const int w1 = bold.horizontalAdvance(m_captions[1]);
    if (m_orientation == Qt::Vertical)
        return QSize(4 + plate.width() + kGap + std::max(w0, w1) + 2, plate.height() + 4);
    return QSize(4 + w0 + kGap + plate.width() + kGap + w1 + 2, plate.height() + 4);
}

void CSwitch::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const Geometry g = geometry();
    const bool enabled = isEnabled();

    // The plate: a dark slot the lever moves in.
    QLinearGradient plate(g.plate.topLeft(), g.plate.bottomRight());
    plate.setColorAt(0.0, enabled ? QColor(0x50, 0x53, 0x58) : QColor(0x40, 0x40, 0x40));
    plate.setColorAt(1.0, QColor(0x18, 0x18, 0x1A));
    p.setPen(QPen(QColor(0x08, 0x08, 0x08), 1.0));
    p.setBrush(plate);
    p.drawRoundedRect(g.plate, 4, 4);
    const QPointF c = g.plate.center();
    // The slot, shaft, ball and nut scale with the plate's short side, so both orientations keep
    // the same proportions.
    const double shortSide = std::min(g.plate.width(), g.plate.height());
    const QRectF slot =
        m_orientation == Qt::Vertical
            ? QRectF(c.x() - shortSide * 0.16, g.plate.top() + 4, shortSide * 0.32, g.plate.height() - 8)
            : QRectF(g.plate.left() + 4, c.y() - shortSide * 0.16, g.plate.width() - 8, shortSide * 0.32);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x05, 0x05, 0x05));
    const double slotRadius = std::min(slot.width(), slot.height()) / 2;
    p.drawRoundedRect(slot, slotRadius, slotRadius);

    // The lever: a shaft from the pivot to a ball at the active side.
    const double throwLength = (m_orientation == Qt::Vertical ? g.plate.height() : g.plate.width()) / 2 - 5;
    // Upright, on points down and off up; lying flat, on points right and off left, towards each
    // side's caption.
    const QPointF dir = m_orientation == Qt::Vertical ? QPointF(0, m_on ? 1 : -1) : QPointF(m_on ? 1 : -1, 0);
    const QPointF tip = c + dir * throwLength;
    const QColor metal = enabled ? QColor(0xD8, 0xDB, 0xE0) : QColor(0x80, 0x80, 0x80);
    p.setPen(QPen(metal.darker(140), shortSide * 0.22, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(c, tip);
    const double ball = shortSide * 0.26;
    // The highlight's centre sits up and left of the ball, so it looks lit from the top left.
    QRadialGradient shine(tip - QPointF(ball * 0.35, ball * 0.35), ball * 1.4);
    shine.setColorAt(0.0, enabled ? Qt::white : QColor(0xA0, 0xA0, 0xA0));
    shine.setColorAt(1.0, metal.darker(220));
    p.setPen(Qt::NoPen);
    p.setBrush(shine);
    p.drawEllipse(tip, ball, ball);
    // The pivot nut.
    p.setBrush(QColor(0x30, 0x32, 0x36));
    p.setPen(QPen(QColor(0x70, 0x72, 0x78), 1.0));
    // The nut is drawn after the shaft so it covers the shaft's root at the pivot.
    p.drawEllipse(c, shortSide * 0.14, shortSide * 0.14);

    for (int side = 0; side < 2; ++side) {
        // Side 1 is active when on and side 0 when off.
        const bool active = (side == 1) == m_on;
        p.setFont(active ? BoldOf(font()) : font());
        p.setPen(active ? ControlPaint::Accent(*this) : ControlPaint::Scale(*this));
        p.drawText(g.captionRects[side], Qt::AlignLeft | Qt::AlignVCenter, m_captions[side]);
    }
    ControlPaint::FocusRing(p, *this, g.plate.adjusted(-1.5, -1.5, 1.5, 1.5), false);
}

void CSwitch::mousePressEvent(QMouseEvent* event)
{
    // Accepts every press, but only a left press arms the release; any other button clears the
    // flag.
    m_pressed = event->button() == Qt::LeftButton;
    event->accept();
}

void CSwitch::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || !m_pressed) {
        event->ignore();
        return;
    }
    m_pressed = false;
    const QPointF at = event->position();
    const Geometry g = geometry();
    // A caption chooses its own side; anywhere else on the switch flips it.
    if (g.captionRects[0].contains(at))
        userSet(false);
    else if (g.captionRects[1].contains(at))
        userSet(true);
    else if (rect().contains(at.toPoint()))
        userSet(!m_on);
    event->accept();
}

void CSwitch::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Space:
        // Auto-repeat is skipped so that holding Space flips only once.
        if (!event->isAutoRepeat())
            userSet(!m_on);
        break;
    // Up and Left mean off in both orientations, matching the upright lever's top and the flat
    // row's left caption.
    case Qt::Key_Up:
    case Qt::Key_Left:
        userSet(false);
        break;
    case Qt::Key_Down:
    case Qt::Key_Right:
        userSet(true);
        break;
    default:
        // Returns before accept so the base class handles every other key.
        QWidget::keyPressEvent(event);
        return;
    }
    event->accept();
}
