// ScheduledRecording through the server's dispatch: srs requests of each
// kind decoded for the application, its answers written back (escaped),
// the list arguments of DeleteRecordSchedule, and the failure rows.
#include <cstdlib>
#include <cstring>

#include "server/dms_callbacks.h"
#include "server/srs_documents.h"
#include "support/ixml_tree.h"
#include "tests/unit/server/server_fixture.h"

namespace servertest {
namespace {

using namespace testsupport;

constexpr const char *kSrs = "urn:upnp-org:serviceId:ScheduledRecording";

// Makes a malloc copy that includes the terminator, while ulLen leaves it out: "EPG" takes 4 bytes
// and has length 3. The copy must be on the heap because whoever ends up holding the string
// releases it with free.
DlnaString Heap(const char *text) {
    size_t n = strlen(text);
    auto *copy = static_cast<unsigned char *>(malloc(n + 1));
    memcpy(copy, text, n + 1);
    return DlnaString{copy, static_cast<uint32_t>(n)};
}
// Goes by ulLen, not by a terminator, and reads a null buffer as empty text.
std::string Str(const DlnaString &s) { return s.pucBuf ? std::string(reinterpret_cast<char *>(s.pucBuf), s.ulLen) : ""; }

// What the application slots saw and answer.
struct App {
    int32_t result = 0;
    // 99 is no kind or mode that a test expects, so a slot that was never called can't pass for
    // one that received 0. The 9 in signal serves the same end.
    uint32_t kind = 99, mode = 99;
    std::string title, start, duration, descriptor, id, filter, sort;
    uint32_t signal = 9;
    int32_t channel = 0, object = 0;
    std::vector<int32_t> states;
    std::vector<std::string> types;
    uint32_t state = 0;  // answered schedule state
    DlnaScheduleRecordItemInfo *items = nullptr;
    // A count of 0 still gives the server a list, just an empty one; itemsNull is the separate
    // case of success without a list.
    uint32_t itemCount = 0;
    bool itemsNull = false;
};
// The slots are plain functions that get no pointer to the test, so answers and observations pass
// through this global. SetUp resets it for each test.
App g_app;

// The kind decides which struct is behind record: 0 a channel, 1 an EPG entry, anything else a PVR
// descriptor. Texts are copied into g_app because the test reads them after the dispatch has
// returned.
int32_t Create(uint32_t kind, void *record, DlnaScheduleResponseInfo *response, uint32_t) {
    g_app.kind = kind;
    if (kind == 0) {
        auto *r = static_cast<DlnaChannelScheduleRecordInfo *>(record);
        g_app.title = Str(r->stTitle);
        g_app.signal = r->ulSignalType;
        g_app.channel = r->iChannelId;
        g_app.start = Str(r->stStartDateTime);
        g_app.duration = Str(r->stDuration);
    } else if (kind == 1) {
        auto *r = static_cast<DlnaEPGScheduleRecordInfo *>(record);
        g_app.title = Str(r->stTitle);
        g_app.object = r->iCdsObjectId;
    } else {
        g_app.descriptor = Str(static_cast<DlnaPVRScheduleRecordInfo *>(record)->stDescriptor);
    }
    // The answer's texts hold quotes, ampersands and angle brackets, so the Result parses back to
    // them only if the server escapes them. They are filled in whatever result is returned, so a
    // failing call leaves strings to release too.
    response->stScheduleId = Heap("s\"1&");
    response->stPriority = Heap("<high>");
    response->astDestination[0] = {Heap("/pvr"), Heap("HDD&"), 1};
    response->ulScheduleState = g_app.state;
    response->iAbnormalTasksExist = 0;
    response->iCurrentRecordTaskCount = 2;
    return g_app.result;
}

// Mode 0 passes a single id; otherwise the argument holds the state list and the type list, each
// with its own count.
int32_t Delete(uint32_t mode, void *argument, uint32_t) {
    g_app.mode = mode;
    if (mode == 0) {
        g_app.id = Str(*static_cast<DlnaString *>(argument));
    } else {
        auto *lists = static_cast<DlnaScheduleDelInfo *>(argument);
        // Replaces the earlier content, so even an empty list wipes what a test put there
        // beforehand.
        g_app.states.assign(lists->piStates, lists->piStates + lists->ulStateCount);
        g_app.types.clear();
        for (uint32_t i = 0; i < lists->ulTypeCount; ++i) g_app.types.push_back(Str(lists->pstTypes[i]));
    }
    return g_app.result;
}

// Hands back a list the server has to release, also when the result reports a failure. The total
// is the returned count plus 5, so a mix-up of the two numbers would show: 2 items give 2 and 7.
int32_t Browse(DlnaString *filter, uint32_t, uint32_t, DlnaString *sort, DlnaScheduleRecordItemInfo **items,
               uint32_t *returned, uint32_t *total, uint32_t) {
    g_app.filter = Str(*filter);
    g_app.sort = Str(*sort);
    *items = nullptr;
    // The extra element keeps the allocation above zero bytes, so an empty list is still a real
    // pointer and differs from the itemsNull case.
    if (!g_app.itemsNull) *items = static_cast<DlnaScheduleRecordItemInfo *>(calloc(g_app.itemCount + 1, sizeof **items));
    for (uint32_t i = 0; *items && i < g_app.itemCount; ++i) {
        DlnaScheduleRecordItemInfo &item = (*items)[i];
        item.stTitle = Heap(i == 0 ? "Film <&> \"night\"" : "EPG");
        // The first item is class 0, a channel schedule, and the second class 1, an EPG one. State
        // 7 turns the second into class 5, which the server has no form for.
        item.ulClass = i == 0 ? 0 : (g_app.state == 7 ? 5 : 1);
        item.iChannelId = 3;
        item.iCdsObjectId = 44;
        item.stStartDateTime = Heap("2026-12-29T20:00:00");
        item.stDuration = Heap("P01:00:00");
        item.stPriority = Heap("1");
        item.astDestination[0] = {Heap("/pvr"), Heap("HDD"), 1};
        item.stScheduleId = Heap(i == 0 ? "a&b" : "c");
    }
    *returned = g_app.itemCount;
    *total = g_app.itemCount + 5;
    return g_app.result;
}

int32_t Capabilities(uint32_t *allow, DlnaScheduleCapabilitiesInfo *caps, uint32_t) {
    *allow = 1;
    caps->ulAllowConcurrent = 4;
    // This value and the disk sizes below are exact in binary floating point, so their six-decimal
    // texts can be compared literally.
    caps->fDiskQuta = 1.5f;
    return g_app.result;
}
int32_t DiskSpace(DlnaDiskSpaceInfo *space, uint32_t) {
    *space = DlnaDiskSpaceInfo{2, 1000.25f, 10.5f};
    return g_app.result;
}
// Enable and Disable have the same signature, so the prefix in the recorded id shows which of them
// was reached.
int32_t Enable(DlnaString *id, uint32_t) {
    g_app.id = "enable " + Str(*id);
    return g_app.result;
}
int32_t Disable(DlnaString *id, uint32_t) {
    g_app.id = "disable " + Str(*id);
    return g_app.result;
}

class SrsTest : public ServerHandleTest {
protected:
    void SetUp() override {
        ServerHandleTest::SetUp();
        g_app = App{};
    }
    // Kept out of SetUp because some tests first check the answers given without slots. The base
    // TearDown clears the callbacks again.
    void RegisterAll() {
        DlnaApiRegisterDmsCallback(DLNA_DMS_CREATE_SCHEDULE_RECORD_IND, reinterpret_cast<void *>(&Create));
        DlnaApiRegisterDmsCallback(DLNA_DMS_DELETE_SCHEDULE_RECORD_IND, reinterpret_cast<void *>(&Delete));
        DlnaApiRegisterDmsCallback(DLNA_DMS_BROWSE_SCHEDULE_RECORD_IND, reinterpret_cast<void *>(&Browse));
        DlnaApiRegisterDmsCallback(DLNA_DMS_GET_RECORD_SCHEDULE_CAPABILITIES_IND,
                                   reinterpret_cast<void *>(&Capabilities));
        DlnaApiRegisterDmsCallback(DLNA_DMS_GET_DISK_SPACE_IND, reinterpret_cast<void *>(&DiskSpace));
        DlnaApiRegisterDmsCallback(DLNA_DMS_ENABLE_SCHEDULE_RECORD_IND, reinterpret_cast<void *>(&Enable));
        DlnaApiRegisterDmsCallback(DLNA_DMS_DISABLE_SCHEDULE_RECORD_IND, reinterpret_cast<void *>(&Disable));
    }
};

// Produces the Elements text with DlnaSrsWriteRequest, so writer and decoder are checked against
// each other. The record stays the caller's to free, and the returned string is copied before the
// buffer goes.
std::string Request(uint32_t kind, const void *record) {
    DlnaStrBuffPtr buf(DlnaAllocStrBuff());
    EXPECT_EQ(DlnaSrsWriteRequest(kind, record, buf.get()), 0);
    return DlnaStrBuffGetBuff(buf.get());
}

// typeAttr replaces the channel's ' type="DIGITAL"' when given.
std::string ChannelRequest(const char *typeAttr = nullptr) {
    // Signal type 0 is written as DIGITAL, the attribute replaced below; 7 is the channel id.
    DlnaChannelScheduleRecordInfo r{Heap("News & <Weather>"), 0, 7, Heap("2026-12-29T20:00:00"), Heap("P00:30:00")};
    std::string text = Request(0, &r);
    DlnaFreeScheduleRecordInfo(0, &r, nullptr);
    // 15 is the length of the attribute with its leading space. An empty typeAttr removes it
    // altogether. If the writer stopped producing this exact spelling, find would return npos and
    // replace would throw.
    if (typeAttr) text.replace(text.find(" type=\"DIGITAL\""), 15, typeAttr);
    return text;
}

// The single item element of a Result document.
IXML_Node *OnlyItem(IXML_Document *doc) {
    // None or several give null, so a test that expects one item also notices a surplus one.
    std::vector<IXML_Node *> items = ChildElements(RootElement(doc));
    return items.size() == 1 ? items[0] : nullptr;
}

// Each round writes a request, dispatches it, checks what Create saw in g_app and then reads the
// Result back as XML. Parsing the Result instead of comparing its text leaves the choice of
// escapes open.
TEST_F(SrsTest, CreateDecodesEachKindAndAnswersEscaped) {
    RegisterAll();
    auto answer = Dispatch(kSrs, "CreateRecordSchedule", {{"Elements", ChannelRequest()}});
    ASSERT_EQ(answer->ErrCode(), 0) << answer->ErrStr();
    EXPECT_EQ(g_app.kind, 0u);
    // The title was escaped twice on its way, once inside the srs document and again when that
    // document became an argument's text. Exactly two decodings give back the plain form.
    EXPECT_EQ(g_app.title, "News & <Weather>");
    EXPECT_EQ(g_app.signal, 0u);
    EXPECT_EQ(g_app.channel, 7);
    EXPECT_EQ(g_app.start, "2026-12-29T20:00:00");
    EXPECT_EQ(g_app.duration, "P00:30:00");
    auto out = answer->ResponseArgs();
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].first, "Result");
    IxmlDoc doc = ParseXml(out[0].second.c_str());
    ASSERT_TRUE(doc) << out[0].second;
    IXML_Node *item = OnlyItem(doc.get());
    ASSERT_NE(item, nullptr);
    EXPECT_STREQ(ixmlElement_getAttribute(reinterpret_cast<IXML_Element *>(item), "id"), "s\"1&");
    // Create sets no title, class or channel in its response, so these come from the request,
    // while id, priority and destination come from the application.
    EXPECT_EQ(ChildText(item, "title"), "News & <Weather>");
    EXPECT_EQ(ChildText(item, "class"), "OBJECT.RECORDSCHEDULE.DIRECT.MANUAL");
    EXPECT_EQ(ChildText(item, "priority"), "<high>");
    EXPECT_EQ(ChildText(item, "scheduledChannelID"), "7");
    EXPECT_EQ(ChildText(item, "scheduleState"), "OPERATIONAL");
    EXPECT_EQ(ChildText(item, "currentRecordTaskCount"), "2");
    IXML_Node *destination = Child(item, "recordDestination");
    ASSERT_NE(destination, nullptr);
    EXPECT_STREQ(ixmlElement_getAttribute(reinterpret_cast<IXML_Element *>(destination), "mediaType"), "HDD&");

