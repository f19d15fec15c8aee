#pragma once

#include <QString>

// Where the program finds and keeps its files. The install and plugin folders are
// found from the executable's own folder (<prefix>/bin, in a build tree or an install);
// each folder can be moved by an environment variable, so that tests never touch an
// installed copy or the real home folder.
namespace Folders {

inline constexpr const char* kCompany = "Dornwick";
inline constexpr const char* kProgram = "Varnesk";

// What the install prefix ships: parameter database, presets, layouts, pictures, help.
// VARNESK_INSTALL_DIR, else <prefix>/share/dornwick/varnesk. Not created.
QString installFolder();
// Component plugins (comms server, language and about libraries).
// VARNESK_PLUGIN_DIR, else <prefix>/lib/varnesk/plugins.
QString pluginFolder();
// Per-user data: <XDG data>/Dornwick/Varnesk[/<language>]; created when missing.
QString userFolder(const QString& language);
// Data shared by all users: VARNESK_COMMON_DIR, else /var/lib/dornwick/varnesk,
// then [/<language>]; created when missing (empty when it cannot be).
QString commonFolder(const QString& language);
// <install>/help/<language>/ when it exists, else <install>/help/english/. Ends in "/".
QString helpFolder(const QString& language);
// A per-user settings file beside the settings store: <XDG config>/Dornwick/<name>.
// The folder is created when missing.
QString userConfigFile(const QString& name);
// The temporary folder (TMPDIR, else /tmp).
QString tempFolder();
// The per-user runtime folder (XDG_RUNTIME_DIR), else the temporary folder.
QString runtimeFolder();

} // namespace Folders
