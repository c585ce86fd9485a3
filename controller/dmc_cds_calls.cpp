// The controller's synchronous ContentDirectory calls to a tracked server:
// Browse, Search, the capabilities, object creation, removal and moves,
// transfers, the vendor album actions and the tuner query. Each follows
// the typed-call frame (controller/dmc_typed_call.h).
#include <cstdlib>
#include <cstring>
#include <string>

#include "controller/dmc_page.h"
#include "controller/dmc_response.h"
#include "controller/dmc_typed_call.h"
#include "core/browse_result.h"
#include "core/convert.h"
#include "core/log.h"
#include "core/xml_readers.h"
#include "dlna_api.h"

namespace {

// Turns each public ContentDirectory call into one SOAP action and its answer into the caller's
// out parameters. A call checks its arguments and that the controller runs, passes an action spec
// with named arguments to DlnaDmcTypedCall, and reads values only after Accepted has confirmed the
// expected response type. Browse and Search share PageAction and ReadPage, export and import share
// TransferCall, and the album actions share AlbumCall. Strings for the caller are set to null
// before the request and filled by DlnaDmcCopyOut, so a failed call does not leave an old pointer
// in them.
constexpr const char kCds[] = "urn:schemas-upnp-org:service:ContentDirectory:1";
constexpr size_t kAlbumNameMax = 1023;
constexpr size_t kObjectIdsListMax = 1023;
// This limit does not replace kObjectIdsListMax: 100 ids of ten digits with 99 commas make 1099
// characters, over the 1023 allowed.
constexpr uint32_t kUpdateItemMaxIds = 100;

// Narrows to 32 bits before printing, so an unsigned value above 2147483647 is sent as a negative
// number: 4294967295 becomes "-1".
std::string Signed(int64_t value) { return std::to_string(static_cast<int32_t>(value)); }

// strnlen stops after 1024 characters, so a name without a terminator in that range is refused
// without reading further. A name of 1023 characters passes, 1024 fails, and an empty one passes.
bool ValidName(const char *name) { return name && strnlen(name, kAlbumNameMax + 1) <= kAlbumNameMax; }

// The response type in the spec is what Accepted compares the answer with, so the action name and
// the type must be changed together.
constexpr DlnaDmcActionSpec kBrowse = {"Browse", kCds, DLNA_DMC_RES_BROWSE};
constexpr DlnaDmcActionSpec kSearch = {"Search", kCds, DLNA_DMC_RES_SEARCH};

// Result (which must parse as DIDL-Lite, and is handed over parsed) and the
// three counts of a Browse or Search answer; its text too when asked.
bool ReadPage(const DlnaDmcAnswer &answer, DlnaDmcPage *page, std::string *text) {
    // Parses first, since the counts are of no use without a readable Result. A null text means
    // that the caller wants only the parsed document.
    page->didl = DlnaCtrlPointGetResultDoc(answer.document.get(), text);
    if (!page->didl) {
        DLNA_LOGE("ERROR! Search Response parsing failed,");
        return false;
    }
    struct Count {
        const char *name;
        uint32_t *out;
    };
    const Count counts[] = {{"NumberReturned", &page->numberReturned},
                            {"TotalMatches", &page->totalMatches},
                            {"UpdateID", &page->updateId}};
    for (const Count &c : counts) {
        // A missing count fails the whole page, and the counts before it have been written by
        // then: without TotalMatches, numberReturned is already set. Callers must ignore the page
        // after a failure.
        const char *value = answer.Out(c.name);
        if (!value) {
            DLNA_LOGE("ERROR! %s value parsing failed.", c.name);
            return false;
        }
        *c.out = DlnaConvAscToUInt(value);
    }
    return true;
}

// Search takes the same six positions as Browse; only the names of the first two arguments differ,
// so they are parameters. The strings come by value so that they can be moved into the argument
// list.
DlnaDmcAnswer PageAction(uint32_t deviceId, const DlnaDmcActionSpec &spec, const char *idName, std::string id,
                         const char *criteriaName, std::string criteria, uint32_t start, uint32_t count,
                         std::string filter, std::string sort) {
    return DlnaDmcTypedCall(deviceId, spec,
                            {{idName, std::move(id)}, {criteriaName, std::move(criteria)},
                             {"Filter", std::move(filter)}, {"StartingIndex", Signed(start)},
                             {"RequestedCount", Signed(count)}, {"SortCriteria", std::move(sort)}});
}

// The result buffer is the caller's on success. The three counts are written only after the page
// was read and its text copied, so a failed call leaves them untouched.
int32_t PageCall(uint32_t deviceId, const DlnaDmcActionSpec &spec, const char *idName, const DlnaString *id,
                 const char *criteriaName, const DlnaString *criteria, uint32_t start, uint32_t count,
                 const DlnaString *filter, const DlnaString *sort, DlnaString *result, uint32_t *numberReturned,
                 uint32_t *totalMatches, uint32_t *updateId) {
    // Only null buffers are refused here; the length of a text is not checked. Bad arguments are
    // reported before the running state, so they give DLNA_RET_INVALID_PARAM on a stopped
    // controller too.
    if (deviceId == 0 || !id || !id->pucBuf || !filter || !filter->pucBuf || !criteria || !criteria->pucBuf || !sort ||
        !sort->pucBuf || !result || !numberReturned || !totalMatches || !updateId)
        return DLNA_RET_INVALID_PARAM;
    if (!DlnaDmcControllerRunning()) return DLNA_RET_NOT_STARTED;
    *result = DlnaString{nullptr, 0};
    DlnaDmcAnswer answer = PageAction(deviceId, spec, idName, DlnaDmcText(*id), criteriaName, DlnaDmcText(*criteria),
                                      start, count, DlnaDmcText(*filter), DlnaDmcText(*sort));
    if (!answer.Accepted(spec.responseType)) return DLNA_RET_FAILURE;
    DlnaDmcPage page;
    std::string text;
    // The copy is tried only when the whole page was read, so a page without its counts hands out
    // no text.
    if (!ReadPage(answer, &page, &text) || !DlnaDmcCopyOut(text.c_str(), result)) {
        DlnaDmcFreeString(result);
        return DLNA_RET_FAILURE;
    }
    *numberReturned = page.numberReturned;
    *totalMatches = page.totalMatches;
    *updateId = page.updateId;
    return DLNA_RET_SUCCESS;
}

int32_t TransferCall(uint32_t deviceId, const DlnaString *source, const DlnaString *destination, uint32_t *transferId,
                     const DlnaDmcActionSpec &spec) {
    // The running state comes first here, so a stopped controller answers DLNA_RET_NOT_STARTED
    // even for bad arguments, the reverse of PageCall.
    if (!DlnaDmcControllerRunning()) return DLNA_RET_NOT_STARTED;
    if (!DlnaDmcValidText(source) || !DlnaDmcValidText(destination) || !transferId) return DLNA_RET_INVALID_PARAM;
    DlnaDmcAnswer answer = DlnaDmcTypedCall(
        deviceId, spec, {{"SourceURI", DlnaDmcText(*source)}, {"DestinationURI", DlnaDmcText(*destination)}});
    // A refused answer and an accepted one without TransferID end in the same failure, and
    // transferId keeps its old value in both.
    const char *id = answer.Accepted(spec.responseType) ? answer.Out("TransferID") : nullptr;
    if (!id) {
        DLNA_LOGE("ERROR! %s Response parsing failed.", spec.action);
        return DLNA_RET_FAILURE;
    }
    *transferId = DlnaConvAscToUInt(id);
    return DLNA_RET_SUCCESS;
}

// These actions return no values that are read, so acceptance of the answer alone decides the
// result.
int32_t AlbumCall(uint32_t deviceId, const DlnaDmcActionSpec &spec, DlnaDmcArgs args) {
    return DlnaDmcTypedCall(deviceId, spec, args).Accepted(spec.responseType) ? DLNA_RET_SUCCESS : DLNA_RET_FAILURE;
}

// Tells a present but empty element from a missing one, which reading its value need not do. The
// node list is allocated by ixml and has to be freed here; the document stays with the caller.
bool HasElement(IXML_Document *doc, const char *name) {
    IXML_NodeList *list = ixmlDocument_getElementsByTagName(doc, name);
    bool found = list && ixmlNodeList_length(list) > 0;
    ixmlNodeList_free(list);
    return found;
}

// The value is an index into the texts: with two texts, 0 and 1 give a name and 2 gives null,
// which the caller treats as invalid. The order of a list therefore is the numbering of the enum.
// The returned pointers are string literals and outlive the list.
const char *EnumText(uint32_t value, std::initializer_list<const char *> texts) {
    return value < texts.size() ? texts.begin()[value] : nullptr;
}

}  // namespace