    DlnaEPGScheduleRecordInfo epg{Heap("Match"), 1234};
    answer = Dispatch(kSrs, "CreateRecordSchedule", {{"Elements", Request(1, &epg)}});
    DlnaFreeScheduleRecordInfo(1, &epg, nullptr);
    ASSERT_EQ(answer->ErrCode(), 0);
    EXPECT_EQ(g_app.kind, 1u);
    EXPECT_EQ(g_app.title, "Match");
    EXPECT_EQ(g_app.object, 1234);
    doc = ParseXml(answer->ResponseArgs()[0].second.c_str());
    ASSERT_TRUE(doc);
    EXPECT_EQ(ChildText(OnlyItem(doc.get()), "scheduledCDSObjectID"), "1234");

    DlnaPVRScheduleRecordInfo pvr{Heap("series:42")};
    answer = Dispatch(kSrs, "CreateRecordSchedule", {{"Elements", Request(2, &pvr)}});
    // The descriptor is the record's only heap string, so a plain free is enough.
    free(pvr.stDescriptor.pucBuf);
    ASSERT_EQ(answer->ErrCode(), 0);
    EXPECT_EQ(g_app.kind, 2u);
    EXPECT_EQ(g_app.descriptor, "series:42");
    doc = ParseXml(answer->ResponseArgs()[0].second.c_str());
    ASSERT_TRUE(doc);
    item = OnlyItem(doc.get());
    ASSERT_NE(item, nullptr);
    std::vector<std::string> names;
    for (IXML_Node *c : ChildElements(item)) names.push_back(LocalNameOf(c));
    // For a PVR request the item holds just these three, although Create also filled in a priority
    // and a destination.
    EXPECT_EQ(names, (std::vector<std::string>{"scheduleState", "abnormalTasksExist", "currentRecordTaskCount"}));
    // Elements outside an item element are found all the same.
    answer = Dispatch(kSrs, "CreateRecordSchedule",
                      {{"Elements", "<srs><class>OBJECT.RECORDSCHEDULE.DIRECT.CDSEPG</class><title>T</title>"
                                    "<scheduledCDSObjectID>5</scheduledCDSObjectID></srs>"}});
    EXPECT_EQ(answer->ErrCode(), 0);
    // The earlier EPG request left 1234 here, so 5 shows that this one reached the slot.
    EXPECT_EQ(g_app.object, 5);
}

