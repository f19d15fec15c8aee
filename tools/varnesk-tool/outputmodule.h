#pragma once

#include <cstring>

// The commands that draw (print, image) need QtWidgets, which the other commands must not
// load: they live in a module of their own that main() loads only for them, before any
// QCoreApplication exists.

// The module's file name; it lies in the program's library folder, <prefix>/lib/varnesk.
inline constexpr const char* kOutputModuleName = "varnesk-tool-output.so";

// The entry point the module exports: creates the QApplication from the whole command line,
// runs the command argv[1] and gives the process exit code.
inline constexpr const char* kOutputModuleEntry = "VarneskToolOutputMain";
using OutputModuleMain = int (*)(int argc, char** argv);

inline bool IsOutputCommand(const char* name)
{
    return std::strcmp(name, "print") == 0 || std::strcmp(name, "image") == 0;
}
