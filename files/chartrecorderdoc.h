#pragma once

#include <limits>

#include "scopefile.h"

#include "capture/recordingengine.h"

#include "platform/userprompt.h"

#include <QObject>
#include <QString>
#include <QTimer>

#include <functional>
#include <memory>
#include <optional>
#include <utility>

class CComms;
class Clock;

// The scope model: one per scope, owning the scope's data for the scope's whole life
// (the twelve channels with their samples, run modes and chart data inside the recording
// engine; the file state; the kept settings and addresses files). It reads and writes
// the scope's files and asks its questions through the installed UserPrompt.
//
// The contract its observers and editors (the view, the panels, automation, printing)
// build on:
// - Read through the const accessors: channel(id), chartData(), runModes(), runState(),
//   and engine() for the recording's own state.
// - Edit through the edit commands below (one per user-level edit), or the recording
//   commands StartCommand and StopCommand. Each command applies the edit's rules, refuses
//   with the reason the user is shown, marks the scope changed by one table
//   (MarksChanged) and announces what changed. Writing a channel or the chart data behind
//   the model's back leaves every other observer stale.
// - Observe the signals: channelSettingsChanged(id) for one channel's settings,
//   chartDataChanged() for the chart settings, runModesChanged() for the run modes,
//   runStateChanged(state), samplesAppended(id, block) for new trace points while
//   recording, scopeReloaded() when a file replaced everything, and fileStateChanged() for
//   the path and the modified flag. The engine's display announcements (display reset, axis
//   range, captions, plot visibility, the recording status, the stop) pass through the
//   model too, so the view observes the model alone.
class CChartRecorderDoc : public QObject
{
    Q_OBJECT

public:
    // `comms` is the recording's own comms link; `clock` the shared recording clock.
    CChartRecorderDoc(std::unique_ptr<CComms> comms, const Clock& clock, QObject* parent = nullptr);
    ~CChartRecorderDoc() override;

    // The model's data.
    RecordingEngine& engine() { return *m_engine; }
    const RecordingEngine& engine() const { return *m_engine; }
    const CChannel& channel(ChannelId id) const { return m_engine->channel(id); }
    const ChartData& chartData() const { return m_engine->chartData(); }
    const RunModes& runModes() const { return m_engine->runModes(); }
    RunState runState() const { return m_engine->runState(); }
    // Where the start edge of a pre-triggered recording lies, in ms; nothing without one.
    std::optional<std::int32_t> triggerMarkMs() const { return m_engine->triggerMarkMs(); }

    // What an edit command did: applied, or refused with the reason the user is shown.
    struct EditResult
    {
        QString refusal;
        bool applied() const { return refusal.isEmpty(); }
    };
    // The parts of a scope an edit touches; MarksChanged is the one table of which of them
    // Save must write.
    enum class ScopePart
    {
        Channel,      // a channel's settings section
        Address,      // the addresses file that travels in the scope file
        ChartData,    // "Chart Data"
        CursorData,   // "Cursor Data"
        Timebase,     // "Timebase Data" (time/div and sample rate)
        RunModes,     // "RunModes Data"
        ScopeInfo,    // the scope information text
        Selection,    // the selected analog and digital channels
        CursorsShown, // whether the cursors are shown
        Samples       // samples recorded since the scope was loaded or saved
    };
    static bool MarksChanged(ScopePart part);
    // Refusal texts users see.
    static const QString kNoParameterText;      // enabling a channel without a parameter
    static const QString kSourceLockedText;     // an enabled channel's source while recording
    static const QString kInvalidParameterText; // typed text that is no parameter number
    static const QString kYMaxBelowMinText;     // Y limits the wrong way round
    static const QString kYLimitsTooCloseText;  // Y limits that are one whole number
    static const QString kTimePerDivText;       // time/div outside 0.01 .. 60.00 s
    static const QString kSampleRateText;       // a rate not in the table, or while recording
    static const QString kFixedDisplayText;     // a digital channel's offset or scaling

