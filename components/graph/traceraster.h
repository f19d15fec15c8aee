#pragma once

#include <QImage>
#include <QPointF>
#include <QRect>

// Draws one-pixel trace lines straight into the memory of a 32-bit image: the painter's
// general line drawing costs tens of nanoseconds a pixel, which at a full screen of dense
// traces is most of a frame. A point (x, y) lights the pixel (floor x, floor y).
class TraceRaster
{
public:
    // Formats it can write; others go through the painter.
    static bool supports(const QImage& image);

    // Nothing is drawn outside `clip` (device pixels).
    TraceRaster(QImage& image, const QRect& clip);

    void drawPolyline(const QPointF* points, qsizetype count, QRgb colour);

private:
    void drawLine(QPointF a, QPointF b);
    void fillColumn(int column, double top, double bottom);
    void put(int x, int y)
    {
        if (x >= m_clip.left() && x <= m_clip.right() && y >= m_clip.top() && y <= m_clip.bottom())
            reinterpret_cast<quint32*>(m_bits + qsizetype(y) * m_stride)[x] = m_pixel;
    }

    uchar* m_bits;
    qsizetype m_stride;
    QRect m_clip;
    quint32 m_pixel = 0;
};
