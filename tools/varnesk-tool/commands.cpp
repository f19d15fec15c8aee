/*
 * Finds a subcommand's run function by name, gives the steps a comms command starts with, turns
 * comms results into error lines and exit codes, and builds the --help text. BeginCommand returns
 * an exit code when the command should end at once, after help or a usage error. It returns
 * nullopt when options holds the comms settings and the command can go on. Usage errors end with
 * ExitCode::Usage and comms server errors with ExitCode::Failed, and both print to standard error
 * first.
 */
#include "commands.h"

#include "arguments.h"

#include "paramtext.h"
#include "session.h"

#include "comms/comms.h"
#include "comms/commstexts.h"
#include "components/commsserver/comerror.h"

#include <array>

namespace {

// Each entry pairs a command name with its run function; the array size 7 must be kept equal to
// the number of entries.
constexpr std::array<ToolCommand, 7> kCommands{{
    {"read", &RunRead},
    {"write", &RunWrite},
    {"poll", &RunPoll},
    {"record", &RunRecord},
    {"info", &RunInfo},
    {"export", &RunExport},
    {"convert", &RunConvert},
}};

} // namespace

const ToolCommand* FindCommand(const QString& name)
{
    // A linear, case-sensitive search. The pointer points into the static table and stays valid
    // for the whole run; a name not in the table gives null.
    for (const ToolCommand& c : kCommands)
        if (name == QLatin1String(c.name))
            return &c;
    return nullptr;
}

std::optional<int> BeginCommand(Arguments& args, CommsOptions& options)
{
    // Help is checked before errors, so a --help wins over a bad option that follows it. The
    // constructor stops at the first error, though, so a --help after that error is never seen.
    if (args.helpRequested()) {
        PrintLine(HelpText());
        return ExitCode::Ok;
    }
    // Checked first so that a parse error is reported as itself rather than after a complaint
    // about the protocol.
    if (!args.ok())
        return UsageError(args.error());
    QString error;
    // ReadCommsOptions fills options in place; on failure the partly filled options are left as
    // they are and the command ends with a usage error.
    if (!ReadCommsOptions(args, options, error))
        return UsageError(error);
    // No exit yet: the caller goes on with options filled and the node defaults applied.
    return std::nullopt;
}

int UsageError(const QString& text)
{
    // The message comes first, then a pointer to the help, both through PrintError.
    PrintError(text);
    PrintError(QStringLiteral("Try varnesk-tool --help."));
    return ExitCode::Usage;
}

QString ObjectErrorLine(const QString& node, const ParameterText& parameter, int result, int lastStatus)
{
    // A plain Failed says little, so the last status is shown instead when it holds anything other
    // than ReplySuccess or Ok. Example: Failed with a last status of Ok prints Failed's text, and
    // with any other last status prints that status's text.
    int code = result;
    if (result == CommsResult::Failed && lastStatus != CommsResult::ReplySuccess &&
        lastStatus != CommsResult::Ok)
        code = lastStatus;
    // Gives "node NODE, PARAM: message", with the menu and parameter passed so that the message
    // can name them.
    return QStringLiteral("node %1, %2: %3")
        .arg(node, parameter.toText(),
             CommsResultText::channelError(code, parameter.menu, parameter.parameter));
}

int ReportComError(const ComError& error)
{
    // Prints the comms server's error and maps it to the exit code for a failure.
    PrintComError(error);
    return ExitCode::Failed;
}

namespace {

// The --help text in three parts: the commands, the parameters and options, the rest
// (which quotes the comms link's text for a communications failure).
constexpr const char* kCommandsHelp =
    R"(Usage: varnesk-tool <command> [arguments] [options]

Reads, writes and polls drive parameters through the comms server, with the
comms settings given on the command line, without the graphical program, and
reads, converts, exports and prints scope files and draws their graphs.

Commands:
  read PARAM            Read a parameter once and print its value with its
                        decimal places applied, e.g. 12.34.
  write PARAM VALUE     Write VALUE, e.g. 12.34 or -5, to a parameter. VALUE is
                        scaled to the parameter's decimal places (read from the
                        drive first); more decimal places than the parameter
                        has are refused. Prints the value the drive holds
                        afterwards, read back from it.
  poll PARAM...         Put the parameters on the comms loop and print one line
                        per sample: time in ms since the first sample, node,
                        parameter, value, separated by blanks. Errors of an
                        object go to standard error when they start.
  record --channel N=NODE:PARAM ... [--digital N=NODE:PARAM ...]
                        Record as the scope does: bind analog channels 1 to 8
                        and digital channels 1 to 4 (NODE may be left out:
                        N=PARAM takes --node), start and stop as the run modes
                        say, print each run state as the scope's title shows
                        it ({Armed}, {Running}, {Paused}, {Stopped}) and, at
                        the end, each channel's number of samples. Ctrl+C or
                        SIGTERM stops like the Stop command; nothing recorded
                        is lost. With --out FILE.sco the recording is saved
                        as a scope file, with its samples unless
                        --no-samples is given; a file that cannot be written
                        leaves the recording in the user's data folder (the
                        path goes to standard error) and the exit status 1.
                        Each channel's comms error goes to standard error as
                        the scope's graph caption shows it, when it appears
                        and when it clears; a channel that never got a
                        sample because of one makes the exit status 1.
  info FILE [--json]    Show the setup and each channel's number of samples
                        of a scope file (.sco) or Corvex data file (.dat).
                        --json prints every section and key the program reads
                        back, the addresses, and each channel's count, first
                        and last sample.
  export FILE OUT [--headings] [--resampled] [--no-digital]
                        Write the table the Save Raw Data command writes,
                        from a .sco or .dat file: tab-separated when OUT ends
                        in .txt, else comma-separated (semicolons under a
                        locale with a decimal comma). One row per distinct
                        sample time, or with --resampled one per sample
                        period; the digital table follows unless
                        --no-digital is given.
  convert FILE OUT.sco  Load a scope file (.sco) or Corvex data file (.dat)
                        and save it as a scope file with its samples, as the
                        program's Save does (a scope file the program wrote
                        comes back byte for byte). A data file's sample
                        period becomes the scope's sample rate.
  print FILE OUT.pdf [--mode line]
                        Print a scope file's two pages (the analog graph and
                        channels, then the digital ones) to a PDF file, as the
                        program prints to a colour printer; --mode line draws
                        the traces in line styles as for a printer without
                        colour. Text sizes and colour inversion follow the
                        program's print settings.
  image FILE OUT [--digital] [--size WxH]
                        Write a picture of a scope file's analog graph (the
                        digital one with --digital) as the scope window shows
                        it, WxH pixels (default 800x600), in the format OUT's
                        suffix names: .svg, .png or .emf (.wmf holds an
                        enhanced metafile too).
  help                  Show this text (so does --help after any command).

)";