    // Channel edits. A channel on the comms loop follows at once.
    // The parameter box's text as typed: empty clears the parameter; a parameter number is
    // stored (and, with `autoEnable` on a stopped scope, switches the channel on); anything
    // else is refused with kInvalidParameterText and changes nothing.
    EditResult setParameterText(ChannelId id, const QString& typed, bool autoEnable);
    // A parameter chosen in the selection dialog: stored, and the channel switched on.
    struct ChosenParameter
    {
        QString text; // the dialog's text, "#05.003" or "S1.02.003" (slot 1) or "B05"
        bool letterMenu = false;
        int targetRow = 0; // the dialog's target type
        QString description;
        QString units;
    };
    EditResult setChosenParameter(ChannelId id, const ChosenParameter& chosen);
    // Refused with kNoParameterText for a channel without a parameter.
    EditResult setChannelEnabled(ChannelId id, bool on);
    // Stores the node address in the channel and its entry under AddressKey(id) in the
    // addresses file, with `protocol` and the protocol's history. An empty text is ignored.
    EditResult setNodeAddress(ChannelId id, const QString& address, int protocol);
    // Under TCP/IP, channel 1's real address goes to every other analog channel whose address
    // is still unset; true when any took it.
    bool handOnFirstAddress(int protocol);
    EditResult setOffset(ChannelId id, std::int32_t offset);
    // Thousandths; below 0 is stored as 0.
    EditResult setScaling(ChannelId id, std::int32_t scaling);
    void setChannelColour(ChannelId id, std::uint32_t colour);
    void setDescription(ChannelId id, const QString& description);
    // The Clear button: samples and settings back to a new channel's.
    void clearChannel(ChannelId id);
    // A whole record taken over (Select Multiple, the write window).
    void assignChannel(ChannelId id, const CChannel& record);
    // A drive object bound to a channel by another program: every field at once, the node
    // address with its addresses-file entry under `protocol`, and the channel switched on.
    // While the scope records, an enabled channel's source is refused (kSourceLockedText).
    struct BoundObject
    {
        std::int32_t objectType = 1;
        std::int32_t menu = 0;
        std::int32_t parameter = 0;
        std::int32_t arrayIndex = 0;
        std::int32_t bitNumber = 0;
        bool alphaMenu = false;
        QString description;
        QString nodeAddress;
        QString application;
        QString project;
        QString drive;
    };
    EditResult bindObject(ChannelId id, const BoundObject& object, int protocol);
    // The bound object moves to another menu and parameter, all else kept; refused as above.
    EditResult moveObject(ChannelId id, std::int32_t menu, std::int32_t parameter);
    void selectChannel(ChannelId id);

    // Chart edits.
    EditResult setTimePerDiv(std::int32_t ms);
    EditResult setSampleRate(std::int32_t ms);
    void setAutoscale(bool on);
    // Display units; the file stores whole numbers, and the stored minimum must stay below
    // the stored maximum.
    EditResult setYLimits(double minimum, double maximum);
    EditResult setYMaximum(double maximum) { return setYLimits(chartData().yAxisMin, maximum); }
    EditResult setYMinimum(double minimum) { return setYLimits(minimum, chartData().yAxisMax); }
    void setYAxisLabel(const QString& label);
    void setGridShown(bool shown);
    void setGridColour(std::uint32_t colour);
    void setBackColour(std::uint32_t colour);
    void setGraphFont(const QString& name, std::int32_t size, std::int32_t weight, bool italic);
    // Cursor 1 or 2.
    void setCursorColour(int cursor, std::uint32_t colour);
    void setCursorsVisible(bool visible);
    // The whole run-mode record at once, as the triggers panel holds it.
    void ApplyRunModes(const RunModes& modes);
    void setScopeInfo(const QString& text);

    // The general edits the commands are made of, for edits no command names (building a
    // scope by hand): apply, mark by MarksChanged for each saved part that differs, announce.
    // A channel on the comms loop follows at once.
    void EditChannel(ChannelId id, const std::function<void(CChannel&)>& edit);
    void EditChartData(const std::function<void(ChartData&)>& edit);

    // The addresses file's key of a channel: analog channels 1 to 8 and digital channels 1
    // to 4 share "CH1" to "CH8".
    static QString AddressKey(ChannelId id);

