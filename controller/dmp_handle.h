// The player-side control point: a second, small control point that finds
// media servers, keeps them alive (alive timer, heart-beat), subscribes to
// their ContentDirectory and walks their trees with the controller's
// browse cycle (dmc_browse.h), reporting through the controller's slots 0
// to 2. Its own SDK client and peer list; the content lock is
// gGetContentMutex, as for the controller, and is never held across a
// network call.
#pragma once

#include <upnp.h>

#include <atomic>
#include <cstdint>

#include "core/peer_description.h"
#include "core/peer_devices.h"

struct DlnaDmpHdl {
    std::atomic<uint32_t> bInit{0};  // written under gGetContentMutex
    UpnpClient_Handle iClientHandle = -1;
    DlnaPeerDevList stServers;
};

extern DlnaDmpHdl g_stDlnaDmpHdl;

// Media servers with ContentDirectory, ConnectionManager, AVTransport,
// RenderingControl and ScheduledRecording services.
constexpr DlnaClientTypeMask kDlnaDmpTypeMask{1, 79};
// Device-up kind of the player-side control point's servers.
constexpr uint32_t kDlnaDmpDeviceKind = 2;
// Bound of the heart-beat's GetProtocolInfo, seconds.
constexpr int kDlnaDmpProbeTimeoutSecs = 3;

bool DlnaDmpIsRunning();
int DlnaDmpDevCallbackHandler(Upnp_EventType type, const void *event, void *cookie);
int32_t DlnaDmpProcAdvrOrSearchResponse(const UpnpDiscovery *record);
int32_t DlnaDmpProcessPeerDevice(const char *udn, std::unique_ptr<DlnaPeerDev> node, const DlnaClientTypeMask *mask,
                                 DlnaDeviceInfo *info);
// 1 for a MediaServer with ContentDirectory and ConnectionManager, else 0.
int32_t DlnaDmpISValidDeviceType(const DlnaPeerDev *dev);
void *DlnaDeviceAliveTimeout(void *arg);
void *DlnaDmpHeartBeatTimeout(void *deviceId);
void *DlnaDmpBrowseCycleTimeout(void *deviceId);
// GetProtocolInfo of the server (InstanceID unused), bounded in time, with
// no lock held. 0 with heap copies (malloc) in Source and Sink; 1000 for a
// NULL out-argument; 1 for no answer or an answer without both values.
int32_t DlnaDmpGetProtocolInfo(uint32_t deviceId, uint32_t instanceId, DlnaString *source, DlnaString *sink);
int32_t DlnaDmpProcessActionResponse(const UpnpActionComplete *answer, uint32_t deviceId);
int32_t DlnaDmpProcessEventSystemID(const UpnpEvent *event);
void DlnaMtDmpPrintMediaServerList();
