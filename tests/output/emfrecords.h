/*
 * Reads back the files the writer produces. parse cuts the bytes into records by each record's
 * size field, header decodes the first record, and play walks the records in order. Playback keeps
 * a single Drawing as the current state; each drawing record copies it, so a test calls ofType and
 * sees exactly what that drawing was drawn with. Handles are tracked as a map of live objects plus
 * one selected slot per kind. Every misuse is appended to errors instead of stopping playback.
 * Offsets in this reader are into the payload, 8 less than offsets counted from the record start.
 */
#pragma once

// A reader of the metafiles our writer makes, for the tests: splits the bytes into records
// and plays them back the way a viewer keeps its state, so a test sees each drawing with
// the pen, brush, font, text colour and clip in force, and every misuse of a handle.

#include <QByteArray>
#include <QImage>
#include <QPolygon>
#include <QRect>
#include <QString>
#include <QStringList>
#include <QtEndian>

#include <map>
#include <optional>
#include <vector>

namespace emf {

// Only these record types are understood; play reports any other type as unknown.
enum Type : quint32
{
    Header = 1,
    Polygon = 3,
    Polyline = 4,
    PolyPolygon = 8,
    Eof = 14,
    SetBkMode = 18,
    SetPolyFillMode = 19,
    SetTextAlign = 22,
    SetTextColor = 24,
    IntersectClipRect = 30,
    SelectObject = 37,
    CreateBrushIndirect = 39,
    DeleteObject = 40,
    ExtSelectClipRgn = 75,
    StretchDiBits = 81,
    ExtCreateFontIndirectW = 82,
    ExtTextOutW = 84,
    Polygon16 = 86,
    Polyline16 = 87,
    PolyPolygon16 = 91,
    ExtCreatePen = 95,
};

// A record: its type and what follows the type and size.
struct Record
{
    quint32 type = 0;
    // The payload leaves out the 8-byte type and size, so the reader's offsets are 8 less than
    // offsets from the record start.
    QByteArray payload;
    // Little-endian fields by offset into the payload; reading past its end gives 0 and
    // marks the record short.
    mutable bool overrun = false;
    template <typename T> T field(int at) const
    {
        // The sum is taken in qsizetype so it cannot wrap. A negative offset also counts as an
        // overrun; an offset field of 0 minus 8 is one example.
        if (at < 0 || qsizetype(at) + qsizetype(sizeof(T)) > payload.size()) {
            overrun = true;
            return T(0);
        }
        return qFromLittleEndian<T>(payload.constData() + at);
    }
    quint32 u32(int at) const { return field<quint32>(at); }
    qint32 i32(int at) const { return field<qint32>(at); }
    qint16 i16(int at) const { return field<qint16>(at); }
    quint16 u16(int at) const { return field<quint16>(at); }
    quint8 u8(int at) const { return field<quint8>(at); }
    // Inclusive-inclusive.
    QRect rect(int at) const
    {
        // The record stores left, top, right, bottom with right and bottom inside the rectangle,
        // which QRect built from two points keeps.
        return QRect(QPoint(i32(at), i32(at + 4)), QPoint(i32(at + 8), i32(at + 12)));
    }
    QString utf16(int at, int chars) const
    {
        QString s;
        // Code units are appended one by one, so any NULs counted in chars stay in the string.
        for (int i = 0; i < chars; ++i)
            s.append(QChar(u16(at + 2 * i)));
        return s;
    }
};

struct File
{
    std::vector<Record> records;
    QString error; // empty when every byte was read as a record
};

// On the first malformed record, parse stops and returns the records read so far with an error; an
// empty input gives no records and no error.
inline File parse(const QByteArray& data)
{
    File f;
    qsizetype at = 0;
    while (at < data.size()) {
        if (data.size() - at < 8) {
            f.error = QStringLiteral("stray bytes at %1").arg(at);
            return f;
        }
        // The first 8 bytes are wrapped in a Record so the type and size reads go through the same
        // bounds check.
        const Record head{0, data.mid(at, 8)};
        const quint32 type = head.u32(0), size = head.u32(4);
        // A size must cover at least the type and size, be a multiple of 4 and fit in the bytes
        // left. Example: with 12 bytes left, a size of 16 is rejected.
        if (size < 8 || size % 4 != 0 || size > quint32(data.size() - at)) {
            f.error = QStringLiteral("record %1 at %2 has size %3").arg(type).arg(at).arg(size);
            return f;
        }
        f.records.push_back({type, data.mid(at + 8, size - 8)});
        at += size;
    }
    return f;
}

struct HeaderInfo
{
    QRect bounds, frame;
    quint32 signature = 0, version = 0, bytes = 0, records = 0;
    quint16 handles = 0;
    QString description; // with its NULs
    quint32 descriptionOffset = 0;
    QSize device, millimetres, micrometres;
};

// All offsets are payload offsets. The description offset in the record counts from the record
// start, so 108 is read at 100.
inline HeaderInfo header(const Record& r)
{
    HeaderInfo h;
    h.bounds = r.rect(0);
    h.frame = r.rect(16);
    h.signature = r.u32(32);
    h.version = r.u32(36);
    h.bytes = r.u32(40);
    h.records = r.u32(44);
    h.handles = r.u16(48);
    const quint32 chars = r.u32(52);
    h.descriptionOffset = r.u32(56);
    h.description = r.utf16(int(h.descriptionOffset) - 8, int(chars));
    h.device = QSize(r.i32(64), r.i32(68));
    h.millimetres = QSize(r.i32(72), r.i32(76));
    h.micrometres = QSize(r.i32(92), r.i32(96));
    return h;
}

struct Pen
{
    // lineStyle keeps the low four bits, and geometric tests bit 16.
    quint32 style = 0; // with the cosmetic or geometric kind, caps and joins
    quint32 width = 0;
    QRgb colour = 0;
    quint32 lineStyle() const { return style & 0xF; }
    bool geometric() const { return style & 0x10000; }
};

struct Brush
{
    // The fields are filled from the record in a different order from their declaration; see
    // CreateBrushIndirect in play.
    quint32 style = 0, hatch = 0;
    QRgb colour = 0;
};

struct Font
{
    qint32 height = 0, escapement = 0, weight = 0;
    bool italic = false;
    QString face;
};

// One drawing record with what was in force when it came.
struct Drawing
{
    quint32 type = 0;
    QRect bounds;
    std::vector<QPolygon> polygons; // lines and shapes, one polygon each
    QString text;
    QPoint reference;
    // One advance per character, read only when the record gives an offset for them.
    std::vector<qint32> dx;
    QImage image;
    QRect dest;
    Pen pen;
    Brush brush;
    Font font;
    QRgb textColour = 0;
    quint32 fillMode = 0;
    // Empty when no clip is in force.
    std::optional<QRect> clip;
};

struct Playback
{
    std::vector<Drawing> drawings;
    QStringList errors;
    // These two keep only the last value set.
    quint32 bkMode = 0, textAlign = 0;
    int created = 0;
    int aliveAtEnd = 0;
    quint32 highestHandle = 0;

