// What the Browse, DIDL-Lite and web-media tests share: a running server's
// handle over a fresh content database (filled through the writers), Browse
// requests through the server's dispatch, and DIDL-Lite parsed back into
// plain objects.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/strbuf.h"
#include "server/didl_writer.h"
#include "server/dms_device.h"
#include "support/action_request.h"
#include "support/ixml_tree.h"
#include "tests/unit/contentdb/media_fixture.h"

namespace browsetest {

using contentdb_test::Exec;
using contentdb_test::One;
using contentdb_test::Str;
using Attrs = std::map<std::string, std::string>;
using Args = std::vector<std::pair<std::string, std::string>>;

// One element of a parsed DIDL-Lite object.
struct Element {
    std::string name;  // qualified, as written ("dc:title")
    Attrs attrs;
    std::string text;
    std::vector<Element> children;
};

// A DIDL-Lite object: "item" or "container", its attributes and elements.
struct Object {
    std::string tag;
    Attrs attrs;
    std::vector<Element> elements;

    // Elements of that name, in order.
    std::vector<const Element *> All(const std::string &name) const {
        std::vector<const Element *> out;
        for (const Element &e : elements)
            if (e.name == name) out.push_back(&e);
        return out;
    }
    const Element *First(const std::string &name) const {
        auto all = All(name);
        return all.empty() ? nullptr : all.front();
    }
    std::string Text(const std::string &name) const {
        const Element *e = First(name);
        return e ? e->text : "<none>";
    }
    std::string Attr(const std::string &name) const {
        auto it = attrs.find(name);
        return it == attrs.end() ? "<none>" : it->second;
    }
};

inline Element ReadElement(IXML_Node *node) {
    Element e;
    e.name = ixmlNode_getNodeName(node);
    IXML_NamedNodeMap *map = ixmlNode_getAttributes(node);
    for (unsigned long i = 0; map && i < ixmlNamedNodeMap_getLength(map); ++i) {
        IXML_Node *a = ixmlNamedNodeMap_item(map, i);
        e.attrs[ixmlNode_getNodeName(a)] = ixmlNode_getNodeValue(a) ? ixmlNode_getNodeValue(a) : "";
    }
    if (map) ixmlNamedNodeMap_free(map);
    e.text = testsupport::TextOf(node);
    for (IXML_Node *c : testsupport::ChildElements(node))
        e.children.push_back(ReadElement(c));
    return e;
}

// The objects of a DIDL-Lite document; *ok false when it does not parse or
// its root is not DIDL-Lite.
inline std::vector<Object> ParseDidl(const std::string &text, bool *ok = nullptr) {
    std::vector<Object> out;
    testsupport::IxmlDoc doc = testsupport::ParseXml(text.c_str());
    IXML_Node *root = doc ? testsupport::RootElement(doc.get()) : nullptr;
    bool parsed = root && testsupport::LocalNameOf(root) == "DIDL-Lite";
    if (ok) *ok = parsed;
    if (!parsed) {
        ADD_FAILURE() << "not a DIDL-Lite document: " << text;
        return out;
    }
    for (IXML_Node *node : testsupport::ChildElements(root)) {
        Element e = ReadElement(node);
        out.push_back(Object{e.name, e.attrs, e.children});
    }
    return out;
}

// One object's DIDL-Lite, written with the given bits and parsed back.
inline std::vector<Object> WriteAndParse(const DlnaDBResult &entry, uint32_t bits, bool *written = nullptr) {
    DlnaStrBuffPtr buf(DlnaAllocStrBuff());
    DlnaDidlAppendRootStart(buf.get());
    bool w = DlnaDidlWriteObject(buf.get(), &entry, DlnaDidlMakeContext(bits));
    if (written) *written = w;
    DlnaDidlAppendRootEnd(buf.get());
    return ParseDidl(DlnaStrBuffGetBuff(buf.get()));
}

// A Browse answer: the error, or the out-arguments and the parsed objects.
struct Answer {
    int errCode = 0;
    std::string errText;
    std::vector<std::string> names;  // out-argument names in order
    std::map<std::string, std::string> out;
    std::vector<Object> objects;

    uint32_t Returned() const { return static_cast<uint32_t>(std::stoul(out.at("NumberReturned"))); }
    uint32_t Total() const { return static_cast<uint32_t>(std::stoul(out.at("TotalMatches"))); }
};

inline std::string ActionXml(const Args &args) {
    std::string xml = std::string("<u:Browse xmlns:u=\"") + kDlnaDmsCdsServiceType + "\">";
    for (const auto &[name, value] : args) xml += "<" + name + ">" + value + "</" + name + ">";
    return xml + "</u:Browse>";
}

// A ContentDirectory request through the server's dispatch and its answer.
inline Answer Dispatch(testsupport::ActionRequest &request) {
    DlnaDmsHandleActionRequest(request.get());
    Answer answer;
    answer.errCode = request.ErrCode();
    answer.errText = request.ErrStr();
    if (answer.errCode != 0) return answer;
    for (const auto &[name, value] : request.ResponseArgs()) {
        answer.names.push_back(name);
        answer.out[name] = value;
    }
    if (answer.out.count("Result")) answer.objects = ParseDidl(answer.out["Result"]);
    return answer;
}

inline Answer Browse(const Args &args) {
    testsupport::ActionRequest request(kDlnaDmsCdsServiceId, "Browse", ActionXml(args).c_str());
    EXPECT_TRUE(request.parsed());
    return Dispatch(request);
}

inline Args Children(const std::string &id, uint32_t start, const std::string &count, const char *filter = "*") {
    Args args{{"ObjectID", id}, {"BrowseFlag", "BrowseDirectChildren"}};
    if (filter) args.emplace_back("Filter", filter);
    args.emplace_back("StartingIndex", std::to_string(start));
    args.emplace_back("RequestedCount", count);
    args.emplace_back("SortCriteria", "");
    return args;
}

inline Args Metadata(const std::string &id, const char *filter = "*") {
    Args args{{"ObjectID", id}, {"BrowseFlag", "BrowseMetadata"}};
    if (filter) args.emplace_back("Filter", filter);
    args.emplace_back("StartingIndex", "0");
    args.emplace_back("RequestedCount", "0");
    return args;
}

// A running server with sharing on, over a fresh database.
class BrowseDbTest : public contentdb_test::ContentDbTest {
protected:
    void SetUp() override {
        ContentDbTest::SetUp();
        OpenNew();
        pgstDlnaDmsHdl->bSharingEnabled = 1;
    }

    // A folder below File_System holding count photos titled "P000".. ;
    // returns the folder's id.
    uint32_t PhotoFolder(const std::string &name, int count) {
        uint32_t folder = 0;
        EXPECT_EQ(contentdb_test::AddFolder(DLNA_DB_FILE_SYSTEM_ID, name.c_str(), &folder), 0u);
        for (int i = 0; i < count; ++i) {
            contentdb_test::Photo photo;
            char title[16];
            snprintf(title, sizeof title, "P%03d", i);
            photo.id = nextAppId_++;
            photo.title = title;
            photo.uri = "/media/" + name + "/" + title + ".jpg";
            std::string file = std::string(title) + ".jpg";
            EXPECT_EQ(contentdb_test::AddPhoto(folder, file.c_str(), &photo), 0u) << title;
        }
        return folder;
    }

    uint32_t nextAppId_ = 1;  // the application ids of the records, unique
};

}  // namespace browsetest
