/*
 * Turns one line of text into one call of the DLNA API and prints its result code. AddCommands
 * collects pointers to command tables, and RunCommandLine splits a line at blanks, looks the first
 * word up in those tables and hands the remaining words to the handler found. The tables fill
 * while static objects are initialized, so they are in place before main reads a line. Both ways
 * of starting the stack register the callbacks first and take their parameters from the directory
 * held by AppDir.
 */
#include "commands.h"

#include <cstdlib>
#include <sstream>

#include "dlna_api.h"
#include "output.h"
#include "roles.h"

namespace host {

namespace {

// A function-local static is built on first use, so AddCommands works from the static initializers
// of other source files, whose order the language leaves open.
std::vector<const Command *> &Tables() {
    static std::vector<const Command *> tables;
    return tables;
}

// The stack parameters from the command line, given again at every start
// (a server stop clears the stored ones).
struct StartParams {
    DlnaStackConfig config{};
    DlnaStackInitParams params{};
    // Returns null when no application directory is set. Otherwise the result points into this
    // object and into AppDir's string, so both must stay unchanged while the stack reads them.
    DlnaStackInitParams *Get() {
        if (AppDir().empty()) return nullptr;
        config = {0, const_cast<char *>(AppDir().c_str())};
        params = {DLNA_STACK_CONFIG, &config};
        return &params;
    }
};
StartParams g_startParams;

int ModeArg(const std::vector<std::string> &args) { return args.empty() ? 0 : std::atoi(args[0].c_str()); }

// Joins the words with one blank, so a run of blanks in the typed text comes out as a single one.
std::string Rest(const std::vector<std::string> &args) {
    std::string out;
    for (size_t i = 0; i < args.size(); ++i) out += (i ? " " : "") + args[i];
    return out;
}

const Command kFrameCommands[] = {
    {"name", "name TEXT", [](const std::vector<std::string> &a) { return DlnaApiSetDeviceName(Rest(a).c_str()); }},
    {"product", "product N",
     [](const std::vector<std::string> &a) { return DlnaApiSetProductType(static_cast<DlnaProductType>(ModeArg(a))); }},
    {"start", "start MODE",
     [](const std::vector<std::string> &a) {
         RegisterAllCallbacks();
         return DlnaApiInitModule(static_cast<DlnaInitMode>(ModeArg(a)), g_startParams.Get());
     }},
    {"stop", "stop MODE",
     [](const std::vector<std::string> &a) { return DlnaApiDestroyModule(static_cast<DlnaInitMode>(ModeArg(a))); }},
    {"init", "init OPTION",
     [](const std::vector<std::string> &a) {
         RegisterAllCallbacks();
         return DlnaApiStackInit(static_cast<DlnaInitOption>(ModeArg(a)), g_startParams.Get());
     }},
    {"destroy", "destroy", [](const std::vector<std::string> &) { return DlnaApiStackDestroy(); }},
    {"roles", "roles", [](const std::vector<std::string> &) { return static_cast<int>(DlnaApiGetRunningModules()); }},
    // After the interface's address changed: the roles run again on the new one.
    {"ipchange", "ipchange", [](const std::vector<std::string> &) { return DlnaApiIpChange(); }},
    {"loglevel", "loglevel N",
     [](const std::vector<std::string> &a) { DlnaApiSetLogLevel(static_cast<uint32_t>(ModeArg(a))); return 0; }},
    {"notifyduration", "notifyduration SECONDS",
     [](const std::vector<std::string> &a) { return DlnaApiSetAutoNotifyDuration(static_cast<uint32_t>(ModeArg(a))); }},
    {nullptr, nullptr, nullptr},
};

const bool g_frameAdded = (AddCommands(kFrameCommands), true);

}  // namespace

void AddCommands(const Command *commands) { Tables().push_back(commands); }

std::string &AppDir() {
    static std::string dir;
    return dir;
}

bool RunCommandLine(const std::string &line) {
    std::istringstream in(line);
    std::string name;
    if (!(in >> name)) return true;
    if (name == "quit") return false;
    std::vector<std::string> args;
    for (std::string word; in >> word;) args.push_back(word);
    for (const Command *table : Tables()) {
        // The entry with a null name ends a table; without it the loop would run past the array.
        // The first match wins.
        for (const Command *c = table; c->name; ++c) {
            if (name == c->name) {
                // The handler runs before the line is printed, so its own output precedes the OK
                // line.
                PrintLine("OK " + std::to_string(c->run(args)));
                return true;
            }
        }
    }
    PrintLine("ERR unknown command " + name);
    return true;
}

}  // namespace host
