// The host program's renderer side: a simulated player behind the 18
// renderer slots. It prints every call, keeps a position clock while it
// plays, and reports its own changes through the notification API.
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <set>
#include <string>

#include "commands.h"
#include "dlna_api.h"
#include "output.h"
#include "roles.h"

namespace host {

namespace {

// The simulated player.
struct Player {
    // Guards every field below. It is not recursive, so code that holds it must not call Answer,
    // which locks it too.
    std::mutex mutex;
    std::string uri, metadata;
    bool playing = false;
    // Counts only while playing is true; Play sets it again before each run.
    std::chrono::steady_clock::time_point startedAt{};
    int64_t positionMs = 0;      // position when last paused or seeked
    std::set<std::string> failing;  // slots told to fail (the "dmr-fail" command)
    std::set<int> unregistered;     // slots left empty at the next start ("dmr-skip")

    // Expects the caller to hold the mutex. The position is the stored base plus the time since
    // startedAt: a base of 30000 with playback started 5 seconds ago gives 35000. The steady clock
    // keeps a change of the system time from moving the position.
    int64_t NowMs() {
        if (!playing) return positionMs;
        auto run = std::chrono::steady_clock::now() - startedAt;
        return positionMs + std::chrono::duration_cast<std::chrono::milliseconds>(run).count();
    }
};
// Shared by the slots, which the library calls, and by the commands, so both sides go through its
// mutex.
Player g_player;

// The same length for every media: 600000 ms, which Clock shows as "0:10:00".
constexpr int64_t kTrackDurationMs = 10 * 60 * 1000;

// Prints the call and answers 0, or 1 when the slot was told to fail.
int32_t Answer(const char *slot, const std::string &args) {
    // Printed before the lock is taken, so output never waits inside it.
    PrintCallback(slot, args);
    std::lock_guard<std::mutex> lock(g_player.mutex);
    // The lock ends with this return. Callers change the player under a lock of their own
    // afterwards, and only if they got 0, so a slot told to fail leaves the player as it was.
    return g_player.failing.count(slot) ? 1 : 0;
}

// Copies by length and so does not need a closing zero in the input. Null gives an empty string.
std::string Text(const char *text, uint32_t length) { return text ? std::string(text, length) : std::string(); }
std::string Text(const DlnaString *s) {
    return s && s->pucBuf ? std::string(reinterpret_cast<const char *>(s->pucBuf), s->ulLen) : std::string();
}

// Writes H:MM:SS and drops the milliseconds: 3725000 ms is 3725 seconds and becomes "1:02:05".
// Hours have no leading zero and may grow beyond two digits.
std::string Clock(int64_t ms) {
    char buf[32];
    int64_t s = ms / 1000;
    std::snprintf(buf, sizeof buf, "%lld:%02lld:%02lld", static_cast<long long>(s / 3600),
                  static_cast<long long>(s / 60 % 60), static_cast<long long>(s % 60));
    return buf;
}

// Makes a malloc copy that passes to whoever receives the structure; nothing in this file frees
// it. The closing zero is copied but not counted in ulLen. If memory runs out, the result has a
// null buffer and length 0.
DlnaString HeapText(const std::string &text) {
    DlnaString out{};
    out.pucBuf = static_cast<unsigned char *>(std::malloc(text.size() + 1));
    if (!out.pucBuf) return out;
    std::memcpy(out.pucBuf, text.c_str(), text.size() + 1);
    out.ulLen = static_cast<uint32_t>(text.size());
    return out;
}

// New media always leave the player stopped at position 0, even if it was playing before; it needs
// a DMR_PLAY to run again.
int32_t SetMediaUri(uint32_t instance, const char *uri, uint32_t uriLen, uint32_t, const char *meta, uint32_t metaLen,
                    uint32_t) {
    // Copied once and used twice, for the printed line and for the player's state.
    std::string u = Text(uri, uriLen), m = Text(meta, metaLen);
    int32_t ret = Answer("DMR_SET_MEDIA_URI", std::to_string(instance) + " " + Quote(u.c_str()) + " " + Quote(m.c_str()));
    if (ret == 0) {
        std::lock_guard<std::mutex> lock(g_player.mutex);
        g_player.uri = u;
        g_player.metadata = m;
        g_player.playing = false;
        g_player.positionMs = 0;
    }
    return ret;
}

// Starts the clock from the stored position, so playing after a pause resumes there and playing
// after a stop begins at 0. The speed is printed but does not change the rate of the clock.
int32_t Play(uint32_t instance, const char *speed, uint32_t speedLen, uint32_t) {
    int32_t ret = Answer("DMR_PLAY", std::to_string(instance) + " " + Quote(Text(speed, speedLen).c_str()));
    if (ret == 0) {
        std::lock_guard<std::mutex> lock(g_player.mutex);
        // A second play during playback must not touch startedAt: positionMs holds the base of the
        // run alone, so 20 seconds already played would vanish from the position.
        if (!g_player.playing) {
            g_player.playing = true;
            g_player.startedAt = std::chrono::steady_clock::now();
        }
    }
    return ret;
}

// Shared end of Pause and Stop: pause keeps the current position, stop goes back to 0.
void Halt(bool rewind) {
    std::lock_guard<std::mutex> lock(g_player.mutex);
    // Must come before playing is cleared, because NowMs adds the running time only while it is
    // set. With a base of 0 and 12 seconds played, the right order stores 12000; the other order
    // would store 0.
    g_player.positionMs = rewind ? 0 : g_player.NowMs();
    g_player.playing = false;
}

// Called while already paused, it changes nothing, since NowMs then returns the stored position.
int32_t Pause(uint32_t instance, uint32_t) {
    int32_t ret = Answer("DMR_PAUSE", std::to_string(instance));
    if (ret == 0) Halt(false);
    return ret;
}

int32_t Stop(uint32_t instance, uint32_t) {
    int32_t ret = Answer("DMR_STOP", std::to_string(instance));
    if (ret == 0) Halt(true);
    return ret;
}

// The type decides which member of the target may be read. A null target or an unlisted type gives
// an empty text; a float prints with six decimals, so 1.5 becomes "1.500000".
std::string TargetText(DlnaSeekDataType type, const DlnaSeekTarget *target) {
    if (!target) return "";
    switch (type) {
    case DLNA_SEEK_DATA_TYPE_STRING: return Quote(Text(&target->stText).c_str());
    case DLNA_SEEK_DATA_TYPE_INT: return std::to_string(target->iValue);
    case DLNA_SEEK_DATA_TYPE_UINT: return std::to_string(target->ulValue);
    case DLNA_SEEK_DATA_TYPE_FLOAT: return std::to_string(target->fValue);
    }
    return "";
}

// "H:MM:SS" (fractions ignored) in milliseconds, or -1.
int64_t ParseClock(const std::string &text) {
    unsigned h = 0, m = 0, s = 0;
    // All three numbers are required, so "1:30" gives -1, and so does "0:75:00". Reading stops
    // after the seconds, so "0:01:30.500" counts as 90000 ms.
    if (std::sscanf(text.c_str(), "%u:%u:%u", &h, &m, &s) != 3 || m > 59 || s > 59) return -1;
    // The hours are widened first so that the whole sum is worked out in 64 bits.
    return (static_cast<int64_t>(h) * 3600 + m * 60 + s) * 1000;
}

// Prints every seek, but moves the clock only for a time given as a string. Other units, such as a
// track number, are answered without a change of position.
int32_t Seek(uint32_t instance, DlnaSeekMode mode, DlnaSeekDataType type, const DlnaSeekTarget *target, uint32_t) {
    int32_t ret = Answer("DMR_SEEK", std::to_string(instance) + " " + std::to_string(mode) + " " +
                                         std::to_string(type) + " " + TargetText(type, target));
    if (ret == 0 && type == DLNA_SEEK_DATA_TYPE_STRING &&
        (mode == DLNA_SEEK_MODE_REL_TIME || mode == DLNA_SEEK_MODE_ABS_TIME)) {
        int64_t ms = ParseClock(Text(&target->stText));
        // A text that is not a clock time leaves the position alone; the answer to the library
        // stays 0.
        if (ms >= 0) {
            std::lock_guard<std::mutex> lock(g_player.mutex);
            g_player.positionMs = ms;
            // The run has to start again with the new base. After 20 seconds of playing, a seek to
            // 90 seconds would otherwise report 110. While paused the value has no effect, as Play
            // sets it again.
            g_player.startedAt = std::chrono::steady_clock::now();
        }
    }
    return ret;
}

// Answers from the simulated state: with no URI set it reports track 0 and a zero duration,
// otherwise track 1 with the fixed length.
int32_t GetPositionInfo(uint32_t instance, DlnaTrackPositionInfo *info, uint32_t) {
    int32_t ret = Answer("DMR_GET_POSITION_INFO", std::to_string(instance));
    if (ret != 0 || !info) return ret;
    // Held while all fields are filled, so the URI, metadata and position belong to the same
    // moment of the player's state.
    std::lock_guard<std::mutex> lock(g_player.mutex);
    info->ulTrack = g_player.uri.empty() ? 0 : 1;
    info->stTrackDuration = HeapText(g_player.uri.empty() ? "0:00:00" : Clock(kTrackDurationMs));
    info->stTrackURI = HeapText(g_player.uri);
    info->stTrackMetaData = HeapText(g_player.metadata);
    // Relative and absolute time are the same here, as there is just one track. Each field gets
    // its own allocation, because the receiver may free them one by one.
    info->stRelTime = HeapText(Clock(g_player.NowMs()));
    info->stAbsTime = HeapText(Clock(g_player.NowMs()));
    return 0;
}

// The player keeps no volume of its own, nor a mute state: these slots print what arrived. A
// change that starts on the renderer's side is reported with dmr-volume or dmr-mute.
int32_t SetVolume(uint32_t instance, DlnaRcsChannel channel, uint32_t volume, uint32_t) {
    return Answer("DMR_SET_VOLUME", std::to_string(instance) + " " + std::to_string(channel) + " " +
                                        std::to_string(volume));
}

int32_t SetMute(uint32_t instance, DlnaRcsChannel channel, int32_t mute, uint32_t) {
    return Answer("DMR_SET_MUTE", std::to_string(instance) + " " + std::to_string(channel) + " " + std::to_string(mute));
}

// Prints the next URI without storing it, so DMR_NEXT and the end of the track do not switch to
// it.
int32_t SetNextMediaUri(uint32_t instance, const DlnaString *uri, uint32_t, const DlnaString *meta, uint32_t) {
    return Answer("DMR_SET_NEXT_MEDIA_URI",
                  std::to_string(instance) + " " + Quote(Text(uri).c_str()) + " " + Quote(Text(meta).c_str()));
}

int32_t Next(uint32_t instance, uint32_t) { return Answer("DMR_NEXT", std::to_string(instance)); }
int32_t Previous(uint32_t instance, uint32_t) { return Answer("DMR_PREVIOUS", std::to_string(instance)); }

int32_t SetPlayMode(uint32_t instance, const DlnaString *mode, uint32_t) {
    return Answer("DMR_SET_PLAY_MODE", std::to_string(instance) + " " + Quote(Text(mode).c_str()));
}

// std::to_string writes floats with six decimals, so 0.5 appears as "0.500000" in the output.
int32_t SetImageXYPan(uint32_t instance, float x, float y, uint32_t) {
    return Answer("DMR_SET_IMAGE_XY_PAN", std::to_string(instance) + " " + std::to_string(x) + " " + std::to_string(y));
}

int32_t SetRotation(uint32_t instance, int32_t rotation, uint32_t) {
    return Answer("DMR_SET_ROTATION", std::to_string(instance) + " " + std::to_string(rotation));
}

int32_t SetImageScale(uint32_t instance, int32_t scale, uint32_t) {
    return Answer("DMR_SET_IMAGE_SCALE", std::to_string(instance) + " " + std::to_string(scale));
}

int32_t SetRemoteKey(uint32_t instance, const char *key, uint32_t) {
    return Answer("DMR_SET_REMOTE_KEY", std::to_string(instance) + " " + Quote(key));
}

// Accepts subscriptions to the vendor services with no initial variables.
int32_t HandleSubscribe(const char *serviceId, DlnaParamsList *initial, uint32_t) {
    int32_t ret = Answer("DMR_HANDLE_SUBSCRIBE", Quote(serviceId));
    if (initial) initial->iParamCount = 0;
    return ret;
}

// Prints an unknown action with its arguments as NAME="value" style pairs and refuses it. The
// result of Answer is not used, so dmr-fail makes no difference to this slot.
int32_t ActionHandler(const char *action, const char *serviceType, DlnaParamsList *in, DlnaParamsList *out, uint32_t) {
    std::string args = Quote(action) + " " + Quote(serviceType);
    for (int i = 0; in && i < in->iParamCount; ++i)
        args += " " + std::string(in->ppcParam_name[i]) + "=" + Quote(in->ppcParamVal[i]);
    Answer("DMR_ACTION_HANDLER", args);
    // The simulated player knows no actions beyond the renderer's own.
    if (out) out->iParamCount = 0;
    return 1;
}

// Pairs each slot type with its function. The functions travel as void *, so the compiler cannot
// check their parameters against what the library passes; a changed signature has to be matched by
// hand.
void RegisterCallbacks() {
    struct Slot {
        DlnaDmrIndType type;
        void *function;
    } slots[] = {
        {DLNA_DMR_SET_MEDIA_URI_IND, reinterpret_cast<void *>(&SetMediaUri)},
        {DLNA_DMR_PLAY_IND, reinterpret_cast<void *>(&Play)},
        {DLNA_DMR_PAUSE_IND, reinterpret_cast<void *>(&Pause)},
        {DLNA_DMR_STOP_IND, reinterpret_cast<void *>(&Stop)},
        {DLNA_DMR_SEEK_IND, reinterpret_cast<void *>(&Seek)},
        {DLNA_DMR_GET_POSITION_INFO_IND, reinterpret_cast<void *>(&GetPositionInfo)},
        {DLNA_DMR_SET_VOLUME_IND, reinterpret_cast<void *>(&SetVolume)},
        {DLNA_DMR_SET_MUTE_IND, reinterpret_cast<void *>(&SetMute)},
        {DLNA_DMR_SET_NEXT_MEDIA_URI_IND, reinterpret_cast<void *>(&SetNextMediaUri)},
        {DLNA_DMR_NEXT_IND, reinterpret_cast<void *>(&Next)},
        {DLNA_DMR_PREVIOUS_IND, reinterpret_cast<void *>(&Previous)},
        {DLNA_DMR_SET_PLAY_MODE_IND, reinterpret_cast<void *>(&SetPlayMode)},
        {DLNA_DMR_SET_IMAGE_XY_PAN_IND, reinterpret_cast<void *>(&SetImageXYPan)},
        {DLNA_DMR_SET_ROTATION_IND, reinterpret_cast<void *>(&SetRotation)},
        {DLNA_DMR_SET_IMAGE_SCALE_IND, reinterpret_cast<void *>(&SetImageScale)},
        {DLNA_DMR_SET_REMOTE_KEY_IND, reinterpret_cast<void *>(&SetRemoteKey)},
        {DLNA_DMR_HANDLE_SUBSCRIBE_IND, reinterpret_cast<void *>(&HandleSubscribe)},
        {DLNA_DMR_ACTION_HANDLER_IND, reinterpret_cast<void *>(&ActionHandler)},
    };
    // No lock of ours across the library call: the library calls the slots
    // with its own locks held.
    std::set<int> skipped;
    {
        std::lock_guard<std::mutex> lock(g_player.mutex);
        // A copy is taken under the lock and used after it is released, so a callback that arrives
        // during registration can lock the player.
        skipped = g_player.unregistered;
    }
    for (const Slot &s : slots)
        if (!skipped.count(s.type)) DlnaApiRegisterDmrCallback(s.type, s.function);
}

// A missing argument counts as 0, and so does one that is not a number, because atoi returns 0 for
// it.
int Arg(const std::vector<std::string> &a, size_t i) { return i < a.size() ? std::atoi(a[i].c_str()) : 0; }

const Command kCommands[] = {
    // dmr-fail SLOT (e.g. DMR_PLAY) makes that slot answer failure; "dmr-fail none" clears.
    {"dmr-fail", "dmr-fail SLOT|none",
     [](const std::vector<std::string> &a) {
         // Names add up: two dmr-fail commands make two slots fail. The name must match the one
         // printed for the call exactly, and an unknown name is stored without effect.
         std::lock_guard<std::mutex> lock(g_player.mutex);
         if (a.empty() || a[0] == "none")
             g_player.failing.clear();
         else
             g_player.failing.insert(a[0]);
         return 0;
     }},
    // dmr-skip TYPE... leaves those slots empty from the next renderer start on.
    {"dmr-skip", "dmr-skip TYPE...",
     [](const std::vector<std::string> &a) {
         // TYPE is the number of a slot type. The set only grows, and it is read in
         // RegisterCallbacks, so slots that are already registered stay in place until then.
         std::lock_guard<std::mutex> lock(g_player.mutex);
         for (const std::string &t : a) g_player.unregistered.insert(std::atoi(t.c_str()));
         return 0;
     }},
    {"dmr-state", "dmr-state CODE",
     [](const std::vector<std::string> &a) {
         // Reports a state for instance 0 without touching the simulated player: its clock goes on
         // or stays still as before.
         return DlnaApiDmrSetMediaState(0, static_cast<uint32_t>(Arg(a, 0)));
     }},
    {"dmr-volume", "dmr-volume CHANNEL VOLUME",
     [](const std::vector<std::string> &a) {
         return DlnaApiDmrNotifyVolume(0, static_cast<uint32_t>(Arg(a, 0)), Arg(a, 1));
     }},
    {"dmr-mute", "dmr-mute CHANNEL MUTE",
     [](const std::vector<std::string> &a) {
         return DlnaApiDmrNotifyMute(0, static_cast<uint32_t>(Arg(a, 0)), Arg(a, 1));
     }},
    {"dmr-korvex", "dmr-korvex TEXT",
     [](const std::vector<std::string> &a) { return DlnaApiDmrSetKorvexId(a.empty() ? "" : a[0].c_str()); }},
    {nullptr, nullptr, nullptr},
};

// The role's name, its registration function and a third hook that the renderer does not need; the
// server role uses that place for ShareDirectories.
const Role kRenderer{"renderer", RegisterCallbacks, nullptr};
// kRenderer is passed by address and therefore has to be a static object, defined above this line
// so that it is initialised first.
const bool g_added = (AddRole(&kRenderer), AddCommands(kCommands), true);

}  // namespace

}  // namespace host
