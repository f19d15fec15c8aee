#pragma once

#include <QString>
#include <QStringView>

// Every text form of a drive parameter address: parsing what users type, formatting
// what panels show, letter menus, slot texts and the labels of the selection tree.
// Stateless and Qt Core only, so panels, dialogs and the headless tool share it.

struct ParamAddress
{
    int menu = 0;
    int parameter = 0;
    int bit = 0; // 0 = whole value, else 1..32
};

enum class LabelStyle
{
    Current,
    Letter,
    Legacy
};

namespace ParamNumber {

// What a dialog shows when a typed text is no parameter number in any form it takes.
extern const char* const kInvalidFormatText;

// Fills `address` as far as the parse got; true when the text is a valid address.
bool Parse(QStringView text, bool threeDigit, ParamAddress& address);
// Padded: "05.003" (three-digit) or "05.03", with ".07" for a bit; else "5.3", "5.3.7".
QString Format(const ParamAddress& address, bool padded, bool withHash, bool threeDigit);

// A channel's parameter as the scope, its exports and the tool show it: "#05.003", or
// "#10.040.03" with a bit.
QString ChannelLabel(int menu, int parameter, int bit);
// The parameter named in a comms error ("Parameter #05.01 does not exist."): the padded
// two-digit form, without a bit.
QString ErrorLabel(int menu, int parameter);

// Letter menus: "A".."Z" are 0..25, "AA" 26, "AB" 27, "AC" 28; -1 for anything else.
int LetterMenuNumber(QStringView letters);
// The letters of a menu number for display: 26 "AA", 27 "AB", 28 and above "AC".
QString MenuLetters(int menu);
// The letter-menu display of a channel address ("B05", "AB05.02"); empty for 0.0.
QString LetterDisplay(const ParamAddress& address);

// "S", one digit, then ".".
bool IsSlotText(QStringView text);
// Splits S1.02.003 into slot 1 and "#02.003"; false for texts that are no slot text.
bool SplitSlot(QStringView text, int& slot, QString& hashForm);

struct Converted
{
    QString text;
    bool letter = false; // the menu was given with letters
};
// What both selection dialogs do before parsing a typed text: B05 and #B05 become
// #01.05, AB123 becomes #27.123; digit forms and slot texts pass unchanged.
Converted ConvertLetterForm(const QString& typed);
// The multiple-selection dialog's conversion of a listed token at OK: a "#" is added
// where missing and a letter menu is written back in the padded three-digit form.
Converted ConvertListToken(const QString& token);

LabelStyle StyleForRow(int modelRow);

QString MenuLabel(int menu, const QString& caption);
QString MenuLabel(const QString& letters, const QString& caption);
QString SlotMenuHeading(int slotMenu, const QString& caption);
// A drive-menu parameter; `letters` is the menu's alpha text (letter style only).
QString ParameterLabel(LabelStyle style, int menu, const QString& letters, int parameter,
                       const QString& caption);
// A parameter of an option module opened under drive menu `menu`.
QString OptionParameterLabel(LabelStyle style, int menu, int parameter, const QString& caption);
QString SlotParameterLabel(LabelStyle style, int slot, int slotMenu, int parameter, const QString& caption);

QString OptionAddressText(int menu, int parameter);
QString SlotAddressText(int slot, int slotMenu, int parameter);
// A channel's short address text; "V00.000" marks a channel with no parameter.
QString ShortAddress(int menu, int parameter);

struct LabelReading
{
    bool isParameter = false;
    QString parameterText; // as it goes into the parameter edit box
    QString description;
    // Where the units were stored when the address table does not know the text.
    int unitsIndex = -1;
    // The address-table form of the text (for option and slot parameters).
    QString addressText;
};
// Reads a tree item's label back; only labels of parameter items count as parameters.
LabelReading ReadLabel(LabelStyle style, const QString& label);

// The menu number of a tree item being opened ("menu 05 - ...", "menu P - ..."), or
// nullopt-like -1 when the item is no drive menu item.
int MenuNumberOfItem(const QString& text);
// The menu number read from characters 5 and 6 of an option item's parent label; -1 when
// it is neither a number nor a letter followed by a blank.
int MenuNumberAboveOption(const QString& parentText);

} // namespace ParamNumber
