#pragma once

#include <QString>

#include <vector>

class QIODevice;

// The drive models' parameter databases: where they are installed, which file belongs to a
// model, which models a folder holds, and the one reading of a file that the selection
// dialogs and the simulated drives both use.
namespace DriveDatabase {

// <install>/paramdb/English/: the database is always the English one.
QString defaultFolder();

// The first "*.xml" file of `folder` (in the order the folder lists them) whose name
// contains `stem`, compared without regard to case; empty when there is none.
QString fileForModel(const QString& folder, const QString& stem);

// A drive model whose database a folder holds: its file, and the stem that names the model
// (the file name without ".xml" and a trailing version such as "_V01.08.00").
struct ModelFile
{
    QString stem;
    QString fileName;
};
// The models of the "*.xml" files in `folder`, by file name without regard to case.
std::vector<ModelFile> models(const QString& folder);

// A mode filter matches when either text is empty or the filter occurs in the attribute.
bool modeMatches(const QString& filter, const QString& attribute);
// The C library's decimal conversion, as the database's numbers have always been read:
// leading digits count, anything else reads 0.
int toNumber(const QString& text);

// A caption or units text with the modes it is for (empty: every mode).
struct ModeText
{
    QString mode;
    QString text;
};

struct Parameter
{
    int number = 0;
    QString modes;                  // the modes the parameter exists in; empty: every mode
    std::vector<ModeText> captions; // in file order
    std::vector<ModeText> units;    // in file order, untrimmed
    // Decimal places and range; `ranged` when the file gives a maximum.
    int decimals = 0;
    bool ranged = false;
    double minimum = 0.0;
    double maximum = 0.0;

    // The caption or units for a mode filter: the last entry whose mode matches, else empty.
    QString caption(const QString& filter) const;
    QString unitsText(const QString& filter) const;
};

struct Menu
{
    int number = 0;
    QString alpha;  // the letter name of a letter menu
    QString mode;   // the modes the menu is for; empty: every mode
    QString option; // the option module a legacy option menu belongs to; empty for a drive menu
    // A menu's first caption, and the text of the element after it, which is the caption
    // for the other mode when the first one's mode does not match.
    ModeText caption;
    QString otherCaption;
    std::vector<Parameter> parameters;

    QString captionFor(const QString& filter) const;
};

struct SlotMenu
{
    int number = 0;
    QString caption;
    std::vector<Parameter> parameters;
};

// An option module. Its parameters are those before its slot set: the slot set ends it.
struct Option
{
    QString id;
    std::vector<Parameter> parameters;
    bool hasSlotSet = false;
    std::vector<SlotMenu> slotMenus;
};

struct Database
{
    QString version;
    std::vector<Menu> menus;     // of the first parameter set, in file order
    std::vector<Option> options; // of the first option set, in file order

    // The first menu with this number for which `matches` holds, or null.
    template <typename Predicate> const Menu* findMenu(int number, Predicate matches) const
    {
        for (const Menu& menu : menus)
            if (menu.number == number && matches(menu))
                return &menu;
        return nullptr;
    }
    const Option* findOption(const QString& id) const;
};

enum class ReadError
{
    None,
    CannotOpen,
    NotWellFormed,
    NotADatabase // well-formed, but its document element is not "QRParamInfo"
};

struct ReadResult
{
    ReadError error = ReadError::None;
    Database database; // empty unless error is None

    bool ok() const { return error == ReadError::None; }
};

ReadResult read(const QString& path);
ReadResult read(QIODevice& device);

} // namespace DriveDatabase
