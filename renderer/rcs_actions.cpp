// RenderingControl volume, mute and presets. The renderer keeps one volume
// and one mute for all channels; an event names the channel of the last
// change of each.
#include <cstring>
#include <string>

#include "core/convert.h"
#include "core/xml_readers.h"
#include "renderer/dmr_action_common.h"
#include "renderer/dmr_guard.h"
#include "renderer/dmr_handle.h"
#include "renderer/rcs_handlers.h"

namespace {

constexpr int32_t kRcsInvalidInstanceId = 702;
const char kPresetNameList[] = "FactoryDefaults,InstallationDefaults";

int32_t OutOfRange(DlnaActionInfo *info) { return DlnaDmrFail(info, 601, "Argument Value Out of Range"); }

// InstanceID and Channel, the checks of the four volume and mute actions.
bool ReadChannel(DlnaActionInfo *info, DlnaRcsChannel *channel, std::string *name) {
    // On false the callers just return 1 and add no error of their own. *channel and *name are
    // written only when both checks have passed.
    if (!DlnaDmrCheckInstanceId(info, kRcsInvalidInstanceId))
        return false;
    DlnaMallocText text = DlnaDmrGetArg(info, "Channel");
    if (!text) {
        DlnaDmrFail(info, 402, "Invalid Args");
        return false;
    }
    // The lookup goes by exact name; a negative number means that no known channel is called that.
    int32_t number = DlnaDmrGetChannel(text.get());
    if (number < 0) {
        DlnaDmrFail(info, 703, "Invalid Channel");
        return false;
    }
    *channel = static_cast<DlnaRcsChannel>(number);
    *name = text.get();
    return true;
}

// DesiredMute: 0 or 1, or one of the boolean words; -1 for anything else.
int32_t MuteValue(const char *text) {
    // A number decides at once: "1" gives 1 and "2" gives -1. Only text that yields
    // kDlnaInvalidSInt goes on to the words, which are compared with case, so "True" gives -1.
    int32_t number = DlnaConvAscToSInt(text);
    if (number != kDlnaInvalidSInt)
        return number == 0 || number == 1 ? number : -1;
    if (std::strcmp(text, "true") == 0 || std::strcmp(text, "yes") == 0)
        return 1;
    if (std::strcmp(text, "false") == 0 || std::strcmp(text, "no") == 0)
        return 0;
    return -1;
}

// GetVolume and GetMute: the one stored value, whatever channel was asked.
int32_t AnswerStored(DlnaActionInfo *info, int32_t DlnaDmrHdl::*field, const char *outName) {
    // field selects the member of DlnaDmrHdl to answer with, so both getters share the checks. The
    // channel is read only to refuse a bad one.
    DlnaRcsChannel channel;
    std::string name;
    if (!ReadChannel(info, &channel, &name))
        return 1;
    int32_t stored;
    {
        // The lock covers just the copy; the response is built from the local value.
        std::lock_guard<std::recursive_mutex> lock(gDmrDataMutex);
        stored = gstDlnaDmrHdl.*field;
    }
    std::string text = std::to_string(stored);
    return DlnaDmrAddArgs(info, {{outName, text.c_str()}}) ? 0 : 1;
}

int32_t DlnaDmrRcsGetVolume(DlnaActionInfo *info) { return AnswerStored(info, &DlnaDmrHdl::iVolume, "CurrentVolume"); }

int32_t DlnaDmrRcsGetMute(DlnaActionInfo *info) { return AnswerStored(info, &DlnaDmrHdl::iMute, "CurrentMute"); }

// The order matters: arguments are checked first, then the response is started, then the player is
// asked, and only a change it accepted is stored and marked for the event.
int32_t DlnaDmrRcsSetVolume(DlnaActionInfo *info) {
    DlnaRcsChannel channel;
    std::string name;
    if (!ReadChannel(info, &channel, &name))
        return 1;
    uint32_t volume = DlnaGetUInt(info->pstActionRequest, "DesiredVolume");  // all ones when missing
    // The value is unsigned, so one comparison covers the range 0 to 100. A missing argument
    // arrives as 4294967295 and is refused here too.
    if (volume > 100)
        return OutOfRange(info);
    if (!DlnaDmrStartEmptyResponse(info))
        return 1;
    // The slot is loaded once, so the pointer that is tested is also the one that is called, even
    // if the slot changes in between.
    auto fn = gstDlnaDmrIndHdl.pFnDlnaDmrSetVolume.load();
    if (!fn)
        return 0;  // nobody to turn the volume: nothing changed
    // Called without gDmrDataMutex held by this handler, so a slow player does not keep the event
    // job waiting for the lock.
    if (fn(0, channel, volume, 0) != 0)
        return DlnaDmrFail(info, 500, "Internal Server Error");
    // Value, channel name and mask bit change under one lock. The event job, which holds the same
    // mutex, therefore never sends a new volume with the old channel.
    std::lock_guard<std::recursive_mutex> lock(gDmrDataMutex);
    gstDlnaDmrHdl.iVolume = static_cast<int32_t>(volume);
    g_strDlnaDmrVolumeChannel = name;
    // Nothing is sent from here: the bit stays set until the next timer run or player report sends
    // it. Two quick changes, say 20 then 30, may go out as one event with 30.
    gstDlnaDmrHdl.ulRcsChangeMask |= kRcsVolume;
    return 0;
}

// Same sequence as SetVolume, with the text of DesiredMute turned into 0 or 1 first.
int32_t DlnaDmrRcsSetMute(DlnaActionInfo *info) {
    DlnaRcsChannel channel;
    std::string name;
    if (!ReadChannel(info, &channel, &name))
        return 1;
    DlnaMallocText desired = DlnaDmrGetArg(info, "DesiredMute");
    if (!desired)
        return DlnaDmrFail(info, 402, "Invalid Args");
    int32_t mute = MuteValue(desired.get());
    // MuteValue gives -1 for anything it does not understand, so an unknown word is answered with
    // 601, a missing argument with 402.
    if (mute < 0)
        return OutOfRange(info);
    if (!DlnaDmrStartEmptyResponse(info))
        return 1;
    auto fn = gstDlnaDmrIndHdl.pFnDlnaDmrSetMute.load();
    if (!fn)
        return 0;
    if (fn(0, channel, mute, 0) != 0)
        return DlnaDmrFail(info, 500, "Internal Server Error");
    std::lock_guard<std::recursive_mutex> lock(gDmrDataMutex);
    // Reached only after the player accepted the change; a refusal leaves value, channel and mask
    // as they were.
    gstDlnaDmrHdl.iMute = mute;
    g_strDlnaDmrMuteChannel = name;
    gstDlnaDmrHdl.ulRcsChangeMask |= kRcsMute;
    return 0;
}

int32_t DlnaDmrRcsListPresets(DlnaActionInfo *info) {
    if (!DlnaDmrCheckInstanceId(info, kRcsInvalidInstanceId))
        return 1;
    return DlnaDmrAddArgs(info, {{"CurrentPresetNameList", kPresetNameList}}) ? 0 : 1;
}

int32_t DlnaDmrRcsSelectPreset(DlnaActionInfo *info) {
    if (!DlnaDmrCheckInstanceId(info, kRcsInvalidInstanceId))
        return 1;
    DlnaMallocText name = DlnaDmrGetArg(info, "PresetName");
    if (!name)
        return DlnaDmrFail(info, 402, "Invalid Args");
    // Set by both accepted names; any other name returns before it is used.
    uint32_t preset;
    if (std::strcmp(name.get(), "FactoryDefaults") == 0)
        preset = kPresetFactoryDefaults;
    else if (std::strcmp(name.get(), "InstallationDefaults") == 0)
        preset = kPresetInstallationDefaults;
    else
        return DlnaDmrFail(info, 701, "Invalid Name");
    // The name is settled before the response is started, so an unknown preset changes no state.
    if (!DlnaDmrStartEmptyResponse(info))
        return 1;
    // A preset is only evented: the player's volume and mute stay.
    std::lock_guard<std::recursive_mutex> lock(gDmrDataMutex);
    gstDlnaDmrHdl.ulPresetName = preset;
    gstDlnaDmrHdl.ulRcsChangeMask |= kRcsPreset;
    return 0;
}

}  // namespace