// The value is duplicated with strdup, so the caller owns it and releases it with free. Null
// stands for a bad argument, a missing value or a failed allocation alike.
extern "C" char *DlnaGetValFromResponse(IXML_Document *response, const char *name) {
    if (!response || !name) {
        DLNA_LOGE("Invalid Parameter has been Passed to DlnaGetValFromResponse. ");
        return nullptr;
    }
    const char *value = DlnaDocumentGetChildElementValue(response, name);
    return value ? strdup(value) : nullptr;
}

// The browse flag travels in the criteria position of PageCall and is sent as given; it is not
// compared with the flags the service knows.
extern "C" int32_t DlnaApiDmcBrowse(uint32_t deviceId, DlnaString *objectId, uint32_t startingIndex,
                                    uint32_t requestedCount, DlnaString *filter, DlnaString *browseFlag,
                                    DlnaString *sortCriteria, DlnaString *result, uint32_t *numberReturned,
                                    uint32_t *totalMatches, uint32_t *updateId) {
    return PageCall(deviceId, kBrowse, "ObjectID", objectId, "BrowseFlag", browseFlag,
                    startingIndex, requestedCount, filter, sortCriteria, result, numberReturned, totalMatches,
                    updateId);
}

extern "C" int32_t DlnaApiDmcSearch(uint32_t deviceId, DlnaString *containerId, uint32_t startingIndex,
                                    uint32_t requestedCount, DlnaString *filter, DlnaString *searchCriteria,
                                    DlnaString *sortCriteria, DlnaString *result, uint32_t *numberReturned,
                                    uint32_t *totalMatches, uint32_t *updateId) {
    return PageCall(deviceId, kSearch, "ContainerID", containerId, "SearchCriteria",
                    searchCriteria, startingIndex, requestedCount, filter, sortCriteria, result, numberReturned,
                    totalMatches, updateId);
}

