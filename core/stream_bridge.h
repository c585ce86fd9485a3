// The stream bridge (DlnaOpenStbStream ... DlnaCloseStbStream, declared in
// dlna_dms.h): media callbacks that read a stream the application serves
// on a Unix-domain stream socket it names through the stream slots.
//
// Every wait on the application's socket is bounded: a socket that never
// accepts, or never sends, ends the request (read answers 0) instead of
// holding the web server's thread.
#pragma once

#include <cstddef>
#include <cstdint>

#include "dlna_dms.h"

// The application's four stream slots, as the media server holds them.
struct DlnaStreamSlots {
    DlnaDmsStreamOpenInd open = nullptr;
    DlnaDmsStreamReadInd read = nullptr;
    DlnaDmsStreamSeekInd seek = nullptr;
    DlnaDmsStreamCloseInd close = nullptr;
};
// The media server hands the bridge its slots through this function (the
// stack core stands below the server and does not reach into its table).
using DlnaStreamSlotsSource = DlnaStreamSlots (*)();
void DlnaStreamBridgeSetSlotSource(DlnaStreamSlotsSource source);

// Bounds of the waits, in milliseconds: connecting to the application's
// socket, and each read (nothing arriving within it ends the stream).
struct DlnaStreamBridgeWaits {
    int connectMs;
    int readMs;
};
DlnaStreamBridgeWaits DlnaStreamBridgeGetWaits();
void DlnaStreamBridgeSetWaits(DlnaStreamBridgeWaits waits);

// Streams open now (for tests).
size_t DlnaStreamBridgeOpenCount();
