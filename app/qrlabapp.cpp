/*
 * Drives the application's start-up and shutdown and serves the scope-opening commands.
 * InitInstance runs a fixed chain: registration switches, session preparation (language, folders,
 * single-instance lock, handover of files from later starts), main frame, comms server and its
 * settings profile, automation object, first scope, showing the frame. A failing step drops what
 * exists and records an exit code. ExitInstance, which runs once thanks to m_exited, then removes
 * the frame, the settings profile, the translator, the language library and the lock.
 * OpenScopeFile is the single path by which command-line, handed-over and preset files become
 * scopes, replacing the scopes already open.
 */
#include "qrlabapp.h"

#include "appids.h"
#include "childframe.h"
#include "framepanes.h"
#include "helpwindow.h"
#include "instancehandover.h"
#include "languagelibrary.h"
#include "mainframe.h"
#include "scopelist.h"
#include "scopeoutput.h"
#include "scopestarts.h"
#include "splashwnd.h"
#include "widgetmap.h"

#include "automation/automationserver.h"
#include "automation/autoscope.h"
#include "comms/comms.h"
#include "components/commsserver/comerror.h"
#include "components/commsserver/commsserver.h"
#include "files/chartrecorderdoc.h"
#include "platform/folders.h"
#include "platform/locale.h"
#include "platform/settingsstore.h"
#include "platform/tempfile.h"
#include "platform/userprompt.h"
#include "view/chartrecorderview.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QDockWidget>
#include <QFile>
#include <QFileInfo>
#include <QLibrary>
#include <QPluginLoader>
#include <QSaveFile>
#include <QScreen>
#include <QTimer>
#include <QUrl>

#include <clocale>
#include <cstdio>

namespace {

// Set by the constructor and cleared by the destructor only while it still points at that object,
// so instance() is null once the application is gone.
CQRLabApp* g_app = nullptr;

const QString kSettings = QStringLiteral("Settings");

// A class identifier passed by value, laid out as the about library expects it.
struct ClassId
{
    // Sixteen bytes in all, each field filled from the text's bytes most significant first.
    quint32 data1;
    quint16 data2;
    quint16 data3;
    quint8 data4[8];
};

// Strips braces and hyphens and reads the rest as hex; text that does not give exactly 16 bytes
// yields a value-initialised id. Example: leading bytes 01 02 03 04 make data1 0x01020304.
ClassId classId(const char* text)
{
    const QByteArray hex = QByteArray(text).replace("{", "").replace("}", "").replace("-", "");
    const QByteArray b = QByteArray::fromHex(hex);
    ClassId id{};
    if (b.size() != 16)
        return id;
    id.data1 =
        quint32(quint8(b[0])) << 24 | quint32(quint8(b[1])) << 16 | quint32(quint8(b[2])) << 8 | quint8(b[3]);
    id.data2 = quint16(quint8(b[4]) << 8 | quint8(b[5]));
    id.data3 = quint16(quint8(b[6]) << 8 | quint8(b[7]));
    for (int i = 0; i < 8; ++i)
        id.data4[i] = quint8(b[8 + i]);
    return id;
}

} // namespace

CQRLabApp::CQRLabApp(QStringList arguments, QObject* parent)
    : QObject(parent), m_arguments(std::move(arguments))
{
    g_app = this;
    // The default reader loads the file through the new scope's document; setScopeReader can
    // replace it, and an empty reader makes OpenScopeFile refuse every file.
    m_readScope = [](CChildFrame& scope, const QString& path) { return scope.document()->LoadScope(path); };
}

CQRLabApp::~CQRLabApp()
{
    // ExitInstance guards itself, so an earlier explicit call makes this one do nothing.
    ExitInstance();
    if (g_app == this)
        g_app = nullptr;
}

CQRLabApp* CQRLabApp::instance()
{
    return g_app;
}

QString CQRLabApp::installFolder() const
{
    return Folders::installFolder();
}

// Static and independent of any object: classifies the joined command line, then writes or removes
// the D-Bus activation file. exitCode becomes 0 on success and 1 when the file could not be
// written or removed; the return value only says whether a registration switch was present.
bool CQRLabApp::HandleRegistration(const QStringList& arguments, const QString& executable, int& exitCode)
{
    using StartupRules::Registration;
    const Registration r = StartupRules::classifyRegistration(StartupRules::commandLineText(arguments));
    if (r == Registration::None)
        return false;
    const QString folder = StartupRules::dbusServicesFolder();
    const bool ok = r == Registration::Register ? StartupRules::writeActivationFile(folder, executable)
                                                : StartupRules::removeActivationFile(folder);
    exitCode = ok ? 0 : 1;
    return true;
}

