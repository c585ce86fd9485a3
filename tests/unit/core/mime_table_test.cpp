#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "core/config.h"

namespace {

std::vector<std::string> Split(const std::string &list) {
    std::vector<std::string> out;
    size_t start = 0;
    for (;;) {
        size_t comma = list.find(',', start);
        out.push_back(list.substr(start, comma - start));
        if (comma == std::string::npos) return out;
        start = comma + 1;
    }
}

TEST(ProtocolInfoDefaultsTest, EntryCountsFormAndSamples) {
    struct Row {
        const char *name;
        const char *list;
        size_t count;
        std::vector<std::pair<size_t, const char *>> samples;
    } rows[] = {
        {"server", g_DmsMimeStrDefault, 52,
         {{0, "http-get:*:video/x-ms-asf:DLNA.ORG_PN=VC1_ASF_AP_L1_WMA"},
          {4, "http-get:*:video/x-ms-wmv:DLNA.ORG_PN=WMVMED_FULL"},
          {5, "http-get:*:video/x-ms-wmv:*"},
          {21, "http-get:*:application/octet-stream:*"},
          {38, "http-get:*:audio/mpeg:*"},
          {51, "http-get:*:image/tiff:*"}}},
        {"renderer", g_DmrMimeStrDefault, 46,
         {{0, "http-get:*:video/mpeg:DLNA.ORG_PN=MPEG_PS_PAL"},
          {12, "http-get:*:video/mpeg:DLNA.ORG_PN=MPEG_TS_SD_NA_ISO"},
          {13, "http-get:*:video/x-ms-asf:*"},
          {24, "http-get:*:video/MP2T:*"},
          {44, "http-get:*:video/x-matroska:*"},
          {45, "http-get:*:image/jpeg:*"}}},
    };
    for (const Row &r : rows) {
        std::string list = r.list;
        EXPECT_EQ(list.find(' '), std::string::npos) << r.name;
        std::vector<std::string> entries = Split(list);
        ASSERT_EQ(entries.size(), r.count) << r.name;
        for (const std::string &e : entries) {
            EXPECT_EQ(e.rfind("http-get:*:", 0), 0u) << r.name << ": " << e;
            // protocol:network:contentFormat:additionalInfo
            size_t colons = 0;
            for (char c : e) colons += c == ':';
            EXPECT_EQ(colons, 3u) << r.name << ": " << e;
            EXPECT_NE(e.back(), ':') << r.name << ": " << e;
        }
        for (const auto &sample : r.samples) EXPECT_EQ(entries[sample.first], sample.second) << r.name;
    }
}

TEST(ProtocolInfoTest, ListsAreCopiedReplacedAndFreed) {
    EXPECT_EQ(DlnaApiSetDmsProtocolInfo(nullptr), 1);
    char dms[] = "http-get:*:audio/mpeg:*";
    ASSERT_EQ(DlnaApiSetDmsProtocolInfo(dms), 0);
    ASSERT_EQ(DlnaApiSetDmrProtocolInfo("http-get:*:video/mp4:*"), 0);
    dms[0] = 'X';
    {
        std::lock_guard<std::recursive_mutex> lock(gMimeStrMutex);
        EXPECT_STREQ(DlnaCmsCollectProtoInfo(0), "http-get:*:audio/mpeg:*");
        EXPECT_EQ(DlnaCmsCollectProtoInfo(0), g_DmsMimeStr);  // the stored text itself
        EXPECT_STREQ(DlnaCmsCollectProtoInfo(1), "http-get:*:video/mp4:*");
        EXPECT_STREQ(DlnaCmsCollectProtoInfo(2), "");
        EXPECT_STREQ(DlnaCmsCollectProtoInfo(UINT32_MAX), "");
    }
    EXPECT_EQ(DlnaApiSetDmrProtocolInfo(nullptr), 1);
    EXPECT_STREQ(g_DmrMimeStr, "http-get:*:video/mp4:*");
    ASSERT_EQ(DlnaApiSetDmsProtocolInfo(g_DmsMimeStrDefault), 0);
    EXPECT_STREQ(g_DmsMimeStr, g_DmsMimeStrDefault);
    DlnaDmsFreeProtocolInfo();
    DlnaDmrFreeProtocolInfo();
    EXPECT_EQ(g_DmsMimeStr, nullptr);
    EXPECT_EQ(g_DmrMimeStr, nullptr);
}

class MimeTableTest : public ::testing::Test {
protected:
    void TearDown() override { DlnaDmsFreeMimeTypeList(); }
};

TEST_F(MimeTableTest, ThreeRowsGiveThreeCopiedRowsAndAnEndRow) {
    char ext[] = "mp3";
    DlnaDmsMimeType rows[] = {
        {ext, const_cast<char *>("audioItem.musicTrack"), const_cast<char *>("http-get:*:audio/mpeg:*")},
        {const_cast<char *>("JPG"), const_cast<char *>("imageItem.photo"), const_cast<char *>("http-get:*:image/jpeg:*")},
        {const_cast<char *>("mkv"), const_cast<char *>("videoItem"), const_cast<char *>("http-get:*:video/x-matroska:*")},
    };
    ASSERT_EQ(DlnaApiSetDmsMimeTypeList(rows, 3), 0);
    ext[0] = 'X';  // the table holds copies
    auto table = DlnaDmsMimeTypeListSnapshot();
    ASSERT_NE(table, nullptr);
    ASSERT_EQ(table->Count(), 3u);
    const DlnaDmsMimeType *r = table->Rows();
    EXPECT_STREQ(r[0].pcExtension, "mp3");
    EXPECT_STREQ(r[2].pcProtocolInfo, "http-get:*:video/x-matroska:*");
    EXPECT_EQ(r[3].pcExtension, nullptr);
    EXPECT_EQ(r[3].pcUpnpClass, nullptr);
    EXPECT_EQ(r[3].pcProtocolInfo, nullptr);

    struct Lookup {
        const char *ext;
        const char *protocolInfo;  // nullptr = no row
    } lookups[] = {{"mp3", "http-get:*:audio/mpeg:*"}, {"MP3", "http-get:*:audio/mpeg:*"},
                   {"jpg", "http-get:*:image/jpeg:*"}, {"mp", nullptr}, {"", nullptr}, {nullptr, nullptr}};
    for (const Lookup &l : lookups) {
        const DlnaDmsMimeType *row = table->FindByExtension(l.ext);
        if (l.protocolInfo) {
            ASSERT_NE(row, nullptr) << l.ext;
            EXPECT_STREQ(row->pcProtocolInfo, l.protocolInfo) << l.ext;
        } else {
            EXPECT_EQ(row, nullptr) << (l.ext ? l.ext : "NULL");
        }
    }
}

TEST_F(MimeTableTest, RefusedListsKeepTheCurrentTable) {
    DlnaDmsMimeType good[] = {{const_cast<char *>("mp3"), const_cast<char *>("audioItem"), const_cast<char *>("pi")}};
    ASSERT_EQ(DlnaApiSetDmsMimeTypeList(good, 1), 0);
    auto before = DlnaDmsMimeTypeListSnapshot();

    DlnaDmsMimeType missing[3][2] = {
        {{const_cast<char *>("a"), const_cast<char *>("c"), const_cast<char *>("p")}, {nullptr, const_cast<char *>("c"), const_cast<char *>("p")}},
        {{const_cast<char *>("a"), const_cast<char *>("c"), const_cast<char *>("p")}, {const_cast<char *>("b"), nullptr, const_cast<char *>("p")}},
        {{const_cast<char *>("a"), const_cast<char *>("c"), const_cast<char *>("p")}, {const_cast<char *>("b"), const_cast<char *>("c"), nullptr}},
    };
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(DlnaApiSetDmsMimeTypeList(missing[i], 2), 1) << "text " << i << " missing";
        EXPECT_EQ(DlnaDmsMimeTypeListSnapshot(), before) << "text " << i << " missing";
    }
    EXPECT_EQ(DlnaApiSetDmsMimeTypeList(nullptr, 2), 1);
    EXPECT_EQ(DlnaApiSetDmsMimeTypeList(good, 0), 1);
    EXPECT_EQ(DlnaDmsMimeTypeListSnapshot(), before);
}

