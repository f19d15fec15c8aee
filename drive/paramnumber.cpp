/*
 * Converts between parameter addresses (menu, parameter, bit) and their texts. Parse reads "#m.p"
 * or "#m.p.b" with readDecimal, which follows the C library's decimal conversion. Format and the
 * label helpers write padded, unpadded, letter-menu, legacy and slot forms. ReadLabel,
 * MenuNumberOfItem and MenuNumberAboveOption read numbers back out of those label forms. Letter
 * menus A to Z, AA, AB and AC stand for menus 0 to 28, and LetterMenuNumber and MenuLetters
 * convert each way.
 */
#include "paramnumber.h"

#include <QChar>

namespace ParamNumber {

const char* const kInvalidFormatText =
    "Invalid parameter number format.\n\nValid formats are:\n#mm.ppp (Halvern family drives only)\n#ZZpp "
    "(Osprin drives only)\n#mm.pp \n#m.pp\n#mm.p\n#m.p\nWhere m = menu number, Z = menu letters A-Z, AA, AB "
    "and p = parameter number.";

namespace {

// The C library's decimal conversion: leading blanks and one sign are accepted.
// `digits` tells whether any digit was read; huge values saturate instead of wrapping.
struct Number
{
    long long value = 0;
    qsizetype end = 0;
    bool digits = false;
};

Number readDecimal(QStringView text, qsizetype pos)
{
    Number n;
    qsizetype i = pos;
    // These are exactly the blanks the C library's isspace accepts in the C locale.
    while (i < text.size() && (text[i] == u' ' || text[i] == u'\t' || text[i] == u'\n' || text[i] == u'\r' ||
                               text[i] == u'\v' || text[i] == u'\f'))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == u'+' || text[i] == u'-')) {
        negative = text[i] == u'-';
        ++i;
    }
    while (i < text.size() && text[i] >= u'0' && text[i] <= u'9') {
        if (n.value < 1000000000LL)
            n.value = n.value * 10 + (text[i].unicode() - u'0');
        n.digits = true;
        ++i;
    }
    if (!n.digits) {
        n.end = pos; // nothing converted: the position does not move
        return n;
    }
    if (negative)
        n.value = -n.value;
    n.end = i;
    return n;
}

bool isCapital(QChar c)
{
    return c >= u'A' && c <= u'Z';
}

bool isDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

// Examples: (5, 12) gives "05.12", and (123, 4) gives "123.04".
QString legacyPair(int first, int second)
{
    // One leading zero for a single-digit number, none otherwise, as the older tools wrote.
    return QStringLiteral("%1%2.%3%4")
        .arg(first > 9 ? QString() : QStringLiteral("0"))
        .arg(first)
        .arg(second > 9 ? QString() : QStringLiteral("0"))
        .arg(second);
}

QString pad(int value, int width)
{
    // Pads with zeros to at least `width` but never cuts: pad(123, 2) is "123".
    return QStringLiteral("%1").arg(value, width, 10, QLatin1Char('0'));
}

} // namespace

bool Parse(QStringView text, bool threeDigit, ParamAddress& address)
{
    // On a false return the address may still hold the menu and parameter read so far.
    address = {};
    qsizetype pos = 0;
    if (!text.isEmpty() && (text[0] == u'#' || text[0] == u'S'))
        pos = 1;
    const qsizetype dot = text.indexOf(u'.', pos);
    // A dot with something after it is required, so "#5" and "#5." are refused.
    if (dot < 0 || dot + 1 >= text.size())
        return false;

    const Number menu = readDecimal(text, pos);
    address.menu = static_cast<int>(menu.value);
    // The menu's digits must run straight up to the dot: "#5x.3" is refused, while " 5.3" passes
    // because leading blanks are skipped.
    if (!menu.digits || menu.end != dot)
        return false;

    // As the C library converts it: no digits read as 0, so "#5..3" is parameter 0, bit 3.
    const Number parameter = readDecimal(text, dot + 1);
    address.parameter = static_cast<int>(parameter.value);
    const int maxParameter = threeDigit ? 999 : 99;
    const bool inRange =
        menu.value >= 0 && menu.value <= 99 && parameter.value >= 0 && parameter.value <= maxParameter;
    // Without a bit, "#05.001" with threeDigit gives menu 5, parameter 1 and true. Without
    // threeDigit, "#5.100" is out of range.
    if (parameter.end == text.size())
        return inRange;
    if (text[parameter.end] != u'.')
        return false;

    // Whatever follows the bit number is not looked at ("#5.3.7 " is bit 7).
    const Number bit = readDecimal(text, parameter.end + 1);
    address.bit = static_cast<int>(bit.value);
    // Bits run from 1 to 32, so "#5.3.0" is refused while "#5.3.7" gives bit 7.
    return inRange && bit.value >= 1 && bit.value <= 32;
}

