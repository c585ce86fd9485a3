// What the renderer reads from the URIs and DIDL-Lite metadata a controller
// sets: their bounded arguments, and the protocolInfo of the media, read
// once when it is set.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "core/dispatch.h"

// The argument's text into *out ("" when missing). false, with 501 set on
// the action, when it is longer than limit bytes: nothing is copied then.
bool DlnaDmrGetBoundedArg(DlnaActionInfo *info, const char *name, size_t limit, std::string *out);

// protocolInfo of the first DIDL-Lite res element of metaData: an element
// named res in the DIDL-Lite namespace, or, where it is in no namespace,
// by its name. "" for metadata that holds none, whose res has no
// protocolInfo, or that is not a document. Linear in the text's length.
std::string DlnaDmrFirstResProtocolInfo(std::string_view metaData);
