/*
 * Draws and drives a horizontal slide with an integer value, a caption and a numbered scale.
 * geometry() derives every rectangle from the widget size, font, range and current value on each
 * call. xOf and valueAt map between value and x over the same span, so painting and hit testing
 * agree. Mouse, wheel and key input all go through userSet, which clamps and emits valueChanged
 * only on a real change, while setValue and setRange change the value silently. The label spacing
 * comes from ScaleStep unless it is set, and ScaleLabels picks which marks carry numbers.
 */
#include "slide.h"

#include "controlpaint.h"
#include "scalestep.h"

#include <QKeyEvent>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace {

constexpr int kHandleWidth = 12;
constexpr int kHandleHeight = 22;
constexpr int kTick = 6;
// One wheel notch in angleDelta units, which are eighths of a degree.
constexpr int kWheelNotch = 120;

} // namespace

CSlide::CSlide(QWidget* parent) : CInstrumentControl(parent)
{
    // WheelFocus lets the slide take the focus by tab, by click and by the wheel.
    setFocusPolicy(Qt::WheelFocus);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void CSlide::setCaption(const QString& caption)
{
    m_caption = caption;
    updateGeometry();
    update();
}

void CSlide::setRange(int min, int max)
{
    m_min = min;
    m_max = std::max(min, max);
    // The current value is clamped silently, without a valueChanged.
    m_value = std::clamp(m_value, m_min, m_max);
    updateGeometry();
    update();
}

void CSlide::setValue(int value)
{
    value = std::clamp(value, m_min, m_max);
    if (value == m_value)
        return;
    m_value = value;
    update();
}

void CSlide::setSingleStep(int step)
{
    // A step of zero or less becomes 1, so keys and the wheel always move the value.
    m_singleStep = std::max(1, step);
}

int CSlide::pageStep() const
{
    // Example: a range of 0..100 gives 10; 0..5 gives 1, because 5 / 10 is 0.
    return m_pageStep > 0 ? m_pageStep : std::max(1, (m_max - m_min) / 10);
}

void CSlide::setPageStep(int step)
{
    // 0 returns the page step to a tenth of the range.
    m_pageStep = std::max(0, step);
}

void CSlide::setLabelStep(int step)
{
    m_labelStep = std::max(0, step);
    update();
}

void CSlide::userSet(int value)
{
    // Every user input ends here: clamp, ignore a non-change, repaint, then report.
    value = std::clamp(value, m_min, m_max);
    if (value == m_value)
        return;
    m_value = value;
    update();
    emit valueChanged(value);
}

CSlide::Geometry CSlide::geometry() const
{
    const QFontMetrics fm(font());
    Geometry g;
    const int captionHeight = m_caption.isEmpty() ? 0 : fm.height() + 2;
    g.caption = QRectF(0, 0, width(), captionHeight);
    // The end labels are centred under the ends, so the ends stand in from the edges.
    const int endLabel =
        std::max(fm.horizontalAdvance(QString::number(m_min)), fm.horizontalAdvance(QString::number(m_max)));
    // The inset is the larger of half the handle plus 3 and half the wider end label plus 1, so
    // both the handle and the centred end numbers stay inside the widget.
    const double inset = std::max(kHandleWidth / 2.0 + 3, endLabel / 2.0 + 1);
    g.left = inset;
    // right stays at least one pixel past left, so the span never collapses in a narrow widget.
    g.right = std::max(g.left + 1, width() - inset);
    // The handle's vertical centre sits below the caption, and the groove runs through it.
    const double mid = captionHeight + 2 + kHandleHeight / 2.0;
    // The groove reaches 3 pixels past each end and is 6 pixels tall around the centre.
    g.groove = QRectF(g.left - 3, mid - 3, g.right - g.left + 6, 6);
    const double x = xOf(g, m_value);
    g.handle = QRectF(x - kHandleWidth / 2.0, mid - kHandleHeight / 2.0, kHandleWidth, kHandleHeight);
    g.scaleTop = g.handle.bottom() + 2;
    return g;
}

double CSlide::xOf(const Geometry& g, int value) const
{
    // An empty range puts every value at the left end and avoids a division by zero.
    if (m_max <= m_min)
        return g.left;
    return g.left + (g.right - g.left) * double(value - m_min) / double(m_max - m_min);
}

int CSlide::valueAt(const Geometry& g, double x) const
{
    if (g.right <= g.left)
        return m_min;
    // Positions past the ends clamp to min or max, and the nearest integer is taken. Example: with
    // 0..10 over 100 pixels, x 34 past left gives 3.4, which rounds to 3.
    const double t = std::clamp((x - g.left) / (g.right - g.left), 0.0, 1.0);
    return m_min + int(std::lround(t * double(m_max - m_min)));
}

int CSlide::labelStep(double width) const
{
    if (m_labelStep > 0)
        return m_labelStep;
    const QFontMetrics fm(font());
    // Each label gets the width of the wider end label plus two digits of spacing. Between 1 and
    // 10 labels are fitted into the span, and ScaleStep rounds the result. Example: a span of 300
    // and a label width of 30 fit 10 labels, and a range of 100 then gets a step of 10.
    const int labelWidth =
        std::max(fm.horizontalAdvance(QString::number(m_min)), fm.horizontalAdvance(QString::number(m_max))) +
        fm.horizontalAdvance(QStringLiteral("00"));
    const int fit = std::clamp(int(width / std::max(1, labelWidth)), 1, 10);
    // The range is taken in long long so that a wide int range does not overflow.
    return ScaleStep(static_cast<long long>(m_max) - m_min, fit);
}

void CSlide::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const Geometry g = geometry();
    const bool enabled = isEnabled();
    const QFontMetrics fm(font());

    if (!m_caption.isEmpty()) {
        p.setPen(ControlPaint::Text(*this));
        p.drawText(g.caption, Qt::AlignLeft | Qt::AlignTop, m_caption);
    }

    // Scale: numbered marks at round values and both ends, minor marks between.
    const QColor scale = ControlPaint::Scale(*this);
    const long long range = static_cast<long long>(m_max) - m_min;
    if (range > 0) {
        const int major = labelStep(g.right - g.left);
        // A step that is a multiple of 5 is split into five minor intervals, any other step into
        // two: 10 gives 2, 20 gives 4, and 2 or 1 gives 1.
        const int minor = std::max(1, major / (major % 5 == 0 ? 5 : 2));
        p.setPen(QPen(scale, 1.0));
        // Minor marks sit on multiples of minor. The start truncates toward zero, so for a
        // positive minimum it may fall below the range, and that mark is skipped.
        for (long long v = (m_min / minor) * minor; v <= m_max; v += minor) {
            if (v < m_min)
                continue;
            const double x = xOf(g, int(v));
            p.drawLine(QPointF(x, g.scaleTop), QPointF(x, g.scaleTop + kTick / 2));
        }
        // Labelled marks are longer and heavier and are drawn over any minor mark at the same x.
        for (const long long v : ScaleLabels(m_min, m_max, major)) {
            const QString text = QString::number(v);
            const double x = xOf(g, int(v));
            const double w = fm.horizontalAdvance(text);
            p.setPen(QPen(scale, 1.4));
            p.drawLine(QPointF(x, g.scaleTop), QPointF(x, g.scaleTop + kTick));
            p.drawText(QRectF(x - w / 2 - 1, g.scaleTop + kTick + 1, w + 2, fm.height()), Qt::AlignCenter,
                       text);
        }
    }

    // Groove, lit from the minimum up to the handle.
    p.setPen(QPen(QColor(0x5A, 0x5A, 0x60), 1.0));
    p.setBrush(QColor(0x08, 0x08, 0x0A));
    p.drawRoundedRect(g.groove, 3, 3);
    QRectF lit = g.groove.adjusted(1.5, 1.5, -1.5, -1.5);
    // The lit part runs from the groove's left to the handle's centre and never gets a negative
    // width.
    lit.setRight(std::max(lit.left(), g.handle.center().x()));
    QColor accent = ControlPaint::Accent(*this);
    accent.setAlpha(enabled ? 170 : 90);
    p.setPen(Qt::NoPen);
    p.setBrush(accent);
    p.drawRoundedRect(lit, 1.5, 1.5);

    // Handle: a metal cap with a line marking the value.
    QLinearGradient metal(g.handle.topLeft(), g.handle.topRight());
    metal.setColorAt(0.0, enabled ? QColor(0xC8, 0xCC, 0xD2) : QColor(0x70, 0x70, 0x70));
    metal.setColorAt(0.5, enabled ? QColor(0x80, 0x84, 0x8A) : QColor(0x58, 0x58, 0x58));
    metal.setColorAt(1.0, enabled ? QColor(0x40, 0x43, 0x48) : QColor(0x40, 0x40, 0x40));
    p.setPen(QPen(QColor(0x10, 0x10, 0x10), 1.0));
    p.setBrush(metal);
    p.drawRoundedRect(g.handle, 2.5, 2.5);
    p.setPen(QPen(enabled ? QColor(0x10, 0x10, 0x10) : QColor(0x30, 0x30, 0x30), 2.0));
    const double cx = g.handle.center().x();
    p.drawLine(QPointF(cx, g.handle.top() + 4), QPointF(cx, g.handle.bottom() - 4));

    ControlPaint::FocusRing(p, *this, g.handle.adjusted(-2.5, -2.5, 2.5, 2.5), false);
}

