// srs documents: request records read, answers written, records released.
#include "server/srs_documents.h"

#include <cstdlib>
#include <cstring>

#include "core/convert.h"
#include "core/ixml_owners.h"
#include "core/xml_readers.h"
#include "server/didl_writer.h"

namespace {

// Converts between scheduled-recording records and srs XML documents, and releases the heap texts
// those records own. Reading copies the values found in a parsed document into a record, which the
// caller later hands to the matching free function. Writing goes through SrsOut, which appends to
// a DlnaStrBuff borrowed from the caller. The signal and state text functions return null for
// unknown numbers, so the writers use them both as lookup and as validity check. Records come in
// three kinds, channel, EPG and PVR, and the kind passed along must match the real type behind the
// void pointer.
constexpr const char *kCrLf = "\r\n";

// Leaves the srs root element open, so each writer must append kRootEnd after its items.
const char *const kHeader =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
    "<srs xmlns=\"urn:schemas-upnp-org:av:srs\"\r\n"
    " xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\"\r\n"
    "xsi:schemaLocation=\"urn:schemas-upnp-org:av:srs \r\n"
    "\thttp://www.upnp.org/schemas/av/srs.xsd\">\r\n";
constexpr const char *kRootEnd = "</srs>\r\n";

// Writes the pieces of an srs document; every text escaped.
class SrsOut {
public:
    // Keeps the pointer without owning it; the buffer must outlive this object and is not freed by
    // it.
    explicit SrsOut(DlnaStrBuff *buf) : buf_(buf) {}

    // Appends the text unescaped, so it is meant for fixed markup and the known state texts.
    // Values from records go through Text.
    void Raw(const char *text) { DlnaStrBuffAppendStr(buf_, text); }
    void Text(const DlnaString &s) {
        // Uses ulLen rather than a terminator. A null buffer adds nothing, so an absent value
        // still gives an element, only an empty one.
        if (s.pucBuf) DlnaDidlAppendEscaped(buf_, reinterpret_cast<const char *>(s.pucBuf), s.ulLen);
    }
    void Text(const char *s) {
        if (s) DlnaDidlAppendEscaped(buf_, s, strlen(s));
    }
    // <name>text</name> CR LF
    template <typename T>
    void Element(const char *name, const T &text) {
        Raw("<");
        Raw(name);
        Raw(">");
        Text(text);
        Raw("</");
        Raw(name);
        Raw(">\r\n");
    }
    void Number(const char *name, int32_t value) { DlnaStrBuffAppendFormatStr(buf_, "<%s>%d</%s>\r\n", name, value, name); }

    void Destination(const DlnaScheduleRecordDestination &d) {
        Raw("<recordDestination mediaType=\"");
        Text(d.stMediaType);
        DlnaStrBuffAppendFormatStr(buf_, "\" preference=\"%d\">", d.iPreference);
        Text(d.stValue);
        Raw("</recordDestination>\r\n");
    }
    // The signal type must be 0 or 1. For other values the lookup gives null, which must not reach
    // the format call, so the writers check the type beforehand.
    void Channel(uint32_t signal, int32_t channel) {
        DlnaStrBuffAppendFormatStr(buf_, "<scheduledChannelID type=\"%s\">%d</scheduledChannelID>\r\n",
                                   DlnaSrsSignalText(signal), channel);
    }
    void AnswerItemStart(const DlnaString &id) {
        Raw("<item id=\"");
        Text(id);
        Raw("\">");
    }
    // Needs a state below 3 for the same reason: Raw would otherwise be given a null text. The
    // currentErrors attribute is written empty whatever the state.
    void State(uint32_t state, int32_t abnormal, int32_t tasks) {
        Raw("<scheduleState currentErrors=\"\">");
        Raw(DlnaSrsStateText(state));
        Raw("</scheduleState>\r\n");
        Number("abnormalTasksExist", abnormal);
        Number("currentRecordTaskCount", tasks);
    }

private:
    DlnaStrBuff *buf_;
};

// The common head of an answer item: title, class, priority, destinations.
void AnswerHead(SrsOut &out, const DlnaString &id, const DlnaString &title, const char *cls,
                const DlnaString &priority, const DlnaScheduleRecordDestination *destinations) {
    out.AnswerItemStart(id);
    out.Element("title", title);
    out.Element("class", cls);
    out.Element("priority", priority);
    out.Destination(destinations[0]);
    out.Destination(destinations[1]);
}

// A heap copy of text as a DlnaString; false when out of memory.
bool Copy(const char *text, DlnaString *out) {
    size_t n = strlen(text);
    // The terminator is copied too but not counted: "abc" takes 4 bytes and gets ulLen 3. On
    // failure *out stays as it was, which the readers rely on after zeroing their record.
    auto *copy = static_cast<unsigned char *>(malloc(n + 1));
    if (!copy) return false;
    memcpy(copy, text, n + 1);
    *out = DlnaString{copy, static_cast<uint32_t>(n)};
    return true;
}

// Resets the string after freeing it, so releasing the same record twice does no harm: the second
// free gets a null pointer.
void Free(DlnaString *s) {
    free(s->pucBuf);
    *s = DlnaString{};
}

}  // namespace

