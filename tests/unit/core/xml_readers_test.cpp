/*
 * Checks the readers that pull text, numbers and feature lists out of parsed XML. The request
 * tests wrap argument elements in a Browse action, hang the parsed document on an SDK action
 * request and compare what the typed readers give for present, empty, malformed and missing
 * arguments. The feature tests go in two steps: DlnaXmlBufferToDoc turns a body into a document,
 * then DlnaDocumentGetFeature fills a chain of records from it. Documents and chains sit in small
 * owners, so a failed ASSERT, which leaves the test at once, still frees them.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "core/xml_readers.h"
#include "dlna_api.h"

namespace {

struct DocFree {
    void operator()(IXML_Document *doc) const { ixmlDocument_free(doc); }
};
using DocPtr = std::unique_ptr<IXML_Document, DocFree>;

// Uses EXPECT because ASSERT cannot be used in a function that returns a value. A parse failure is
// therefore recorded with the offending text, and the caller goes on with whatever doc holds.
DocPtr Parse(const char *text) {
    IXML_Document *doc = nullptr;
    EXPECT_EQ(ixmlParseBufferEx(text, &doc), IXML_SUCCESS) << text;
    return DocPtr(doc);
}

// A SOAP request as the SDK hands it to a device callback: the action
// element with its arguments.
class ActionRequest {
public:
    // The joined string is a temporary that lives until Parse has returned, so passing its c_str()
    // is enough. The arguments are pasted in as raw XML, so callers write entities such as &amp;
    // themselves.
    explicit ActionRequest(const std::string &arguments)
        : doc_(Parse(("<u:Browse xmlns:u=\"urn:schemas-upnp-org:service:ContentDirectory:1\">" + arguments +
                      "</u:Browse>")
                         .c_str())),
          request_(UpnpActionRequest_new()) {
        UpnpActionRequest_set_ActionRequest(request_, doc_.get());
    }
    // The document is taken out of the request before the request is deleted. That leaves doc_ to
    // free it once, when the members are destroyed after this body.
    ~ActionRequest() {
        UpnpActionRequest_set_ActionRequest(request_, nullptr);
        UpnpActionRequest_delete(request_);
    }
    UpnpActionRequest *get() { return request_; }

private:
    // Declared before request_, so it is built first and destroyed last.
    DocPtr doc_;
    UpnpActionRequest *request_;
};

// Takes over a malloc'd string and frees it. The "<null>" marker keeps a null result apart from an
// empty string in the comparisons, and free() accepts null.
std::string Owned(char *text) {
    std::string s = text ? text : "<null>";
    std::free(text);
    return s;
}

TEST(XmlReadersTest, ElementValueIsTheFirstMatchInDocumentOrderWithATextChild) {
    DocPtr doc = Parse(
        "<root><a><title>deep</title></a><title>later</title>"
        "<empty/><nested><b>x</b></nested><cdata><![CDATA[raw]]></cdata>"
        "<item id=\"7\" restricted=\"1\"><title>in item</title></item></root>");
    // "title" occurs three times in the document, so the expected "deep" also proves which of them
    // wins.
    struct Row {
        const char *tag;
        const char *expected;  // nullptr = none
    } rows[] = {
        {"title", "deep"},    // nested before its later sibling
        {"empty", nullptr},   // no child
        {"nested", nullptr},  // first child is an element
        {"cdata", nullptr},   // first child is not a text node
        {"missing", nullptr},
    };
    for (const Row &r : rows) {
        const char *value = DlnaDocumentGetChildElementValue(doc.get(), r.tag);
        if (r.expected)
            EXPECT_STREQ(value, r.expected) << r.tag;
        else
            EXPECT_EQ(value, nullptr) << r.tag;
    }

    IXML_NodeList *items = ixmlDocument_getElementsByTagName(doc.get(), "item");
    ASSERT_NE(items, nullptr);
    auto *item = reinterpret_cast<IXML_Element *>(ixmlNodeList_item(items, 0));
    // The list can go while item stays in use: the nodes belong to the document, which doc holds
    // until the end of the test.
    ixmlNodeList_free(items);
    // The search is bound to the given element. From the document "title" gives "deep", from the
    // item it gives the item's own title, and "b" exists only under <nested>.
    EXPECT_STREQ(DlnaElementGetChildElementValue(item, "title"), "in item");
    EXPECT_EQ(DlnaElementGetChildElementValue(item, "b"), nullptr);  // outside the item
    EXPECT_STREQ(DlnaElementGetAttributeValue(item, "id"), "7");
    EXPECT_EQ(DlnaElementGetAttributeValue(item, "parentID"), nullptr);

    EXPECT_EQ(DlnaDocumentGetChildElementValue(nullptr, "title"), nullptr);
    EXPECT_EQ(DlnaDocumentGetChildElementValue(doc.get(), nullptr), nullptr);
    EXPECT_EQ(DlnaElementGetChildElementValue(nullptr, "title"), nullptr);
    EXPECT_EQ(DlnaElementGetAttributeValue(item, nullptr), nullptr);
}

// The numbers sit on the type limits: 2147483648 is one more than an int32_t holds and 4294967296
// one more than a uint32_t holds.
TEST(XmlReadersTest, TypedArgumentsOfARequest) {
    ActionRequest request(
        "<ObjectID>12</ObjectID><BrowseFlag>BrowseMetadata</BrowseFlag><Filter></Filter>"
        "<StartingIndex> 5</StartingIndex><RequestedCount>-1</RequestedCount>"
        "<InstanceID>2147483648</InstanceID><Big>4294967296</Big><Text>4x2</Text>"
        "<Escaped>a&amp;b</Escaped>");
    UpnpActionRequest *r = request.get();

    // DlnaGetStr returns a heap string that the caller must free, hence Owned. Its text has the
    // entities already resolved.
    EXPECT_EQ(Owned(DlnaGetStr(r, "BrowseFlag")), "BrowseMetadata");
    EXPECT_EQ(Owned(DlnaGetStr(r, "Escaped")), "a&b");
    EXPECT_EQ(Owned(DlnaGetStr(r, "Filter")), "<null>");  // empty element: no text
    EXPECT_EQ(Owned(DlnaGetStr(r, "SortCriteria")), "<null>");

    // The two signed readers report failure differently. DlnaGetInt gives 0x7FFFFFFF for a missing
    // argument and a bad number alike. DlnaGetIntValue returns 1 only when there is no text to
    // read: for "4x2" it returns 0 and stores 0x7FFFFFFF, so a return of 0 does not prove that the
    // text was a number.
    struct IntRow {
        const char *name;
        int32_t getInt;
        int32_t valueRet;
        int32_t value;  // after DlnaGetIntValue starting from 99
    } intRows[] = {
        {"ObjectID", 12, 0, 12},
        {"StartingIndex", 5, 0, 5},
        {"RequestedCount", -1, 0, -1},
        {"InstanceID", 0x7FFFFFFF, 0, 0x7FFFFFFF},  // past INT32_MAX
        {"Text", 0x7FFFFFFF, 0, 0x7FFFFFFF},
        {"Filter", 0x7FFFFFFF, 1, 99},  // present without text
        {"Missing", 0x7FFFFFFF, 1, 99},
    };
    for (const IntRow &row : intRows) {
        EXPECT_EQ(DlnaGetInt(r, row.name), row.getInt) << row.name;
        // Starts at 99, a value no row's argument has, so an output left unwritten on failure
        // shows up as 99.
        int32_t value = 99;
        EXPECT_EQ(DlnaGetIntValue(r, row.name, &value), row.valueRet) << row.name;
        EXPECT_EQ(value, row.value) << row.name;
    }

    // Here 0xFFFFFFFF is the failure value. 2147483648, too big for the signed readers, still
    // reads as itself, while 4294967296 no longer fits and gives the failure value.
    struct UIntRow {
        const char *name;
        uint32_t expected;
    } uintRows[] = {
        {"ObjectID", 12},
        {"StartingIndex", 5},
        {"RequestedCount", 0xFFFFFFFFu},  // "-1" is refused, not wrapped
        {"InstanceID", 2147483648u},
        {"Big", 0xFFFFFFFFu},
        {"Missing", 0xFFFFFFFFu},
    };
    for (const UIntRow &row : uintRows) EXPECT_EQ(DlnaGetUInt(r, row.name), row.expected) << row.name;

    int32_t value = 0;
    EXPECT_EQ(DlnaGetStr(nullptr, "ObjectID"), nullptr);
    EXPECT_EQ(DlnaGetStr(r, nullptr), nullptr);
    EXPECT_EQ(DlnaGetInt(nullptr, "ObjectID"), 0x7FFFFFFF);
    // The argument exists and is a number, so the null output pointer alone causes the 1.
    EXPECT_EQ(DlnaGetIntValue(r, "ObjectID", nullptr), 1);
    EXPECT_EQ(DlnaGetIntValue(nullptr, "ObjectID", &value), 1);
    EXPECT_EQ(DlnaGetUInt(nullptr, "ObjectID"), 0xFFFFFFFFu);
}

TEST(XmlReadersTest, ObjectIdFallsBackToContainerId) {
    // The fallback depends on ObjectID having no text, not on its failing to convert. An empty
    // <ObjectID/> yields the container's 8, but "x" yields 0xFFFFFFFF although a ContainerID of 8
    // stands beside it.
    struct Row {
        const char *arguments;
        uint32_t objectId;
    } rows[] = {
        {"<ContainerID>7</ContainerID><SearchCriteria>*</SearchCriteria>", 7},  // a Search request
        {"<ObjectID/><ContainerID>8</ContainerID>", 8},                         // ObjectID without text
        {"<ObjectID>3</ObjectID><ContainerID>8</ContainerID>", 3},
        {"<ObjectID>x</ObjectID><ContainerID>8</ContainerID>", 0xFFFFFFFFu},  // present but not a number
        {"<SearchCriteria>*</SearchCriteria>", 0xFFFFFFFFu},
    };
    for (const Row &row : rows) {
        ActionRequest request(row.arguments);
        EXPECT_EQ(DlnaGetUInt(request.get(), "ObjectID"), row.objectId) << row.arguments;
    }
    // Only ObjectID falls back.
    ActionRequest request("<ContainerID>7</ContainerID>");
    EXPECT_EQ(DlnaGetUInt(request.get(), "ParentID"), 0xFFFFFFFFu);
}

// A new request that was never given a document must read like one whose arguments are all
// missing, with value left at 5.
TEST(XmlReadersTest, RequestWithoutArgumentDocument) {
    UpnpActionRequest *request = UpnpActionRequest_new();
    int32_t value = 5;
    EXPECT_EQ(DlnaGetStr(request, "ObjectID"), nullptr);
    EXPECT_EQ(DlnaGetInt(request, "ObjectID"), 0x7FFFFFFF);
    EXPECT_EQ(DlnaGetIntValue(request, "ObjectID", &value), 1);
    EXPECT_EQ(value, 5);
    EXPECT_EQ(DlnaGetUInt(request, "ObjectID"), 0xFFFFFFFFu);
    UpnpActionRequest_delete(request);
}

// ---- FeatureList ----

struct FeatureChain {
    // The caller supplies the first record and it must be zeroed, because a null pcName marks a
    // record as unfilled. Further records are linked through pstNext, and the free function is
    // given the head of the chain.
    DlnaCdsFeature *first = static_cast<DlnaCdsFeature *>(std::calloc(1, sizeof(DlnaCdsFeature)));
    ~FeatureChain() { DlnaCDSFeatureFree(first); }
    // name=ids per record, "ids" "<null>" when absent.
    std::vector<std::string> Entries() const {
        std::vector<std::string> out;
        // Stops at the first record without a name, so a chain that was never filled gives an
        // empty list.
        for (DlnaCdsFeature *f = first; f && f->pcName; f = f->pstNext)
            out.push_back(std::string(f->pcName) + "=" + (f->pcObjectIDs ? f->pcObjectIDs : "<null>"));
        return out;
    }
};

// What this stack's own server answers: the Feature elements alone.
constexpr const char *kServerFeatures =
    "<Feature name=\"TUNER\" version=\"1\">\r\n    <objectIDs>5</objectIDs>\r\n</Feature>\r\n"
    "<Feature name=\"EPG\" version=\"1\">\r\n    <objectIDs>6</objectIDs>\r\n</Feature>\r\n";

TEST(FeatureListTest, ReadsFragmentsAndWholeDocuments) {
    // The bodies differ in shape but go through the same two calls. In the last row four Feature
    // elements give two records, B and C: an unnamed one leaves no gap in the chain, not even when
    // it comes first.
    struct Row {
        const char *what;
        std::string body;
        std::vector<std::string> expected;
    } rows[] = {
        {"this server's fragment", kServerFeatures, {"TUNER=5", "EPG=6"}},
        {"a whole document from another server",
         "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
         "<Features xmlns=\"urn:schemas-upnp-org:av:avs\">"
         "<Feature name=\"example.com_BASICVIEW\" version=\"1\"><container id=\"1\" type=\"object.item.audioItem\"/>"
         "</Feature></Features>",
         {"example.com_BASICVIEW=<null>"}},
        {"a root without declaration", "  <Features><Feature name=\"A\"><objectIDs>1,2</objectIDs></Feature></Features>",
         {"A=1,2"}},
        {"unnamed features are skipped",
         "<Feature version=\"1\"><objectIDs>9</objectIDs></Feature><Feature name=\"B\"/>"
         "<Feature><objectIDs>8</objectIDs></Feature><Feature name=\"C\"><objectIDs>3</objectIDs></Feature>",
         {"B=<null>", "C=3"}},
    };
    for (const Row &row : rows) {
        IXML_Document *raw = nullptr;
        ASSERT_EQ(DlnaXmlBufferToDoc(row.body.c_str(), &raw), 0) << row.what;
        DocPtr doc(raw);
        // A new chain for each row, since the reader expects a zeroed first record.
        FeatureChain chain;
        EXPECT_EQ(DlnaDocumentGetFeature(doc.get(), chain.first), 0) << row.what;
        EXPECT_EQ(chain.Entries(), row.expected) << row.what;
    }
}

// Two sibling Feature elements cannot form an XML document by themselves, so the buffer reader has
// to put one root around them. This pins down that root and its attributes.
TEST(FeatureListTest, WrappedFragmentIsAFeaturesDocumentInTheAvsNamespace) {
    IXML_Document *raw = nullptr;
    ASSERT_EQ(DlnaXmlBufferToDoc(kServerFeatures, &raw), 0);
    DocPtr doc(raw);
    IXML_NodeList *roots = ixmlDocument_getElementsByTagName(doc.get(), "Features");
    ASSERT_EQ(ixmlNodeList_length(roots), 1u);
    auto *root = reinterpret_cast<IXML_Element *>(ixmlNodeList_item(roots, 0));
    ixmlNodeList_free(roots);
    EXPECT_EQ(reinterpret_cast<IXML_Node *>(root), ixmlNode_getFirstChild(reinterpret_cast<IXML_Node *>(doc.get())));
    EXPECT_STREQ(ixmlNode_getNamespaceURI(reinterpret_cast<IXML_Node *>(root)), "urn:schemas-upnp-org:av:avs");
    EXPECT_STREQ(ixmlElement_getAttribute(root, "xmlns:xsi"), "http://www.w3.org/2001/XMLSchema-instance");
    EXPECT_STREQ(ixmlElement_getAttribute(root, "xsi:schemaLocation"),
                 "urn:schemas-upnp-org:av:avs http://www.upnp.org/schemas/av/avs.xsd");
}

TEST(FeatureListTest, FailuresAndEmptyResults) {
    // Starts as a non-null dummy that is never dereferenced, so the null check below proves that a
    // failed call writes the output.
    IXML_Document *raw = reinterpret_cast<IXML_Document *>(0x1);
    EXPECT_EQ(DlnaXmlBufferToDoc("<Feature name=\"A\">", &raw), 1);  // unclosed
    EXPECT_EQ(raw, nullptr);
    EXPECT_EQ(DlnaXmlBufferToDoc(nullptr, &raw), 1);
    EXPECT_EQ(DlnaXmlBufferToDoc(kServerFeatures, nullptr), 1);

    // No Feature element at all: 1.
    ASSERT_EQ(DlnaXmlBufferToDoc("<Other/>", &raw), 0);
    DocPtr none(raw);
    FeatureChain empty;
    EXPECT_EQ(DlnaDocumentGetFeature(none.get(), empty.first), 1);
    EXPECT_EQ(empty.first->pcName, nullptr);

    // Features, none named: 0 and the record untouched.
    ASSERT_EQ(DlnaXmlBufferToDoc("<Feature version=\"1\"/>", &raw), 0);
    DocPtr unnamed(raw);
    FeatureChain untouched;
    // Return 0 means that Feature elements were found, not that a record was filled. Callers must
    // test pcName as well.
    EXPECT_EQ(DlnaDocumentGetFeature(unnamed.get(), untouched.first), 0);
    EXPECT_EQ(untouched.first->pcName, nullptr);
    EXPECT_EQ(untouched.first->pstNext, nullptr);

    EXPECT_EQ(DlnaDocumentGetFeature(nullptr, untouched.first), 1);
    EXPECT_EQ(DlnaDocumentGetFeature(unnamed.get(), nullptr), 1);
    DlnaCDSFeatureFree(nullptr);
}

}  // namespace
