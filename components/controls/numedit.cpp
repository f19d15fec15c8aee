/*
 * Holds a number or a time in a line edit, leaving the text rules and conversions to the NumText
 * functions under the box's NumTextForm. A validator filters every edit against the form, using
 * m_accepted (the last accepted text, kept by textChanged) to find which characters an edit
 * inserted. Edits only set m_edited. commit, run on Enter or on a focus loss that is not to a
 * popup, reads the text, range-checks a number, stores and redisplays the value, and emits
 * valueChanged only when the value changed. A refused entry restores the shown value, then goes to
 * the caller's handler or starts the timed error frame and tool tip.
 */
#include "numedit.h"

#include <QKeyEvent>
#include <QLocale>
#include <QPainter>
#include <QTimer>
#include <QToolTip>
#include <QValidator>

#include <algorithm>

namespace {

// How long the error frame and its tool tip stay up; the timer and the tool tip share it, so both
// end together.
constexpr int kErrorShowMs = 1500;

QChar LocaleSeparator()
{
    // The decimal point comes as a QString and may be empty; '.' is used then, so the form always
    // has a separator.
    const QString point = QLocale().decimalPoint();
    return point.isEmpty() ? QLatin1Char('.') : point.front();
}

} // namespace

// Keeps the text to the box's form on every edit: typing, pasting, dropping. An edit that
// breaks the form keeps only those inserted characters that fit; one that keeps none is
// refused whole, so a refused key leaves a selection standing.
class NumEditValidator : public QValidator
{
public:
    explicit NumEditValidator(CNumEdit* edit) : QValidator(edit), m_edit(edit) {}

    State validate(QString& input, int& pos) const override
    {
        const NumTextForm& form = m_edit->m_form;
        // The box's own text may lie beyond what can be typed (a 120-hour duration).
        if (m_edit->m_showing || NumTextAllowed(input, form))
            return Acceptable;
        const QString& old = m_edit->m_accepted;
        // The edited span is found by trimming the longest common prefix and suffix of the old and
        // new text. Example: old "12.5" and input "12x.5" give prefix 2, suffix 2 and inserted
        // "x".
        qsizetype prefix = 0;
        const qsizetype shorter = std::min(old.size(), input.size());
        while (prefix < shorter && old[prefix] == input[prefix])
            ++prefix;
        qsizetype suffix = 0;
        // The suffix is capped at shorter minus prefix, so the two trimmed ends never overlap in
        // either string.
        while (suffix < shorter - prefix && old[old.size() - 1 - suffix] == input[input.size() - 1 - suffix])
            ++suffix;
        const QString before = input.left(prefix);
        const QString after = input.right(suffix);
        const QString inserted = input.mid(prefix, input.size() - prefix - suffix);
        // Taking characters out is always allowed; what is left is judged when it is taken.
        if (inserted.isEmpty())
            return Acceptable;
        // NumTextInsert expects both sides to be allowed already, so an edit whose surrounding
        // text breaks the form is refused.
        if (!NumTextAllowed(before + after, form))
            return Invalid;
        // Keeps inserted characters in order, each judged with the ones kept before it. Example:
        // pasting "1a2" into an empty number box keeps "12".
        const QString kept = NumTextInsert(before, inserted, after, form);
        // kept only grows from before + after, so equal sizes mean every inserted character was
        // dropped.
        if (kept.size() == before.size() + after.size())
            return Invalid;
        // The cursor lands just after the last kept character, before the untouched suffix.
        pos = int(kept.size() - after.size());
        input = kept;
        return Acceptable;
    }

private:
    CNumEdit* m_edit;
};

CNumEdit::CNumEdit(QWidget* parent) : QLineEdit(parent)
{
    m_form.separator = LocaleSeparator();
    m_text = palette().color(QPalette::Active, QPalette::Text);
    m_background = palette().color(QPalette::Active, QPalette::Base);
    setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // The box draws its own frame, so that it shows on a black panel as on a light one.
    setFrame(false);
    setTextMargins(4, 3, 4, 3);
    setValidator(new NumEditValidator(this));
    // textChanged also fires for the box's own setText, so m_accepted follows every text the
    // validator must compare against; textEdited fires only for user edits, so only those mark an
    // entry for commit.
    connect(this, &QLineEdit::textChanged, this, [this](const QString& text) { m_accepted = text; });
    connect(this, &QLineEdit::textEdited, this, [this] { m_edited = true; });
    m_errorTimer = new QTimer(this);
    m_errorTimer->setSingleShot(true);
    connect(m_errorTimer, &QTimer::timeout, this, [this] {
        m_showingError = false;
        update();
    });
    // Puts up the initial value 0 in the form's text, which also sets m_accepted through
    // textChanged.
    showValue();
}

void CNumEdit::setValue(double value)
{
    // Rounding first makes value() match the text exactly, and commit compares entries against
    // this rounded value.
    m_value = NumTextRound(value, m_form);
    showValue();
}

void CNumEdit::showValue()
{
    // m_showing lets the validator pass the box's own text even when it could not be typed.
    // m_edited is cleared so that a later Enter or focus loss does not take a value the user never
    // typed.
    m_showing = true;
    setText(NumTextShow(m_value, m_form));
    m_showing = false;
    m_edited = false;
}

void CNumEdit::setDecimals(int decimals)
{
    // setValue re-rounds the stored value to the new decimals, so lowering them can change value()
    // without a valueChanged.
    m_form.decimals = std::clamp(decimals, 0, 9);
    setValue(m_value);
}

void CNumEdit::setNegativeAllowed(bool allowed)
{
    m_form.negativeAllowed = allowed;
    showValue();
}

