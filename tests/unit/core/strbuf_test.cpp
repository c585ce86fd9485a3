#include <gtest/gtest.h>

#include <sys/resource.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

#include "core/strbuf.h"

namespace {

DlnaStrBuffPtr NewBuffer() {
    DlnaStrBuffPtr buf(DlnaAllocStrBuff());
    EXPECT_NE(buf, nullptr);
    return buf;
}

void ExpectText(const DlnaStrBuff *buf, const std::string &expected, const std::string &what) {
    ASSERT_EQ(buf->ulLen, expected.size()) << what;
    EXPECT_LT(buf->ulLen, buf->ulCapacity) << what;
    EXPECT_EQ(buf->pcBuf[buf->ulLen], '\0') << what;
    EXPECT_TRUE(std::memcmp(buf->pcBuf, expected.data(), expected.size()) == 0) << what;
}

TEST(StrBuffTest, NewBufferIsEmptyAndNullArgumentsAreHarmless) {
    DlnaStrBuffPtr buf = NewBuffer();
    EXPECT_EQ(buf->ulCapacity, 32768u);
    EXPECT_EQ(buf->ulLen, 0u);
    EXPECT_STREQ(DlnaStrBuffGetBuff(buf.get()), "");

    DlnaStrBuffAppendStr(buf.get(), nullptr);
    DlnaStrBuffAppendFormatStr(buf.get(), nullptr);
    DlnaStrBuffAppendStr(nullptr, "x");
    DlnaStrBuffAppendFormatStr(nullptr, "%d", 1);
    ExpectText(buf.get(), "", "after NULL arguments");

    EXPECT_EQ(DlnaStrBuffGetBuff(nullptr), nullptr);
    DlnaFreeStrBuff(nullptr);
    EXPECT_EQ(DlnaStrBuffDetach(nullptr), nullptr);
}

// The buffer grows when length + n >= capacity, to the larger of
// length + n + 1 and twice the capacity.
TEST(StrBuffTest, GrowthBoundary) {
    struct Row {
        const char *name;
        uint32_t prefix;    // characters appended first
        uint32_t n;         // characters appended then
        uint32_t capacity;  // expected afterwards
    } rows[] = {
        {"fills to capacity - 1 without growing", 0, 32767, 32768},
        {"reaching the capacity grows it", 0, 32768, 65536},
        {"after a prefix, capacity - 1 - length fits", 100, 32667, 32768},
        {"after a prefix, capacity - length grows", 100, 32668, 65536},
        {"a piece larger than double capacity", 0, 100000, 100001},
        {"a piece just under double capacity", 10, 65525, 65536},
    };
    for (const Row &r : rows) {
        for (bool formatted : {false, true}) {
            std::string what = std::string(r.name) + (formatted ? " (formatted)" : "");
            DlnaStrBuffPtr buf = NewBuffer();
            std::string prefix(r.prefix, 'p'), piece(r.n, 'n');
            DlnaStrBuffAppendStr(buf.get(), prefix.c_str());
            ASSERT_EQ(buf->ulCapacity, 32768u) << what;
            if (formatted)
                DlnaStrBuffAppendFormatStr(buf.get(), "%s", piece.c_str());
            else
                DlnaStrBuffAppendStr(buf.get(), piece.c_str());
            EXPECT_EQ(buf->ulCapacity, r.capacity) << what;
            ExpectText(buf.get(), prefix + piece, what);
        }
    }
}

TEST(StrBuffTest, FormattedPiecesAroundTheScratchSizeAreAppendedWhole) {
    // 32768 characters and more need the second formatting pass.
    for (size_t size : {size_t{32766}, size_t{32767}, size_t{32768}, size_t{32769}, size_t{200000}}) {
        DlnaStrBuffPtr buf = NewBuffer();
        DlnaStrBuffAppendStr(buf.get(), "<a>");
        std::string body(size - 4, 'b');
        DlnaStrBuffAppendFormatStr(buf.get(), "%s|%03d", body.c_str(), 7);
        ExpectText(buf.get(), "<a>" + body + "|007", "piece of " + std::to_string(size));
    }
}

TEST(StrBuffTest, ManyMixedAppendsBuildTheSameTextAsAString) {
    DlnaStrBuffPtr buf = NewBuffer();
    std::string expected;
    uint32_t seed = 12345;
    for (int i = 0; i < 3000; ++i) {
        seed = seed * 1103515245u + 12345u;
        std::string piece((seed >> 16) % 700, static_cast<char>('a' + i % 26));
        if (i % 3 == 0) {
            DlnaStrBuffAppendFormatStr(buf.get(), "<item id=\"%d\">%s</item>", i, piece.c_str());
            expected += "<item id=\"" + std::to_string(i) + "\">" + piece + "</item>";
        } else {
            DlnaStrBuffAppendStr(buf.get(), piece.c_str());
            expected += piece;
        }
    }
    ExpectText(buf.get(), expected, "mixed appends");
}

TEST(StrBuffTest, AppendingTheBufferToItselfAcrossAGrowth) {
    DlnaStrBuffPtr buf = NewBuffer();
    std::string half(20000, 'h');
    DlnaStrBuffAppendStr(buf.get(), half.c_str());
    DlnaStrBuffAppendStr(buf.get(), DlnaStrBuffGetBuff(buf.get()));  // moves the text
    ExpectText(buf.get(), half + half, "self append");
    EXPECT_EQ(buf->ulCapacity, 65536u);
    DlnaStrBuffAppendFormatStr(buf.get(), "[%s]", DlnaStrBuffGetBuff(buf.get()) + 39990);
    ExpectText(buf.get(), half + half + "[" + std::string(10, 'h') + "]", "self format");
}

TEST(StrBuffTest, DetachHandsTheTextOver) {
    DlnaStrBuff *buf = DlnaAllocStrBuff();
    ASSERT_NE(buf, nullptr);
    DlnaStrBuffAppendFormatStr(buf, "<%s/>", "Result");
    char *text = DlnaStrBuffDetach(buf);
    EXPECT_STREQ(text, "<Result/>");
    std::free(text);
}

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define DLNA_TEST_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define DLNA_TEST_SANITIZED 1
#endif
#endif

#ifndef DLNA_TEST_SANITIZED
// Caps the address space a few megabytes above what is mapped now, so that
// any large allocation fails; *saved gets the limit to restore.
bool CapAddressSpace(size_t headroom, struct rlimit *saved) {
    std::ifstream statm("/proc/self/statm");
    size_t pages = 0;
    if (!(statm >> pages)) return false;
    if (getrlimit(RLIMIT_AS, saved) != 0) return false;
    struct rlimit limit = *saved;
    limit.rlim_cur = pages * static_cast<size_t>(sysconf(_SC_PAGESIZE)) + headroom;
    return setrlimit(RLIMIT_AS, &limit) == 0;
}

// Runs in a child process: 0 when every append that cannot grow the buffer
// left it exactly as it was.
int FailedGrowthsLeaveTheBufferUnchanged() {
    DlnaStrBuff *buf = DlnaAllocStrBuff();
    std::string big(40u << 20, 'x');
    DlnaStrBuffAppendStr(buf, big.c_str());
    std::string piece(1u << 20, 'y');
    const char *text = buf->pcBuf;
    uint32_t length = buf->ulLen, capacity = buf->ulCapacity;
    struct rlimit saved {};
    if (!CapAddressSpace(8u << 20, &saved)) return 2;

    DlnaStrBuffAppendStr(buf, piece.c_str());                  // growth to 80 MB fails
    DlnaStrBuffAppendFormatStr(buf, "%s", piece.c_str());      // formats, then cannot grow
    DlnaStrBuffAppendFormatStr(buf, "%*d", 64 << 20, 1);       // cannot even format
    bool same = buf->pcBuf == text && buf->ulLen == length && buf->ulCapacity == capacity &&
                buf->pcBuf[length] == '\0' && std::memcmp(buf->pcBuf, big.data(), length) == 0;
    if (!same) return 1;
    setrlimit(RLIMIT_AS, &saved);
    DlnaStrBuffAppendStr(buf, "z");  // with memory back, the buffer grows as before
    return buf->ulLen == length + 1 && buf->pcBuf[length] == 'z' && buf->ulCapacity == 2 * capacity ? 0 : 3;
}

#endif

TEST(StrBuffDeathTest, FailedGrowthLeavesTextAndLengthUnchanged) {
#ifdef DLNA_TEST_SANITIZED
    GTEST_SKIP() << "address-space caps do not mix with sanitizer shadow memory";
#else
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(std::exit(FailedGrowthsLeaveTheBufferUnchanged()), ::testing::ExitedWithCode(0), "");
#endif
}

}  // namespace
