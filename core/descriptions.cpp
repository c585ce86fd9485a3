// Device descriptions and identity: the three built-in device description
// texts, reading description files, the UDN rule and the patch that
// writes UDN, friendly name and product type into a description.
#include "core/descriptions.h"

#include "core/ixml_owners.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "core/config.h"
#include "core/log.h"
#include "platform/upnpext/upnpext.h"

// Build settings: the maker's name and web addresses, the same in all three
// descriptions. They are pasted into XML as they stand, so they must not
// contain markup characters.
#ifndef DLNA_MANUFACTURER
#define DLNA_MANUFACTURER "Lumora"
#endif
#ifndef DLNA_MANUFACTURER_URL
#define DLNA_MANUFACTURER_URL "http://www.lumora.example/"
#endif
#ifndef DLNA_MODEL_URL
#define DLNA_MODEL_URL "http://www.lumora.example/"
#endif

char *g_pcRuicName = nullptr;

namespace {

// ---- Built-in device descriptions ----

constexpr char kDmsDescription[] = R"XML(<?xml version="1.0"?>
<root xmlns="urn:schemas-upnp-org:device-1-0">
  <specVersion><major>1</major><minor>0</minor></specVersion>
  <device>
    <UDN>uuid:</UDN>
    <friendlyName>LumoraMediaServer</friendlyName>
    <deviceType>urn:schemas-upnp-org:device:MediaServer:1</deviceType>
    <manufacturer>)XML" DLNA_MANUFACTURER R"XML(</manufacturer>
    <manufacturerURL>)XML" DLNA_MANUFACTURER_URL R"XML(</manufacturerURL>
    <modelName>LumoraMediaServer</modelName>
    <modelNumber>1.1</modelNumber>
    <productVersionNumber>100</productVersionNumber>
    <modelURL>)XML" DLNA_MODEL_URL R"XML(</modelURL>
    <productType>stb</productType>
    <serialNumber></serialNumber>
    <dlna:X_DLNADOC xmlns:dlna="urn:schemas-dlna-org:device-1-0">DMS-1.50</dlna:X_DLNADOC>
    <dlna:X_DLNACAP xmlns:dlna="urn:schemas-dlna-org:device-1-0">av-upload,image-upload,audio-upload</dlna:X_DLNACAP>
    <serviceList>
      <service>
        <serviceType>urn:schemas-upnp-org:service:ConnectionManager:1</serviceType>
        <serviceId>urn:upnp-org:serviceId:ConnectionManager</serviceId>
        <controlURL>/upnp/service/ConnectionManager/Control</controlURL>
        <eventSubURL>/upnp/service/ConnectionManager/Event</eventSubURL>
        <SCPDURL>/upnp/service/cms.xml</SCPDURL>
      </service>
      <service>
        <serviceType>urn:schemas-upnp-org:service:ScheduledRecording:2</serviceType>
        <serviceId>urn:upnp-org:serviceId:ScheduledRecording</serviceId>
        <controlURL>/upnp/service/ScheduledRecording/Control</controlURL>
        <eventSubURL>/upnp/service/ScheduledRecording/Event</eventSubURL>
        <SCPDURL>/upnp/service/srs.xml</SCPDURL>
      </service>
      <service>
        <serviceType>urn:schemas-upnp-org:service:ContentDirectory:1</serviceType>
        <serviceId>urn:upnp-org:serviceId:ContentDirectory</serviceId>
        <controlURL>/upnp/service/ContentDirectory/cds_control</controlURL>
        <eventSubURL>/upnp/service/ContentDirectory/cds_event</eventSubURL>
        <SCPDURL>/upnp/service/cds.xml</SCPDURL>
      </service>
    </serviceList>
  </device>
</root>
)XML";

