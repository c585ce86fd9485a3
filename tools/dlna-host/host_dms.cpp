// The host program's server side: the 28 server slots answered by a
// simulated box (one tuner that is usable, no streams of its own, record
// schedules a test can set and read back), every call printed; the --share directories shared after the
// start; commands that announce changes.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "commands.h"
#include "dlna_api.h"
#include "output.h"
#include "roles.h"

namespace host {

namespace {

// The mutex guards the three fields below. Answer locks it, so no slot may hold it while calling
// Answer.
struct Box {
    std::mutex mutex;
    int32_t tunerStatus = 1;  // usable
    int32_t tunerError = 0;
    std::set<std::string> failing;  // slots told to fail ("dms-fail")
};
// One of three separately locked states, with g_served and g_schedules. Some slots call Answer,
// and so lock this one, while they hold g_schedules.mutex. Code that holds g_box.mutex must
// therefore not go on to lock g_schedules.mutex, or two threads could wait for each other.
Box g_box;

// 64 bits hold every int32_t and every uint32_t, so both kinds print with their right value and
// sign.
std::string Num(int64_t n) { return std::to_string(n); }

// Prints the call; ok when the slot answers success (0), unless told to fail.
int32_t Answer(const char *slot, const std::string &args, int32_t ok = 0, int32_t failure = 1) {
    // Both answers are parameters because the slots do not agree on what success is: most use 0
    // and 1, the directory filter uses 1 and 0, and reading uses -1 for failure as 0 or more is a
    // byte count.
    PrintCallback(slot, args);
    std::lock_guard<std::mutex> lock(g_box.mutex);
    return g_box.failing.count(slot) ? failure : ok;
}

std::string Text(const DlnaString *s) {
    return s && s->pucBuf ? std::string(reinterpret_cast<const char *>(s->pucBuf), s->ulLen) : std::string();
}

// Answers 0 for every path, or -1 after "dms-fail DMS_FILE_FILTER".
int32_t FileFilter(const char *path) { return Answer("DMS_FILE_FILTER", Quote(path), 0, -1); }
// 0 skips a directory: scan every one.
int32_t DirFilter(const char *path) { return Answer("DMS_DIR_FILTER", Quote(path), 1, 0); }

// The box keeps no list of containers. These slots show what the library asked for and leave the
// contents to it.
int32_t AddContainer(const char *name, uint32_t) { return Answer("DMS_ADD_CONTAINER", Quote(name)); }
int32_t DeleteContainer(const char *name, uint32_t) { return Answer("DMS_DELETE_CONTAINER", Quote(name)); }
int32_t UpdateContainer(const char *name, const char *newName, uint32_t) {
    return Answer("DMS_UPDATE_CONTAINER", Quote(name) + " " + Quote(newName));
}
// Prints the ids as one quoted list, so 20 and 21 appear as "20,21". A null array gives an empty
// list whatever count says.
int32_t UpdateItem(const char *name, const uint32_t *ids, uint32_t count, int32_t inOut, uint32_t) {
    std::string list;
    for (uint32_t i = 0; ids && i < count; ++i) list += (i ? "," : "") + Num(ids[i]);
    return Answer("DMS_UPDATE_ITEM", Quote(name) + " " + Quote(list.c_str()) + " " + Num(inOut));
}

// The answer has two parts: the return code, which dms-fail controls, and the two out-values,
// which dms-tuner controls.
int32_t QueryTunerUsability(uint32_t instance, DlnaTVMediaInfo *query, int32_t *status, int32_t *error) {
    std::string args = Num(instance);
    if (query)
        args += " " + Num(query->ulMediaID) + " " + Num(query->ulMediaUriType) + " " + Num(query->ulStreamType) +
                " " + Num(query->ulSignalType);
    int32_t ret = Answer("DMS_QUERY_TUNER_USABILITY", args);
    // Taken only after Answer has released the same mutex; locking before it would block this
    // thread on itself.
    std::lock_guard<std::mutex> lock(g_box.mutex);
    if (status) *status = g_box.tunerStatus;
    if (error) *error = g_box.tunerError;
    return ret;
}

// ---- What the tests ask the box to serve ----
// "dms-stream BYTES": every stream opened from then on serves BYTES bytes
// of the pattern "abc...z" repeated (0: streams are refused again).
// "dms-photo-copy PATH": the compress callbacks answer PATH as the small
// copy of any photo ("none": no copy).
struct Served {
    // Guards the fields below. The stream slots and the photo slots release it before they call
    // Answer, so it is not held together with g_box.mutex.
    std::mutex mutex;
    uint32_t streamBytes = 0;
    std::map<uint32_t, uint32_t> offsets;  // open streams: bytes sent
    // Empty means that there is no copy.
    std::string photoCopy;
};
Served g_served;

// Fills buf with the next part of the stream and moves its offset. With 30 bytes per stream and
// reads of 16, the calls return 16, 14 and then 0, which marks the end.
uint32_t ServeStreamBytes(uint32_t instance, char *buf, uint32_t length) {
    std::lock_guard<std::mutex> lock(g_served.mutex);
    auto it = g_served.offsets.find(instance);
    // A stream that was not opened, or is already closed, reads as if it had ended.
    if (it == g_served.offsets.end()) return 0;
    uint32_t n = std::min(length, g_served.streamBytes - it->second);
    // Each byte depends on its offset in the stream alone, so the content is the same however the
    // reads are cut. Offset 25 is 'z' and offset 26 is 'a' again.
    for (uint32_t i = 0; i < n; ++i) buf[i] = static_cast<char>('a' + (it->second + i) % 26);
    it->second += n;
    return n;
}

// Writes an empty name when no copy is set. The caller's buffer must hold 1024 bytes; a longer
// path is cut to 1023 characters and the closing zero.
void PhotoCopy(char *copy) {
    std::lock_guard<std::mutex> lock(g_served.mutex);
    if (copy) snprintf(copy, 1024, "%s", g_served.photoCopy.c_str());
}

// The box serves no streams of its own unless told to (dms-stream).
int32_t OpenMedia(uint32_t instance, uint32_t media, DlnaDmsMediaStreamInfo *info, uint32_t) {
    std::string args = Num(instance) + " " + Num(media);
    if (info) args += " " + Quote(info->pcUri) + " " + Num(info->ulStreamKind);
    bool serve;
    {
        // The block ends the lock before Answer prints and takes the other mutex.
        std::lock_guard<std::mutex> lock(g_served.mutex);
        serve = g_served.streamBytes > 0;
        // Also puts an instance that is opened again back to the beginning. The entry is what lets
        // ReadMedia deliver bytes.
        if (serve) g_served.offsets[instance] = 0;
    }
    // Without a size set, the success value is itself 1, so the stream is refused with or without
    // dms-fail.
    return Answer("DMS_OPEN_MEDIA", args, serve ? 0 : 1);
}
int32_t ReadMedia(uint32_t instance, uint32_t media, uint32_t length, char *buf, uint32_t) {
    int32_t ret = Answer("DMS_READ_MEDIA", Num(instance) + " " + Num(media) + " " + Num(length), 0, -1);
    // Passes a failure on as it is; otherwise the result is the number of bytes written, with 0
    // for the end of the stream.
    return ret < 0 ? ret : static_cast<int32_t>(ServeStreamBytes(instance, buf, length));
}
int32_t SeekMedia(uint32_t instance, uint32_t media, int64_t offset, int32_t origin, uint32_t) {
    return Answer("DMS_SEEK_MEDIA", Num(instance) + " " + Num(media) + " " + Num(offset) + " " + Num(origin), 0, -1);
}
// Forgets the offset first, so later reads for this instance return 0. Closing an instance that
// was not open is harmless, since erase then finds nothing.
int32_t CloseMedia(uint32_t instance, uint32_t media, uint32_t) {
    {
        std::lock_guard<std::mutex> lock(g_served.mutex);
        g_served.offsets.erase(instance);
    }
    return Answer("DMS_CLOSE_MEDIA", Num(instance) + " " + Num(media));
}
// This second group of stream slots does not look at dms-stream: open and read are answered with 1
// every time, while seek and close answer 0 unless told to fail.
int32_t StreamOpen(uint32_t instance, DlnaStbStreamMediaInfo *, DlnaStbStreamSocketInfo *, uint32_t) {
    return Answer("STREAM_OPEN", Num(instance), 1);
}
int32_t StreamRead(uint32_t instance, uint32_t media, uint32_t) {
    return Answer("STREAM_READ", Num(instance) + " " + Num(media), 1);
}
int32_t StreamSeek(uint32_t instance, uint32_t media, uint32_t high, uint32_t low, int32_t origin, uint32_t) {
    // The offset arrives as two 32-bit halves. High 1 and low 0 give 4294967296. The high half is
    // widened before the shift, because shifting a 32-bit value by 32 bits is undefined.
    int64_t offset = (static_cast<int64_t>(high) << 32) | low;
    return Answer("STREAM_SEEK", Num(instance) + " " + Num(media) + " " + Num(offset) + " " + Num(origin));
}
int32_t StreamClose(uint32_t instance, uint32_t media, uint32_t) {
    return Answer("STREAM_CLOSE", Num(instance) + " " + Num(media));
}

// ---- Record schedules ----
// The box's schedules: made by CreateRecordSchedule (kinds 0 and 1 are
// listed by BrowseRecordSchedules) or by "dms-schedule-add", read back with
// "dms-schedules"; what GetRecordScheduleCapabilities and GetDiskSpace
// answer is set by "dms-record-caps" and "dms-disk-space".
struct Schedule {
    // One type for both listed kinds. cls 0 is a channel schedule and uses signal, channel, start
    // and duration; cls 1 comes from a programme guide record and uses object. The fields of the
    // other kind keep their empty or zero defaults.
    std::string id, title, start, duration;
    uint32_t cls = 0, signal = 0;
    int32_t channel = 0, object = 0;
};
// The mutex covers the list, the id counter and the values reported for capabilities and disk
// space.
struct Schedules {
    std::mutex mutex;
    std::vector<Schedule> list;
    // Only counts up, so the id of a deleted schedule is not given out again.
    int next = 1;
    uint32_t allowPvr = 0, concurrent = 0, diskType = 0;
    float quota = 0, total = 0, available = 0;
};
Schedules g_schedules;

// A malloc copy with its closing zero, which the length leaves out. It belongs to the receiver of
// the structure. Without memory the result is an empty DlnaString.
DlnaString Heap(const std::string &text) {
    auto *copy = static_cast<unsigned char *>(std::malloc(text.size() + 1));
    if (!copy) return DlnaString{};
    std::copy(text.c_str(), text.c_str() + text.size() + 1, copy);
    return DlnaString{copy, static_cast<uint32_t>(text.size())};
}

// The caller must hold g_schedules.mutex, or two schedules could get the same number. The ids run
// "sched-1", "sched-2" and so on.
std::string NewScheduleId() { return "sched-" + Num(g_schedules.next++); }

// Prints the fields in a fixed order, with unused ones as 0 or an empty text, so a reader can rely
// on the position of each value for both kinds.
void PrintSchedule(const Schedule &s) {
    PrintLine("SCHEDULE " + Quote(s.id.c_str()) + " " + Num(s.cls) + " " + Quote(s.title.c_str()) + " " +
              Num(s.signal) + " " + Num(s.channel) + " " + Quote(s.start.c_str()) + " " + Quote(s.duration.c_str()) +
              " " + Num(s.object));
}

// Copies the record into a Schedule, prints it, and only after a successful answer gives it an id
// and stores it. A slot told to fail thus uses up no id and adds nothing to the list.
int32_t CreateRecordSchedule(uint32_t kind, void *record, DlnaScheduleResponseInfo *response, uint32_t) {
    Schedule s;
    std::string args = Num(kind);
    // kind is the only hint to the real type behind record, so each cast must stay under its own
    // test. A null record skips all three branches and prints the kind alone.
    if (kind == DLNA_SCHEDULE_RECORD_TYPE_CHANNEL && record) {
        auto *r = static_cast<DlnaChannelScheduleRecordInfo *>(record);
        s.title = Text(&r->stTitle);
        s.signal = r->ulSignalType;
        s.channel = r->iChannelId;
        s.start = Text(&r->stStartDateTime);
        s.duration = Text(&r->stDuration);
        args += " " + Quote(s.title.c_str()) + " " + Num(s.signal) + " " + Num(s.channel) + " " +
                Quote(s.start.c_str()) + " " + Quote(s.duration.c_str());
    } else if (kind == DLNA_SCHEDULE_RECORD_TYPE_EPG && record) {
        auto *r = static_cast<DlnaEPGScheduleRecordInfo *>(record);
        s.cls = 1;
        s.title = Text(&r->stTitle);
        s.object = r->iCdsObjectId;
        args += " " + Quote(s.title.c_str()) + " " + Num(s.object);
    } else if (record) {
        // The descriptor is printed but not kept, since this kind is not listed later.
        args += " " + Quote(Text(&static_cast<DlnaPVRScheduleRecordInfo *>(record)->stDescriptor).c_str());
    }
    int32_t ret = Answer("DMS_CREATE_SCHEDULE_RECORD", args);
    if (ret != 0 || !response) return ret;
    // Locked after Answer, and held from the new id to the push so that both happen as one step.
    std::lock_guard<std::mutex> lock(g_schedules.mutex);
    s.id = NewScheduleId();
    // The texts in the response are new heap copies that go to the library; s keeps its own
    // strings for the list.
    response->stScheduleId = Heap(s.id);
    response->stPriority = Heap("1");
    response->astDestination[0] = DlnaScheduleRecordDestination{Heap("/pvr"), Heap("HDD"), 1};
    // A schedule made from a descriptor gets an id in the response like the others, but
    // BrowseRecordSchedules and dms-schedules do not show it.
    if (kind != DLNA_SCHEDULE_RECORD_TYPE_PVR) g_schedules.list.push_back(s);
    return 0;
}
int32_t DeleteRecordSchedule(uint32_t mode, void *argument, uint32_t) {
    std::string args = Num(mode);
    // Mode 0 passes one id, and the matching schedule leaves the list. Mode 1 passes lists of
    // states and types, which are printed while the list stays as it is.
    if (mode == 0 && argument) {
        std::string id = Text(static_cast<DlnaString *>(argument));
        args += " " + Quote(id.c_str());
        // Lives until the end of this branch, so it is released before Answer is called below.
        std::lock_guard<std::mutex> lock(g_schedules.mutex);
        auto &list = g_schedules.list;
        // remove_if moves the schedules to keep to the front and erase cuts off the rest; one
        // without the other would leave the list at its old length. An unknown id removes nothing.
        list.erase(std::remove_if(list.begin(), list.end(), [&](const Schedule &s) { return s.id == id; }),
                   list.end());
    } else if (mode == 1 && argument) {
        auto *lists = static_cast<DlnaScheduleDelInfo *>(argument);
        std::string states, types;
        // The comma goes in front of every element but the first, so states 1 and 2 become "1,2"
        // and an empty list stays empty.
        for (uint32_t i = 0; i < lists->ulStateCount; ++i) states += (i ? "," : "") + Num(lists->piStates[i]);
        for (uint32_t i = 0; i < lists->ulTypeCount; ++i) types += (i ? "," : "") + Text(&lists->pstTypes[i]);
        args += " " + Quote(states.c_str()) + " " + Quote(types.c_str());
    }
    return Answer("DMS_DELETE_SCHEDULE_RECORD", args);
}
// Returns the complete list as an array that the library takes over. The filter, sort order, start
// and count are printed but not applied, so returned and total are equal.
int32_t BrowseRecordSchedule(DlnaString *filter, uint32_t start, uint32_t count, DlnaString *sort,
                             DlnaScheduleRecordItemInfo **items, uint32_t *returned, uint32_t *total, uint32_t) {
    int32_t ret = Answer("DMS_BROWSE_SCHEDULE_RECORD", Quote(Text(filter).c_str()) + " " + Num(start) + " " +
                                                           Num(count) + " " + Quote(Text(sort).c_str()));
    // Without all three out-pointers there is nowhere to put the answer, so the call fails before
    // any memory is allocated.
    if (!items || !returned || !total) return 1;
    std::lock_guard<std::mutex> lock(g_schedules.mutex);
    const auto &list = g_schedules.list;
    *items = static_cast<DlnaScheduleRecordItemInfo *>(std::calloc(list.size() + 1, sizeof **items));
    // The array has one element more than the list, so an empty list also gets a real block.
    // calloc of zero elements may return null, which would look here like a lack of memory.
    if (!*items) return 1;
    *returned = static_cast<uint32_t>(list.size());
    *total = *returned;
    // calloc has zeroed the array, so whatever is not set in this loop, such as further
    // destinations, stays empty.
    for (size_t i = 0; i < list.size(); ++i) {
        DlnaScheduleRecordItemInfo &item = (*items)[i];
        item.stTitle = Heap(list[i].title);
        item.ulClass = list[i].cls;
        item.ulSignalType = list[i].signal;
        item.iChannelId = list[i].channel;
        item.iCdsObjectId = list[i].object;
        item.stStartDateTime = Heap(list[i].start);
        item.stDuration = Heap(list[i].duration);
        item.stPriority = Heap("1");
        item.astDestination[0] = DlnaScheduleRecordDestination{Heap("/pvr"), Heap("HDD"), 1};
        item.stScheduleId = Heap(list[i].id);
    }
    return ret;
}
// The out-values are written before Answer, so they are filled in whichever code it returns.
// Answer locks g_box.mutex while g_schedules.mutex is held; that order must be the same
// everywhere.
int32_t GetRecordScheduleCapabilities(uint32_t *allowPvr, DlnaScheduleCapabilitiesInfo *caps, uint32_t) {
    std::lock_guard<std::mutex> lock(g_schedules.mutex);
    if (allowPvr) *allowPvr = g_schedules.allowPvr;
    if (caps) *caps = DlnaScheduleCapabilitiesInfo{g_schedules.concurrent, g_schedules.quota};
    return Answer("DMS_GET_RECORD_SCHEDULE_CAPABILITIES", "");
}
// Works like the capabilities slot, including the order of the two locks. The values are those of
// the last dms-disk-space, or zeros before the first.
int32_t GetDiskSpace(DlnaDiskSpaceInfo *space, uint32_t) {
    std::lock_guard<std::mutex> lock(g_schedules.mutex);
    if (space) *space = DlnaDiskSpaceInfo{g_schedules.diskType, g_schedules.total, g_schedules.available};
    return Answer("DMS_GET_DISK_SPACE", "");
}
// Enabling and disabling are only printed; the schedule has no such state, and its entry in the
// list does not change.
int32_t DisableRecordSchedule(DlnaString *id, uint32_t) {
    return Answer("DMS_DISABLE_SCHEDULE_RECORD", Quote(Text(id).c_str()));
}
int32_t EnableRecordSchedule(DlnaString *id, uint32_t) {
    return Answer("DMS_ENABLE_SCHEDULE_RECORD", Quote(Text(id).c_str()));
}

// Every directory lies on the box's own storage: no port name.
int32_t GetDirConnectedPort(const char *dir, char *port) {
    if (port) port[0] = '\0';
    return Answer("DMS_GET_DIR_CONNECTED_PORT", Quote(dir));
}

// No small photo copies unless told to (dms-photo-copy).
int32_t GetCompressPicture(const char *photo, char *copy) {
    // Writes the name before the answer, so copy holds either the path from dms-photo-copy or an
    // empty text when the library looks at it.
    PhotoCopy(copy);
    return Answer("DMS_GET_COMPRESS_PICTURE", Quote(photo));
}
int32_t CompressPicture(const char *photo, char *copy) {
    PhotoCopy(copy);
    return Answer("DMS_COMPRESS_PICTURE", Quote(photo));
}
// Deletes no file, as the box did not create the copy: its path was given by a command.
int32_t ReleaseCompressPicture(const char *copy, uint32_t reserved) {
    return Answer("DMS_RELEASE_COMPRESS_PICTURE", Quote(copy) + " " + Num(reserved));
}

// Accepts subscriptions to other services with no initial variables.
int32_t HandleSubscribe(const char *serviceId, DlnaParamsList *initial, uint32_t) {
    if (initial) initial->iParamCount = 0;
    return Answer("DMS_HANDLE_SUBSCRIBE", Quote(serviceId));
}

// Prints the action and its arguments and then refuses it with 1, whatever dms-fail says. A null
// in skips the loop and a null out is left alone.
int32_t ActionHandler(const char *action, const char *serviceType, DlnaParamsList *in, DlnaParamsList *out, uint32_t) {
    std::string args = Quote(action) + " " + Quote(serviceType);
    for (int i = 0; in && i < in->iParamCount; ++i)
        args += " " + std::string(in->ppcParam_name[i]) + "=" + Quote(in->ppcParamVal[i]);
    Answer("DMS_ACTION_HANDLER", args);
    // The box knows no actions beyond the server's own.
    if (out) out->iParamCount = 0;
    return 1;
}

// Each row pairs a slot type with its function as void *. The compiler therefore cannot see a
// wrong pairing or a signature that does not fit the slot; both have to be checked by hand.
void RegisterCallbacks() {
    const struct {
        DlnaDmsIndType type;
        void *function;
    } slots[] = {
        {DLNA_DMS_FILE_FILTER_IND, reinterpret_cast<void *>(&FileFilter)},
        {DLNA_DMS_ADD_CONTAINER_IND, reinterpret_cast<void *>(&AddContainer)},
        {DLNA_DMS_DELETE_CONTAINER_IND, reinterpret_cast<void *>(&DeleteContainer)},
        {DLNA_DMS_UPDATE_CONTAINER_IND, reinterpret_cast<void *>(&UpdateContainer)},
        {DLNA_DMS_UPDATE_ITEM_IND, reinterpret_cast<void *>(&UpdateItem)},
        {DLNA_DMS_OPEN_MEDIA_IND, reinterpret_cast<void *>(&OpenMedia)},
        {DLNA_DMS_READ_MEDIA_IND, reinterpret_cast<void *>(&ReadMedia)},
        {DLNA_DMS_SEEK_MEDIA_IND, reinterpret_cast<void *>(&SeekMedia)},
        {DLNA_DMS_CLOSE_MEDIA_IND, reinterpret_cast<void *>(&CloseMedia)},
        {DLNA_DMS_CREATE_SCHEDULE_RECORD_IND, reinterpret_cast<void *>(&CreateRecordSchedule)},
        {DLNA_DMS_DELETE_SCHEDULE_RECORD_IND, reinterpret_cast<void *>(&DeleteRecordSchedule)},
        {DLNA_DMS_BROWSE_SCHEDULE_RECORD_IND, reinterpret_cast<void *>(&BrowseRecordSchedule)},
        {DLNA_DMS_GET_DIR_CONNECTED_PORT_IND, reinterpret_cast<void *>(&GetDirConnectedPort)},
        {STREAM_OPEN_IND, reinterpret_cast<void *>(&StreamOpen)},
        {STREAM_READ_IND, reinterpret_cast<void *>(&StreamRead)},
        {STREAM_SEEK_IND, reinterpret_cast<void *>(&StreamSeek)},
        {STREAM_CLOSE_IND, reinterpret_cast<void *>(&StreamClose)},
        {DLNA_DMS_QUERY_TUNER_USABILITY_IND, reinterpret_cast<void *>(&QueryTunerUsability)},
        {DLNA_DMS_DIR_FILTER_IND, reinterpret_cast<void *>(&DirFilter)},
        {DLNA_DMS_GET_RECORD_SCHEDULE_CAPABILITIES_IND, reinterpret_cast<void *>(&GetRecordScheduleCapabilities)},
        {DLNA_DMS_GET_DISK_SPACE_IND, reinterpret_cast<void *>(&GetDiskSpace)},
        {DLNA_DMS_DISABLE_SCHEDULE_RECORD_IND, reinterpret_cast<void *>(&DisableRecordSchedule)},
        {DLNA_DMS_ENABLE_SCHEDULE_RECORD_IND, reinterpret_cast<void *>(&EnableRecordSchedule)},
        {DLNA_DMS_GET_COMPRESS_PICTURE_IND, reinterpret_cast<void *>(&GetCompressPicture)},
        {DLNA_DMS_COMPRESS_PICTURE_IND, reinterpret_cast<void *>(&CompressPicture)},
        {DLNA_DMS_RELEASE_COMPRESS_PICTURE_IND, reinterpret_cast<void *>(&ReleaseCompressPicture)},
        {DLNA_DMS_HANDLE_SUBSCRIBE_IND, reinterpret_cast<void *>(&HandleSubscribe)},
        {DLNA_DMS_ACTION_HANDLER_IND, reinterpret_cast<void *>(&ActionHandler)},
    };
    // Stops the build when the library gains a slot and the table does not. It compares counts
    // only, so a type entered twice in place of another would pass.
    static_assert(sizeof slots / sizeof slots[0] == DLNA_DMS_IND_TYPE_COUNT, "every server slot is registered");
    for (const auto &s : slots) DlnaApiRegisterDmsCallback(s.type, s.function);
}

// Shares each directory by its bytes and length. The result is printed for every one, and a
// directory that fails does not keep the following ones from being shared.
void ShareDirectories(const Options &options) {
    for (const std::string &dir : options.shares) {
        int ret = DlnaApiDmsAddSharedDir(reinterpret_cast<const uint8_t *>(dir.c_str()),
                                         static_cast<uint32_t>(dir.size()));
        PrintLine("SHARED " + Num(ret) + " " + Quote(dir.c_str()));
    }
}

// Gives 0 for an argument that is missing or not a number, so "dms-stream" without a size turns
// the streams off.
int Arg(const std::vector<std::string> &a, size_t i) { return i < a.size() ? std::atoi(a[i].c_str()) : 0; }

const Command kCommands[] = {
    {"dms-enable-share", "dms-enable-share 0|1",
     [](const std::vector<std::string> &a) { return DlnaApiDmsEnableShare(static_cast<uint32_t>(Arg(a, 0))); }},
    {"dms-schedules-changed", "dms-schedules-changed",
     [](const std::vector<std::string> &) { return DlnaApiDmsNotifyRecordScheduleChanged(); }},
    // dms-tuner STATUS ERROR: what the tuner query answers from now on.
    {"dms-tuner", "dms-tuner STATUS ERROR",
     [](const std::vector<std::string> &a) {
         // Both values change under one lock, so a query sees either the old pair or the new one.
         std::lock_guard<std::mutex> lock(g_box.mutex);
         g_box.tunerStatus = Arg(a, 0);
         g_box.tunerError = Arg(a, 1);
         return 0;
     }},
    // dms-fail SLOT (e.g. DMS_QUERY_TUNER_USABILITY) makes that slot fail; "dms-fail none" clears.
    {"dms-fail", "dms-fail SLOT|none",
     [](const std::vector<std::string> &a) {
         // Adds to the slots already failing; with no argument, as with "none", all of them work
         // again.
         std::lock_guard<std::mutex> lock(g_box.mutex);
         if (a.empty() || a[0] == "none")
             g_box.failing.clear();
         else
             g_box.failing.insert(a[0]);
         return 0;
     }},
    // dms-schedule-add TITLE CHANNEL START DURATION: a channel schedule of the box.
    {"dms-schedule-add", "dms-schedule-add TITLE CHANNEL START DURATION",
     [](const std::vector<std::string> &a) {
         // Checked before the list is locked or an id is used up, and before a[2] and a[3] are
         // read directly below.
         if (a.size() < 4) return 1000;
         std::lock_guard<std::mutex> lock(g_schedules.mutex);
         // cls, signal and object keep their default 0, which makes this a channel schedule.
         Schedule s;
         s.id = NewScheduleId();
         s.title = a[0];
         s.channel = Arg(a, 1);
         s.start = a[2];
         s.duration = a[3];
         g_schedules.list.push_back(s);
         // Prints at once so that the reader learns the id, which DMS_DELETE_SCHEDULE_RECORD needs
         // later.
         PrintSchedule(s);
         return 0;
     }},
    {"dms-schedules", "dms-schedules",
     [](const std::vector<std::string> &) {
         // Held over the whole loop, so the printed list is one consistent state. The lines have
         // the same form as the one from dms-schedule-add.
         std::lock_guard<std::mutex> lock(g_schedules.mutex);
         for (const Schedule &s : g_schedules.list) PrintSchedule(s);
         return 0;
     }},
    {"dms-record-caps", "dms-record-caps ALLOWPVR CONCURRENT QUOTA",
     [](const std::vector<std::string> &a) {
         std::lock_guard<std::mutex> lock(g_schedules.mutex);
         g_schedules.allowPvr = static_cast<uint32_t>(Arg(a, 0));
         g_schedules.concurrent = static_cast<uint32_t>(Arg(a, 1));
         // A fraction is allowed here, unlike in the whole numbers read by Arg; a missing quota
         // becomes 0.
         g_schedules.quota = a.size() > 2 ? std::strtof(a[2].c_str(), nullptr) : 0;
         return 0;
     }},
    {"dms-disk-space", "dms-disk-space TYPE TOTAL AVAILABLE",
     [](const std::vector<std::string> &a) {
         // All three numbers are replaced together, and those left out become 0 and do not keep
         // their earlier value.
         std::lock_guard<std::mutex> lock(g_schedules.mutex);
         g_schedules.diskType = static_cast<uint32_t>(Arg(a, 0));
         g_schedules.total = a.size() > 1 ? std::strtof(a[1].c_str(), nullptr) : 0;
         g_schedules.available = a.size() > 2 ? std::strtof(a[2].c_str(), nullptr) : 0;
         return 0;
     }},
    {"dms-stream", "dms-stream BYTES",
     [](const std::vector<std::string> &a) {
         // The size is one value for all streams. OpenMedia looks at it to decide whether to serve
         // at all, so a refusal ends with the first nonzero size.
         std::lock_guard<std::mutex> lock(g_served.mutex);
         g_served.streamBytes = static_cast<uint32_t>(Arg(a, 0));
         return 0;
     }},
    {"dms-photo-copy", "dms-photo-copy PATH|none",
     [](const std::vector<std::string> &a) {
         std::lock_guard<std::mutex> lock(g_served.mutex);
         // "none" and a missing argument are stored as an empty text, which PhotoCopy then writes
         // as an empty name.
         g_served.photoCopy = a.empty() || a[0] == "none" ? "" : a[0];
         return 0;
     }},
    {"dms-compress-size", "dms-compress-size BYTES",
     [](const std::vector<std::string> &a) { return DlnaApiSetConfig(DLNA_CONFIG_PHOTO_COMPRESS_SIZE, Arg(a, 0)); }},
    {nullptr, nullptr, nullptr},
};

// The third member is the hook that shares the directories once the server has started; the
// renderer role leaves it null.
const Role kServer{"server", RegisterCallbacks, ShareDirectories};
// Adds the role and then the commands during static initialisation. kServer stands above this line
// so that it is complete when its address is handed over.
const bool g_added = (AddRole(&kServer), AddCommands(kCommands), true);

}  // namespace

}  // namespace host