QString Format(const ParamAddress& address, bool padded, bool withHash, bool threeDigit)
{
    QString text = withHash ? QStringLiteral("#") : QString();
    if (padded) {
        // Example {5, 1, 3} with threeDigit: padded gives "#05.001.03" and unpadded gives
        // "#5.1.3". A bit of 0 is not written.
        text += pad(address.menu, 2) + u'.' + pad(address.parameter, threeDigit ? 3 : 2);
        if (address.bit > 0)
            text += u'.' + pad(address.bit, 2);
    } else {
        text += QString::number(address.menu) + u'.' + QString::number(address.parameter);
        if (address.bit > 0)
            text += u'.' + QString::number(address.bit);
    }
    return text;
}

QString ChannelLabel(int menu, int parameter, int bit)
{
    return Format({menu, parameter, bit}, true, true, true);
}

QString ErrorLabel(int menu, int parameter)
{
    return Format({menu, parameter, 0}, true, true, false);
}

int LetterMenuNumber(QStringView letters)
{
    // Single capitals A to Z are 0 to 25, and "AA", "AB" and "AC" are 26 to 28. Anything else,
    // lower case included, is -1.
    if (letters.size() == 1 && isCapital(letters[0]))
        return letters[0].unicode() - u'A';
    if (letters == u"AA")
        return 26;
    if (letters == u"AB")
        return 27;
    if (letters == u"AC")
        return 28;
    return -1;
}

QString MenuLetters(int menu)
{
    if (menu >= 0 && menu < 26)
        return QString(QChar(u'A' + menu));
    if (menu == 26)
        return QStringLiteral("AA");
    if (menu == 27)
        return QStringLiteral("AB");
    // Every menu above 27 shows as "AC" and a negative menu as empty, so this undoes
    // LetterMenuNumber only for 0 to 28.
    if (menu >= 28)
        return QStringLiteral("AC");
    return {};
}

QString LetterDisplay(const ParamAddress& address)
{
    // Menu 0 with parameter 0 counts as no address. Example: {1, 5, 3} gives "B05.03".
    if (address.menu == 0 && address.parameter == 0)
        return {};
    QString text = MenuLetters(address.menu) + pad(address.parameter, 2);
    if (address.bit > 0)
        text += u'.' + pad(address.bit, 2);
    return text;
}

bool IsSlotText(QStringView text)
{
    // Only a one-digit slot fits this shape: "S2.15.3" is a slot text, but "S12.3" is not.
    return text.size() >= 3 && text[0] == u'S' && isDigit(text[1]) && text[2] == u'.';
}

bool SplitSlot(QStringView text, int& slot, QString& hashForm)
{
    if (!IsSlotText(text))
        return false;
    slot = text[1].unicode() - u'0';
    hashForm = u'#' + text.mid(3).toString();
    return true;
}

