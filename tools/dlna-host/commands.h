// Line commands on stdin, each answered "OK <result code>" (or
// "ERR <text>" for a line that is not a command).
#pragma once

#include <string>
#include <vector>

namespace host {

struct Command {
    const char *name;
    const char *usage;
    // Returns the API's result code.
    int (*run)(const std::vector<std::string> &args);
};

// Adds a role's commands (each role's callback file registers its own).
void AddCommands(const Command *commands);

// The application directory of the stack parameters (--app-dir).
std::string &AppDir();

// Runs one input line. Returns false for "quit".
bool RunCommandLine(const std::string &line);

}  // namespace host
