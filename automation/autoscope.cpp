/*
 * Serves the D-Bus members on the active scope's document, which it gets from AutoScopeHost. Every
 * member first calls begin(), which announces a D-Bus caller through clientCalled and returns the
 * active document or null. Without a document, readers return -1 or "-1" and writers do nothing.
 * StartTrace checks a request into result bits and binds or moves an object through the document's
 * edit commands. It stores an error text in m_lastError, which LastErrorString reports.
 * ShowParameters answers its D-Bus caller only after the overview dialog has closed.
 */
#include "autoscope.h"

#include "autoscopehost.h"
#include "deferredmessages.h"

#include "files/chartrecorderdoc.h"
#include "panels/timebaserules.h"

#include <QDBusConnection>
#include <QDBusMessage>

#include <optional>

const QString CAutoScope::kNodeAddressText = QStringLiteral("Missing or invalid node address.");
const QString CAutoScope::kObjectDefinitionText = QStringLiteral("Object definition incorrectly specified.");
const QString CAutoScope::kNoFreeChannelsText = QStringLiteral("No free scope channels.");
const QString CAutoScope::kAlreadyMonitoredText = QStringLiteral("Object already being monitored.");
const QString CAutoScope::kObjectTextText =
    QStringLiteral("Object text (application, project or drive) incorrectly specified.");

namespace {

// String members return this text where the integer members return -1.
const QString kNoScopeText = QStringLiteral("-1");

// A channel bound to no parameter.
bool IsFree(const CChannel& c)
{
    return c.menu == 0 && c.parameter == 0;
}

// An analog channel index 0..7 as the reading members take it.
bool IsAnalogIndex(qint16 channel)
{
    return channel >= 0 && channel < kAnalogChannelCount;
}

// "ID:" in the application text followed by anything but a digit names a letter menu.
bool NamesLetterMenu(const QString& application)
{
    const qsizetype at = application.indexOf(QLatin1String("ID:"));
    if (at < 0)
        return false;
    const qsizetype next = at + 3;
    // "ID:X" gives true, since 'X' is no digit; "ID:7" gives false; "ID:" at the very end gives
    // true.
    return next >= application.size() || !application.at(next).isDigit();
}

} // namespace

CAutoScope::CAutoScope(AutoScopeHost& host, QObject* parent) : QObject(parent), m_host(host) {}

CChartRecorderDoc* CAutoScope::begin()
{
    // Only calls that arrive over D-Bus name a caller; a direct call in process has no message.
    if (calledFromDBus())
        emit clientCalled(message().service());
    return m_host.activeDocument();
}

int CAutoScope::Timebase()
{
    const CChartRecorderDoc* doc = begin();
    return doc ? doc->chartData().timePerDiv : -1;
}

void CAutoScope::setTimebase(int ms)
{
    if (!begin())
        return;
    // The guard is held until the method returns, over the knob change and whatever that change
    // edits.
    const DeferredMessages held;
    m_host.setTimeDivKnob(ms);
}

int CAutoScope::SampleRate()
{
    const CChartRecorderDoc* doc = begin();
    return doc ? doc->chartData().sampleRate : -1;
}

void CAutoScope::setSampleRate(int ms)
{
    if (!begin())
        return;
    const DeferredMessages held;
    // The knob takes an index, so the rate in ms is turned into one first.
    m_host.setSampleRateKnob(TimebaseRules::RateIndex(ms));
}

QString CAutoScope::LastErrorString()
{
    // Without a scope this returns "-1", even when an error text is stored.
    return begin() ? m_lastError : kNoScopeText;
}

QString CAutoScope::ReadNodeID(qint16 channel)
{
    const CChartRecorderDoc* doc = begin();
    if (!doc || !IsAnalogIndex(channel))
        return kNoScopeText;
    // Channels are 0-based here, while StartTrace takes 1..8 and uses 0 for any free channel.
    return doc->channel(ChannelId::analog(channel)).nodeAddr;
}

