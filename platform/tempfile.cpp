/*
 * Lets QTemporaryFile replace the six X's with a unique name, and turns auto-removal off so the
 * file outlives this function.
 */
#include "tempfile.h"

#include "folders.h"

#include <QTemporaryFile>

QString CreateKeptTempFile(const QString& folder, const QString& prefix)
{
    const QString dir = folder.isEmpty() ? Folders::tempFolder() : folder;
    QTemporaryFile file(dir + QLatin1Char('/') + prefix + QStringLiteral("XXXXXX.tmp"));
    file.setAutoRemove(false);
    if (!file.open())
        return {};
    return file.fileName();
}
