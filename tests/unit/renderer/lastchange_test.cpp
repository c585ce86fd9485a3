// The LastChange documents of AVTransport and RenderingControl as a
// subscriber reads them: the property set parsed, then its LastChange text
// parsed as the Event document.
#include <cstring>

#include "renderer_fixture.h"

namespace renderertest {
namespace {

struct Variable {
    std::string name;
    std::map<std::string, std::string> attributes;
};

struct DocFree {
    void operator()(IXML_Document *doc) const { ixmlDocument_free(doc); }
};
using Doc = std::unique_ptr<IXML_Document, DocFree>;

Doc Parse(const std::string &text) {
    IXML_Document *doc = nullptr;
    EXPECT_EQ(ixmlParseBufferEx(text.c_str(), &doc), IXML_SUCCESS) << text;
    return Doc(doc);
}

IXML_Node *FirstElement(IXML_Node *parent, const char *name) {
    for (IXML_Node *c = parent ? ixmlNode_getFirstChild(parent) : nullptr; c; c = ixmlNode_getNextSibling(c)) {
        if (ixmlNode_getNodeType(c) != eELEMENT_NODE)
            continue;
        if (std::strcmp(ixmlNode_getNodeName(c), name) == 0)
            return c;
        if (IXML_Node *found = FirstElement(c, name))
            return found;
    }
    return nullptr;
}

std::string TextOf(IXML_Node *element) {
    std::string text;
    for (IXML_Node *t = element ? ixmlNode_getFirstChild(element) : nullptr; t; t = ixmlNode_getNextSibling(t))
        if (const char *v = ixmlNode_getNodeValue(t))
            text += v;
    return text;
}

// The Event document's variables in order, and its namespace.
std::vector<Variable> EventVariables(const std::string &lastChange, std::string *eventNamespace = nullptr) {
    Doc event = Parse(lastChange);
    std::vector<Variable> out;
    if (!event)
        return out;
    IXML_Node *root = FirstElement(reinterpret_cast<IXML_Node *>(event.get()), "Event");
    EXPECT_NE(root, nullptr) << lastChange;
    if (eventNamespace && root)
        *eventNamespace = ixmlNode_getNamespaceURI(root) ? ixmlNode_getNamespaceURI(root) : "";
    IXML_Node *instance = FirstElement(root, "InstanceID");
    EXPECT_NE(instance, nullptr) << lastChange;
    if (!instance)
        return out;
    EXPECT_STREQ(ixmlElement_getAttribute(reinterpret_cast<IXML_Element *>(instance), "val"), "0");
    for (IXML_Node *c = ixmlNode_getFirstChild(instance); c; c = ixmlNode_getNextSibling(c)) {
        if (ixmlNode_getNodeType(c) != eELEMENT_NODE)
            continue;
        Variable v{ixmlNode_getNodeName(c), {}};
        IXML_NamedNodeMap *attrs = ixmlNode_getAttributes(c);
        for (unsigned long i = 0; attrs && i < ixmlNamedNodeMap_getLength(attrs); ++i) {
            IXML_Node *a = ixmlNamedNodeMap_item(attrs, i);
            v.attributes[ixmlNode_getNodeName(a)] = ixmlNode_getNodeValue(a);
        }
        if (attrs)
            ixmlNamedNodeMap_free(attrs);
        out.push_back(v);
    }
    return out;
}

std::string AvtText(bool initial) {
    std::string text;
    EXPECT_TRUE(DlnaDmrCreateAvtNotifyResponse(initial, &text));
    return text;
}

// The AVTransport property-set text down to its variables.
std::vector<Variable> AvtVariables(const std::string &propertySet, std::string *ns = nullptr) {
    Doc outer = Parse(propertySet);
    IXML_Node *lastChange = FirstElement(reinterpret_cast<IXML_Node *>(outer.get()), "LastChange");
    EXPECT_NE(lastChange, nullptr) << propertySet;
    EXPECT_NE(FirstElement(reinterpret_cast<IXML_Node *>(outer.get()), "e:property"), nullptr);
    return EventVariables(TextOf(lastChange), ns);
}

std::vector<std::string> Names(const std::vector<Variable> &vars) {
    std::vector<std::string> names;
    for (const Variable &v : vars)
        names.push_back(v.name);
    return names;
}

std::string Val(const std::vector<Variable> &vars, const std::string &name) {
    for (const Variable &v : vars)
        if (v.name == name)
            return v.attributes.count("val") ? v.attributes.at("val") : "<no val>";
    return "<absent>";
}

class LastChangeTest : public RendererTest {};

TEST_F(LastChangeTest, ValuesComeBackAsSetThroughBothLevels) {
    const std::string awkward[] = {
        "http://h/a?x=1&y=2&amp;z",
        "<DIDL-Lite xmlns=\"urn:schemas-upnp-org:metadata-1-0/DIDL-Lite/\"><item id='1'><dc:title>Tom &amp; "
        "\"Jerry\" &lt;3 'live'</dc:title><res protocolInfo=\"http-get:*:video/mp4:*\">http://h/a?b&amp;c</res>"
        "</item></DIDL-Lite>",
        "plain",
        "&&&<<<>>>\"\"\"'''",
        "",
    };
    for (const std::string &value : awkward) {
        Answer(kAvt, "SetAVTransportURI",
               {{"InstanceID", "0"}, {"CurrentURI", value}, {"CurrentURIMetaData", value}});
        Answer(kAvt, "SetNextAVTransportURI",
               {{"InstanceID", "0"}, {"NextURI", value.empty() ? "x" : value}, {"NextURIMetaData", value}});
        for (bool initial : {false, true}) {
            auto vars = AvtVariables(AvtText(initial));
            const char *form = initial ? "initial form: " : "changes form: ";
            EXPECT_EQ(Val(vars, "AVTransportURI"), value) << form << value;
            EXPECT_EQ(Val(vars, "CurrentTrackURI"), value) << form << value;
            EXPECT_EQ(Val(vars, "AVTransportURIMetaData"), value) << form << value;
            EXPECT_EQ(Val(vars, "CurrentTrackMetaData"), value) << form << value;
            EXPECT_EQ(Val(vars, "NextAVTransportURI"), value.empty() ? "x" : value) << form << value;
            EXPECT_EQ(Val(vars, "NextAVTransportURIMetaData"), value) << form << value;
        }
        H().ulAvtChangeMask = 0;
    }
}

TEST_F(LastChangeTest, InitialFormCarriesEveryVariableOnce) {
    H().pcNextAVTransportURI = "http://h/next";
    std::string ns;
    auto vars = AvtVariables(AvtText(true), &ns);
    EXPECT_EQ(ns, "urn:schemas-upnp-org:metadata-1-0/AVT/");
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"TransportState", "NO_MEDIA_PRESENT"},
        {"NumberOfTracks", "0"},
        {"CurrentTrack", "0"},
        {"AVTransportURI", ""},
        {"CurrentTrackURI", ""},
        {"AVTransportURIMetaData", ""},
        {"CurrentTrackMetaData", ""},
        {"NextAVTransportURI", "http://h/next"},
        {"NextAVTransportURIMetaData", ""},
        {"CurrentTrackDuration", "NOT_IMPLEMENTED"},
        {"TransportStatus", "OK"},
        {"CurrentPlayMode", "NORMAL"},
        {"TransportPlaySpeed", "1"},
        {"CurrentMediaDuration", "NOT_IMPLEMENTED"},
        {"PlaybackStorageMedium", "NONE"},
        {"RecordStorageMedium", "NOT_IMPLEMENTED"},
        {"RecordMediumWriteStatus", "NOT_IMPLEMENTED"},
        {"CurrentRecordQualityMode", "NOT_IMPLEMENTED"},
        {"PossiblePlaybackStorageMedia", "NOT_IMPLEMENTED"},
        {"PossibleRecordStorageMedia", "NOT_IMPLEMENTED"},
        {"PossibleRecordQualityModes", "NOT_IMPLEMENTED"},
    };
    ASSERT_EQ(vars.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(vars[i].name, expected[i].first) << i;
        EXPECT_EQ(Val(vars, expected[i].first), expected[i].second) << expected[i].first;
    }
    EXPECT_EQ(H().ulAvtChangeMask, 0u) << "the initial form neither reads nor clears the mask";
}

