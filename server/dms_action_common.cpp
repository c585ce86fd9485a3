#include "server/dms_action_common.h"

#include <ixml.h>

namespace {

IXML_Node *FirstElementChild(IXML_Node *node) {
    IXML_Node *child = node ? ixmlNode_getFirstChild(node) : nullptr;
    while (child && ixmlNode_getNodeType(child) != eELEMENT_NODE)
        child = ixmlNode_getNextSibling(child);
    return child;
}

}  // namespace

int32_t DlnaDmsFail(DlnaActionInfo *info, int32_t code, const char *text) {
    info->iErrCode = code;
    info->pcErrStr = text;
    return 1;
}

bool DlnaDmsRequestHasArguments(const DlnaActionInfo *info, bool contentOnly) {
    IXML_Document *doc = UpnpActionRequest_get_ActionRequest(info->pstActionRequest);
    IXML_Node *action = FirstElementChild(reinterpret_cast<IXML_Node *>(doc));
    for (IXML_Node *c = action ? ixmlNode_getFirstChild(action) : nullptr; c; c = ixmlNode_getNextSibling(c)) {
        if (ixmlNode_getNodeType(c) != eELEMENT_NODE)
            continue;
        if (!contentOnly || ixmlNode_getFirstChild(c))
            return true;
    }
    return false;
}

bool DlnaDmsAddArgs(DlnaActionInfo *info, std::initializer_list<std::pair<const char *, const char *>> args) {
    for (const auto &[name, value] : args)
        if (DlnaAddParamToActionResponse(info, name, value) != 0)
            return false;
    return true;
}
