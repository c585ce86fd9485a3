// The built-in service descriptions: each parses, declares exactly the
// actions, arguments and state variables its service offers (the names
// peers send), is internally consistent, and is found by its exact path.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "core/dispatch.h"
#include "core/scpd_texts.h"
#include "renderer/dmr_handle.h"
#include "rui/ruic_handle.h"
#include "server/dms_device.h"
#include "support/ixml_tree.h"

namespace {

using namespace testsupport;

// ---- What a text declares ----

struct StateVar {
    std::string type, events, allowed, range, def;
};

struct Scpd {
    std::vector<std::string> actions;                          // in order
    std::map<std::string, std::vector<std::string>> args;      // "dir:Name:Var" in order
    std::vector<std::string> vars;                             // in order
    std::map<std::string, StateVar> varInfo;
};

std::string Join(const std::vector<std::string> &parts, const char *sep) {
    std::string out;
    for (size_t i = 0; i < parts.size(); ++i)
        out += (i ? sep : "") + parts[i];
    return out;
}

StateVar ReadStateVar(IXML_Node *var) {
    StateVar info;
    const char *attr = ixmlElement_getAttribute(reinterpret_cast<IXML_Element *>(var), "sendEvents");
    if (attr)
        info.events = attr;
    else if (Child(var, "sendEventsAttribute"))
        info.events = "child:" + ChildText(var, "sendEventsAttribute");
    info.type = ChildText(var, "dataType");
    info.def = ChildText(var, "defaultValue");
    std::vector<std::string> allowed;
    for (IXML_Node *v : ChildElements(Child(var, "allowedValueList")))
        allowed.push_back(TextOf(v));
    info.allowed = Join(allowed, "|");
    if (IXML_Node *range = Child(var, "allowedValueRange")) {
        std::vector<std::string> parts;
        for (IXML_Node *p : ChildElements(range))
            parts.push_back(LocalNameOf(p) + "=" + TextOf(p));
        info.range = Join(parts, " ");
    }
    return info;
}

Scpd ReadScpd(IXML_Document *doc) {
    Scpd scpd;
    IXML_Node *root = RootElement(doc);
    for (IXML_Node *action : ChildElements(Child(root, "actionList"))) {
        std::string name = ChildText(action, "name");
        scpd.actions.push_back(name);
        std::vector<std::string> &args = scpd.args[name];
        for (IXML_Node *arg : ChildElements(Child(action, "argumentList")))
            args.push_back(ChildText(arg, "direction") + ":" + ChildText(arg, "name") + ":" +
                           ChildText(arg, "relatedStateVariable"));
    }
    for (IXML_Node *var : ChildElements(Child(root, "serviceStateTable"))) {
        std::string name = ChildText(var, "name");
        scpd.vars.push_back(name);
        scpd.varInfo[name] = ReadStateVar(var);
    }
    return scpd;
}

std::vector<std::string> Words(const char *text) {
    std::istringstream in(text);
    std::vector<std::string> words;
    for (std::string w; in >> w;)
        words.push_back(w);
    return words;
}

// ---- What each service must declare ----

struct ActionRow {
    const char *name;
    const char *args;  // "dir:Name:RelatedStateVariable" separated by blanks
};
struct VarRow {
    const char *name, *type, *events;
    const char *allowed = "";  // values joined by '|'
    const char *range = "";    // "minimum=0 maximum=100 step=1"
    const char *def = "";
};
struct ServiceRow {
    const char *path;
    std::vector<ActionRow> actions;
    std::vector<VarRow> vars;
};

const char *const kBrowseTail =
    "in:Filter:A_ARG_TYPE_Filter in:StartingIndex:A_ARG_TYPE_Index in:RequestedCount:A_ARG_TYPE_Count "
    "in:SortCriteria:A_ARG_TYPE_SortCriteria out:Result:A_ARG_TYPE_Result "
    "out:NumberReturned:A_ARG_TYPE_Count out:TotalMatches:A_ARG_TYPE_Count out:UpdateID:A_ARG_TYPE_UpdateID";

std::string Cat(const char *a, const char *b) { return std::string(a) + " " + b; }

const std::vector<ServiceRow> &Services() {
    static const std::string browse = Cat("in:ObjectID:A_ARG_TYPE_ObjectID in:BrowseFlag:A_ARG_TYPE_BrowseFlag",
                                          kBrowseTail);
    static const std::string search =
        Cat("in:ContainerID:A_ARG_TYPE_ObjectID in:SearchCriteria:A_ARG_TYPE_SearchCriteria", kBrowseTail);
    static const char *const srsBrowseTail =
        "in:Filter:A_ARG_TYPE_PropertyList in:StartingIndex:A_ARG_TYPE_Index "
        "in:RequestedCount:A_ARG_TYPE_Count in:SortCriteria:A_ARG_TYPE_SortCriteria";
    static const std::string srsBrowse =
        Cat(srsBrowseTail, "out:Result:A_ARG_TYPE_RecordSchedule out:NumberReturned:A_ARG_TYPE_Count "
                           "out:TotalMatches:A_ARG_TYPE_Count out:UpdateID:A_ARG_TYPE_UpdateID");
    const char *iid = "in:InstanceID:A_ARG_TYPE_InstanceID";
    const char *schedId = "in:RecordScheduleID:A_ARG_TYPE_ObjectID";
    static const std::vector<ServiceRow> rows = {
        {"/upnp/service/cms.xml",
         {{"GetProtocolInfo", "out:Source:SourceProtocolInfo out:Sink:SinkProtocolInfo"},
          {"GetCurrentConnectionIDs", "out:ConnectionIDs:CurrentConnectionIDs"},
          {"GetCurrentConnectionInfo",
           "in:ConnectionID:A_ARG_TYPE_ConnectionID out:RcsID:A_ARG_TYPE_RcsID "
           "out:AVTransportID:A_ARG_TYPE_AVTransportID out:ProtocolInfo:A_ARG_TYPE_ProtocolInfo "
           "out:PeerConnectionManager:A_ARG_TYPE_ConnectionManager out:PeerConnectionID:A_ARG_TYPE_ConnectionID "
           "out:Direction:A_ARG_TYPE_Direction out:Status:A_ARG_TYPE_ConnectionStatus"}},
         {{"SourceProtocolInfo", "string", "yes"},
          {"SinkProtocolInfo", "string", "yes"},
          {"CurrentConnectionIDs", "string", "yes"},
          {"A_ARG_TYPE_ConnectionStatus", "string", "no",
           "OK|ContentFormatMismatch|InsufficientBandwidth|UnreliableChannel|Unknown"},
          {"A_ARG_TYPE_ConnectionManager", "string", "no"},
          {"A_ARG_TYPE_Direction", "string", "no", "Input|Output"},
          {"A_ARG_TYPE_ProtocolInfo", "string", "no"},
          {"A_ARG_TYPE_ConnectionID", "i4", "no"},
          {"A_ARG_TYPE_AVTransportID", "i4", "no"},
          {"A_ARG_TYPE_RcsID", "i4", "no"}}},
        {"/upnp/service/cds.xml",
         {{"GetSearchCapabilities", "out:SearchCaps:SearchCapabilities"},
          {"GetSortCapabilities", "out:SortCaps:SortCapabilities"},
          {"GetFeatureList", "out:FeatureList:FeatureList"},
          {"GetSystemUpdateID", "out:Id:SystemUpdateID"},
          {"Browse", browse.c_str()},
          {"Search", search.c_str()},
          {"CreateObject",
           "in:ContainerID:A_ARG_TYPE_ObjectID in:Elements:A_ARG_TYPE_Result out:ObjectID:A_ARG_TYPE_ObjectID "
           "out:Result:A_ARG_TYPE_Result"},
          {"ImportResource",
           "in:SourceURI:A_ARG_TYPE_URI in:DestinationURI:A_ARG_TYPE_URI out:TransferID:A_ARG_TYPE_TransferID"},
          {"ExportResource",
           "in:SourceURI:A_ARG_TYPE_URI in:DestinationURI:A_ARG_TYPE_URI out:TransferID:A_ARG_TYPE_TransferID"},
          {"StopTransferResource", "in:TransferID:A_ARG_TYPE_TransferID"},
          {"GetTransferProgress",
           "in:TransferID:A_ARG_TYPE_TransferID out:TransferStatus:A_ARG_TYPE_TransferStatus "
           "out:TransferLength:A_ARG_TYPE_TransferLength out:TransferTotal:A_ARG_TYPE_TransferTotal"},
          {"DestroyObject", "in:ObjectID:A_ARG_TYPE_ObjectID"},
          {"MoveObject",
           "in:ObjectID:A_ARG_TYPE_ObjectID in:NewParentID:A_ARG_TYPE_ObjectID out:NewObjectID:A_ARG_TYPE_ObjectID"},
          {"X_AddContainer", "in:AlbumName:X_A_ARG_TYPE_ALBUM_NAME"},
          {"X_DeleteContainer", "in:AlbumName:X_A_ARG_TYPE_ALBUM_NAME"},
          {"X_UpdateContainer", "in:AlbumName:X_A_ARG_TYPE_ALBUM_NAME in:AlbumNewName:X_A_ARG_TYPE_ALBUM_NAME"},
          {"X_UpdateItem", "in:AlbumName:X_A_ARG_TYPE_ALBUM_NAME in:ObjectIdsList:X_A_ARG_TYPE_OBJECT_IDS_LIST"},
          {"QueryChannelUsability",
           "in:InstanceID:A_ARG_TYPE_InstanceID in:MediaID:A_ARG_TYPE_MediaID "
           "in:MediaUriType:A_ARG_TYPE_MediaUriType in:StreamType:A_ARG_TYPE_StreamType "
           "in:SignalType:A_ARG_TYPE_SignalType out:Usabiltiy:Usabiltiy"}},
         {{"SearchCapabilities", "string", "no"},
          {"SortCapabilities", "string", "no"},
          {"FeatureList", "string", "no"},
          {"A_ARG_TYPE_SearchCriteria", "string", "no"},
          {"A_ARG_TYPE_ObjectID", "string", "no"},
          {"A_ARG_TYPE_Result", "string", "no"},
          {"A_ARG_TYPE_Filter", "string", "no"},
          {"A_ARG_TYPE_SortCriteria", "string", "no"},
          {"A_ARG_TYPE_TransferLength", "string", "no"},
          {"A_ARG_TYPE_TransferTotal", "string", "no"},
          {"X_A_ARG_TYPE_ALBUM_NAME", "string", "no"},
          {"X_A_ARG_TYPE_OBJECT_IDS_LIST", "string", "no"},
          {"A_ARG_TYPE_URI", "uri", "no"},
          {"A_ARG_TYPE_Index", "ui4", "no"},
          {"A_ARG_TYPE_Count", "ui4", "no"},
          {"A_ARG_TYPE_UpdateID", "ui4", "no"},
          {"A_ARG_TYPE_TransferID", "ui4", "no"},
          {"A_ARG_TYPE_InstanceID", "ui4", "no"},
          {"A_ARG_TYPE_MediaUriType", "ui4", "no"},
          {"A_ARG_TYPE_StreamType", "ui4", "no"},
          {"A_ARG_TYPE_SignalType", "ui4", "no"},
          {"A_ARG_TYPE_MediaID", "i4", "no"},
          {"A_ARG_TYPE_BrowseFlag", "string", "no", "BrowseMetadata|BrowseDirectChildren"},
          {"A_ARG_TYPE_TransferStatus", "string", "no", "COMPLETED|ERROR|IN_PROGRESS|STOPPED"},
          {"SystemUpdateID", "ui4", "yes"},
          {"TransferIDs", "string", "yes"},
          {"Usabiltiy", "boolean", "yes"}}},
        {"/upnp/service/srs.xml",
         {{"CreateRecordSchedule",
           "in:Elements:A_ARG_TYPE_RecordScheduleParts out:Result:A_ARG_TYPE_RecordSchedule"},
          {"DeleteRecordSchedule",
           "in:RecordScheduleID:A_ARG_TYPE_ObjectID in:RecordState:A_ARG_TYPE_RecordStateList "
           "in:RecordType:A_ARG_TYPE_RecordTypeList"},
          {"BrowseRecordSchedules", srsBrowse.c_str()},
          {"GetRecordScheduleCapabilities",
           "out:AllowPVR:A_ARG_TYPE_AllowPVR out:AllowConcurrent:A_ARG_TYPE_AllowConcurrent "
           "out:DiskQuta:A_ARG_TYPE_DiskQuota"},
          {"GetDiskSpace",
           "out:DiskSpaceType:A_ARG_TYPE_DiskSpaceType out:TotalSpace:A_ARG_TYPE_DiskSpace "
           "out:AvailableSpace:A_ARG_TYPE_DiskSpace"},
          {"DisableRecordSchedule", schedId},
          {"EnableRecordSchedule", schedId}},
         {{"StateUpdateID", "ui4", "yes"},
          {"A_ARG_TYPE_UpdateID", "ui4", "no"},
          {"A_ARG_TYPE_PropertyList", "string", "no"},
          {"A_ARG_TYPE_ObjectID", "string", "no"},
          {"A_ARG_TYPE_Index", "ui4", "no"},
          {"A_ARG_TYPE_Count", "ui4", "no"},
          {"A_ARG_TYPE_SortCriteria", "string", "no"},
          {"A_ARG_TYPE_RecordSchedule", "string", "no"},
          {"A_ARG_TYPE_RecordScheduleParts", "string", "no"},
          {"A_ARG_TYPE_RecordStateList", "string", "no"},
          {"A_ARG_TYPE_RecordTypeList", "string", "no"},
          {"A_ARG_TYPE_AllowPVR", "ui4", "no"},
          {"A_ARG_TYPE_AllowConcurrent", "ui4", "no"},
          {"A_ARG_TYPE_DiskQuota", "float", "no"},
          {"A_ARG_TYPE_DiskSpaceType", "ui4", "no"},
          {"A_ARG_TYPE_DiskSpace", "float", "no"}}},
        {"/upnp/service/avt.xml",
         {{"SetAVTransportURI",
           "in:InstanceID:A_ARG_TYPE_InstanceID in:CurrentURI:AVTransportURI "
           "in:CurrentURIMetaData:AVTransportURIMetaData"},
          {"SetNextAVTransportURI",
           "in:InstanceID:A_ARG_TYPE_InstanceID in:NextURI:NextAVTransportURI "
           "in:NextURIMetaData:NextAVTransportURIMetaData"},
          {"GetMediaInfo",
           "in:InstanceID:A_ARG_TYPE_InstanceID out:NrTracks:NumberOfTracks out:MediaDuration:CurrentMediaDuration "
           "out:CurrentURI:AVTransportURI out:CurrentURIMetaData:AVTransportURIMetaData "
           "out:NextURI:NextAVTransportURI out:NextURIMetaData:NextAVTransportURIMetaData "
           "out:PlayMedium:PlaybackStorageMedium out:RecordMedium:RecordStorageMedium "
           "out:WriteStatus:RecordMediumWriteStatus"},
          {"GetDeviceCapabilities",
           "in:InstanceID:A_ARG_TYPE_InstanceID out:PlayMedia:PossiblePlaybackStorageMedia "
           "out:RecMedia:PossibleRecordStorageMedia out:RecQualityModes:PossibleRecordQualityModes"},
          {"GetTransportInfo",
           "in:InstanceID:A_ARG_TYPE_InstanceID out:CurrentTransportState:TransportState "
           "out:CurrentTransportStatus:TransportStatus out:CurrentSpeed:TransportPlaySpeed"},
          {"GetPositionInfo",
           "in:InstanceID:A_ARG_TYPE_InstanceID out:Track:CurrentTrack out:TrackDuration:CurrentTrackDuration "
           "out:TrackMetaData:CurrentTrackMetaData out:TrackURI:CurrentTrackURI out:RelTime:RelativeTimePosition "
           "out:AbsTime:AbsoluteTimePosition out:RelCount:RelativeCounterPosition "
           "out:AbsCount:AbsoluteCounterPosition"},
          {"GetTransportSettings",
           "in:InstanceID:A_ARG_TYPE_InstanceID out:PlayMode:CurrentPlayMode "
           "out:RecQualityMode:CurrentRecordQualityMode"},
          {"SetPlayMode", "in:InstanceID:A_ARG_TYPE_InstanceID in:NewPlayMode:CurrentPlayMode"},
          {"Stop", iid},
          {"Play", "in:InstanceID:A_ARG_TYPE_InstanceID in:Speed:TransportPlaySpeed"},
          {"Pause", iid},
          {"Seek", "in:InstanceID:A_ARG_TYPE_InstanceID in:Unit:A_ARG_TYPE_SeekMode in:Target:A_ARG_TYPE_SeekTarget"},
          {"Next", iid},
          {"Previous", iid},
          {"GetKorvexId", "in:InstanceID:A_ARG_TYPE_InstanceID out:KorvexId:KorvexId"}},
         {{"TransportState", "string", "no",
           "STOPPED|PLAYING|TRANSITIONING|PAUSED_PLAYBACK|PAUSED_RECORDING|RECORDING|NO_MEDIA_PRESENT"},
          {"TransportStatus", "string", "no", "OK|ERROR_OCCURRED"},
          {"PlaybackStorageMedium", "string", "no"},
          {"RecordStorageMedium", "string", "no"},
          {"CurrentPlayMode", "string", "no", "NORMAL|SHUFFLE|REPEAT_ONE|REPEAT_ALL|RANDOM|DIRECT_1|INTRO", "",
           "NORMAL"},
          {"TransportPlaySpeed", "string", "no", "1"},
          {"RecordMediumWriteStatus", "string", "no", "WRITABLE|PROTECTED|NOT_WRITABLE|UNKNOWN|NOT_IMPLEMENTED"},
          {"CurrentRecordQualityMode", "string", "no", "0:EP|1:LP|2:SP|0:BASIC|1:MEDIUM|2:HIGH|NOT_IMPLEMENTED"},
          {"NumberOfTracks", "ui4", "no", "", "minimum=0 maximum=50"},
          {"CurrentTrack", "ui4", "no", "", "minimum=0 maximum=50 step=1"},
          {"CurrentTrackDuration", "string", "no"},
          {"CurrentMediaDuration", "string", "no"},
          {"CurrentTrackMetaData", "string", "no"},
          {"CurrentTrackURI", "string", "no"},
          {"AVTransportURI", "string", "no"},
          {"AVTransportURIMetaData", "string", "no"},
          {"NextAVTransportURI", "string", "no"},
          {"NextAVTransportURIMetaData", "string", "no"},
          {"RelativeTimePosition", "string", "no"},
          {"AbsoluteTimePosition", "string", "no"},
          {"RelativeCounterPosition", "i4", "no"},
          {"AbsoluteCounterPosition", "i4", "no"},
          {"A_ARG_TYPE_SeekMode", "string", "no",
           "ABS_TIME|REL_TIME|ABS_COUNT|REL_COUNT|TRACK_NR|CHANNEL_FREQ|TAPE-INDEX|FRAME"},
          {"A_ARG_TYPE_SeekTarget", "string", "no"},
          {"A_ARG_TYPE_InstanceID", "ui4", "no"},
          {"PossiblePlaybackStorageMedia", "string", "no"},
          {"PossibleRecordStorageMedia", "string", "no"},
          {"PossibleRecordQualityModes", "string", "no"},
          {"LastChange", "string", "yes"},
          {"KorvexId", "string", "yes"}}},
        {"/upnp/service/rcs.xml",
         {{"ListPresets", "in:InstanceID:A_ARG_TYPE_InstanceID out:CurrentPresetNameList:PresetNameList"},
          {"SelectPreset", "in:InstanceID:A_ARG_TYPE_InstanceID in:PresetName:A_ARG_TYPE_PresetName"},
          {"GetMute", "in:InstanceID:A_ARG_TYPE_InstanceID in:Channel:A_ARG_TYPE_Channel out:CurrentMute:Mute"},
          {"SetMute", "in:InstanceID:A_ARG_TYPE_InstanceID in:Channel:A_ARG_TYPE_Channel in:DesiredMute:Mute"},
          {"GetVolume",
           "in:InstanceID:A_ARG_TYPE_InstanceID in:Channel:A_ARG_TYPE_Channel out:CurrentVolume:Volume"},
          {"SetVolume",
           "in:InstanceID:A_ARG_TYPE_InstanceID in:Channel:A_ARG_TYPE_Channel in:DesiredVolume:Volume"},
          {"SetTransforms",
           "in:InstanceID:A_ARG_TYPE_InstanceID in:DesiredTransformValues:A_ARG_TYPE_TransformSettings"}},
         {{"Mute", "boolean", "no"},
          {"Volume", "ui2", "no", "", "minimum=0 maximum=100 step=1"},
          {"A_ARG_TYPE_Channel", "string", "no", "Master"},
          {"A_ARG_TYPE_InstanceID", "ui4", "no"},
          {"LastChange", "string", "yes"},
          {"PresetNameList", "string", "no"},
          {"A_ARG_TYPE_TransformSettings", "string", "no"},
          {"A_ARG_TYPE_PresetName", "string", "no", "FactoryDefaults|InstallationDefaults|Vendor defined"}}},
        {"/upnp/service/RemoteControlSCPD.xml",
         {{"X_DVQ_RemoteKey", "in:InstanceID:A_ARG_TYPE_InstanceID in:KeyCode:A_ARG_TYPE_Keycode"}},
         {{"A_ARG_TYPE_InstanceID", "ui4", "no"}, {"A_ARG_TYPE_Keycode", "string", "no"}}},
        {"/upnp/service/ruic.xml",
         {{"Connect", "in:RequestedConnections:CurrentConnections"},
          {"DisConnect", "in:RequestedConnections:CurrentConnections"},
          {"GetDeviceProfile", "out:deviceprofile:DeviceProfile"}},
         {{"CurrentConnections", "string", "no"}, {"DeviceProfile", "string", "no"}}},
        {"/upnp/service/ruircuc.xml",
         {{"GetDeviceProfile", "out:deviceprofile:DeviceProfile"},
          {"SendKeyEvent", "in:InstanceID:A_ARG_TYPE_InstanceID in:KeyValue:CurrentKeyValue"},
          {"SendTextEvent",
           "in:InstanceID:A_ARG_TYPE_InstanceID in:SendType:SendType in:TextValue:CurrentTextValue"},
          {"GetCursorStatus", "in:InstanceID:A_ARG_TYPE_InstanceID out:CursorStatus:CursorStatus"},
          {"GetTextValue", "in:InstanceID:A_ARG_TYPE_InstanceID out:TextValue:CurrentTextValue"}},
         {{"A_ARG_TYPE_InstanceID", "ui4", "no"},
          {"DeviceProfile", "string", "no"},
          {"CurrentKeyValue", "string", "no"},
          {"SendType", "string", "no", "RCU_TEXT_SEND_TYPE_APPEND|RCU_TEXT_SEND_TYPE_REPLACE"},
          {"CurrentTextValue", "string", "no"},
          {"CursorStatus", "i4", "no"},
          {"LastChange", "string", "yes"}}},
    };
    return rows;
}

TEST(ScpdTexts, EachServiceDeclaresExactlyItsActionsArgumentsAndStateVariables) {
    size_t count = 0;
    DlnaScpdEntries(&count);
    ASSERT_EQ(count, Services().size()) << "a service description without a row here, or the reverse";
    for (const ServiceRow &row : Services()) {
        SCOPED_TRACE(row.path);
        const DlnaScpdEntry *entry = DlnaFindScpd(row.path);
        ASSERT_NE(entry, nullptr);
        IxmlDoc doc = ParseXml(entry->text);
        ASSERT_TRUE(doc) << "does not parse";
        Scpd scpd = ReadScpd(doc.get());

        std::vector<std::string> wantActions;
        for (const ActionRow &a : row.actions) {
            wantActions.push_back(a.name);
            EXPECT_EQ(Join(scpd.args[a.name], " "), Join(Words(a.args), " ")) << "arguments of " << a.name;
        }
        EXPECT_EQ(scpd.actions, wantActions);

        std::vector<std::string> wantVars;
        for (const VarRow &v : row.vars) {
            wantVars.push_back(v.name);
            const StateVar &got = scpd.varInfo[v.name];
            EXPECT_EQ(got.type, v.type) << v.name;
            EXPECT_EQ(got.events, v.events) << "sendEvents of " << v.name;
            EXPECT_EQ(got.allowed, v.allowed) << "allowed values of " << v.name;
            EXPECT_EQ(got.range, v.range) << "range of " << v.name;
            EXPECT_EQ(got.def, v.def) << "default of " << v.name;
        }
        EXPECT_EQ(scpd.vars, wantVars);
    }
}

// What any peer's parser relies on, whatever the service.
TEST(ScpdTexts, EveryTextIsAWellFormedConsistentScpd) {
    size_t count = 0;
    const DlnaScpdEntry *entries = DlnaScpdEntries(&count);
    for (size_t i = 0; i < count; ++i) {
        const DlnaScpdEntry &e = entries[i];
        SCOPED_TRACE(e.path);
        EXPECT_EQ(e.length, std::strlen(e.text)) << "length constant";
        EXPECT_EQ(std::string(e.text).rfind("<?xml version=\"1.0\"", 0), 0u) << "XML declaration first";

        IxmlDoc doc = ParseXml(e.text);
        ASSERT_TRUE(doc);
        IXML_Node *root = RootElement(doc.get());
        ASSERT_NE(root, nullptr);
        EXPECT_EQ(LocalNameOf(root), "scpd");
        const char *ns = ixmlNode_getNamespaceURI(root);
        EXPECT_STREQ(ns ? ns : "", "urn:schemas-upnp-org:service-1-0");
        IXML_Node *spec = Child(root, "specVersion");
        EXPECT_EQ(ChildText(spec, "major"), "1");
        EXPECT_EQ(ChildText(spec, "minor"), "0");

        Scpd scpd = ReadScpd(doc.get());
        std::set<std::string> vars(scpd.vars.begin(), scpd.vars.end());
        std::set<std::string> actions(scpd.actions.begin(), scpd.actions.end());
        EXPECT_EQ(vars.size(), scpd.vars.size()) << "duplicate state variable";
        EXPECT_EQ(actions.size(), scpd.actions.size()) << "duplicate action";
        EXPECT_FALSE(scpd.actions.empty());
        for (const auto &action : scpd.args) {
            std::set<std::string> argNames;
            for (const std::string &arg : action.second) {
                std::string dir = arg.substr(0, arg.find(':'));
                std::string name = arg.substr(dir.size() + 1, arg.rfind(':') - dir.size() - 1);
                std::string var = arg.substr(arg.rfind(':') + 1);
                EXPECT_TRUE(dir == "in" || dir == "out") << action.first << " " << arg;
                EXPECT_TRUE(vars.count(var)) << action.first << " refers to undeclared " << var;
                EXPECT_TRUE(argNames.insert(name).second) << action.first << " repeats " << name;
            }
        }
        for (const auto &var : scpd.varInfo) {
            const std::string &ev = var.second.events;
            EXPECT_TRUE(ev == "yes" || ev == "no" || ev == "child:no") << var.first << " sendEvents=" << ev;
            EXPECT_FALSE(var.second.type.empty()) << var.first;
        }
    }
}

// A peer builds its calls from the description: every action a service's
// dispatcher answers is declared there under the same name, and every
// declared action is answered.
TEST(ScpdTexts, DescriptionsDeclareWhatTheDispatchersAnswer) {
    struct Row {
        const char *serviceId;
        const DlnaActionFnTblRow *table;
    };
    const Row rows[] = {
        {"urn:upnp-org:serviceId:ContentDirectory", gDlnaDmsCdsActionFnTbl},
        {"urn:upnp-org:serviceId:ConnectionManager", gDlnaDmsCmsActionFnTbl},
        {"urn:upnp-org:serviceId:ConnectionManager", gDlnaDmrCmsActionFnTbl},
        {"urn:upnp-org:serviceId:AVTransport", gDlnaDmrAvtActionFnTbl},
        {"urn:upnp-org:serviceId:RenderingControl", gDlnaDmrRcsActionFnTbl},
        {"urn:upnp-org:serviceId:X-DVQ_RemoteControl", gDlnaDmrXdrcsActionFnTbl},
        {"urn:upnp-org:serviceId:ScheduledRecording", gDlnaDmsSrsActionFnTbl},
        {"urn:upnp-org:serviceId:RemoteUIClient", gRuiClientRuicActionFnTbl},
        {"urn:upnp-org:serviceId:RUIRCUClient", gRuiClientRcucActionFnTbl},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.serviceId);
        const DlnaScpdEntry *entry = DlnaFindScpdByServiceId(row.serviceId);
        ASSERT_NE(entry, nullptr);
        IxmlDoc doc = ParseXml(entry->text);
        ASSERT_TRUE(doc);
        Scpd scpd = ReadScpd(doc.get());
        std::set<std::string> declared(scpd.actions.begin(), scpd.actions.end()), answered;
        for (const DlnaActionFnTblRow *action = row.table; action->pcActionName; ++action)
            answered.insert(action->pcActionName);
        for (const std::string &name : answered)
            EXPECT_TRUE(declared.count(name)) << name << " is answered but not declared";
        for (const std::string &name : declared)
            EXPECT_TRUE(answered.count(name)) << name << " is declared but not answered";
    }
}