// The renderer's ConnectionManager has paths of its own (see descriptions.h).
constexpr char kDmrDescription[] = R"XML(<?xml version="1.0"?>
<root xmlns="urn:schemas-upnp-org:device-1-0" xmlns:dlna="urn:schemas-dlna-org:device-1-0">
  <specVersion><major>1</major><minor>0</minor></specVersion>
  <device>
    <UDN>uuid:</UDN>
    <friendlyName>LumoraMediaRenderer</friendlyName>
    <deviceType>urn:schemas-upnp-org:device:MediaRenderer:1</deviceType>
    <manufacturer>)XML" DLNA_MANUFACTURER R"XML(</manufacturer>
    <manufacturerURL>)XML" DLNA_MANUFACTURER_URL R"XML(</manufacturerURL>
    <modelName>LumoraMediaRenderer</modelName>
    <modelNumber>1.1</modelNumber>
    <modelURL>)XML" DLNA_MODEL_URL R"XML(</modelURL>
    <productType>stb</productType>
    <serialNumber></serialNumber>
    <dlna:X_DLNADOC xmlns:dlna="urn:schemas-dlna-org:device-1-0">DMR-1.50</dlna:X_DLNADOC>
    <dlna:X_DLNACAP xmlns:dlna="urn:schemas-dlna-org:device-1-0"></dlna:X_DLNACAP>
    <serviceList>
      <service>
        <serviceType>urn:schemas-upnp-org:service:ConnectionManager:1</serviceType>
        <serviceId>urn:upnp-org:serviceId:ConnectionManager</serviceId>
        <controlURL>/upnp/service/RendererConnectionManager/Control</controlURL>
        <eventSubURL>/upnp/service/RendererConnectionManager/Event</eventSubURL>
        <SCPDURL>/upnp/service/cms.xml</SCPDURL>
      </service>
      <service>
        <serviceType>urn:schemas-upnp-org:service:AVTransport:1</serviceType>
        <serviceId>urn:upnp-org:serviceId:AVTransport</serviceId>
        <controlURL>/upnp/service/AVTransport/Control</controlURL>
        <eventSubURL>/upnp/service/AVTransport/Event</eventSubURL>
        <SCPDURL>/upnp/service/avt.xml</SCPDURL>
      </service>
      <service>
        <serviceType>urn:schemas-upnp-org:service:RenderingControl:1</serviceType>
        <serviceId>urn:upnp-org:serviceId:RenderingControl</serviceId>
        <controlURL>/upnp/service/RenderingControl/Control</controlURL>
        <eventSubURL>/upnp/service/RenderingControl/Event</eventSubURL>
        <SCPDURL>/upnp/service/rcs.xml</SCPDURL>
      </service>
      <service>
        <serviceType>urn:schemas-upnp-org:service:X-DVQ_RemoteControl:1</serviceType>
        <serviceId>urn:upnp-org:serviceId:X-DVQ_RemoteControl</serviceId>
        <controlURL>/upnp/service/X-DVQ_RemoteControl/Control</controlURL>
        <eventSubURL>/upnp/service/X-DVQ_RemoteControl/Event</eventSubURL>
        <SCPDURL>/upnp/service/RemoteControlSCPD.xml</SCPDURL>
      </service>
    </serviceList>
  </device>
</root>
)XML";

