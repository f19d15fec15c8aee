/*
 * Writes a decimal value to one drive parameter and prints what the drive then holds. Both
 * arguments are checked before the link opens. The parameter is then read to learn its decimal
 * places, and the typed value is scaled to the drive's integer by them. That integer is written
 * and the parameter read back.
 */
#include "commands.h"
#include "drive/valuetext.h"
#include "paramtext.h"
#include "session.h"

#include "components/commsserver/comerror.h"

int RunWrite(const QStringList& argList)
{
    Arguments args(argList, CommsOptionNames());
    CommsOptions options;
    if (const auto end = BeginCommand(args, options))
        return *end;
    if (args.positional().size() != 2)
        return UsageError(QStringLiteral("write takes a parameter and a value, e.g. write #01.021 12.5."));
    const QString& text = args.positional()[0];
    const QString& valueText = args.positional()[1];
    ParameterText parameter;
    if (!ParseParameterText(text, parameter))
        return UsageError(
            QStringLiteral("Invalid parameter %1: write it as #05.003, 05.003 or 5.3.").arg(text));
    // Only whole parameters are written, so a parameter text that names a bit is refused before
    // any comms.
    if (parameter.bit != 0)
        return UsageError(
            QStringLiteral("A single bit cannot be written: give the parameter without a bit number."));
    // A negative count marks text that is not a decimal number; otherwise it gives the decimal
    // places as typed.
    const int typedDecimals = TypedDecimals(valueText);
    if (typedDecimals < 0)
        return UsageError(
            QStringLiteral("Invalid value %1: write a decimal number such as 12.34.").arg(valueText));

    ToolSession session(options);
    if (!session.open())
        return ExitCode::Failed;
    try {
        CComms& comms = session.comms();
        // The drive holds the value as an integer with its own decimal places: learn them
        // first, so 12.5 reaches a parameter with two places as 1250.
        ObjectRecord probe;
        probe.objectType = 1;
        probe.menu = parameter.menu;
        probe.parameter = parameter.parameter;
        // If the probe read fails, the places as typed are used instead, so 12.5 is written as 125
        // with one place.
        const int decimals = comms.ReadWithRetry(options.node, probe) == 0 ? probe.decimals : typedDecimals;
        const auto raw = ParseScaled(valueText, decimals);
        // A value that does not fit ends with the Usage exit code, although the link was already
        // used for the probe.
        if (!raw) {
            PrintError(QStringLiteral("Value %1 does not fit parameter %2, which has %3 decimal places.")
                           .arg(valueText, parameter.toText())
                           .arg(decimals));
            return ExitCode::Usage;
        }
        const int result =
            comms.WriteWithRetry(options.node, parameter.menu, parameter.parameter, *raw, decimals);
        if (result != 0) {
            PrintError(ObjectErrorLine(options.node, parameter, result, comms.lastStatus()));
            return ExitCode::Failed;
        }
        // Show what the drive holds now, which is what the user wants to see confirmed.
        ObjectRecord readBack = probe;
        // A failed read-back prints nothing and is not treated as an error: the write has already
        // succeeded, so the exit code stays Ok.
        if (comms.ReadWithRetry(options.node, readBack) == 0)
            PrintLine(FormatScaled(readBack.rawValue, readBack.decimals));
        return ExitCode::Ok;
    } catch (const ComError& e) {
        return ReportComError(e);
    }
}