TEST(ScpdTexts, LookupIsByExactPathOnly) {
    struct Row {
        const char *path;
        bool found;
    };
    const Row rows[] = {
        {"/upnp/service/cds.xml", true},
        {"/upnp/service/cms.xml", true},
        {"/upnp/service/srs.xml", true},
        {"/upnp/service/avt.xml", true},
        {"/upnp/service/rcs.xml", true},
        {"/upnp/service/ruic.xml", true},
        {"/upnp/service/ruircuc.xml", true},
        {"/upnp/service/RemoteControlSCPD.xml", true},
        {"/upnp/service/remotecontrolscpd.xml", false},
        {"/upnp/service/CDS.xml", false},
        {"/upnp/service/cds.xml?x=1", false},
        {"/upnp/service/cds.xml/", false},
        {"/upnp/service/cds.xm", false},
        {"/upnp/service//cds.xml", false},
        {"/upnp/service/des/cds.xml", false},
        {"/upnp/service/local/cds.xml", false},
        {"cds.xml", false},
        {"/cds.xml", false},
        {"", false},
    };
    for (const Row &r : rows) {
        const DlnaScpdEntry *entry = DlnaFindScpd(r.path);
        EXPECT_EQ(entry != nullptr, r.found) << r.path;
        if (entry) {
            EXPECT_STREQ(entry->path, r.path);
        }
    }
    EXPECT_EQ(DlnaFindScpd(nullptr), nullptr);
}

