// Name/value parameter lists: reading them from a SOAP action element,
// checking and freeing them, turning them into property sets, and the
// generic action path that hands a request to the application as lists.
#include <upnptools.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "core/dispatch.h"
#include "core/log.h"

namespace {

struct DomStringFree {
    void operator()(DOMString text) const { ixmlFreeDOMString(text); }
};
using DomStringPtr = std::unique_ptr<char, DomStringFree>;

// Frees the list's strings and arrays when it leaves scope.
struct ParamListOwner {
    DlnaParamsList list{nullptr, nullptr, 0};
    ~ParamListOwner() { DlnaFreeParamList(&list); }
};

struct HeapText {
    char *text = nullptr;
    ~HeapText() { std::free(text); }
};

bool IsElement(IXML_Node *node) { return node && ixmlNode_getNodeType(node) == eELEMENT_NODE; }

const char *LocalPart(const char *qualifiedName) {
    const char *colon = std::strrchr(qualifiedName, ':');
    return colon ? colon + 1 : qualifiedName;
}

// Parsed elements carry their local name; elements built in memory do not.
const char *LocalName(IXML_Node *node) {
    const char *local = ixmlNode_getLocalName(node);
    return local ? local : LocalPart(ixmlNode_getNodeName(node));
}

IXML_Node *FirstChildElement(IXML_Node *node) {
    IXML_Node *child = node ? ixmlNode_getFirstChild(node) : nullptr;
    while (child && !IsElement(child))
        child = ixmlNode_getNextSibling(child);
    return child;
}

IXML_Node *NextSiblingElement(IXML_Node *node) {
    IXML_Node *next = ixmlNode_getNextSibling(node);
    while (next && !IsElement(next))
        next = ixmlNode_getNextSibling(next);
    return next;
}

// Document-order walk below root for the first element that matches;
// iterative, so that a deeply nested request cannot exhaust the stack.
template <typename Match>
IXML_Node *FindElement(IXML_Node *root, const Match &match) {
    IXML_Node *node = FirstChildElement(root);
    while (node) {
        if (match(node))
            return node;
        if (IXML_Node *child = FirstChildElement(node)) {
            node = child;
            continue;
        }
        while (node && node != root && !NextSiblingElement(node))
            node = ixmlNode_getParentNode(node);
        if (!node || node == root)
            return nullptr;
        node = NextSiblingElement(node);
    }
    return nullptr;
}

// The escapes of the SDK's serialiser, so that every value has one form.
void AppendEscaped(std::string *out, const char *text) {
    for (; text && *text; ++text) {
        switch (*text) {
        case '&': *out += "&amp;"; break;
        case '<': *out += "&lt;"; break;
        case '>': *out += "&gt;"; break;
        case '"': *out += "&quot;"; break;
        case '\'': *out += "&apos;"; break;
        default: *out += *text;
        }
    }
}

// An argument's content as XML text: text and CDATA escaped, nested
// elements serialised as they stand.
bool ArgumentValue(IXML_Node *argument, std::string *value) {
    for (IXML_Node *child = ixmlNode_getFirstChild(argument); child; child = ixmlNode_getNextSibling(child)) {
        switch (ixmlNode_getNodeType(child)) {
        case eTEXT_NODE:
        case eCDATA_SECTION_NODE:
            AppendEscaped(value, ixmlNode_getNodeValue(child));
            break;
        case eELEMENT_NODE: {
            DomStringPtr markup(ixmlNodetoString(child));
            if (!markup) {
                DLNA_LOGE("ixmlNodetoString failed");
                return false;
            }
            *value += markup.get();
            break;
        }
        default:  // comments, processing instructions
            break;
        }
    }
    return true;
}

// The element children of element into list (emptied first).
int32_t ReadArguments(IXML_Node *element, DlnaParamsList *list) {
    *list = DlnaParamsList{nullptr, nullptr, 0};
    int32_t count = 0;
    for (IXML_Node *arg = FirstChildElement(element); arg; arg = NextSiblingElement(arg))
        ++count;
    if (count == 0)
        return 0;
    list->ppcParam_name = static_cast<char **>(std::calloc(count, sizeof(char *)));
    list->ppcParamVal = static_cast<char **>(std::calloc(count, sizeof(char *)));
    if (!list->ppcParam_name || !list->ppcParamVal) {
        DlnaFreeParamList(list);
        return 1;
    }
    try {
        for (IXML_Node *arg = FirstChildElement(element); arg; arg = NextSiblingElement(arg)) {
            std::string value;
            if (!ArgumentValue(arg, &value)) {
                DlnaFreeParamList(list);
                return 1;
            }
            int32_t i = list->iParamCount++;
            list->ppcParam_name[i] = strdup(LocalName(arg));
            list->ppcParamVal[i] = strdup(value.c_str());
            if (!list->ppcParam_name[i] || !list->ppcParamVal[i]) {
                DLNA_LOGE("DlnaGetNodeValue failed");
                DlnaFreeParamList(list);
                return 1;
            }
        }
    } catch (const std::bad_alloc &) {
        DLNA_LOGE("DlnaGetNodeValue failed");
        DlnaFreeParamList(list);
        return 1;
    }
    return 0;
}

// The action element of a request's argument document: the SDK hands the
// action element itself as the document; a whole envelope is read too.
IXML_Node *FindActionElement(IXML_Document *doc, const char *actionName) {
    IXML_Node *root = reinterpret_cast<IXML_Node *>(doc);
    if (IXML_Node *byName = FindElement(root, [actionName](IXML_Node *node) {
            return std::strcmp(LocalName(node), actionName) == 0;
        }))
        return byName;
    IXML_Node *body = FindElement(root, [](IXML_Node *node) { return std::strcmp(LocalName(node), "Body") == 0; });
    return FirstChildElement(body);
}

char *ServiceTypeFromRegistry(UpnpDevice_Handle device, const char *serviceId) {
    std::lock_guard<std::mutex> lock(sdk::GlobalHndRWLock);
    sdk::Handle_Info *info = nullptr;
    if (sdk::GetHandleInfo(device, &info) != sdk::HND_DEVICE || !info) {
        DLNA_LOGE("No device Found for the UpnpDevice_Handle-%d", device);
        return nullptr;
    }
    return DlnaFindServiceTypeById(info, serviceId);
}

std::atomic<DlnaServiceTypeSource> gServiceTypeSource{ServiceTypeFromRegistry};

void FailGeneric(UpnpActionRequest *request, int32_t code, const char *text) {
    if (IXML_Document *result = UpnpActionRequest_get_ActionResult(request))
        ixmlDocument_free(result);
    UpnpActionRequest_set_ActionResult(request, nullptr);
    DlnaSetActionError(request, code, text);
}

// The callback's out-arguments as the response; false at the first refusal.
bool AppendResponse(UpnpActionRequest *request, const char *serviceType, const DlnaParamsList &out) {
    DlnaActionInfo info{request, serviceType, 0, nullptr};
    for (int32_t i = 0; i < out.iParamCount; ++i) {
        if (DlnaAddParamToActionResponse(&info, out.ppcParam_name[i], out.ppcParamVal[i]) != 0) {
            DLNA_LOGE("DlnaAddParamToActionResponse failed");
            return false;
        }
    }
    // No out-argument: the empty response element, or the SDK answers 501.
    if (out.iParamCount == 0 && DlnaAddParamToActionResponse(&info, nullptr, nullptr) != 0)
        return false;
    return true;
}

}  // namespace

