// The host program's server side: the 28 server slots answered by a
// simulated box (one tuner that is usable, no streams of its own, no record
// schedules), every call printed; the --share directories shared after the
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

struct Box {
    std::mutex mutex;
    int32_t tunerStatus = 1;  // usable
    int32_t tunerError = 0;
    std::set<std::string> failing;  // slots told to fail ("dms-fail")
};
Box g_box;

std::string Num(int64_t n) { return std::to_string(n); }

// Prints the call; ok when the slot answers success (0), unless told to fail.
int32_t Answer(const char *slot, const std::string &args, int32_t ok = 0, int32_t failure = 1) {
    PrintCallback(slot, args);
    std::lock_guard<std::mutex> lock(g_box.mutex);
    return g_box.failing.count(slot) ? failure : ok;
}

std::string Text(const DlnaString *s) {
    return s && s->pucBuf ? std::string(reinterpret_cast<const char *>(s->pucBuf), s->ulLen) : std::string();
}

int32_t FileFilter(const char *path) { return Answer("DMS_FILE_FILTER", Quote(path), 0, -1); }
// 0 skips a directory: scan every one.
int32_t DirFilter(const char *path) { return Answer("DMS_DIR_FILTER", Quote(path), 1, 0); }

int32_t AddContainer(const char *name, uint32_t) { return Answer("DMS_ADD_CONTAINER", Quote(name)); }
int32_t DeleteContainer(const char *name, uint32_t) { return Answer("DMS_DELETE_CONTAINER", Quote(name)); }
int32_t UpdateContainer(const char *name, const char *newName, uint32_t) {
    return Answer("DMS_UPDATE_CONTAINER", Quote(name) + " " + Quote(newName));
}
int32_t UpdateItem(const char *name, const uint32_t *ids, uint32_t count, int32_t inOut, uint32_t) {
    std::string list;
    for (uint32_t i = 0; ids && i < count; ++i) list += (i ? "," : "") + Num(ids[i]);
    return Answer("DMS_UPDATE_ITEM", Quote(name) + " " + Quote(list.c_str()) + " " + Num(inOut));
}

int32_t QueryTunerUsability(uint32_t instance, DlnaTVMediaInfo *query, int32_t *status, int32_t *error) {
    std::string args = Num(instance);
    if (query)
        args += " " + Num(query->ulMediaID) + " " + Num(query->ulMediaUriType) + " " + Num(query->ulStreamType) +
                " " + Num(query->ulSignalType);
    int32_t ret = Answer("DMS_QUERY_TUNER_USABILITY", args);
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
    std::mutex mutex;
    uint32_t streamBytes = 0;
    std::map<uint32_t, uint32_t> offsets;  // open streams: bytes sent
    std::string photoCopy;
};
Served g_served;

uint32_t ServeStreamBytes(uint32_t instance, char *buf, uint32_t length) {
    std::lock_guard<std::mutex> lock(g_served.mutex);
    auto it = g_served.offsets.find(instance);
    if (it == g_served.offsets.end()) return 0;
    uint32_t n = std::min(length, g_served.streamBytes - it->second);
    for (uint32_t i = 0; i < n; ++i) buf[i] = static_cast<char>('a' + (it->second + i) % 26);
    it->second += n;
    return n;
}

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
        std::lock_guard<std::mutex> lock(g_served.mutex);
        serve = g_served.streamBytes > 0;
        if (serve) g_served.offsets[instance] = 0;
    }
    return Answer("DMS_OPEN_MEDIA", args, serve ? 0 : 1);
}
int32_t ReadMedia(uint32_t instance, uint32_t media, uint32_t length, char *buf, uint32_t) {
    int32_t ret = Answer("DMS_READ_MEDIA", Num(instance) + " " + Num(media) + " " + Num(length), 0, -1);
    return ret < 0 ? ret : static_cast<int32_t>(ServeStreamBytes(instance, buf, length));
}
int32_t SeekMedia(uint32_t instance, uint32_t media, int64_t offset, int32_t origin, uint32_t) {
    return Answer("DMS_SEEK_MEDIA", Num(instance) + " " + Num(media) + " " + Num(offset) + " " + Num(origin), 0, -1);
}
int32_t CloseMedia(uint32_t instance, uint32_t media, uint32_t) {
    {
        std::lock_guard<std::mutex> lock(g_served.mutex);
        g_served.offsets.erase(instance);
    }
    return Answer("DMS_CLOSE_MEDIA", Num(instance) + " " + Num(media));
}
int32_t StreamOpen(uint32_t instance, DlnaStbStreamMediaInfo *, DlnaStbStreamSocketInfo *, uint32_t) {
    return Answer("STREAM_OPEN", Num(instance), 1);
}
int32_t StreamRead(uint32_t instance, uint32_t media, uint32_t) {
    return Answer("STREAM_READ", Num(instance) + " " + Num(media), 1);
}
int32_t StreamSeek(uint32_t instance, uint32_t media, uint32_t high, uint32_t low, int32_t origin, uint32_t) {
    int64_t offset = (static_cast<int64_t>(high) << 32) | low;
    return Answer("STREAM_SEEK", Num(instance) + " " + Num(media) + " " + Num(offset) + " " + Num(origin));
}
int32_t StreamClose(uint32_t instance, uint32_t media, uint32_t) {
    return Answer("STREAM_CLOSE", Num(instance) + " " + Num(media));
}

