// The texts of the server's events and the way they leave: property sets
// built with the SDK (which escapes every value once), sent through the
// SDK or a test's recorder.
#include <upnptools.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <new>

#include "core/log.h"
#include "server/dms_eventing.h"

namespace {

// The class texts come from the application and from peers: each goes into
// its attribute escaped, so that a subscriber reads back exactly the text.
bool AppendEscapedAttribute(std::string *out, const char *text) {
    // The SDK returns the escaped copy on the C heap, so it is released with free and not delete.
    // On a null result the output is left untouched.
    std::unique_ptr<char, decltype(&free)> escaped(sdk::ixmlDoXMLEscaping(text), free);
    if (!escaped)
        return false;
    *out += escaped.get();
    return true;
}

int SdkNotify(UpnpDevice_Handle device, const char *udn, const char *serviceId, IXML_Document *propertySet) {
    return sdk::UpnpNotifyExt(device, udn, serviceId, propertySet, 0);
}

int SdkAccept(UpnpDevice_Handle device, const char *udn, const char *serviceId, IXML_Document *propertySet,
              const char *sid) {
    return sdk::UpnpAcceptSubscriptionExt(device, udn, serviceId, propertySet, sid, 0);
}

const DlnaDmsEventSender kSdkSender{SdkNotify, SdkAccept};
// Holds only a pointer, swapped atomically; the sender it points to must outlive its use.
std::atomic<const DlnaDmsEventSender *> gSender{&kSdkSender};

}  // namespace

std::string DlnaDmsFillTransferIDsToNotify(const DlnaDmsTransferNode *list) {
    std::string out;
    for (const DlnaDmsTransferNode *node = list; node; node = node->pstNext) {
        if (node->ulStatus != DLNA_DMS_TRANSFER_IN_PROGRESS)
            continue;
        // Tests the text and not the position, so skipped nodes leave no stray comma: 3 in
        // progress, 5 in another state and 8 in progress give "3,8".
        if (!out.empty())
            out += ',';
        out += std::to_string(node->ulTransferID);
    }
    return out;
}

std::string DlnaDmsFillDelIdsInfo(const DlnaDmsLastDelPair *pairs, uint32_t count) {
    std::string out;
    // Large enough for any pair: 30 fixed characters, two numbers of at most 11 and the terminator
    // make 53.
    char element[64];
    for (uint32_t i = 0; pairs && i < count; ++i) {
        std::snprintf(element, sizeof element, "<objDel objID=\"%d\" updateID=\"%d\"/>",
                      static_cast<int32_t>(pairs[i].ulObjID), static_cast<int32_t>(pairs[i].ulUpdateID));
        out += element;
    }
    return out;
}

// All or nothing: a missing text or a failed escape empties the output and returns false, so no
// half-written list gets out. A count of 0 is a success with empty text.
bool DlnaDmsFillUpdateTypeInfo(const DlnaString *classes, uint32_t count, std::string *out) {
    out->clear();
    for (uint32_t i = 0; i < count; ++i) {
        const char *text = classes ? reinterpret_cast<const char *>(classes[i].pucBuf) : nullptr;
        if (!text) {
            out->clear();
            return false;
        }
        *out += "<objClass class=\"";
        if (!AppendEscapedAttribute(out, text)) {
            out->clear();
            return false;
        }
        *out += "\"/>";
    }
    return true;
}

// Reading the event also consumes it: the deletions and changed classes are reset here, so they
// are not repeated if sending fails later. The caller passes a valid handle and holds
// gMetaDataMutex, since the lists must not change while they are read.
DlnaDmsEventVars DlnaDmsTakeContentDirectoryEvent(DlnaDmsHdl *hdl) {
    DlnaDmsEventVars vars;
    vars.emplace_back("SystemUpdateID", std::to_string(hdl->SystemUpdateID));
    vars.emplace_back("TransferIDs", DlnaDmsFillTransferIDsToNotify(hdl->pstTransferList));
    vars.emplace_back("LastDel", DlnaDmsFillDelIdsInfo(hdl->pstLastDel, hdl->ulLastDelCount));
    hdl->ulLastDelCount = 0;
    std::string classes;
    // A failure leaves the class text empty, and the event still goes out with its other values.
    if (!DlnaDmsFillUpdateTypeInfo(hdl->pstUpdateTypes, hdl->uiUpdateTypeCnt, &classes))
        DLNA_LOGE("DlnaDmsFillUpdateTypeInfo failed ");
    vars.emplace_back("ChangedClass", std::move(classes));
    // Only after the texts are built, because they are read from the list cleared here.
    DlnaDmsClearUpdateTypes(hdl);
    return vars;
}

// The SDK creates the document on the first add, when the pointer is still null, and extends it
// afterwards. The caller frees the result. No variables give nullptr, the same as a failure.
IXML_Document *DlnaDmsBuildPropertySet(const DlnaDmsEventVars &vars) {
    IXML_Document *propertySet = nullptr;
    for (const auto &[name, value] : vars) {
        int rc = UpnpAddToPropertySet(&propertySet, name, value.c_str());
        if (rc != UPNP_E_SUCCESS) {
            DLNA_LOGE("Failed to add %s to property set. return val = %d", name, rc);
            // An earlier variable may already have created the document; if the first add failed,
            // there may be none to free.
            if (propertySet)
                ixmlDocument_free(propertySet);
            return nullptr;
        }
    }
    return propertySet;
}

// A null sender puts the SDK back.
void DlnaDmsSetEventSender(const DlnaDmsEventSender *sender) { gSender = sender ? sender : &kSdkSender; }

// The property set stays the caller's: the eventing code frees it after this returns, so a sender
// must not free it.
int DlnaDmsNotify(UpnpDevice_Handle device, const char *udn, const char *serviceId, IXML_Document *propertySet) {
    return gSender.load()->notify(device, udn, serviceId, propertySet);
}

int DlnaDmsAcceptSubscription(UpnpDevice_Handle device, const char *udn, const char *serviceId,
                              IXML_Document *propertySet, const char *sid) {
    return gSender.load()->accept(device, udn, serviceId, propertySet, sid);
}
