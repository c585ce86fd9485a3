/*
 * Turns a list of named texts into one synchronous device action and hands back an owned answer
 * for the caller to judge. The helpers around it check and copy counted texts on the way in and
 * heap texts on the way out.
 */
#include "controller/dmc_typed_call.h"

#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

#include "controller/dmc_handle.h"
#include "controller/dmc_response.h"
#include "core/lifecycle.h"
#include "core/log.h"
#include "core/xml_readers.h"

const char *DlnaDmcAnswer::Out(const char *name) const {
    return document ? DlnaDocumentGetChildElementValue(document.get(), name) : nullptr;
}

DlnaDmcAnswer DlnaDmcTypedCall(uint32_t deviceId, const DlnaDmcActionSpec &spec, DlnaDmcArgs args) {
    DlnaDmcAnswer answer;
    std::vector<const char *> names, values;
    try {
        for (const auto &[name, value] : args) {
            names.push_back(name);
            // Only pointers are stored; the texts stay in the caller's argument list, which
            // outlives this synchronous call.
            values.push_back(value.c_str());
        }
    } catch (const std::bad_alloc &) {
        // The untouched answer has sendResult 1 and no document, so Accepted() is false.
        return answer;
    }
    uint32_t type = DLNA_DMC_RES_UNKNOWN;
    IXML_Document *raw = nullptr;
    answer.sendResult = DlnaDmcSendAction(deviceId, spec.action, spec.serviceType, names.data(), values.data(),
                                          static_cast<int32_t>(names.size()), &type, &raw);
    answer.responseType = type;
    // The answer owns the document even when it is not accepted.
    answer.document.reset(raw);
    if (!answer.Accepted(spec.responseType))
        DLNA_LOGE("DlnaDmcSendAction failed. iRet = %d, enResponseType = %u, pstResultDoc = %p", answer.sendResult,
                  type, static_cast<void *>(raw));
    return answer;
}

bool DlnaDmcControllerRunning() {
    if (DlnaRoleRunning(DLNA_INIT_MODE_DMC)) return true;
    DLNA_LOGE("Stack is not initialzed as DMC, Cannot invoke this API !!! ");
    return false;
}

std::string DlnaDmcText(const DlnaString &text) {
    if (!text.pucBuf) return std::string();
    const char *bytes = reinterpret_cast<const char *>(text.pucBuf);
    // Bytes "AB", NUL, "C" with ulLen 4 give "AB"; without a NUL, ulLen is the bound.
    return std::string(bytes, strnlen(bytes, text.ulLen));
}

bool DlnaDmcValidText(const DlnaString *text) { return text && (text->pucBuf || text->ulLen == 0); }

bool DlnaDmcCopyOut(const char *value, DlnaString *out) {
    *out = DlnaString{nullptr, 0};
    if (!value) return true;
    char *copy = strdup(value);
    if (!copy) return false;
    *out = DlnaString{reinterpret_cast<unsigned char *>(copy), static_cast<uint32_t>(std::strlen(copy))};
    return true;
}

void DlnaDmcFreeString(DlnaString *text) {
    // Resetting the text afterwards makes a second call harmless.
    std::free(text->pucBuf);
    *text = DlnaString{nullptr, 0};
}
