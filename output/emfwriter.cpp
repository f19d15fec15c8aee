#include "emfwriter.h"

#include <QFontMetricsF>
#include <QImage>
#include <QPaintEngine>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QPolygon>
#include <QTransform>
#include <QtEndian>

#include <algorithm>
#include <climits>
#include <cmath>
#include <optional>
#include <vector>

namespace {

// Record types written here.
enum RecordType : quint32
{
    EmrHeader = 1,
    EmrPolygon = 3,
    EmrPolyline = 4,
    EmrPolyPolygon = 8,
    EmrEof = 14,
    EmrSetBkMode = 18,
    EmrSetPolyFillMode = 19,
    EmrSetTextAlign = 22,
    EmrSetTextColor = 24,
    EmrIntersectClipRect = 30,
    EmrSelectObject = 37,
    EmrCreateBrushIndirect = 39,
    EmrDeleteObject = 40,
    EmrExtSelectClipRgn = 75,
    EmrStretchDiBits = 81,
    EmrExtCreateFontIndirectW = 82,
    EmrExtTextOutW = 84,
    EmrPolygon16 = 86,
    EmrPolyline16 = 87,
    EmrPolyPolygon16 = 91,
    EmrExtCreatePen = 95,
};

constexpr quint32 kStock = 0x80000000;
constexpr quint32 kWhiteBrush = kStock | 0;
constexpr quint32 kNullBrush = kStock | 5;
constexpr quint32 kBlackPen = kStock | 7;
constexpr quint32 kNullPen = kStock | 8;
constexpr quint32 kSystemFont = kStock | 13;

constexpr quint32 kTransparent = 1;
constexpr quint32 kTextBaseline = 24;
constexpr quint32 kAlternate = 1, kWinding = 2;
constexpr quint32 kRegionCopy = 5;

// Header up to and with the two extensions; the description follows it.
constexpr int kHeaderFixedSize = 108;

int Aligned4(qsizetype n)
{
    return int((n + 3) & ~qsizetype(3));
}

quint32 ColourRef(const QColor& c)
{
    const QRgb rgb = c.rgb();
    return quint32(qRed(rgb)) | quint32(qGreen(rgb)) << 8 | quint32(qBlue(rgb)) << 16;
}

// Points far outside any picture are pinned, so rounding never overflows a 32-bit coordinate.
int DeviceCoordinate(double v)
{
    return qRound(std::clamp(v, -1e9, 1e9));
}

bool Fits16(const QPolygon& points)
{
    return std::all_of(points.begin(), points.end(), [](const QPoint& p) {
        return p.x() >= -32768 && p.x() <= 32767 && p.y() >= -32768 && p.y() <= 32767;
    });
}

// Little-endian records into a byte array; each record's size is filled in when it ends,
// padded to four bytes.
class RecordWriter
{
public:
    void begin(quint32 type)
    {
        m_start = m_bytes.size();
        u32(type);
        u32(0);
    }
    void end()
    {
        m_bytes.append(Aligned4(m_bytes.size()) - m_bytes.size(), '\0');
        qToLittleEndian(quint32(m_bytes.size() - m_start), m_bytes.data() + m_start + 4);
        ++m_records;
    }
    void u32(quint32 v) { put(v); }
    void i32(qint32 v) { put(v); }
    void u16(quint16 v) { put(v); }
    void u8(quint8 v) { m_bytes.append(char(v)); }
    void f32(float v) { put(v); }
    // Inclusive-inclusive, as bounds are kept.
    void rect(const QRect& r)
    {
        i32(r.left());
        i32(r.top());
        i32(r.right());
        i32(r.bottom());
    }
    void utf16(const QString& s)
    {
        for (const QChar c : s)
            u16(c.unicode());
    }
    void bytes(const QByteArray& b) { m_bytes.append(b); }
    void zeros(int n) { m_bytes.append(n, '\0'); }
    void pad() { zeros(Aligned4(m_bytes.size()) - int(m_bytes.size())); }

    const QByteArray& data() const { return m_bytes; }
    int records() const { return m_records; }
    void clear()
    {
        m_bytes.clear();
        m_records = 0;
    }

private:
    template <typename T> void put(T v)
    {
        char b[sizeof(T)];
        qToLittleEndian(v, b);
        m_bytes.append(b, sizeof(T));
    }