// Records the exit code and returns false, so each failing step ends InitInstance with one return.
bool CQRLabApp::fail(int code)
{
    m_exitCode = code;
    return false;
}

bool CQRLabApp::InitInstance()
{
    // Parsed first because prepareSession, openFirstScope and the smoke test all read it.
    m_commandLine = StartupRules::parseCommandLine(m_arguments);
    int registrationCode = 0;
    // A registration run ends here, before any lock or window, with the registration's own code.
    if (HandleRegistration(m_arguments, QCoreApplication::applicationFilePath(), registrationCode))
        return fail(registrationCode);
    if (!prepareSession())
        return fail(m_handedOver ? 0 : 1);

    // The frame exists before the comms server is asked, so the later failures must remove it with
    // dropFrame.
    m_frame = new CMainFrame(*this);
    m_scopeStarts = new CScopeStarts(*this, *m_frame);
    m_scopeOutput = new CScopeOutput(*m_frame, m_userFolder);
    connect(m_frame, &CMainFrame::startupHandoff, m_scopeStarts, &CScopeStarts::RunStartupDialog);

    // A registered automation service follows the program to where it now lies.
    const QString services = StartupRules::dbusServicesFolder();
    // Only an existing registration is rewritten; without one nothing gets registered.
    if (QFile::exists(StartupRules::activationFilePath(services)))
        StartupRules::writeActivationFile(services, QCoreApplication::applicationFilePath());

    ICommsServer* server = connectCommsServer();
    // No server, a server too old, or a profile that could not be stored ends start-up with code
    // 2.
    if (!server || !storeCommsSettings(server)) {
        dropFrame();
        return fail(2);
    }
    // The write window gets the profile name, which is valid only once storeCommsSettings
    // succeeded.
    m_frame->CreateWriteWindow(m_commsSettingsName);
    startAutomation();
    // Code 3 when neither the command-line file nor an empty scope could be opened.
    if (!openFirstScope()) {
        dropFrame();
        return fail(3);
    }
    showFrame();

    if (!m_commandLine.smokeTestOutput.isEmpty())
        runSmokeTest();
    if (!m_commandLine.widgetMapFile.isEmpty())
        new WidgetMap::Writer(*m_frame, m_commandLine.widgetMapFile, this);
    // The zero-delay timer fires once the event loop runs, after the frame was shown: it prints
    // "shown" and ends the loop with 0.
    if (m_commandLine.exitWhenShown)
        QTimer::singleShot(0, this, [] {
            std::fputs("shown\n", stdout);
            std::fflush(stdout);
            QCoreApplication::exit(0);
        });
    return true;
}

bool CQRLabApp::prepareSession()
{
    QCoreApplication::setOrganizationName(QLatin1String(kCompany));
    QCoreApplication::setApplicationName(QLatin1String(kProgram));
    SettingsStore& settings = SettingsStore::instance();

    // The language comes before the folders because each folder is resolved for its name.
    chooseLanguage();
    m_userFolder = Folders::userFolder(m_language);
    m_commonFolder = Folders::commonFolder(m_language);
    m_helpFolder = Folders::helpFolder(m_language);

    m_lock = std::make_unique<StartupRules::InstanceLock>(Folders::runtimeFolder());
    // Only the first instance holds this lock; a later start either hands its file over and ends
    // quietly, or says why it cannot run.
    if (!m_lock->acquire()) {
        m_lock.reset(); // not ours: the running instance keeps it
        // A file goes to the running program, as a double-click on it expects.
        QString why;
        if (!m_commandLine.fileToOpen.isEmpty()) {
            // An empty result means the running instance took the file; otherwise it is a reason,
            // added to the message below.
            why = InstanceHandover::HandOver(m_commandLine.fileToOpen);
            m_handedOver = why.isEmpty();
            if (m_handedOver)
                return false;
        }
        QString text = QString::fromLatin1(StartupRules::kSecondInstanceText);
        if (!why.isEmpty())
            text += QLatin1Char('\n') + why;
        UserPrompt::current().message(text, UserPrompt::Icon::Error);
        return false;
    }
    m_handover = std::make_unique<InstanceHandover>(
        [this](const QString& path) { OpenHandedFile(path); },
        [this] { return m_startupComplete && !CSplashWnd::current() && !QApplication::activeModalWidget(); });
    m_handover->Register();

    settings.recentFiles(); // the list is read now; the File menu shows it once files open
    // Switches the C library from the default "C" locale to the environment's.
    std::setlocale(LC_ALL, "");
    DecimalSeparator();
    m_splashEnabled = !m_commandLine.noSplash && m_commandLine.smokeTestOutput.isEmpty();
    // A stored theme out of range is brought into range; 0 when nothing is stored.
    m_theme = AppIds::clampTheme(settings.readInt(kSettings, QStringLiteral("Theme"), 0));
    return true;
}

