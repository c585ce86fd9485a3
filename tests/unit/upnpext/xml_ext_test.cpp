/*
 * Checks the XML helpers laid over ixml: escaping text, reading an element's text, and finding a
 * SOAP response element by name and by the start of its namespace. The tests parse small
 * documents, pick nodes out of them and compare the results with tables. Strings the helpers
 * return belong to the caller and are released with free, and node lists are released separately
 * from the document. The document has to outlive the nodes taken from it.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "platform/upnpext/upnpext.h"
#include "support/ixml_tree.h"

namespace {

// Lets unique_ptr release the C strings the helpers return; its default deleter would call delete
// on memory that is released with free.
struct FreeChars {
    void operator()(char *p) const { free(p); }
};
using CharPtr = std::unique_ptr<char, FreeChars>;

using testsupport::IxmlDoc;

IxmlDoc Parse(const std::string &text) {
    IxmlDoc doc = testsupport::ParseXml(text.c_str());
    // EXPECT rather than ASSERT, because ASSERT returns without a value and cannot stand in a
    // function that returns one. A failed parse is reported here and the null document still
    // reaches the caller.
    EXPECT_NE(doc, nullptr) << text;
    return doc;
}

TEST(SdkXmlEscaping, EachSpecialCharacterBecomesItsEntityExactlyOnce) {
    struct Row {
        const char *in, *out;
    } rows[] = {
        {"", ""},
        {"plain text", "plain text"},
        {"a&b", "a&amp;b"},
        {"<tag>", "&lt;tag&gt;"},
        {"say \"hi\"", "say &quot;hi&quot;"},
        {"it's", "it&apos;s"},
        {"&amp;", "&amp;amp;"},
        {"Fran\xC3\xA7ois & Zo\xC3\xAB", "Fran\xC3\xA7ois &amp; Zo\xC3\xAB"},
    };
    // The "&amp;" row shows that input is taken as plain text: its ampersand is escaped again,
    // giving "&amp;amp;". The last row shows UTF-8 bytes passing through unchanged.
    for (const auto &row : rows) {
        CharPtr escaped(sdk::ixmlDoXMLEscaping(row.in));
        ASSERT_NE(escaped, nullptr) << row.in;
        EXPECT_STREQ(escaped.get(), row.out) << row.in;
    }
    EXPECT_EQ(sdk::ixmlDoXMLEscaping(nullptr), nullptr);
}

TEST(SdkXmlEscaping, EscapedTextParsesBackToTheOriginal) {
    // Holds the five special characters and also a ready-made "&amp;". If escaping skipped that
    // one, the parser would turn it into a bare "&" and the comparison would fail.
    const std::string original = "<a href=\"x?y=1&z='2'\">&amp;</a>";
    CharPtr escaped(sdk::ixmlDoXMLEscaping(original.c_str()));
    IxmlDoc doc = Parse(std::string("<v>") + escaped.get() + "</v>");
    IXML_NodeList *list = ixmlDocument_getElementsByTagName(doc.get(), "v");
    ASSERT_NE(list, nullptr);
    CharPtr value(sdk::getElementValue(ixmlNodeList_item(list, 0)));
    // Frees the list only; its nodes belong to the document. It stands before the assertion so
    // that a failure there does not leak the list.
    ixmlNodeList_free(list);
    ASSERT_NE(value, nullptr);
    EXPECT_EQ(value.get(), original);
}

TEST(SdkXmlElementValue, TextOfTheNodeOrOfItsFirstTextChild) {
    IxmlDoc doc = Parse("<r><plain>hello</plain><empty/><mixed><b>bold</b>tail</mixed></r>");
    struct Row {
        const char *element;
        const char *value;  // nullptr: none
    } rows[] = {{"plain", "hello"}, {"empty", nullptr}, {"mixed", "tail"}};
    // In "mixed" the first child is the element b, whose own text does not count. The search goes
    // on to the next text node and finds "tail".
    for (const auto &row : rows) {
        IXML_NodeList *list = ixmlDocument_getElementsByTagName(doc.get(), row.element);
        ASSERT_NE(list, nullptr) << row.element;
        CharPtr value(sdk::getElementValue(ixmlNodeList_item(list, 0)));
        ixmlNodeList_free(list);
        // EXPECT_STREQ takes an expected C string, so the rows without a value are compared with
        // nullptr instead.
        if (row.value)
            EXPECT_STREQ(value.get(), row.value) << row.element;
        else
            EXPECT_EQ(value, nullptr) << row.element;
    }
    IXML_NodeList *list = ixmlDocument_getElementsByTagName(doc.get(), "plain");
    CharPtr fromText(sdk::getElementValue(ixmlNode_getFirstChild(ixmlNodeList_item(list, 0))));
    ixmlNodeList_free(list);
    EXPECT_STREQ(fromText.get(), "hello") << "a text node gives its own value";
    EXPECT_EQ(sdk::getElementValue(nullptr), nullptr);
}

// Builds a response whose element is bound to serviceType through the prefix u, so its local name
// is the bare element name.
std::string SoapResponse(const std::string &element, const std::string &serviceType) {
    return "<s:Envelope xmlns:s=\"http://schemas.xmlsoap.org/soap/envelope/\"><s:Body><u:" + element +
           " xmlns:u=\"" + serviceType + "\"><Result>x</Result></u:" + element + "></s:Body></s:Envelope>";
}

TEST(SdkXmlNamespacePrefix, AResponseOfAnyVersionOfTheServiceIsFound) {
    const std::string cd1 = "urn:schemas-upnp-org:service:ContentDirectory:1";
    const std::string cd3 = "urn:schemas-upnp-org:service:ContentDirectory:3";
    const std::string avt = "urn:schemas-upnp-org:service:AVTransport:1";
    struct Row {
        const char *name;
        std::string documentService;
        std::string element;
        std::string calledService;
        // How many characters of the called service type must match. 45 is the length of
        // "urn:schemas-upnp-org:service:ContentDirectory", so the comparison stops before ":1" or
        // ":3" and the version plays no part. With cd3.size(), 47, the version digit is compared
        // too and version 1 no longer matches.
        size_t prefixLen;
        const char *sought;
        bool found;
    } rows[] = {
        {"same version", cd1, "BrowseResponse", cd1, 45, "BrowseResponse", true},
        {"peer answers version 1 to our 3", cd1, "BrowseResponse", cd3, 45, "BrowseResponse", true},
        {"peer answers version 3 to our 1", cd3, "BrowseResponse", cd1, 45, "BrowseResponse", true},
        {"the version counts when the prefix covers it", cd1, "BrowseResponse", cd3, cd3.size(), "BrowseResponse",
         false},
        {"another service", avt, "BrowseResponse", cd1, 45, "BrowseResponse", false},
        {"another element", cd1, "SearchResponse", cd1, 45, "BrowseResponse", false},
        {"a longer name is not a match", cd1, "DisConnectResponse", cd1, 45, "ConnectResponse", false},
        {"prefix longer than the service type", cd1, "BrowseResponse", "urn:short", 45, "BrowseResponse", false},
    };
    // Two rows guard the edges. "DisConnectResponse" ends in the sought "ConnectResponse", so a
    // match on the tail of a name would show. "urn:short" has only 9 characters where 45 are to be
    // compared, and must give nothing.
    for (const auto &row : rows) {
        IxmlDoc doc = Parse(SoapResponse(row.element, row.documentService));
        IXML_NodeList *list = sdk::ixmlDocument_getElementsByTagNameNSStrStr(doc.get(), row.calledService.c_str(),
                                                                            row.prefixLen, row.sought);
        // Nothing found is a null list, not an empty one, hence the test for null before the
        // length is read.
        EXPECT_EQ(list != nullptr, row.found) << row.name;
        if (list) {
            EXPECT_EQ(ixmlNodeList_length(list), 1u) << row.name;
            const char *local = ixmlNode_getLocalName(ixmlNodeList_item(list, 0));
            EXPECT_STREQ(local, row.sought) << row.name;
            ixmlNodeList_free(list);
        }
    }
}

// The element has the right name but no namespace URI to compare, so the name alone must not be
// enough.
TEST(SdkXmlNamespacePrefix, ElementsWithoutANamespaceAndNullArgumentsGiveNothing) {
    IxmlDoc doc = Parse("<r><BrowseResponse/></r>");
    const char *cd1 = "urn:schemas-upnp-org:service:ContentDirectory:1";
    EXPECT_EQ(sdk::ixmlDocument_getElementsByTagNameNSStrStr(doc.get(), cd1, 45, "BrowseResponse"), nullptr);
    EXPECT_EQ(sdk::ixmlDocument_getElementsByTagNameNSStrStr(nullptr, cd1, 45, "BrowseResponse"), nullptr);
    EXPECT_EQ(sdk::ixmlDocument_getElementsByTagNameNSStrStr(doc.get(), nullptr, 45, "BrowseResponse"), nullptr);
    EXPECT_EQ(sdk::ixmlDocument_getElementsByTagNameNSStrStr(doc.get(), cd1, 45, nullptr), nullptr);
}

}  // namespace
