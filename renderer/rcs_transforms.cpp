// RenderingControl SetTransforms: the TransformSettings document of
// DesiredTransformValues, handed to the application's pan, rotation and
// image-scale slots. Transforms are neither recorded nor evented.
#include <cstring>
#include <optional>

#include "core/ixml_owners.h"
#include "core/log.h"
#include "core/xml_peer_text.h"
#include "renderer/dmr_action_common.h"
#include "renderer/dmr_handle.h"
#include "renderer/dmr_numbers.h"
#include "renderer/rcs_handlers.h"
#include "renderer/xml_scan.h"

namespace {

// What the document asks for; a name given twice keeps its last value.
struct Transforms {
    std::optional<float> horizontalPan;
    std::optional<float> verticalPan;
    std::optional<int32_t> rotation;
    std::optional<int32_t> imageScale;
};

// Text of the first child element named "value", or nullptr.
const char *ValueOf(IXML_Node *transform) {
    for (IXML_Node *c = ixmlNode_getFirstChild(transform); c; c = ixmlNode_getNextSibling(c)) {
        if (ixmlNode_getNodeType(c) != eELEMENT_NODE || std::strcmp(ixmlNode_getNodeName(c), "value") != 0)
            continue;
        IXML_Node *text = ixmlNode_getFirstChild(c);
        return text && ixmlNode_getNodeType(text) == eTEXT_NODE ? ixmlNode_getNodeValue(text) : nullptr;
    }
    return nullptr;
}

// A number as the C library's atof / atoi read it (no number gives 0);
// a value out of the type's range is refused.
template <typename T>
bool ReadLoosely(const char *text, std::optional<T> *out) {
    T value{};
    DlnaDmrNumber rc = DlnaDmrReadLeadingNumber(text, &value);
    if (rc == DlnaDmrNumber::kOutOfRange)
        return false;
    *out = rc == DlnaDmrNumber::kOk ? value : T{};
    return true;
}

bool ReadTransform(IXML_Node *node, Transforms *t) {
    const char *name = ixmlElement_getAttribute(reinterpret_cast<IXML_Element *>(node), "name");
    const char *value = ValueOf(node);
    if (!name || !value)
        return false;
    if (std::strcmp(name, "HorizontalPan") == 0)
        return ReadLoosely(value, &t->horizontalPan);
    if (std::strcmp(name, "VerticalPan") == 0)
        return ReadLoosely(value, &t->verticalPan);
    if (std::strcmp(name, "Rotation") == 0)
        return ReadLoosely(value, &t->rotation);
    if (std::strcmp(name, "ImageScale") == 0)
        return ReadLoosely(value, &t->imageScale);
    return false;
}

// A TransformSettings document names a few transforms two levels deep.
// Anything much larger or deeper is refused before the SDK's parser, whose
// time and stack grow with nesting.
constexpr size_t kMaxTransformSettingsLength = 16384;
constexpr DlnaXmlScanLimits kTransformSettingsLimits{16, 16};

bool PlausibleSettings(const char *text) {
    size_t length = strnlen(text, kMaxTransformSettingsLength + 1);
    return length <= kMaxTransformSettingsLength &&
           DlnaXmlScan(std::string_view(text, length), kTransformSettingsLimits, [](const DlnaXmlStartTag &) {});
}

// Every "transform" element at any depth; false for a document that does
// not parse, holds none, or holds one that is not understood.
bool ParseTransforms(const char *text, Transforms *t) {
    if (!PlausibleSettings(text))
        return false;
    IXML_Document *raw = nullptr;
    if (DlnaXmlParsePeerText(text, &raw) != IXML_SUCCESS)
        return false;
    DlnaXmlDoc doc(raw);
    IXML_NodeList *list = ixmlDocument_getElementsByTagName(doc.get(), "transform");
    if (!list)
        return false;
    bool ok = ixmlNodeList_length(list) > 0;
    for (unsigned long i = 0; ok && i < ixmlNodeList_length(list); ++i)
        ok = ReadTransform(ixmlNodeList_item(list, i), t);
    ixmlNodeList_free(list);
    return ok;
}

int32_t TransformFailed(DlnaActionInfo *info) { return DlnaDmrFail(info, 713, "Internal Error"); }

}  // namespace

int32_t DlnaDmrRcsSetTransforms(DlnaActionInfo *info) {
    if (!DlnaDmrCheckInstanceId(info, 702))
        return 1;
    DlnaMallocText values = DlnaDmrGetArg(info, "DesiredTransformValues");
    if (!values)
        return DlnaDmrFail(info, 402, "Invalid Args");
    Transforms t;
    if (!ParseTransforms(values.get(), &t))
        return DlnaDmrFail(info, 402, "Invalid Args");
    if (!DlnaDmrStartEmptyResponse(info))
        return 1;
    const DlnaDmrIndHdl &slots = gstDlnaDmrIndHdl;
    if (t.horizontalPan || t.verticalPan) {
        auto fn = slots.pFnDmrSetImageXYPanInd.load();
        if (!fn || fn(0, t.horizontalPan.value_or(0.0f), t.verticalPan.value_or(0.0f), 0) != 0)
            return TransformFailed(info);
    }
    if (t.rotation) {
        auto fn = slots.pFnDmrSetRotationInd.load();
        if (!fn || fn(0, *t.rotation, 0) != 0)
            return TransformFailed(info);
    }
    if (t.imageScale) {
        auto fn = slots.pFnDmrSetImageScaleInd.load();
        if (!fn || fn(0, *t.imageScale, 0) != 0)
            return TransformFailed(info);
    }
    return 0;
}
