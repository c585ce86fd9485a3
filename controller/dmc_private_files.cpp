// The controller's calls on its own local files: each file is published as
// a private file of the local media server, whose web server then serves it
// to the peer (a renderer told to play it, a server told to import it). The
// server's locks are held one after the other and only briefly, never
// across a network call.
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>

#include "core/browse_result.h"
#include "core/ixml_owners.h"
#include "core/lifecycle.h"
#include "core/log.h"
#include "core/xml_peer_text.h"
#include "core/xml_readers.h"
#include "dlna_dmc.h"
#include "server/dms_private_files.h"

namespace {

// Turns a local path into a URL that a peer can fetch, then uses it in one of three ways: returns
// it to the caller, sets it as a renderer's current or next URI together with generated metadata,
// or has a server create an object and import the file into it. Each entry point goes through
// Publish first, and its locks are released again before any action is sent. A later failure does
// not withdraw the published file here. The strings in Published own the texts, and the actions
// receive views of them.
constexpr size_t kUrlBufferMax = 1024;  // the caller's buffer holds 1025 bytes

struct Published {
    std::string url;
    std::string metadata;
};

// Both roles are needed because the local server publishes the file while the controller sends the
// actions. The answer holds for the moment of the call; no lock keeps the roles running
// afterwards.
bool BothRolesRunning() {
    if (DlnaRoleRunning(DLNA_INIT_MODE_DMS) && DlnaRoleRunning(DLNA_INIT_MODE_DMC))
        return true;
    DLNA_LOGE("Stack is not initialzed as DMC and DMS, Cannot invoke this API !!! ");
    return false;
}

// Publishes the file and builds its URL (and, with withMetadata, its
// DIDL-Lite): 0, 1004, 1000 or 1.
int32_t Publish(const DlnaString *path, bool withMetadata, Published *out) {
    if (!BothRolesRunning())
        return DLNA_RET_NOT_STARTED;
    // Comes before the first read through path, which the next step dereferences.
    if (DlnaValidatePrivateFile(path) != 0) {
        DLNA_LOGE("parameter validation failed");
        return DLNA_RET_INVALID_PARAM;
    }
    // The path is counted text, so it is copied to gain the terminator that the C string call
    // below needs.
    std::string file(reinterpret_cast<const char *>(path->pucBuf), path->ulLen);
    uint32_t systemUpdateId = 0;
    UpnpDevice_Handle device = -1;
    {
        std::lock_guard<std::recursive_mutex> lock(gMetaDataMutex);
        // Checked although the role was found running above, since no lock was held in between.
        // The two values are copied out so that this lock can be released before the next one is
        // taken.
        if (!pgstDlnaDmsHdl) {
            DLNA_LOGE("pgstDlnaDmsHdl == NULL  ");
            return DLNA_RET_FAILURE;
        }
        systemUpdateId = pgstDlnaDmsHdl->SystemUpdateID;
        device = pgstDlnaDmsHdl->iDeviceHandle;
    }
    // Held to the end of the function, because entry is used by both generators below and must not
    // change or vanish between them.
    std::lock_guard<std::recursive_mutex> lock(gPrivateFileMutex);
    DlnaDmsEntry *entry = DlnaDmsAddPrivateFile(file.c_str(), systemUpdateId);
    if (!entry) {
        DLNA_LOGE("DlnaDmsAddPrivateFile failed");
        return DLNA_RET_FAILURE;
    }
    if (withMetadata) {
        DlnaMallocText metadata(DlnaGeneratePrivateFileMetadata(entry));
        if (!metadata) {
            DLNA_LOGE("Metadata generation failed");
            return DLNA_RET_FAILURE;
        }
        // Copied into the result, as the generated text is freed at the end of this block.
        out->metadata = metadata.get();
    }
    DlnaMallocText url(DlnaGeneratePrivateFileURI(entry, device));
    if (!url) {
        DLNA_LOGE("URI generation failed ");
        return DLNA_RET_FAILURE;
    }
    out->url = url.get();
    return DLNA_RET_SUCCESS;
}

// A URL of 1024 characters still fits, its terminator being byte 1025. A longer one leaves the
// buffer untouched and reports no error, and a null buffer means the caller does not want the URL.
void CopyUrl(const std::string &url, char *buffer) {
    if (buffer && url.size() <= kUrlBufferMax)
        std::memcpy(buffer, url.c_str(), url.size() + 1);
}

// A view, not a copy: text must outlive the result and stay unmodified. The length leaves out the
// terminator.
DlnaString Counted(const std::string &text) {
    return DlnaString{reinterpret_cast<unsigned char *>(const_cast<char *>(text.c_str())),
                      static_cast<uint32_t>(text.size())};
}

int32_t PushPrivate(uint32_t deviceId, uint32_t instanceId, DlnaString *path, char *urlBuffer, bool next) {
    Published file;
    int32_t rc = Publish(path, true, &file);
    if (rc != DLNA_RET_SUCCESS)
        return rc;
    // Done before the action is sent, so the caller has the URL even when the peer then refuses
    // it.
    CopyUrl(file.url, urlBuffer);
    DlnaString uri = Counted(file.url), metadata = Counted(file.metadata);
    return next ? DlnaApiDmcSetNextAVTransportURI(deviceId, instanceId, &uri, &metadata)
                : DlnaApiDmcSetAVTransportURI(deviceId, instanceId, &uri, &metadata);
}

// The importUri of the first res of the first item of a CreateObject Result.
std::string ImportUriOf(const DlnaString &result) {
    IXML_Document *parsed = nullptr;
    std::string text(reinterpret_cast<const char *>(result.pucBuf ? result.pucBuf : reinterpret_cast<const unsigned char *>("")),
                     result.ulLen);
    if (DlnaXmlParsePeerText(text.c_str(), &parsed) != IXML_SUCCESS || !parsed) {
        DLNA_LOGE("Parsing CreateObject Result doc failed.");
        return "";
    }
    DlnaXmlDoc doc(parsed);
    DlnaXmlNodeList items(ixmlDocument_getElementsByTagName(doc.get(), "item"));
    // A missing item, res or attribute passes down as nullptr to the one test at the end. Later
    // items and later res elements are not tried when the first has no importUri.
    IXML_Node *item = items ? ixmlNodeList_item(items.get(), 0) : nullptr;
    DlnaXmlNodeList res(item ? ixmlElement_getElementsByTagName(reinterpret_cast<IXML_Element *>(item), "res")
                             : nullptr);
    IXML_Node *first = res ? ixmlNodeList_item(res.get(), 0) : nullptr;
    const char *uri = first ? DlnaElementGetAttributeValue(reinterpret_cast<IXML_Element *>(first), "importUri")
                            : nullptr;
    if (!uri || !*uri) {
        DLNA_LOGE("Invalid resource item without ImportURI in CreateObject action response.");
        return "";
    }
    // The attribute text belongs to doc; the returned string is built from it before doc is
    // destroyed.
    return uri;
}

}  // namespace

