/*
 * Holds an integer value and shows it in a line edit as a fixed-point decimal, value /
 * 10^DecimalPlaces, with optional up and down spin buttons beside it. Typed text flows through
 * onTextChanged, which keeps the value in step with any valid text and emits Change. Leaving the
 * box or pressing Return goes to takeEntry, which puts the formatted value back and emits Commit
 * or InvalidEntry. Held spin buttons step the value through SpinRepeat and a single-shot timer
 * that each step re-arms. Hiding, disabling or a blocking modal window ends the spin through
 * stopSpin. Properties are saved and loaded against a table of defaults, with Value set last.
 */
#include "velquist/dectext.h"

#include "dectextrules.h"
#include "spinbutton.h"
#include "spinrepeat.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLineEdit>
#include <QLocale>
#include <QScopedValueRollback>
#include <QTimer>

#include <algorithm>
#include <array>
#include <utility>

using Velquist::SpinButton;
using Velquist::SpinDirection;

namespace {

// Shared by every box in the process, like the regional setting it comes from.
QString& processSeparator()
{
    // A process-wide value: every box formats and parses with whatever the most recently built box
    // read.
    static QString separator = QStringLiteral(".");
    return separator;
}

// A new box re-reads the user's locale; a locale that gives no separator keeps the last one.
void readSeparator()
{
    const QString fromLocale = QLocale().decimalPoint();
    if (!fromLocale.isEmpty())
        processSeparator() = fromLocale;
}

qint64 nowMs()
{
    // Started on first use, so times count from the first call, not from process start.
    static QElapsedTimer clock;
    if (!clock.isValid())
        clock.start();
    return clock.elapsed();
}

// The stored properties in the order of the property table, with their defaults; an
// invalid default stands for the container's font.
struct StoredKey
{
    const char* name;
    // Saving writes a property only when it differs from this; loading sets this for any name the
    // bag lacks.
    QVariant defaultValue;
};

const std::array<StoredKey, 16>& storedKeys()
{
    // Names go through property() and setProperty(), so each is the name of a property of this
    // class; Value must stay first, as loadProperties reads it through front().
    static const std::array<StoredKey, 16> keys{{
        {"Value", 0},
        {"BackColor", QColor(0xFF, 0xFF, 0xFF)},
        {"ForeColor", QColor(0, 0, 0)},
        {"Enabled", true},
        {"Font", QVariant()},
        {"BorderStyle", 1},
        {"Alignment", 0},
        {"ToolTipText", QString()},
        {"DecimalPlaces", 2},
        {"MaxValue", 2147483647},
        {"MinValue", -2147483647 - 1},
        {"MousePointer", 0},
        {"Spin", 1},
        {"SpinDelay", 200},
        {"SpinSpeed", 100},
        {"SpinchangeValue", 1},
    }};
    return keys;
}

Qt::CursorShape cursorFor(int pointer)
{
    // Numbers with no case here, 4 among them, fall back to the arrow; 0 and 99 never reach this,
    // as setMousePointer unsets the cursor for them.
    switch (pointer) {
    case 1:
        return Qt::ArrowCursor;
    case 2:
        return Qt::CrossCursor;
    case 3:
        return Qt::IBeamCursor;
    case 5:
    case 15:
        return Qt::SizeAllCursor;
    case 6:
        return Qt::SizeBDiagCursor;
    case 7:
        return Qt::SizeVerCursor;
    case 8:
        return Qt::SizeFDiagCursor;
    case 9:
        return Qt::SizeHorCursor;
    case 10:
        return Qt::UpArrowCursor;
    case 11:
        return Qt::WaitCursor;
    case 12:
        return Qt::ForbiddenCursor;
    case 13:
        return Qt::BusyCursor;
    case 14:
        return Qt::WhatsThisCursor;
    default:
        return Qt::ArrowCursor;
    }
}

} // namespace

QString DecText::errorText(Error error)
{
    switch (error) {
    case Error::None:
        return QString();
    case Error::SetNotSupportedAtRunTime:
        return QStringLiteral("Set not supported at run time");
    case Error::SetNotPermitted:
        return QStringLiteral("Set not permitted");
    case Error::GetNotSupportedAtRunTime:
        return QStringLiteral("Get not supported at run time");
    }
    // Reached only for a value outside the named ones, such as one cast from an integer.
    return QString();
}

QString DecText::decimalSeparator()
{
    return processSeparator();
}