Converted ConvertLetterForm(const QString& typed)
{
    const qsizetype start = typed.startsWith(u'#') ? 1 : 0;
    if (typed.size() <= start || !isCapital(typed[start]) || IsSlotText(typed))
        return {typed, false};
    // Two capitals are taken as the menu letters when both are present. Examples: "#B12" gives
    // "#01.12", "AB3" gives "#27.3", and "#AD3" is left as typed.
    const qsizetype count = typed.size() > start + 1 && isCapital(typed[start + 1]) ? 2 : 1;
    const int menu = LetterMenuNumber(QStringView(typed).mid(start, count));
    if (menu < 0)
        return {typed, false}; // no menu has these letters: left for the parser to refuse
    return {QStringLiteral("#%1.%2").arg(pad(menu, 2), typed.mid(start + count)), true};
}

Converted ConvertListToken(const QString& token)
{
    // A '#' is added unless the token already has one or is a slot text. Example: "B12" becomes
    // "#B12", then "#1.12", and is written back padded as "#01.012".
    QString text = token.startsWith(u'#') || IsSlotText(token) ? token : u'#' + token;
    if (IsSlotText(text) || text.size() < 2 || !isCapital(text[1]))
        return {text, false};
    const qsizetype count = text.size() > 2 && isCapital(text[2]) ? 2 : 1;
    const int menu = LetterMenuNumber(QStringView(text).mid(1, count));
    if (menu < 0)
        return {text, false};
    ParamAddress address;
    if (!Parse(QStringLiteral("#%1.%2").arg(menu).arg(text.mid(1 + count)), true, address))
        return {text, false};
    return {Format(address, true, true, true), true};
}

LabelStyle StyleForRow(int modelRow)
{
    if (modelRow == 22 || modelRow == 23)
        return LabelStyle::Letter;
    if (modelRow >= 29)
        return LabelStyle::Legacy;
    return LabelStyle::Current;
}

QString MenuLabel(int menu, const QString& caption)
{
    return QStringLiteral("menu %1 - %2").arg(pad(menu, 2), caption);
}

QString MenuLabel(const QString& letters, const QString& caption)
{
    return QStringLiteral("menu %1 - %2").arg(letters, caption);
}

QString SlotMenuHeading(int slotMenu, const QString& caption)
{
    return QStringLiteral("Slot menu: %1 %2").arg(slotMenu).arg(caption);
}

static QString currentLabel(int menu, int parameter, const QString& caption)
{
    return OptionAddressText(menu, parameter) + QStringLiteral(" - ") + caption;
}

static QString letterLabel(const QString& letters, int parameter, const QString& caption)
{
    return letters + pad(parameter, 2) + QStringLiteral(" - ") + caption;
}

QString ParameterLabel(LabelStyle style, int menu, const QString& letters, int parameter,
                       const QString& caption)
{
    switch (style) {
    case LabelStyle::Letter:
        // Without letters, the Letter style falls back to the current form.
        if (!letters.isEmpty())
            return letterLabel(letters, parameter, caption);
        return currentLabel(menu, parameter, caption);
    case LabelStyle::Legacy:
        return u'#' + legacyPair(menu, parameter) + QStringLiteral(" - ") + caption;
    case LabelStyle::Current:
        break;
    }
    return currentLabel(menu, parameter, caption);
}

QString OptionParameterLabel(LabelStyle style, int menu, int parameter, const QString& caption)
{
    // The letter is 'A' plus the menu number as one character, not the result of MenuLetters.
    if (style == LabelStyle::Letter)
        return letterLabel(QString(QChar(u'A' + menu)), parameter, caption);
    return ParameterLabel(style, menu, {}, parameter, caption);
}

QString SlotParameterLabel(LabelStyle style, int slot, int slotMenu, int parameter, const QString& caption)
{
    if (style == LabelStyle::Current)
        return SlotAddressText(slot, slotMenu, parameter) + QStringLiteral(" - ") + caption;
    // Example (2, 15, 3, "Speed"): the current style gives "S2.15.003 - Speed", and any other
    // style gives "S2.15.03 - Speed".
    return QStringLiteral("S%1.%2 - %3").arg(slot).arg(legacyPair(slotMenu, parameter), caption);
}

QString OptionAddressText(int menu, int parameter)
{
    return Format({menu, parameter, 0}, true, true, true);
}

