#pragma once

#include <array>
#include <cstdint>

// The numbers other parts of the program rely on: command ids, the frame's
// notifications between panels and the active view, the panes and the themes.
namespace AppIds {

// Commands.
inline constexpr int kFileNew = 34000;
inline constexpr int kAppExit = 57665;
inline constexpr int kCommsSettings = 32798;
inline constexpr int kStartScope = 32844;
inline constexpr int kStopScope = 32845;
inline constexpr int kStartStopToggle = 32871;
inline constexpr int kAutoEnable = 32900;
inline constexpr int kThemeZinc = 32829;
inline constexpr int kThemeTitanium = 32830;
inline constexpr int kThemeCobalt = 32831;
inline constexpr int kThemeTungsten = 32832;
inline constexpr int kViewAnalog = 32789;
inline constexpr int kViewTimebase = 32790;
inline constexpr int kViewTriggers = 32794;
inline constexpr int kViewCursors = 32797;
inline constexpr int kViewSummary = 32875;
inline constexpr int kViewDigital = 32882;
inline constexpr int kViewToolbar = 59392;
inline constexpr int kViewStatusBar = 59393;
inline constexpr int kDefaultLayout = 32800;
inline constexpr int kHelpContents = 32782;
inline constexpr int kHelpIndex = 57666;
inline constexpr int kHelpSearch = 32784;
inline constexpr int kAppAbout = 57664;
inline constexpr int kFileOpen = 34001;
inline constexpr int kFileOpenPreset = 32833;
inline constexpr int kFileSave = 34002;
inline constexpr int kFileSaveAs = 34003;
inline constexpr int kFileSaveRawData = 32802;
inline constexpr int kFileClose = 32903;
inline constexpr int kSelectMultiple = 32898;
inline constexpr int kRecentFileFirst = 57616;
inline constexpr int kRecentFileCount = 9;

// The view's chart commands; the right-click menu has its own ids for replot and restore.
inline constexpr int kShowGrid = 32864;
inline constexpr int kGridColour = 32862;
inline constexpr int kBackColour = 32863;
inline constexpr int kGraphFont = 32870;
inline constexpr int kYAxisLabel = 32865;
inline constexpr int kReplotData = 32892;
inline constexpr int kRestoreData = 32893;
inline constexpr int kRecorderReplot = 32847;
inline constexpr int kRecorderRestore = 32848;
inline constexpr int kDefaultZoom = 32849;
inline constexpr int kPan = 32851;
inline constexpr int kPanBoth = 32996;
inline constexpr int kZoom = 32853;
inline constexpr int kCursors = 32852;

// Notifications, numbered from the first private window message (0x400).
inline constexpr int kMsgRefreshPanels = 0x522;
inline constexpr int kMsgStartupHandoff = 0x524;
inline constexpr int kMsgAnalogChannelChanged = 0x525;
inline constexpr int kMsgDigitalChannelChanged = 0x526;
inline constexpr int kMsgRunStateChanged = 0x527;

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
    int toggleCommand;
    int iconSlot; // slot in the pane icon strip, -1 for none
};

// In the order the panels are attached.
inline constexpr std::array<PaneInfo, 6> kPanes{{
    {kPaneAnalog, "Analog Channels", 150, kViewAnalog, 2},
    {kPaneDigital, "Digital Channels", 210, kViewDigital, -1},
    {kPaneTriggers, "Triggers", 133, kViewTriggers, 0},
    {kPaneTimebase, "Timebase & Scaling", 152, kViewTimebase, 1},
    {kPaneCursors, "Cursors", 158, kViewCursors, 4},
    {kPaneSummary, "Channel Summary", 207, kViewSummary, 3},
}};

const PaneInfo* findPane(int id);

struct ThemeInfo
{
    int command;
    const char* name;
    int number;
    int commandBarTheme;
    int dockingTheme;
};

// In theme-number order.
inline constexpr std::array<ThemeInfo, 4> kThemes{{
    {kThemeCobalt, "Cobalt", 0, 2, 2},
    {kThemeTitanium, "Titanium", 1, 0, 1},
    {kThemeTungsten, "Tungsten", 2, 1, 1},
    {kThemeZinc, "Zinc", 3, 3, 3},
}};

// A stored theme number outside 0..3 falls back to Cobalt.
int clampTheme(int number);

// Help topics of the dialogs' Help buttons, by dialog template number.
inline constexpr std::array<int, 6> kHelpTopics{160, 163, 167, 175, 177, 217};

} // namespace AppIds
