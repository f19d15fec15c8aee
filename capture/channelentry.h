#pragma once

#include "capture/channelid.h"
#include "capture/channelsettings.h"
#include "drive/paramnumber.h"

#include <QChar>
#include <QString>

// What the channel panels make of the parameter texts a user types or picks, and how they
// show a channel's source. Qt Core only, so it is tested without widgets.
namespace ChannelEntry {

// Whether a typed character may go into the parameter box with the caret at `caret`:
// digits and "." anywhere, menu letters within the first three places, "#" only first.
bool ParameterKeyAllowed(QChar c, int caret);

// A typed parameter text, read when the parameter box loses the focus.
struct Typed
{
    enum class Outcome
    {
        Empty,    // nothing typed: the channel loses its parameter
        Invalid,  // not a parameter number; `address` holds what the parse got
        Parameter // a parameter number
    };
    Outcome outcome = Outcome::Empty;
    // What went to the parser: "503" becomes "#5.03", "AB.12" becomes "#27.12".
    QString text;
    ParamAddress address;
    // The menu was typed with letters ("A05", "AB.12").
    bool letterMenu = false;
};
// Trims and upper-cases, puts "#" in front, inserts the point a short form leaves out
// ("#503" is #5.03) and turns menu letters into the menu number, then parses.
Typed InterpretTyped(const QString& typed);

// A parameter text taken from the selection dialog: an option slot's text ("S1.02.003")
// gives its slot and the drive form "#02.003".
struct Chosen
{
    bool valid = false;
    int slot = 0; // 0: a drive menu
    QString text; // what was parsed
    ParamAddress address;
};
Chosen InterpretChosen(const QString& text);

// The parameter box's text for a channel: "#05.003", the letter form "B05" / "AB05.02",
// "Double" / "Integer" / "Single" for application variables, empty without a parameter.
QString ParameterBoxText(const ChannelSettings& channel);
// Application variables (object types 2..4) are captioned "Variable:", drive parameters
// and channels without a parameter "Parameter:".
bool ShowsVariable(const ChannelSettings& channel);
QString SourceCaption(const ChannelSettings& channel);
// The description box's text: the description with its units in brackets, or a
// variable's name with its bit and array index.
QString DescriptionText(const ChannelSettings& channel);

// The channel as the Clear button leaves it: no parameter, node "1", off, no offset
// (a digital channel keeps its band) and a scaling of 1.000. Colour and units stay.
void ClearSettings(ChannelSettings& channel, ChannelId id);

// Whether a channel's node address still stands for an IP address nobody has chosen:
// under TCP/IP the placeholder text, the default IP node address, and the node number "1"
// (or nothing) a new channel has.
bool IsUnsetIpAddress(const QString& nodeAddr, const QString& placeholder, int protocol);

} // namespace ChannelEntry