// The codes separate the causes: 401 for a document that can't be decoded, 500 for a nonzero
// result from the application, negative or positive, 501 for an empty slot and 402 for a state
// outside the known range.
TEST_F(SrsTest, CreateFailures) {
    const struct {
        const char *name;
        std::string elements;
        int32_t result;
        uint32_t state;
        bool registered;
        int code;
    } rows[] = {
        {"not XML", "<srs><class>", 0, 0, true, 401},
        {"text after the srs element", ChannelRequest() + "x", 0, 0, true, 401},
        {"no class", "<srs><title>x</title></srs>", 0, 0, true, 401},
        {"unknown class", "<srs><class>OBJECT.RECORDSCHEDULE.QUERY</class></srs>", 0, 0, true, 401},
        {"channel without type", ChannelRequest(""), 0, 0, true, 401},
        {"channel type of another spelling", ChannelRequest(" type=\"digital\""), 0, 0, true, 401},
        {"no start", "<srs><class>OBJECT.RECORDSCHEDULE.DIRECT.MANUAL</class><title>t</title>"
                     "<scheduledChannelID type=\"ANALOG\">1</scheduledChannelID><scheduledDuration>d"
                     "</scheduledDuration></srs>", 0, 0, true, 401},
        {"callback result 1", ChannelRequest(), 1, 0, true, 500},
        {"callback result -1", ChannelRequest(), -1, 0, true, 500},
        {"callback result 2", ChannelRequest(), 2, 0, true, 500},
        {"no application slot", ChannelRequest(), 0, 0, false, 501},
        {"state out of range", ChannelRequest(), 0, 3, true, 402},
    };
    for (const auto &r : rows) {
        // Starts each row with empty slots, so the unregistered row finds none left from the row
        // before it.
        DlnaDmsClearCallbacks();
        if (r.registered) RegisterAll();
        g_app.result = r.result;
        g_app.state = r.state;
        EXPECT_EQ(Dispatch(kSrs, "CreateRecordSchedule", {{"Elements", r.elements}})->ErrCode(), r.code) << r.name;
    }
    // A missing argument gives 402, unlike one that is present but unreadable, which gives 401.
    EXPECT_EQ(Dispatch(kSrs, "CreateRecordSchedule", {})->ErrCode(), 402);
}