// The properties of a property-set text by name, their texts unescaped.
std::map<std::string, std::string> Properties(const std::string &propertySet) {
    std::map<std::string, std::string> out;
    Doc doc = Parse(propertySet);
    IXML_Node *root = doc ? FirstElement(reinterpret_cast<IXML_Node *>(doc.get()), "e:propertyset") : nullptr;
    for (IXML_Node *p = root ? ixmlNode_getFirstChild(root) : nullptr; p; p = ixmlNode_getNextSibling(p))
        for (IXML_Node *v = ixmlNode_getFirstChild(p); v; v = ixmlNode_getNextSibling(v))
            if (ixmlNode_getNodeType(v) == eELEMENT_NODE)
                out[ixmlNode_getNodeName(v)] = TextOf(v);
    return out;
}

// A subscriber that comes after KorvexId was set learns it from its
// initial event; change events carry only LastChange.
TEST_F(LastChangeTest, InitialFormCarriesKorvexIdOnceSet) {
    EXPECT_EQ(Properties(AvtText(true)).count("KorvexId"), 0u) << "not set yet";
    ASSERT_EQ(DlnaApiDmrSetKorvexId("box-7 & <friends>"), 0);
    auto initial = Properties(AvtText(true));
    EXPECT_EQ(initial.size(), 2u);
    EXPECT_EQ(initial["KorvexId"], "box-7 & <friends>");
    EXPECT_EQ(EventVariables(initial["LastChange"]).size(), 21u);
    H().ulAvtChangeMask = kAvtTransportState;
    auto changes = Properties(AvtText(false));
    EXPECT_EQ(changes.size(), 1u);
    EXPECT_EQ(changes.count("LastChange"), 1u);
}