const char *DlnaSrsSignalText(uint32_t signalType) {
    static const char *const kTexts[] = {"DIGITAL", "ANALOG"};
    return signalType < 2 ? kTexts[signalType] : nullptr;
}

const char *DlnaSrsStateText(uint32_t state) {
    static const char *const kTexts[] = {"OPERATIONAL", "COMPLETED", "ERROR"};
    return state < 3 ? kTexts[state] : nullptr;
}

// ---- Records ----

extern "C" void DlnaFreeDlnaStringS(DlnaString stString) { free(stString.pucBuf); }

// Releases the texts inside the structures, not the structures themselves, which may live on the
// caller's stack. Record and response are handled independently and either may be null; for a PVR
// record nothing is released here.
extern "C" void DlnaFreeScheduleRecordInfo(uint32_t ulKind, void *pvRecord, DlnaScheduleResponseInfo *pstResponse) {
    if (pvRecord && ulKind == DLNA_SCHEDULE_RECORD_TYPE_CHANNEL) {
        auto *r = static_cast<DlnaChannelScheduleRecordInfo *>(pvRecord);
        Free(&r->stTitle);
        Free(&r->stStartDateTime);
        Free(&r->stDuration);
    } else if (pvRecord && ulKind == DLNA_SCHEDULE_RECORD_TYPE_EPG) {
        Free(&static_cast<DlnaEPGScheduleRecordInfo *>(pvRecord)->stTitle);
    }
    if (pstResponse) {
        Free(&pstResponse->stPriority);
        for (DlnaScheduleRecordDestination &d : pstResponse->astDestination) {
            Free(&d.stValue);
            Free(&d.stMediaType);
        }
        Free(&pstResponse->stScheduleId);
    }
}

// Unlike DlnaFreeScheduleRecordInfo, this also frees the array itself, so pstItems must be the
// start of a malloc block. ulCount must not exceed the number of initialised items, because each
// of their text pointers is freed.
extern "C" void DlnaFreeScheduleRecordItemInfo(DlnaScheduleRecordItemInfo *pstItems, uint32_t ulCount) {
    if (!pstItems) return;
    for (uint32_t i = 0; i < ulCount; ++i) {
        DlnaScheduleRecordItemInfo &item = pstItems[i];
        for (DlnaString *s : {&item.stTitle, &item.stStartDateTime, &item.stDuration, &item.stPriority,
                              &item.astDestination[0].stValue, &item.astDestination[0].stMediaType,
                              &item.astDestination[1].stValue, &item.astDestination[1].stMediaType,
                              &item.stScheduleId})
            Free(s);
    }
    free(pstItems);
}

// ---- Request documents ----