int32_t DlnaCheckParamListValid(const DlnaParamsList *list) {
    if (!list || list->iParamCount < 0)
        return 1;
    if (list->iParamCount == 0)
        return 0;
    if (!list->ppcParam_name || !list->ppcParamVal)
        return 1;
    for (int32_t i = 0; i < list->iParamCount; ++i)
        if (!list->ppcParam_name[i] || !list->ppcParamVal[i])
            return 1;
    return 0;
}

void DlnaFreeParamList(DlnaParamsList *list) {
    if (!list)
        return;
    for (int32_t i = 0; i < list->iParamCount; ++i) {
        if (list->ppcParam_name)
            std::free(list->ppcParam_name[i]);
        if (list->ppcParamVal)
            std::free(list->ppcParamVal[i]);
    }
    std::free(list->ppcParam_name);
    std::free(list->ppcParamVal);
    *list = DlnaParamsList{nullptr, nullptr, 0};
}

int32_t DlnaGetParamsFromXmlDocument(const char *elementName, IXML_Document *doc, DlnaParamsList *list) {
    if (!list)
        return 1;
    *list = DlnaParamsList{nullptr, nullptr, 0};
    if (!elementName || !doc)
        return 1;
    IXML_Node *root = reinterpret_cast<IXML_Node *>(doc);
    IXML_Node *element = FindElement(root, [elementName](IXML_Node *node) {
        return std::strcmp(ixmlNode_getNodeName(node), elementName) == 0;
    });
    if (!element) {
        const char *local = LocalPart(elementName);
        element = FindElement(root, [local](IXML_Node *node) { return std::strcmp(LocalName(node), local) == 0; });
    }
    if (!element) {
        DLNA_LOGE("ixmlDocument_getElementsByTagName failed");
        return 1;
    }
    return ReadArguments(element, list);
}

