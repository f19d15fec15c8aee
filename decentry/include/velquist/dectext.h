#pragma once

#include "velquist_global.h"

#include <QColor>
#include <QFont>
#include <QList>
#include <QString>
#include <QVariant>
#include <QWidget>

#include <memory>

class QLineEdit;
class QTimer;

namespace Velquist {
class SpinButton;
class SpinRepeat;
} // namespace Velquist

// A one-line box that edits a fixed-point decimal number, optionally with a pair of
// spin buttons at its right edge. The value is a 32-bit integer in units of
// 10^-DecimalPlaces: 1234 with two decimal places reads 12.34. Properties keep the
// names and defaults under which containers store them.
class VELQUIST_EXPORT DecText : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(int Value READ value WRITE setValue NOTIFY Change)
    Q_PROPERTY(QString Text READ text WRITE setTextProperty STORED false)
    Q_PROPERTY(QColor BackColor READ backColor WRITE setBackColor)
    Q_PROPERTY(QColor ForeColor READ foreColor WRITE setForeColor)
    Q_PROPERTY(bool Enabled READ isBoxEnabled WRITE setBoxEnabled)
    Q_PROPERTY(QFont Font READ boxFont WRITE setBoxFont)
    Q_PROPERTY(int BorderStyle READ borderStyle WRITE setBorderStyle)
    Q_PROPERTY(int Alignment READ alignment WRITE setAlignment)
    Q_PROPERTY(QString ToolTipText READ toolTipText WRITE setToolTipText)
    Q_PROPERTY(int DecimalPlaces READ decimalPlaces WRITE setDecimalPlaces)
    Q_PROPERTY(int MaxValue READ maxValue WRITE setMaxValue)
    Q_PROPERTY(int MinValue READ minValue WRITE setMinValue)
    Q_PROPERTY(int MousePointer READ mousePointer WRITE setMousePointer)
    Q_PROPERTY(int Spin READ spin WRITE setSpin)
    Q_PROPERTY(int SpinDelay READ spinDelay WRITE setSpinDelay)
    Q_PROPERTY(int SpinSpeed READ spinSpeed WRITE setSpinSpeed)
    Q_PROPERTY(int SpinchangeValue READ spinChangeValue WRITE setSpinChangeValue)
    Q_PROPERTY(int Divisor READ divisor WRITE setDivisorProperty STORED false)

public:
    // The class identifier containers create the control by.
    static constexpr const char* ClassId = "{C2055063-9AC1-45FA-8B0C-D4FAD5DED974}";

    // Results of the property accesses that are refused at run time or design time.
    enum class Error
    {
        None = 0,
        SetNotSupportedAtRunTime = 382,
        SetNotPermitted = 387,
        GetNotSupportedAtRunTime = 393,
    };
    Q_ENUM(Error)
    static QString errorText(Error error);

    // One stored property; a bag lists them in the order they are written.
    struct StoredProperty
    {
        QString name;
        QVariant value;
    };
    using PropertyBag = QList<StoredProperty>;

    explicit DecText(QWidget* parent = nullptr);
    ~DecText() override;

    // The text separating whole and decimal digits, shared by every instance in the
    // process; re-read from the user's locale whenever an instance is created.
    static QString decimalSeparator();

    // Design time lets `Text` be read and written; run time (the default) refuses it.
    bool isDesignTime() const { return m_designTime; }
    void setDesignTime(bool designTime) { m_designTime = designTime; }

    int value() const { return m_value; }
    void setValue(int value);

    // Design time: FormatValue(Value). Run time: empty, and lastError() is 393.
    QString text() const;
    // Design time: a valid text sets Value. Run time: refused with 382.
    Error setText(const QString& text);

    QColor backColor() const { return m_backColor; }
    void setBackColor(const QColor& colour);
    QColor foreColor() const { return m_foreColor; }
    void setForeColor(const QColor& colour);
    bool isBoxEnabled() const { return m_boxEnabled; }
    void setBoxEnabled(bool enabled);
    QFont boxFont() const;
    void setBoxFont(const QFont& font);
    int borderStyle() const { return m_borderStyle; }
    void setBorderStyle(int style);
    int alignment() const { return m_alignment; }
    void setAlignment(int alignment);
    QString toolTipText() const { return m_toolTipText; }
    void setToolTipText(const QString& text);
    int decimalPlaces() const { return m_decimalPlaces; }
    void setDecimalPlaces(int places);
    int maxValue() const { return m_maxValue; }
    void setMaxValue(int value);
    int minValue() const { return m_minValue; }
    void setMinValue(int value);
    int mousePointer() const { return m_mousePointer; }
    void setMousePointer(int pointer);
    int spin() const { return m_spin; }
    void setSpin(int spin);
    int spinDelay() const { return m_spinDelay; }
    void setSpinDelay(int ms) { m_spinDelay = ms; }
    int spinSpeed() const { return m_spinSpeed; }
    void setSpinSpeed(int ms) { m_spinSpeed = ms; }
    int spinChangeValue() const { return m_spinChangeValue; }
    void setSpinChangeValue(int step) { m_spinChangeValue = step; }

    // 10^DecimalPlaces; read-only (382 at run time, 387 at design time).
    int divisor() const;
    Error setDivisor(int divisor);

    // The result of the last access to `Text` or `Divisor`.
    Error lastError() const { return m_lastError; }

    // Text to value: the digits after the separator cut to DecimalPlaces, padded with
    // zeros, read as an integer in the user's locale; 0 when that cannot be read.
    int ParseText(const QString& text) const;
    // Value to text: exactly DecimalPlaces decimals with the process's separator.
    QString FormatValue(int value) const;
    // Numeric in the user's locale, and ParseText of it within MinValue..MaxValue.
    bool IsValidText(const QString& text) const;

    // The stored properties in the order of the property table, leaving out those
    // equal to their defaults.
    PropertyBag saveProperties() const;
    // Applies every stored property (missing ones take their defaults) in load order,
    // then shows the value.
    void loadProperties(const PropertyBag& bag);

    // True between a press of a spin button and its release. A spin also ends when the
    // window is blocked by a modal dialog, the box is hidden or disabled, or the pointer
    // moves over the button with no button held: a release that went elsewhere must not
    // leave it running.
    bool isSpinning() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