DecText::DecText(QWidget* parent) : QWidget(parent), m_spinRepeat(std::make_unique<Velquist::SpinRepeat>())
{
    // Runs before anything is formatted, so the first text already uses this locale's separator.
    readSeparator();

    m_box = new QLineEdit(this);
    m_box->setObjectName(QStringLiteral("DecTextBox"));
    // The filter handles focus-out and key presses; see eventFilter.
    m_box->installEventFilter(this);
    setFocusProxy(m_box);
    setFocusPolicy(Qt::StrongFocus);
    connect(m_box, &QLineEdit::textChanged, this, &DecText::onTextChanged);
    connect(m_box, &QLineEdit::returnPressed, this, &DecText::takeEntry);

    m_up = new SpinButton(SpinDirection::Up, this);
    m_down = new SpinButton(SpinDirection::Down, this);
    m_up->setObjectName(QStringLiteral("DecTextUp"));
    m_down->setObjectName(QStringLiteral("DecTextDown"));
    for (SpinButton* button : {m_up, m_down}) {
        connect(button, &SpinButton::pressed, this, [this, button] { spinPressed(button); });
        connect(button, &SpinButton::released, this, [this, button] { spinReleased(button); });
        connect(button, &SpinButton::doubleClicked, this, [this, button] { spinDoubleClicked(button); });
        connect(button, &SpinButton::abandoned, this, [this, button] {
            // Only the button being held ends the spin; an abandon from the other one is ignored.
            if (m_spinning == button)
                stopSpin();
        });
    }

    m_spinTimer = new QTimer(this);
    m_spinTimer->setSingleShot(true);
    // Single-shot and re-armed by scheduleSpin after every step, so each wait is worked out afresh
    // from SpinDelay and SpinSpeed.
    m_spinTimer->setTimerType(Qt::PreciseTimer);
    connect(m_spinTimer, &QTimer::timeout, this, &DecText::spinTimeout);

    applyColours();
    setAlignment(m_alignment);
    // A new box: a text box 300 twips high showing the value.
    resize(sizeHint());
    // Called directly as well: a widget not yet shown receives its resize event only when shown,
    // and the children need their places now.
    layOut();
    showValue();
}

DecText::~DecText() = default;

void DecText::setValue(int value)
{
    // An out-of-range value is dropped without any signal; an accepted one reaches the box through
    // showValue, and onTextChanged, seeing new valid text, emits Change.
    if (value < m_minValue || value > m_maxValue)
        return;
    m_value = value;
    showValue();
}

QString DecText::text() const
{
    // Readable only at design time; at run time the error is recorded in m_lastError and the text
    // is empty.
    if (!m_designTime) {
        m_lastError = Error::GetNotSupportedAtRunTime;
        return QString();
    }
    m_lastError = Error::None;
    return FormatValue(m_value);
}

DecText::Error DecText::setText(const QString& text)
{
    if (!m_designTime)
        return m_lastError = Error::SetNotSupportedAtRunTime;
    m_lastError = Error::None;
    // Invalid or out-of-range text changes nothing and still returns Error::None.
    if (IsValidText(text))
        setValue(ParseText(text));
    return m_lastError;
}

void DecText::setBackColor(const QColor& colour)
{
    m_backColor = colour;
    applyColours();
}

void DecText::setForeColor(const QColor& colour)
{
    m_foreColor = colour;
    applyColours();
}

void DecText::setBoxEnabled(bool enabled)
{
    m_boxEnabled = enabled;
    m_box->setEnabled(enabled);
    // The spin timer does not check m_boxEnabled, so a held button would otherwise keep stepping a
    // disabled box.
    if (!enabled)
        stopSpin();
}

QFont DecText::boxFont() const
{
    return m_box->font();
}

void DecText::setBoxFont(const QFont& font)
{
    m_box->setFont(font);
}

void DecText::setBorderStyle(int style)
{
    m_borderStyle = style;
    applyColours();
}

void DecText::setAlignment(int alignment)
{
    m_alignment = alignment;
    // 1 is right, 2 centred, and every other number left.
    const Qt::Alignment horizontal = alignment == 1   ? Qt::AlignRight
                                     : alignment == 2 ? Qt::AlignHCenter
                                                      : Qt::AlignLeft;
    m_box->setAlignment(horizontal | Qt::AlignVCenter);
}

