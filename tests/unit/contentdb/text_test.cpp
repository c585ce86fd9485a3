// The writers' text helpers and the statement buffer rule.
#include <gtest/gtest.h>

#include <string>

#include "contentdb/statement.h"
#include "contentdb/text.h"
#include "support/log_capture.h"
#include "tests/unit/contentdb/fixture.h"

namespace {

using contentdb_test::ContentDbTest;

// The size counts the terminator, and leading spaces go before the text is cut: "  abcdef " with
// size 4 becomes "abc". Only spaces are trimmed, so tabs stay, and a null source gives an empty
// string.
TEST(TextHelpers, Trim) {
    const struct {
        const char *src;
        int32_t size;
        const char *expected;
    } cases[] = {
        {"  two words  ", 64, "two words"},
        {"    ", 64, ""},
        {"", 64, ""},
        {nullptr, 64, ""},
        {"\tkept\t", 64, "\tkept\t"},
        {"  abcdef ", 4, "abc"},
    };
    for (const auto &c : cases) {
        // The old content shows that empty results are really written and not just left over.
        char dst[64] = "garbage";
        DlnaStringTrim(dst, c.size, c.src);
        EXPECT_STREQ(dst, c.expected) << (c.src ? c.src : "NULL");
    }
}

// The space needed is that of the escaped text with its terminator: "a<b" grows to the six
// characters "a&lt;b", so size 7 works and size 6 is refused with the buffer unchanged. Even an
// empty string needs one byte. A null source counts as success but writes nothing.
TEST(TextHelpers, XmlEscape) {
    const struct {
        const char *src;
        int32_t size;
        uint32_t result;
        const char *expected;  // dst afterwards
    } cases[] = {
        {"a<b", 6, 1, "untouched"},
        {"a<b", 7, 0, "a&lt;b"},
        {"\"Tom\" & 'Jerry' >", 64, 0, "&quot;Tom&quot; &amp; &apos;Jerry&apos; &gt;"},
        {"", 64, 0, ""},
        {"", 0, 1, "untouched"},
        {nullptr, 64, 0, "untouched"},
    };
    for (const auto &c : cases) {
        char dst[64] = "untouched";
        EXPECT_EQ(DlnaConvertSpecialCharacterToXMLFormat(dst, c.size, c.src), c.result) << (c.src ? c.src : "NULL");
        EXPECT_STREQ(dst, c.expected) << (c.src ? c.src : "NULL");
    }
}

// A statement that fills its buffer is refused and never run.
TEST_F(ContentDbTest, CutOffStatementsAreNotRun) {
    OpenNew();
    const std::string prefix = "INSERT INTO DLNAMediaExtendInfoTable (ObjectId, ExtendType, ExtendValue1) VALUES(1, 9, '";
    const std::string suffix = "')";
    for (size_t length : {1021u, 1022u, 1023u, 1024u}) {
        SCOPED_TRACE(length);
        // Pads the value so that the finished statement has exactly the wanted length. It holds no
        // quotes, so %q adds nothing to it.
        std::string value(length - prefix.size() - suffix.size(), 'v');
        testsupport::LogCapture log;
        // The fixed parts go in with %s, since %q would double their own quotes and break the
        // statement.
        DlnaSql sql(DLNA_SQL_LEN, "%s%q%s", prefix.c_str(), value.c_str(), suffix.c_str());
        // The longest accepted statement has DLNA_SQL_LEN - 2 characters. One more would fit
        // beside its terminator but fills the buffer, just as a cut-off one does, so it is refused
        // too.
        bool fits = length < DLNA_SQL_LEN - 1;
        EXPECT_EQ(sql.Ok(), fits);
        EXPECT_EQ(DlnaDBExec(sql), fits ? 0u : 1u);
        EXPECT_EQ(log.Contains("input buffer is not enough or output error is encountered"), !fits);
        // Each round has its own value length, so rows of earlier rounds are not counted.
        EXPECT_EQ(contentdb_test::One("SELECT count(*) FROM DLNAMediaExtendInfoTable WHERE length(ExtendValue1) = " +
                                      std::to_string(value.size())),
                  fits ? "1" : "0");
    }
    // Outside text cannot end its quotes.
    const char *hostile = "x'); DELETE FROM DLNAObjectTable; --";
    // %q doubles the apostrophe, so the whole text stays inside the literal. It reads back
    // unchanged below, and the 18 objects of a new database are all still there.
    EXPECT_EQ(DlnaDBExecf(DLNA_SQL_LEN,
                          "INSERT INTO DLNAMediaExtendInfoTable (ObjectId, ExtendType, ExtendValue1) VALUES(2, 9, '%q')",
                          hostile),
              0u);
    EXPECT_EQ(contentdb_test::One("SELECT ExtendValue1 FROM DLNAMediaExtendInfoTable WHERE ObjectId = 2"), hostile);
    EXPECT_EQ(contentdb_test::One("SELECT count(*) FROM DLNAObjectTable"), "18");
}

}  // namespace
