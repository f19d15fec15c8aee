#include "traceraster.h"

#include <algorithm>
#include <cmath>

bool TraceRaster::supports(const QImage& image)
{
    switch (image.format()) {
    case QImage::Format_RGB32:
    case QImage::Format_ARGB32:
    case QImage::Format_ARGB32_Premultiplied:
        return true;
    default:
        return false;
    }
}

TraceRaster::TraceRaster(QImage& image, const QRect& clip)
    : m_bits(image.bits()), m_stride(image.bytesPerLine()), m_clip(clip.intersected(image.rect()))
{
}

void TraceRaster::drawPolyline(const QPointF* points, qsizetype count, QRgb colour)
{
    // Opaque colours only, so the same word serves all three formats.
    m_pixel = 0xff000000u | (colour & 0x00ffffffu);
    if (count <= 0)
        return;
    // Successive points in one column cover one unbroken run of rows (the path is connected),
    // so each run is written once however often a decimated line zigzags through it.
    int column = int(std::floor(points[0].x()));
    double lo = points[0].y(), hi = lo;
    for (qsizetype i = 1; i < count; ++i) {
        const QPointF& p = points[i];
        if (int(std::floor(p.x())) == column) {
            lo = std::min(lo, p.y());
            hi = std::max(hi, p.y());
            continue;
        }
        const QPointF& q = points[i - 1];
        const int next = int(std::floor(p.x()));
        if (next == column + 1 || next == column - 1) {
            // Into the next column, as a dense line always goes: the segment's two parts meet
            // at the column edge, and each joins its column's run.
            const double edge = double(std::max(column, next));
            const double y = q.y() + (p.y() - q.y()) * (edge - q.x()) / (p.x() - q.x());
            fillColumn(column, std::min(lo, y), std::max(hi, y));
            lo = std::min(y, p.y());
            hi = std::max(y, p.y());
        } else {
            fillColumn(column, lo, hi);
            drawLine(q, p);
            lo = hi = p.y();
        }
        column = next;
    }
    fillColumn(column, lo, hi);
}

void TraceRaster::fillColumn(int column, double top, double bottom)
{
    if (column < m_clip.left() || column > m_clip.right())
        return;
    const int r0 = std::max(int(std::floor(top)), m_clip.top());
    const int r1 = std::min(int(std::floor(bottom)), m_clip.bottom());
    uchar* p = m_bits + qsizetype(r0) * m_stride + qsizetype(column) * 4;
    for (int r = r0; r <= r1; ++r, p += m_stride)
        *reinterpret_cast<quint32*>(p) = m_pixel;
}

void TraceRaster::drawLine(QPointF a, QPointF b)
{
    const double dx = b.x() - a.x(), dy = b.y() - a.y();
    const int column = int(std::floor(a.x()));
    if (column == int(std::floor(b.x()))) {
        fillColumn(column, std::min(a.y(), b.y()), std::max(a.y(), b.y()));
        return;
    }
    if (std::abs(dy) >= std::abs(dx)) {
        // Steep: one pixel a row, X taken where the row's centre line crosses the segment.
        if (a.y() > b.y())
            std::swap(a, b);
        const int r0 = std::max(int(std::floor(a.y())), m_clip.top());
        const int r1 = std::min(int(std::floor(b.y())), m_clip.bottom());
        const double slope = dy != 0.0 ? (b.x() - a.x()) / (b.y() - a.y()) : 0.0;
        const double lo = std::min(a.x(), b.x()), hi = std::max(a.x(), b.x());
        for (int r = r0; r <= r1; ++r) {
            const double y = std::clamp(r + 0.5, a.y(), b.y());
            put(int(std::floor(std::clamp(a.x() + (y - a.y()) * slope, lo, hi))), r);
        }
        return;
    }
    if (a.x() > b.x())
        std::swap(a, b);
    const int c0 = std::max(int(std::floor(a.x())), m_clip.left());
    const int c1 = std::min(int(std::floor(b.x())), m_clip.right());
    const double slope = (b.y() - a.y()) / (b.x() - a.x());
    const double lo = std::min(a.y(), b.y()), hi = std::max(a.y(), b.y());
    for (int c = c0; c <= c1; ++c) {
        const double x = std::clamp(c + 0.5, a.x(), b.x());
        put(c, int(std::floor(std::clamp(a.y() + (x - a.x()) * slope, lo, hi))));
    }
}