int32_t DlnaGetChannelSchedueInfo(IXML_Document *doc, const char *title, DlnaChannelScheduleRecordInfo *out) {
    // The record is overwritten without releasing what it held, so texts from an earlier use must
    // be freed before the call. Zeroing it also prepares the cleanup further down.
    if (!doc || !title || !out) return 1;
    *out = DlnaChannelScheduleRecordInfo{};
    const char *channel = DlnaDocumentGetChildElementValue(doc, "scheduledChannelID");
    const char *start = DlnaDocumentGetChildElementValue(doc, "scheduledStartDateTime");
    const char *duration = DlnaDocumentGetChildElementValue(doc, "scheduledDuration");
    if (!channel || !start || !duration) return 1;
    // The value lookup above gives only the element's text; the signal type is an attribute, so
    // the element itself is fetched here.
    DlnaXmlNodeList nodes(ixmlDocument_getElementsByTagName(doc, "scheduledChannelID"));
    IXML_Node *first = nodes ? ixmlNodeList_item(nodes.get(), 0) : nullptr;
    const char *type = first ? ixmlElement_getAttribute(reinterpret_cast<IXML_Element *>(first), "type") : nullptr;
    if (!type) return 1;
    // The match is exact and case-sensitive: "DIGITAL" gives 0, "ANALOG" gives 1, and "digital" is
    // refused. The numbers are the indexes DlnaSrsSignalText uses to turn them back into text.
    if (strcmp(type, "DIGITAL") == 0)
        out->ulSignalType = 0;
    else if (strcmp(type, "ANALOG") == 0)
        out->ulSignalType = 1;
    else
        return 1;
    out->iChannelId = DlnaConvAscToSInt(channel);
    // The copies stop at the first failure. If the one for the duration fails, title and start
    // time are released, and the duration is still null from the zeroing, so freeing it does
    // nothing.
    if (!Copy(title, &out->stTitle) || !Copy(start, &out->stStartDateTime) || !Copy(duration, &out->stDuration)) {
        DlnaFreeScheduleRecordInfo(DLNA_SCHEDULE_RECORD_TYPE_CHANNEL, out, nullptr);
        return 1;
    }
    return 0;
}

int32_t DlnaGetEPGScheduleInfo(IXML_Document *doc, const char *title, DlnaEPGScheduleRecordInfo *out) {
    if (!doc || !title || !out) return 1;
    *out = DlnaEPGScheduleRecordInfo{};
    const char *object = DlnaDocumentGetChildElementValue(doc, "scheduledCDSObjectID");
    if (!object) return 1;
    out->iCdsObjectId = DlnaConvAscToSInt(object);
    // This is the only allocation, so a failure leaves nothing to release.
    return Copy(title, &out->stTitle) ? 0 : 1;
}

int32_t DlnaSrsWriteRequest(uint32_t kind, const void *record, DlnaStrBuff *buf) {
    if (!record || !buf || kind > DLNA_SCHEDULE_RECORD_TYPE_PVR) return 1;
    SrsOut out(buf);
    out.Raw(kHeader);
    // A request carries an empty id; the answers fill it from stScheduleId.
    out.Raw("<item id=\"\">\r\n");
    if (kind == DLNA_SCHEDULE_RECORD_TYPE_CHANNEL) {
        const auto *r = static_cast<const DlnaChannelScheduleRecordInfo *>(record);
        if (!DlnaSrsSignalText(r->ulSignalType)) return 1;
        out.Element("title", r->stTitle);
        out.Element("class", kDlnaSrsClassManual);
        out.Channel(r->ulSignalType, r->iChannelId);
        out.Element("scheduledStartDateTime", r->stStartDateTime);
        out.Element("scheduledDuration", r->stDuration);
    } else if (kind == DLNA_SCHEDULE_RECORD_TYPE_EPG) {
        const auto *r = static_cast<const DlnaEPGScheduleRecordInfo *>(record);
        out.Element("title", r->stTitle);
        out.Element("class", kDlnaSrsClassEpg);
        out.Number("scheduledCDSObjectID", r->iCdsObjectId);
    } else {
        // A PVR request consists of descriptor and class alone, with no title element.
        out.Element("descriptor", static_cast<const DlnaPVRScheduleRecordInfo *>(record)->stDescriptor);
        out.Element("class", kDlnaSrsClassPvr);
    }
    out.Raw("</item>\r\n");
    out.Raw(kRootEnd);
    return 0;
}

