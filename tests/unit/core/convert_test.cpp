/*
 * Runs table-driven checks on the text conversions, date helpers, thumbnail test, bounded copy and
 * channel names of core/convert.h. Most tests walk rows of input and expected result and stream
 * the input into the failure message, so a failing row names itself. Null input is checked on its
 * own after the rows. Results that come back as char pointers are heap text, which the test frees.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>

#include "core/convert.h"

namespace {

// Leading blanks, one sign and leading zeros are accepted; anything after the digits, even a
// space, is an error. Errors return 0x7FFFFFFF, so a caller can't tell a bad text from a real
// 2147483647, while INT32_MIN stays an ordinary result.
TEST(ConvertTest, SignedConversion) {
    struct Row {
        const char *text;
        int32_t expected;
    } rows[] = {
        {"0", 0},
        {"42", 42},
        {" \t-42", -42},
        {"\r\n+17", 17},
        {"-0", 0},
        {"000123", 123},
        {"2147483646", 2147483646},
        {"2147483647", 0x7FFFFFFF},  // the largest value is the error value too
        {"-2147483648", INT32_MIN},
        {"2147483648", 0x7FFFFFFF},
        {"-2147483649", 0x7FFFFFFF},
        {"99999999999999999999999", 0x7FFFFFFF},
        {"42 ", 0x7FFFFFFF},
        {"4x2", 0x7FFFFFFF},
        {"", 0x7FFFFFFF},
        {"   ", 0x7FFFFFFF},
        {"-", 0x7FFFFFFF},
        {"+", 0x7FFFFFFF},
        {"--1", 0x7FFFFFFF},
        {"- 1", 0x7FFFFFFF},
        {"0x10", 0x7FFFFFFF},
        {"1e3", 0x7FFFFFFF},
        {"\xd9\xa3", 0x7FFFFFFF},  // a non-ASCII digit
    };
    for (const Row &r : rows) EXPECT_EQ(DlnaConvAscToSInt(r.text), r.expected) << "text \"" << r.text << "\"";
    EXPECT_EQ(DlnaConvAscToSInt(nullptr), 0x7FFFFFFF);
}

// Stricter than the signed form: leading blanks still pass, but either sign is an error, even in
// "+5" and "-0". The error value 0xFFFFFFFF equals the largest input, so 4294967294 is the last
// result that is unambiguous.
TEST(ConvertTest, UnsignedConversion) {
    struct Row {
        const char *text;
        uint32_t expected;
    } rows[] = {
        {"0", 0},
        {" 5", 5},
        {"\t\r\n7", 7},
        {"2147483648", 2147483648u},
        {"4294967294", 4294967294u},
        {"4294967295", 0xFFFFFFFFu},
        {"4294967296", 0xFFFFFFFFu},
        {"18446744073709551617", 0xFFFFFFFFu},  // would wrap a 64-bit accumulator
        {"+5", 0xFFFFFFFFu},
        {"-1", 0xFFFFFFFFu},  // never wrapped to the largest value by accident
        {"-0", 0xFFFFFFFFu},
        {"5 ", 0xFFFFFFFFu},
        {"", 0xFFFFFFFFu},
        {"abc", 0xFFFFFFFFu},
    };
    for (const Row &r : rows) EXPECT_EQ(DlnaConvAscToUInt(r.text), r.expected) << "text \"" << r.text << "\"";
    EXPECT_EQ(DlnaConvAscToUInt(nullptr), 0xFFFFFFFFu);
}

// A month is required and a day is optional. Month lengths and leap years count, and years below
// 1000 fail.
TEST(ConvertTest, DateValidation) {
    struct Row {
        const char *date;
        int32_t expected;  // 0 valid
    } rows[] = {
        {"2014-05-03", 0},
        {"2012-02-29", 0},  // leap year
        {"2000-02-29", 0},  // divisible by 400
        {"1900-02-29", 1},  // divisible by 100 only
        {"2013-02-29", 1},
        {"2013-02-28", 0},
        {"2014-05", 0},     // no day
        {"2014-05-00", 0},  // day 0 is no day
        {"2014-04-31", 1},
        {"2014-12-31", 0},
        {"2014-13", 1},
        {"2014-00-10", 1},
        {"2014", 1},        // no month
        {"999-01-01", 1},
        {"1000-01-01", 0},
        {"2014--05---03", 0},  // empty parts are skipped
        {"2014-05-03-01", 1},  // four parts
        {"", 1},
        {"---", 1},
        {"abcd-05-03", 1},
        {"2014-05-03T10:20:30", 0},  // the day's number is read from its start
        {"99999999999999999999-01-01", 0},
    };
    for (const Row &r : rows) EXPECT_EQ(DlnaValidateDate(r.date), r.expected) << "date \"" << r.date << "\"";
    EXPECT_EQ(DlnaValidateDate(nullptr), 1);
}

// The number is 365 * year + 30 * month + day - 365030. For 2014-05-03 that is 735110 + 150 + 3 -
// 365030 = 370233, and 1000-01-01 gives 1, which leaves 0 to report an error.
TEST(ConvertTest, DayNumber) {
    struct Row {
        const char *date;
        int32_t expected;
    } rows[] = {
        {"2014-05-03", 365 * 2014 + 30 * 5 + 3 - 365030},
        {"2014-05", 365 * 2014 + 30 * 5 - 365030},
        {"1000-01-01", 365 * 1000 + 30 + 1 - 365030},
        {"2014-02-31", 365 * 2014 + 60 + 31 - 365030},  // ordering only: no month-length check
        {"2014-05-32", 0},
        {"2014-13-01", 0},
        {"2014-00-01", 0},
        {"2014", 0},
        {"999-05-03", 0},
        {"2014-05-03-01", 0},
        {"9999999-01-01", 0},  // past the i32 range
    };
    for (const Row &r : rows) EXPECT_EQ(DlnaGetDlnaDay(r.date), r.expected) << "date \"" << r.date << "\"";
    EXPECT_EQ(DlnaGetDlnaDay(nullptr), 0);
    EXPECT_LT(DlnaGetDlnaDay("2014-05-03"), DlnaGetDlnaDay("2014-05-04"));
    // Across the year end the numbers are 370106 and 370111: the order holds, but the difference
    // is not a count of days.
    EXPECT_LT(DlnaGetDlnaDay("2013-12-31"), DlnaGetDlnaDay("2014-01-01"));
}

// Returns 0 for an accepted extension and 1 otherwise. Case is ignored and only the text after the
// last dot counts, so "a.tar.png" passes while a query string after ".jpg" spoils the match.
TEST(ConvertTest, ThumbnailExtensions) {
    struct Row {
        const char *path;
        int32_t expected;
    } rows[] = {
        {"/m/a.jpg", 0},  {"/m/a.JPEG", 0}, {"a.Jpe", 0},        {"a.png", 0},      {"a.tar.png", 0},
        {"a.gif", 1},     {"a.jpg2", 1},    {"a.jpg?size=1", 1}, {"/m.jpg/file", 1}, {"noextension", 1},
        {"a.", 1},        {"", 1},
    };
    for (const Row &r : rows) EXPECT_EQ(DlnaValidateThumbnailURI(r.path), r.expected) << "path \"" << r.path << "\"";
    EXPECT_EQ(DlnaValidateThumbnailURI(nullptr), 1);
}

TEST(ConvertTest, BoundedCopyReadsNoFurtherThanItsLimit) {
    // Not terminated within the limit: the copy must stop there.
    char unterminated[4] = {'a', 'b', 'c', 'd'};
    char *copy = ZEMStrndup(unterminated, sizeof unterminated);
    EXPECT_STREQ(copy, "abcd");
    std::free(copy);

    struct Row {
        const char *text;
        size_t max;
        const char *expected;
    } rows[] = {{"hello", 3, "hel"}, {"hello", 5, "hello"}, {"hello", 100, "hello"}, {"hello", 0, ""}, {"", 4, ""}};
    // A limit of 0 must still give an allocated empty string, because EXPECT_STREQ treats nullptr
    // and "" as different.
    for (const Row &r : rows) {
        char *c = ZEMStrndup(r.text, r.max);
        EXPECT_STREQ(c, r.expected) << r.text << " max " << r.max;
        std::free(c);
    }
    EXPECT_EQ(ZEMStrndup(nullptr, 5), nullptr);
}

// The position in the list is the channel number, so reordering or inserting a name changes what
// existing numbers mean.
TEST(ConvertTest, ChannelNames) {
    const char *names[] = {"B", "CF", "LF", "LFC", "LFE", "LS", "Master", "RF", "RFC", "RS", "SD", "SL", "SR", "T"};
    for (int32_t i = 0; i < 14; ++i) {
        char *name = DlnaGetChannelString(i);
        EXPECT_STREQ(name, names[i]) << "channel " << i;
        std::free(name);
    }
    for (int32_t bad : {-1, 14, 100, INT32_MIN, INT32_MAX}) EXPECT_EQ(DlnaGetChannelString(bad), nullptr) << bad;
}

}  // namespace