extern "C" int32_t DlnaApiGetLocalFileURI(DlnaString *path, DlnaString *url) {
    // With a null url the role check still comes first, so a stack that is not started is reported
    // ahead of the bad parameter. Otherwise url is emptied before any work, and a failure leaves
    // it null with length 0.
    if (!url)
        return BothRolesRunning() ? DLNA_RET_INVALID_PARAM : DLNA_RET_NOT_STARTED;
    *url = DlnaString{nullptr, 0};
    Published file;
    int32_t rc = Publish(path, false, &file);
    if (rc != DLNA_RET_SUCCESS)
        return rc;
    // The caller receives its own malloc-type copy to release with free, since file ends with this
    // call.
    char *copy = strdup(file.url.c_str());
    if (!copy)
        return DLNA_RET_FAILURE;
    *url = DlnaString{reinterpret_cast<unsigned char *>(copy), static_cast<uint32_t>(file.url.size())};
    return DLNA_RET_SUCCESS;
}

extern "C" int32_t DlnaApiDmcSetPrivateAVTransportURI(uint32_t deviceId, uint32_t instanceId, DlnaString *path,
                                                      char *urlBuffer) {
    return PushPrivate(deviceId, instanceId, path, urlBuffer, false);
}

extern "C" int32_t DlnaApiDmcSetNextPrivateAVTransportURI(uint32_t deviceId, uint32_t instanceId, DlnaString *path,
                                                          char *urlBuffer) {
    return PushPrivate(deviceId, instanceId, path, urlBuffer, true);
}

extern "C" int32_t DlnaApiDmcUploadLocalFile(DlnaString *path, uint32_t deviceId, DlnaString *containerId,
                                             DlnaString *elements, uint32_t *transferId, char *urlBuffer) {
    Published file;
    // Errors of this step reach the caller unchanged, whereas those of the later steps all become
    // DLNA_RET_FAILURE.
    int32_t rc = Publish(path, false, &file);
    if (rc != DLNA_RET_SUCCESS)
        return rc;
    CopyUrl(file.url, urlBuffer);
    DlnaString objectId{}, result{};
    if (DlnaApiDmcCreateObject(deviceId, containerId, elements, &objectId, &result) != DLNA_RET_SUCCESS) {
        DLNA_LOGE("CreateObject API call failed.");
        return DLNA_RET_FAILURE;
    }
    // importUri is an independent string, so both answer buffers can be freed before it is tested,
    // which covers the empty case too.
    std::string importUri = ImportUriOf(result);
    std::free(objectId.pucBuf);
    std::free(result.pucBuf);
    if (importUri.empty()) {
        DLNA_LOGE("Getting ImportURI from CreateObject result doc failed.");
        return DLNA_RET_FAILURE;
    }
    // The peer is given the local URL as source and its own importUri as destination; both strings
    // stay alive until the call returns.
    DlnaString source = Counted(file.url), destination = Counted(importUri);
    rc = DlnaApiDmcImportResource(deviceId, &source, &destination, transferId);
    if (rc != DLNA_RET_SUCCESS) {
        DLNA_LOGE("ImportResource API call failed with return value = %u.", static_cast<uint32_t>(rc));
        return DLNA_RET_FAILURE;
    }
    // transferId is tested here because the caller may pass null, in which case 0 is logged.
    DLNA_LOGI("API success. Return value, TransferID= %u.", transferId ? *transferId : 0);
    return DLNA_RET_SUCCESS;
}
