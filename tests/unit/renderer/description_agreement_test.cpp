// A control point builds its calls from the renderer's service
// descriptions and reads the answers by the names declared there: every
// declared action, called with exactly its declared in-arguments, succeeds
// and answers exactly its declared out-arguments.
#include <set>

#include "core/scpd_texts.h"
#include "renderer_fixture.h"
#include "support/ixml_tree.h"

namespace renderertest {
namespace {

using namespace testsupport;

// A valid value for every in-argument the renderer's descriptions declare.
const std::map<std::string, std::string> kInValues = {
    {"InstanceID", "0"},
    {"CurrentURI", "http://h/a.mp3"},
    {"CurrentURIMetaData", ""},
    {"NextURI", "http://h/b.mp3"},
    {"NextURIMetaData", ""},
    {"Speed", "1"},
    {"Unit", "REL_TIME"},
    {"Target", "0:00:10"},
    {"NewPlayMode", "NORMAL"},
    {"Channel", "Master"},
    {"DesiredVolume", "10"},
    {"DesiredMute", "0"},
    {"PresetName", "FactoryDefaults"},
    {"DesiredTransformValues",
     "<TransformSettings><transform name=\"Rotation\"><value>90</value></transform></TransformSettings>"},
    {"ConnectionID", "0"},
    {"KeyCode", "KEY_OK"},
};

struct Declared {
    Args in;
    std::set<std::string> out;
};

std::map<std::string, Declared> DeclaredActions(const char *serviceId) {
    std::map<std::string, Declared> actions;
    const DlnaScpdEntry *entry = DlnaFindScpdByServiceId(serviceId);
    EXPECT_NE(entry, nullptr) << serviceId;
    IxmlDoc doc = ParseXml(entry ? entry->text : nullptr);
    EXPECT_TRUE(doc) << serviceId;
    if (!doc)
        return actions;
    for (IXML_Node *action : ChildElements(Child(RootElement(doc.get()), "actionList"))) {
        Declared &d = actions[ChildText(action, "name")];
        for (IXML_Node *arg : ChildElements(Child(action, "argumentList"))) {
            std::string name = ChildText(arg, "name");
            if (ChildText(arg, "direction") == "out") {
                d.out.insert(name);
                continue;
            }
            auto value = kInValues.find(name);
            EXPECT_NE(value, kInValues.end()) << "no value for " << name;
            d.in.emplace_back(name, value == kInValues.end() ? "" : value->second);
        }
    }
    return actions;
}

class DescriptionAgreementTest : public RendererTest {};

TEST_F(DescriptionAgreementTest, EveryDeclaredActionAnswersItsDeclaredOutArguments) {
    RegisterRecordingPlayer();
    for (const char *serviceId : {kAvt, kRcs, kCms, kXdrcs}) {
        for (const auto &[action, declared] : DeclaredActions(serviceId)) {
            SCOPED_TRACE(std::string(serviceId) + " " + action);
            // A state from which every transport command may be given.
            H().enTransportState = DLNA_DMR_TRANSPORT_STATE_PLAYING;
            auto request = Run(serviceId, action.c_str(), declared.in);
            ASSERT_EQ(request->ErrCode(), 0) << request->ErrStr();
            std::set<std::string> answered;
            for (const auto &arg : request->ResponseArgs())
                answered.insert(arg.first);
            EXPECT_EQ(answered, declared.out);
        }
    }
}

}  // namespace
}  // namespace renderertest
