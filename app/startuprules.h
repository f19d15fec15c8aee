#pragma once

#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

class QLockFile;

// The start-up and exit rules of the program, free of any window so that they can
// be checked on their own: command line, language choice, instance lock, D-Bus
// activation file, comms server version, file attributes.
namespace StartupRules {

enum class Registration
{
    None,
    Register,
    Unregister
};

// Only the exact whole texts "/REGSERVER", "/regserver", "/UNREGSERVER" and
// "/unregserver" register or unregister; any other spelling starts normally.
Registration classifyRegistration(const QString& wholeCommandLine);
// The arguments joined as the command-line text the rule above compares.
QString commandLineText(const QStringList& arguments);

struct CommandLine
{
    QString fileToOpen;
    bool automation = false;    // started by D-Bus activation ("-Automation" or "-Embedding")
    bool noSplash = false;      // "/nosplash"; automation also suppresses the splash
    QString smokeTestOutput;    // test-only "--smoke-test FOLDER": record, grab, exit
    bool exitWhenShown = false; // benchmark-only "--exit-when-shown": ends once the window is up
    QString widgetMapFile;      // test-only "--widget-map FILE": where the named widgets are
};
CommandLine parseCommandLine(const QStringList& arguments);

// "2, 6, 5, 0" and "2.6.5.0" both become "2.6.5.0": blanks removed, "," -> ".".
QString normaliseVersion(const QString& version);

struct LanguageCandidate
{
    QString path;
    QJsonObject strings; // the version strings: "FileDescription", "FileVersion", "Comments", ...
};

struct LanguageChoice
{
    QString name; // "English" when none qualifies
    QString path; // empty when none qualifies
};

inline constexpr const char* kLanguageDescription = "Varnesk Language DLL";
inline constexpr const char* kDefaultLanguage = "English";

// A library qualifies when its description equals kLanguageDescription ignoring case
// and its normalised file version equals the program's; the last one listed wins.
LanguageChoice chooseLanguage(const std::vector<LanguageCandidate>& candidates,
                              const QString& programVersion);
// The libraries "*.so" in `folder`, in name order, with their plugin metadata strings.
std::vector<LanguageCandidate> listLanguageLibraries(const QString& folder);

// The single-instance lock "VarneskInstance" in `folder`: held for the life of the
// process, released on destruction.
class InstanceLock
{
public:
    static constexpr const char* kName = "VarneskInstance";
    explicit InstanceLock(const QString& folder);
    ~InstanceLock();
    InstanceLock(const InstanceLock&) = delete;
    InstanceLock& operator=(const InstanceLock&) = delete;
    // False when another process holds the lock, or it cannot be created.
    bool acquire();
    void release();
    bool held() const;
    QString path() const { return m_path; }

private:
    QString m_path;
    std::unique_ptr<QLockFile> m_lock;
};

inline constexpr const char* kAutomationService = "Varnesk.AutoScope";
// The user's D-Bus services folder: <XDG data>/dbus-1/services.
QString dbusServicesFolder();
// "<folder>/Varnesk.AutoScope.service".
QString activationFilePath(const QString& folder);
// Writes the activation file that starts `executable -Automation` for the service.
bool writeActivationFile(const QString& folder, const QString& executable);
// Removes it; true when no file is left.
bool removeActivationFile(const QString& folder);

// "%d.%d.%d" of a version packed as major << 16 | minor << 8 | build.
QString versionText(std::int32_t packed);
// The message for a missing server (`present` false) or one older than `required`;
// nothing when the server will do.
std::optional<QString> commsServerProblem(bool present, std::int32_t version, std::int32_t required);

inline constexpr const char* kSecondInstanceText =
    "Varnesk is already running. Only one copy of Varnesk can run at a time for each user.";

// Clears a read-only attribute of an existing file; false when it stays read-only.
bool makeFileWritable(const QString& path);

} // namespace StartupRules