void DecText::setToolTipText(const QString& text)
{
    m_toolTipText = text;
    m_box->setToolTip(text);
}

void DecText::setDecimalPlaces(int places)
{
    // Outside 0..6 the call is ignored, so 10^6 is the largest divisor used.
    if (places < 0 || places > 6)
        return;
    m_decimalPlaces = places;
    showValue();
}

void DecText::setMaxValue(int value)
{
    m_maxValue = value;
    // MinValue is pulled down to keep the limits ordered, and the box shows the one value left.
    if (m_maxValue < m_minValue) {
        m_minValue = m_maxValue;
        showText(FormatValue(m_minValue));
    }
}

void DecText::setMinValue(int value)
{
    m_minValue = value;
    if (m_minValue > m_maxValue) {
        m_maxValue = m_minValue;
        showText(FormatValue(m_maxValue));
    }
}

void DecText::setMousePointer(int pointer)
{
    m_mousePointer = pointer;
    // 0 and 99 leave the box with its own default cursor.
    if (pointer == 0 || pointer == 99)
        m_box->unsetCursor();
    else
        m_box->setCursor(cursorFor(pointer));
}

void DecText::setSpin(int spin)
{
    m_spin = spin;
    layOut();
}

int DecText::divisor() const
{
    // 10^DecimalPlaces: 100 for the default 2 places, at most 1000000.
    int divisor = 1;
    for (int i = 0; i < m_decimalPlaces; ++i)
        divisor *= 10;
    return divisor;
}

DecText::Error DecText::setDivisor(int)
{
    // Read only: at design time the set is refused, at run time it is not supported, and the value
    // is untouched either way.
    return m_lastError = m_designTime ? Error::SetNotPermitted : Error::SetNotSupportedAtRunTime;
}

int DecText::ParseText(const QString& text) const
{
    // Unreadable text gives 0, so callers check IsValidText first.
    return Velquist::ParseText(text, m_decimalPlaces, processSeparator(), QLocale()).value_or(0);
}

QString DecText::FormatValue(int value) const
{
    return Velquist::FormatValue(value, m_decimalPlaces, processSeparator());
}

bool DecText::IsValidText(const QString& text) const
{
    return Velquist::IsValidText(text, m_decimalPlaces, processSeparator(), QLocale(), m_minValue,
                                 m_maxValue);
}

DecText::PropertyBag DecText::saveProperties() const
{
    PropertyBag bag;
    for (const StoredKey& key : storedKeys()) {
        const QVariant value = property(key.name);
        // The Font entry's default is this widget's own font, so an unchanged font is not stored.
        const QVariant defaultValue = key.defaultValue.isValid() ? key.defaultValue : QVariant(font());
        if (value != defaultValue)
            bag.append({QString::fromLatin1(key.name), value});
    }
    return bag;
}

void DecText::loadProperties(const PropertyBag& bag)
{
    // A name missing from the bag takes its default, so loading resets whatever the bag leaves
    // out.
    const auto stored = [&bag](const StoredKey& key, const QVariant& defaultValue) {
        for (const StoredProperty& entry : bag) {
            if (entry.name == QLatin1String(key.name))
                return entry.value;
        }
        return defaultValue;
    };
    // Value goes last, once its limits and decimal places are in place.
    for (const StoredKey& key : storedKeys()) {
        if (qstrcmp(key.name, "Value") != 0)
            setProperty(key.name,
                        stored(key, key.defaultValue.isValid() ? key.defaultValue : QVariant(font())));
    }
    // Assigned directly, not through setValue, and read as 0 when the bag lacks it.
    m_value = stored(storedKeys().front(), 0).toInt();
    showValue();
    // A loaded box starts 20 twips lower than the control, until the next resize lays it out again.
    layOut();
    // At 96 dpi 20 twips is (1920 + 720) / 1440 = 1 pixel; the height never drops below 0.
    m_box->resize(m_box->width(), std::max(0, height() - twipsToPixels(20)));
}

bool DecText::isSpinning() const
{
    // Asks the repeat, not m_spinning.
    return m_spinRepeat->running();
}

QSize DecText::sizeHint() const
{
    const QFontMetrics metrics(m_box->font());
    const int spinWidth = m_spin == 1 ? twipsToPixels(240) : 0;
    // Wide enough for a sign, seven digits and two decimals, plus 8 pixels and the spin buttons;
    // at 96 dpi the height is (300 x 96 + 720) / 1440 = 20 pixels.
    return {metrics.horizontalAdvance(QStringLiteral("-0000000.00")) + 8 + spinWidth, twipsToPixels(300)};
}

