// SOAP action requests as the devices take them from the SDK: the action
// name and the argument document, through the dispatcher to a table
// handler (typed argument readers, the response builder) or to the generic
// path (every argument into a list and back out).
//   input: action name, '\n', argument document
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <string>

#include "core/dispatch.h"
#include "core/xml_peer_text.h"
#include "core/xml_readers.h"
#include "support/action_request.h"

namespace {

constexpr char kType[] = "urn:schemas-upnp-org:service:ContentDirectory:1";
constexpr char kId[] = "urn:upnp-org:serviceId:ContentDirectory";

// Reads arguments the way the role handlers do and answers with them.
int32_t ReadArgs(DlnaActionInfo *info) {
    UpnpActionRequest *request = info->pstActionRequest;
    for (const char *name : {"ObjectID", "BrowseFlag", "Filter", "SortCriteria", "SearchCriteria"}) {
        char *text = DlnaGetStr(request, name);
        if (text) DlnaAddParamToActionResponse(info, name, text);
        std::free(text);
    }
    int32_t value = 0;
    DlnaGetIntValue(request, "InstanceID", &value);
    DlnaGetInt(request, "StartingIndex");
    DlnaGetUInt(request, "RequestedCount");
    DlnaGetUInt(request, "ObjectID");
    return 0;
}

int32_t Refuse(DlnaActionInfo *info) {
    info->iErrCode = 402;
    info->pcErrStr = "Invalid Args";
    return 1;
}

const DlnaActionFnTblRow kActions[] = {{"Browse", ReadArgs}, {"Refuse", Refuse}, {nullptr, nullptr}};
const DlnaServiceTblRow kServices[] = {{kId, kType, kActions}, {nullptr, nullptr, nullptr}};

// The application's generic callback: echoes every argument.
int32_t Echo(const char *, const char *, DlnaParamsList *in, DlnaParamsList *out, uint32_t) {
    int32_t n = in->iParamCount;
    out->ppcParam_name = static_cast<char **>(std::calloc(n > 0 ? n : 1, sizeof(char *)));
    out->ppcParamVal = static_cast<char **>(std::calloc(n > 0 ? n : 1, sizeof(char *)));
    for (int32_t i = 0; i < n; ++i) {
        out->ppcParam_name[i] = strdup(in->ppcParam_name[i] ? in->ppcParam_name[i] : "");
        out->ppcParamVal[i] = strdup(in->ppcParamVal[i] ? in->ppcParamVal[i] : "");
    }
    out->iParamCount = n;
    return 0;
}

DlnaActionHandlerInd Lookup(bool *roleUp, UpnpDevice_Handle *device) {
    *roleUp = true;
    *device = 1;
    return Echo;
}

char *ServiceType(UpnpDevice_Handle, const char *) { return strdup(kType); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    static bool once = (DlnaSetServiceTypeSource(ServiceType), true);
    (void)once;
    std::string input(reinterpret_cast<const char *>(data), size);
    size_t eol = input.find('\n');
    if (eol == std::string::npos || eol > 64) return 0;
    std::string action = input.substr(0, eol);
    // The SDK hands over the body's element name: an XML name.
    for (unsigned char c : action)
        if (!isalnum(c) && c != '_' && c != '-' && c != '.') return 0;
    std::string arguments = input.substr(eol + 1);
    // The SDK parses SOAP bodies itself; text its parser mishandles (see
    // core/xml_peer_text.h) is kept out of this target's way.
    if (!DlnaXmlPeerTextIsParsable(arguments.c_str(), std::strlen(arguments.c_str()))) return 0;
    testsupport::ActionRequest request(kId, action.c_str(), arguments.c_str());
    if (!request.parsed()) return 0;
    DlnaDispatchActionRequest(request.get(), kServices, {Lookup, "test device is down"});
    return 0;
}