void CSlide::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    const Geometry g = geometry();
    const QPointF at = event->position();
    // A press counts within the handle's height, along the span plus one handle width past each
    // end, so a click just beyond an end still sets min or max.
    const QRectF track(g.left - kHandleWidth, g.handle.top(), g.right - g.left + 2 * kHandleWidth,
                       g.handle.height());
    if (!track.contains(at) && !g.handle.contains(at)) {
        event->ignore();
        return;
    }
    m_dragging = true;
    // A press on the handle, widened by 2 pixels on each side, keeps the pointer's offset from the
    // centre, so the handle does not jump when the drag starts.
    if (g.handle.adjusted(-2, 0, 2, 0).contains(at)) {
        m_grabOffset = at.x() - g.handle.center().x();
    } else {
        // A click beside the handle moves it there, as an instrument slide is set.
        m_grabOffset = 0;
        userSet(valueAt(g, at.x()));
    }
    event->accept();
}

void CSlide::mouseMoveEvent(QMouseEvent* event)
{
    if (!m_dragging) {
        event->ignore();
        return;
    }
    // Subtracting the grab offset maps the pointer back to where the handle centre should be.
    userSet(valueAt(geometry(), event->position().x() - m_grabOffset));
    event->accept();
}

void CSlide::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        m_dragging = false;
    event->accept();
}

