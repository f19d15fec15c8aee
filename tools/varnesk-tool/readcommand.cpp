/*
 * Reads one drive parameter, or one bit of it, from the --node drive and prints its value. The
 * parameter text is checked before any comms are opened, so a bad argument ends with a usage error
 * without touching the link. A comms server exception is turned into the exit code by
 * ReportComError.
 */
#include "commands.h"
#include "drive/valuetext.h"
#include "paramtext.h"
#include "session.h"

#include "components/commsserver/comerror.h"

int RunRead(const QStringList& argList)
{
    Arguments args(argList, CommsOptionNames());
    CommsOptions options;
    // BeginCommand fills the comms options and returns an exit code when the command should end
    // here.
    if (const auto end = BeginCommand(args, options))
        return *end;
    if (args.positional().size() != 1)
        return UsageError(QStringLiteral("read takes one parameter, e.g. read #05.003."));
    ParameterText parameter;
    if (!ParseParameterText(args.positional().front(), parameter))
        return UsageError(QStringLiteral("Invalid parameter %1: write it as #05.003, 05.003 or 5.3.")
                              .arg(args.positional().front()));

    ToolSession session(options);
    if (!session.open())
        return ExitCode::Failed;
    try {
        ObjectRecord record;
        record.objectType = 1;
        record.menu = parameter.menu;
        record.parameter = parameter.parameter;
        // The bit number is 0 when the parameter text names no bit.
        record.bitNumber = parameter.bit;
        const int result = session.comms().ReadWithRetry(options.node, record);
        // A nonzero result is the object's own failure, reported together with the server's last
        // status.
        if (result != 0) {
            PrintError(ObjectErrorLine(options.node, parameter, result, session.comms().lastStatus()));
            return ExitCode::Failed;
        }
        // The drive's raw integer is printed scaled by the decimal places the drive returned with
        // it.
        PrintLine(FormatScaled(record.rawValue, record.decimals));
        return ExitCode::Ok;
    } catch (const ComError& e) {
        return ReportComError(e);
    }
}
