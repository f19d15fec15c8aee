/*
 * Implements CKnob, whose user inputs all become a delta in units passed to turn(), which asks
 * KnobMoves for the positions to report and emits them one by one. Layout is worked out again on
 * every paint and hit test: labels() picks the texts, angleOf() places them on the arc, margins()
 * measures the room they need, and geometry() fits the dial into what remains. labelRect() uses
 * the same lean rules as margins(), so drawing and clicking share one set of rectangles. A drag
 * keeps the last pointer angle and carries fractions of a unit between moves.
 */
#include "knob.h"

#include "controlpaint.h"
#include "knobmoves.h"
#include "scalestep.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

// A stop knob without a short list of names sweeps from -135 to +135 degrees about the top.
constexpr double kStopKnobSpan = 270.0;
// A few named positions sit this far apart on the right of the dial, their labels in a
// column beside it, so that long names do not widen the knob on both sides.
constexpr double kNamedStepDegrees = 45.0;
// With more names than this, the names spread over the full stop span, centred on the top.
constexpr int kMaxNamedOnOneSide = 5;
// Pixels between a label that leans sideways and its anchor on the ring.
constexpr int kLabelGap = 3;
// Pixels from the outer end of the major marks to a label's anchor point.
constexpr int kLabelRing = 2;
// One wheel notch in QWheelEvent::angleDelta units.
constexpr int kWheelNotch = 120;

double Radians(double degrees)
{
    return degrees * std::numbers::pi / 180.0;
}

// A point at `radius` from the centre, `degrees` clockwise from the top.
QPointF Polar(const QPointF& centre, double radius, double degrees)
{
    const double a = Radians(degrees);
    // Screen y grows downward, hence the minus on the cosine: 0 degrees lies straight above the
    // centre and 90 degrees straight to its right.
    return centre + QPointF(radius * std::sin(a), -radius * std::cos(a));
}

QFont BoldOf(QFont font)
{
    font.setBold(true);
    return font;
}

} // namespace

CKnob::CKnob(QWidget* parent) : CInstrumentControl(parent)
{
    // WheelFocus lets a click, Tab or the wheel give the knob the keyboard focus that the arrow
    // keys need.
    setFocusPolicy(Qt::WheelFocus);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
}

CKnob::CKnob(Kind kind, int min, int max, QWidget* parent) : CKnob(parent)
{
    m_kind = kind;
    setRange(min, max);
}

void CKnob::setKind(Kind kind)
{
    // While named positions are set, the knob stays a stop knob whatever kind is asked for.
    if (!m_names.isEmpty())
        kind = Kind::Stop;
    if (m_kind == kind)
        return;
    m_kind = kind;
    updateGeometry();
    update();
}

void CKnob::setRange(int min, int max)
{
    m_min = min;
    // A max below min collapses the range to min alone; for example, setRange(10, 5) gives [10,
    // 10]. The position is clamped without a positionChanged.
    m_max = std::max(min, max);
    m_position = std::clamp(m_position, m_min, m_max);
    updateGeometry();
    update();
}

void CKnob::setPositionCaptions(const QStringList& captions)
{
    m_names = captions;
    // An empty list leaves the kind and the range 0..n-1 as they were; only a non-empty list
    // changes them.
    if (!m_names.isEmpty()) {
        m_kind = Kind::Stop;
        // Three names give the range 0..2.
        setRange(0, int(m_names.size()) - 1);
    }
    updateGeometry();
    update();
}

void CKnob::setCaption(const QString& caption)
{
    m_caption = caption;
    updateGeometry();
    update();
}

void CKnob::setPosition(int position)
{
    // Clamps first, so a request that clamps to the current position changes nothing.
    position = std::clamp(position, m_min, m_max);
    if (position == m_position)
        return;
    m_position = position;
    update();
}

void CKnob::setSingleStep(int step)
{
    m_singleStep = std::max(1, step);
}

int CKnob::pageStep() const
{
    // When unset, the page step is a tenth of the range, at least 1: range 0..100 gives 10, and
    // 0..5 gives 1.
    return m_pageStep > 0 ? m_pageStep : std::max(1, (m_max - m_min) / 10);
}

void CKnob::setPageStep(int step)
{
    m_pageStep = std::max(0, step);
}

void CKnob::stepBy(int delta)
{
    turn(delta);
}

