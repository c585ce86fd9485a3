/*
 * Formats the host's output lines and writes them to stdout under one mutex, flushing each, so
 * that lines from several threads stay whole and a reader on a pipe gets them at once.
 */
#include "output.h"

#include <cstdio>
#include <mutex>

namespace host {

namespace {
std::mutex g_outputMutex;
}

void PrintLine(const std::string &line) {
    std::lock_guard<std::mutex> lock(g_outputMutex);
    std::fwrite(line.data(), 1, line.size(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

void PrintCallback(const char *slot, const std::string &args) {
    PrintLine(std::string("CB ") + slot + (args.empty() ? "" : " " + args));
}

std::string Quote(const char *text) {
    std::string out = "\"";
    // A null text is quoted like an empty one.
    for (const char *p = text ? text : ""; *p; ++p) {
        // Unsigned, so that bytes from 0x80 up, as in UTF-8, are copied instead of counting as
        // negative and being escaped; a tab becomes \x09.
        unsigned char c = static_cast<unsigned char>(*p);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += *p;
        } else if (c == '\n') {
            out += "\\n";
        } else if (c == '\r') {
            out += "\\r";
        } else if (c < 0x20) {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02x", c);
            out += hex;
        } else {
            out += *p;
        }
    }
    return out + "\"";
}

}  // namespace host