constexpr char kRuicDescription[] = R"XML(<?xml version="1.0" encoding="UTF-8"?>
<root xmlns="urn:schemas-upnp-org:device-1-0">
  <specVersion><major>1</major><minor>0</minor></specVersion>
  <device>
    <UDN>uuid:</UDN>
    <deviceType>urn:schemas-upnp-org:device:RemoteUIClientDevice:1</deviceType>
    <friendlyName>LumoraMediaRenderer</friendlyName>
    <manufacturer>)XML" DLNA_MANUFACTURER R"XML(</manufacturer>
    <manufacturerURL>)XML" DLNA_MANUFACTURER_URL R"XML(</manufacturerURL>
    <modelDescription>long user-friendly title</modelDescription>
    <modelName>LumoraMediaRenderer</modelName>
    <modelNumber>1.1</modelNumber>
    <productVersionNumber>100</productVersionNumber>
    <modelURL>)XML" DLNA_MODEL_URL R"XML(</modelURL>
    <serialNumber>manufacturer's serial number</serialNumber>
    <productType>stb</productType>
    <serviceList>
      <service>
        <serviceType>urn:schemas-upnp-org:service:RemoteUIClient:1</serviceType>
        <serviceId>urn:upnp-org:serviceId:RemoteUIClient</serviceId>
        <SCPDURL>/upnp/service/ruic.xml</SCPDURL>
        <controlURL>/upnp/service/RemoteUIClient/Control</controlURL>
        <eventSubURL>/upnp/service/RemoteUIClient/Event</eventSubURL>
      </service>
      <service>
        <serviceType>urn:schemas-upnp-org:service:RUIRCUClient:1</serviceType>
        <serviceId>urn:upnp-org:serviceId:RUIRCUClient</serviceId>
        <SCPDURL>/upnp/service/ruircuc.xml</SCPDURL>
        <controlURL>/upnp/service/RUIRCUClient/Control</controlURL>
        <eventSubURL>/upnp/service/RUIRCUClient/Event</eventSubURL>
      </service>
    </serviceList>
  </device>
</root>
)XML";

struct DesKindRow {
    uint32_t kind;
    const char *fileName;
    const char *builtIn;
};

constexpr DesKindRow kDesKinds[] = {
    {DLNA_DES_KIND_DMS, kDlnaDmsDesFileName, kDmsDescription},
    {DLNA_DES_KIND_DMR, kDlnaDmrDesFileName, kDmrDescription},
    {DLNA_DES_KIND_RUIC, kDlnaRuicDesFileName, kRuicDescription},
};

const DesKindRow *FindKind(uint32_t kind) {
    for (const DesKindRow &row : kDesKinds)
        if (row.kind == kind)
            return &row;
    return nullptr;
}

// ---- Owners of C resources: core/ixml_owners.h ----
using DocPtr = DlnaXmlDoc;
using NodeListPtr = DlnaXmlNodeList;
using DomStringPtr = DlnaXmlString;
using HeapText = DlnaMallocText;

struct FdCloser {
    int fd;
    ~FdCloser() { close(fd); }
};

// ---- Description files ----

constexpr size_t kUdnBufferSize = 64;  // the UDN is at most 63 characters

// A name that stays inside the directory it is appended to.
bool IsPlainFileName(const char *name) {
    return name && *name && std::strcmp(name, ".") != 0 && std::strcmp(name, "..") != 0 &&
           std::strchr(name, '/') == nullptr;
}

char *JoinDesPath(const std::string &dir, const char *fileName) {
    if (dir.empty())
        return nullptr;
    if (!IsPlainFileName(fileName)) {
        DLNA_LOGE("Description file name refused: %s", fileName ? fileName : "(null)");
        return nullptr;
    }
    std::string path = dir + fileName;
    char *copy = strdup(path.c_str());
    if (!copy)
        DLNA_LOGE("Memory Allocation Failure");
    return copy;
}

