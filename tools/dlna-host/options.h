// Command-line options of the host program.
#pragma once

#include <string>
#include <vector>

namespace host {

struct Options {
    std::string address;         // --address IP
    std::string iface;           // --iface NAME
    int port = 0;                // --port N
    int option = -1;             // --option N: DlnaApiStackInit
    std::vector<int> modes;      // --mode N (repeatable): DlnaApiInitModule
    std::string appDir;          // --app-dir DIR
    std::string name;            // --name TEXT
    int product = -1;            // --product N
    std::string descDir;         // --desc-dir DIR
    int logLevel = -1;           // --log-level N
    std::vector<std::string> shares;  // --share DIR (repeatable)
    int rui = -1;                // --rui N
    std::string cacheDir;        // --cache-dir DIR
    int cacheSpace = -1;         // --cache-space N
};

// false (after printing why) for a bad command line.
bool ParseOptions(int argc, char **argv, Options *options);

}  // namespace host
