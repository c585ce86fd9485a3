// ScheduledRecording requests as the server takes them: the Elements
// document of CreateRecordSchedule read into a record (the application's
// slot answers with the record's own texts, so that the Result document
// carries peer text), and the state and type lists of DeleteRecordSchedule.
// The target stops when the Result does not parse, or when a record, sent
// on as our controller writes it, does not read back the same.
//   input: 'C' or 'D', '\n', then Elements (C) or RecordState, '\n',
//   RecordType (D)
#include <cstdlib>
#include <cstring>
#include <string>

#include "core/ixml_owners.h"
#include "core/strbuf.h"
#include "core/xml_peer_text.h"
#include "core/xml_readers.h"
#include "server/dms_callbacks.h"
#include "server/dms_srs.h"
#include "server/srs_documents.h"
#include "support/action_request.h"

namespace {

constexpr char kType[] = "urn:schemas-upnp-org:service:ScheduledRecording:1";
constexpr char kId[] = "urn:upnp-org:serviceId:ScheduledRecording";

std::string Text(const DlnaString &s) {
    return s.pucBuf ? std::string(reinterpret_cast<const char *>(s.pucBuf), s.ulLen) : std::string();
}

DlnaString Copy(const DlnaString &s) {
    std::string text = Text(s);
    auto *copy = static_cast<unsigned char *>(std::malloc(text.size() + 1));
    if (!copy) __builtin_trap();
    std::memcpy(copy, text.c_str(), text.size() + 1);
    return DlnaString{copy, static_cast<uint32_t>(text.size())};
}

// The record's request document as our controller writes it, read again.
void CheckRoundTrip(uint32_t kind, void *record) {
    if (kind == DLNA_SCHEDULE_RECORD_TYPE_PVR) return;  // a descriptor is passed on as it stands
    DlnaStrBuffPtr buf(DlnaAllocStrBuff());
    if (!buf || DlnaSrsWriteRequest(kind, record, buf.get()) != 0) __builtin_trap();
    IXML_Document *raw = nullptr;
    if (ixmlParseBufferEx(DlnaStrBuffGetBuff(buf.get()), &raw) != IXML_SUCCESS) __builtin_trap();
    DlnaXmlDoc doc(raw);
    const char *title = DlnaDocumentGetChildElementValue(doc.get(), "title");
    if (kind == DLNA_SCHEDULE_RECORD_TYPE_CHANNEL) {
        auto *sent = static_cast<DlnaChannelScheduleRecordInfo *>(record);
        DlnaChannelScheduleRecordInfo again{};
        if (!title || DlnaGetChannelSchedueInfo(doc.get(), title, &again) != 0) __builtin_trap();
        bool same = Text(again.stTitle) == Text(sent->stTitle) && again.ulSignalType == sent->ulSignalType &&
                    again.iChannelId == sent->iChannelId &&
                    Text(again.stStartDateTime) == Text(sent->stStartDateTime) &&
                    Text(again.stDuration) == Text(sent->stDuration);
        DlnaFreeScheduleRecordInfo(kind, &again, nullptr);
        if (!same) __builtin_trap();
    } else {
        auto *sent = static_cast<DlnaEPGScheduleRecordInfo *>(record);
        DlnaEPGScheduleRecordInfo again{};
        if (!title || DlnaGetEPGScheduleInfo(doc.get(), title, &again) != 0) __builtin_trap();
        bool same = Text(again.stTitle) == Text(sent->stTitle) && again.iCdsObjectId == sent->iCdsObjectId;
        DlnaFreeScheduleRecordInfo(kind, &again, nullptr);
        if (!same) __builtin_trap();
    }
}

// The application: a schedule answered with the record's texts.
int32_t Create(uint32_t kind, void *record, DlnaScheduleResponseInfo *response, uint32_t) {
    CheckRoundTrip(kind, record);
    const DlnaString &text = kind == DLNA_SCHEDULE_RECORD_TYPE_PVR
                                 ? static_cast<DlnaPVRScheduleRecordInfo *>(record)->stDescriptor
                                 : kind == DLNA_SCHEDULE_RECORD_TYPE_CHANNEL
                                       ? static_cast<DlnaChannelScheduleRecordInfo *>(record)->stTitle
                                       : static_cast<DlnaEPGScheduleRecordInfo *>(record)->stTitle;
    response->stPriority = Copy(text);
    response->stScheduleId = Copy(text);
    for (DlnaScheduleRecordDestination &d : response->astDestination) {
        d.stValue = Copy(text);
        d.stMediaType = Copy(text);
    }
    return 0;
}

// Every list item is read to its end.
int32_t Delete(uint32_t mode, void *argument, uint32_t) {
    if (mode == 0) return Text(*static_cast<DlnaString *>(argument)).empty() ? 1 : 0;
    auto *lists = static_cast<DlnaScheduleDelInfo *>(argument);
    int64_t sum = 0;
    for (uint32_t i = 0; i < lists->ulStateCount; ++i) sum += lists->piStates[i];
    for (uint32_t i = 0; i < lists->ulTypeCount; ++i) sum += static_cast<int64_t>(Text(lists->pstTypes[i]).size());
    return sum == -1 ? 1 : 0;
}

void CheckResult(const testsupport::ActionRequest &request) {
    for (const auto &[name, value] : request.ResponseArgs()) {
        if (name != "Result") continue;
        IXML_Document *raw = nullptr;
        if (ixmlParseBufferEx(value.c_str(), &raw) != IXML_SUCCESS) __builtin_trap();
        ixmlDocument_free(raw);
        return;
    }
    __builtin_trap();  // answered without a Result
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    static bool once = (g_stDlnaDmsIndHdl.pFnDlnaDmsCreateRecordScheduleInd.store(Create),
                        g_stDlnaDmsIndHdl.pFnDlnaDmsDeleteRecordScheduleInd.store(Delete), true);
    (void)once;
    std::string input(reinterpret_cast<const char *>(data), size);
    if (size < 2 || input[1] != '\n' || input.find('\0') != std::string::npos) return 0;
    std::string body = input.substr(2);
    testsupport::NameValues args;
    const char *action;
    if (input[0] == 'C') {
        action = "CreateRecordSchedule";
        args = {{"Elements", body}};
    } else if (input[0] == 'D') {
        action = "DeleteRecordSchedule";
        size_t eol = body.find('\n');
        args = {{"RecordState", body.substr(0, eol)}};
        if (eol != std::string::npos) args.push_back({"RecordType", body.substr(eol + 1)});
    } else {
        return 0;
    }
    std::string xml = testsupport::ActionXml(kType, action, args);
    // The SDK parses the SOAP body before our code sees it (see
    // core/xml_peer_text.h): text its parser mishandles is kept away.
    if (!DlnaXmlPeerTextIsParsable(xml.c_str(), xml.size())) return 0;
    testsupport::ActionRequest request(kId, action, xml.c_str());
    if (!request.parsed()) return 0;
    DlnaActionInfo info{request.get(), kType, 0, nullptr};
    int32_t ret = input[0] == 'C' ? DlnaDmsCreateRecordSchedule(&info) : DlnaDmsDeleteRecordSchedule(&info);
    if (ret == 0 && input[0] == 'C') CheckResult(request);
    return 0;
}
