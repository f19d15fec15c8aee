// The scope model's edit commands: every user-level edit of a scope, with its rules, its
// refusals and the one table of what marks the scope changed.

#include "chartrecorderdoc.h"

#include "capture/channelentry.h"
#include "capture/settingkeys.h"
#include "components/address/addressbook.h"
#include "drive/addresskey.h"
#include "platform/initext.h"

#include <QFile>

#include <algorithm>
#include <cmath>

const QString CChartRecorderDoc::kSaveChangesQuestion =
    QStringLiteral("Do you wish to save changes to this scope file?");
const QString CChartRecorderDoc::kDiscardRecordingQuestion =
    QStringLiteral("The last recording is not saved. Discard it and start a new one?");
// The texts from here down are what an edit returns in its EditResult when it refuses. An empty
// result ({}) means the edit was applied.
const QString CChartRecorderDoc::kNoParameterText =
    QStringLiteral("A parameter must be selected before the channel can be enabled.");
const QString CChartRecorderDoc::kInvalidParameterText =
    QStringLiteral("Invalid parameter number: enter one such as 5.3 or #05.003.02.");
const QString CChartRecorderDoc::kSourceLockedText =
    QStringLiteral("An enabled channel's source cannot change while recording.");
const QString CChartRecorderDoc::kYMaxBelowMinText =
    QStringLiteral("Y-Axis maximum value is less than minimum.");
const QString CChartRecorderDoc::kYLimitsTooCloseText =
    QStringLiteral("Y-Axis limits are whole numbers: maximum and minimum must differ by at least 1.");
const QString CChartRecorderDoc::kTimePerDivText =
    QStringLiteral("Seconds / Division must be between 0.01 and 60.00.");
const QString CChartRecorderDoc::kSampleRateText =
    QStringLiteral("The sample rate is one of the listed rates, and cannot change while recording.");
const QString CChartRecorderDoc::kFixedDisplayText =
    QStringLiteral("A digital channel's offset and scaling are fixed.");

