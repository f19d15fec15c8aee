/*
 * Owns a scope's recording engine and ties it to files: it relays the engine's signals, tracks
 * whether the scope differs from its file, and saves and loads scope files, data files and raw
 * exports. Two kept temp files back it, one holding channel addresses that travel with each saved
 * scope and one holding the settings of the last stopped or loaded recording. Saves run from
 * OnFileSave, OnFileSaveAs or SaveModified through SaveOrReport into Save, which reports its own
 * failures. Loads go through LoadScope to LoadDat or LoadScopeFile, each stopping a running
 * recording and resetting the channels first.
 */
#include "chartrecorderdoc.h"

#include "datfile.h"
#include "drive/addresskey.h"
#include "rawexport.h"

#include "capture/recordingengine.h"
#include "capture/settingkeys.h"
#include "comms/comms.h"
#include "comms/nodeaddress.h"
#include "components/address/addressbook.h"
#include "components/commsserver/commsserver.h"
#include "platform/folders.h"
#include "platform/initext.h"
#include "platform/settingsstore.h"
#include "platform/tempfile.h"
#include "platform/userprompt.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSignalBlocker>
#include <QTimer>

#include <algorithm>
#include <stdexcept>

namespace {

// The settings-store section that also holds the raw-export options HeadingsInRawOutput and
// DataExportMode.
const QString kSettings = QStringLiteral("Settings");

// Lowercased first, so "TRACE.DAT" counts as a data file too.
bool IsDatPath(const QString& path)
{
    return path.toLower().endsWith(QStringLiteral(".dat"));
}

} // namespace

CChartRecorderDoc::CChartRecorderDoc(std::unique_ptr<CComms> comms, const Clock& clock, QObject* parent)
    : QObject(parent), m_engine(std::make_unique<RecordingEngine>(std::move(comms), clock)),
      // Each scope keeps its own addresses, so two scopes never overwrite each other's.
      m_addressesFile(CreateKeptTempFile())
{
    // Single-shot: each save that showed progress hides it once, two seconds after the save ends.
    m_hideProgress.setSingleShot(true);
    m_hideProgress.setInterval(2000);
    connect(&m_hideProgress, &QTimer::timeout, this, &CChartRecorderDoc::progressHidden);
    RecordingEngine* engine = m_engine.get();
    // A stopped recording's settings are what "restore" brings back later.
    connect(engine, &RecordingEngine::recordingStopped, this, &CChartRecorderDoc::KeepSettingsFile);
    connect(engine, &RecordingEngine::recordingStopped, this, &CChartRecorderDoc::recordingStopped);
    connect(engine, &RecordingEngine::displayReset, this, &CChartRecorderDoc::displayReset);
    connect(engine, &RecordingEngine::xRangeChanged, this, &CChartRecorderDoc::xRangeChanged);
    connect(engine, &RecordingEngine::captionsChanged, this, &CChartRecorderDoc::captionsChanged);
    connect(engine, &RecordingEngine::plotVisibilityChanged, this, &CChartRecorderDoc::plotVisibilityChanged);
    connect(engine, &RecordingEngine::statusTextChanged, this, &CChartRecorderDoc::recordingStatusChanged);
    connect(engine, &RecordingEngine::runStateChanged, this, &CChartRecorderDoc::runStateChanged);
    connect(engine, &RecordingEngine::plotAppend, this, &CChartRecorderDoc::samplesAppended);
    connect(engine, &RecordingEngine::triggerMarkChanged, this, &CChartRecorderDoc::triggerMarkChanged);
    // How many channels failed goes to the status bar's pane.
    connect(engine, &RecordingEngine::failureSummaryChanged, this, &CChartRecorderDoc::statusTextChanged);
    // A recording is a change, like a settings edit: from its start the scope's samples are
    // no longer the file's.
    connect(engine, &RecordingEngine::runStateChanged, this, [this](RunState state) {
        // Only the first move away from Stopped marks the scope; later run-state changes find the
        // flag already set and do nothing.
        if (state == RunState::Stopped || m_unsavedSamples)
            return;
        m_unsavedSamples = true;
        markChanged(ScopePart::Samples);
    });
}

void CChartRecorderDoc::ShowProgress(const QString& text)
{
    // A hide still pending from an earlier save is cancelled, so the new text is not cleared by
    // that save's timer.
    m_hideProgress.stop();
    emit progressShown(text);
}