// The counterpart of PageCall for internal callers: it hands over the parsed DIDL document and
// skips the copy of its text. On failure the page may be partly filled.
int32_t DlnaDmcPageCall(uint32_t deviceId, bool search, const std::string &id, const std::string &what,
                        uint32_t start, uint32_t count, const std::string &filter, const std::string &sort,
                        DlnaDmcPage *page) {
    if (deviceId == 0 || !page) return DLNA_RET_INVALID_PARAM;
    if (!DlnaDmcControllerRunning()) return DLNA_RET_NOT_STARTED;
    const DlnaDmcActionSpec &spec = search ? kSearch : kBrowse;
    DlnaDmcAnswer answer = PageAction(deviceId, spec, search ? "ContainerID" : "ObjectID", id,
                                      search ? "SearchCriteria" : "BrowseFlag", what, start, count, filter, sort);
    if (!answer.Accepted(spec.responseType) || !ReadPage(answer, page, nullptr)) return DLNA_RET_FAILURE;
    return DLNA_RET_SUCCESS;
}

extern "C" int32_t DlnaApiDmcGetSearchCapabilities(uint32_t deviceId, DlnaString *searchCaps) {
    if (!searchCaps) return DLNA_RET_INVALID_PARAM;
    if (!DlnaDmcControllerRunning()) return DLNA_RET_NOT_STARTED;
    *searchCaps = DlnaString{nullptr, 0};
    DlnaDmcAnswer answer =
        DlnaDmcTypedCall(deviceId, {"GetSearchCapabilities", kCds, DLNA_DMC_RES_GET_SEARCH_CAPABILITIES}, {});
    // A failed send is returned with its own code, where the other calls in these functions reduce
    // it to DLNA_RET_FAILURE. Callers can therefore see values here besides the DLNA_RET ones.
    if (answer.sendResult != 0) return answer.sendResult;
    if (!answer.Accepted(DLNA_DMC_RES_GET_SEARCH_CAPABILITIES)) return DLNA_RET_FAILURE;
    // A server that searches nothing answers an empty SearchCaps.
    if (!answer.document || !HasElement(answer.document.get(), "SearchCaps")) {
        DLNA_LOGE("ERROR! Numberreturned value parsing failed.");
        return DLNA_RET_FAILURE;
    }
    return DlnaDmcCopyOut(answer.Out("SearchCaps"), searchCaps) ? DLNA_RET_SUCCESS : DLNA_RET_FAILURE;
}

