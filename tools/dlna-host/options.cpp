/*
 * Turns the command line into an Options struct, or prints the reason to stderr and returns false.
 * Apart from help, each option is a flag followed by one value, matched against two local tables
 * whose rows point at the fields to fill; the repeatable options are handled separately. Conflicts
 * between options are checked last, once all values are in. Fields are written along the way, so
 * after a failure the struct may be partly filled.
 */
#include "options.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace host {

namespace {

const char kUsage[] =
    "usage: dlna-host [--address IP | --iface NAME] [--port N]\n"
    "                 [--option N | --mode N ...] [--app-dir DIR] [--name TEXT]\n"
    "                 [--product N] [--desc-dir DIR] [--log-level N] [--share DIR ...]\n"
    "                 [--rui N] [--cache-dir DIR --cache-space N]\n"
    "Prints READY <address>:<port> once the roles run, then one line per callback;\n"
    "reads commands on stdin (name TEXT, start MODE, stop MODE, quit, ...).\n";

// Accepts a whole decimal number from -1 to 65535 and leaves *out alone otherwise. "80x" fails
// because *end is 'x', "" because nothing is there to read; a number too big for long is clamped
// by strtol and fails the range check.
bool ToInt(const char *text, int *out) {
    char *end = nullptr;
    long value = std::strtol(text, &end, 10);
    if (!*text || *end || value < -1 || value > 65535) return false;
    *out = static_cast<int>(value);
    return true;
}

}  // namespace

bool ParseOptions(int argc, char **argv, Options *o) {
    struct Text {
        const char *flag;
        std::string *target;
    } texts[] = {{"--address", &o->address}, {"--iface", &o->iface},         {"--app-dir", &o->appDir},
                 {"--name", &o->name},       {"--desc-dir", &o->descDir},    {"--cache-dir", &o->cacheDir}};
    struct Number {
        const char *flag;
        int *target;
    } numbers[] = {{"--port", &o->port},         {"--option", &o->option}, {"--product", &o->product},
                   {"--log-level", &o->logLevel}, {"--rui", &o->rui},       {"--cache-space", &o->cacheSpace}};

    for (int i = 1; i < argc; ++i) {
        const char *flag = argv[i];
        // Tested before the check for a value, since help takes none and may be the last word.
        if (!std::strcmp(flag, "--help") || !std::strcmp(flag, "-h")) {
            std::fputs(kUsage, stdout);
            std::exit(0);
        }
        // Comes before the flag is looked up, so an unknown flag at the end of the line is
        // reported as needing a value.
        if (i + 1 >= argc) {
            std::fprintf(stderr, "dlna-host: %s needs a value\n%s", flag, kUsage);
            return false;
        }
        const char *value = argv[++i];
        bool known = false;
        // A repeated flag overwrites the earlier value, whereas --mode and --share below append
        // and keep their order.
        for (Text &t : texts)
            if (!std::strcmp(flag, t.flag)) *t.target = value, known = true;
        for (Number &n : numbers) {
            if (std::strcmp(flag, n.flag)) continue;
            known = true;
            if (!ToInt(value, n.target)) {
                std::fprintf(stderr, "dlna-host: %s takes a number, not %s\n", flag, value);
                return false;
            }
        }
        int mode = 0;
        if (!std::strcmp(flag, "--mode")) {
            if (!ToInt(value, &mode)) {
                std::fprintf(stderr, "dlna-host: --mode takes a number, not %s\n", value);
                return false;
            }
            o->modes.push_back(mode);
            known = true;
        }
        if (!std::strcmp(flag, "--share")) o->shares.push_back(value), known = true;
        if (!known) {
            std::fprintf(stderr, "dlna-host: unknown option %s\n%s", flag, kUsage);
            return false;
        }
    }
    // Goes by the stored text, so an empty value counts as not given.
    if (!o->address.empty() && !o->iface.empty()) {
        std::fprintf(stderr, "dlna-host: give --address or --iface, not both\n");
        return false;
    }
    if (o->option >= 0 && !o->modes.empty()) {
        std::fprintf(stderr, "dlna-host: give --option or --mode, not both\n");
        return false;
    }
    return true;
}

}  // namespace host