TEST_F(SrsTest, DeleteListsAndIds) {
    RegisterAll();
    // A list is a count, a colon and values parted by semicolons: "2:1;3" announces two states, 1
    // and 3.
    auto answer = Dispatch(kSrs, "DeleteRecordSchedule", {{"RecordState", "2:1;3"}, {"RecordType", "1:movie"}});
    ASSERT_EQ(answer->ErrCode(), 0);
    EXPECT_EQ(g_app.mode, 1u);
    EXPECT_EQ(g_app.states, (std::vector<int32_t>{1, 3}));
    EXPECT_EQ(g_app.types, (std::vector<std::string>{"movie"}));
    // An announced count never reaches past what the text holds.
    const struct {
        // The slot gets the smaller of the announced count and the values present. "3:1;2" gives
        // two states, "1:a;b;c" one type, "0:5;6" none, and a count of 2000000000 before "a;b"
        // gives two. A count without a colon gives an empty list.
        const char *states, *types;
        std::vector<int32_t> wantStates;
        size_t wantTypes;
    } rows[] = {
        {"3:1;2", "0:", {1, 2}, 0},
        {"2000000000:", "2000000000:a;b", {}, 2},
        {"1", "1", {}, 0},
        {"0:5;6", "1:a;b;c", {}, 1},
    };
    for (const auto &r : rows) {
        // No row expects 99, so an empty result proves that the slot ran and wasn't just left with
        // old content.
        g_app.states = {99};
        ASSERT_EQ(Dispatch(kSrs, "DeleteRecordSchedule", {{"RecordState", r.states}, {"RecordType", r.types}})
                      ->ErrCode(),
                  0)
            << r.states;
        EXPECT_EQ(g_app.states, r.wantStates) << r.states;
        EXPECT_EQ(g_app.types.size(), r.wantTypes) << r.types;
    }
    // A negative count is refused, not taken as an empty list.
    EXPECT_EQ(Dispatch(kSrs, "DeleteRecordSchedule", {{"RecordState", "-1:1"}, {"RecordType", "1:a"}})->ErrCode(),
              401);
    // An id wins over the lists.
    ASSERT_EQ(Dispatch(kSrs, "DeleteRecordSchedule",
                       {{"RecordScheduleID", "s7"}, {"RecordState", "1:1"}, {"RecordType", "1:a"}})
                  ->ErrCode(),
              0);
    // The calls before this one left mode at 1, so 0 shows that the id form was chosen.
    EXPECT_EQ(g_app.mode, 0u);
    EXPECT_EQ(g_app.id, "s7");
    // Without an id both lists are required, so one alone is refused.
    EXPECT_EQ(Dispatch(kSrs, "DeleteRecordSchedule", {{"RecordState", "1:1"}})->ErrCode(), 402);
    g_app.result = 3;
    EXPECT_EQ(Dispatch(kSrs, "DeleteRecordSchedule", {{"RecordScheduleID", "s7"}})->ErrCode(), 500);
}

