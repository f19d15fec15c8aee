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
// The longest texts the panels' boxes take: a bit parameter, an IP node address with a port.
inline constexpr const char* kLongestParameter = "#00.000.00";
inline constexpr const char* kLongestNode = "(000.000.000.000:00000)";

// A line edit framed so that it shows on the black panel, its text in `text`, and never
// narrower than `longest` needs.
void FrameOnBlack(QLineEdit* edit, const QColor& text = Qt::white, const char* longest = kLongestParameter);
// The width a framed box needs to show `text` whole.
int FramedWidth(const QLineEdit* edit, const QString& text);

} // namespace PanelLook