TEST_F(MimeTableTest, ASnapshotOutlivesReplacementAndFree) {
    // Short texts live inside the string objects: a table whose strings
    // moved would leave its rows pointing at freed memory.
    std::vector<std::string> texts;
    for (int i = 0; i < 600; ++i) texts.push_back("e" + std::to_string(i));
    std::vector<DlnaDmsMimeType> rows;
    for (std::string &t : texts) rows.push_back({&t[0], &t[0], &t[0]});
    ASSERT_EQ(DlnaApiSetDmsMimeTypeList(rows.data(), static_cast<uint32_t>(rows.size())), 0);
    auto held = DlnaDmsMimeTypeListSnapshot();

    DlnaDmsMimeType other[] = {{const_cast<char *>("x"), const_cast<char *>("y"), const_cast<char *>("z")}};
    ASSERT_EQ(DlnaApiSetDmsMimeTypeList(other, 1), 0);
    EXPECT_EQ(DlnaDmsMimeTypeListSnapshot()->Count(), 1u);
    DlnaDmsFreeMimeTypeList();
    EXPECT_EQ(DlnaDmsMimeTypeListSnapshot(), nullptr);

    texts.clear();  // the caller's texts go too
    ASSERT_EQ(held->Count(), 600u);
    for (uint32_t i = 0; i < held->Count(); ++i) {
        std::string expected = "e" + std::to_string(i);
        ASSERT_STREQ(held->Rows()[i].pcExtension, expected.c_str()) << i;
        ASSERT_STREQ(held->Rows()[i].pcProtocolInfo, expected.c_str()) << i;
    }
    EXPECT_NE(held->FindByExtension("E599"), nullptr);
}

