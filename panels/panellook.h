#pragma once

#include <QColor>
#include <QPalette>

class QLabel;
class QLineEdit;
class QString;
class QWidget;

// The look the instrument panels share: white on black, like a drive's front panel.
namespace PanelLook {

QPalette Palette(const QPalette& base);
// A caption at the left of its row.
QLabel* Caption(const QString& text, QWidget* parent);
// A line edit framed so that it shows on the black panel, its text in `text`.
void FrameOnBlack(QLineEdit* edit, const QColor& text = Qt::white);

} // namespace PanelLook