void CSlide::wheelEvent(QWheelEvent* event)
{
    const QPoint delta = event->angleDelta();
    // Vertical movement is used, and horizontal movement only when there is no vertical.
    // Remainders add up across events: deltas of 40 give a notch on every third event, and -130
    // gives -1 notch and leaves -10.
    m_wheelRest += delta.y() != 0 ? delta.y() : delta.x();
    const int notches = m_wheelRest / kWheelNotch;
    m_wheelRest -= notches * kWheelNotch;
    if (notches != 0)
        userSet(int(std::clamp<long long>(
            static_cast<long long>(m_value) + static_cast<long long>(notches) * m_singleStep, m_min, m_max)));
    event->accept();
}

void CSlide::keyPressEvent(QKeyEvent* event)
{
    // The sum is computed in long long, so a step near the int limits clamps instead of
    // overflowing.
    const auto by = [this](long long delta) {
        userSet(int(std::clamp<long long>(m_value + delta, m_min, m_max)));
    };
    switch (event->key()) {
    case Qt::Key_Right:
    case Qt::Key_Up:
        by(m_singleStep);
        break;
    case Qt::Key_Left:
    case Qt::Key_Down:
        by(-m_singleStep);
        break;
    case Qt::Key_PageUp:
        by(pageStep());
        break;
    case Qt::Key_PageDown:
        by(-pageStep());
        break;
    case Qt::Key_Home:
        userSet(m_min);
        break;
    case Qt::Key_End:
        userSet(m_max);
        break;
    default:
        // Returns before accept, leaving the base handler's decision on the event standing.
        QWidget::keyPressEvent(event);
        return;
    }
    event->accept();
}

void CSlide::interrupt(Interruption)
{
    // Ends a drag; the value the drag already set is kept.
    m_dragging = false;
}

QSize CSlide::sizeHint() const
{
    const QFontMetrics fm(font());
    const int captionHeight = m_caption.isEmpty() ? 0 : fm.height() + 2;
    // The height stacks the caption, a 2-pixel gap, the handle, a gap, the long tick, one pixel
    // and a line of labels. The width is 200 or the caption plus 8, whichever is larger.
    return QSize(std::max(200, fm.horizontalAdvance(m_caption) + 8),
                 captionHeight + 2 + kHandleHeight + 2 + kTick + 1 + fm.height() + 2);
}

QSize CSlide::minimumSizeHint() const
{
    const QSize hint = sizeHint();
    // Only the width may shrink, down to 100 at most, because the stacked rows need the full
    // height.
    return QSize(std::min(hint.width(), 100), hint.height());
}