void CKnob::turn(int delta)
{
    // KnobMoves does the clamping or wrapping and the splitting of long legs; an empty list means
    // nothing moved, so nothing is repainted.
    const std::vector<int> moves = KnobMoves(m_position, delta, m_min, m_max, wrapping());
    if (moves.empty())
        return;
    update();
    // A listener may close the panel that holds the knob.
    QPointer<CKnob> alive(this);
    for (const int position : moves) {
        // m_position is set before each emit, so a listener calling position() sees the value
        // being reported.
        m_position = position;
        emit positionChanged(position);
        // The remaining moves are dropped once a listener has destroyed the knob, since no member
        // may be touched after that.
        if (!alive)
            return;
    }
}

double CKnob::arcSpan() const
{
    // A multi-turn knob uses the whole circle, so min and max share the top.
    if (wrapping())
        return 360.0;
    // Two to five names sit 45 degrees apart: three names span 90 degrees, and one name spans 0.
    if (!m_names.isEmpty() && m_names.size() <= kMaxNamedOnOneSide)
        return kNamedStepDegrees * double(m_names.size() - 1);
    return kStopKnobSpan;
}

double CKnob::arcStart() const
{
    if (wrapping())
        return 0.0;
    // Centres the named arc on the right side at 90 degrees: three names run from 45 to 135
    // degrees.
    if (!m_names.isEmpty() && m_names.size() <= kMaxNamedOnOneSide)
        return 90.0 - arcSpan() / 2;
    return -arcSpan() / 2;
}

double CKnob::angleOf(double position) const
{
    // An empty range puts every position at 0 degrees and avoids dividing by zero.
    if (m_max <= m_min)
        return 0.0;
    // Linear from arcStart over arcSpan: on a 0..100 stop knob, 50 lands at -135 + 270 × 0.5 = 0
    // degrees, the top.
    return arcStart() + arcSpan() * (position - m_min) / double(m_max - m_min);
}

QList<QPair<int, QString>> CKnob::labels() const
{
    QList<QPair<int, QString>> out;
    // Names take precedence over numbers, whatever the kind.
    if (!m_names.isEmpty()) {
        for (int i = 0; i < m_names.size(); ++i)
            out.append({i, m_names[i]});
        return out;
    }
    // A multi-turn knob's value is in the box beside it; its dial only shows the end stop.
    if (wrapping() || m_max <= m_min)
        return out;
    // Numbers go at the values ScaleLabels gives for the range and a ScaleStep asked for 6; the
    // range is formed in 64 bits, so a wide min..max cannot overflow int.
    for (const long long v : ScaleLabels(m_min, m_max, ScaleStep(static_cast<long long>(m_max) - m_min, 6)))
        out.append({int(v), QString::number(v)});
    return out;
}

double CKnob::tickLength(double radius)
{
    // Radius 30 gives round(4.8) = 5; radii below 25 get the 4-pixel floor.
    return std::max(4.0, std::round(radius * 0.16));
}

CKnob::Margins CKnob::margins() const
{
    Margins m;
    const QFontMetrics fm(font());
    const QFontMetrics bold(BoldOf(font()));
    if (!m_caption.isEmpty())
        m.caption = fm.height() + 2;
    // Room for the labels on each side of the dial, by the way each one leans (see labelRect).
    int above = 0;
    for (const auto& [position, text] : labels()) {
        const double a = Radians(angleOf(position));
        const double s = std::sin(a);
        const double c = std::cos(a);
        // Labels stand off the ring by kLabelRing.
        const int w = bold.horizontalAdvance(text) + kLabelRing;
        const int h = bold.height() + kLabelRing;
        // A sine above 0.25 (about 14.5 degrees right of vertical) makes the label lean right, so
        // it needs room only on the right; near the vertical, half its width goes to each side.
        if (s > 0.25) {
            m.right = std::max(m.right, w + kLabelGap);
        } else if (s < -0.25) {
            m.left = std::max(m.left, w + kLabelGap);
        } else {
            m.left = std::max(m.left, w / 2);
            m.right = std::max(m.right, w / 2);
        }
        // A cosine above 0.75 (within about 41 degrees of the top) puts the whole label above its
        // anchor, and below -0.75 the whole label below; otherwise half goes each way.
        if (c > 0.75) {
            above = std::max(above, h);
        } else if (c < -0.75) {
            m.bottom = std::max(m.bottom, h);
        } else {
            above = std::max(above, h / 2);
            m.bottom = std::max(m.bottom, h / 2);
        }
    }
    // The caption and the labels above it stack, with 4 pixels between them only when both are
    // present.
    m.top = m.caption + above + (m.caption > 0 && above > 0 ? 4 : 0);
    return m;
}

