#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>

// What the triggers panel computes, without widgets: its trigger source lists and the
// texts and numbers its time boxes stand for.
namespace TriggerRules {

// The item data of "None Selected", which names no channel.
inline constexpr int kNoSource = -1;

// A source entry's text for channel index 0..11: "Channel 3" for 2, "DigiChannel 2" for 9.
QString SourceText(int channelIndex);

// Where channel index k goes in a list whose entries carry `itemData`: before the first
// entry with a greater index, so the list stays in channel order. Nothing when it is
// already listed.
std::optional<int> SourceInsertPlace(const QList<int>& itemData, int channelIndex);

// The source value a chosen entry stands for: 0 for position 0, otherwise the last
// character of the text as a number, plus 8 for a "Digi..." entry.
std::int32_t SourceValueOf(int position, const QString& text);

// The position of the entry for a stored source value: 0 for 0 or less, the "Channel n"
// entry for 1..8, the "DigiChannel n-8" entry above 8; nothing when no entry matches.
std::optional<int> SourceEntryFor(const QStringList& texts, std::int32_t value);

// "Start Time" from the start time box's fraction of a day: whole seconds (a hair added so
// that a fraction just short of a second counts it) as "%02d:%02d:%02d". A day or more
// is written as it is.
QString StartTimeText(double dayFraction);
// The start time box's fraction of a day for a stored "Start Time"; 0 when the text is
// not a valid time of day.
double StartTimeFraction(const QString& startTime);

// "Stop After Time" from the duration box's fraction of a day, rounded to whole seconds.
std::uint32_t StopDurationSeconds(double dayFraction);
double StopDurationFraction(std::uint32_t seconds);

} // namespace TriggerRules