// Reads count bytes; false on an error or an early end of file.
bool ReadFully(int fd, char *buf, size_t count) {
    size_t done = 0;
    while (done < count) {
        ssize_t n = read(fd, buf + done, count - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

// ---- Patching ----

IXML_Element *FirstElement(IXML_Document *doc, const char *name) {
    NodeListPtr list(ixmlDocument_getElementsByTagName(doc, name));
    return list ? reinterpret_cast<IXML_Element *>(ixmlNodeList_item(list.get(), 0)) : nullptr;
}

// Makes text the element's only content. An empty element (no text node
// to change) gets one, so <friendlyName/> in a file takes a name too.
int SetElementText(IXML_Document *doc, IXML_Element *element, const char *text) {
    IXML_Node *node = reinterpret_cast<IXML_Node *>(element);
    while (IXML_Node *child = ixmlNode_getFirstChild(node)) {
        IXML_Node *removed = nullptr;
        int rc = ixmlNode_removeChild(node, child, &removed);
        if (rc != IXML_SUCCESS)
            return rc;
        ixmlNode_free(removed);
    }
    IXML_Node *textNode = nullptr;
    int rc = ixmlDocument_createTextNodeEx(doc, text, &textNode);
    if (rc != IXML_SUCCESS) {
        DLNA_LOGE("Memory Allocation Failed ");
        return rc;
    }
    rc = ixmlNode_appendChild(node, textNode);
    if (rc != IXML_SUCCESS)
        ixmlNode_free(textNode);
    return rc;
}

// Step of the patch: the UDN into *udn and into the first UDN element.
int32_t PatchUdn(IXML_Document *doc, const char *roleNumber, char **udn) {
    IXML_Element *element = FirstElement(doc, "UDN");
    if (!element) {
        DLNA_LOGE("UDN tag is not available in Device description");
        return 1;
    }
    char *made = DlnaGetUDN(roleNumber);
    if (!made)
        return 1;
    *udn = made;  // the caller's from here on
    return SetElementText(doc, element, made) == IXML_SUCCESS ? 0 : 1;
}

// The name that kind patches in (nullptr: keep the description's), or
// false for an unknown kind.
bool ConfiguredName(uint32_t kind, const char **name) {
    switch (kind) {
    case DLNA_DES_PATCH_DMS:
    case DLNA_DES_PATCH_DMR:
        *name = sdk::g_pcUpnpDeviceName;
        return true;
    case DLNA_DES_PATCH_RUIC:
        *name = g_pcRuicName;
        return true;
    default:
        return false;
    }
}

}  // namespace

const char *DlnaBuiltInDescription(uint32_t kind) {
    const DesKindRow *row = FindKind(kind);
    return row ? row->builtIn : nullptr;
}

char *DlnaGetDesByDeviceType(uint32_t kind) {
    const DesKindRow *row = FindKind(kind);
    if (!row) {
        DLNA_LOGE("Invalid device type: %u", kind);
        return nullptr;
    }
    return DlnaGetDescription(row->fileName, row->builtIn);
}

char *DlnaGetDescription(const char *fileName, const char *builtIn) {
    std::string dir = DlnaGetDesPath();
    if (dir.empty()) {
        if (!builtIn)
            return nullptr;
        char *copy = strdup(builtIn);
        if (!copy)
            DLNA_LOGE("Memory Allocation Failure");
        return copy;
    }
    HeapText path(JoinDesPath(dir, fileName));
    return path ? DlnaGetDesFromFile(path.get()) : nullptr;
}

char *DlnaGenDesFileName(const char *fileName) { return JoinDesPath(DlnaGetDesPath(), fileName); }

char *DlnaGetDesFromFile(const char *path) {
    if (!path || !*path)
        return nullptr;
    // Non-blocking open: a FIFO in place of the file must not hang the start.
    int fd = open(path, O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        DLNA_LOGE("Cannot open description file %s: %s", path, std::strerror(errno));
        return nullptr;
    }
    FdCloser closer{fd};
    struct stat st;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size < 0) {
        DLNA_LOGE("Description file %s is not a readable regular file", path);
        return nullptr;
    }
    size_t size = static_cast<size_t>(st.st_size);
    HeapText buf(static_cast<char *>(std::malloc(size + 1)));
    if (!buf) {
        DLNA_LOGE("Memory Allocation Failure");
        return nullptr;
    }
    if (!ReadFully(fd, buf.get(), size)) {
        DLNA_LOGE("Short read of description file %s", path);
        return nullptr;
    }
    buf.get()[size] = '\0';
    return buf.release();
}

char *DlnaGetUDN(const char *roleNumber) {
    if (!roleNumber)
        return nullptr;
    const char *mac = sdk::GetMacAddress();
    if (!mac || !*mac) {
        if (sdk::UpnpUpdateIpAndMac() != 0) {
            DLNA_LOGE("Get Ip And Mac Failed");
            return nullptr;
        }
        mac = sdk::GetMacAddress();
        if (!mac)
            mac = "";
    }
    HeapText udn(static_cast<char *>(std::malloc(kUdnBufferSize)));
    if (!udn) {
        DLNA_LOGE("In DlnaGetUDN Malloc failed for Creating UDN");
        return nullptr;
    }
    int n = std::snprintf(udn.get(), kUdnBufferSize, "uuid:bb5e21ce-%s-11b2-f918-%s", roleNumber, mac);
    if (n < 0 || static_cast<size_t>(n) >= kUdnBufferSize) {
        DLNA_LOGE("input buffer is not enough or output error is encountered, ret val = %d", n);
        return nullptr;
    }
    return udn.release();
}

int32_t UpnpCommonChangeDeviceFriendlyName(IXML_Document *doc, const char *name) {
    if (!doc || !name)
        return 1;
    IXML_Element *element = FirstElement(doc, "friendlyName");
    if (!element) {
        DLNA_LOGE("friendlyName tag is not available in Device description");
        return 1;
    }
    return SetElementText(doc, element, name);
}

int32_t UpnpCommonChangeDeviceProductType(IXML_Document *doc, const char *productType) {
    if (!doc || !productType)
        return 1;
    IXML_Element *element = FirstElement(doc, "productType");
    if (!element) {
        DLNA_LOGI("productType tag is not available in Device description. Since its not mandetory, So stack "
                  "willreturn success without setting product type ");
        return 0;
    }
    return SetElementText(doc, element, productType);
}

int32_t UpnpCommonChangeDeviceDescription(const char *description, char **udn, char **newDescription,
                                          const char *roleNumber, uint32_t kind) {
    if (newDescription)
        *newDescription = nullptr;
    if (!description || !udn || !newDescription || !roleNumber)
        return 1;
    const char *name = nullptr;
    if (!ConfiguredName(kind, &name)) {
        DLNA_LOGE("Invalid device kind: %u", kind);
        return 1;
    }

    IXML_Document *parsed = nullptr;
    int rc = ixmlParseBufferEx(description, &parsed);
    DocPtr doc(parsed);
    if (rc != IXML_SUCCESS || !doc) {
        DLNA_LOGE("In DlnaChangeDeviceDescription Parsing of XMLDoc Failed with error code-:%d", rc);
        return rc != IXML_SUCCESS ? rc : 1;
    }
    if (PatchUdn(doc.get(), roleNumber, udn) != 0)
        return 1;
    if (name && (rc = UpnpCommonChangeDeviceFriendlyName(doc.get(), name)) != 0) {
        DLNA_LOGE("In DlnaChangeDeviceDescription Parsing of XMLDoc Failed with error code-:%d", rc);
        return 1;
    }
    const char *productType = sdk::g_pcUpnpProductType;
    if (productType && (rc = UpnpCommonChangeDeviceProductType(doc.get(), productType)) != 0) {
        DLNA_LOGE("In DlnaChangeDescriptionProductType Parsing of XMLDoc Failed with error code-:%d", rc);
        return 1;
    }

    DomStringPtr printed(ixmlPrintDocument(doc.get()));
    if (!printed) {
        DLNA_LOGE("Printing the device description failed");
        return 1;
    }
    *newDescription = strdup(printed.get());
    if (!*newDescription) {
        DLNA_LOGE("Memory Allocation Failure");
        return 1;
    }
    return 0;
}

// ---- Older exported forms ----

extern "C" int32_t DlnaChangeDeviceDescription(const char *pcDescription, char **ppcUdn, char **ppcNewDescription,
                                               const char *pcRoleNumber) {
    return UpnpCommonChangeDeviceDescription(pcDescription, ppcUdn, ppcNewDescription, pcRoleNumber,
                                             DLNA_DES_PATCH_DMS);
}

extern "C" int32_t DlnaChangeDescriptionFriendlyName(IXML_Document *pstDoc, const char *pcName) {
    return UpnpCommonChangeDeviceFriendlyName(pstDoc, pcName);
}

extern "C" int32_t DlnaChangeDescriptionProductType(IXML_Document *pstDoc, const char *pcProductType) {
    return UpnpCommonChangeDeviceProductType(pstDoc, pcProductType);
}
