#pragma once

#include <QDir>
#include <QFile>
#include <QProcessEnvironment>
#include <QString>

// The environment of a program a benchmark starts as a user would: its settings, user,
// common, runtime and temporary folders fresh under `root`, the install folder and plugins
// of `installDir` and `pluginDir`, loopback only.
inline QProcessEnvironment IsolatedProgramEnvironment(const QString& root, const QString& installDir,
                                                      const QString& pluginDir)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char* d : {"home", "config", "data", "cache", "runtime", "common", "tmp"})
        QDir().mkpath(root + QLatin1Char('/') + QLatin1String(d));
    QFile::setPermissions(root + QStringLiteral("/runtime"),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    env.insert(QStringLiteral("HOME"), root + QStringLiteral("/home"));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), root + QStringLiteral("/config"));
    env.insert(QStringLiteral("XDG_DATA_HOME"), root + QStringLiteral("/data"));
    env.insert(QStringLiteral("XDG_CACHE_HOME"), root + QStringLiteral("/cache"));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), root + QStringLiteral("/runtime"));
    env.insert(QStringLiteral("VARNESK_COMMON_DIR"), root + QStringLiteral("/common"));
    env.insert(QStringLiteral("TMPDIR"), root + QStringLiteral("/tmp"));
    env.insert(QStringLiteral("VARNESK_INSTALL_DIR"), installDir);
    env.insert(QStringLiteral("VARNESK_PLUGIN_DIR"), pluginDir);
    env.insert(QStringLiteral("VARNESK_LOOPBACK_ONLY"), QStringLiteral("1"));
    return env;
}