    // Pointers into drawings, in drawing order, because the outer loop runs over the drawings;
    // they stay valid while this Playback lives. A type listed twice yields each matching drawing
    // twice.
    std::vector<const Drawing*> ofType(std::initializer_list<quint32> types) const
    {
        std::vector<const Drawing*> out;
        for (const Drawing& d : drawings)
            for (const quint32 t : types)
                if (d.type == t)
                    out.push_back(&d);
        return out;
    }
};

// The lowest byte is red, then green, then blue. Example: 0x0000FF gives qRgb(255, 0, 0).
inline QRgb ColourRef(quint32 ref)
{
    return qRgb(int(ref & 0xFF), int((ref >> 8) & 0xFF), int((ref >> 16) & 0xFF));
}

// Small points are two 16-bit values taking 4 bytes; large ones are two 32-bit values taking 8.
// The loop stops after the first read past the end, so an oversized count cannot run on.
inline QPolygon readPoints(const Record& r, int at, int count, bool small)
{
    QPolygon p;
    for (int i = 0; i < count && !r.overrun; ++i)
        p.append(small ? QPoint(r.i16(at + 4 * i), r.i16(at + 4 * i + 2))
                       : QPoint(r.i32(at + 8 * i), r.i32(at + 8 * i + 4)));
    return p;
}

// Plays the records back, checking each handle as a strict player would: created in a
// free slot below the header's count, selected and deleted only while alive, never
// deleted while selected.
inline Playback play(const File& file)
{
    Playback out;
    enum Kind
    {
        PenKind,
        BrushKind,
        FontKind
    };
    struct Object
    {
        Kind kind;
        Pen pen;
        Brush brush;
        Font font;
    };
    std::map<quint32, Object> alive;
    // Indexed by Kind; each slot holds the handle selected for that kind, or nothing after a stock
    // object.
    std::optional<quint32> selected[3];
    Drawing state;
    // The starting pen and brush match the ones restored when stock objects 7 and 0 are selected.
    state.pen = {0, 1, qRgb(0, 0, 0)};
    state.brush = {0, 0, qRgb(255, 255, 255)};
    // Without a header the count stays 0, so every later creation is reported.
    quint32 handles = 0;
    const auto fail = [&](const QString& e) { out.errors.append(e); };
    if (file.records.empty() || file.records.front().type != Header)
        fail(QStringLiteral("no header first"));
    else
        handles = header(file.records.front()).handles;
    for (size_t i = 0; i < file.records.size(); ++i) {
        const Record& r = file.records[i];
        // A bad handle is reported but still stored, so later selects and deletes of it are judged
        // as if it were live.
        const auto create = [&](Object o) {
            const quint32 h = r.u32(0);
            if (h == 0 || h >= handles || alive.count(h))
                fail(QStringLiteral("record %1 creates in handle %2").arg(i).arg(h));
            out.highestHandle = std::max(out.highestHandle, h);
            alive[h] = o;
            ++out.created;
        };
        // The copy is taken before the switch, so a drawing sees the state left by earlier
        // records. State-setting cases continue, so they push no drawing.
        Drawing d = state;
        d.type = r.type;
        switch (r.type) {
        case Header:
            if (i != 0)
                fail(QStringLiteral("second header"));
            continue;
        case Eof:
            if (i + 1 != file.records.size())
                fail(QStringLiteral("end of file before the last record"));
            continue;
        case SetBkMode:
            out.bkMode = r.u32(0);
            continue;
        case SetTextAlign:
            out.textAlign = r.u32(0);
            continue;
        case SetTextColor:
            state.textColour = ColourRef(r.u32(0));
            continue;
        case SetPolyFillMode:
            state.fillMode = r.u32(0);
            continue;
        case IntersectClipRect: {
            // Right and bottom lie outside.
            const QRect c(QPoint(r.i32(0), r.i32(4)), QPoint(r.i32(8) - 1, r.i32(12) - 1));
            state.clip = state.clip ? (*state.clip & c) : c;
            continue;
        }
        case ExtSelectClipRgn:
            // Only the form this reader treats as a reset is accepted; anything else is reported,
            // and the clip is cleared either way.
            if (r.u32(0) != 0 || r.u32(4) != 5)
                fail(QStringLiteral("clip region other than a reset"));
            state.clip.reset();
            continue;
        case ExtCreatePen:
            create({PenKind, {r.u32(20), r.u32(24), ColourRef(r.u32(32))}, {}, {}});
            continue;
        case CreateBrushIndirect:
            // The style is at 4, the colour at 8 and the hatch at 12, so the brace order (style,
            // hatch, colour) reads 12 before 8.
            create({BrushKind, {}, {r.u32(4), r.u32(12), ColourRef(r.u32(8))}, {}});
            continue;
        case ExtCreateFontIndirectW: {
            Font f{r.i32(4), r.i32(12), r.i32(20), r.u8(24) != 0, {}};
            // The face holds at most 32 code units and ends at the first NUL.
            for (int c = 0; c < 32 && r.u16(32 + 2 * c); ++c)
                f.face.append(QChar(r.u16(32 + 2 * c)));
            create({FontKind, {}, {}, f});
            continue;
        }
        case SelectObject: {
            const quint32 h = r.u32(0);
            // A set high bit marks a stock object, picked by the low byte. Selecting one empties
            // that kind's slot, so the handle selected before it may then be deleted.
            if (h & 0x80000000) {
                switch (h & 0xFF) {
                case 0:
                    state.brush = {0, 0, qRgb(255, 255, 255)}, selected[BrushKind].reset();
                    break;
                case 5:
                    state.brush = {1, 0, 0}, selected[BrushKind].reset();
                    break;
                case 7:
                    state.pen = {0, 1, qRgb(0, 0, 0)}, selected[PenKind].reset();
                    break;
                case 8:
                    state.pen = {5, 0, 0}, selected[PenKind].reset();
                    break;
                case 13:
                    state.font = {}, selected[FontKind].reset();
                    break;
                default:
                    fail(QStringLiteral("unexpected stock object %1").arg(h & 0xFF));
                }
            } else if (!alive.count(h)) {
                fail(QStringLiteral("record %1 selects dead handle %2").arg(i).arg(h));
            } else {
                const Object& o = alive[h];
                selected[o.kind] = h;
                if (o.kind == PenKind)
                    state.pen = o.pen;
                else if (o.kind == BrushKind)
                    state.brush = o.brush;
                else
                    state.font = o.font;
            }
            continue;
        }
        case DeleteObject: {
            const quint32 h = r.u32(0);
            // A dead handle and a selected handle are both reported; the entry is erased in every
            // case.
            if (!alive.count(h))
                fail(QStringLiteral("record %1 deletes dead handle %2").arg(i).arg(h));
            else if (selected[alive[h].kind] == h)
                fail(QStringLiteral("record %1 deletes selected handle %2").arg(i).arg(h));
            alive.erase(h);
            continue;
        }
        case Polyline16:
        case Polygon16:
        case Polyline:
        case Polygon: {
            const bool small = r.type == Polyline16 || r.type == Polygon16;
            // The point count is at 16 and the points start at 20; the bounds are read after the
            // switch.
            d.polygons.push_back(readPoints(r, 20, int(r.u32(16)), small));
            break;
        }
        case PolyPolygon16:
        case PolyPolygon: {
            const bool small = r.type == PolyPolygon16;
            const int polys = int(r.u32(16));
            // The per-polygon counts start at 24, and the points follow them. Example: two 16-bit
            // polygons of 5 points each have counts at 24 and 28, points at 32 and at 32 + 20 =
            // 52.
            int at = 24 + 4 * polys;
            for (int k = 0; k < polys; ++k) {
                const int n = int(r.u32(24 + 4 * k));
                d.polygons.push_back(readPoints(r, at, n, small));
                at += n * (small ? 4 : 8);
            }
            break;
        }
        case ExtTextOutW: {
            d.reference = QPoint(r.i32(28), r.i32(32));
            const int chars = int(r.u32(36));
            // The text and advance offsets count from the record start, hence the 8 subtracted; an
            // advance offset of 0 becomes negative and no advances are read.
            d.text = r.utf16(int(r.u32(40)) - 8, chars);
            const int dxAt = int(r.u32(64)) - 8;
            for (int c = 0; dxAt >= 0 && c < chars; ++c)
                d.dx.push_back(r.i32(dxAt + 4 * c));
            break;
        }
        case StretchDiBits: {
            // The destination's x and y are at 16 and 20, and its width and height at 64 and 68,
            // matching QRect's x, y, width, height form.
            d.dest = QRect(r.i32(16), r.i32(20), r.i32(64), r.i32(68));
            const int bmi = int(r.u32(40)) - 8, bits = int(r.u32(48)) - 8;
            const int w = r.i32(bmi + 4), h = r.i32(bmi + 8);
            // Only 32-bit bitmaps with a positive height, which are stored bottom-up, are decoded.
            if (r.u16(bmi + 14) != 32 || h <= 0) {
                fail(QStringLiteral("bitmap other than 32-bit bottom-up"));
                break;
            }
            d.image = QImage(w, h, QImage::Format_RGB32);
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x) {
                    // Image row y comes from stored row h - 1 - y, and each pixel is stored blue,
                    // green, red. Example: in a 2x2 bitmap, the top row is read from the second
                    // stored row.
                    const int at = bits + ((h - 1 - y) * w + x) * 4;
                    d.image.setPixel(
                        x, y,
                        qRgb(quint8(r.payload[at + 2]), quint8(r.payload[at + 1]), quint8(r.payload[at])));
                }
            break;
        }
        default:
            fail(QStringLiteral("unknown record %1").arg(r.type));
            continue;
        }
        // Every drawing record begins with its bounds.
        d.bounds = r.rect(0);
        out.drawings.push_back(d);
    }
    // This runs after playback because the overrun flags are set by the reads during it.
    for (size_t i = 0; i < file.records.size(); ++i)
        if (file.records[i].overrun)
            fail(QStringLiteral("record %1 is shorter than its fields").arg(i));
    if (file.records.empty() || file.records.back().type != Eof)
        fail(QStringLiteral("no end-of-file record last"));
    // Objects never deleted; the handle test expects none.
    out.aliveAtEnd = int(alive.size());
    return out;
}

} // namespace emf