// Readers on other threads take snapshots while the table is replaced and
// dropped over and over; every snapshot must be whole (run under the
// sanitizers to see a use-after-free or a race).
TEST_F(MimeTableTest, SwapWhileOtherThreadsRead) {
    auto makeRows = [](int n, std::vector<std::string> *texts) {
        texts->clear();
        for (int i = 0; i < n; ++i) texts->push_back("ext" + std::to_string(i) + "-of-" + std::to_string(n));
        std::vector<DlnaDmsMimeType> rows;
        for (std::string &t : *texts) rows.push_back({&t[0], const_cast<char *>("class"), &t[0]});
        return rows;
    };
    std::vector<std::string> smallTexts, largeTexts;
    std::vector<DlnaDmsMimeType> small = makeRows(3, &smallTexts), large = makeRows(103, &largeTexts);

    std::atomic<bool> done{false};
    std::atomic<long> seen{0}, broken{0};
    std::vector<std::thread> readers;
    for (int t = 0; t < 4; ++t) {
        readers.emplace_back([&] {
            while (!done.load()) {
                auto table = DlnaDmsMimeTypeListSnapshot();
                if (!table) continue;
                uint32_t n = table->Count();
                std::string suffix = "-of-" + std::to_string(n);
                const DlnaDmsMimeType *rows = table->Rows();
                for (uint32_t i = 0; i < n; ++i) {
                    std::string ext = rows[i].pcExtension;
                    if (ext != "ext" + std::to_string(i) + suffix || std::strcmp(rows[i].pcProtocolInfo, ext.c_str()) != 0)
                        ++broken;
                }
                if (rows[n].pcExtension != nullptr || !table->FindByExtension(("EXT0" + suffix).c_str())) ++broken;
                ++seen;
            }
        });
    }
    for (int i = 0; i < 3000; ++i) {
        switch (i % 3) {
        case 0: ASSERT_EQ(DlnaApiSetDmsMimeTypeList(small.data(), 3), 0); break;
        case 1: ASSERT_EQ(DlnaApiSetDmsMimeTypeList(large.data(), 103), 0); break;
        default: DlnaDmsFreeMimeTypeList(); break;
        }
    }
    // Let the readers see a table at least once more (bounded).
    ASSERT_EQ(DlnaApiSetDmsMimeTypeList(large.data(), 103), 0);
    long before = seen.load();
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (seen.load() == before && std::chrono::steady_clock::now() < deadline) std::this_thread::yield();
    done = true;
    for (std::thread &t : readers) t.join();
    EXPECT_EQ(broken.load(), 0);
    EXPECT_GT(seen.load(), 0);
}

}  // namespace
