#pragma once

#include <QString>

// Points every folder the program may touch (settings, user data, common data,
// runtime, temporary) at a fresh folder of its own, so that no test reads or
// writes the real home folder. Call before the Qt application object exists.
namespace testsupport {

void isolateFolders();

// The fresh root made by isolateFolders(); removed when the process ends.
QString isolatedRoot();

} // namespace testsupport