int CAutoScope::ReadChannel(const QString& nodeAddress)
{
    const CChartRecorderDoc* doc = begin();
    if (!doc)
        return -1;
    const QString address = nodeAddress.trimmed();
    int mask = 0;
    for (const ChannelId id : ChannelId::analogs()) {
        const CChannel& c = doc->channel(id);
        // Only channels with both menu and parameter set count. A channel with just one of them
        // set is counted neither here nor as free. Each match sets the bit at its indexInSet().
        if (c.nodeAddr == address && c.menu != 0 && c.parameter != 0)
            mask |= 1 << id.indexInSet();
    }
    return mask;
}

qint16 CAutoScope::ReadNoFreeChannels()
{
    const CChartRecorderDoc* doc = begin();
    if (!doc)
        return -1;
    qint16 count = 0;
    for (const ChannelId id : ChannelId::analogs())
        if (IsFree(doc->channel(id)))
            ++count;
    return count;
}

QString CAutoScope::ReadParameterInfo(qint16 channel)
{
    const CChartRecorderDoc* doc = begin();
    if (!doc || !IsAnalogIndex(channel))
        return kNoScopeText;
    const CChannel& c = doc->channel(ChannelId::analog(channel));
    const auto quoted = [](const QString& text) { return QLatin1Char('\'') + text + QLatin1Char('\''); };
    const auto number = [&](qint64 n) { return quoted(QString::number(n)); };
    // Ten comma-joined fields, each quoted, starting with the 1-based channel number; a free
    // channel shows object type -1. Menu 5 and parameter 12 print as 'V05.012'.
    return QStringList{number(channel + 1),
                       number(IsFree(c) ? -1 : c.objectType),
                       quoted(QString::asprintf("V%02d.%03d", c.menu, c.parameter)),
                       number(c.arrayIndex),
                       number(c.bitNumber),
                       quoted(c.paramDesc),
                       quoted(c.applicationName),
                       quoted(c.projectName),
                       quoted(c.driveName),
                       quoted(c.nodeAddr)}
        .join(QLatin1Char(','));
}

qint16 CAutoScope::DefinitionBits(const QString& nodeAddress, qint16 objectType, qint16 menu,
                                  qint16 parameter, qint16 arrayIndex, qint16 bitNumber,
                                  const QString& application, const QString& project, const QString& drive)
{
    int bits = 0;
    if (nodeAddress.trimmed().isEmpty())
        bits |= kBadNodeAddress;
    // Bit numbers 0 to 32 inclusive pass.
    const bool bitInRange = bitNumber >= 0 && bitNumber <= 32;
    // Type 1 needs a menu and a parameter, array index 0 and a bit in range. Types 2 and 4 need
    // bit 0. Type 3 needs a bit in range. Any other type is bad.
    switch (objectType) {
    case 1:
        if (menu == 0 || parameter == 0)
            bits |= kBadMenuOrParameter;
        if (arrayIndex != 0)
            bits |= kBadArrayIndex;
        if (!bitInRange)
            bits |= kBadBitNumber;
        break;
    case 2:
    case 4:
        if (bitNumber != 0)
            bits |= kBadBitNumber;
        break;
    case 3:
        if (!bitInRange)
            bits |= kBadBitNumber;
        break;
    default:
        bits |= kBadObjectType;
        break;
    }
    // These text checks run for every type and give bits of 4096 and up, which do not stop a bind.
    if (application.isEmpty())
        bits |= kNoApplication;
    if (project.isEmpty())
        bits |= kNoProject;
    if (drive.isEmpty())
        bits |= kNoDrive;
    return qint16(bits);
}

QString CAutoScope::ErrorText(qint16 bits)
{
    // The first match in this order wins, so 1 | 4096 gives the node address text.
    if (bits & kBadNodeAddress)
        return kNodeAddressText;
    if (bits & (kBadObjectType | kBadMenuOrParameter | kBadArrayIndex | kBadBitNumber | kChannelRefused))
        return kObjectDefinitionText;
    if (bits & kNoFreeChannel)
        return kNoFreeChannelsText;
    if (bits & kAlreadyMonitored)
        return kAlreadyMonitoredText;
    if (bits & (kNoApplication | kNoProject | kNoDrive))
        return kObjectTextText;
    return {};
}