ICommsServer* CQRLabApp::connectCommsServer()
{
    ICommsServer* server = nullptr;
    // Stays 0 without a server; a ComError from creation or the version query also counts as no
    // server, and commsServerProblem then decides from presence and version whether to refuse.
    std::int32_t version = 0;
    try {
        server = CommsComponents::createServer();
        if (server)
            version = server->GetServerVersion();
    } catch (const ComError&) {
        server = nullptr;
    }
    if (const auto problem =
            StartupRules::commsServerProblem(server != nullptr, version, CommsServerIds::kRequiredVersion)) {
        UserPrompt::current().message(*problem, UserPrompt::Icon::Error);
        return nullptr;
    }
    return server;
}

bool CQRLabApp::storeCommsSettings(ICommsServer* server)
{
    // A temporary file kept for the whole run and removed by ExitInstance; an empty name counts as
    // a failed store.
    m_commsSettingsName = CreateKeptTempFile();
    CComms comms(server);
    comms.setSettingsName(m_commsSettingsName);
    bool stored = false;
    try {
        stored = !m_commsSettingsName.isEmpty() && comms.StoreCurrentSettings();
    } catch (const ComError&) {
    }
    // The settings the user chose in an earlier run are the program's settings again, and
    // the comms server's at once: requests outside a recording (the write window's) would
    // otherwise go to the drives of the server's defaults until the first recording.
    const bool remembered = QFileInfo::exists(RememberedCommsSettingsPath());
    // Restoring counts as success when nothing is remembered; the just-stored profile then stays.
    if (stored)
        stored = RestoreCommsSettings();
    if (stored && remembered)
        comms.ApplyNamedSettings();
    if (!stored)
        UserPrompt::current().message(
            QStringLiteral("Unable to store the communication settings in the temporary folder %1.")
                .arg(Folders::tempFolder()),
            UserPrompt::Icon::Error);
    return stored;
}

bool CQRLabApp::openFirstScope()
{
    // No start-up dialog without the splash (automation, "/nosplash", a smoke test) or for a
    // start that only shows itself.
    if (!m_splashEnabled || m_commandLine.exitWhenShown)
        m_skipStartupDialog = true;
    // Without a file an empty untitled scope opens; a given file also suppresses the start-up
    // dialog.
    if (m_commandLine.fileToOpen.isEmpty())
        return NewEmptyScope() != nullptr;
    m_skipStartupDialog = true;
    return OpenScopeFile(m_commandLine.fileToOpen) != nullptr;
}

void CQRLabApp::startAutomation()
{
    // Both depend on the frame, so they are made after it and dropped before it in dropFrame.
    m_autoScope = std::make_unique<CAutoScope>(*m_frame);
    m_automation = std::make_unique<AutomationServer>(*m_autoScope, m_commandLine.automation);
    connect(m_automation.get(), &AutomationServer::lastClientLeft, this, &CQRLabApp::EndForLastClient);
    m_automation->Register();
}

void CQRLabApp::EndForLastClient()
{
    // The signal may come after the frame is gone; the QPointer reads null then.
    if (!m_frame)
        return;
    m_frame->CloseAgreedScopes();
    m_frame->close();
}

void CQRLabApp::dropFrame()
{
    // The automation object answers for the frame: it goes first.
    m_automation.reset();
    m_autoScope.reset();
    // m_frame is a QPointer, so a second dropFrame (from ExitInstance after a failed start)
    // deletes nothing.
    delete m_frame;
}