namespace {

using ScopePart = CChartRecorderDoc::ScopePart;

// Which parts of a scope Save writes, so that editing them makes the scope changed.
struct PartMark
{
    // The part of the scope an edit touched.
    ScopePart part;
    // Whether editing that part sets the scope's modified flag.
    bool marksChanged;
};
// Selection and CursorsShown are the only parts whose edits leave the scope unmodified. A part
// missing from this table counts as changing the scope (see MarksChanged).
constexpr PartMark kPartMarks[] = {
    {ScopePart::Channel, true},    {ScopePart::Address, true},    {ScopePart::ChartData, true},
    {ScopePart::CursorData, true}, {ScopePart::Timebase, true},   {ScopePart::RunModes, true},
    {ScopePart::ScopeInfo, true},  {ScopePart::Selection, false}, {ScopePart::CursorsShown, false},
    {ScopePart::Samples, true},
};

// The chart data's sections as their parts, in kChartSections' order.
constexpr ScopePart kChartSectionParts[] = {ScopePart::ChartData, ScopePart::CursorData, ScopePart::Timebase};
// ChartPartsDiffering maps section i to part i. This assert keeps the two arrays the same length,
// so a new chart section without a matching part fails to compile.
static_assert(std::size(kChartSectionParts) == std::size(kChartSections));

// Renders one section with the same key writer that saves it. Two charts compare equal for a
// section exactly when their written text matches, so fields outside the section's keys never
// count.
QByteArray SectionText(const ChartData& chart, const SettingSection<ChartData>& section)
{
    IniText ini;
    WriteKeys(ini, KeyText(section.name), chart, section.keys);
    return ini.text();
}

// The saved sections in which `after` differs from `before`; the selected channels, which
// are saved too, are a selection, not an edit.
std::vector<ScopePart> ChartPartsDiffering(ChartData before, const ChartData& after)
{
    // `before` is a private copy, so overwriting its selection fields is harmless. If only
    // selectedChannel went from 0 to 2, every section's text now matches and no part is returned.
    before.selectedChannel = after.selectedChannel;
    before.selectedDigiChannel = after.selectedDigiChannel;
    std::vector<ScopePart> parts;
    for (std::size_t i = 0; i < std::size(kChartSections); ++i)
        if (SectionText(before, kChartSections[i]) != SectionText(after, kChartSections[i]))
            parts.push_back(kChartSectionParts[i]);
    return parts;
}

bool HasParameter(const ChannelSettings& c)
{
    // A channel has a parameter unless both menu and parameter are 0. Menu 0 with parameter 5
    // counts as set.
    return c.menu != 0 || c.parameter != 0;
}

QByteArray FileBytes(const QString& path)
{
    QFile file(path);
    // An unreadable or missing file yields empty bytes. A file that stays unreadable across an
    // edit therefore compares equal and marks nothing.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

// Linear search over kPartMarks. A part missing from the table defaults to true, so it marks the
// scope modified rather than losing an edit.
bool CChartRecorderDoc::MarksChanged(ScopePart part)
{
    for (const PartMark& mark : kPartMarks)
        if (mark.part == part)
            return mark.marksChanged;
    return true;
}

// Only ever sets the modified flag, never clears it.
void CChartRecorderDoc::markChanged(ScopePart part)
{
    if (MarksChanged(part))
        setModified(true);
}

QString CChartRecorderDoc::AddressKey(ChannelId id)
{
    return channelAddressKey(id.number());
}

// Snapshots the channel's settings, applies the edit in place, reapplies the digital display band,
// and tells the engine. It marks the scope changed only when the settings differ from the
// snapshot. channelSettingsChanged is emitted even when nothing changed.
void CChartRecorderDoc::EditChannel(ChannelId id, const std::function<void(CChannel&)>& edit)
{
    // Copying into a ChannelSettings keeps only the settings, so recorded samples take no part in
    // the comparison below.
    const ChannelSettings before = m_engine->channel(id);
    edit(m_engine->channel(id));
    // A digital channel draws in its fixed band, whatever an edit did.
    if (id.isDigital())
        m_engine->channel(id).ForceDigitalDisplay(id.indexInSet());
    m_engine->OnChannelChanged(id);
    // The comparison runs after ForceDigitalDisplay, so an edit to a digital channel's display
    // that the force undoes leaves the scope unmodified.
    if (!(static_cast<const ChannelSettings&>(m_engine->channel(id)) == before))
        markChanged(ScopePart::Channel);
    emit channelSettingsChanged(id);
}

// Applies an edit and notifies the engine and listeners like EditChannel, but with no snapshot and
// no digital band. It therefore never marks the scope changed.
void CChartRecorderDoc::settleChannel(ChannelId id, const std::function<void(CChannel&)>& edit)
{
    edit(m_engine->channel(id));
    m_engine->OnChannelChanged(id);
    emit channelSettingsChanged(id);
}

// Like EditChannel for the chart. Each saved section whose text differs marks its own part, and
// chartDataChanged is emitted regardless.
void CChartRecorderDoc::EditChartData(const std::function<void(ChartData&)>& edit)
{
    const ChartData before = m_engine->chartData();
    edit(m_engine->chartData());
    for (const ScopePart part : ChartPartsDiffering(before, m_engine->chartData()))
        markChanged(part);
    emit chartDataChanged();
}

bool CChartRecorderDoc::sourceLocked(ChannelId id) const
{
    // A source is locked only while a run is under way and the channel is enabled. A disabled
    // channel may be re-pointed during a recording.
    return runState() != RunState::Stopped && channel(id).enabled;
}

CChartRecorderDoc::EditResult CChartRecorderDoc::setParameterText(ChannelId id, const QString& typed,
                                                                  bool autoEnable)
{
    // The lock is checked before the text is parsed, so a locked channel reports kSourceLockedText
    // even for invalid input.
    if (sourceLocked(id))
        return {kSourceLockedText};
    const ChannelEntry::Typed t = ChannelEntry::InterpretTyped(typed);
    switch (t.outcome) {
    case ChannelEntry::Typed::Outcome::Invalid:
        return {kInvalidParameterText};
    case ChannelEntry::Typed::Outcome::Empty:
        // A channel without a parameter cannot stay on.
        EditChannel(id, [](CChannel& c) {
            c.menu = 0;
            c.parameter = 0;
            c.bitNumber = 0;
            c.alphaMenu = false;
            c.paramDesc.clear();
            c.enabled = false;
        });
        return {};
    case ChannelEntry::Typed::Outcome::Parameter:
        break;
    }
    const CChannel& now = channel(id);
    // `same` requires a parameter to be set. A cleared channel (menu 0, parameter 0) given the
    // typed address 0.0 is not "same", so the edit runs and clears the description.
    const bool same = HasParameter(now) && now.menu == t.address.menu &&
                      now.parameter == t.address.parameter && now.bitNumber == t.address.bit &&
                      now.alphaMenu == t.letterMenu;
    // The same parameter typed again keeps its description.
    if (!same)
        EditChannel(id, [&t](CChannel& c) {
            c.objectType = 1;
            c.menu = t.address.menu;
            c.parameter = t.address.parameter;
            c.bitNumber = t.address.bit;
            c.alphaMenu = t.letterMenu;
            c.paramDesc.clear();
        });
    // Auto-enable happens only when the parameter actually changed, the scope is stopped and the
    // channel is off. setChannelEnabled's refusal comes back to the caller, for instance when the
    // typed address has menu and parameter both 0.
    if (autoEnable && !same && runState() == RunState::Stopped && !channel(id).enabled)
        return setChannelEnabled(id, true);
    return {};
}

CChartRecorderDoc::EditResult CChartRecorderDoc::setChosenParameter(ChannelId id,
                                                                    const ChosenParameter& chosen)
{
    if (sourceLocked(id))
        return {kSourceLockedText};
    const ChannelEntry::Chosen parsed = ChannelEntry::InterpretChosen(chosen.text);
    // Slot, letter menu, model row, description and units are always replaced. The address fields
    // change only when the chosen text parsed as valid.
    EditChannel(id, [&](CChannel& c) {
        c.slot = parsed.slot;
        c.alphaMenu = chosen.letterMenu;
        c.driveModelRow = chosen.targetRow;
        if (parsed.valid) {
            c.menu = parsed.address.menu;
            c.parameter = parsed.address.parameter;
            c.bitNumber = parsed.address.bit;
            c.objectType = 1;
        }
        c.paramDesc = chosen.description;
        c.paramUnits = chosen.units;
    });
    // Enabling can still refuse when no parameter is set. The edit above stays applied in that
    // case.
    return setChannelEnabled(id, true);
}

CChartRecorderDoc::EditResult CChartRecorderDoc::setChannelEnabled(ChannelId id, bool on)
{
    // Turning a channel off is always allowed. Only turning it on needs a parameter, and no run
    // state is checked here.
    if (on && !HasParameter(channel(id)))
        return {kNoParameterText};
    EditChannel(id, [on](CChannel& c) { c.enabled = on; });
    return {};
}

CChartRecorderDoc::EditResult CChartRecorderDoc::setNodeAddress(ChannelId id, const QString& address,
                                                                int protocol)
{
    // An empty address is ignored and reported as success.
    if (address.isEmpty())
        return {};
    // The lock applies only when the address actually differs, so re-sending the current address
    // while recording succeeds.
    if (channel(id).nodeAddr != address && sourceLocked(id))
        return {kSourceLockedText};
    // The entry is loaded first so its other fields survive the save. The scope is marked changed
    // only when the file's bytes differ afterwards, so saving an identical entry marks nothing.
    if (!m_addressesFile.isEmpty()) {
        const QByteArray before = FileBytes(m_addressesFile);
        AddressEntry entry;
        AddressBook::LoadAddress(m_addressesFile, AddressKey(id), entry);
        entry.address = address;
        entry.protocol = protocol;
        AddressBook::SaveAddress(m_addressesFile, AddressKey(id), entry);
        if (FileBytes(m_addressesFile) != before)
            markChanged(ScopePart::Address);
    }
    // The channel takes the address whether or not an addresses file is set.
    EditChannel(id, [&address](CChannel& c) { c.nodeAddr = address; });
    return {};
}

// TCP/IP only. Copies analog channel 0's address to every other analog channel whose address is
// unset and whose source is not locked. Returns whether any channel received it; digital channels
// are never touched.
bool CChartRecorderDoc::handOnFirstAddress(int protocol)
{
    if (protocol != Protocol::TcpIp)
        return false;
    const QString first = channel(ChannelId::analog(0)).nodeAddr;
    if (ChannelEntry::IsUnsetIpAddress(first, QString(), protocol))
        return false;
    bool any = false;
    for (const ChannelId id : ChannelId::analogs()) {
        if (id.indexInSet() == 0 ||
            !ChannelEntry::IsUnsetIpAddress(channel(id).nodeAddr, QString(), protocol) || sourceLocked(id))
            continue;
        // The result can be ignored because this call's only refusal, the lock, was already
        // excluded in the check above.
        setNodeAddress(id, first, protocol);
        any = true;
    }
    return any;
}

CChartRecorderDoc::EditResult CChartRecorderDoc::setOffset(ChannelId id, std::int32_t offset)
{
    if (id.isDigital())
        return {kFixedDisplayText};
    EditChannel(id, [offset](CChannel& c) { c.offset = offset; });
    return {};
}

CChartRecorderDoc::EditResult CChartRecorderDoc::setScaling(ChannelId id, std::int32_t scaling)
{
    if (id.isDigital())
        return {kFixedDisplayText};
    // A negative scaling is stored as 0: -5 becomes 0.
    EditChannel(id, [scaling](CChannel& c) { c.scaling = std::max<std::int32_t>(0, scaling); });
    return {};
}

void CChartRecorderDoc::setChannelColour(ChannelId id, std::uint32_t colour)
{
    EditChannel(id, [colour](CChannel& c) { c.colour = colour; });
}

void CChartRecorderDoc::setDescription(ChannelId id, const QString& description)
{
    EditChannel(id, [&description](CChannel& c) { c.paramDesc = description; });
}

void CChartRecorderDoc::clearChannel(ChannelId id)
{
    EditChannel(id, [id](CChannel& c) {
        // The channel's settings are cleared next, and its slot is zeroed last. For a digital
        // channel, EditChannel reapplies the fixed band afterwards.
        c.Reset(); // the recorded samples go with the settings
        ChannelEntry::ClearSettings(c, id);
        c.slot = 0;
    });
}

void CChartRecorderDoc::assignChannel(ChannelId id, const CChannel& record)
{
    EditChannel(id, [&record](CChannel& c) { c.CopyFrom(record); });
}

CChartRecorderDoc::EditResult CChartRecorderDoc::bindObject(ChannelId id, const BoundObject& o, int protocol)
{
    const CChannel& now = channel(id);
    const bool sameSource = now.objectType == o.objectType && now.menu == o.menu &&
                            now.parameter == o.parameter && now.arrayIndex == o.arrayIndex &&
                            now.bitNumber == o.bitNumber && now.nodeAddr == o.nodeAddress;
    // The lock is checked only when one of the six source fields differs.
    if (!sameSource && sourceLocked(id))
        return {kSourceLockedText};
    // Its result is ignored: if the address differs, `sameSource` is false and the lock was
    // already checked above. An empty address leaves nodeAddr as it is.
    setNodeAddress(id, o.nodeAddress, protocol);
    EditChannel(id, [&o](CChannel& c) {
        c.objectType = o.objectType;
        c.menu = o.menu;
        c.parameter = o.parameter;
        c.arrayIndex = o.arrayIndex;
        c.bitNumber = o.bitNumber;
        c.alphaMenu = o.alphaMenu;
        c.paramDesc = o.description;
        c.applicationName = o.application;
        c.projectName = o.project;
        c.driveName = o.drive;
        c.slot = 0;
        // The channel is enabled without the HasParameter check that setChannelEnabled makes.
        c.enabled = true;
    });
    return {};
}

CChartRecorderDoc::EditResult CChartRecorderDoc::moveObject(ChannelId id, std::int32_t menu,
                                                            std::int32_t parameter)
{
    const CChannel& now = channel(id);
    // Moving to the same menu and parameter is allowed even while recording.
    if ((now.menu != menu || now.parameter != parameter) && sourceLocked(id))
        return {kSourceLockedText};
    EditChannel(id, [menu, parameter](CChannel& c) {
        c.menu = menu;
        c.parameter = parameter;
    });
    return {};
}

void CChartRecorderDoc::selectChannel(ChannelId id)
{
    // The selection fields are neutralised in ChartPartsDiffering, so selecting never marks the
    // scope changed, though chartDataChanged still fires.
    EditChartData([id](ChartData& c) {
        (id.isDigital() ? c.selectedDigiChannel : c.selectedChannel) = id.indexInSet();
    });
}

CChartRecorderDoc::EditResult CChartRecorderDoc::setTimePerDiv(std::int32_t ms)
{
    // Both bounds are inclusive.
    if (ms < ChartData::kMinTimePerDiv || ms > ChartData::kMaxTimePerDiv)
        return {kTimePerDivText};
    EditChartData([ms](ChartData& c) { c.timePerDiv = ms; });
    return {};
}

CChartRecorderDoc::EditResult CChartRecorderDoc::setSampleRate(std::int32_t ms)
{
    const auto& rates = ChartData::kSampleRates;
    // The rate must be one of kSampleRates. While running, only the current rate passes, which
    // makes the edit a no-op.
    if (std::find(rates.begin(), rates.end(), ms) == rates.end() ||
        (runState() != RunState::Stopped && ms != chartData().sampleRate))
        return {kSampleRateText};
    EditChartData([ms](ChartData& c) { c.sampleRate = ms; });
    return {};
}

void CChartRecorderDoc::setAutoscale(bool on)
{
    EditChartData([on](ChartData& c) { c.autoscaleY = on; });
}

CChartRecorderDoc::EditResult CChartRecorderDoc::setYLimits(double minimum, double maximum)
{
    // The file keeps whole numbers; a limit is what is kept of it.
    constexpr double kLimit = 1e9;
    // Limiting to ±1e9 keeps both values inside int32 range, so the casts below are defined. NaN,
    // infinity and min ≥ max, including equal limits, all give kYMaxBelowMinText.
    if (!std::isfinite(minimum) || !std::isfinite(maximum) || std::abs(minimum) > kLimit ||
        std::abs(maximum) > kLimit || minimum >= maximum)
        return {kYMaxBelowMinText};
    // The casts truncate toward zero. For example, 0.2 and 0.8 both become 0, and -0.5 and 0.5
    // both become 0, so both pairs are refused as too close. 1.5 and 2.9 become 1 and 2, which is
    // accepted.
    const auto storedMin = static_cast<std::int32_t>(minimum);
    const auto storedMax = static_cast<std::int32_t>(maximum);
    if (storedMin >= storedMax)
        return {kYLimitsTooCloseText};
    EditChartData([storedMin, storedMax](ChartData& c) {
        c.yAxisMin = storedMin;
        c.yAxisMax = storedMax;
    });
    return {};
}

void CChartRecorderDoc::setYAxisLabel(const QString& label)
{
    EditChartData([&label](ChartData& c) { c.yAxisLabel = label; });
}

void CChartRecorderDoc::setGridShown(bool shown)
{
    EditChartData([shown](ChartData& c) { c.showGrid = shown; });
}

void CChartRecorderDoc::setGridColour(std::uint32_t colour)
{
    EditChartData([colour](ChartData& c) { c.gridColour = colour; });
}

void CChartRecorderDoc::setBackColour(std::uint32_t colour)
{
    EditChartData([colour](ChartData& c) { c.backColour = colour; });
}

void CChartRecorderDoc::setGraphFont(const QString& name, std::int32_t size, std::int32_t weight, bool italic)
{
    EditChartData([&](ChartData& c) {
        c.graphFontName = name;
        c.graphFontSize = size;
        c.graphFontWeight = weight;
        c.graphFontItalic = italic;
    });
}

void CChartRecorderDoc::setCursorColour(int cursor, std::uint32_t colour)
{
    EditChartData(
        [cursor, colour](ChartData& c) { (cursor == 1 ? c.cursor1Colour : c.cursor2Colour) = colour; });
}

void CChartRecorderDoc::setCursorsVisible(bool visible)
{
    EditChartData([visible](ChartData& c) { c.cursorsVisible = visible; });
}

void CChartRecorderDoc::ApplyRunModes(const RunModes& modes)
{
    const RunModes before = runModes();
    RunModes limited = modes;
    // The buffers cannot hold more before the edge than they hold at all.
    limited.preTriggerMs = std::clamp(modes.preTriggerMs, 0, m_engine->preTriggerLimitMs());
    m_engine->ApplyRunModes(limited);
    // Compares what the engine now reports, after clamping, with the values before. Re-applying
    // the current modes therefore marks nothing.
    if (!(runModes() == before))
        markChanged(ScopePart::RunModes);
    emit runModesChanged();
}

void CChartRecorderDoc::setScopeInfo(const QString& text)
{
    // Identical text returns early, so the scope is not marked changed. Unlike the other edits, no
    // signal is emitted here.
    if (text == m_info)
        return;
    m_info = text;
    markChanged(ScopePart::ScopeInfo);
}
