// The host program's commands for the controller's typed calls to
// renderers: one command per call, ids and arguments on the line, the
// out-values printed as one "DMC-OUT <call> ..." line.
//
//   dmc-seturi ID URI [METADATA]      dmc-setnexturi ID URI [METADATA]
//   dmc-play ID [SPEED]  dmc-pause ID  dmc-stop ID
//   dmc-seek ID UNIT TYPE TARGET      (unit and data type as numbers)
//   dmc-position ID  dmc-transport ID  dmc-protocol ID  dmc-korvex ID  dmc-features ID
//   dmc-volume-set ID CHANNEL N  dmc-volume ID CHANNEL  dmc-mute-set ID CHANNEL N  dmc-mute ID CHANNEL
//   dmc-rotation ID N  dmc-pan ID H V  dmc-scale ID N  dmc-key ID KEYCODE
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "call_args.h"
#include "commands.h"
#include "dlna_api.h"
#include "output.h"

namespace host {

namespace {

using namespace call_args;

// Serves both dmc-seturi and dmc-setnexturi, which take the same arguments and differ in the
// library call alone. The texts stay in named locals until that call has returned, so a DlnaString
// that points into one of them remains valid.
int SetUri(const Args &a, bool next) {
    std::string uri = S(a, 1), meta = Rest(a, 2);
    DlnaString u = Counted(uri), m = Counted(meta);
    return next ? DlnaApiDmcSetNextAVTransportURI(U(a, 0), 0, &u, &m) : DlnaApiDmcSetAVTransportURI(U(a, 0), 0, &u, &m);
}

// Converts TARGET to all four forms first and then lets TYPE choose which one is sent. TARGET "90"
// becomes the text "90", the integers 90 and the float 90.0; a clock text such as "0:01:30" is
// useful as a string only, since strtol stops at the first colon and gives 0.
int Seek(const Args &a) {
    auto type = static_cast<DlnaSeekDataType>(U(a, 2));
    std::string text = S(a, 3);
    DlnaString s = Counted(text);
    int32_t i = static_cast<int32_t>(std::strtol(text.c_str(), nullptr, 10));
    uint32_t u = U(a, 3);
    float f = std::strtof(text.c_str(), nullptr);
    // The casts give every branch the common type void *. A type number outside the three named
    // here sends the float.
    void *target = type == DLNA_SEEK_DATA_TYPE_STRING ? static_cast<void *>(&s)
                   : type == DLNA_SEEK_DATA_TYPE_INT  ? static_cast<void *>(&i)
                   : type == DLNA_SEEK_DATA_TYPE_UINT ? static_cast<void *>(&u)
                                                      : static_cast<void *>(&f);
    // The type goes along with the untyped pointer because it tells the receiver how to read it;
    // the two must be chosen together. The pointer leads to a local of this function, valid until
    // the return.
    return DlnaApiDmcSeek(U(a, 0), 0, static_cast<DlnaSeekMode>(U(a, 1)), type, target);
}

int Position(const Args &a) {
    // Zeroed so that the Free loop below finds null texts when the call fills in nothing.
    DlnaTrackPositionInfo info{};
    int ret = DlnaApiDmcGetPositionInfo(U(a, 0), 0, &info);
    if (ret == 0)
        Out("position", std::to_string(info.ulTrack) + " " + Q(Text(info.stTrackDuration)) + " " +
                            Q(Text(info.stTrackURI)) + " " + Q(Text(info.stRelTime)) + " " + Q(Text(info.stAbsTime)) +
                            " " + std::to_string(info.iRelCount) + " " + Q(Text(info.stTrackMetaData)));
    // Outside the success test on purpose: texts that were filled in before a failure are released
    // as well. Text() has made its copies for the output line by now, so the order print, then
    // free must stay.
    for (DlnaString *s : {&info.stTrackDuration, &info.stTrackMetaData, &info.stTrackURI, &info.stRelTime,
                          &info.stAbsTime})
        Free(s);
    return ret;
}

// Prints its line whatever the call returned, unlike Position and Protocol. On a failure that
// writes nothing the line starts with "-2 -2", which shows that both numbers were left untouched.
int Transport(const Args &a) {
    int32_t state = -2, status = -2;
    DlnaString speed{nullptr, 0};
    int ret = DlnaApiDmcGetTransportInfo(U(a, 0), 0, &state, &status, &speed);
    Out("transport", std::to_string(state) + " " + std::to_string(status) + " " + Q(Text(speed)));
    Free(&speed);
    return ret;
}

// Both texts start as null and are freed on success and on failure, so a call that fills one of
// them and then fails leaks nothing here.
int Protocol(const Args &a) {
    DlnaString source{nullptr, 0}, sink{nullptr, 0};
    int ret = DlnaApiDmcGetProtocolInfo(U(a, 0), 0, &source, &sink);
    if (ret == 0) Out("protocol", Q(Text(source)) + " " + Q(Text(sink)));
    Free(&source);
    Free(&sink);
    return ret;
}

int Korvex(const Args &a) {
    DlnaString id{nullptr, 0};
    int ret = DlnaApiDmcGetKorvexId(U(a, 0), 0, &id);
    if (ret == 0) Out("korvex", Q(Text(id)));
    Free(&id);
    return ret;
}

// Walks the linked list through pstNext and joins the quoted names with single blanks. An entry
// without a name is skipped, and an empty list still prints a line when the call succeeds.
int Features(const Args &a) {
    DlnaCdsFeature *list = nullptr;
    int ret = DlnaApiDmcGetFeatureList(U(a, 0), &list);
    std::string names;
    for (DlnaCdsFeature *f = list; f; f = f->pstNext)
        if (f->pcName) names += (names.empty() ? "" : " ") + Q(f->pcName);
    if (ret == 0) Out("features", names);
    // Gives back the whole list at once. It must come after the loop, because the names are read
    // out of the list's own nodes.
    DlnaCDSFeatureFree(list);
    return ret;
}

// Volume and mute share one shape: a channel goes in and one unsigned number comes out. The flag
// picks both the library call and the word in the output line, so the two choices must agree.
int GetNumber(const Args &a, bool mute) {
    uint32_t value = 0;
    auto channel = static_cast<DlnaRcsChannel>(U(a, 1));
    int ret = mute ? DlnaApiDmcGetMute(U(a, 0), 0, channel, &value) : DlnaApiDmcGetVolume(U(a, 0), 0, channel, &value);
    if (ret == 0) Out(mute ? "mute" : "volume", std::to_string(value));
    return ret;
}

// The key code is taken from the rest of the line, not from one argument. The string is a local so
// that it outlives the call that receives its counted form.
int Key(const Args &a) {
    std::string key = Rest(a, 1);
    return DlnaApiDmcSetRemoteKey(U(a, 0), 0, Counted(key));
}

// Each row holds the name, the usage text and the handler, whose result is the library's return
// code. The handlers are plain functions or lambdas without captures. New rows go before the
// all-null row that closes the table.
const Command kCommands[] = {
    {"dmc-seturi", "dmc-seturi ID URI [METADATA]", [](const Args &a) { return SetUri(a, false); }},
    {"dmc-setnexturi", "dmc-setnexturi ID URI [METADATA]", [](const Args &a) { return SetUri(a, true); }},
    {"dmc-play", "dmc-play ID [SPEED]",
     [](const Args &a) {
         // Without a SPEED the text "1", normal speed, is sent, so "dmc-play 3" and "dmc-play 3 1"
         // make the same call.
         std::string speed = a.size() > 1 ? a[1] : "1";
         DlnaString s = Counted(speed);
         return DlnaApiDmcPlay(U(a, 0), 0, &s);
     }},
    {"dmc-pause", "dmc-pause ID", [](const Args &a) { return DlnaApiDmcPause(U(a, 0), 0); }},
    {"dmc-stop", "dmc-stop ID", [](const Args &a) { return DlnaApiDmcStop(U(a, 0), 0); }},
    {"dmc-seek", "dmc-seek ID UNIT TYPE TARGET", Seek},
    {"dmc-position", "dmc-position ID", Position},
    {"dmc-transport", "dmc-transport ID", Transport},
    {"dmc-protocol", "dmc-protocol ID", Protocol},
    {"dmc-korvex", "dmc-korvex ID", Korvex},
    {"dmc-features", "dmc-features ID", Features},
    {"dmc-volume-set", "dmc-volume-set ID CHANNEL N",
     [](const Args &a) { return DlnaApiDmcSetVolume(U(a, 0), 0, static_cast<DlnaRcsChannel>(U(a, 1)), U(a, 2)); }},
    {"dmc-volume", "dmc-volume ID CHANNEL", [](const Args &a) { return GetNumber(a, false); }},
    {"dmc-mute-set", "dmc-mute-set ID CHANNEL N",
     [](const Args &a) { return DlnaApiDmcSetMute(U(a, 0), 0, static_cast<DlnaRcsChannel>(U(a, 1)), U(a, 2)); }},
    {"dmc-mute", "dmc-mute ID CHANNEL", [](const Args &a) { return GetNumber(a, true); }},
    {"dmc-rotation", "dmc-rotation ID N", [](const Args &a) { return DlnaApiDmcSetRotation(U(a, 0), 0, U(a, 1)); }},
    {"dmc-pan", "dmc-pan ID H V",
     [](const Args &a) {
         // strtof gives 0 for a text that does not start with a number, so such an argument
         // arrives as a pan of 0.
         return DlnaApiDmcSetImageXYPan(U(a, 0), 0, std::strtof(S(a, 1).c_str(), nullptr),
                                        std::strtof(S(a, 2).c_str(), nullptr));
     }},
    {"dmc-scale", "dmc-scale ID N", [](const Args &a) { return DlnaApiDmcSetImageScaleType(U(a, 0), 0, U(a, 1)); }},
    {"dmc-key", "dmc-key ID KEYCODE", Key},
    {nullptr, nullptr, nullptr},
};

// The comma expression calls AddCommands while the program's static objects are set up; the value
// true merely initialises the variable. The order relative to the same line in other source files
// is not fixed, so nothing here may depend on their commands being present.
const bool g_added = (AddCommands(kCommands), true);

}  // namespace

}  // namespace host
