/*
 * Supplies the colours and painted parts that the instrument controls share. The three colour
 * helpers derive from the widget's enabled state and the Active group of its palette. The two
 * painters draw onto the caller's QPainter and wrap their work in save() and restore(), so the
 * caller's pen, brush and render hints come back unchanged.
 */
#include "controlpaint.h"

#include <QConicalGradient>
#include <QLinearGradient>
#include <QPainter>
#include <QRadialGradient>
#include <QWidget>

namespace ControlPaint {

QColor Accent(const QWidget& widget)
{
    // Fixed colours that do not come from the palette; a disabled widget gets a darker fixed
    // shade.
    return widget.isEnabled() ? QColor(0xFF, 0xB4, 0x28) : QColor(0x80, 0x68, 0x40);
}

QColor Text(const QWidget& widget)
{
    // The Active group is read even for a disabled widget, so the greying comes only from the 0.4
    // alpha below and not from the style's disabled colours.
    const QColor text = widget.palette().color(QPalette::Active, QPalette::WindowText);
    if (widget.isEnabled())
        return text;
    QColor grey = text;
    grey.setAlphaF(0.4f);
    return grey;
}

QColor Scale(const QWidget& widget)
{
    QColor c = widget.palette().color(QPalette::Active, QPalette::WindowText);
    // Same base colour as Text, at 0.75 alpha when enabled and 0.3 when disabled, so scale marks
    // stay fainter than captions in both states.
    c.setAlphaF(widget.isEnabled() ? 0.75f : 0.3f);
    return c;
}

void FocusRing(QPainter& p, const QWidget& widget, const QRectF& rect, bool round)
{
    if (!widget.hasFocus())
        return;
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    // The highlight colour is lightened by 30% and drawn with a 2-pixel pen.
    QPen pen(widget.palette().color(QPalette::Active, QPalette::Highlight).lighter(130), 2.0);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    if (round)
        p.drawEllipse(rect);
    else
        p.drawRoundedRect(rect, 4, 4);
    p.restore();
}

void MetalDisc(QPainter& p, const QRectF& rect, bool enabled)
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    const QPointF c = rect.center();
    // The radius comes from the width only, so the rect is taken to be square.
    const double r = rect.width() / 2;

    // Bezel: light from the top left.
    QLinearGradient bezel(rect.topLeft(), rect.bottomRight());
    bezel.setColorAt(0.0, enabled ? QColor(0x9A, 0x9E, 0xA4) : QColor(0x60, 0x60, 0x60));
    bezel.setColorAt(0.5, enabled ? QColor(0x3A, 0x3D, 0x42) : QColor(0x38, 0x38, 0x38));
    bezel.setColorAt(1.0, QColor(0x10, 0x10, 0x12));
    p.setPen(QPen(QColor(0, 0, 0), 1.0));
    p.setBrush(bezel);
    p.drawEllipse(rect);

    // Cap: brushed metal, a conical sheen over a dark base.
    const double capR = r * 0.82;
    // The cap's radius is 82% of the bezel's, and the cap is centred, so the outer 18% shows as a
    // bezel ring.
    const QRectF cap(c.x() - capR, c.y() - capR, 2 * capR, 2 * capR);
    // Light and dark alternate at every eighth of the circle from a 45-degree start, giving four
    // bands of each; stops 0.0 and 1.0 are both light, so the seam shows no step.
    QConicalGradient sheen(c, 45);
    const QColor dark = enabled ? QColor(0x2A, 0x2C, 0x30) : QColor(0x30, 0x30, 0x30);
    const QColor light = enabled ? QColor(0x6E, 0x73, 0x7A) : QColor(0x48, 0x48, 0x48);
    sheen.setColorAt(0.0, light);
    sheen.setColorAt(0.125, dark);
    sheen.setColorAt(0.25, light);
    sheen.setColorAt(0.375, dark);
    sheen.setColorAt(0.5, light);
    sheen.setColorAt(0.625, dark);
    sheen.setColorAt(0.75, light);
    sheen.setColorAt(0.875, dark);
    sheen.setColorAt(1.0, light);
    p.setPen(QPen(QColor(0x0A, 0x0A, 0x0A), 1.0));
    p.setBrush(sheen);
    p.drawEllipse(cap);
    // A soft dome over the sheen.
    QRadialGradient dome(c - QPointF(capR * 0.3, capR * 0.35), capR * 1.3);
    // The radial centre sits 30% and 35% of the cap radius up and left of the middle, with a
    // radius of 1.3 caps, so the highlight lies top left and the cap darkens towards the bottom
    // right.
    dome.setColorAt(0.0, QColor(255, 255, 255, enabled ? 50 : 20));
    dome.setColorAt(1.0, QColor(0, 0, 0, 70));
    p.setPen(Qt::NoPen);
    p.setBrush(dome);
    p.drawEllipse(cap);
    p.restore();
}

} // namespace ControlPaint