CChartRecorderDoc::~CChartRecorderDoc()
{
    // A running recording ends first, so the server drops our loop objects, with nobody
    // told: the observers may be gone already.
    {
        // The blocker silences this object's own signals, which carry the relayed engine signals,
        // while the engine is destroyed.
        const QSignalBlocker block(this);
        m_engine.reset();
    }
    // Both kept temp files belong to this scope alone and are removed with it.
    if (!m_settingsFile.isEmpty())
        QFile::remove(m_settingsFile);
    if (!m_addressesFile.isEmpty())
        QFile::remove(m_addressesFile);
}

void CChartRecorderDoc::setPathName(const QString& path)
{
    // Observers get fileStateChanged only on a real change of path or modified state.
    if (path == m_path)
        return;
    m_path = path;
    emit fileStateChanged();
}

void CChartRecorderDoc::setModified(bool modified)
{
    if (modified == m_modified)
        return;
    m_modified = modified;
    emit fileStateChanged();
}

bool CChartRecorderDoc::StartCommand()
{
    // A new recording replaces the last one: one not saved goes only when the user says so.
    SettingsStore& settings = SettingsStore::instance();
    // The question comes only for a stopped scope whose recorded samples were never saved, and
    // only while the user has not hidden it; a refusal returns false and nothing starts.
    if (runState() == RunState::Stopped && hasUnsavedRecording() &&
        !settings.isDialogHidden(kDiscardRecordingDialog)) {
        bool doNotAskAgain = false;
        if (!UserPrompt::current().questionWithHide(kDiscardRecordingQuestion, doNotAskAgain,
                                                    UserPrompt::Icon::Question))
            return false;
        if (doNotAskAgain)
            settings.setDialogHidden(kDiscardRecordingDialog, true);
    }
    m_engine->StartCommand();
    return true;
}

void CChartRecorderDoc::StopCommand()
{
    m_engine->Stop(false);
}

int CChartRecorderDoc::profileProtocol() const
{
    // With no settings profile the default protocol's number is used; otherwise a temporary CComms
    // bound to the profile name is asked.
    if (m_settingsProfile.isEmpty())
        return protocolId(kDefaultProtocol);
    CComms profile(m_engine->comms().server());
    profile.setSettingsName(m_settingsProfile);
    return profile.GetProtocol();
}

void CChartRecorderDoc::completeAddresses()
{
    // Every channel's address travels with the scope, also one nobody has edited: the first
    // analog channel's entry names the protocol the file was made under.
    if (m_addressesFile.isEmpty())
        return;
    const int protocol = profileProtocol();
    // Only analog channels are completed; entries already in the file are kept as they are, and a
    // missing one gets the channel's current node address and the profile's protocol.
    for (const ChannelId id : ChannelId::analogs()) {
        AddressEntry entry;
        if (AddressBook::LoadAddress(m_addressesFile, AddressKey(id), entry))
            continue;
        entry.address = m_engine->channel(id).nodeAddr;
        entry.protocol = protocol;
        AddressBook::SaveAddress(m_addressesFile, AddressKey(id), entry);
    }
}

bool CChartRecorderDoc::RestoreKeptAnalogSettings()
{
    if (m_settingsFile.isEmpty() || !QFileInfo::exists(m_settingsFile))
        return false;
    const IniText settings = IniText::fromFile(m_settingsFile);
    if (settings.isEmpty())
        return false;
    // True when at least one analog channel took settings from the kept file, each such channel
    // being announced; false when there is no kept file, it is gone, or it is empty.
    bool restored = false;
    for (const ChannelId id : ChannelId::analogs()) {
        if (m_engine->channel(id).LoadSettings(id, settings)) {
            restored = true;
            emit channelSettingsChanged(id);
        }
    }
    return restored;
}

bool CChartRecorderDoc::AnyChannelHoldsSamples() const
{
    // Analog and digital channels both count.
    for (const ChannelId id : ChannelId::all())
        if (m_engine->channel(id).heldCount() > 0)
            return true;
    return false;
}