void CQRLabApp::showFrame()
{
    // The user's pane layout is applied before the window first appears.
    m_frame->panes().ApplyUserLayout();
    m_frame->setAcceptDrops(true);
    const QRect screen = m_frame->screen()->availableGeometry();
    if (SettingsStore::instance().readInt(kSettings, QStringLiteral("OpenMaximized"), 1) == 1) {
        // Where no window manager maximises it (a bare X server), the window takes the
        // screen's free area itself.
        m_frame->setGeometry(screen);
        m_frame->showMaximized();
    } else {
        // Not maximised: the current size cut down to the free area and centred; an 1800x1000
        // frame on a 1600x900 area becomes 1600x900 filling it.
        QRect normal(QPoint(), m_frame->size().boundedTo(screen.size()));
        normal.moveCenter(screen.center());
        m_frame->setGeometry(normal);
        m_frame->show();
    }
    m_frame->repaint();
    // The splash came up with the frame; it stays in front of the window shown after it.
    if (CSplashWnd* splash = CSplashWnd::current())
        splash->raise();
    // From here the handover may open handed files.
    m_startupComplete = true;
}

void CQRLabApp::chooseLanguage()
{
    const StartupRules::LanguageChoice choice = StartupRules::chooseLanguage(
        StartupRules::listLanguageLibraries(Folders::installFolder()), QStringLiteral(VARNESK_FILE_VERSION));
    m_language = choice.name;
    if (choice.path.isEmpty())
        return;
    m_languageLibrary = std::make_unique<QPluginLoader>(choice.path);
    auto* resources = qobject_cast<ILanguageResources*>(m_languageLibrary->instance());
    // A plugin that does not provide ILanguageResources is dropped.
    if (!resources) {
        // The program's own texts stay; with no language name the folders have no language level.
        m_languageLibrary.reset();
        m_language.clear();
        return;
    }
    m_translator = std::make_unique<LanguageTranslator>(resources);
    // Stays installed until ExitInstance removes it, before the library that backs it is unloaded.
    QCoreApplication::installTranslator(m_translator.get());
}

QString CQRLabApp::RememberedCommsSettingsPath()
{
    return Folders::userConfigFile(QStringLiteral("Varnesk Comms.ini"));
}

bool CQRLabApp::RestoreCommsSettings()
{
    const QString remembered = RememberedCommsSettingsPath();
    if (!QFileInfo::exists(remembered))
        return true;
    // The old profile is removed first because QFile::copy does not overwrite an existing file.
    return QFile::remove(m_commsSettingsName) && QFile::copy(remembered, m_commsSettingsName);
}

void CQRLabApp::RememberCommsSettings() const
{
    // Written aside and renamed, so that a failed write never costs the earlier choice.
    QFile profile(m_commsSettingsName);
    QSaveFile kept(RememberedCommsSettingsPath());
    // If either file cannot be opened nothing is written and the remembered copy stays as it was.
    if (profile.open(QIODevice::ReadOnly) && kept.open(QIODevice::WriteOnly)) {
        kept.write(profile.readAll());
        kept.commit();
    }
}

void CQRLabApp::ExitInstance()
{
    // Runs once: the destructor calls it again after any explicit call.
    if (m_exited)
        return;
    m_exited = true;
    // A QPointer, null when help never opened or its window is already gone.
    delete m_help;
    dropFrame();
    if (!m_commsSettingsName.isEmpty())
        QFile::remove(m_commsSettingsName);
    if (m_translator) {
        QCoreApplication::removeTranslator(m_translator.get());
        m_translator.reset();
    }
    if (m_languageLibrary) {
        m_languageLibrary->unload();
        m_languageLibrary.reset();
    }
    // Released here, so a later start can become the first instance.
    m_lock.reset();
    SettingsStore::instance().sync();
}

int CQRLabApp::openScopeCount() const
{
    // 0 before the frame exists and after it is gone.
    return m_frame ? m_frame->scopeList().count() : 0;
}

bool CQRLabApp::IsDialogHidden(int dialogNumber) const
{
    return SettingsStore::instance().isDialogHidden(dialogNumber);
}

void CQRLabApp::SetDialogHidden(int dialogNumber, bool hidden)
{
    SettingsStore::instance().setDialogHidden(dialogNumber, hidden);
}

CChildFrame* CQRLabApp::NewEmptyScope()
{
    if (!m_frame)
        return nullptr;
    // The counter only grows, so titles stay unique within a run even after scopes close: the
    // first gets 1, the next 2.
    const QString title = QLatin1String(kUntitledBase) + QString::number(++m_untitledCount);
    // Every scope shares the one comms settings profile.
    auto* frame = new CChildFrame(title, m_commsSettingsName);
    m_frame->AddScope(frame);
    return frame;
}