extern "C" int32_t DlnaApiDmcCreateObject(uint32_t deviceId, DlnaString *containerId, DlnaString *elements,
                                          DlnaString *objectId, DlnaString *result) {
    if (!DlnaDmcValidText(containerId) || !DlnaDmcValidText(elements) || !objectId || !result)
        return DLNA_RET_INVALID_PARAM;
    if (!DlnaDmcControllerRunning()) return DLNA_RET_NOT_STARTED;
    *objectId = DlnaString{nullptr, 0};
    *result = DlnaString{nullptr, 0};
    DlnaDmcAnswer answer = DlnaDmcTypedCall(deviceId, {"CreateObject", kCds, DLNA_DMC_RES_CREATE_OBJECT},
                                            {{"ContainerID", DlnaDmcText(*containerId)},
                                             {"Elements", DlnaDmcText(*elements)}});
    if (!answer.Accepted(DLNA_DMC_RES_CREATE_OBJECT)) return DLNA_RET_FAILURE;
    std::string text;
    const char *id = answer.Out("ObjectID");
    // The parsed document is dropped at once: parsing only proves that Result is well formed and
    // fills text, which is what the caller receives.
    if (!id || !DlnaCtrlPointGetResultDoc(answer.document.get(), &text)) {
        DLNA_LOGE("ERROR! CreateObject Response parsing failed,");
        return DLNA_RET_FAILURE;
    }
    // Both strings are handed over or neither: if the copy of the result fails, the object id
    // copied before it is released again.
    if (!DlnaDmcCopyOut(id, objectId) || !DlnaDmcCopyOut(text.c_str(), result)) {
        DlnaDmcFreeString(objectId);
        return DLNA_RET_FAILURE;
    }
    return DLNA_RET_SUCCESS;
}

extern "C" int32_t DlnaApiDmcDestroyObject(uint32_t deviceId, DlnaString *objectId) {
    if (!DlnaDmcValidText(objectId)) return DLNA_RET_INVALID_PARAM;
    if (!DlnaDmcControllerRunning()) return DLNA_RET_NOT_STARTED;
    return DlnaDmcTypedCall(deviceId, {"DestroyObject", kCds, DLNA_DMC_RES_DESTROY_OBJECT},
                            {{"ObjectID", DlnaDmcText(*objectId)}})
                   .Accepted(DLNA_DMC_RES_DESTROY_OBJECT)
               ? DLNA_RET_SUCCESS
               : DLNA_RET_FAILURE;
}