ScopeFile::Scope CChartRecorderDoc::scope() const
{
    ScopeFile::Scope s;
    for (const ChannelId id : ChannelId::all())
        s.channels[id.scopeIndex()] = const_cast<CChannel*>(&m_engine->channel(id));
    s.chart = m_engine->chartData();
    s.runModes = m_engine->runModes();
    s.triggerMarkMs = m_engine->triggerMarkMs();
    s.info = m_info;
    return s;
}

QString CChartRecorderDoc::ProposedSaveName(const QString& path)
{
    // "run.dat" becomes "run.sco" and "RUN.DAT" becomes "RUN.sco"; any other path is proposed
    // unchanged.
    if (IsDatPath(path))
        return path.left(path.size() - 4) + QStringLiteral(".sco");
    return path;
}

void CChartRecorderDoc::StopRecording()
{
    if (m_engine->runState() != RunState::Stopped)
        m_engine->Stop(false);
}

bool CChartRecorderDoc::SaveScope(const QString& path, bool withSamples)
{
    // Callers of this get only true or false; the out-of-memory message is shown by SaveOrReport
    // alone.
    return Save(path, withSamples) == SaveOutcome::Saved;
}

// Declined when the user will not overwrite a read-only file, Reported when a message already said
// why, Failed for any other unsuccessful status with nothing shown, Saved on success.
CChartRecorderDoc::SaveOutcome CChartRecorderDoc::Save(const QString& path, bool withSamples)
{
    UserPrompt& prompt = UserPrompt::current();
    const QFileInfo info(path);
    // Read-only: no write bit at all (what a read-only attribute becomes here, whoever asks)
    // or not writable by us.
    const bool readOnly = !(info.permissions() &
                            (QFileDevice::WriteOwner | QFileDevice::WriteGroup | QFileDevice::WriteOther)) ||
                          !info.isWritable();
    if (info.exists() && readOnly) {
        if (!prompt.question(
                QStringLiteral("Scope %1 graph data file is read only.\nDo you want to overwrite it?")
                    .arg(path),
                UserPrompt::Icon::Question))
            return SaveOutcome::Declined;
        // Writability is checked again after the permission change, since the media itself may
        // still refuse writes.
        if (!QFile::setPermissions(path, QFile::permissions(path) | QFileDevice::WriteOwner |
                                             QFileDevice::WriteUser) ||
            !QFileInfo(path).isWritable()) {
            prompt.message(QStringLiteral("Cannot set file to read-write. Media may be read-only."),
                           UserPrompt::Icon::Stop);
            return SaveOutcome::Reported;
        }
    }
    // Stopping first means the samples and settings gathered into the file are no longer changing
    // while they are written.
    StopRecording();

    completeAddresses();
    QFile addresses(m_addressesFile);
    // An addresses file that cannot be opened saves an empty address text rather than failing the
    // save.
    const QByteArray addressText = addresses.open(QIODevice::ReadOnly) ? addresses.readAll() : QByteArray();
    if (withSamples)
        ShowProgress(QStringLiteral("\r\nSaving scope data, please wait..."));
    const ScopeFile::SaveResult saved = ScopeFile::Save(path, scope(), addressText, withSamples);
    if (withSamples)
        m_hideProgress.start();
    // A failure says where and why, in the system's words, once.
    if (saved.status == ScopeFile::SaveStatus::CannotCreate) {
        prompt.message(QStringLiteral("File could not be opened: %1\n%2").arg(path, saved.reason),
                       UserPrompt::Icon::Warning);
        return SaveOutcome::Reported;
    }
    if (saved.status == ScopeFile::SaveStatus::WriteFailed) {
        prompt.message(QStringLiteral("Scope data could not be written to %1\n%2").arg(path, saved.reason),
                       UserPrompt::Icon::Warning);
        return SaveOutcome::Reported;
    }
    // Any other unsuccessful status is left to SaveOrReport, which shows the memory message.
    if (saved.status != ScopeFile::SaveStatus::Ok)
        return SaveOutcome::Failed;

    SettingsStore::instance().addRecentFile(path);
    // Path and modified state are set directly, so the single fileStateChanged below covers both.
    m_path = path;
    m_fromDat = false;
    // Samples left out of the file are still unsaved.
    if (withSamples || !AnyChannelHoldsSamples())
        m_unsavedSamples = false;
    // Saving settings only while channels hold samples keeps m_unsavedSamples true, so the scope
    // stays modified and will ask again.
    m_modified = m_unsavedSamples;
    emit fileStateChanged();
    emit scopeFileWritten(path);
    return SaveOutcome::Saved;
}