CKnob::Geometry CKnob::geometry() const
{
    const Margins m = margins();
    // The ring outside the dial body: a gap, the marks, a gap.
    const double outer = std::max(
        8.0, std::min(double(width() - m.left - m.right), double(height() - m.top - m.bottom)) / 2.0 - 1.0);
    Geometry g;
    // The ring reaches radius + 4 + tick, with tick = 0.16 × radius, so (outer - 6) / 1.16 leaves
    // 2 pixels to spare. When the tick would fall under its 4-pixel floor, 10 pixels are kept
    // instead. For example, outer 64 gives radius 50, tick 8 and a ring edge of 62.
    g.radius = (outer - 6.0) / 1.16;
    if (g.radius * 0.16 < 4.0)
        g.radius = outer - 10.0;
    // Floor for very small widgets, where outer - 10 can reach -2.
    g.radius = std::max(4.0, g.radius);
    g.tick = tickLength(g.radius);
    const double ringOuter = g.radius + 4.0 + g.tick;
    const double groupWidth = m.left + 2 * ringOuter + m.right;
    const double groupHeight = m.top + 2 * ringOuter + m.bottom;
    // Centres the dial and its margins; when they are larger than the widget they start at its
    // left or top edge.
    const double left = std::max(0.0, (width() - groupWidth) / 2.0);
    const double top = std::max(0.0, (height() - groupHeight) / 2.0);
    g.centre = QPointF(left + m.left + ringOuter, top + m.top + ringOuter);
    // The title over the dial, moved in where the widget's edge would cut it.
    const double captionWidth = QFontMetrics(font()).horizontalAdvance(m_caption) + 2;
    // Centred on the dial, then clamped into [0, width - captionWidth]; a caption wider than the
    // widget starts at 0.
    const double captionLeft =
        std::clamp(g.centre.x() - captionWidth / 2, 0.0, std::max(0.0, width() - captionWidth));
    g.captionRect = QRectF(captionLeft, top, captionWidth, m.caption);
    return g;
}

QRectF CKnob::labelRect(const Geometry& g, int position, const QString& text) const
{
    const QFontMetrics bold(BoldOf(font()));
    const double w = bold.horizontalAdvance(text);
    const double h = bold.height();
    const double degrees = angleOf(position);
    // Anchors the label just outside the major marks, at radius + 4 + tick + kLabelRing.
    const QPointF p = Polar(g.centre, g.radius + 4.0 + g.tick + kLabelRing, degrees);
    const double s = std::sin(Radians(degrees));
    const double c = std::cos(Radians(degrees));
    // Uses the same sine and cosine thresholds as margins(), so each label falls inside the room
    // measured for it.
    const double x = s > 0.25 ? p.x() + kLabelGap : s < -0.25 ? p.x() - w - kLabelGap : p.x() - w / 2;
    const double y = c > 0.75 ? p.y() - h : c < -0.75 ? p.y() : p.y() - h / 2;
    return QRectF(x, y, w, h);
}

int CKnob::labelAt(const QPointF& at) const
{
    if (m_names.isEmpty())
        return -1;
    const Geometry g = geometry();
    for (int i = 0; i < m_names.size(); ++i) {
        // Each hit box is grown by 2 pixels on every side; the first match in index order wins,
        // and numbered labels are never hit.
        if (labelRect(g, i, m_names[i]).adjusted(-2, -2, 2, 2).contains(at))
            return i;
    }
    return -1;
}

std::optional<double> CKnob::pointerAngle(const QPointF& at) const
{
    const Geometry g = geometry();
    const QPointF d = at - g.centre;
    // Too near the centre for the angle to mean anything.
    if (std::hypot(d.x(), d.y()) < std::max(3.0, g.radius * 0.15))
        return std::nullopt;
    // atan2(x, -y) gives degrees clockwise from the top in -180..180, the convention of angleOf
    // and Polar.
    return std::atan2(d.x(), -d.y()) * 180.0 / std::numbers::pi;
}

