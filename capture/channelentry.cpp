/*
 * Turns what a user types or picks in a channel panel into a parameter address, and a channel's
 * settings back into the panel's texts. InterpretTyped normalizes free text step by step (trim,
 * upper case, leading "#", missing point, letter menu) before handing it to ParamNumber::Parse.
 * InterpretChosen handles the selection dialog's slot form instead. The display helpers share
 * ShowsVariable, so the caption, parameter box and description always agree on whether a channel
 * is a drive parameter or an application variable. ClearSettings and IsUnsetIpAddress give the
 * Clear button's state and detect an IP node nobody has chosen yet.
 */
#include "channelentry.h"

#include "drive/ipnode.h"
#include "drive/protocol.h"

namespace ChannelEntry {
namespace {

bool isCapital(QChar c)
{
    return c >= u'A' && c <= u'Z';
}

bool isDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

bool allDigits(QStringView text)
{
    if (text.isEmpty())
        return false;
    for (const QChar c : text)
        if (!isDigit(c))
            return false;
    return true;
}

// Past the end this yields a null QChar, which is neither a digit nor a capital, so short texts
// never get a point inserted.
QChar at(const QString& text, qsizetype i)
{
    return i < text.size() ? text[i] : QChar();
}

} // namespace

// Letters are upper-cased before the range test, so lower-case menu letters pass too, and only
// within the first three places; "#" is refused anywhere but at caret 0.
bool ParameterKeyAllowed(QChar c, int caret)
{
    if (isDigit(c) || c == u'.')
        return true;
    if (c == u'#')
        return caret == 0;
    if (c.isLetter() && c.toUpper() >= u'A' && c.toUpper() <= u'Z')
        return caret < 3;
    return false;
}

Typed InterpretTyped(const QString& typed)
{
    Typed result;
    // Whitespace alone counts as empty, and the result keeps the Empty outcome.
    QString text = typed.trimmed();
    if (text.isEmpty())
        return result;
    text = text.toUpper();
    // From here on a failed step returns Invalid, and that includes a parse failure, since the
    // outcome only becomes Parameter when Parse succeeds.
    result.outcome = Typed::Outcome::Invalid;
    if (!text.startsWith(u'#')) {
        // Text without a leading "#" gets one, so "503" and "#503" take the same path; a "#" found
        // anywhere else is refused.
        if (text.contains(u'#'))
            return result; // a "#" inside the number
        text.prepend(u'#');
    } else if (text.indexOf(u'#', 1) > 0) {
        return result;
    }

    // The point a short form leaves out: #503 is #5.03, #AB12 is #AB.12.
    const qsizetype firstPoint = text.indexOf(u'.');
    // A point at index 3 or later after a leading capital is the letter form with a point further
    // on: "#AB05.02" has its first point at 5, so a point goes in at 3, giving "#AB.05.02". A
    // digit form such as "#10.5" (first point at 3, no capital) is left alone.
    if (firstPoint < 0 || (firstPoint >= 3 && isCapital(at(text, 1)))) {
        if (isDigit(at(text, 2)))
            text.insert(2, u'.');
        else if (isDigit(at(text, 3)))
            text.insert(3, u'.');
    }

    // Menu letters become the menu number: A05 is menu 0, AB.12 menu 27.
    const qsizetype point = text.indexOf(u'.');
    // Only a menu part of one or two characters is checked; an all-digit part is already a menu
    // number. If LetterMenuNumber returns a negative value the text is left as typed, and the
    // parse decides.
    if (point >= 0 && point <= 3) {
        const QStringView menuPart = QStringView(text).mid(1, point - 1);
        if (!allDigits(menuPart)) {
            const int menu = ParamNumber::LetterMenuNumber(menuPart);
            if (menu >= 0) {
                // The menu number is zero-padded to two digits and the rest is kept from the point
                // on, so "#AB.05.02" becomes "#27.05.02" and "#A.05" becomes "#00.05".
                text = QStringLiteral("#%1").arg(menu, 2, 10, QLatin1Char('0')) + text.mid(point);
                result.letterMenu = true;
            }
        }
    }

    result.text = text;
    if (ParamNumber::Parse(text, true, result.address))
        result.outcome = Typed::Outcome::Parameter;
    return result;
}

Chosen InterpretChosen(const QString& text)
{
    Chosen result;
    result.text = text;
    int slot = 0;
    QString hashForm;
    // Without a slot prefix the text is parsed as given and the slot stays 0.
    if (ParamNumber::SplitSlot(text, slot, hashForm)) {
        result.slot = slot;
        result.text = hashForm;
    }
    result.valid = ParamNumber::Parse(result.text, true, result.address);
    return result;
}

QString ParameterBoxText(const ChannelSettings& channel)
{
    // Menu 0 and parameter 0 together mean "no parameter", the same test ShowsVariable uses.
    if (channel.menu == 0 && channel.parameter == 0)
        return {};
    // The letter form wins over the object type.
    if (channel.alphaMenu)
        return ParamNumber::LetterDisplay({channel.menu, channel.parameter, channel.bitNumber});
    switch (channel.objectType) {
    case 2:
        return QStringLiteral("Double");
    case 3:
        return QStringLiteral("Integer");
    case 4:
        return QStringLiteral("Single");
    default:
        return ParamNumber::ChannelLabel(channel.menu, channel.parameter, channel.bitNumber);
    }
}

bool ShowsVariable(const ChannelSettings& channel)
{
    const bool noParameter = channel.menu == 0 && channel.parameter == 0;
    return !noParameter && channel.objectType >= 2 && channel.objectType <= 4;
}

QString SourceCaption(const ChannelSettings& channel)
{
    return ShowsVariable(channel) ? QStringLiteral("Variable:") : QStringLiteral("Parameter:");
}

QString DescriptionText(const ChannelSettings& channel)
{
    QString text = channel.paramDesc;
    if (ShowsVariable(channel)) {
        if (channel.bitNumber > 0)
            text += QStringLiteral(".%1").arg(channel.bitNumber);
        if (channel.arrayIndex > 0)
            text += QStringLiteral("[%1]").arg(channel.arrayIndex);
        return text;
    }
    // Units are appended only when there is a description, there are units, and the description
    // has no brackets of its own: "Motor speed" with "rpm" gives "Motor speed (rpm)".
    if (!text.isEmpty() && !channel.paramUnits.isEmpty() && !text.contains(u'(') && !text.contains(u')'))
        text += QStringLiteral(" (") + channel.paramUnits + u')';
    return text;
}

void ClearSettings(ChannelSettings& channel, ChannelId id)
{
    channel.menu = 0;
    channel.parameter = 0;
    channel.paramDesc.clear();
    channel.applicationName.clear();
    channel.projectName.clear();
    channel.driveName.clear();
    channel.objectType = 1;
    channel.arrayIndex = 0;
    channel.bitNumber = 0;
    channel.alphaMenu = false;
    channel.nodeAddr = QStringLiteral("1");
    channel.enabled = false;
    // A digital channel keeps the offset that places it in its two-unit band: digital channel 3
    // (index 2) gets 4.
    channel.offset = id.isDigital() ? 2 * id.indexInSet() : 0;
    channel.scaling = 1000;
}

bool IsUnsetIpAddress(const QString& nodeAddr, const QString& placeholder, int protocol)
{
    // Outside TCP/IP the address is never treated as unset.
    return protocol == Protocol::TcpIp &&
           (nodeAddr.isEmpty() || nodeAddr == placeholder || nodeAddr == QStringLiteral("1") ||
            nodeAddr == QLatin1String(kDefaultIpNodeAddress));
}

} // namespace ChannelEntry