TEST_F(SrsTest, BrowseAnswersTheApplicationsSchedules) {
    // An empty slot gives 401 here, where CreateRecordSchedule answers 501.
    EXPECT_EQ(Dispatch(kSrs, "BrowseRecordSchedules", {{"Filter", "*"}})->ErrCode(), 401);  // no slot
    RegisterAll();
    // The two counters differ so that the UpdateID of 77 below can be traced to SystemUpdateID and
    // not to StateUpdateID.
    H().SystemUpdateID = 77;
    H().StateUpdateID = 5;
    auto answer = Dispatch(kSrs, "BrowseRecordSchedules",
                           {{"Filter", "*"}, {"StartingIndex", "0"}, {"RequestedCount", "0"}, {"SortCriteria", "+t"}});
    ASSERT_EQ(answer->ErrCode(), 0);
    EXPECT_EQ(g_app.filter, "*");
    EXPECT_EQ(g_app.sort, "+t");
    auto out = answer->ResponseArgs();
    ASSERT_EQ(out.size(), 4u);
    // Both searches must stop at the same place: the first srs element is the one that carries the
    // namespace.
    EXPECT_EQ(out[0].second.find("<srs"), out[0].second.find("<srs xmlns"));
    EXPECT_NE(out[0].second.find("\">\r\n</srs>"), std::string::npos) << out[0].second;  // header, then the end
    EXPECT_EQ(out[1], (std::pair<std::string, std::string>{"NumberReturned", "0"}));
    EXPECT_EQ(out[3], (std::pair<std::string, std::string>{"UpdateID", "77"}));

    g_app.itemCount = 2;
    // Only Filter is sent: the indexes and the sort order may be left out.
    answer = Dispatch(kSrs, "BrowseRecordSchedules", {{"Filter", "*"}});
    ASSERT_EQ(answer->ErrCode(), 0);
    out = answer->ResponseArgs();
    EXPECT_EQ(out[1].second, "2");
    EXPECT_EQ(out[2].second, "7");
    IxmlDoc doc = ParseXml(out[0].second.c_str());
    ASSERT_TRUE(doc) << out[0].second;
    std::vector<IXML_Node *> items = ChildElements(RootElement(doc.get()));
    ASSERT_EQ(items.size(), 2u);
    EXPECT_STREQ(ixmlElement_getAttribute(reinterpret_cast<IXML_Element *>(items[0]), "id"), "a&b");
    EXPECT_EQ(ChildText(items[0], "title"), "Film <&> \"night\"");
    EXPECT_EQ(ChildText(items[0], "scheduledChannelID"), "3");
    // Both items carry a channel and an object id, and the class picks the one that is written:
    // the channel for class 0, the object for class 1.
    EXPECT_EQ(ChildText(items[1], "class"), "OBJECT.RECORDSCHEDULE.DIRECT.CDSEPG");
    EXPECT_EQ(ChildText(items[1], "scheduledCDSObjectID"), "44");

    // One item that can't be written fails the whole answer, although the first item is fine.
    g_app.state = 7;  // an item of another class: nothing written
    EXPECT_EQ(Dispatch(kSrs, "BrowseRecordSchedules", {{"Filter", "*"}})->ErrCode(), 401);
    // Puts the second item back to a known class, so the next failure can only come from the
    // result.
    g_app.state = 0;
    g_app.result = 1;  // a failed browse; its items are released (the leak check sees it)
    EXPECT_EQ(Dispatch(kSrs, "BrowseRecordSchedules", {{"Filter", "*"}})->ErrCode(), 401);
    g_app.result = 0;
    // The application reports success and a count of 2 but gives no list, which is answered as a
    // failure.
    g_app.itemsNull = true;
    EXPECT_EQ(Dispatch(kSrs, "BrowseRecordSchedules", {{"Filter", "*"}})->ErrCode(), 401);
    EXPECT_EQ(Dispatch(kSrs, "BrowseRecordSchedules", {})->ErrCode(), 401);  // no Filter
}

