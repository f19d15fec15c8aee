#pragma once

#include <array>
#include <cstdint>

// The numbers other parts of the program rely on: the commands, the panes (their ids
// are kept in the layout files) and the themes.
namespace AppIds {

// The program's commands: each a menu entry, a toolbar button or an accelerator.
enum class Command
{
    // File menu.
    kFileNew,
    kFileOpen,
    kFileOpenPreset,
    kFileSave,
    kFileSaveAs,
    kFileSaveRawData,
    kFileClose,
    kCopyGraphImage,
    kFilePrint,
    kFilePrintPreview,
    kSelectMultiple,
    kScopeInfo,
    kAppExit,
    // Settings menu: comms, recording and themes.
    kCommsSettings,
    kOptionalDialogs,
    kWriteParameters, // toolbar only
    kAutoEnable,
    kStartScope,
    kStopScope,
    kStartStopToggle, // F9, no menu entry
    kThemeCobalt,
    kThemeTitanium,
    kThemeTungsten,
    kThemeZinc,
    // Settings menu: the active view's chart commands.
    kPan,
    kPanBoth,
    kCursors,
    kZoom,
    kDefaultZoom,
    kShowGrid,
    kGridColour,
    kBackColour,
    kGraphFont,
    kYAxisLabel,
    kReplotData,
    kRestoreData,
    // The view's right-click menu.
    kRecorderReplot,
    kRecorderRestore,
    // View menu.
    kViewAnalog,
    kViewDigital,
    kViewTimebase,
    kViewTriggers,
    kViewCursors,
    kViewSummary,
    kViewToolbar,
    kViewStatusBar,
    kDefaultLayout,
    // Help menu.
    kHelpContents,
    kHelpIndex,
    kHelpSearch,
    kHelpWebsite,
    kAppAbout,
    kCount
};
// The File menu's recent files.
inline constexpr int kRecentFileCount = 9;

// Panes.
inline constexpr int kPaneAnalog = 61440;
inline constexpr int kPaneCursors = 61441;
inline constexpr int kPaneDigital = 61442;
inline constexpr int kPaneTriggers = 61446;
inline constexpr int kPaneTimebase = 61448;
inline constexpr int kPaneSummary = 61455;

struct PaneInfo
{
    int id;
    const char* title;
    int dialogTemplate;
    Command toggleCommand;
    int iconSlot; // slot in the pane icon strip, -1 for none
};

// In the order the panels are attached.
inline constexpr std::array<PaneInfo, 6> kPanes{{
    {kPaneAnalog, "Analog Channels", 150, Command::kViewAnalog, 2},
    {kPaneDigital, "Digital Channels", 210, Command::kViewDigital, -1},
    {kPaneTriggers, "Triggers", 133, Command::kViewTriggers, 0},
    {kPaneTimebase, "Timebase & Scaling", 152, Command::kViewTimebase, 1},
    {kPaneCursors, "Cursors", 158, Command::kViewCursors, 4},
    {kPaneSummary, "Channel Summary", 207, Command::kViewSummary, 3},
}};

const PaneInfo* findPane(int id);

struct ThemeInfo
{
    Command command;
    const char* name;
    int number;
    int commandBarTheme;
    int dockingTheme;
};

// In theme-number order.
inline constexpr std::array<ThemeInfo, 4> kThemes{{
    {Command::kThemeCobalt, "Cobalt", 0, 2, 2},
    {Command::kThemeTitanium, "Titanium", 1, 0, 1},
    {Command::kThemeTungsten, "Tungsten", 2, 1, 1},
    {Command::kThemeZinc, "Zinc", 3, 3, 3},
}};

// A stored theme number outside 0..3 falls back to Cobalt.
int clampTheme(int number);

// Help topics of the dialogs' Help buttons, by dialog template number.
inline constexpr std::array<int, 6> kHelpTopics{160, 163, 167, 175, 177, 217};

} // namespace AppIds
