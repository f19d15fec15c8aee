#pragma once

#include "simdrives.h"

#include <QString>

#include <vector>

// The parameters of a drive model's database file as a table for the simulated drives,
// so that every parameter the selection dialogs offer for that model can be recorded.
// The built-in rows keep their own behaviour; every other parameter of the file moves
// within the range its file gives ("dp", "min", "max"), or holds 0 when it has none.
// Option-module and slot-menu parameters are not included. An unreadable file gives the
// built-in table alone.
std::vector<SimDrives::Parameter> SimTableFromDatabase(const QString& path);

// The table of the first "*.xml" file in `folder` whose name contains `stem` (compared
// without regard to case), as the selection dialogs choose a model's file; the built-in
// table when there is none.
std::vector<SimDrives::Parameter> SimTableForModel(const QString& folder, const QString& stem);
