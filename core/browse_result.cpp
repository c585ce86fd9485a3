#include "core/browse_result.h"

#include <cstring>
#include <new>

#include "core/convert.h"
#include "core/log.h"
#include "core/role_devices.h"
#include "core/xml_readers.h"

namespace {

// A count from a peer's answer; text that is not a number counts as 0.
uint32_t ReadCount(IXML_Document *response, const char *name) {
    const char *text = DlnaDocumentGetChildElementValue(response, name);
    uint32_t value = text ? DlnaConvAscToUInt(text) : 0;
    return value == kDlnaInvalidUInt ? 0 : value;
}

bool IsQueued(const std::deque<DlnaContainerNode> &queue, const std::string &id) {
    for (const DlnaContainerNode &node : queue)
        if (node.containerId == id) return true;
    return false;
}

// The depth of a child of the container being browsed.
uint32_t ChildDepth(const DlnaPeerDev *server) {
    return server->containers.empty() ? 1 : server->containers.front().ulDepth + 1;
}

// Queues one container element; false when memory runs out.
bool QueueContainer(DlnaPeerDev *server, IXML_Element *container) {
    const char *id = ixmlElement_getAttribute(container, "id");
    if (!id) {
        DLNA_LOGE("No objectID attribute in Container Element ");
        return true;
    }
    if (!DlnaElementGetChildElementValue(container, "dc:title")) {
        DLNA_LOGE("No title Attribute in Container Element ");
        return true;
    }
    const char *childCount = ixmlElement_getAttribute(container, "childCount");
    if (childCount && DlnaConvAscToSInt(childCount) <= 0) {
        DLNA_LOGV("The container is empty ");
        return true;
    }
    const uint32_t depth = ChildDepth(server);
    if (depth > kDlnaBrowseMaxDepth) {
        DLNA_LOGW("Container %s is deeper than %u levels, not browsed", id, kDlnaBrowseMaxDepth);
        return true;
    }
    try {
        DlnaContainerNode node{id, 0, 0};
        node.ulDepth = depth;
        DlnaCtrlPointAppendToContainerList(server, std::move(node));
    } catch (const std::bad_alloc &) {
        return false;
    }
    return true;
}

}  // namespace

DlnaXmlDoc DlnaCtrlPointGetResultDoc(IXML_Document *response, std::string *text) {
    ixmlRelaxParser(1);
    if (!response) {
        DLNA_LOGE("Action result Doc is NULL");
        return nullptr;
    }
    DlnaXmlNodeList results(ixmlDocument_getElementsByTagName(response, "Result"));
    if (!results || ixmlNodeList_length(results.get()) == 0) {
        DLNA_LOGE("Action Result Doc, Doesnot contain %s element string", "Result");
        return nullptr;
    }
    IXML_Node *child = ixmlNode_getFirstChild(ixmlNodeList_item(results.get(), 0));
    const char *value = child ? ixmlNode_getNodeValue(child) : nullptr;
    if (!value) {
        DLNA_LOGE("Invalid Action XML Doc");
        return nullptr;
    }
    std::string copy;
    try {
        copy = value;
    } catch (const std::bad_alloc &) {
        DLNA_LOGE("Memory allocate fail ");
        return nullptr;
    }
    IXML_Document *didl = nullptr;
    if (ixmlParseBufferEx(copy.c_str(), &didl) != IXML_SUCCESS || !didl) {
        DLNA_LOGE("Invalid Action XML Doc");
        return nullptr;
    }
    if (text) *text = std::move(copy);
    return DlnaXmlDoc(didl);
}

int32_t DlnaCtrlPointProcessBrowseResult(DlnaPeerDev *server, IXML_Document *didl, IXML_Document *response,
                                         uint32_t *numberReturned, uint32_t *totalMatches, uint32_t *rebrowse) {
    if (!server || !numberReturned || !totalMatches || !rebrowse) return DLNA_RET_FAILURE;
    *numberReturned = 0;
    *totalMatches = 0;
    if (server->bReBrowse) {
        server->bReBrowse = 0;
        *rebrowse = 1;
        DLNA_LOGI("Rebrowse Flag is Set cannot process browseresult ");
        return DLNA_RET_FAILURE;
    }
    if (didl) {
        DlnaXmlNodeList containers(ixmlDocument_getElementsByTagName(didl, "container"));
        const unsigned long count = containers ? ixmlNodeList_length(containers.get()) : 0;
        for (unsigned long i = 0; i < count; ++i) {
            auto *container = reinterpret_cast<IXML_Element *>(ixmlNodeList_item(containers.get(), i));
            if (!QueueContainer(server, container)) return DLNA_RET_FAILURE;
        }
    }
    *numberReturned = ReadCount(response, "NumberReturned");
    if (!server->containers.empty()) server->containers.front().ulReceived += *numberReturned;
    *totalMatches = ReadCount(response, "TotalMatches");
    return DLNA_RET_SUCCESS;
}

void DlnaCtrlPointAppendToContainerList(DlnaPeerDev *server, DlnaContainerNode entry) {
    if (!server || IsQueued(server->containers, entry.containerId)) return;
    // A container already met in this walk (a cycle, or one id under two
    // parents) would be browsed again, for ever in the case of a cycle.
    if (server->browseVisited.count(entry.containerId)) {
        DLNA_LOGV("Container %s met again in this walk, not browsed twice", entry.containerId.c_str());
        return;
    }
    if (server->browseVisited.size() >= kDlnaBrowseMaxContainers) {
        DLNA_LOGW("More than %zu containers in one walk, %s not browsed", kDlnaBrowseMaxContainers,
                  entry.containerId.c_str());
        return;
    }
    server->browseVisited.insert(entry.containerId);
    server->containers.push_back(std::move(entry));
}

void DlnaCtrlPointDelTopContainer(std::deque<DlnaContainerNode> *queue) {
    if (queue && !queue->empty()) queue->pop_front();
}

int32_t DlnaCtrlPointIsLocalDevice(const char *uuid) {
    if (!uuid) return 0;
    for (uint32_t role : {DLNA_EVENT_ROLE_DMS, DLNA_EVENT_ROLE_DMR, DLNA_EVENT_ROLE_RUIC}) {
        std::string udn;
        if (DlnaGetRoleDevice(role, nullptr, &udn) && std::strcmp(DlnaUdnUuid(udn.c_str()), uuid) == 0) return 1;
    }
    return 0;
}