extern "C" int32_t DlnaApiDmcMoveObject(uint32_t deviceId, DlnaString *objectId, DlnaString *newParentId,
                                        DlnaString *newObjectId) {
    if (!DlnaDmcValidText(objectId) || !DlnaDmcValidText(newParentId) || !newObjectId) return DLNA_RET_INVALID_PARAM;
    if (!DlnaDmcControllerRunning()) return DLNA_RET_NOT_STARTED;
    *newObjectId = DlnaString{nullptr, 0};
    // Copied once, for both the comparison and the request. The comparison comes before the call,
    // so a move onto itself costs no network traffic.
    const std::string object = DlnaDmcText(*objectId), parent = DlnaDmcText(*newParentId);
    // Servers name objects by text ("64$2$0"): only the same text is the same object.
    if (object == parent) {
        DLNA_LOGE("Both ObjectID and NewParentID are same!!! No object IDs changed during the execution of the "
                  "MoveObject");
        return DLNA_RET_FAILURE;
    }
    DlnaDmcAnswer answer = DlnaDmcTypedCall(deviceId, {"MoveObject", kCds, DLNA_DMC_RES_MOVE_OBJECT},
                                            {{"ObjectID", object}, {"NewParentID", parent}});
    const char *id = answer.Accepted(DLNA_DMC_RES_MOVE_OBJECT) ? answer.Out("NewObjectID") : nullptr;
    if (!id) {
        DLNA_LOGE("ERROR! MoveObject Response parsing failed,");
        return DLNA_RET_FAILURE;
    }
    return DlnaDmcCopyOut(id, newObjectId) ? DLNA_RET_SUCCESS : DLNA_RET_FAILURE;
}

// The id is printed unsigned, not through Signed, so one above 2147483647 reaches the server
// unchanged.
extern "C" int32_t DlnaApiDmcStopTransferResource(uint32_t deviceId, uint32_t transferId) {
    if (!DlnaDmcControllerRunning()) return DLNA_RET_NOT_STARTED;
    return DlnaDmcTypedCall(deviceId, {"StopTransferResource", kCds, DLNA_DMC_RES_STOP_TRANSFER_RESOURCE},
                            {{"TransferID", std::to_string(transferId)}})
                   .Accepted(DLNA_DMC_RES_STOP_TRANSFER_RESOURCE)
               ? DLNA_RET_SUCCESS
               : DLNA_RET_FAILURE;
}

extern "C" int32_t DlnaApiDmcGetTransferProgress(uint32_t deviceId, uint32_t transferId, DlnaString *status,
                                                 DlnaString *length, DlnaString *total) {
    if (!DlnaDmcControllerRunning()) return DLNA_RET_NOT_STARTED;
    if (!status || !length || !total) return DLNA_RET_INVALID_PARAM;
    DlnaString *outs[] = {status, length, total};
    // Cleared before the request, because the error path below frees all three, including those
    // that were not filled yet.
    for (DlnaString *o : outs) *o = DlnaString{nullptr, 0};
    DlnaDmcAnswer answer = DlnaDmcTypedCall(deviceId, {"GetTransferProgress", kCds, DLNA_DMC_RES_GET_TRANSFER_PROGRESS},
                                            {{"TransferID", std::to_string(transferId)}});
    if (!answer.Accepted(DLNA_DMC_RES_GET_TRANSFER_PROGRESS)) return DLNA_RET_FAILURE;
    // Matched with outs by index, so both arrays must keep the same order. The values are passed
    // on as text and not converted to numbers.
    const char *names[] = {"TransferStatus", "TransferLength", "TransferTotal"};
    for (int i = 0; i < 3; ++i) {
        const char *value = answer.Out(names[i]);
        if (!value || !DlnaDmcCopyOut(value, outs[i])) {
            DLNA_LOGE("In GetTransferProgressResponse, received invalid value for %s = %s", names[i],
                      value ? value : "(null)");
            // When TransferTotal is missing, status and length have been copied already; freeing
            // all three keeps the caller from getting part of an answer.
            for (DlnaString *o : outs) DlnaDmcFreeString(o);
            return DLNA_RET_FAILURE;
        }
    }
    return DLNA_RET_SUCCESS;
}

