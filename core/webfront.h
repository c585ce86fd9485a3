// The stack's own web front on the advertised port (libmicrohttpd, one
// thread per connection). It serves descriptions, SCPDs and media through
// the virtual-directory callbacks of webserver.h (files with sendfile,
// application streams through their read callbacks), takes POST uploads
// into an upload sink (web_upload.h), and hands control and event requests
// (SOAP POST, SUBSCRIBE, UNSUBSCRIBE) to the SDK on its internal port once
// their bodies have passed the bounds below. The SDK's own HTTP side holds a
// thread per connection while it reads, bounds no body and copies every
// file chunk; no peer reaches it through the advertised port.
#pragma once

#include <cstddef>

// Control and event request bodies. The largest real request is a
// SetAVTransportURI (or SetNextAVTransportURI) whose CurrentURIMetaData
// carries a track's DIDL-Lite item, a few KB (tens with many res elements),
// which the renderer takes up to DLNA_DMR_MAX_METADATA_LEN (64 KiB); a
// CreateObject item is smaller. Escaped into the envelope a text grows at
// most sixfold ("&quot;"), so every metadata the renderer accepts fits.
constexpr size_t kDlnaWebMaxControlBody = 512 * 1024;
// A declared length above it is answered 413 before the body is read (a
// client that sends the body without waiting for "100 Continue" may see the
// connection reset); a chunked body that grows past it is cut off.
// Element nesting and the number of elements plus attributes of a control
// body, checked before the SDK's recursive parser sees it (an envelope
// with its arguments is 4 deep and some tens of items).
constexpr int kDlnaWebMaxXmlDepth = 32;
// All control bodies held at once (answered 503 beyond it): a few hundred
// connections that each send a body at the bound cannot fill the memory.
constexpr size_t kDlnaWebMaxHeldBodies = 16 * 1024 * 1024;
constexpr int kDlnaWebMaxXmlItems = 512;

// A connection that sends no request (or is idle between keep-alive
// requests) is closed after this long; one receiving a response that it
// does not read (a paused renderer) after the longer time.
constexpr unsigned kDlnaWebIdleTimeoutSecs = 10;
constexpr unsigned kDlnaWebSendTimeoutSecs = 120;
constexpr unsigned kDlnaWebMaxConnections = 512;

// Makes the SDK's next start run behind the front (idempotent).
void DlnaWebFrontInstall();

// The shape of a control body: Ok, or why it is refused.
enum class DlnaXmlShape { Ok, TooDeep, TooMany, Doctype, Unterminated };
DlnaXmlShape DlnaWebCheckXmlShape(const char *data, size_t length);