bool CChartRecorderDoc::OnFileSave()
{
    // A scope with no path, or one read from a data file, always goes through the dialog, which
    // proposes a scope-file name.
    if (m_path.isEmpty() || m_fromDat || IsDatPath(m_path))
        return OnFileSaveAs();
    // An unmodified scope counts as saved with nothing written.
    if (!m_modified)
        return true;
    // The question means what it says: Yes saves everything, No saves nothing and leaves the
    // file as it is, Cancel goes back.
    if (AnyChannelHoldsSamples()) {
        switch (UserPrompt::current().yesNoCancel(kSaveChangesQuestion, UserPrompt::Icon::Question)) {
        case UserPrompt::Choice::Yes:
            break;
        case UserPrompt::Choice::No:
            return true;
        case UserPrompt::Choice::Cancel:
            return false;
        }
    }
    return SaveOrReport(m_path, true);
}

bool CChartRecorderDoc::SaveOrReport(const QString& path, bool withSamples)
{
    const SaveOutcome outcome = Save(path, withSamples);
    // The user declining to overwrite a read-only file is no failure, and a failure that
    // said why is said once; what is left is memory running out.
    if (outcome == SaveOutcome::Failed)
        UserPrompt::current().message(
            QStringLiteral("Saving scope data to file failed due to excessive data storage in "
                           "memory for the XML file creation."),
            UserPrompt::Icon::Warning);
    return outcome == SaveOutcome::Saved;
}

bool CChartRecorderDoc::OnFileSaveAs()
{
    UserPrompt::FileRequest request;
    request.title = QStringLiteral("Save Scope Data To File");
    request.filter = QStringLiteral("Varnesk data files (*.sco) | *.sco||");
    request.defaultSuffix = QStringLiteral("sco");
    request.mustExist = false;
    request.checkBoxes = {{QStringLiteral("Save the trace data to this file."), AnyChannelHoldsSamples()}};
    // The dialog starts in the current file's folder with its name, a data-file suffix turned into
    // the scope suffix.
    if (!m_path.isEmpty()) {
        const QFileInfo proposed(ProposedSaveName(m_path));
        request.folder = proposed.absolutePath();
        request.fileName = proposed.fileName();
    }
    const UserPrompt::FileAnswer answer = UserPrompt::current().saveFile(request);
    // A cancelled dialog gives an empty path; the answer's first check box decides whether samples
    // are written.
    if (answer.path.isEmpty())
        return false;
    return SaveOrReport(answer.path, answer.isChecked(0));
}

bool CChartRecorderDoc::SaveModified()
{
    if (!m_modified)
        return true;
    // Yes saves (a scope never saved through the file dialog, whose Cancel cancels), No lets
    // the scope go unsaved, Cancel keeps it.
    switch (UserPrompt::current().yesNoCancel(kSaveChangesQuestion, UserPrompt::Icon::Question)) {
    case UserPrompt::Choice::No:
        return true;
    case UserPrompt::Choice::Cancel:
        return false;
    case UserPrompt::Choice::Yes:
        break;
    }
    // The file is saved in place only when it exists on disk and is no data file; otherwise the
    // save dialog decides.
    if (!m_path.isEmpty() && !m_fromDat && !IsDatPath(m_path) && QFileInfo::exists(m_path))
        return SaveOrReport(m_path, true);
    return OnFileSaveAs();
}

void CChartRecorderDoc::DiscardChanges()
{
    // Both flags are cleared, so neither SaveModified nor StartCommand asks about this scope
    // afterwards.
    m_unsavedSamples = false;
    setModified(false);
}

bool CChartRecorderDoc::hasUnsavedRecording() const
{
    // An unsaved flag with every channel empty is no recording to lose.
    return m_unsavedSamples && AnyChannelHoldsSamples();
}

bool CChartRecorderDoc::LoadScope(const QString& path)
{
    return IsDatPath(path) ? LoadDat(path) : LoadScopeFile(path);
}