// No record schedules: the answers stay as the server zeroed them.
int32_t CreateRecordSchedule(uint32_t kind, void *, DlnaScheduleResponseInfo *, uint32_t) {
    return Answer("DMS_CREATE_SCHEDULE_RECORD", Num(kind));
}
int32_t DeleteRecordSchedule(uint32_t mode, void *, uint32_t) {
    return Answer("DMS_DELETE_SCHEDULE_RECORD", Num(mode));
}
int32_t BrowseRecordSchedule(DlnaString *filter, uint32_t start, uint32_t count, DlnaString *sort,
                             DlnaScheduleRecordItemInfo **items, uint32_t *returned, uint32_t *total, uint32_t) {
    if (items) *items = nullptr;
    if (returned) *returned = 0;
    if (total) *total = 0;
    return Answer("DMS_BROWSE_SCHEDULE_RECORD", Quote(Text(filter).c_str()) + " " + Num(start) + " " + Num(count) +
                                                    " " + Quote(Text(sort).c_str()));
}
int32_t GetRecordScheduleCapabilities(uint32_t *allowPvr, DlnaScheduleCapabilitiesInfo *, uint32_t) {
    if (allowPvr) *allowPvr = 0;
    return Answer("DMS_GET_RECORD_SCHEDULE_CAPABILITIES", "");
}
int32_t GetDiskSpace(DlnaDiskSpaceInfo *, uint32_t) { return Answer("DMS_GET_DISK_SPACE", ""); }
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
    PhotoCopy(copy);
    return Answer("DMS_GET_COMPRESS_PICTURE", Quote(photo));
}
int32_t CompressPicture(const char *photo, char *copy) {
    PhotoCopy(copy);
    return Answer("DMS_COMPRESS_PICTURE", Quote(photo));
}
int32_t ReleaseCompressPicture(const char *copy, uint32_t reserved) {
    return Answer("DMS_RELEASE_COMPRESS_PICTURE", Quote(copy) + " " + Num(reserved));
}

// Accepts subscriptions to other services with no initial variables.
int32_t HandleSubscribe(const char *serviceId, DlnaParamsList *initial, uint32_t) {
    if (initial) initial->iParamCount = 0;
    return Answer("DMS_HANDLE_SUBSCRIBE", Quote(serviceId));
}

int32_t ActionHandler(const char *action, const char *serviceType, DlnaParamsList *in, DlnaParamsList *out, uint32_t) {
    std::string args = Quote(action) + " " + Quote(serviceType);
    for (int i = 0; in && i < in->iParamCount; ++i)
        args += " " + std::string(in->ppcParam_name[i]) + "=" + Quote(in->ppcParamVal[i]);
    Answer("DMS_ACTION_HANDLER", args);
    // The box knows no actions beyond the server's own.
    if (out) out->iParamCount = 0;
    return 1;
}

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
    static_assert(sizeof slots / sizeof slots[0] == DLNA_DMS_IND_TYPE_COUNT, "every server slot is registered");
    for (const auto &s : slots) DlnaApiRegisterDmsCallback(s.type, s.function);
}

void ShareDirectories(const Options &options) {
    for (const std::string &dir : options.shares) {
        int ret = DlnaApiDmsAddSharedDir(reinterpret_cast<const uint8_t *>(dir.c_str()),
                                         static_cast<uint32_t>(dir.size()));
        PrintLine("SHARED " + Num(ret) + " " + Quote(dir.c_str()));
    }
}

int Arg(const std::vector<std::string> &a, size_t i) { return i < a.size() ? std::atoi(a[i].c_str()) : 0; }

const Command kCommands[] = {
    {"dms-enable-share", "dms-enable-share 0|1",
     [](const std::vector<std::string> &a) { return DlnaApiDmsEnableShare(static_cast<uint32_t>(Arg(a, 0))); }},
    {"dms-schedules-changed", "dms-schedules-changed",
     [](const std::vector<std::string> &) { return DlnaApiDmsNotifyRecordScheduleChanged(); }},
    // dms-tuner STATUS ERROR: what the tuner query answers from now on.
    {"dms-tuner", "dms-tuner STATUS ERROR",
     [](const std::vector<std::string> &a) {
         std::lock_guard<std::mutex> lock(g_box.mutex);
         g_box.tunerStatus = Arg(a, 0);
         g_box.tunerError = Arg(a, 1);
         return 0;
     }},
    // dms-fail SLOT (e.g. DMS_QUERY_TUNER_USABILITY) makes that slot fail; "dms-fail none" clears.
    {"dms-fail", "dms-fail SLOT|none",
     [](const std::vector<std::string> &a) {
         std::lock_guard<std::mutex> lock(g_box.mutex);
         if (a.empty() || a[0] == "none")
             g_box.failing.clear();
         else
             g_box.failing.insert(a[0]);
         return 0;
     }},
    {"dms-stream", "dms-stream BYTES",
     [](const std::vector<std::string> &a) {
         std::lock_guard<std::mutex> lock(g_served.mutex);
         g_served.streamBytes = static_cast<uint32_t>(Arg(a, 0));
         return 0;
     }},
    {"dms-photo-copy", "dms-photo-copy PATH|none",
     [](const std::vector<std::string> &a) {
         std::lock_guard<std::mutex> lock(g_served.mutex);
         g_served.photoCopy = a.empty() || a[0] == "none" ? "" : a[0];
         return 0;
     }},
    {"dms-compress-size", "dms-compress-size BYTES",
     [](const std::vector<std::string> &a) { return DlnaApiSetConfig(DLNA_CONFIG_PHOTO_COMPRESS_SIZE, Arg(a, 0)); }},
    {nullptr, nullptr, nullptr},
};

const Role kServer{"server", RegisterCallbacks, ShareDirectories};
const bool g_added = (AddRole(&kServer), AddCommands(kCommands), true);

}  // namespace

}  // namespace host