// Differs from the import only in the action name and response type; the checks and the reading of
// TransferID are in TransferCall.
extern "C" int32_t DlnaApiDmcExportResource(uint32_t deviceId, DlnaString *sourceUri, DlnaString *destinationUri,
                                            uint32_t *transferId) {
    return TransferCall(deviceId, sourceUri, destinationUri, transferId,
                        {"ExportResource", kCds, DLNA_DMC_RES_EXPORT_RESOURCE});
}

extern "C" int32_t DlnaApiDmcImportResource(uint32_t deviceId, DlnaString *sourceUri, DlnaString *destinationUri,
                                            uint32_t *transferId) {
    return TransferCall(deviceId, sourceUri, destinationUri, transferId,
                        {"ImportResource", kCds, DLNA_DMC_RES_IMPORT_RESOURCE});
}

extern "C" int32_t DlnaApiDmcAddContainer(uint32_t deviceId, const char *albumName) {
    if (!DlnaDmcControllerRunning()) return DLNA_RET_NOT_STARTED;
    if (!ValidName(albumName)) return DLNA_RET_INVALID_PARAM;
    return AlbumCall(deviceId, {"X_AddContainer", kCds, DLNA_DMC_RES_ADD_CONTAINER}, {{"AlbumName", albumName}});
}

// The container is addressed by its album name, not by an object id, as in the other album actions
// here.
extern "C" int32_t DlnaApiDmcDelContainer(uint32_t deviceId, const char *albumName) {
    if (!DlnaDmcControllerRunning()) return DLNA_RET_NOT_STARTED;
    if (!ValidName(albumName)) return DLNA_RET_INVALID_PARAM;
    return AlbumCall(deviceId, {"X_DeleteContainer", kCds, DLNA_DMC_RES_DELETE_CONTAINER}, {{"AlbumName", albumName}});
}

extern "C" int32_t DlnaApiDmcUpdateContainer(uint32_t deviceId, const char *albumName, const char *albumNewName) {
    if (!DlnaDmcControllerRunning()) return DLNA_RET_NOT_STARTED;
    if (!ValidName(albumName) || !ValidName(albumNewName)) {
        // Logs the pointers and not the names, since a name that failed ValidName may be null or
        // lack a terminator within the limit.
        DLNA_LOGE("Invalid parameters are being passed.IN params: pcAlbumName = %p, pcAlbumNewName =%p. ",
                  static_cast<const void *>(albumName), static_cast<const void *>(albumNewName));
        return DLNA_RET_INVALID_PARAM;
    }
    return AlbumCall(deviceId, {"X_UpdateContainer", kCds, DLNA_DMC_RES_UPDATE_CONTAINER},
                     {{"AlbumName", albumName}, {"AlbumNewName", albumNewName}});
}