// ---- Answers ----

int32_t DlnaTransformScheduleResponseInfoToXML(uint32_t kind, const void *record,
                                               const DlnaScheduleResponseInfo *response, DlnaStrBuff *buf) {
    // Everything that could fail is checked before the first append, so a return of 1 leaves buf
    // as it was.
    if (!record || !response || !buf || kind > DLNA_SCHEDULE_RECORD_TYPE_PVR ||
        !DlnaSrsStateText(response->ulScheduleState))
        return 1;
    // The kind is tested first because the cast is valid for channel records only.
    if (kind == DLNA_SCHEDULE_RECORD_TYPE_CHANNEL &&
        !DlnaSrsSignalText(static_cast<const DlnaChannelScheduleRecordInfo *>(record)->ulSignalType))
        return 1;
    SrsOut out(buf);
    out.Raw(kHeader);
    if (kind == DLNA_SCHEDULE_RECORD_TYPE_CHANNEL) {
        const auto *r = static_cast<const DlnaChannelScheduleRecordInfo *>(record);
        AnswerHead(out, response->stScheduleId, r->stTitle, kDlnaSrsClassManual, response->stPriority,
                   response->astDestination);
        out.Channel(r->ulSignalType, r->iChannelId);
        out.Element("scheduledStartDateTime", r->stStartDateTime);
        out.Element("scheduledDuration", r->stDuration);
    } else if (kind == DLNA_SCHEDULE_RECORD_TYPE_EPG) {
        const auto *r = static_cast<const DlnaEPGScheduleRecordInfo *>(record);
        AnswerHead(out, response->stScheduleId, r->stTitle, kDlnaSrsClassEpg, response->stPriority,
                   response->astDestination);
        out.Number("scheduledCDSObjectID", r->iCdsObjectId);
    } else {
        // A PVR answer has just the id and the state: no title, class, priority or destinations.
        // The record is not read on this path, yet it must still be non-null to pass the check at
        // the top.
        out.AnswerItemStart(response->stScheduleId);
    }
    out.State(response->ulScheduleState, response->iAbnormalTasksExist, response->iCurrentRecordTaskCount);
    out.Raw("</item>");
    out.Raw(kCrLf);
    out.Raw(kRootEnd);
    return 0;
}

int32_t DlnaDmsFillBrowseSrsData(DlnaStrBuff *buf, const DlnaScheduleRecordItemInfo *items, int32_t count) {
    if (!buf || !items) return 1;
    // Validates all items before writing any. If the third of three has state 3, the function
    // returns 1 and buf holds nothing of the first two. The signal type matters only for class 0,
    // so class 1 items may carry any value there.
    for (int32_t i = 0; i < count; ++i) {
        const DlnaScheduleRecordItemInfo &item = items[i];
        if (item.ulClass > 1 || !DlnaSrsStateText(item.ulScheduleState) ||
            (item.ulClass == 0 && !DlnaSrsSignalText(item.ulSignalType)))
            return 1;
    }
    SrsOut out(buf);
    out.Raw(kHeader);
    // Class 0 is a manual channel recording and class 1 an EPG one. With a count of 0 neither loop
    // runs, and the result is a valid document whose root has no items.
    for (int32_t i = 0; i < count; ++i) {
        const DlnaScheduleRecordItemInfo &item = items[i];
        AnswerHead(out, item.stScheduleId, item.stTitle, item.ulClass == 0 ? kDlnaSrsClassManual : kDlnaSrsClassEpg,
                   item.stPriority, item.astDestination);
        if (item.ulClass == 0) {
            out.Channel(item.ulSignalType, item.iChannelId);
            out.Element("scheduledStartDateTime", item.stStartDateTime);
            out.Element("scheduledDuration", item.stDuration);
        } else {
            out.Number("scheduledCDSObjectID", item.iCdsObjectId);
        }
        out.State(item.ulScheduleState, item.iAbnormalTasksExist, item.iCurrentRecordTaskCount);
        out.Raw("</item>");
    }
    out.Raw(kRootEnd);
    return 0;
}