qint16 CAutoScope::StartTrace(const QString& nodeAddress, const QString& description, qint16 objectType,
                              qint16 menu, qint16 parameter, qint16 arrayIndex, qint16 bitNumber,
                              const QString& application, const QString& project, const QString& drive,
                              qint16 channel)
{
    CChartRecorderDoc* doc = begin();
    if (!doc)
        return -1;
    const DeferredMessages held;
    // Cleared first, so a return of kAlreadyMonitored leaves no error text.
    m_lastError.clear();
    const QString address = nodeAddress.trimmed();
    // A channel number the interface does not have changes nothing.
    if (channel < 0 || channel > kAnalogChannelCount) {
        // The channel is 1-based and 0 means the first free one, so 8 passes and 9 is refused.
        m_lastError = kObjectDefinitionText;
        return kChannelRefused;
    }
    const auto analogs = ChannelId::analogs();
    // With channel 0, a menu and parameter both 0, or a channel on this address already matching
    // the object, reports kAlreadyMonitored.
    if (channel == 0) {
        if (menu == 0 && parameter == 0)
            return kAlreadyMonitored;
        for (const ChannelId id : analogs) {
            const CChannel& c = doc->channel(id);
            if (c.nodeAddr == address && c.Matches(address, menu, parameter, arrayIndex, bitNumber))
                return kAlreadyMonitored;
        }
    }
    // Another object of a type that is no drive parameter, known by its description, moves.
    if (objectType != 1) {
        // A channel with the same description, type and address has its object moved instead of a
        // second one being bound. Success returns 0 whatever channel was asked for, and the field
        // checks are skipped.
        for (const ChannelId id : analogs) {
            const CChannel& c = doc->channel(id);
            if (c.paramDesc == description && c.objectType == objectType && c.nodeAddr == address) {
                const CChartRecorderDoc::EditResult moved = doc->moveObject(id, menu, parameter);
                if (!moved.applied()) {
                    m_lastError = moved.refusal;
                    return kChannelRefused;
                }
                m_host.RefreshAllPanels();
                return 0;
            }
        }
    }
    std::optional<ChannelId> target;
    // Channel N becomes analog index N-1. With 0, the first free channel whose array index and bit
    // number are also 0 is used.
    if (channel != 0)
        target = ChannelId::analog(channel - 1);
    else
        for (const ChannelId id : analogs) {
            const CChannel& c = doc->channel(id);
            if (IsFree(c) && c.arrayIndex == 0 && c.bitNumber == 0) {
                target = id;
                break;
            }
        }
    if (!target) {
        m_lastError = kNoFreeChannelsText;
        return kNoFreeChannel;
    }
    qint16 bits = DefinitionBits(address, objectType, menu, parameter, arrayIndex, bitNumber, application,
                                 project, drive);
    // The mask is 4095. Bits 4096 and up still bind: bits of 4096 give 4096 & 4095 = 0, so the
    // object is bound and 4096 is returned with the object text error.
    constexpr int kBlocking = kNoApplication - 1; // bits 1 to 2048
    if ((bits & kBlocking) == 0) {
        CChartRecorderDoc::BoundObject object;
        object.objectType = objectType;
        object.menu = menu;
        object.parameter = parameter;
        object.arrayIndex = arrayIndex;
        object.bitNumber = bitNumber;
        object.alphaMenu = NamesLetterMenu(application);
        object.description = description;
        object.nodeAddress = address;
        object.application = application;
        object.project = project;
        object.drive = drive;
        const CChartRecorderDoc::EditResult bound = doc->bindObject(*target, object, m_host.protocol());
        if (!bound.applied()) {
            // The document's own refusal text is kept instead of the ErrorText result.
            m_lastError = bound.refusal;
            return qint16(bits | kChannelRefused);
        }
        m_host.showChannelInPanel(*target);
        m_host.RefreshAllPanels();
    }
    // When a blocking bit is set nothing was bound, and the bits with their text are still
    // returned.
    m_lastError = ErrorText(bits);
    return bits;
}

void CAutoScope::ShowParameters()
{
    if (!begin())
        return;
    // A direct call has no caller to answer, so the dialog opens with no callback.
    if (!calledFromDBus()) {
        m_host.showChannelOverview({});
        return;
    }
    // The caller is answered when the dialog goes, without a loop of our own in the meantime.
    setDelayedReply(true);
    m_host.showChannelOverview(
        [connection = connection(), reply = message().createReply()]() mutable { connection.send(reply); });
}