public slots:
    void Refresh();

signals:
    // A valid new text has set Value (every keystroke that leaves a valid text).
    void Change();
    // The user's entry is taken: Enter or leaving the box after typing a valid text, or a
    // spin step that moved Value. A container that checks an entry against other values
    // does it here rather than in the middle of typing.
    void Commit();
    // Enter or leaving the box after typing a text the box cannot accept (not a number, or
    // outside MinValue..MaxValue); the box shows Value again.
    void InvalidEntry();

protected:
    bool event(QEvent* event) override;
    void changeEvent(QEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void setTextProperty(const QString& text) { setText(text); }
    void setDivisorProperty(int divisor) { setDivisor(divisor); }
    void onTextChanged(const QString& text);
    void showValue();
    void showText(const QString& text);
    // Enter or leaving the box: Commit or InvalidEntry for what the user typed.
    void takeEntry();
    void applyColours();
    void layOut();
    int twipsToPixels(int twips) const;
    void spinPressed(Velquist::SpinButton* button);
    void spinReleased(Velquist::SpinButton* button);
    void spinDoubleClicked(Velquist::SpinButton* button);
    void spinTimeout();
    void spinStep(Velquist::SpinButton* button);
    void scheduleSpin();
    void stopSpin();

    QLineEdit* m_box = nullptr;
    Velquist::SpinButton* m_up = nullptr;
    Velquist::SpinButton* m_down = nullptr;
    Velquist::SpinButton* m_spinning = nullptr;
    QTimer* m_spinTimer = nullptr;
    std::unique_ptr<Velquist::SpinRepeat> m_spinRepeat;

    int m_value = 0;
    QColor m_backColor = QColor(0xFF, 0xFF, 0xFF);
    QColor m_foreColor = QColor(0, 0, 0);
    bool m_boxEnabled = true;
    int m_borderStyle = 1;
    int m_alignment = 0;
    QString m_toolTipText;
    int m_decimalPlaces = 2;
    int m_maxValue = 2147483647;
    int m_minValue = -2147483647 - 1;
    int m_mousePointer = 0;
    int m_spin = 1;
    int m_spinDelay = 200;
    int m_spinSpeed = 100;
    int m_spinChangeValue = 1;

    bool m_designTime = false;
    bool m_handlingChange = false;
    // Set while the box writes its own text; m_typed: the text has been typed since.
    bool m_showing = false;
    bool m_typed = false;
    mutable Error m_lastError = Error::None;
};