int32_t DlnaAddParamsToPropertySet(const DlnaParamsList *list, IXML_Document **propertySet) {
    if (!propertySet || DlnaCheckParamListValid(list) != 0)
        return 1;
    for (int32_t i = 0; i < list->iParamCount; ++i) {
        int rc = UpnpAddToPropertySet(propertySet, list->ppcParam_name[i], list->ppcParamVal[i]);
        if (rc != UPNP_E_SUCCESS) {
            DLNA_LOGE("Failed to add DelId's to property set. return val = %d", rc);
            return 1;
        }
    }
    return 0;
}

char *DlnaFindServiceTypeById(const sdk::Handle_Info *handleInfo, const char *serviceId) {
    if (!handleInfo || !serviceId)
        return nullptr;
    for (const sdk::ServiceInfo &service : handleInfo->services)
        if (service.serviceId == serviceId)
            return strdup(service.serviceType.c_str());
    return nullptr;
}

DlnaServiceTypeSource DlnaSetServiceTypeSource(DlnaServiceTypeSource source) {
    return gServiceTypeSource.exchange(source ? source : ServiceTypeFromRegistry);
}

void DlnaCommonHandleActionRequest(UpnpDevice_Handle device, UpnpActionRequest *request,
                                   DlnaActionHandlerInd callback) {
    if (!request)
        return;
    const char *actionName = UpnpActionRequest_get_ActionName_cstr(request);
    const char *serviceId = UpnpActionRequest_get_ServiceID_cstr(request);
    if (!callback || !actionName || !serviceId) {
        FailGeneric(request, 401, "Invalid Action");
        return;
    }

    HeapText serviceType{gServiceTypeSource.load()(device, serviceId)};
    if (!serviceType.text) {
        DLNA_LOGE("DlnaFindServiceTypeById failed");
        FailGeneric(request, 401, "Invalid Action");
        return;
    }

    ParamListOwner in;
    IXML_Node *action = FindActionElement(UpnpActionRequest_get_ActionRequest(request), actionName);
    if (!action || ReadArguments(action, &in.list) != 0) {
        DLNA_LOGE("DlnaGetParamsFromXmlDocument failed");
        FailGeneric(request, 402, "Invalid Args");
        return;
    }

    ParamListOwner out;
    int32_t rc = callback(actionName, serviceType.text, &in.list, &out.list, 0);
    if (rc != 0 || DlnaCheckParamListValid(&out.list) != 0) {
        DLNA_LOGE("DLNA_DMR_ACTION_HANDLER_IND failed");
        FailGeneric(request, 401, "Invalid Action");
        return;
    }
    if (!AppendResponse(request, serviceType.text, out.list)) {
        FailGeneric(request, 401, "Invalid Action");
        return;
    }
    UpnpActionRequest_set_ErrCode(request, 0);
}