    // Starts a recording; over a recording not saved, only when the user agrees to discard it
    // (kDiscardRecordingQuestion, unless its dialog is hidden). False when nothing started.
    bool StartCommand();
    static const QString kDiscardRecordingQuestion;
    static constexpr int kDiscardRecordingDialog = 901; // its "Do not ask again" in "HideDialogs"
    static const QString kSaveChangesQuestion;
    void StopCommand();
    // The analog channels take the offset, scaling and other settings kept at the last
    // load or stop back from the settings file; true when it held any.
    bool RestoreKeptAnalogSettings();

    // The scope's addresses file, which travels inside the scope file.
    const QString& addressesFile() const { return m_addressesFile; }

    // The file state.
    const QString& pathName() const { return m_path; }
    void setPathName(const QString& path);
    bool isModified() const { return m_modified; }
    void setModified(bool modified);
    // The scope information text, saved with the settings.
    const QString& scopeInfo() const { return m_info; }
    // True while the scope came from a ".dat" file and has not been saved as a scope file.
    bool loadedFromDataFile() const { return m_fromDat; }
    // The comms settings set that takes the loaded protocol, through the comms link.
    void setSettingsProfile(const QString& path) { m_settingsProfile = path; }
    // How the engine records: the comms settings profile every start applies, and the check
    // of each node before a start (false when the node cannot be reached).
    void configureRecording(const QString& settingsName, std::function<bool(const QString&)> nodeCheck)
    {
        m_engine->setSettingsName(settingsName);
        m_engine->setNodeCheck(std::move(nodeCheck));
    }
    // Whether the timebase panel exists (it decides the plot period for "GraphPlotRate" 0).
    void setTimebasePanelPresent(bool present) { m_engine->setTimebasePanelPresent(present); }
    // Who applies a loaded protocol to the comms server; by default the engine's comms
    // link when it has a server.
    void setProtocolHandler(std::function<void(int)> handler) { m_protocolHandler = std::move(handler); }
    // The scope's settings as last loaded from a file or at the last stop of a recording,
    // kept in a temporary INI file.
    const QString& settingsFile() const { return m_settingsFile; }

    bool AnyChannelHoldsSamples() const;
    ScopeFile::Scope scope() const;

    // Writes the file; on success it joins the recent-file list and becomes the path.
    // The previous file survives any failure. Messages for read-only targets and files
    // that cannot be created are shown here; a false result without them is a failed write.
    bool SaveScope(const QString& path, bool withSamples);
    // SaveScope, showing the save-failure text when it fails without a message of its own
    // (the user declining to overwrite a read-only file is no failure to report).
    bool SaveOrReport(const QString& path, bool withSamples);
    // A ".dat" path is imported, anything else read as a scope file. Shows the failure.
    bool LoadScope(const QString& path);

    // The File menu's commands; true when the scope is saved or needs no saving.
    bool OnFileSave();
    bool OnFileSaveAs();
    // Before the scope goes (close, exit, open another): a changed scope asks
    // kSaveChangesQuestion: Yes saves (Cancel in the file dialog cancels), No lets it go
    // unsaved, Cancel keeps it. True when it may go.
    bool SaveModified();
    // The user agreed to let the scope go unsaved: no more questions about it.
    void DiscardChanges();
    // Samples recorded since the scope was loaded or saved with its samples.
    bool hasUnsavedRecording() const;

    // The comms settings now name `protocol`: every channel takes its node address anew
    // from the addresses file (the address last used under that protocol, with the node
    // address defaults), or the protocol's default when none is stored.
    void ReAddressChannels(int protocol);

    // The Save Raw Data command: the file dialog, then the analog table and the digital one.
    // With the cursors' times (the cursors shown), the dialog offers to save only the rows
    // between them.
    bool OnFileSaveRawData(std::optional<std::pair<double, double>> cursorsMs = std::nullopt);
    // The export itself, as the dialog's answers say; `window` keeps the rows between its times.
    bool SaveRawData(const QString& path, bool headings, bool digital,
                     std::optional<std::pair<double, double>> window = std::nullopt);

    // The name Save As proposes: the path, with ".dat" turned into ".sco".
    static QString ProposedSaveName(const QString& path);

