// Line output of the host program: one line per event, whole and flushed,
// from any thread (callbacks arrive on the SDK's threads).
#pragma once

#include <string>

namespace host {

void PrintLine(const std::string &line);
// "CB <slot> <args>" for an application callback.
void PrintCallback(const char *slot, const std::string &args);
// Texts in callback lines are quoted so that a test can split them safely.
std::string Quote(const char *text);

}  // namespace host