QSize DecText::minimumSizeHint() const
{
    const int spinWidth = m_spin == 1 ? twipsToPixels(240) : 0;
    // At 96 dpi: 20 + 16 = 36 pixels wide with buttons, and (19200 + 720) / 1440 = 13 high.
    return {twipsToPixels(300) + spinWidth, twipsToPixels(200)};
}

void DecText::Refresh()
{
    update();
    m_box->update();
    m_up->update();
    m_down->update();
}

bool DecText::event(QEvent* event)
{
    // A modal dialog took the pointer: the button's release will land on the blocked window.
    if (event->type() == QEvent::WindowBlocked)
        stopSpin();
    return QWidget::event(event);
}

void DecText::changeEvent(QEvent* event)
{
    // EnabledChange also comes when a parent is disabled, as isEnabled() then reads false.
    if (event->type() == QEvent::EnabledChange && !isEnabled())
        stopSpin();
    QWidget::changeEvent(event);
}

void DecText::hideEvent(QHideEvent* event)
{
    // A hidden button gets no release, so the spin ends here.
    stopSpin();
    QWidget::hideEvent(event);
}

void DecText::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    layOut();
}

bool DecText::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_box) {
        // Leaving the box takes the entry, then shows the formatted value even when nothing was
        // typed, so half-typed text never stays.
        if (event->type() == QEvent::FocusOut) {
            takeEntry();
            showValue();
        } else if (event->type() == QEvent::KeyPress) {
            // Shortcuts (select all, copy, paste, undo) are not typed characters.
            const auto* key = static_cast<QKeyEvent*>(event);
            // Returning false lets the box handle the shortcut itself.
            if (key->modifiers() & (Qt::ControlModifier | Qt::MetaModifier))
                return false;
            // Any printable character outside the accepted set drops the whole key press;
            // returning true swallows it, while non-printing keys such as arrows pass.
            for (const QChar c : key->text()) {
                if (c.isPrint() && !Velquist::IsAcceptedCharacter(c, processSeparator()))
                    return true;
            }
        }
    }
    return QWidget::eventFilter(watched, event);
}

void DecText::onTextChanged(const QString& text)
{
    // Only edits not made by showText count as typed, which is what takeEntry later looks for.
    if (!m_showing)
        m_typed = true;
    // Guards against a Change handler that sets the text again from inside this call.
    if (m_handlingChange)
        return;
    m_handlingChange = true;
    // Partial text such as "-" is invalid: the value keeps its last good reading and no Change is
    // sent.
    if (IsValidText(text)) {
        m_value = ParseText(text);
        emit Change();
    }
    m_handlingChange = false;
}

void DecText::showValue()
{
    showText(FormatValue(m_value));
}

void DecText::showText(const QString& text)
{
    // m_showing is restored on return even when setText re-enters through onTextChanged, and
    // m_typed is cleared after, so a shown value never counts as an entry.
    const QScopedValueRollback showing(m_showing, true);
    m_box->setText(text);
    m_typed = false;
}

void DecText::takeEntry()
{
    // Cleared first: a container that answers with a modal dialog takes the focus away, and
    // that second leaving is no new entry.
    if (!std::exchange(m_typed, false))
        return;
    // Judged on the typed text before showValue overwrites it: with limits 0..100 and 2 places,
    // "2" reads as 200 and is out of range, so the box reverts to the last valid value and
    // InvalidEntry is sent.
    const bool valid = IsValidText(m_box->text());
    showValue();
    if (valid)
        emit Commit();
    else
        emit InvalidEntry();
}