// What each command puts into the next event.
TEST_F(LastChangeTest, ChangesFormCarriesWhatTheCommandsChanged) {
    const struct {
        const char *action;
        Args args;
        std::vector<std::string> variables;
    } rows[] = {
        {"SetAVTransportURI",
         {{"InstanceID", "0"}, {"CurrentURI", "http://h/a"}},
         {"TransportState", "NumberOfTracks", "CurrentTrack", "AVTransportURI", "CurrentTrackURI",
          "AVTransportURIMetaData", "CurrentTrackMetaData", "CurrentTrackDuration"}},
        {"Play", {{"InstanceID", "0"}, {"Speed", "1"}}, {"TransportState", "CurrentTrackDuration"}},
        {"Next", {{"InstanceID", "0"}}, {"TransportState", "CurrentTrackDuration"}},
        {"Pause", {{"InstanceID", "0"}}, {"TransportState"}},
        {"Stop", {{"InstanceID", "0"}}, {"TransportState"}},
        {"SetPlayMode", {{"InstanceID", "0"}, {"NewPlayMode", "REPEAT_ALL"}}, {"CurrentPlayMode"}},
        {"SetNextAVTransportURI",
         {{"InstanceID", "0"}, {"NextURI", "http://h/b"}},
         {"NextAVTransportURI", "NextAVTransportURIMetaData"}},
        {"Seek", {{"InstanceID", "0"}, {"Unit", "REL_TIME"}, {"Target", "0:00:05"}}, {}},
        {"GetPositionInfo", {{"InstanceID", "0"}}, {}},
    };
    for (const auto &row : rows) {
        H().ulAvtChangeMask = 0;
        Answer(kAvt, row.action, row.args);
        EXPECT_EQ(Names(AvtVariables(AvtText(false))), row.variables) << row.action;
    }
    H().ulAvtChangeMask = 0;
    Answer(kAvt, "Play", {{"InstanceID", "0"}, {"Speed", "1"}});
    auto vars = AvtVariables(AvtText(false));
    EXPECT_EQ(Val(vars, "TransportState"), "PLAYING");
    EXPECT_EQ(Val(vars, "CurrentTrackDuration"), "NOT_IMPLEMENTED");
}

