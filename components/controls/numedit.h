#pragma once

#include "numtext.h"

#include <QColor>
#include <QLineEdit>

#include <functional>

class QTimer;

// A one-line number box of an instrument front panel: a value with a fixed number of
// decimals and the locale's decimal separator, or a time hh:mm:ss kept as a fraction of a
// day. Typing keeps to the box's form (see NumTextAllowed); the value is taken when the box
// loses the focus or on Enter, and an entry that cannot be taken restores the text and goes
// to the caller's handler or, without one, to the box's own short error display.
class CNumEdit : public QLineEdit
{
    Q_OBJECT
    Q_PROPERTY(double value READ value WRITE setValue)

public:
    enum class Mode
    {
        Number,
        Time
    };
    using InvalidEntryHandler = std::function<void(const QString& text)>;

    // The text colour of a read-only box (the digital panel's grey).
    static QColor readOnlyTextColour() { return QColor(0x50, 0x50, 0x50); }

    explicit CNumEdit(QWidget* parent = nullptr);

    double value() const { return m_value; }
    // Shows the value (rounded as the box keeps it) and never reports.
    void setValue(double value);

    int decimals() const { return m_form.decimals; }
    void setDecimals(int decimals);
    bool negativeAllowed() const { return m_form.negativeAllowed; }
    void setNegativeAllowed(bool allowed);
    double minimum() const { return m_min; }
    double maximum() const { return m_max; }
    // The numbers an entry may have; a time's bound is maxHours().
    void setRange(double min, double max);

    Mode mode() const { return m_form.kind == NumTextForm::Kind::Time ? Mode::Time : Mode::Number; }
    void setMode(Mode mode);
    bool isTimeFormat() const { return mode() == Mode::Time; }
    void setTimeFormat(bool on) { setMode(on ? Mode::Time : Mode::Number); }
    // The largest hour a time entry may have (a duration may pass 23); 99 unless set.
    int maxHours() const { return m_form.maxHours; }
    void setMaxHours(int hours);

    // The separator in use: the default locale's at construction, "." when it gives none.
    QChar decimalSeparator() const { return m_form.separator; }

    QColor textColour() const { return m_text; }
    void setTextColour(const QColor& colour);
    QColor backgroundColour() const { return m_background; }
    void setBackgroundColour(const QColor& colour);

    // Called with the refused text instead of the box's own error display.
    void setInvalidEntryHandler(InvalidEntryHandler handler) { m_invalidEntry = std::move(handler); }
    // Whether the box's own error display (a red frame and a tool tip) is up.
    bool isShowingError() const { return m_showingError; }

signals:
    // A value the user entered, when it differs from the one before.
    void valueChanged(double value);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    friend class NumEditValidator;
    void commit();
    void refuse(const QString& text);
    void showValue();
    void applyColours();
    QString errorText() const;

    NumTextForm m_form;
    double m_value = 0.0;
    double m_min = -1e12;
    double m_max = 1e12;
    QColor m_text;
    QColor m_background;
    InvalidEntryHandler m_invalidEntry;
    // The text as it stood after the last accepted change, so that an edit can be told apart.
    QString m_accepted;
    // Typed since the value was last taken or set: Enter and a focus loss after it take it once.
    bool m_edited = false;
    bool m_showing = false; // the box is putting up its value, not taking an edit
    bool m_showingError = false;
    QTimer* m_errorTimer = nullptr;
};
