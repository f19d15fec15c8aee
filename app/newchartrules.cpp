/*
 * Provides widget-free functions the New Scope dialog uses to turn its parameter entry into the
 * box's text and into an Entry for OK. Both go through ParamNumber::SplitSlot to separate an
 * option slot from the parameter. InterpretOk then hands the remaining text to
 * ChannelEntry::InterpretTyped and maps that parser's outcome onto Entry's.
 */
#include "newchartrules.h"

#include "capture/channelentry.h"

namespace NewChartRules {

QString BoxText(const Browsed& browsed)
{
    const QString text = browsed.plain.trimmed();
    int slot = 0;
    QString hashForm;
    // A letter-menu pick is shown as chosen. Otherwise a slot text shows in its drive form.
    if (!browsed.letterMenu && ParamNumber::SplitSlot(text, slot, hashForm))
        return hashForm;
    return text;
}

Entry InterpretOk(const Browsed& browsed, const QString& boxText)
{
    Entry entry;
    QString text = (browsed.letterMenu ? browsed.letter : browsed.plain).trimmed();
    // Any browsed text wins, and the box is then ignored.
    const bool fromBrowse = !text.isEmpty();
    if (!fromBrowse)
        text = boxText.trimmed();
    // Nothing chosen or typed gives the default Entry: Empty, with slot 0.
    if (text.isEmpty())
        return entry;

    // "s1.02.003" typed in small letters is the same slot text.
    const QString upper = text.toUpper();
    int slot = 0;
    QString hashForm;
    if (ParamNumber::SplitSlot(upper, slot, hashForm)) {
        entry.slot = slot;
        text = hashForm;
    }

    const ChannelEntry::Typed typed = ChannelEntry::InterpretTyped(text);
    entry.text = typed.text;
    entry.address = typed.address;
    // A browsed letter-menu parameter arrives already converted to numbers, so the parser alone
    // cannot tell that it came from a letter menu.
    entry.letterMenu = typed.letterMenu || (fromBrowse && browsed.letterMenu);
    switch (typed.outcome) {
    case ChannelEntry::Typed::Outcome::Parameter:
        entry.outcome = Entry::Outcome::Parameter;
        break;
    case ChannelEntry::Typed::Outcome::Invalid:
        entry.outcome = Entry::Outcome::Invalid;
        break;
    case ChannelEntry::Typed::Outcome::Empty:
        entry.outcome = Entry::Outcome::Empty;
        break;
    }
    // A slot is kept only for a valid parameter; an invalid slot text reports slot 0.
    if (entry.outcome != Entry::Outcome::Parameter)
        entry.slot = 0;
    return entry;
}

} // namespace NewChartRules