// The second part of the help covers the parameter syntax and the option ranges. Its defaults and
// limits, such as the sim protocol and retries from 0 to 10, match what ReadCommsOptions enforces
// and must change with it.
constexpr const char* kOptionsHelp =
    R"(PARAM is a drive parameter as users type it: #05.003, 05.003 or 5.3 (menu 0 to
99, parameter 0 to 999). read and poll also take a bit number from 1 to 32 as a
third part, e.g. #10.040.3, and give that bit as 0 or 1.

Comms options (read, write, poll, record):
  --protocol sim|tcp|rtu  The simulated drives (default), Modbus TCP or Modbus
                        RTU.
  --node ADDR           The node address as the address control holds it: a
                        node number from 1 to 247 under sim and rtu (default
                        1), an IP address in parentheses under tcp, e.g.
                        (127.0.0.2), with a port of its own if need be, e.g.
                        (127.0.0.2:1502). Under tcp, no --node or (127.0.0.1)
                        means the default IP node address (192.168.100.10).
  --port N              TCP port of the drive under tcp (default 502), for
                        addresses that name no port.
  --device DEV          Serial device under rtu, e.g. /dev/ttyUSB0.
  --baud N              Baud rate under rtu (default 19200).
  --retries N           Extra attempts of a failed read or write, 0 to 10
                        (default 0).

Poll options:
  --period MS           Sample period in milliseconds, 1 to 3600000 (default
                        100).
  --duration S          Seconds to poll (default 0: until Ctrl+C or SIGTERM,
                        which end the poll cleanly).

Record options:
  --sample-rate MS      Sample period in milliseconds (default 10).
  --start MODE          continuous (default), rising:CH:LEVEL or
                        falling:CH:LEVEL (channel CH crosses LEVEL, in raw
                        drive units; CH is an analog channel 1 to 8, or d1 to
                        d4 for a digital channel's bit, e.g. rising:d1:0.5),
                        or at:HH:MM:SS (time of day; a time already past today
                        waits until tomorrow).
  --stop MODE           never (default), rising:CH:LEVEL, falling:CH:LEVEL or
                        after:SECONDS (counted from the start trigger).
  --auto-reset          With a start trigger: a stop condition pauses (values
                        recorded as 0) until the next start trigger.
  --pre-trigger SECONDS With a start trigger: keep up to SECONDS of samples from
                        before it (default 0, at most what the buffers hold);
                        the file marks the trigger instant.

)";

// The last part holds the only %1 of the help. Its rule that a VALUE starting with "-" is a number
// is the negative-number rule Arguments applies.
constexpr const char* kClosingHelp =
    R"(A VALUE that starts with "-" is read as a number; "--" ends the options.

Exit status: 0 on success; 1 when the comms server, the comms link or the drive
reports an error, or a file cannot be read or written (its message goes to
standard error); 2 for a usage error.

With VARNESK_LOOPBACK_ONLY set, tcp refuses every node outside 127.0.0.0/8 and
reports "%1".
)";

} // namespace

QString HelpText()
{
    // Member calls bind tighter than +, so .arg fills only the closing part's %1, and a %1 added
    // to the other parts would stay as typed. channelError with menu and parameter 0 supplies the
    // comms-failure text to quote. Each raw string ends with a blank line, which separates the
    // parts when they are joined.
    return QString::fromLatin1(kCommandsHelp) + QString::fromLatin1(kOptionsHelp) +
           QString::fromLatin1(kClosingHelp)
               .arg(CommsResultText::channelError(toCode(CommsResult::CommsFailure), 0, 0));
}
