// What the control points (controller, player-side control point, Remote
// UI control point) share when they talk to a peer: the UUID of a
// discovery record and the action document of a synchronous call.
#pragma once

#include <upnp.h>

#include <cstdint>
#include <string>

#include "core/ixml_owners.h"

// The UUID of a discovery record: its device id after the first ':' (and
// before any "::" of a USN), read within a bounded length. false when it
// has no ':'.
bool DlnaDiscoveryUuid(const UpnpDiscovery *record, std::string *uuid);

// The action document: an empty action element for count 0, else one
// argument per name/value pair, in order. UPNP_E_SUCCESS, or the SDK's error.
int DlnaClientBuildAction(const char *actionName, const char *serviceType, const char *const *names,
                          const char *const *values, int32_t count, DlnaXmlDoc *action);
