/*
 * Paints the title-bar, dock-close and toolbar-extension glyphs with QPainter instead of loading
 * them, and reads bitmap files with the format fixed to BMP. StylePicture filters the kinds it
 * draws, then has draw paint the same 16-unit glyph at 1x and 2x and puts both pixmaps into one
 * QIcon. ReadBitmapFile turns off format detection so the reader uses only the BMP handler.
 */
#include "pictures.h"

#include <QImageReader>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace {

// One glyph on a 16 x 16 grid, painted at `scale` times that size.
QPixmap draw(QStyle::StandardPixmap kind, Qt::LayoutDirection direction, const QColor& colour, int scale)
{
    // The painter's scale below maps glyph coordinates 0..16 onto 16*scale pixels, so at scale 2
    // the point (4.5, 4.5) lands at pixel 9.
    QPixmap pm(16 * scale, 16 * scale);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(scale, scale);
    // Square caps and miter joins keep the ends and corners of the crosses and boxes sharp rather
    // than rounded.
    QPen pen(colour, 1.5, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    switch (kind) {
    case QStyle::SP_TitleBarCloseButton:
    case QStyle::SP_DockWidgetCloseButton:
        p.drawLine(QPointF(4.5, 4.5), QPointF(11.5, 11.5));
        p.drawLine(QPointF(11.5, 4.5), QPointF(4.5, 11.5));
        break;
    case QStyle::SP_TitleBarMinButton:
        p.drawLine(QPointF(4.5, 11.5), QPointF(11.5, 11.5));
        break;
    case QStyle::SP_TitleBarMaxButton:
        p.drawRect(QRectF(3.5, 3.5, 9, 9));
        // The extra line one unit below the box's top thickens that edge into a title bar.
        p.drawLine(QPointF(3.5, 4.5), QPointF(12.5, 4.5));
        break;
    case QStyle::SP_TitleBarNormalButton:
        p.drawRect(QRectF(3.5, 6.5, 6, 6));
        // Only the visible top and right edges of the window behind: up from (6.5, 6.5), across to
        // (12.5, 3.5), down and back to (9.5, 9.5).
        p.drawPolyline(QPolygonF({QPointF(6.5, 6.5), QPointF(6.5, 3.5), QPointF(12.5, 3.5),
                                  QPointF(12.5, 9.5), QPointF(9.5, 9.5)}));
        break;
    case QStyle::SP_TitleBarMenuButton:
        // A small window: the frame and its title bar.
        p.drawRect(QRectF(2.5, 3.5, 11, 9));
        p.fillRect(QRectF(2.5, 3.5, 11, 3), colour);
        break;
    case QStyle::SP_ToolBarHorizontalExtensionButton:
    case QStyle::SP_ToolBarVerticalExtensionButton: {
        // "»", pointing with the reading direction, or down for a vertical toolbar.
        QPainterPath chevrons;
        // Two chevrons starting at x 4 and 8.5, each 3.5 units wide, with its tip at y 8.
        for (double x : {4.0, 8.5}) {
            chevrons.moveTo(x, 4.5);
            chevrons.lineTo(x + 3.5, 8);
            chevrons.lineTo(x, 11.5);
        }
        if (kind == QStyle::SP_ToolBarVerticalExtensionButton) {
            // Translate then rotate maps (x, y) to (16 - y, x): the glyph stays in the square and
            // the tips point down.
            p.translate(16, 0);
            p.rotate(90);
        } else if (direction == Qt::RightToLeft) {
            // Maps x to 16 - x, so the chevrons point left.
            p.translate(16, 0);
            p.scale(-1, 1);
        }
        p.drawPath(chevrons);
        break;
    }
    // StylePicture passes only handled kinds, so this transparent pixmap is never returned.
    default:
        break;
    }
    return pm;
}

} // namespace

QIcon StylePicture(QStyle::StandardPixmap kind, Qt::LayoutDirection direction, const QColor& colour)
{
    switch (kind) {
    case QStyle::SP_TitleBarMenuButton:
    case QStyle::SP_TitleBarMinButton:
    case QStyle::SP_TitleBarMaxButton:
    case QStyle::SP_TitleBarCloseButton:
    case QStyle::SP_TitleBarNormalButton:
    case QStyle::SP_DockWidgetCloseButton:
    case QStyle::SP_ToolBarHorizontalExtensionButton:
    case QStyle::SP_ToolBarVerticalExtensionButton:
        break;
    default:
        return {};
    }
    QIcon icon;
    for (int scale : {1, 2})
        icon.addPixmap(draw(kind, direction, colour, scale));
    return icon;
}

QImage ReadBitmapFile(const QString& path)
{
    QImageReader reader(path, "BMP");
    reader.setAutoDetectImageFormat(false);
    return reader.read();
}
