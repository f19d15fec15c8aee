#pragma once

#include <QDialog>

class QLabel;

// The caption-less box that says a scope file is being loaded or saved while the work
// holds the GUI thread.
class CDlgSaving : public QDialog
{
    Q_OBJECT

public:
    static constexpr int kTemplate = 200;

    explicit CDlgSaving(QWidget* parent = nullptr);

    // Shows `text` centred over the screen and has it painted before returning, since the
    // caller's work blocks the event loop. Line breaks may be written "\r\n".
    void ShowText(const QString& text);
    // The text as given to ShowText.
    QString text() const { return m_text; }
    QLabel* label() const { return m_label; }
    // True while ShowText lets events through to get the box painted.
    bool isPainting() const { return m_painting; }

private:
    QString m_text;
    QLabel* m_label;
    bool m_painting = false;
};