    QByteArray m_bytes;
    qsizetype m_start = 0;
    int m_records = 0;
};

// The slots a player keeps for our objects: the lowest free one is reused, so the table
// stays as small as the most objects alive at once.
class HandleTable
{
public:
    quint32 allocate()
    {
        const auto free = std::find(m_used.begin() + 1, m_used.end(), false);
        const auto index = quint32(free - m_used.begin());
        if (free == m_used.end())
            m_used.push_back(true);
        else
            *free = true;
        m_highest = std::max(m_highest, index);
        return index;
    }
    void release(quint32 index) { m_used[index] = false; }
    // Slot 0 is reserved, so the count is one more than the highest slot used.
    quint16 count() const { return quint16(m_highest + 1); }
    void clear()
    {
        m_used.assign(1, true);
        m_highest = 0;
    }

private:
    std::vector<bool> m_used{true};
    quint32 m_highest = 0;
};

// An object as selected: the bytes it was created from (or a stock object) and its handle.
struct Selected
{
    QByteArray key;
    quint32 handle = 0;
};

} // namespace

// Turns what QPainter hands over into records. Coordinates are mapped through the painter's
// transform here and written in device pixels, so the player needs no mapping mode.
// Pen, brush, font, text colour and clip are read from the painter's state when something
// is drawn and written only when they differ from what the records already selected.
class CEmfPaintEngine : public QPaintEngine
{
public:
    CEmfPaintEngine(QSize size, QString description, int dpi)
        : QPaintEngine(AllFeatures), m_size(size), m_description(std::move(description)), m_dpi(dpi)
    {
    }

    bool begin(QPaintDevice*) override;
    bool end() override;
    // State is read where it is used, so nothing is kept here.
    void updateState(const QPaintEngineState&) override {}
    Type type() const override { return User; }

    void drawLines(const QLineF* lines, int lineCount) override;
    void drawPoints(const QPointF* points, int pointCount) override;
    void drawPolygon(const QPointF* points, int pointCount, PolygonDrawMode mode) override;
    void drawRects(const QRectF* rects, int rectCount) override;
    void drawPath(const QPainterPath& path) override;
    void drawTextItem(const QPointF& p, const QTextItem& textItem) override;
    void drawImage(const QRectF& r, const QImage& image, const QRectF& sr, Qt::ImageConversionFlags) override;
    void drawPixmap(const QRectF& r, const QPixmap& pixmap, const QRectF& sr) override;

    QByteArray data() const { return m_finished; }

private:
    QTransform transform() const { return state->transform(); }
    QPoint toDevice(const QPointF& p) const;
    QPolygon toDevice(const QPointF* points, int count) const;

    bool syncClip();
    void syncPen(const QPen& pen);
    void syncBrush(const QBrush& brush);
    void syncFont(const QFont& font);
    void syncTextColour(const QColor& colour);
    void syncFillMode(quint32 mode);
    void select(Selected& current, quint32 createType, const QByteArray& body, quint32 stock);

    void strokePolyline(QPolygon points);
    void fillPolygon(const QPolygon& points, quint32 fillMode);
    void writePoints(quint32 type16, quint32 type32, const QPolygon& points);
    void addBounds(const QRect& r) { m_bounds = m_bounds.isNull() ? r : m_bounds.united(r); }
    QByteArray header() const;

    const QSize m_size;
    const QString m_description;
    const int m_dpi;

    RecordWriter m_out;
    HandleTable m_handles;
    Selected m_pen, m_brush, m_font;
    std::optional<quint32> m_textColour, m_fillMode;
    // The clip the records have set, in device pixels; none when unclipped.
    std::optional<QRect> m_clip;
    QRect m_bounds;
    QByteArray m_finished;
};

bool CEmfPaintEngine::begin(QPaintDevice*)
{
    m_out.clear();
    m_handles.clear();
    m_pen = m_brush = m_font = {};
    m_textColour.reset();
    m_fillMode.reset();
    m_clip.reset();
    m_bounds = {};
    m_finished.clear();
    // Qt draws text without a background and hands over the baseline's start.
    m_out.begin(EmrSetBkMode);
    m_out.u32(kTransparent);
    m_out.end();
    m_out.begin(EmrSetTextAlign);
    m_out.u32(kTextBaseline);
    m_out.end();
    return true;
}

