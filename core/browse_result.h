// Reading a ContentDirectory Browse answer for the controller's automatic
// browse: the DIDL-Lite of its Result, the child containers queued on the
// server's browse queue, NumberReturned and TotalMatches (the controller
// hands the page to the application, controller/dmc_browse_page.cpp). Also
// whether a UDN is one of our own devices.
//
// The browse helpers run under the controller's content lock.
#pragma once

#include <ixml.h>

#include <cstdint>
#include <string>

#include "core/ixml_owners.h"
#include "core/peer_devices.h"

// The parsed DIDL-Lite of the first Result element of a Browse or Search
// response, with its text in *text; nullptr when there is none or it does
// not parse. Switches the SDK's parser to its tolerant mode (process-wide).
DlnaXmlDoc DlnaCtrlPointGetResultDoc(IXML_Document *response, std::string *text);

// Queues the page's child containers that may have children (no childCount,
// or one above 0) unless queued already, and reads NumberReturned (added to
// the received count of the queue's head) and TotalMatches. 0; 1 when the
// server's re-browse flag was set (it is cleared, *rebrowse set, nothing
// read) or memory runs out.
int32_t DlnaCtrlPointProcessBrowseResult(DlnaPeerDev *server, IXML_Document *didl, IXML_Document *response,
                                         uint32_t *numberReturned, uint32_t *totalMatches, uint32_t *rebrowse);
// Bounds of one walk of a server: containers deeper than this, or beyond
// this many in the walk, are not browsed.
constexpr uint32_t kDlnaBrowseMaxDepth = 64;
constexpr size_t kDlnaBrowseMaxContainers = 100000;

// Appends entry unless a container of that id is queued or was queued
// before in this walk (server->browseVisited; then it is dropped).
void DlnaCtrlPointAppendToContainerList(DlnaPeerDev *server, DlnaContainerNode entry);
// Drops the queue's head.
void DlnaCtrlPointDelTopContainer(std::deque<DlnaContainerNode> *queue);

// 1 when uuid (without "uuid:") is the UDN of our own media server or
// renderer, else 0.
int32_t DlnaCtrlPointIsLocalDevice(const char *uuid);