bool CQRLabApp::skipStartupDialog() const
{
    // Also true while a handed-over file waits, so the start-up dialog does not cover a file about
    // to open.
    return m_skipStartupDialog || (m_handover && !m_handover->pending().isEmpty());
}

void CQRLabApp::OpenHandedFile(const QString& path)
{
    // Nothing is raised when the file was not opened; the user was already told why.
    if (!OpenScopeFile(path) || !m_frame)
        return;
    if (m_frame->isMinimized())
        m_frame->showNormal();
    m_frame->raise();
    m_frame->activateWindow();
}

CChildFrame* CQRLabApp::OpenScopeFile(const QString& path, bool preset)
{
    if (!QFile::exists(path)) {
        UserPrompt::current().message(QStringLiteral("Scope file does not exist"), UserPrompt::Icon::Warning);
        return nullptr;
    }
    if (m_frame) {
        // Compared by absolute path, so "a.sco" and "./a.sco" find the same open scope; untitled
        // scopes are skipped.
        const QString wanted = QFileInfo(path).absoluteFilePath();
        const std::vector<CChildFrame*> open = m_frame->scopeList().all();
        for (CChildFrame* scope : open) {
            CChartRecorderDoc* doc = scope->document();
            if (doc->pathName().isEmpty() || QFileInfo(doc->pathName()).absoluteFilePath() != wanted)
                continue;
            // An unmodified match, or a No to the question, returns the open scope instead of
            // reading the file again.
            if (!doc->isModified() || !UserPrompt::current().question(
                                          QStringLiteral("The scope file is already open. Do you wish to "
                                                         "abandon changes and re-load this file?"),
                                          UserPrompt::Icon::Question))
                return scope;
            // Abandoned: the scope closes without its save-before-close step.
            doc->DiscardChanges();
            // If the scope refuses to close, the open stops here.
            if (!scope->close())
                return nullptr;
            break;
        }
    }
    // A refusal for a large file opens nothing.
    if (!CChartRecorderDoc::ConfirmLargeFile(path))
        return nullptr;
    if (!m_readScope) {
        UserPrompt::current().message(QStringLiteral("Unable to read the scope file %1.").arg(path),
                                      UserPrompt::Icon::Warning);
        return nullptr;
    }
    // The scopes open now are asked about first (a Cancel, or a failed save, opens nothing),
    // and go only once the file that replaces them has been read.
    const std::vector<CChildFrame*> replaced =
        m_frame ? m_frame->scopeList().all() : std::vector<CChildFrame*>();
    // Copied before the new scope is added, so the loop below closes only the old scopes.
    if (m_frame && !m_frame->AgreeToCloseScopes())
        return nullptr;
    // Added to the list as its newest, and so active, scope.
    CChildFrame* scope = NewEmptyScope();
    if (!scope)
        return nullptr;
    if (!m_readScope(*scope, path)) {
        // A failed read throws the new scope away unasked; the old scopes stay open.
        scope->document()->DiscardChanges();
        scope->close();
        return nullptr;
    }
    for (CChildFrame* old : replaced) {
        old->document()->DiscardChanges();
        old->close();
    }
    if (!preset) {
        scope->document()->setPathName(path);
        scope->setTitle(QFileInfo(path).fileName());
        if (m_frame)
            m_frame->UpdateTitle();
        SettingsStore::instance().addRecentFile(path);
    }
    if (m_frame) {
        ShowChannelPanesFor(*scope);
        m_frame->RefreshAllPanels();
        m_frame->UpdateCommandUI();
    }
    return scope;
}

void CQRLabApp::ShowChannelPanesFor(CChildFrame& scope)
{
    // A file of only analog (or only digital) channels hides the other set's pane, through
    // the same toggle the View menu uses; with both or neither the panes stay as they are.
    const CChartRecorderDoc& doc = *scope.document();
    bool analog = false;
    bool digital = false;
    for (const ChannelId id : ChannelId::all()) {
        const CChannel& c = doc.channel(id);
        // A channel with menu and parameter both 0 counts as unused.
        if (c.menu == 0 && c.parameter == 0)
            continue;
        (id.isDigital() ? digital : analog) = true;
    }
    if (analog == digital)
        return;
    // Example: used channels only among the digital ids give digital true and analog false, so the
    // analog pane closes.
    const int hide = analog ? AppIds::kPaneDigital : AppIds::kPaneAnalog;
    m_frame->panes().Close(hide);
}