void CKnob::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    const Geometry g = geometry();
    const bool enabled = isEnabled();

    if (!m_caption.isEmpty()) {
        p.setPen(ControlPaint::Text(*this));
        p.drawText(g.captionRect, Qt::AlignCenter, m_caption);
    }

    // Scale marks: minor ones as dense as fit, major ones at the labels (or quarters of a turn).
    const double r0 = g.radius + 4.0;
    const long long range = static_cast<long long>(m_max) - m_min;
    const double arcLength = 2 * std::numbers::pi * r0 * arcSpan() / 360.0;
    // The number of marks that fit 5 pixels apart along the arc at r0 caps the count given to
    // ScaleStep for the minor marks.
    const int fit = std::max(1, int(arcLength / 5.0));
    const int minorStep = m_names.isEmpty() ? ScaleStep(range, std::min(wrapping() ? 20 : 30, fit)) : 1;
    const int majorStep = m_names.isEmpty() ? ScaleStep(range, wrapping() ? 4 : 6) : 1;
    const QColor scale = ControlPaint::Scale(*this);
    const auto mark = [&](long long v, bool major) {
        const double a = angleOf(double(v));
        p.setPen(QPen(scale, major ? 1.6 : 1.0, Qt::SolidLine, Qt::FlatCap));
        p.drawLine(Polar(g.centre, r0, a), Polar(g.centre, r0 + (major ? g.tick : g.tick * 0.55), a));
    };
    if (range > 0) {
        for (long long v = m_min; v <= m_max; v += minorStep) {
            // On a multi-turn knob, minor marks are skipped where a major one will fall; a stop
            // knob draws its majors at the label positions instead.
            if (!wrapping() || (v - m_min) % majorStep != 0)
                mark(v, false);
        }
        if (wrapping()) {
            for (long long v = m_min; v <= m_max; v += majorStep)
                mark(v, true);
        } else {
            for (const auto& [position, text] : labels())
                mark(position, true);
        }
    }
    if (wrapping()) {
        // The end stop where max meets min: a lit wedge pointing at the dial.
        const double tip = r0 - 1.0;
        const double base = r0 + g.tick + 1.0;
        const double half = std::max(3.0, g.tick * 0.55);
        QPainterPath wedge;
        wedge.moveTo(g.centre + QPointF(0, -tip));
        wedge.lineTo(g.centre + QPointF(-half, -base));
        wedge.lineTo(g.centre + QPointF(half, -base));
        wedge.closeSubpath();
        p.setPen(Qt::NoPen);
        p.setBrush(ControlPaint::Accent(*this));
        p.drawPath(wedge);
    }

    // Labels: the current position's lit.
    const QFont normal = font();
    const QFont bold = BoldOf(font());
    for (const auto& [position, text] : labels()) {
        // Only a named current position is lit and bold; numbered labels keep the scale colour.
        const bool current = position == m_position;
        const bool named = !m_names.isEmpty();
        p.setFont(current && named ? bold : normal);
        p.setPen(current && named ? ControlPaint::Accent(*this) : named ? ControlPaint::Text(*this) : scale);
        p.drawText(labelRect(g, position, text), Qt::AlignCenter, text);
    }
    p.setFont(normal);

    const QRectF body(g.centre.x() - g.radius, g.centre.y() - g.radius, 2 * g.radius, 2 * g.radius);
    // The body is painted after the marks and labels and covers anything inside its radius.
    ControlPaint::MetalDisc(p, body, enabled);

    // The pointer: a white line with a lit dot at its tip.
    const double a = angleOf(m_position);
    const double width = std::max(2.0, g.radius * 0.09);
    QColor line = enabled ? QColor(0xF2, 0xF2, 0xF2) : QColor(0x90, 0x90, 0x90);
    p.setPen(QPen(line, width, Qt::SolidLine, Qt::RoundCap));
    // The pointer runs from 18% to 70% of the radius, with its dot at the 70% end.
    p.drawLine(Polar(g.centre, g.radius * 0.18, a), Polar(g.centre, g.radius * 0.70, a));
    p.setPen(Qt::NoPen);
    p.setBrush(ControlPaint::Accent(*this));
    p.drawEllipse(Polar(g.centre, g.radius * 0.70, a), width * 0.9, width * 0.9);

    ControlPaint::FocusRing(p, *this, body.adjusted(-2.5, -2.5, 2.5, 2.5), true);
}

