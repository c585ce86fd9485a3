// Peer XML texts that the SDK's parser mishandles are refused before it.
#include <gtest/gtest.h>

#include <string>

#include "core/browse_result.h"
#include "core/ixml_owners.h"
#include "core/xml_peer_text.h"
#include "core/xml_readers.h"

namespace {

TEST(XmlPeerText, RefusesUnterminatedMarkupAndTextAfterTheRoot) {
    struct Row {
        const char *text;
        bool parsable;
    } rows[] = {
        {"<a/>", true},
        {"<?xml version=\"1.0\"?>\n<!-- c --><a x='>'><b>t</b><![CDATA[<not a tag>]]></a>\r\n", true},
        {"<a></a><!-- after --><?pi x?>\n", true},
        {"<!DOCTYPE a><a/>", true},
        {"<a/>text", false},                 // the parser leaks the text node
        {"<a></a>  x", false},
        {"<a/><b/>", false},                 // a second root
        {"<a><![CDATA[open", false},         // the parser reads past the end
        {"<![CDATA[x]]><a/>", false},
        {"<a><!-- open", false},
        {"<a x=\"unclosed>", false},
        {"<a><?pi", false},
        {"</a>", false},
        {"<a><b</b></a>x", false},           // a '<' inside a tag
        {"<a><b>", false},                   // the root never ends
        {"<a/><!-->-->", false},             // the parser ends "<!-->" early and leaks "-->"
        {"<a><!--->x--></a>", false},
        {"<a/><?>?>", false},                // the parser ends "<?>" early and leaks "?>"
        {"<a><?>x?></a>", false},
        {"", false},
    };
    for (const Row &row : rows) {
        std::string text = row.text;
        EXPECT_EQ(DlnaXmlPeerTextIsParsable(text.c_str(), text.size()), row.parsable) << row.text;
        IXML_Document *doc = nullptr;
        int ret = DlnaXmlParsePeerText(text.c_str(), &doc);
        DlnaXmlDoc owned(doc);
        if (!row.parsable) { EXPECT_EQ(ret, IXML_SYNTAX_ERR) << row.text; }
        if (!row.parsable) { EXPECT_EQ(doc, nullptr) << row.text; }
    }
    EXPECT_FALSE(DlnaXmlPeerTextIsParsable(nullptr, 0));
}

// The controller's readers of peer documents go through the check (the
// sanitizer builds saw the parser's leak here before).
TEST(XmlPeerText, ControllerReadersRefuseTextAfterTheRoot) {
    IXML_Document *doc = nullptr;
    EXPECT_EQ(DlnaXmlBufferToDoc("<Features xmlns=\"urn:schemas-upnp-org:av:avs\"/>trailing", &doc), 1);
    EXPECT_EQ(doc, nullptr);
    EXPECT_EQ(DlnaXmlBufferToDoc("<Feature name=\"A\"><![CDATA[", &doc), 1);
    EXPECT_EQ(doc, nullptr);
}

}  // namespace
