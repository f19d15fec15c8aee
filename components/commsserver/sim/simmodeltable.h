#pragma once

#include "simdrives.h"

#include "drive/drivedatabase.h"

#include <QString>

#include <vector>

// The parameters of a drive model's database file as a table for the simulated drives,
// so that every parameter the selection dialogs offer for that model can be recorded.
// The built-in rows keep their own behaviour; every other parameter of the file moves
// within the range its file gives ("dp", "min", "max"), or holds 0 when it has none.
// Option-module and slot-menu parameters are not included. An unreadable file gives the
// built-in table alone.
std::vector<SimDrives::Parameter> SimTableFromDatabase(const QString& path);

// The table of the model's file in `folder` (DriveDatabase::fileForModel, the rule the
// selection dialogs choose a model's file by); the built-in table when there is none.
std::vector<SimDrives::Parameter> SimTableForModel(const QString& folder, const QString& stem);

// The models the comms settings offer: DriveDatabase's, whose stem names the model there.
using DatabaseModel = DriveDatabase::ModelFile;
std::vector<DatabaseModel> DatabaseModels(const QString& folder);

// The drive model the simulated drives answer as: VARNESK_SIM_MODEL, else "Halvern_D4".
QString DefaultSimModel();
// Where the drive models' databases are installed: DriveDatabase::defaultFolder.
QString ModelDatabaseFolder();
// SimTableForModel of the installed databases (DefaultSimModel for an empty stem), read
// once per model and process. The
// simulated drives, the drive simulator and the Modbus transports' decimal places all
// come from it, so that they describe one and the same drive. Thread-safe.
const std::vector<SimDrives::Parameter>& ModelTable(const QString& stem);