TEST_F(LastChangeTest, StoppedRendererWritesNoVariables) {
    H().ulAvtChangeMask = 0x7F;
    DlnaDmrSetStopped();
    EXPECT_TRUE(AvtVariables(AvtText(true)).empty());
    EXPECT_TRUE(AvtVariables(AvtText(false)).empty());
}

std::vector<Variable> RcsVariables(bool initial, std::string *ns = nullptr) {
    std::string text;
    EXPECT_TRUE(DlnaDmrCreateRcsNotifyResponse(initial, &text));
    return EventVariables(text, ns);
}

TEST_F(LastChangeTest, RenderingControlInitialEventNamesMasterAndTheDefaultPreset) {
    std::string ns;
    auto vars = RcsVariables(true, &ns);
    EXPECT_EQ(ns, "urn:schemas-upnp-org:metadata-1-0/RCS/");
    ASSERT_EQ(Names(vars), (std::vector<std::string>{"Mute", "Volume", "VolumeDB", "PresetNameList",
                                                      "A_ARG_TYPE_PresetName"}));
    EXPECT_EQ(vars[0].attributes, (std::map<std::string, std::string>{{"channel", "Master"}, {"val", "0"}}));
    EXPECT_EQ(vars[1].attributes, (std::map<std::string, std::string>{{"channel", "Master"}, {"val", "0"}}));
    EXPECT_EQ(vars[2].attributes, (std::map<std::string, std::string>{{"channel", "Master"}, {"val", "0"}}));
    EXPECT_EQ(Val(vars, "PresetNameList"), "FactoryDefaults,InstallationDefaults");
    EXPECT_EQ(Val(vars, "A_ARG_TYPE_PresetName"), "InstallationDefaults");
}

// Volume set on Master and mute on LF within one period go out together,
// each with its own channel.
TEST_F(LastChangeTest, RenderingControlVariablesKeepTheirOwnChannel) {
    RegisterRecordingPlayer();
    Answer(kRcs, "SetVolume", {{"InstanceID", "0"}, {"Channel", "Master"}, {"DesiredVolume", "30"}});
    Answer(kRcs, "SetMute", {{"InstanceID", "0"}, {"Channel", "LF"}, {"DesiredMute", "true"}});
    auto vars = RcsVariables(false);
    ASSERT_EQ(Names(vars), (std::vector<std::string>{"Mute", "Volume", "VolumeDB"}));
    EXPECT_EQ(vars[0].attributes, (std::map<std::string, std::string>{{"channel", "LF"}, {"val", "1"}}));
    EXPECT_EQ(vars[1].attributes, (std::map<std::string, std::string>{{"channel", "Master"}, {"val", "30"}}));
    EXPECT_EQ(vars[2].attributes, (std::map<std::string, std::string>{{"channel", "Master"}, {"val", "0"}}));
    // The initial form of a later subscriber names the same channels.
    auto initial = RcsVariables(true);
    EXPECT_EQ(initial[0].attributes.at("channel"), "LF");
    EXPECT_EQ(initial[1].attributes.at("channel"), "Master");
}

TEST_F(LastChangeTest, PresetAloneIsEventedAlone) {
    Answer(kRcs, "SelectPreset", {{"InstanceID", "0"}, {"PresetName", "FactoryDefaults"}});
    auto vars = RcsVariables(false);
    ASSERT_EQ(Names(vars), std::vector<std::string>{"A_ARG_TYPE_PresetName"});
    EXPECT_EQ(Val(vars, "A_ARG_TYPE_PresetName"), "FactoryDefaults");
}

}  // namespace
}  // namespace renderertest
