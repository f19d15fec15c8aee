#pragma once

#include "startuprules.h"

#include <QObject>
#include <QPointer>
#include <QStringList>

#include <functional>
#include <memory>

class AutomationServer;
class CAutoScope;
class CChildFrame;
class CScopeOutput;
class InstanceHandover;
class CScopeStarts;
class CHelpWindow;
class CMainFrame;
class ICommsServer;
class CSplashWnd;
class QPluginLoader;
class QTranslator;

// The application object: runs start-up in its fixed order, owns the process-wide
// services (settings, folders, language, comms settings name, flags) and removes at
// exit what start-up created.
class CQRLabApp : public QObject
{
    Q_OBJECT

public:
    static constexpr const char* kCompany = "Dornwick";
    static constexpr const char* kProgram = "Varnesk";
    static constexpr const char* kUntitledBase = "Varnesk";
    // The preset a smoke test ("--smoke-test") records.
    static constexpr const char* kSmokeTestPreset = "Motor speed and current.sco";

    // `arguments` without the program name.
    explicit CQRLabApp(QStringList arguments, QObject* parent = nullptr);
    ~CQRLabApp() override;

    static CQRLabApp* instance();

    // Runs start-up; false when the process is to end (exitCode() says how).
    bool InitInstance();
    int exitCode() const { return m_exitCode; }
    // Deletes the settings profile, frees the language library, releases the lock.
    void ExitInstance();

    // Handles "/regserver" and "/unregserver" before any window system exists; true
    // when the command line was one of them (the process then ends with `exitCode`).
    static bool HandleRegistration(const QStringList& arguments, const QString& executable, int& exitCode);

    // Services.
    const QString& languageName() const { return m_language; }
    const QString& userFolder() const { return m_userFolder; }
    const QString& commonFolder() const { return m_commonFolder; }
    const QString& helpFolder() const { return m_helpFolder; }
    QString installFolder() const;
    const QString& commsSettingsName() const { return m_commsSettingsName; }
    // Keeps the program's comms settings for the next run (the user changed them).
    void RememberCommsSettings() const;
    // Where they are kept: beside the user's settings store.
    static QString RememberedCommsSettingsPath();
    const StartupRules::CommandLine& commandLine() const { return m_commandLine; }
    CMainFrame* mainFrame() const { return m_frame; }
    // The New command and the start-up dialog's choice.
    CScopeStarts& scopeStarts() const { return *m_scopeStarts; }
    CScopeOutput& scopeOutput() const { return *m_scopeOutput; }
    // The automation object, and its place on the session bus (registered() says whether
    // it got one).
    CAutoScope* autoScope() const { return m_autoScope.get(); }
    AutomationServer* automationServer() const { return m_automation.get(); }

    bool IsDialogHidden(int dialogNumber) const;
    void SetDialogHidden(int dialogNumber, bool hidden);

    // The scopes open in the main window.
    int openScopeCount() const;
    bool recording() const { return m_recording; }
    void setRecording(bool on) { m_recording = on; }
    // The "Auto enable" option (not stored): a channel switches itself on when a valid
    // parameter is typed into its panel.
    bool autoEnable() const { return m_autoEnable; }
    void setAutoEnable(bool on) { m_autoEnable = on; }
    int theme() const { return m_theme; }
    void setTheme(int number) { m_theme = number; }
    // No start-up dialog once a file was given, on the command line or by a later start.
    bool skipStartupDialog() const;
    bool startupComplete() const { return m_startupComplete; }

    // A new empty scope with the next untitled title ("Varnesk1", ...).
    CChildFrame* NewEmptyScope();
    // Opens a scope file; nullptr when nothing was opened (the reason was shown). A preset
    // keeps the untitled title and stays out of the recent-file list, so saving asks a name.
    CChildFrame* OpenScopeFile(const QString& path, bool preset = false);
    // A file a later start handed over: opened as File > Open does, the window raised.
    void OpenHandedFile(const QString& path);
    // Reads a scope file into a new scope; the scope document supplies it. Without a
    // reader no file can be opened and the active scope is left as it is.
    using ScopeReader = std::function<bool(CChildFrame& scope, const QString& path)>;
    void setScopeReader(ScopeReader reader) { m_readScope = std::move(reader); }

    // Help: contents, index, full-text search, a dialog's topic.
    CHelpWindow* helpWindow();
    void ShowHelpContents();
    void ShowHelpIndex();
    void ShowHelpSearch();
    void ShowHelpTopic(int dialogTemplate);
    // Through the optional about library, else the version box.
    void ShowAbout();
    // The maker's web address, opened by the desktop.
    void ShowWebsite();
    static const QString kWebsite;
    static QString VersionBoxText();

    // Enabled unless the command line suppressed it.
    bool splashEnabled() const { return m_splashEnabled; }

private:
    bool fail(int code);
    // Start-up's steps, in their order; each false stops start-up (the reason was shown).
    bool prepareSession();
    // The comms server, if it is there and new enough.
    ICommsServer* connectCommsServer();
    bool storeCommsSettings(ICommsServer* server);
    bool openFirstScope();
    // The automation object on the bus, before the first scope opens.
    void startAutomation();
    // An activation start whose last client left: the scopes go unasked, nobody being there
    // to answer, and the program ends.
    void EndForLastClient();
    // The frame and what hangs on it go when start-up fails or the program ends.
    void dropFrame();
    void showFrame();
    // Puts the settings kept by RememberCommsSettings into the new settings profile.
    bool RestoreCommsSettings();
    void ShowChannelPanesFor(CChildFrame& scope);
    void chooseLanguage();
    void runSmokeTest();

    QStringList m_arguments;
    StartupRules::CommandLine m_commandLine;
    QString m_language;
    QString m_userFolder;
    QString m_commonFolder;
    QString m_helpFolder;
    QString m_commsSettingsName;
    std::unique_ptr<StartupRules::InstanceLock> m_lock;
    // Takes the files later starts hand over; on a second start, whether its file was taken.
    std::unique_ptr<InstanceHandover> m_handover;
    bool m_handedOver = false;
    std::unique_ptr<QPluginLoader> m_languageLibrary;
    std::unique_ptr<QTranslator> m_translator;
    QPointer<CMainFrame> m_frame;
    CScopeStarts* m_scopeStarts = nullptr; // the frame's child
    CScopeOutput* m_scopeOutput = nullptr; // the frame's child
    std::unique_ptr<CAutoScope> m_autoScope;
    std::unique_ptr<AutomationServer> m_automation;
    QPointer<CHelpWindow> m_help;
    ScopeReader m_readScope;
    int m_exitCode = 0;
    int m_untitledCount = 0;
    int m_theme = 0;
    bool m_recording = false;
    bool m_autoEnable = true;
    bool m_skipStartupDialog = false;
    bool m_startupComplete = false;
    bool m_splashEnabled = true;
    bool m_exited = false;
};