void CKnob::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    // A click on a name goes through turn(), so the jump is reported like any other; a click
    // anywhere else starts a drag.
    const int label = labelAt(event->position());
    if (label >= 0) {
        turn(label - m_position);
        event->accept();
        return;
    }
    m_dragging = true;
    // May be empty when the press is near the centre; mouseMoveEvent then takes the first usable
    // angle as the start.
    m_dragAngle = pointerAngle(event->position());
    m_dragRest = 0.0;
    event->accept();
}

void CKnob::mouseMoveEvent(QMouseEvent* event)
{
    if (!m_dragging) {
        event->ignore();
        return;
    }
    const std::optional<double> angle = pointerAngle(event->position());
    if (!angle)
        return;
    if (!m_dragAngle) {
        m_dragAngle = angle;
        return;
    }
    // The shortest way round: a pointer that crossed the top went the short way over it.
    double turned = *angle - *m_dragAngle;
    // For example, 170 to -170 degrees gives -340, which is taken as +20.
    if (turned > 180.0)
        turned -= 360.0;
    else if (turned < -180.0)
        turned += 360.0;
    m_dragAngle = angle;
    // Degrees become units by range per arc: a 0..270 stop knob gains 1 unit per degree. Fractions
    // carry over in m_dragRest.
    m_dragRest += turned * double(m_max - m_min) / arcSpan();
    const long long steps = std::llround(m_dragRest);
    if (steps == 0)
        return;
    m_dragRest -= double(steps);
    const int before = m_position;
    // Clamped to one full range either way before narrowing to int.
    turn(int(std::clamp<long long>(steps, -(m_max - m_min), m_max - m_min)));
    // At an end stop of a stop knob the pointer slides over the knob: turning back moves it at once.
    if (!wrapping() && m_position - before != steps)
        m_dragRest = 0.0;
    event->accept();
}

void CKnob::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        m_dragging = false;
    event->accept();
}

void CKnob::wheelEvent(QWheelEvent* event)
{
    const QPoint delta = event->angleDelta();
    // Vertical motion is used when present, else horizontal; partial notches from fine-grained
    // wheels add up.
    m_wheelRest += delta.y() != 0 ? delta.y() : delta.x();
    // Division truncates toward zero, so the rest keeps the sign of the motion: 200 gives one
    // notch and a rest of 80.
    const int notches = m_wheelRest / kWheelNotch;
    m_wheelRest -= notches * kWheelNotch;
    if (notches != 0)
        turn(notches * m_singleStep);
    event->accept();
}

void CKnob::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Up:
    case Qt::Key_Right:
        turn(m_singleStep);
        break;
    case Qt::Key_Down:
    case Qt::Key_Left:
        turn(-m_singleStep);
        break;
    case Qt::Key_PageUp:
        turn(pageStep());
        break;
    case Qt::Key_PageDown:
        turn(-pageStep());
        break;
    case Qt::Key_Home:
    case Qt::Key_End:
        // A multi-turn knob has no ends to go to.
        if (wrapping()) {
            event->ignore();
            return;
        }
        // Turns by the distance to min or max, so the jump is reported like any other turn.
        turn(event->key() == Qt::Key_Home ? m_min - m_position : m_max - m_position);
        break;
    default:
        QWidget::keyPressEvent(event);
        return;
    }
    event->accept();
}

void CKnob::interrupt(Interruption)
{
    // Only the drag is dropped; m_dragRest is reset at the next press.
    m_dragging = false;
}

QSize CKnob::sizeHint() const
{
    const Margins m = margins();
    // Laid out for a radius-30 dial: 30 + 4 + tick 5 + 1 gives 40 pixels on each side of the
    // centre.
    const int radius = 30;
    const int outer = int(radius + 4 + tickLength(radius)) + 1;
    return QSize(std::max(m.left + 2 * outer + m.right, QFontMetrics(font()).horizontalAdvance(m_caption)) +
                     4,
                 m.top + 2 * outer + m.bottom + 2);
}

QSize CKnob::minimumSizeHint() const
{
    const Margins m = margins();
    // Assumes an 18-pixel dial radius with the 4-pixel floor tick: 18 + 4 + 4 + 1 = 27.
    const int outer = 18 + 4 + 4 + 1;
    return QSize(std::max(m.left + 2 * outer + m.right, QFontMetrics(font()).horizontalAdvance(m_caption)),
                 m.top + 2 * outer + m.bottom);
}