// The row of null pointers ends the table, so new actions go above it.
const DlnaActionFnTblRow gDlnaDmrRcsActionFnTbl[] = {
    {"GetMute", DlnaDmrGuarded<DlnaDmrRcsGetMute>},
    {"SetMute", DlnaDmrGuarded<DlnaDmrRcsSetMute>},
    {"GetVolume", DlnaDmrGuarded<DlnaDmrRcsGetVolume>},
    {"SetVolume", DlnaDmrGuarded<DlnaDmrRcsSetVolume>},
    {"ListPresets", DlnaDmrGuarded<DlnaDmrRcsListPresets>},
    {"SelectPreset", DlnaDmrGuarded<DlnaDmrRcsSelectPreset>},
    {"SetTransforms", DlnaDmrGuarded<DlnaDmrRcsSetTransforms>},
    {nullptr, nullptr},
};

// Compares with the name of each channel in turn, case included, and returns the first match; null
// or an unknown name gives -1.
extern "C" int32_t DlnaDmrGetChannel(const char *pcChannel) {
    if (!pcChannel)
        return -1;
    // Runs from B to T inclusive and so relies on the channel constants being consecutive. Each
    // name is an allocated text that its owner frees at the end of the pass; a null one is
    // skipped.
    for (int32_t channel = DLNA_RCS_CHANNEL_B; channel <= DLNA_RCS_CHANNEL_T; ++channel) {
        DlnaMallocText name(DlnaGetChannelString(channel));
        if (name && std::strcmp(name.get(), pcChannel) == 0)
            return channel;
    }
    return -1;
}

extern "C" int32_t DlnaDmrIsValidChannel(const char *pcChannel) { return DlnaDmrGetChannel(pcChannel) >= 0 ? 1 : 0; }