TEST_F(SrsTest, CapabilitiesDiskSpaceEnableDisable) {
    using Out = std::vector<std::pair<std::string, std::string>>;
    // Without slots these actions still succeed: PVR is reported as not allowed, with the two
    // other capabilities left out, the disk figures are zero, and enabling a schedule returns 0.
    EXPECT_EQ(Dispatch(kSrs, "GetRecordScheduleCapabilities", {})->ResponseArgs(), (Out{{"AllowPVR", "0"}}));
    EXPECT_EQ(Dispatch(kSrs, "GetDiskSpace", {})->ResponseArgs(),
              (Out{{"DiskSpaceType", "0"}, {"TotalSpace", "0.000000"}, {"AvailableSpace", "0.000000"}}));
    EXPECT_EQ(Dispatch(kSrs, "EnableRecordSchedule", {{"RecordScheduleID", "x"}})->ErrCode(), 0);
    RegisterAll();
    // With AllowPVR at 1 the other two capabilities follow it.
    EXPECT_EQ(Dispatch(kSrs, "GetRecordScheduleCapabilities", {})->ResponseArgs(),
              (Out{{"AllowPVR", "1"}, {"AllowConcurrent", "4"}, {"DiskQuta", "1.500000"}}));
    EXPECT_EQ(Dispatch(kSrs, "GetDiskSpace", {})->ResponseArgs(),
              (Out{{"DiskSpaceType", "2"}, {"TotalSpace", "1000.250000"}, {"AvailableSpace", "10.500000"}}));
    EXPECT_EQ(Dispatch(kSrs, "EnableRecordSchedule", {{"RecordScheduleID", "s1"}})->ErrCode(), 0);
    EXPECT_EQ(g_app.id, "enable s1");
    EXPECT_EQ(Dispatch(kSrs, "DisableRecordSchedule", {{"RecordScheduleID", "s2"}})->ErrCode(), 0);
    EXPECT_EQ(g_app.id, "disable s2");
    EXPECT_EQ(Dispatch(kSrs, "DisableRecordSchedule", {})->ErrCode(), 402);
    // A slot that is there but fails gives 500 for all four actions, unlike the empty slots at the
    // start, which counted as success.
    g_app.result = 1;
    for (const char *action : {"GetRecordScheduleCapabilities", "GetDiskSpace"})
        EXPECT_EQ(Dispatch(kSrs, action, {})->ErrCode(), 500) << action;
    for (const char *action : {"EnableRecordSchedule", "DisableRecordSchedule"})
        EXPECT_EQ(Dispatch(kSrs, action, {{"RecordScheduleID", "s"}})->ErrCode(), 500) << action;
}

}  // namespace
}  // namespace servertest