bool CChartRecorderDoc::LoadDat(const QString& path)
{
    StopRecording();
    // A file opens into channels at their defaults, whatever the scope held before; a data
    // file brings no settings to restore later, so earlier ones are dropped.
    m_engine->ResetChannels();
    if (!m_settingsFile.isEmpty()) {
        QFile::remove(m_settingsFile);
        m_settingsFile.clear();
    }
    std::array<CChannel*, kScopeChannelCount> channels;
    for (const ChannelId id : ChannelId::all())
        channels[id.scopeIndex()] = &m_engine->channel(id);
    const bool ok = DatFile::LoadDataFile(channels, path);
    m_engine->extendElapsedToSamples();
    emit scopeReloaded(); // the channels read before a failure are shown too
    // On failure the status text is cleared and the file flags keep their earlier values.
    if (!ok) {
        UserPrompt::current().message(
            QStringLiteral("Error reading Corvex .dat file: invalid file format.\n\n%1").arg(path),
            UserPrompt::Icon::Warning);
        emit statusTextChanged(QString());
        return false;
    }
    // Marked as from a data file, so the next plain save goes through the save dialog.
    m_fromDat = true;
    m_unsavedSamples = false;
    return true;
}

bool CChartRecorderDoc::LoadScopeFile(const QString& path)
{
    StopRecording();
    emit statusTextChanged(QStringLiteral("Loading scope file..."));
    ShowProgress(QStringLiteral(
        "Loading scope data, please wait... \r\nWARNING! Large scope files may take some time to load."));
    m_engine->ResetChannels();

    // The Scope points at the engine's channels, so Read fills them directly; chart, run modes,
    // trigger mark and info are copied back only after a successful read.
    ScopeFile::Scope s = scope();
    QFile file(path);
    ScopeFile::ReadResult result;
    if (file.open(QIODevice::ReadOnly))
        result = ScopeFile::Read(file, s);
    // The progress text is hidden at once here, not through the two-second timer.
    emit progressHidden();
    if (!result.ok) {
        UserPrompt::current().message(
            QStringLiteral("Error reading scope file header information or chart data.\n\n%1").arg(path),
            UserPrompt::Icon::Warning);
        emit statusTextChanged(QString());
        return false;
    }
    m_engine->chartData() = s.chart;
    m_engine->ApplyRunModes(s.runModes);
    m_engine->setTriggerMarkMs(s.triggerMarkMs);
    m_info = s.info;
    m_fromDat = false;
    m_unsavedSamples = false;
    // Addresses are applied before the settings are kept, so the kept file and the status note
    // both reflect the file just read.
    const QString protocolNote = ApplyAddresses(result.addresses);
    KeepSettingsFile();
    emit statusTextChanged(protocolNote);
    m_engine->extendElapsedToSamples();
    emit scopeReloaded();
    emit scopeFileRead(path);
    return true;
}

// The file's lines are written over the kept addresses file, keys the file does not name staying
// as they were; the returned note is empty unless the file changes the protocol.
QString CChartRecorderDoc::ApplyAddresses(const std::vector<ScopeFile::AddressLine>& lines)
{
    if (m_addressesFile.isEmpty())
        return {};
    QString note;
    {
        IniText ini = IniText::fromFile(m_addressesFile);
        for (const ScopeFile::AddressLine& line : lines)
            ini.writeString(line.section, line.key, line.value);
        ini.saveTo(m_addressesFile);
    }
    // The address control's reconciliation: every stored entry is loaded and saved back;
    // the first analog channel's protocol becomes the program's protocol.
    for (int pass = 0; pass < 2; ++pass) {
        const int count = pass == 0 ? kAnalogChannelCount : kDigitalChannelCount;
        for (int n = 1; n <= count; ++n) {
            const QString key = channelAddressKey(n);
            AddressEntry entry;
            if (!AddressBook::LoadAddress(m_addressesFile, key, entry))
                continue;
            // Only the first analog channel's entry sets the protocol. The comparison with the
            // profile runs before the profile is changed, otherwise the two would always match and
            // no note would be made.
            if (pass == 0 && n == 1) {
                // A file that changes the program's protocol says so.
                if (entry.protocol != profileProtocol())
                    note = QStringLiteral("Protocol set to %1 by the file")
                               .arg(protocolShortName(protocolOr(entry.protocol, kDefaultProtocol)));
                if (!m_settingsProfile.isEmpty()) {
                    CComms profile(m_engine->comms().server());
                    profile.setSettingsName(m_settingsProfile);
                    profile.SetProtocol(entry.protocol);
                }
                // A set protocol handler takes the place of the direct server call; protocolLoaded
                // is emitted in both cases.
                if (m_protocolHandler)
                    m_protocolHandler(entry.protocol);
                else if (m_engine->comms().server()) {
                    // A server that refuses the protocol must not cost the user the file.
                    try {
                        m_engine->comms().SetProtocol(entry.protocol);
                    } catch (const std::exception&) {
                    }
                }
                emit protocolLoaded(entry.protocol);
            }
            AddressBook::SaveAddress(m_addressesFile, key, entry);
        }
    }
    return note;
}