TEST(ScpdTexts, LookupByServiceId) {
    struct Row {
        const char *serviceId;
        const char *path;  // nullptr: none
    };
    const Row rows[] = {
        {"urn:upnp-org:serviceId:ContentDirectory", "/upnp/service/cds.xml"},
        {"urn:upnp-org:serviceId:ConnectionManager", "/upnp/service/cms.xml"},
        {"urn:upnp-org:serviceId:ScheduledRecording", "/upnp/service/srs.xml"},
        {"urn:upnp-org:serviceId:AVTransport", "/upnp/service/avt.xml"},
        {"urn:upnp-org:serviceId:RenderingControl", "/upnp/service/rcs.xml"},
        {"urn:upnp-org:serviceId:X-DVQ_RemoteControl", "/upnp/service/RemoteControlSCPD.xml"},
        {"urn:upnp-org:serviceId:RemoteUIClient", "/upnp/service/ruic.xml"},
        {"urn:upnp-org:serviceId:RUIRCUClient", "/upnp/service/ruircuc.xml"},
        {"urn:upnp-org:serviceId:AVTransport:1", nullptr},
        {"urn:schemas-upnp-org:service:AVTransport:1", nullptr},
        {"AVTransport", nullptr},
        {"", nullptr},
    };
    for (const Row &r : rows) {
        const DlnaScpdEntry *entry = DlnaFindScpdByServiceId(r.serviceId);
        if (!r.path) {
            EXPECT_EQ(entry, nullptr) << r.serviceId;
            continue;
        }
        ASSERT_NE(entry, nullptr) << r.serviceId;
        EXPECT_STREQ(entry->path, r.path) << r.serviceId;
    }
    EXPECT_EQ(DlnaFindScpdByServiceId(nullptr), nullptr);
}

}  // namespace