    // Before a file is opened by path: a missing file is reported, and a file of more than
    // 500,000 line breaks opens only when the user says so. True when opening goes on.
    static bool ConfirmOpen(const QString& path);
    // The large-file step alone: true unless the file has more than kLargeFileLines line
    // breaks and the user declines.
    static bool ConfirmLargeFile(const QString& path);
    static constexpr qint64 kLargeFileLines = 500000;
    // Line feeds in the file, counted in blocks of 1 MiB, stopping once past `limit` (the
    // question needs no exact count of a huge file); -1 when it cannot be read.
    static qint64 CountLineBreaks(const QString& path, qint64 limit = std::numeric_limits<qint64>::max());
    // The file dialogs of the Open and Open Pre-configured Scope commands.
    static UserPrompt::FileRequest OpenScopeRequest();
    static UserPrompt::FileRequest OpenPresetRequest();
    // The scope information text that the open dialog previews for a selected name;
    // nothing when the name is not an existing ".sco" file (the preview stays as it was).
    static std::optional<QString> InfoPreview(const QString& path);

signals:
    // The model's announcements.
    void channelSettingsChanged(ChannelId id);
    void chartDataChanged();
    void runModesChanged();
    void runStateChanged(RunState state);
    void triggerMarkChanged(std::optional<std::int32_t> ms);
    void samplesAppended(ChannelId id, const TraceBlock& block);
    void fileStateChanged();
    // The status bar's "Status" pane; empty clears it.
    void statusTextChanged(const QString& text);
    // The loading / saving box: shown with its text, then hidden (two seconds after a save).
    void progressShown(const QString& text);
    void progressHidden();
    // The document's data changed under the view: replot and refresh every panel.
    void scopeReloaded();
    // The loaded addresses name this protocol (for the channel panels' address controls).
    void protocolLoaded(int protocol);
    // A scope file was read from or written to `path` (its project layout goes beside it).
    void scopeFileRead(const QString& path);
    void scopeFileWritten(const QString& path);
    // The engine's display announcements (RecordingEngine), for the view.
    void displayReset(int chartLength);
    void xRangeChanged(double minMs, double maxMs);
    void captionsChanged(bool digital, const QStringList& texts, std::uint32_t colour);
    void plotVisibilityChanged(ChannelId id, bool visible, std::uint32_t colour, bool cleared);
    // The recording's status in the scope's window title ("{Running}", ...).
    void recordingStatusChanged(const QString& status);
    // A recording ended, its settings kept: replot everything.
    void recordingStopped();

private:
    void markChanged(ScopePart part);
    // The protocol of the comms settings profile; simulated without one.
    int profileProtocol() const;
    // Writes an addresses entry for each analog channel that has none (the digital channels
    // share their keys).
    void completeAddresses();
    // An enabled channel's source cannot change while the scope records.
    bool sourceLocked(ChannelId id) const;
    // An edit that is no user's: the scope's state as built or loaded, announced but not
    // marked changed.
    void settleChannel(ChannelId id, const std::function<void(CChannel&)>& edit);

    // How a save ended: written, declined by the user, failed with its message shown, or
    // failed without one.
    enum class SaveOutcome
    {
        Saved,
        Declined,
        Reported,
        Failed
    };
    SaveOutcome Save(const QString& path, bool withSamples);
    bool LoadScopeFile(const QString& path);
    bool LoadDat(const QString& path);
    // Takes the file's addresses in; the status note when they change the program's protocol.
    QString ApplyAddresses(const std::vector<ScopeFile::AddressLine>& lines);
    void KeepSettingsFile();
    void StopRecording();
    // Shows the loading / saving box; a hide still pending from an earlier save is dropped,
    // since the box now stands for this work.
    void ShowProgress(const QString& text);

    std::unique_ptr<RecordingEngine> m_engine;
    QString m_addressesFile;
    // Hides the saving box two seconds after a save, so that it is seen at all.
    QTimer m_hideProgress;
    QString m_path;
    QString m_info;
    QString m_settingsProfile;
    QString m_settingsFile;
    bool m_modified = false;
    bool m_unsavedSamples = false;
    bool m_fromDat = false;
    std::function<void(int)> m_protocolHandler;
};