void CChartRecorderDoc::ReAddressChannels(int protocol)
{
    for (const ChannelId id : ChannelId::all()) {
        const QString key = AddressKey(id);
        AddressEntry entry;
        QString address;
        if (!m_addressesFile.isEmpty() && AddressBook::LoadAddress(m_addressesFile, key, entry)) {
            // The stored address is used when it was made under this protocol, else the entry's
            // last address under it, else an empty text goes to ApplyNodeAddressDefaults; a TCP
            // entry re-addressed for Modbus RTU takes its RTU history address.
            if (entry.protocol == protocol)
                address = entry.address;
            else if (const auto last = entry.history.find(protocol); last != entry.history.end())
                address = last->second;
        }
        // The channels follow the comms settings; what the scope file keeps is unchanged.
        settleChannel(id, [&](CChannel& c) { c.nodeAddr = ApplyNodeAddressDefaults(address, protocol); });
    }
}

void CChartRecorderDoc::KeepSettingsFile()
{
    // The temp file is made once and reused; each call truncates it and writes the whole current
    // settings text, and a failed creation keeps nothing.
    if (m_settingsFile.isEmpty())
        m_settingsFile = CreateKeptTempFile();
    if (m_settingsFile.isEmpty())
        return;
    QFile file(m_settingsFile);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(ScopeFile::SettingsText(scope()));
}

bool CChartRecorderDoc::OnFileSaveRawData(std::optional<std::pair<double, double>> cursorsMs)
{
    SettingsStore& settings = SettingsStore::instance();
    UserPrompt::FileRequest request;
    request.title = QStringLiteral("Save Raw Data As");
    request.filter = QStringLiteral("Comma delimited file (*.csv)|*.csv|Tab delimited file (*.txt)|*.txt||");
    request.defaultSuffix = QStringLiteral("csv");
    request.mustExist = false;
    request.checkBoxes = {{QStringLiteral("Save with column &headings"),
                           settings.readInt(kSettings, QStringLiteral("HeadingsInRawOutput"), 0) != 0},
                          {QStringLiteral("Save raw digital data"), true}};
    // Check boxes are headings at 0, digital data at 1 and, only when cursors exist, the cursor
    // window at 2, which is read only then.
    if (cursorsMs)
        request.checkBoxes.push_back({QStringLiteral("Only between the &cursors"), false});
    const UserPrompt::FileAnswer answer = UserPrompt::current().saveFile(request);
    if (answer.path.isEmpty())
        return false;
    const bool headings = answer.isChecked(0);
    const bool ok = SaveRawData(answer.path, headings, answer.isChecked(1),
                                cursorsMs && answer.isChecked(2) ? cursorsMs : std::nullopt);
    // The headings choice is kept even when the export fails.
    settings.writeInt(kSettings, QStringLiteral("HeadingsInRawOutput"), headings ? 1 : 0);
    return ok;
}

bool CChartRecorderDoc::SaveRawData(const QString& path, bool headings, bool digital,
                                    std::optional<std::pair<double, double>> window)
{
    RawExport::Options options;
    options.headings = headings;
    if (window) {
        options.windowed = true;
        options.fromMs = window->first;
        options.toMs = window->second;
    }
    // A stored DataExportMode of 0 merges the channels' samples; any other value resamples at the
    // chart's sample rate.
    options.mode = SettingsStore::instance().readInt(kSettings, QStringLiteral("DataExportMode"), 0) == 0
                       ? RawExport::Mode::Merged
                       : RawExport::Mode::Resampled;
    options.step = m_engine->chartData().sampleRate;
    bool ok = true;
    // Analog channels are written first and digital ones appended to the same path; a failing set
    // is reported and the other set is still tried.
    for (int set = 0; set < (digital ? 2 : 1); ++set) {
        std::vector<const CChannel*> channels;
        for (const ChannelId id : set == 0 ? ChannelId::analogs() : ChannelId::digitals())
            channels.push_back(&m_engine->channel(id));
        options.append = set == 1;
        const RawExport::Result result = RawExport::ExportRawData(path, channels, options);
        if (!result.ok) {
            UserPrompt::current().message(result.error, UserPrompt::Icon::Warning);
            ok = false;
        }
    }
    return ok;
}

