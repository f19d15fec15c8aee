#pragma once

#include <QString>

// Creates a new, empty, uniquely named file in `folder` (the temporary folder when
// empty) that stays on disk until its creator deletes it. Returns its absolute path,
// or an empty string when no file could be created.
QString CreateKeptTempFile(const QString& folder = {}, const QString& prefix = QStringLiteral("vsk"));