CHelpWindow* CQRLabApp::helpWindow()
{
    // Made on first use; if the window is deleted elsewhere the QPointer turns null and the next
    // call builds a new one.
    if (!m_help)
        m_help = new CHelpWindow(m_helpFolder);
    return m_help;
}

void CQRLabApp::ShowHelpContents()
{
    helpWindow()->showContents();
}

void CQRLabApp::ShowHelpIndex()
{
    helpWindow()->showIndex();
}

void CQRLabApp::ShowHelpSearch()
{
    helpWindow()->showSearch();
}

void CQRLabApp::ShowHelpTopic(int dialogTemplate)
{
    helpWindow()->showTopic(dialogTemplate);
}

QString CQRLabApp::VersionBoxText()
{
    return QStringLiteral("Varnesk\nVersion %1\nCopyright (C) Orvane Dornwick")
        .arg(QStringLiteral(VARNESK_FILE_VERSION));
}

const QString CQRLabApp::kWebsite = QStringLiteral("https://dornwick.example.com/");

void CQRLabApp::ShowWebsite()
{
    QDesktopServices::openUrl(QUrl(kWebsite));
}

void CQRLabApp::ShowAbout()
{
    // A missing library or entry point falls back on the plain version box; QLibrary adds the
    // platform's file suffix.
    QLibrary library(Folders::pluginFolder() + QStringLiteral("/kestabout"));
    using AboutFn = void (*)(QWidget*);
    using IncludeFn = void (*)(ClassId);
    using IncludeProgIdFn = void (*)(const char16_t*);
    auto about = library.load() ? reinterpret_cast<AboutFn>(library.resolve("KestAbout")) : nullptr;
    if (!about) {
        UserPrompt::current().message(VersionBoxText(), UserPrompt::Icon::Information);
        return;
    }
    // Each optional entry point is called only if the library exports it, before the box is shown.
    if (auto include = reinterpret_cast<IncludeFn>(library.resolve("IncludeCOMObject"))) {
        include(classId(CommsServerIds::kServerClassId));
        include(classId(CommsServerIds::kSettingsDialogClassId));
    }
    if (auto includeProgId = reinterpret_cast<IncludeProgIdFn>(library.resolve("IncludeCOMObjectByProgID")))
        includeProgId(u"QRAddress.QRAddressCtrl2");
    about(m_frame);
    // Unloaded once about() has returned.
    library.unload();
}

void CQRLabApp::runSmokeTest()
{
    // Test-only: record the simulated drives for a few seconds and grab the window twice,
    // so a test can see the traces move on a real display.
    const QString folder = m_commandLine.smokeTestOutput;
    // mkpath also creates missing parent folders.
    QDir().mkpath(folder);
    // A new scope records nothing: the shipped preset of the simulated drive's speed and
    // current gives it channels.
    if (!OpenScopeFile(installFolder() + QStringLiteral("/presets/") + QLatin1String(kSmokeTestPreset), true))
        m_exitCode = 4;
    // The recording starts 300 ms after start-up returns, once the event loop runs.
    QTimer::singleShot(300, this, [this] {
        if (m_frame)
            m_frame->StartCommand();
    });
    // A grab fails the test unless the active document is recording and the PNG was written.
    auto grab = [this, folder](const QString& name) {
        CChartRecorderDoc* doc = m_frame ? m_frame->activeDocument() : nullptr;
        const bool running = doc && doc->runState() == RunState::Running;
        const bool saved = m_frame && m_frame->grab().save(folder + QLatin1Char('/') + name);
        if (!running || !saved)
            m_exitCode = 4;
    };
    // At 2.5 s and 4 s, that is 2.2 s and 3.7 s into the recording, so the two images differ.
    QTimer::singleShot(2500, this, [grab] { grab(QStringLiteral("first.png")); });
    QTimer::singleShot(4000, this, [this, grab] {
        grab(QStringLiteral("second.png"));
        // The smoke test's recording is nobody's to keep: the program closes without asking.
        if (m_frame) {
            for (CChildFrame* scope : m_frame->scopeList().all())
                scope->document()->DiscardChanges();
            m_frame->close();
        }
        // Ends the event loop with 0, or 4 if any step failed.
        QCoreApplication::exit(m_exitCode);
    });
}