bool CChartRecorderDoc::ConfirmOpen(const QString& path)
{
    UserPrompt& prompt = UserPrompt::current();
    if (!QFileInfo::exists(path)) {
        prompt.message(QStringLiteral("Scope file does not exist"), UserPrompt::Icon::Warning);
        return false;
    }
    return ConfirmLargeFile(path);
}

bool CChartRecorderDoc::ConfirmLargeFile(const QString& path)
{
    // An unopenable file counts -1 and is let through to the load, which reports it.
    if (CountLineBreaks(path, kLargeFileLines) <= kLargeFileLines)
        return true;
    return UserPrompt::current().question(
        QStringLiteral("Chosen scope file is very large and may take a long "
                       "time to load.\nDo you really want to do this?"),
        UserPrompt::Icon::Question);
}

qint64 CChartRecorderDoc::CountLineBreaks(const QString& path, qint64 limit)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    // One-mebibyte blocks; reading stops after the block that passes the limit, so the count may
    // exceed it, and only that comparison matters to the caller.
    QByteArray block(1 << 20, Qt::Uninitialized);
    qint64 count = 0;
    for (qint64 got; count <= limit && (got = file.read(block.data(), block.size())) > 0;)
        count += std::count(block.constData(), block.constData() + got, '\n');
    return count;
}

UserPrompt::FileRequest CChartRecorderDoc::OpenScopeRequest()
{
    UserPrompt::FileRequest request;
    request.title = QStringLiteral("Open Scope");
    request.filter = QStringLiteral("Varnesk and Corvex data files (*.sco, *.dat) | *.sco;*.dat||");
    request.mustExist = true;
    request.preview = InfoPreview;
    return request;
}

UserPrompt::FileRequest CChartRecorderDoc::OpenPresetRequest()
{
    UserPrompt::FileRequest request;
    request.title = QStringLiteral("Open Pre-configured Scope");
    request.filter = QStringLiteral("Varnesk data files (*.sco) | *.sco||");
    request.folder = Folders::installFolder() + QStringLiteral("/presets/*.sco");
    request.mustExist = true;
    request.preview = InfoPreview;
    return request;
}

std::optional<QString> CChartRecorderDoc::InfoPreview(const QString& path)
{
    const QFileInfo info(path);
    // nullopt means no preview at all (no scope-file name, missing file, or folder); an empty text
    // means a scope file with no readable info.
    if (path.isEmpty() || !path.contains(QStringLiteral(".sco")) || !info.exists() || info.isDir())
        return std::nullopt;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return QString();
    // The "[User Data]" section up to the end of the settings text, read as a settings file.
    const QByteArray header = '[' + ScopeFile::kUserDataSection.toUtf8() + ']';
    QByteArray section;
    bool inside = false;
    while (!file.atEnd()) {
        QByteArray line = file.readLine();
        // readLine keeps the line break, so it is cut before comparing whole lines with the header
        // and the end marker.
        if (line.endsWith('\n'))
            line.chop(1);
        if (!inside && line == header)
            inside = true;
        else if (inside && line == "]]>")
            break;
        // The header line itself is kept, so IniText sees the section it reads from.
        if (inside)
            section += line + '\n';
    }
    const IniText ini = IniText::fromText(section);
    const QString userData = KeyText(ScopeFile::kUserDataSection);
    const int length = ini.readInt(userData, KeyText(ScopeFile::kInfoLengthKey), 0);
    // An info length outside 1..10000 bytes yields an empty preview rather than a read of that
    // size.
    if (length < 1 || length > 10000)
        return QString();
    const std::optional<QByteArray> bytes = ini.readStruct(userData, KeyText(ScopeFile::kInfoKey), length);
    return bytes ? QString::fromUtf8(*bytes) : QString();
}
