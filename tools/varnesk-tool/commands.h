#pragma once

#include <QString>
#include <QStringList>

#include <optional>

class Arguments;
class ComError;
struct CommsOptions;
struct ParameterText;
class CComms;

// The tool's subcommands. Each takes the arguments after its name and returns the
// process exit code.
namespace ExitCode {
inline constexpr int Ok = 0;
inline constexpr int Failed = 1; // the comms link or the drive reported an error
inline constexpr int Usage = 2;
} // namespace ExitCode

struct ToolCommand
{
    const char* name;
    int (*run)(const QStringList& args);
};

int RunRead(const QStringList& args);
int RunWrite(const QStringList& args);
int RunPoll(const QStringList& args);
int RunRecord(const QStringList& args);
int RunInfo(const QStringList& args);
int RunExport(const QStringList& args);
int RunConvert(const QStringList& args);

// Every subcommand, in the order the help lists them.
const ToolCommand* FindCommand(const QString& name);

// The full --help text.
QString HelpText();

// The start every command shares: answers --help, reports a malformed command line and
// reads the comms options. An exit code to end with, or nothing when the command goes on.
std::optional<int> BeginCommand(Arguments& args, CommsOptions& options);

// Shared by the subcommands: a usage error, a drive object's error, a raised server error.
int UsageError(const QString& text);
// "node 1, #05.003: <the comms link's text for the code>". A failed request reports the
// status the drive gave, when it gave one.
QString ObjectErrorLine(const QString& node, const ParameterText& parameter, int result, int lastStatus);
int ReportComError(const ComError& error);
