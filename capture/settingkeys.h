#pragma once

#include "channelsettings.h"
#include "chartdata.h"
#include "runmodes.h"

#include <QString>
#include <QStringView>

#include <cstdint>
#include <optional>
#include <span>
#include <variant>

class IniText;

// The keys of a scope's settings, each beside the member it holds: saving, loading, the
// scope file reader and the tool's JSON all walk these tables, so a key is spelt only here.

// How a value is written, and how the scope file reader takes it back.
enum class SettingKind
{
    Flag,     // bool as 0 or 1; read back from its first character
    Digit,    // a small number; read back from its first character only
    Int,      // signed 32-bit decimal
    Unsigned, // unsigned 32-bit decimal: a colour as 0x00BBGGRR, a time in seconds
    Real,     // "%f" with the user's decimal separator
    Text,     // as it is
};

template <typename Owner>
using SettingMember = std::variant<bool Owner::*, std::int32_t Owner::*, std::uint32_t Owner::*,
                                   double Owner::*, QString Owner::*>;

template <typename Owner> struct SettingKey
{
    QStringView name;
    SettingKind kind;
    SettingMember<Owner> member;
    // What a settings file without this key gives a number; none: the member keeps its
    // value. A missing text is empty.
    std::optional<std::int32_t> missing = std::nullopt;
    // False for a key that is written but never read back from a scope file.
    bool readBack = true;
};

template <typename Owner> struct SettingSection
{
    QStringView name;
    std::span<const SettingKey<Owner>> keys;
};

// A channel's section, "Channel %d Settings" or "DigiChannel %d Settings", in this order.
inline constexpr SettingKey<ChannelSettings> kChannelKeys[] = {
    {u"Colour", SettingKind::Unsigned, &ChannelSettings::colour},
    {u"Enabled", SettingKind::Flag, &ChannelSettings::enabled, 0},
    {u"Menu", SettingKind::Int, &ChannelSettings::menu, 0},
    {u"Parameter", SettingKind::Int, &ChannelSettings::parameter, 0},
    {u"NodeAddr", SettingKind::Text, &ChannelSettings::nodeAddr},
    {u"ParamDesc", SettingKind::Text, &ChannelSettings::paramDesc},
    {u"ParamUnits", SettingKind::Text, &ChannelSettings::paramUnits},
    {u"AlphaMenu", SettingKind::Flag, &ChannelSettings::alphaMenu, 0},
    {u"Offset", SettingKind::Int, &ChannelSettings::offset, 0},
    {u"Scaling", SettingKind::Int, &ChannelSettings::scaling, 1000},
    {u"ObjectType", SettingKind::Digit, &ChannelSettings::objectType, 1},
    {u"ArrayIndex", SettingKind::Int, &ChannelSettings::arrayIndex, 0},
    {u"BitNumber", SettingKind::Int, &ChannelSettings::bitNumber, 0},
    {u"ApplicationName", SettingKind::Text, &ChannelSettings::applicationName},
    {u"ProjectName", SettingKind::Text, &ChannelSettings::projectName},
    {u"DriveName", SettingKind::Text, &ChannelSettings::driveName},
};

inline constexpr SettingKey<ChartData> kChartDataKeys[] = {
    {u"Autoscale Y", SettingKind::Flag, &ChartData::autoscaleY},
    {u"Y Axis Max", SettingKind::Int, &ChartData::yAxisMax},
    {u"Y Axis Min", SettingKind::Int, &ChartData::yAxisMin},
    {u"Y Axis Label", SettingKind::Text, &ChartData::yAxisLabel},
    {u"Show Grid", SettingKind::Flag, &ChartData::showGrid},
    {u"Back Colour", SettingKind::Unsigned, &ChartData::backColour},
    {u"Grid Colour", SettingKind::Unsigned, &ChartData::gridColour},
    {u"Graph Font Italic", SettingKind::Flag, &ChartData::graphFontItalic},
    {u"Graph Font Name", SettingKind::Text, &ChartData::graphFontName},
    {u"Graph Font Size", SettingKind::Int, &ChartData::graphFontSize},
    {u"Graph Font Weight", SettingKind::Int, &ChartData::graphFontWeight},
    {u"Tracking Mode", SettingKind::Int, &ChartData::trackingMode},
};
inline constexpr SettingKey<ChartData> kCursorDataKeys[] = {
    {u"Cursor 1 Colour", SettingKind::Unsigned, &ChartData::cursor1Colour},
    {u"Cursor 2 Colour", SettingKind::Unsigned, &ChartData::cursor2Colour},
};
inline constexpr SettingKey<ChartData> kTimebaseDataKeys[] = {
    {u"TimePerDiv", SettingKind::Int, &ChartData::timePerDiv},
    {u"SampleRate", SettingKind::Int, &ChartData::sampleRate},
    {u"SelectedChannel", SettingKind::Digit, &ChartData::selectedChannel},
    {u"SelectedDigiChannel", SettingKind::Int, &ChartData::selectedDigiChannel, std::nullopt, false},
};
// The chart data's sections in the order they are written; the first one's header tells
// the scope file reader that the chart data is there.
inline constexpr SettingSection<ChartData> kChartSections[] = {
    {u"Chart Data", kChartDataKeys},
    {u"Cursor Data", kCursorDataKeys},
    {u"Timebase Data", kTimebaseDataKeys},
};

inline constexpr SettingKey<RunModes> kRunModesKeys[] = {
    {u"Run Mode", SettingKind::Digit, &RunModes::runMode},
    {u"Start Edge Type", SettingKind::Digit, &RunModes::startEdgeType},
    {u"Start Time", SettingKind::Text, &RunModes::startTime},
    {u"Start Trig Channel", SettingKind::Int, &RunModes::startTrigChannel},
    {u"Start Value", SettingKind::Real, &RunModes::startValue},
    {u"Stop Mode", SettingKind::Digit, &RunModes::stopMode},
    {u"Stop Edge Type", SettingKind::Digit, &RunModes::stopEdgeType},
    {u"Stop After Time", SettingKind::Unsigned, &RunModes::stopAfterTime},
    {u"Stop Trig Channel", SettingKind::Int, &RunModes::stopTrigChannel},
    {u"Stop Value", SettingKind::Real, &RunModes::stopValue},
    {u"Trigger Mode", SettingKind::Int, &RunModes::triggerMode, std::nullopt, false},
};
inline constexpr SettingSection<RunModes> kRunModesSection = {u"RunModes Data", kRunModesKeys};
// Keys of our own in "RunModes Data", outside the table since they are written only when
// set (files without them keep their bytes): the pre-trigger in ms, and the time in ms of
// a pre-triggered recording's start edge.
inline constexpr QStringView kPreTriggerKey = u"PreTrigger";
inline constexpr QStringView kTriggerTimeKey = u"TriggerTime";

// A key or section name of these tables as a QString, without a copy: only for static text.
inline QString KeyText(QStringView name)
{
    return QString::fromRawData(name.data(), name.size());
}

// Writes `from`'s value of each key into `section`, in the table's order.
template <typename Owner>
void WriteKeys(IniText& file, const QString& section, const Owner& from,
               std::span<const SettingKey<Owner>> keys);

// One callable made of several, for std::visit over a key's member.
template <typename... F> struct Overloaded : F...
{
    using F::operator()...;
};
// Spelt out for clang 14, which does not deduce an aggregate's arguments from its bases.
template <typename... F> Overloaded(F...) -> Overloaded<F...>;