void DecText::applyColours()
{
    QPalette palette = m_box->palette();
    // The disabled text colour is left to the style sheet, which gives it the border's mid colour.
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
        palette.setColor(group, QPalette::Base, m_backColor);
        palette.setColor(group, QPalette::Text, m_foreColor);
    }
    palette.setColor(QPalette::Disabled, QPalette::Base, m_backColor);
    m_box->setPalette(palette);

    // A fixed single border is one flat line halfway between the two colours, so it shows
    // on a light panel and on a black one alike.
    const auto mid = [this](int (QColor::*part)() const) {
        // Channel by channel: white on black gives (255 + 0) / 2 = 127 each, a mid grey.
        return ((m_backColor.*part)() + (m_foreColor.*part)()) / 2;
    };
    const QColor line(mid(&QColor::red), mid(&QColor::green), mid(&QColor::blue));
    const QString border =
        m_borderStyle == 0 ? QStringLiteral("none") : QStringLiteral("1px solid %1").arg(line.name());
    m_box->setStyleSheet(
        QStringLiteral("QLineEdit { background-color: %1; color: %2; border: %3; padding: 0 2px; }"
                       "QLineEdit:disabled { color: %4; }")
            .arg(m_backColor.name(), m_foreColor.name(), border, line.name()));
}

void DecText::layOut()
{
    const int w = width();
    const int h = height();
    if (m_spin == 1) {
        // Buttons take 240 twips on the right, never more than the whole width; the up one gets
        // half the height rounded down, so at 21 pixels it is 10 and the down one 11.
        const int buttonWidth = std::min(w, twipsToPixels(240));
        const int upHeight = h / 2;
        m_up->setGeometry(w - buttonWidth, 0, buttonWidth, upHeight);
        m_down->setGeometry(w - buttonWidth, upHeight, buttonWidth, h - upHeight);
        m_up->show();
        m_down->show();
        m_box->setGeometry(0, 0, w - buttonWidth, h);
    } else {
        m_up->hide();
        m_down->hide();
        m_box->setGeometry(0, 0, w, h);
    }
}

int DecText::twipsToPixels(int twips) const
{
    // 1440 twips to the inch, and adding 720 rounds to the nearest pixel: 240 twips at 96 dpi is
    // (23040 + 720) / 1440 = 16.
    return (twips * logicalDpiY() + 720) / 1440;
}

void DecText::spinPressed(SpinButton* button)
{
    if (!m_boxEnabled)
        return;
    // The pressed picture shows even when the repeat refuses the press; m_spinning and the timer
    // start only when it accepts.
    button->setPressedPicture(true);
    if (!m_spinRepeat->press(nowMs()))
        return;
    m_spinning = button;
    scheduleSpin();
}

void DecText::spinReleased(SpinButton* button)
{
    button->setPressedPicture(false);
    m_spinTimer->stop();
    // When release() reports true for a spin under way, one more step is taken for it.
    if (m_spinRepeat->release() && m_spinning)
        spinStep(m_spinning);
    m_spinning = nullptr;
}

void DecText::spinDoubleClicked(SpinButton* button)
{
    if (!m_boxEnabled)
        return;
    button->setPressedPicture(true);
    // A double click steps once and starts no repeat.
    spinStep(button);
}

void DecText::spinTimeout()
{
    // A timeout left over from a spin already stopped does nothing.
    if (!m_spinRepeat->running() || !m_spinning)
        return;
    // The release went to another window: the button is no longer down.
    if (m_spinning->pressedByPointer() && !(QGuiApplication::mouseButtons() & Qt::LeftButton)) {
        stopSpin();
        return;
    }
    spinStep(m_spinning);
    // The step's Change or Commit may have opened a dialog or hidden the box, ending the spin.
    if (!m_spinRepeat->running() || !m_spinning)
        return;
    // Marked after the step, then the next one is scheduled from the repeat's new time.
    m_spinRepeat->stepped(nowMs());
    scheduleSpin();
}

void DecText::spinStep(SpinButton* button)
{
    const int before = m_value;
    m_value = Velquist::SpinStep(m_value, m_spinChangeValue, button->direction(), m_minValue, m_maxValue);
    showValue();
    // Commit only when the value moved, so holding at a limit sends nothing.
    if (m_value != before)
        emit Commit();
}

void DecText::stopSpin()
{
    // Called from hiding, disabling, a blocked window and an abandoned press, where no release may
    // follow.
    m_spinTimer->stop();
    m_spinRepeat->release();
    if (m_spinning)
        m_spinning->setPressedPicture(false);
    m_spinning = nullptr;
}

void DecText::scheduleSpin()
{
    // Overdue steps fire at once, with the wait clamped to 0, and 65535 keeps it within int: a
    // step due at 1200 with now at 1150 waits 50 ms.
    const qint64 wait = m_spinRepeat->nextStepAt(m_spinDelay, m_spinSpeed) - nowMs();
    m_spinTimer->start(int(std::clamp<qint64>(wait, 0, 65535)));
}