extern "C" int32_t DlnaApiDmcUpdateItem(uint32_t deviceId, const char *albumName, const uint32_t *objectIds,
                                        uint32_t count, int32_t itemInOut) {
    if (!DlnaDmcControllerRunning()) return DLNA_RET_NOT_STARTED;
    // A count of 0 is refused as well, since it would send an empty id list. The range is checked
    // before objectIds is read.
    if (!ValidName(albumName) || !objectIds || count == 0 || count > kUpdateItemMaxIds) {
        DLNA_LOGE("Invalid parameters are being passed.IN params: pcAlbumName = %p, (uiItemObjectIdCount=%u) > 100. ",
                  static_cast<const void *>(albumName), count);
        return DLNA_RET_INVALID_PARAM;
    }
    std::string list;
    // The comma goes before every id but the first: 7, 12 and 30 give "7,12,30". With ten-digit
    // ids, 93 of them make 1022 characters and pass, while 94 make 1033 and are refused below.
    for (uint32_t i = 0; i < count; ++i) list += (i ? "," : "") + std::to_string(objectIds[i]);
    if (list.size() > kObjectIdsListMax) return DLNA_RET_INVALID_PARAM;
    return AlbumCall(deviceId, {"X_UpdateItem", kCds, DLNA_DMC_RES_UPDATE_ITEM},
                     {{"AlbumName", albumName}, {"ObjectIdsList", list}, {"ItemInOut", Signed(itemInOut)}});
}

extern "C" int32_t DlnaApiDmcQueryTunerUsability(uint32_t deviceId, uint32_t instanceId, DlnaTVMediaInfo *media,
                                                 uint32_t *tunerStatus, int32_t *errorCode) {
    if (!media || !tunerStatus || !errorCode) return DLNA_RET_INVALID_PARAM;
    if (!DlnaDmcControllerRunning()) return DLNA_RET_NOT_STARTED;
    // The numbers are sent as names, so each must lie inside its list: 0 to 3 for the URI type, 0
    // or 1 for the stream and signal types. A single value outside ends the call before anything
    // is sent.
    const char *uriType = EnumText(media->ulMediaUriType, {"DLNA_TV_MEDIA_URI_TYPE_NORMAL", "DLNA_TV_MEDIA_URI_TYPE_CHANNEL",
                                                           "DLNA_TV_MEDIA_URI_TYPE_EPG", "DLNA_TV_MEDIA_URI_TYPE_PVR"});
    const char *streamType = EnumText(media->ulStreamType, {"DLNA_QUERY_TYPE_OUTPUT_STREAM", "DLNA_QUERY_TYPE_RECORE"});
    const char *signalType = EnumText(media->ulSignalType, {"DLNA_TV_SIGNAL_TYPE_DVB", "DLNA_TV_SIGNAL_TYPE_IPTV"});
    if (!uriType || !streamType || !signalType) {
        DLNA_LOGE("DLNA media, stream or signal type is Not valid");
        return DLNA_RET_INVALID_PARAM;
    }
    DlnaDmcAnswer answer = DlnaDmcTypedCall(deviceId, {"QueryChannelUsability", kCds, DLNA_DMC_RES_QUERY_CHANNEL_USABILITY},
                                            {{"InstanceID", Signed(instanceId)},
                                             {"MediaID", Signed(media->ulMediaID)},
                                             {"MediaUriType", uriType},
                                             {"StreamType", streamType},
                                             {"SignalType", signalType}});
    if (!answer.Accepted(DLNA_DMC_RES_QUERY_CHANNEL_USABILITY)) return DLNA_RET_FAILURE;
    const char *status = answer.Out("TunerStatus"), *code = answer.Out("ErrorCode");
    // Both values must be present before either output is written, so a failed query leaves the
    // caller's variables as they were.
    if (!status || !code) return DLNA_RET_FAILURE;
    // Converted into a local first, because kDlnaInvalidUInt is not zero and would otherwise be
    // folded to 1 below. Valid numbers are reduced to 0 or 1: a TunerStatus of 5 is reported as 1.
    uint32_t statusValue = DlnaConvAscToUInt(status);
    if (statusValue == kDlnaInvalidUInt) {
        DLNA_LOGE("tuner status is invalid !!! ");
        return DLNA_RET_FAILURE;
    }
    *tunerStatus = statusValue != 0 ? 1 : 0;
    *errorCode = DlnaConvAscToSInt(code);
    return DLNA_RET_SUCCESS;
}