void CNumEdit::setRange(double min, double max)
{
    m_min = min;
    // A max below min collapses to min. The stored value is not clamped; commit checks the range
    // on the next entry, and only in number mode.
    m_max = std::max(min, max);
}

void CNumEdit::setMode(Mode mode)
{
    // Re-rounds the value for the new kind: to whole seconds of a day for a time, to the decimals
    // for a number.
    m_form.kind = mode == Mode::Time ? NumTextForm::Kind::Time : NumTextForm::Kind::Number;
    setValue(m_value);
}

void CNumEdit::setMaxHours(int hours)
{
    m_form.maxHours = std::max(0, hours);
    showValue();
}

void CNumEdit::setTextColour(const QColor& colour)
{
    m_text = colour;
    applyColours();
}

void CNumEdit::setBackgroundColour(const QColor& colour)
{
    m_background = colour;
    applyColours();
}

void CNumEdit::applyColours()
{
    QPalette p = palette();
    const QColor text = isReadOnly() ? readOnlyTextColour() : m_text;
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
        p.setColor(group, QPalette::Text, text);
        p.setColor(group, QPalette::Base, m_background);
    }
    // Greyed: halfway to the background, solid so that every style draws it alike.
    const QColor disabled =
        QColor::fromRgbF((text.redF() + m_background.redF()) / 2, (text.greenF() + m_background.greenF()) / 2,
                         (text.blueF() + m_background.blueF()) / 2);
    p.setColor(QPalette::Disabled, QPalette::Text, disabled);
    p.setColor(QPalette::Disabled, QPalette::Base, m_background);
    setPalette(p);
}

void CNumEdit::commit()
{
    // With nothing typed since the last take or set, a repeated Enter or focus loss does nothing.
    if (!m_edited)
        return;
    // Cleared at once, so a commit re-entered through a focus change during refuse returns early.
    m_edited = false;
    const QString entered = text();
    std::optional<double> value = NumTextValue(entered, m_form);
    // The bounds are rounded like the value. With 1 decimal and a max of 9.96, an entry of 10.0
    // passes because 9.96 rounds to 10.0. A time has no range check here; its bound is maxHours,
    // checked in NumTextValue.
    if (value && m_form.kind == NumTextForm::Kind::Number &&
        (*value < NumTextRound(m_min, m_form) || *value > NumTextRound(m_max, m_form)))
        value.reset();
    if (!value) {
        refuse(entered);
        return;
    }
    // Re-entering the text already shown takes the value without a signal.
    const bool changed = *value != m_value;
    m_value = *value;
    showValue();
    if (changed)
        emit valueChanged(m_value);
}

void CNumEdit::refuse(const QString& entered)
{
    // The text goes back first: a handler may open a box that takes the focus away.
    showValue();
    // A handler replaces the box's own display entirely.
    if (m_invalidEntry) {
        m_invalidEntry(entered);
        return;
    }
    m_showingError = true;
    update();
    m_errorTimer->start(kErrorShowMs);
    // The tool tip sits under the box's bottom-left corner and hides after the same interval as
    // the frame.
    QToolTip::showText(mapToGlobal(QPoint(0, height())), errorText(), this, QRect(), kErrorShowMs);
}

QString CNumEdit::errorText() const
{
    if (m_form.kind == NumTextForm::Kind::Time)
        return tr("Enter a time as hh:mm:ss: hours up to %1, minutes and seconds up to 59.")
            .arg(m_form.maxHours);
    // The bounds are written in the box's own form, so they carry its decimals and separator.
    const NumTextForm shown = m_form;
    if (m_form.decimals <= 0)
        return tr("Enter a whole number from %1 to %2.")
            .arg(NumTextShow(m_min, shown), NumTextShow(m_max, shown));
    return tr("Enter a number from %1 to %2.").arg(NumTextShow(m_min, shown), NumTextShow(m_max, shown));
}

void CNumEdit::keyPressEvent(QKeyEvent* event)
{
    // commit runs before QLineEdit handles the key, so whatever the base class does on Enter sees
    // the value already taken.
    if (!isReadOnly() && (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter))
        commit();
    QLineEdit::keyPressEvent(event);
}

void CNumEdit::focusOutEvent(QFocusEvent* event)
{
    QLineEdit::focusOutEvent(event);
    // A context menu's popup is still this box's editing (its Paste, its Undo).
    if (event->reason() != Qt::PopupFocusReason)
        commit();
}

void CNumEdit::paintEvent(QPaintEvent* event)
{
    QLineEdit::paintEvent(event);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QColor frame = isReadOnly() ? QColor(0x38, 0x38, 0x3C) : QColor(0x6A, 0x6A, 0x70);
    double width = 1.0;
    // The error frame takes precedence over the focus frame, and the focus frame shows only on an
    // editable box.
    if (m_showingError) {
        frame = QColor(0xE0, 0x20, 0x20);
        width = 2.0;
    } else if (hasFocus() && !isReadOnly()) {
        frame = palette().color(QPalette::Active, QPalette::Highlight).lighter(130);
        width = 2.0;
    }
    if (!isEnabled())
        frame = frame.darker(160);
    p.setPen(QPen(frame, width));
    p.setBrush(Qt::NoBrush);
    // Insetting by half the pen width keeps the whole stroke inside the widget: a 2-pixel pen is
    // drawn on a rectangle 1 pixel in from each edge.
    const double inset = width / 2;
    p.drawRoundedRect(QRectF(rect()).adjusted(inset, inset, -inset, -inset), 2.5, 2.5);
}

void CNumEdit::changeEvent(QEvent* event)
{
    // The read-only text colour lives in the palette, so the palette is rebuilt when the flag
    // flips.
    if (event->type() == QEvent::ReadOnlyChange)
        applyColours();
    QLineEdit::changeEvent(event);
}
