// convert: a ".dat" or scope file saved as a scope file with its samples, as the program's
// Save writes it.
#include "commands.h"
#include "scopeinput.h"
#include "session.h"

#include "files/scopefile.h"

int RunConvert(const QStringList& argList)
{
    Arguments args(argList, {});
    if (args.helpRequested()) {
        PrintLine(HelpText());
        return ExitCode::Ok;
    }
    if (!args.ok())
        return UsageError(args.error());
    if (args.positional().size() != 2)
        return UsageError(QStringLiteral(
            "convert takes a .dat or .sco file and a scope file to write, e.g. convert old.dat old.sco."));
    ScopeInput in;
    QString error;
    if (!in.load(args.positional()[0], error)) {
        PrintError(error);
        return ExitCode::Failed;
    }
    return SaveScopeFile(args.positional()[1], in.scope, in.addressText(), true);
}
