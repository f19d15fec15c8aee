#pragma once

#include <QWidget>

// The base of the drawn instrument controls: repaints for the focus ring and the disabled
// look, re-measures on a font change, and lets a control drop a press or drag that can no
// longer be finished.
class CInstrumentControl : public QWidget
{
    Q_OBJECT

public:
    using QWidget::QWidget;

protected:
    enum class Interruption
    {
        FocusLost,
        Disabled,
    };
    // A gesture in progress will not be finished; by default there is none to drop.
    virtual void interrupt(Interruption) {}

    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void changeEvent(QEvent* event) override;
};
