#pragma once

#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

// What an installed tree (a prefix, or an unpacked Debian package) offers the desktop: the
// menu entry, the icon theme's files, the file types and the manual pages. Shared by the
// install and the package tests; each check adds GoogleTest failures of its own.
namespace desktopchecks {

struct ProcessRun
{
    bool finished = false;
    int exitCode = -1;
    QString out;
    QString err;
};

ProcessRun run(const QString& program, const QStringList& arguments, const QProcessEnvironment& env,
               int timeoutMs = 120000);

// The environment a user's start has: no folder variables, so an installed tree finds its own
// plugins and data; offscreen, with messages on standard error.
QProcessEnvironment withoutFolderVariables();

// `share` is the tree's share folder, `bin` the folder of its programs.
void expectDesktopEntry(const QString& share, const QString& bin);
void expectIcons(const QString& share);
// The file types' rules are checked against `scopeFile`, a scope file the program saved.
void expectMimeTypes(const QString& share, const QString& scopeFile);
void expectManPages(const QString& share);
// `varnesk --help` prints the switches and ends with 0 on no display at all.
void expectProgramHelp(const QString& bin, QProcessEnvironment env);

} // namespace desktopchecks