QString SlotAddressText(int slot, int slotMenu, int parameter)
{
    return QStringLiteral("S%1.").arg(slot) + Format({slotMenu, parameter, 0}, true, false, true);
}

QString ShortAddress(int menu, int parameter)
{
    return u'V' + Format({menu, parameter, 0}, true, false, true);
}

LabelReading ReadLabel(LabelStyle style, const QString& label)
{
    LabelReading reading;
    // Returns the default reading, not a parameter, for empty text, "Parameters", a first
    // character that is neither '#' nor a capital, or a label with no " - ".
    if (label.isEmpty() || label == QLatin1String("Parameters"))
        return reading;
    if (label[0] != u'#' && !isCapital(label[0]))
        return reading;
    const qsizetype dash = label.indexOf(QLatin1String(" - "));
    if (dash < 0)
        return reading;
    // The text before the first blank, in every style: a fixed six characters would cut
    // three-digit legacy numbers and slot texts short.
    const qsizetype blank = label.indexOf(u' ');
    const QString text = label.left(blank);

    // Only a label whose number parses is a parameter: option-module items and slot-menu
    // headings also begin with a capital letter.
    ParamAddress address;
    int slot = 0;
    QString hashForm;
    QString canonical;
    if (SplitSlot(text, slot, hashForm)) {
        if (!Parse(hashForm, true, address) || address.bit != 0)
            return reading;
        // The address text is rewritten in canonical form: "S2.15.3 - x" gives "S2.15.003", and
        // "B12 - x" gives "#01.012".
        canonical = SlotAddressText(slot, address.menu, address.parameter);
    } else {
        const Converted converted = ConvertLetterForm(text);
        if (!Parse(converted.text, true, address) || address.bit != 0)
            return reading;
        canonical = OptionAddressText(address.menu, address.parameter);
    }
    // `style` is not used, so every style is read the same way.
    Q_UNUSED(style);
    reading.isParameter = true;
    reading.parameterText = text;
    reading.description = label.mid(dash + 3);
    reading.addressText = canonical;
    reading.unitsIndex = address.parameter;
    return reading;
}

int MenuNumberOfItem(const QString& text)
{
    const qsizetype dash = text.indexOf(u'-');
    // The three characters before the first '-' hold the menu. Texts without room for them, or
    // that contain "KM-" or "VX-", give -1.
    if (dash < 3 || text.contains(QLatin1String("KM-")) || text.contains(QLatin1String("VX-")))
        return -1;
    const QString three = text.mid(dash - 3, 3);
    const Number n = readDecimal(three, 0);
    // Example "menu 05 - Speed": the three characters are "05 ", giving 5. Leading blanks are
    // skipped, so " 7 " gives 7.
    if (n.digits && n.value != 0)
        return static_cast<int>(n.value);
    // A zero fails the test above, so the two written forms of menu 0 are checked as text.
    if (three == QLatin1String(" 0 ") || three == QLatin1String("00 "))
        return 0;
    const QString upper = three.toUpper();
    if (upper.startsWith(QLatin1String("AA")))
        return 26;
    if (upper.startsWith(QLatin1String("AB")))
        return 27;
    if (upper.startsWith(QLatin1String("AC")))
        return 28;
    // For letter menus, "AA " gives 26, and " B " (from "menu B - x") gives 1 from its middle
    // character.
    return upper[1].unicode() - u'A';
}

int MenuNumberAboveOption(const QString& parentText)
{
    if (parentText.size() < 7)
        return -1;
    // Characters 5 and 6 are where MenuLabel puts the number after "menu ", so "menu 05 - x" gives
    // 5.
    const QString two = parentText.mid(5, 2);
    const Number n = readDecimal(two, 0);
    // Both characters must be digits. Otherwise a capital followed by a blank is a single-letter
    // menu ("menu B - x" gives 1), and anything else, "AA" included, gives -1.
    if (n.digits && n.end == 2)
        return static_cast<int>(n.value);
    if (isCapital(two[0]) && two[1] == u' ')
        return two[0].unicode() - u'A';
    return -1;
}

} // namespace ParamNumber
