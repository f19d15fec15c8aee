#pragma once

#include "drive/paramnumber.h"

#include <QString>

// What the New Scope dialog makes of its parameter entry, without widgets.
namespace NewChartRules {

// A parameter as the selection dialog handed it over.
struct Browsed
{
    // The dialog's text as typed or picked: "#05.003", "S1.02.003", or "B05" for a letter menu.
    QString plain;
    // The letter form converted to numbers ("#01.05"); used when `letterMenu` is set.
    QString letter;
    bool letterMenu = false;

    bool isEmpty() const { return plain.trimmed().isEmpty() && letter.trimmed().isEmpty(); }
};

// What the parameter box shows for a browsed parameter: the text as chosen, a slot
// parameter in its drive form ("S1.02.003" shows as "#02.003").
QString BoxText(const Browsed& browsed);

struct Entry
{
    enum class Outcome
    {
        Empty,    // nothing chosen or typed
        Invalid,  // not a parameter number in any form the dialog takes
        Parameter // a parameter number
    };
    Outcome outcome = Outcome::Empty;
    ParamAddress address;
    int slot = 0; // the option slot of a slot-menu parameter, 0 for a drive menu
    bool letterMenu = false;
    QString text; // what went to the parser
};

// How OK reads the parameter: the browsed parameter (its letter form for a letter menu)
// or, without one, the box's text. A slot text gives its slot and drive form; the rest is
// read as a typed parameter: "#" put in front, a left-out point inserted ("503" is #5.03),
// menu letters turned into the menu number. Three-digit parameter numbers are taken.
Entry InterpretOk(const Browsed& browsed, const QString& boxText);

} // namespace NewChartRules
