#include "panellook.h"

#include <QLabel>
#include <QLineEdit>

namespace PanelLook {

QPalette Palette(const QPalette& base)
{
    QPalette p = base;
    const QColor black(0, 0, 0);
    const QColor white(0xFF, 0xFF, 0xFF);
    p.setColor(QPalette::Window, black);
    p.setColor(QPalette::WindowText, white);
    p.setColor(QPalette::Base, black);
    p.setColor(QPalette::Text, white);
    p.setColor(QPalette::Button, QColor(0x2A, 0x2A, 0x2C));
    p.setColor(QPalette::ButtonText, white);
    p.setColor(QPalette::Light, QColor(0x60, 0x60, 0x64));
    p.setColor(QPalette::Midlight, QColor(0x48, 0x48, 0x4C));
    p.setColor(QPalette::Mid, QColor(0x38, 0x38, 0x3C));
    p.setColor(QPalette::Dark, QColor(0x20, 0x20, 0x22));
    p.setColor(QPalette::Disabled, QPalette::WindowText, QColor(0x70, 0x70, 0x70));
    p.setColor(QPalette::Disabled, QPalette::Text, QColor(0x70, 0x70, 0x70));
    p.setColor(QPalette::Disabled, QPalette::ButtonText, QColor(0x70, 0x70, 0x70));
    return p;
}

QLabel* Caption(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    return label;
}

int FramedWidth(const QLineEdit* edit, const QString& text)
{
    // The frame's border and padding (1 + 3 a side), the line edit's own margin (2 a side)
    // and room for the cursor.
    return edit->fontMetrics().horizontalAdvance(text) + 2 * (1 + 3 + 2) + 2;
}

void FrameOnBlack(QLineEdit* edit, const QColor& text, const char* longest)
{
    // The panel's width comes from its knobs and its longest texts; the boxes take what the
    // row leaves them.
    edit->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    edit->setMinimumWidth(FramedWidth(edit, QString::fromLatin1(longest)));
    edit->setStyleSheet(QStringLiteral("QLineEdit { background: black; color: %1; border: 1px solid #5a5a5e;"
                                       " border-radius: 2px; padding: 1px 3px; }"
                                       " QLineEdit:focus { border-color: #2e86d8; }"
                                       " QLineEdit:disabled { color: #707070; border-color: #38383c; }")
                            .arg(text.name()));
}

} // namespace PanelLook
