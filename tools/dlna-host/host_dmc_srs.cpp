// The host program's commands for the controller's ScheduledRecording
// calls, out-values printed as one "DMC-OUT <call> ..." line.
//
//   dmc-srs-create ID 0 TITLE SIGNAL CHANNEL START DURATION
//   dmc-srs-create ID 1 TITLE CDSOBJECTID      dmc-srs-create ID 2 DESCRIPTOR
//   dmc-srs-browse ID [START COUNT]   dmc-srs-caps ID   dmc-srs-disk ID
//   dmc-srs-enable ID SCHEDULEID   dmc-srs-disable ID SCHEDULEID   dmc-srs-delete ID SCHEDULEID
//   dmc-srs-delete-by ID STATES TYPES     (comma-separated; "-" for none)
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "call_args.h"
#include "commands.h"
#include "dlna_api.h"
#include "output.h"

namespace host {

namespace {

using namespace call_args;

// Cuts at commas: "1,,2" gives "1", "" and "2", while a comma at the very end adds no empty piece.
// Both "-" and an empty text give an empty list; the dash exists so that the first of two lists
// can be left out on the command line.
std::vector<std::string> Split(const std::string &text) {
    std::vector<std::string> out;
    if (text == "-") return out;
    std::stringstream in(text);
    for (std::string piece; std::getline(in, piece, ',');) out.push_back(piece);
    return out;
}
// %g keeps six significant digits and drops trailing zeros: 1536.5 prints as "1536.5", -1 as "-1"
// and 1234567 as "1.23457e+06".
std::string Float(float f) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%g", static_cast<double>(f));
    return buf;
}

// Builds all three record forms from the same arguments and sends the one that kind selects. The
// fourth argument is a signal type for kind 0 and an object id for kind 1; the third is the title
// for both, but the descriptor for kind 2.
int Create(const Args &a) {
    uint32_t kind = U(a, 1);
    std::string title = S(a, 2), start = S(a, 5), duration = S(a, 6);
    DlnaChannelScheduleRecordInfo channel{Counted(title), U(a, 3), static_cast<int32_t>(U(a, 4)), Counted(start),
                                          Counted(duration)};
    DlnaEPGScheduleRecordInfo epg{Counted(title), static_cast<int32_t>(U(a, 3))};
    DlnaPVRScheduleRecordInfo pvr{Counted(title)};
    // The receiver gets an untyped pointer and has to rely on kind to read it, so this choice and
    // the kind passed below must match. Any kind other than 0 and 1 sends the descriptor form.
    const void *record = kind == 0 ? static_cast<const void *>(&channel)
                         : kind == 1 ? static_cast<const void *>(&epg)
                                     : static_cast<const void *>(&pvr);
    DlnaString id{nullptr, 0};
    int ret = DlnaApiDmcCreateRecordSchedule(U(a, 0), kind, record, &id);
    if (ret == 0) Out("srs-create", Quote(Text(id).c_str()));
    // The buffer is null if the call wrote nothing, and std::free accepts null, so no test of ret
    // is needed.
    std::free(id.pucBuf);
    return ret;
}

// Turns two comma lists into the arrays that the delete call expects. "1,2 -" gives the states 1
// and 2 with a count of 2, and no types with a count of 0.
int DeleteBy(const Args &a) {
    std::vector<int32_t> states;
    for (const std::string &s : Split(S(a, 1))) states.push_back(static_cast<int32_t>(std::strtol(s.c_str(), nullptr, 10)));
    std::vector<std::string> typeTexts = Split(S(a, 2));
    std::vector<DlnaString> types;
    // Loops by reference so that Counted sees the strings stored in typeTexts and not a copy that
    // ends with the loop pass. typeTexts must not change after this.
    for (std::string &t : typeTexts) types.push_back(Counted(t));
    // Built after both vectors are complete, since a later push_back could move their storage and
    // leave these pointers behind.
    DlnaScheduleDelInfo info{states.data(), static_cast<uint32_t>(states.size()), types.data(),
                             static_cast<uint32_t>(types.size())};
    // Mode 1 announces a DlnaScheduleDelInfo; dmc-srs-delete uses mode 0 with a single id text.
    return DlnaApiDmcDeleteRecordSchedule(U(a, 0), 1, &info);
}

// Works for library calls of the form device id plus schedule id, here enable and disable. Delete
// has an extra mode parameter and so needs its own handler.
int IdCall(const Args &a, int32_t (*call)(uint32_t, DlnaString *)) {
    std::string id = S(a, 1);
    DlnaString s = Counted(id);
    return call(U(a, 0), &s);
}

const Command kCommands[] = {
    {"dmc-srs-create", "dmc-srs-create ID KIND ...", Create},
    {"dmc-srs-browse", "dmc-srs-browse ID [START COUNT]",
     [](const Args &a) {
         std::string filter = "*", sort;
         DlnaString f = Counted(filter), s = Counted(sort), result{nullptr, 0};
         uint32_t returned = 0, total = 0;
         int ret = DlnaApiDmcBrowseRecordSchedules(U(a, 0), &f, U(a, 1), U(a, 2), &s, &result, &returned, &total);
         if (ret == 0)
             Out("srs-browse", std::to_string(returned) + " " + std::to_string(total) + " " + Quote(Text(result).c_str()));
         std::free(result.pucBuf);
         return ret;
     }},
    {"dmc-srs-caps", "dmc-srs-caps ID",
     [](const Args &a) {
         // The start values make an untouched result visible: a call that succeeds without writing
         // anything prints "99 77 -1".
         uint32_t allow = 99;
         DlnaScheduleCapabilitiesInfo caps{77, -1.0f};
         int ret = DlnaApiDmcGetRecordScheduleCapabilities(U(a, 0), &allow, &caps);
         if (ret == 0)
             Out("srs-caps", std::to_string(allow) + " " + std::to_string(caps.ulAllowConcurrent) + " " +
                                 Float(caps.fDiskQuta));
         return ret;
     }},
    {"dmc-srs-disk", "dmc-srs-disk ID",
     [](const Args &a) {
         DlnaDiskSpaceInfo space{};
         int ret = DlnaApiDmcGetDiskSpace(U(a, 0), &space);
         if (ret == 0)
             Out("srs-disk", std::to_string(space.ulDiskSpaceType) + " " + Float(space.fTotalSpace) + " " +
                                 Float(space.fAvailableSpace));
         return ret;
     }},
    {"dmc-srs-enable", "dmc-srs-enable ID SCHEDULEID",
     [](const Args &a) { return IdCall(a, DlnaApiDmcEnableRecordSchedule); }},
    {"dmc-srs-disable", "dmc-srs-disable ID SCHEDULEID",
     [](const Args &a) { return IdCall(a, DlnaApiDmcDisableRecordSchedule); }},
    {"dmc-srs-delete", "dmc-srs-delete ID SCHEDULEID",
     [](const Args &a) {
         std::string id = S(a, 1);
         DlnaString s = Counted(id);
         // Mode 0 tells the library that the untyped pointer leads to one schedule id.
         return DlnaApiDmcDeleteRecordSchedule(U(a, 0), 0, &s);
     }},
    {"dmc-srs-delete-by", "dmc-srs-delete-by ID STATES TYPES", DeleteBy},
    {nullptr, nullptr, nullptr},
};

// Adds the table above during static initialisation, so no other code has to name these commands.
const bool g_added = (AddCommands(kCommands), true);

}  // namespace

}  // namespace host