bool CEmfPaintEngine::end()
{
    // Stock objects in, ours out: a player ends with nothing of ours left alive.
    select(m_pen, 0, {}, kBlackPen);
    select(m_brush, 0, {}, kWhiteBrush);
    select(m_font, 0, {}, kSystemFont);
    m_out.begin(EmrEof);
    m_out.u32(0); // palette entries
    m_out.u32(16);
    m_out.u32(20); // this record's size, for players that read the file backwards
    m_out.end();
    m_finished = header() + m_out.data();
    m_out.clear();
    return true;
}

QByteArray CEmfPaintEngine::header() const
{
    const QString description = m_description + QChar(0) + QChar(0);
    const int headerSize = kHeaderFixedSize + Aligned4(description.size() * 2);
    // The reference device: whole multiples of five inches, large enough for the picture,
    // so that pixels per millimetre come out exactly at the dpi.
    const int fiveInches = 5 * m_dpi;
    const int units = std::max(1, (std::max(m_size.width(), m_size.height()) + fiveInches - 1) / fiveInches);
    RecordWriter h;
    h.begin(EmrHeader);
    h.rect(m_bounds.isNull() ? QRect(0, 0, 0, 0) : m_bounds);
    h.rect(QRect(QPoint(0, 0), QPoint(qRound(m_size.width() * 2540.0 / m_dpi) - 1,
                                      qRound(m_size.height() * 2540.0 / m_dpi) - 1)));
    h.u32(0x464D4520); // " EMF"
    h.u32(0x10000);
    h.u32(quint32(headerSize + m_out.data().size()));
    h.u32(quint32(m_out.records() + 1));
    h.u16(m_handles.count());
    h.u16(0);
    h.u32(quint32(description.size()));
    h.u32(kHeaderFixedSize);
    h.u32(0); // palette entries
    h.i32(units * fiveInches);
    h.i32(units * fiveInches);
    h.i32(units * 127);
    h.i32(units * 127);
    h.u32(0); // no pixel format
    h.u32(0);
    h.u32(0); // no OpenGL
    h.u32(units * 127'000);
    h.u32(units * 127'000);
    h.utf16(description);
    h.end();
    return h.data();
}

QPoint CEmfPaintEngine::toDevice(const QPointF& p) const
{
    const QPointF d = transform().map(p);
    return {DeviceCoordinate(d.x()), DeviceCoordinate(d.y())};
}

QPolygon CEmfPaintEngine::toDevice(const QPointF* points, int count) const
{
    QPolygon out;
    out.reserve(count);
    for (int i = 0; i < count; ++i)
        out.append(toDevice(points[i]));
    return out;
}

// Brings the records' clip to the painter's; false when nothing can show. Clip paths and
// regions become their bounding rectangle in device pixels, which is exact for the
// rectangles under translation and scaling that the graphs use.
bool CEmfPaintEngine::syncClip()
{
    const QPainter* p = painter();
    std::optional<QRect> wanted;
    if (p && p->hasClipping()) {
        const QRectF r = p->deviceTransform().mapRect(p->clipBoundingRect());
        wanted = QRect(QPoint(DeviceCoordinate(r.left()), DeviceCoordinate(r.top())),
                       QPoint(DeviceCoordinate(r.right()) - 1, DeviceCoordinate(r.bottom()) - 1));
    }
    if (wanted && wanted->isEmpty())
        return false;
    if (wanted == m_clip)
        return true;
    if (m_clip) {
        // Back to no clip, so the next rectangle replaces rather than narrows.
        m_out.begin(EmrExtSelectClipRgn);
        m_out.u32(0);
        m_out.u32(kRegionCopy);
        m_out.end();
    }
    if (wanted) {
        m_out.begin(EmrIntersectClipRect);
        // Right and bottom are outside the clip here.
        m_out.i32(wanted->left());
        m_out.i32(wanted->top());
        m_out.i32(wanted->right() + 1);
        m_out.i32(wanted->bottom() + 1);
        m_out.end();
    }
    m_clip = wanted;
    return true;
}

// Creates the object in the lowest free slot and selects it before the one it replaces is
// deleted, as a player may refuse to delete what is selected.
void CEmfPaintEngine::select(Selected& current, quint32 createType, const QByteArray& body, quint32 stock)
{
    const QByteArray key = body.isEmpty() ? QByteArray::number(stock) : body;
    if (!current.key.isEmpty() && current.key == key)
        return;
    quint32 handle = stock;
    if (!body.isEmpty()) {
        handle = m_handles.allocate();
        m_out.begin(createType);
        m_out.u32(handle);
        m_out.bytes(body);
        m_out.end();
    }
    m_out.begin(EmrSelectObject);
    m_out.u32(handle);
    m_out.end();
    if (!current.key.isEmpty() && !(current.handle & kStock)) {
        m_out.begin(EmrDeleteObject);
        m_out.u32(current.handle);
        m_out.end();
        m_handles.release(current.handle);
    }
    current = {key, handle};
}

void CEmfPaintEngine::syncPen(const QPen& pen)
{
    if (pen.style() == Qt::NoPen || pen.color().alpha() == 0) {
        select(m_pen, 0, {}, kNullPen);
        return;
    }
    // A cosmetic pen is as wide in pixels as it says; another scales with the transform.
    const QTransform t = transform();
    const double scale = pen.isCosmetic() ? 1.0 : std::sqrt(std::abs(t.determinant()));
    const int width = std::max(1, qRound(pen.widthF() * scale));
    quint32 style = 0; // solid
    switch (pen.style()) {
    case Qt::DashLine:
    case Qt::CustomDashLine:
        style = 1;
        break;
    case Qt::DotLine:
        style = 2;
        break;
    case Qt::DashDotLine:
        style = 3;
        break;
    case Qt::DashDotDotLine:
        style = 4;
        break;
    default:
        break;
    }
    // Only a geometric pen may be wider than a pixel and still keep its dashes.
    if (width > 1) {
        style |= 0x10000;
        style |= pen.capStyle() == Qt::RoundCap ? 0x0 : pen.capStyle() == Qt::FlatCap ? 0x200 : 0x100;
        style |= pen.joinStyle() == Qt::RoundJoin ? 0x0 : pen.joinStyle() == Qt::BevelJoin ? 0x1000 : 0x2000;
    }
    RecordWriter body;
    body.u32(0); // no bitmap for the pen's brush
    body.u32(0);
    body.u32(0);
    body.u32(0);
    body.u32(style);
    body.u32(quint32(width));
    body.u32(0); // solid brush
    body.u32(ColourRef(pen.color()));
    body.u32(0); // hatch
    body.u32(0); // no own dash lengths
    select(m_pen, EmrExtCreatePen, body.data(), 0);
}

void CEmfPaintEngine::syncBrush(const QBrush& brush)
{
    if (brush.style() == Qt::NoBrush || brush.color().alpha() == 0) {
        select(m_brush, 0, {}, kNullBrush);
        return;
    }
    // Hatches keep their pattern; gradients and textures become their first colour.
    quint32 style = 0, hatch = 0;
    QColor colour = brush.color();
    switch (brush.style()) {
    case Qt::HorPattern:
        style = 2, hatch = 0;
        break;
    case Qt::VerPattern:
        style = 2, hatch = 1;
        break;
    case Qt::FDiagPattern:
        style = 2, hatch = 2;
        break;
    case Qt::BDiagPattern:
        style = 2, hatch = 3;
        break;
    case Qt::CrossPattern:
        style = 2, hatch = 4;
        break;
    case Qt::DiagCrossPattern:
        style = 2, hatch = 5;
        break;
    default:
        if (brush.gradient() && !brush.gradient()->stops().isEmpty())
            colour = brush.gradient()->stops().first().second;
        break;
    }
    RecordWriter body;
    body.u32(style);
    body.u32(ColourRef(colour));
    body.u32(hatch);
    select(m_brush, EmrCreateBrushIndirect, body.data(), 0);
}

void CEmfPaintEngine::syncFont(const QFont& font)
{
    const QTransform t = transform();
    const double pixels = font.pixelSize() > 0 ? font.pixelSize() : font.pointSizeF() * m_dpi / 72.0;
    const double scaleY = std::hypot(t.m21(), t.m22());
    // Screen y points down, so a turn the painter sees as negative is counter-clockwise.
    int escapement = qRound(-std::atan2(t.m12(), t.m11()) * 1800.0 / M_PI);
    escapement = (escapement % 3600 + 3600) % 3600;
    RecordWriter body;
    body.i32(-std::max(1, qRound(pixels * scaleY))); // negative: the em height, not the cell
    body.i32(0);
    body.i32(escapement);
    body.i32(escapement);
    body.i32(font.weight()); // Qt 6 weights are on the same 100..900 scale
    body.u8(font.italic() ? 1 : 0);
    // QPainter draws underline and strike-out as lines of their own; the font must not too.
    body.u8(0);
    body.u8(0);
    body.u8(1); // default character set
    body.zeros(4);
    const QString face = font.family().left(31);
    body.utf16(face);
    body.zeros((32 - int(face.size())) * 2);
    // The rest of the larger logical font form, left empty: its readers accept that.
    body.zeros(320 - 92);
    select(m_font, EmrExtCreateFontIndirectW, body.data(), 0);
}

void CEmfPaintEngine::syncTextColour(const QColor& colour)
{
    const quint32 ref = ColourRef(colour);
    if (m_textColour == ref)
        return;
    m_out.begin(EmrSetTextColor);
    m_out.u32(ref);
    m_out.end();
    m_textColour = ref;
}

void CEmfPaintEngine::syncFillMode(quint32 mode)
{
    if (m_fillMode == mode)
        return;
    m_out.begin(EmrSetPolyFillMode);
    m_out.u32(mode);
    m_out.end();
    m_fillMode = mode;
}

void CEmfPaintEngine::writePoints(quint32 type16, quint32 type32, const QPolygon& points)
{
    const bool small = Fits16(points);
    const QRect bounds = points.boundingRect();
    m_out.begin(small ? type16 : type32);
    m_out.rect(bounds);
    m_out.u32(quint32(points.size()));
    for (const QPoint& p : points) {
        if (small) {
            m_out.u16(quint16(qint16(p.x())));
            m_out.u16(quint16(qint16(p.y())));
        } else {
            m_out.i32(p.x());
            m_out.i32(p.y());
        }
    }
    m_out.end();
    addBounds(bounds);
}

void CEmfPaintEngine::strokePolyline(QPolygon points)
{
    const QPen pen = state->pen();
    if (points.isEmpty() || pen.style() == Qt::NoPen || !syncClip())
        return;
    syncPen(pen);
    // Dense traces repeat pixels once rounded; the repeats draw nothing.
    points.erase(std::unique(points.begin(), points.end()), points.end());
    // A line that stays on one pixel still shows that pixel, as Qt draws it.
    if (points.size() == 1)
        points.append(points.first() + QPoint(1, 0));
    writePoints(EmrPolyline16, EmrPolyline, points);
}

void CEmfPaintEngine::fillPolygon(const QPolygon& points, quint32 fillMode)
{
    const QPen pen = state->pen();
    const QBrush brush = state->brush();
    if (points.size() < 2 || (pen.style() == Qt::NoPen && brush.style() == Qt::NoBrush) || !syncClip())
        return;
    syncPen(pen);
    syncBrush(brush);
    syncFillMode(fillMode);
    writePoints(EmrPolygon16, EmrPolygon, points);
}

void CEmfPaintEngine::drawLines(const QLineF* lines, int lineCount)
{
    for (int i = 0; i < lineCount; ++i) {
        const QPointF ends[2] = {lines[i].p1(), lines[i].p2()};
        strokePolyline(toDevice(ends, 2));
    }
}

// A point is a line one pixel long: a player draws up to but not onto a line's last pixel,
// and nothing for a line of no length.
void CEmfPaintEngine::drawPoints(const QPointF* points, int pointCount)
{
    for (int i = 0; i < pointCount; ++i)
        strokePolyline(QPolygon({toDevice(points[i]), toDevice(points[i]) + QPoint(1, 0)}));
}

void CEmfPaintEngine::drawPolygon(const QPointF* points, int pointCount, PolygonDrawMode mode)
{
    const QPolygon device = toDevice(points, pointCount);
    if (mode == PolylineMode)
        strokePolyline(device);
    else
        fillPolygon(device, mode == WindingMode ? kWinding : kAlternate);
}

// Rectangles go as four-cornered polygons: they fill the same pixels as Qt's, whereas a
// rectangle record drawn without a pen loses its last row and column.
void CEmfPaintEngine::drawRects(const QRectF* rects, int rectCount)
{
    for (int i = 0; i < rectCount; ++i) {
        const QRectF& r = rects[i];
        const QPointF corners[4] = {r.topLeft(), r.topRight(), r.bottomRight(), r.bottomLeft()};
        fillPolygon(toDevice(corners, 4), kAlternate);
    }
}

// The fill goes first, all subpaths in one record so holes stay holes, then the outline
// of each subpath: an open subpath is filled closed but not stroked closed.
void CEmfPaintEngine::drawPath(const QPainterPath& path)
{
    const QList<QPolygonF> polygons = path.toSubpathPolygons(transform());
    if (polygons.isEmpty() || !syncClip())
        return;
    const QBrush brush = state->brush();
    if (brush.style() != Qt::NoBrush) {
        std::vector<QPolygon> device;
        for (const QPolygonF& p : polygons) {
            QPolygon d;
            for (const QPointF& q : p)
                d.append(QPoint(DeviceCoordinate(q.x()), DeviceCoordinate(q.y())));
            if (d.size() >= 3)
                device.push_back(d);
        }
        QPolygon all;
        for (const QPolygon& d : device)
            all += d;
        if (!device.empty()) {
            syncPen(QPen(Qt::NoPen));
            syncBrush(brush);
            syncFillMode(path.fillRule() == Qt::WindingFill ? kWinding : kAlternate);
            const bool small = Fits16(all);
            const QRect bounds = all.boundingRect();
            m_out.begin(small ? EmrPolyPolygon16 : EmrPolyPolygon);
            m_out.rect(bounds);
            m_out.u32(quint32(device.size()));
            m_out.u32(quint32(all.size()));
            for (const QPolygon& d : device)
                m_out.u32(quint32(d.size()));
            for (const QPoint& p : all) {
                if (small) {
                    m_out.u16(quint16(qint16(p.x())));
                    m_out.u16(quint16(qint16(p.y())));
                } else {
                    m_out.i32(p.x());
                    m_out.i32(p.y());
                }
            }
            m_out.end();
            addBounds(bounds);
        }
    }
    for (const QPolygonF& p : polygons) {
        QPolygon d;
        for (const QPointF& q : p)
            d.append(QPoint(DeviceCoordinate(q.x()), DeviceCoordinate(q.y())));
        strokePolyline(d);
    }
}

void CEmfPaintEngine::drawTextItem(const QPointF& p, const QTextItem& textItem)
{
    const QString text = textItem.text();
    const QPen pen = state->pen();
    if (text.isEmpty() || pen.style() == Qt::NoPen || !syncClip())
        return;
    const QFont font = textItem.font();
    syncFont(font);
    syncTextColour(pen.color());

    const QTransform t = transform();
    const double scaleX = std::hypot(t.m11(), t.m12());
    // Spacing from our own metrics keeps the labels as wide as the layout made them where
    // the reader substitutes another face.
    const QFontMetricsF fm(font, paintDevice());
    std::vector<qint32> dx(size_t(text.size()), 0);
    double before = 0.0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const qsizetype last = text.at(i).isHighSurrogate() && i + 1 < text.size() ? i + 1 : i;
        const double after = fm.horizontalAdvance(text.left(last + 1)) * scaleX;
        dx[size_t(i)] = qRound(after) - qRound(before);
        before = after;
        i = last;
    }
    const QRect bounds = t.mapRect(QRectF(p.x(), p.y() - textItem.ascent(), textItem.width(),
                                          textItem.ascent() + textItem.descent()))
                             .toAlignedRect();
    const QPoint reference = toDevice(p);

    const int stringOffset = 76;
    const int dxOffset = stringOffset + Aligned4(text.size() * 2);
    m_out.begin(EmrExtTextOutW);
    m_out.rect(bounds);
    m_out.u32(1);                     // compatible graphics mode
    m_out.f32(float(2540.0 / m_dpi)); // hundredths of a millimetre per pixel
    m_out.f32(float(2540.0 / m_dpi));
    m_out.i32(reference.x());
    m_out.i32(reference.y());
    m_out.u32(quint32(text.size()));
    m_out.u32(quint32(stringOffset));
    m_out.u32(0); // no options: the rectangle below is neither clip nor background
    m_out.rect(QRect(0, 0, 0, 0));
    m_out.u32(quint32(dxOffset));
    m_out.utf16(text);
    m_out.pad();
    for (const qint32 d : dx)
        m_out.i32(d);
    m_out.end();
    addBounds(bounds);
}

// A 32-bit bottom-up bitmap with no alpha: whatever is see-through is laid on white first,
// as the picture's readers have no common way to blend.
void CEmfPaintEngine::drawImage(const QRectF& r, const QImage& image, const QRectF& sr,
                                Qt::ImageConversionFlags)
{
    const QImage part = image.copy(sr.toAlignedRect());
    if (part.isNull() || !syncClip())
        return;
    QImage rgb(part.size(), QImage::Format_RGB32);
    rgb.fill(Qt::white);
    {
        QPainter onWhite(&rgb);
        onWhite.drawImage(0, 0, part);
    }
    const QRectF mapped = transform().mapRect(r);
    const QRect dest(QPoint(DeviceCoordinate(mapped.left()), DeviceCoordinate(mapped.top())),
                     QPoint(DeviceCoordinate(mapped.right()) - 1, DeviceCoordinate(mapped.bottom()) - 1));
    if (dest.isEmpty())
        return;
    const int w = rgb.width(), h = rgb.height();
    const quint32 bitsSize = quint32(w) * quint32(h) * 4;
    const int pixelsPerMetre = qRound(m_dpi / 0.0254);
    m_out.begin(EmrStretchDiBits);
    m_out.rect(dest);
    m_out.i32(dest.left());
    m_out.i32(dest.top());
    m_out.i32(0);
    m_out.i32(0);
    m_out.i32(w);
    m_out.i32(h);
    m_out.u32(80); // bitmap header right after this record's fixed part
    m_out.u32(40);
    m_out.u32(120);
    m_out.u32(bitsSize);
    m_out.u32(0);          // colours are RGB values
    m_out.u32(0x00CC0020); // copy the source
    m_out.i32(dest.width());
    m_out.i32(dest.height());
    m_out.u32(40);
    m_out.i32(w);
    m_out.i32(h); // positive: rows from the bottom up, which every reader takes
    m_out.u16(1);
    m_out.u16(32);
    m_out.u32(0); // uncompressed
    m_out.u32(bitsSize);
    m_out.i32(pixelsPerMetre);
    m_out.i32(pixelsPerMetre);
    m_out.u32(0);
    m_out.u32(0);
    // An RGB32 row in memory is already blue, green, red, unused.
    for (int y = h - 1; y >= 0; --y)
        m_out.bytes(QByteArray::fromRawData(reinterpret_cast<const char*>(rgb.constScanLine(y)), w * 4));
    m_out.end();
    addBounds(dest);
}

void CEmfPaintEngine::drawPixmap(const QRectF& r, const QPixmap& pixmap, const QRectF& sr)
{
    drawImage(r, pixmap.toImage(), sr, Qt::AutoColor);
}

CEmfDevice::CEmfDevice(QSize size, QString description, int dpi)
    : m_size(size), m_description(std::move(description)), m_dpi(dpi > 0 ? dpi : 96),
      m_engine(std::make_unique<CEmfPaintEngine>(m_size, m_description, m_dpi))
{
}

CEmfDevice::~CEmfDevice() = default;

QPaintEngine* CEmfDevice::paintEngine() const
{
    return m_engine.get();
}

QByteArray CEmfDevice::data() const
{
    return m_engine->isActive() ? QByteArray() : m_engine->data();
}

int CEmfDevice::metric(PaintDeviceMetric metric) const
{
    switch (metric) {
    case PdmWidth:
        return m_size.width();
    case PdmHeight:
        return m_size.height();
    case PdmWidthMM:
        return qRound(m_size.width() * 25.4 / m_dpi);
    case PdmHeightMM:
        return qRound(m_size.height() * 25.4 / m_dpi);
    case PdmDpiX:
    case PdmDpiY:
    case PdmPhysicalDpiX:
    case PdmPhysicalDpiY:
        return m_dpi;
    case PdmDepth:
        return 32;
    case PdmNumColors:
        return INT_MAX;
    case PdmDevicePixelRatio:
        return 1;
    case PdmDevicePixelRatioScaled:
        return int(devicePixelRatioFScale());
    default:
        return QPaintDevice::metric(metric);
    }
}
