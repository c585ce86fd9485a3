// Device descriptions and identity of the library's three root devices
// (media server, renderer, RUI client device): the built-in description
// texts or the files of the configured description directory, the UDN
// rule, and the patch of UDN, friendly name and product type before
// registration. A role start calls, in this order:
//   DlnaGetDesByDeviceType(kind) -> UpnpCommonChangeDeviceDescription(...)
//   -> UpnpCommonInitDevice(new text).
// Every text handed out is a malloc'ed copy that the caller frees.
#pragma once

#include <ixml.h>

#include <cstdint>

#include "dlna_api.h"

// The RUI client device's friendly name (heap text, nullptr when unset),
// set by the Remote UI module under gAPIInitMutex.
extern char *g_pcRuicName;

// Description kinds of DlnaGetDesByDeviceType.
enum DlnaDesKind : uint32_t {
    DLNA_DES_KIND_DMS = 1,
    DLNA_DES_KIND_DMR = 2,
    DLNA_DES_KIND_RUIC = 16,
};

// Device kinds of UpnpCommonChangeDeviceDescription (which name to patch in).
enum DlnaDesPatchKind : uint32_t {
    DLNA_DES_PATCH_DMS = 0,
    DLNA_DES_PATCH_DMR = 1,
    DLNA_DES_PATCH_RUIC = 101,
};

// Role numbers: the second group of each device's UDN.
inline constexpr const char kDlnaDmsRoleNumber[] = "2222";
inline constexpr const char kDlnaDmrRoleNumber[] = "1111";
inline constexpr const char kDlnaRuicRoleNumber[] = "3333";

// File names in the description directory.
inline constexpr const char kDlnaDmsDesFileName[] = "dmsdes.xml";
inline constexpr const char kDlnaDmrDesFileName[] = "dmrdes.xml";
inline constexpr const char kDlnaRuicDesFileName[] = "ruicdes.xml";

// ConnectionManager paths. The SDK routes a control or event path to the
// first device that declares it, so the server's and the renderer's
// ConnectionManager have paths of their own (one SCPD, cms.xml, for both).
inline constexpr const char kDlnaDmsCmsControlPath[] = "/upnp/service/ConnectionManager/Control";
inline constexpr const char kDlnaDmsCmsEventPath[] = "/upnp/service/ConnectionManager/Event";
inline constexpr const char kDlnaDmrCmsControlPath[] = "/upnp/service/RendererConnectionManager/Control";
inline constexpr const char kDlnaDmrCmsEventPath[] = "/upnp/service/RendererConnectionManager/Event";

// The built-in description of a kind (static text), or nullptr.
const char *DlnaBuiltInDescription(uint32_t kind);

// Description text of kind 1, 2 or 16: a copy of the built-in text when no
// description directory is configured, else the content of the kind's
// file there (nullptr when it cannot be read: no fallback). nullptr for
// any other kind.
char *DlnaGetDesByDeviceType(uint32_t kind);
// The same for one file name and built-in text.
char *DlnaGetDescription(const char *fileName, const char *builtIn);
// Description directory + fileName; nullptr without a directory, or for a
// name that is empty, ".", ".." or contains '/' (it would leave the directory).
char *DlnaGenDesFileName(const char *fileName);
// The whole regular file at path plus a terminating NUL, or nullptr.
char *DlnaGetDesFromFile(const char *path);

// "uuid:bb5e21ce-<roleNumber>-11b2-f918-<MAC>", or nullptr (no MAC to be
// had, or 64 characters or more).
char *DlnaGetUDN(const char *roleNumber);

// Parses description, makes the UDN of roleNumber (into *udn, which the
// caller keeps and frees, also when a later step fails), writes it into the
// first UDN element, the configured friendly name (kinds 0 and 1: the
// device name; 101: g_pcRuicName) and product type, and prints the result
// into *newDescription. 0; 1; or the parser's error code. The caller holds
// gAPIInitMutex (the configured names are read without a lock of their own).
int32_t UpnpCommonChangeDeviceDescription(const char *description, char **udn, char **newDescription,
                                          const char *roleNumber, uint32_t kind);
// Sets the first friendlyName element's text. 0; non-zero when there is none.
int32_t UpnpCommonChangeDeviceFriendlyName(IXML_Document *doc, const char *name);
// Sets the first productType element's text; 0 also when there is none
// (the element is optional).
int32_t UpnpCommonChangeDeviceProductType(IXML_Document *doc, const char *productType);
