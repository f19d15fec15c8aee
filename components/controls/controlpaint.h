#pragma once

#include <QColor>
#include <QPalette>

class QPainter;
class QRectF;
class QWidget;

// What every instrument control draws alike: the highlight of the active choice, the focus
// ring and the metal of knobs and levers, so that a panel of them looks of one make.
namespace ControlPaint {

// The lit colour of the chosen position or side (an amber lamp), dimmed when disabled.
QColor Accent(const QWidget& widget);
// Caption text: the palette's window text, greyed when disabled.
QColor Text(const QWidget& widget);
// Scale marks and inactive labels.
QColor Scale(const QWidget& widget);

// A ring around `rect` (an ellipse when `round`, else a rounded box) in the palette's
// highlight colour, drawn only when the widget has the keyboard focus.
void FocusRing(QPainter& p, const QWidget& widget, const QRectF& rect, bool round);

// A round metal body: a dark bezel with a light edge on top and a brushed cap; greyed when
// disabled.
void MetalDisc(QPainter& p, const QRectF& rect, bool enabled);

} // namespace ControlPaint
