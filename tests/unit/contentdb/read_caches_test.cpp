// The read caches: kept child lists, kept statements and reads beside the
// writer. Whatever is kept never answers for a state the database has
// left, a read beside the writer never shows what a savepoint has not
// committed, and closing leaves the file whole, at rest and unlocked.
#include <dirent.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <future>
#include <map>
#include <set>
#include <thread>

#include "contentdb/child_lists.h"
#include "contentdb/delete_cascade.h"
#include "contentdb/read_connections.h"
#include "contentdb/restrict.h"
#include "contentdb/shared_dirs.h"
#include "tests/unit/contentdb/media_fixture.h"

namespace contentdb_test {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

// One child as a page shows it.
struct Child {
    int32_t id;
    std::string title;
    bool operator==(const Child &o) const { return id == o.id && title == o.title; }
};
using Children = std::vector<Child>;

std::string Describe(const Children &children) {
    std::string out;
    for (const Child &c : children)
        out += std::to_string(c.id) + ":" + c.title + " ";
    return out;
}

// The children filled into entries[0..n); a slot without a record shows as
// id -1.
Children ChildrenOf(const DlnaDBResult *entries, uint32_t n) {
    Children out;
    for (uint32_t i = 0; i < n; ++i) {
        DlnaDBCommonFields c{};
        if (DlnaDBGetCommonFields(&entries[i], &c))
            out.push_back({c.iObjectId, Text(*c.pstTitle)});
        else
            out.push_back({-1, "<no record>"});
    }
    return out;
}

// What a container's children are, as one set of reads sees them.
struct View {
    uint32_t count = 0;         // the count read
    std::vector<int32_t> ids;   // the first page of ids
    Children page;              // the first page of records
    Children walked;            // the pages of 2 read one after the other
    bool operator==(const View &o) const {
        return count == o.count && ids == o.ids && page == o.page && walked == o.walked;
    }
};

std::ostream &operator<<(std::ostream &os, const View &v) {
    os << "count " << v.count << ", ids";
    for (int32_t id : v.ids)
        os << " " << id;
    return os << ", page " << Describe(v.page) << ", walked " << Describe(v.walked);
}

// Through the readers with their kept lists: the count first (a kept list
// answers it alone), then the ids, the page and a walk.
View Cached(int32_t container) {
    View v;
    EXPECT_EQ(DlnaDBGetDirectChildCount(container, &v.count), 0u) << container;
    uint32_t total = 0;
    DlnaDBResult *ids = nullptr;
    EXPECT_EQ(DlnaDBGetDirectChildIds(container, 0, 0, &total, &ids), 0u) << container;
    EXPECT_EQ(total, v.count) << container << ": the id list's count";
    for (uint32_t i = 0; ids && i < ids->ulRecordCount; ++i)
        v.ids.push_back(static_cast<int32_t>(reinterpret_cast<intptr_t>(ids->ppvRecords[i])));
    if (ids) {
        DlnaDBFreeResult(ids);
        free(ids);
    }
    DlnaDBChildrenPage page;
    EXPECT_EQ(DlnaDBGetChildrenPage(container, 0, 0, &page), 0u) << container;
    EXPECT_EQ(page.ulTotal, v.count) << container << ": the page's count";
    v.page = ChildrenOf(page.entries.data(), page.ulReturned);
    for (uint32_t start = 0; start < v.count; start += 2) {
        DlnaDBChildrenPage part;
        EXPECT_EQ(DlnaDBGetChildrenPage(container, start, 2, &part), 0u) << container;
        EXPECT_EQ(part.ulTotal, v.count) << container << ": a later page's count";
        Children some = ChildrenOf(part.entries.data(), part.ulReturned);
        v.walked.insert(v.walked.end(), some.begin(), some.end());
    }
    return v;
}

// The same from statements run now: the count and id statements, and the
// page as one statement over the wide join.
View Fresh(int32_t container) {
    View v;
    v.count = static_cast<uint32_t>(std::stoul(One(DlnaDBChildrenCountSql(container).str())));
    for (const Row &row : Query(DlnaDBChildIdsSql(container, DLNA_DB_MAX_PAGE, 0).str()))
        v.ids.push_back(std::stoi(row[0]));
    DlnaDBResultArray entries(DLNA_DB_MAX_PAGE);
    uint32_t filled = 0;
    EXPECT_EQ(DlnaDBGetMetadataBySql(DlnaDBChildrenPageSql(container, DLNA_DB_MAX_PAGE, 0).c_str(), entries.data(),
                                     DLNA_DB_MAX_PAGE, &filled),
              0u);
    v.page = ChildrenOf(entries.data(), filled);
    v.walked = v.page;
    return v;
}

uint32_t SqlCount(uint32_t container) { return Fresh(static_cast<int32_t>(container)).count; }

bool Exists(const std::string &path) { return access(path.c_str(), F_OK) == 0; }

// Bytes 18 and 19 of the header: 1 and 1 for a rollback journal, 2 and 2
// for WAL.
std::string HeaderJournal(const std::string &path) {
    std::ifstream in(path, std::ios::binary);
    char header[20] = {};
    in.read(header, sizeof header);
    if (!in)
        return "<no header>";
    if (header[18] == 1 && header[19] == 1)
        return "delete";
    if (header[18] == 2 && header[19] == 2)
        return "wal";
    return "other";
}

// Descriptors of this process open on the file or its WAL and shared
// memory (a connection closed with statements left keeps its file open).
std::vector<std::string> OpenDescriptors(const std::string &path) {
    std::vector<std::string> open;
    DIR *dir = opendir("/proc/self/fd");
    if (!dir)
        return open;
    while (dirent *e = readdir(dir)) {
        char target[4096];
        const std::string link = std::string("/proc/self/fd/") + e->d_name;
        ssize_t n = readlink(link.c_str(), target, sizeof target - 1);
        if (n <= 0)
            continue;
        target[n] = '\0';
        if (std::string(target).rfind(path, 0) == 0)
            open.push_back(target);
    }
    closedir(dir);
    return open;
}

// The connection a consistent read runs on (a read connection beside the
// writer when one is free).
sqlite3 *ReadingConnection() {
    sqlite3 *connection = nullptr;
    DlnaDBConsistentRead(
        [&] {
            connection = DlnaDBReadingConnection();
            return 0u;
        },
        {});
    return connection;
}

// A thread joined however the test leaves its scope.
class Joined {
public:
    template <typename F>
    explicit Joined(F &&f) : thread_(std::forward<F>(f)) {}
    ~Joined() { Join(); }
    void Join() {
        if (thread_.joinable())
            thread_.join();
    }

private:
    std::thread thread_;
};

class ReadCaches : public ContentDbTest {
protected:
    void SetUp() override {
        ContentDbTest::SetUp();
        OpenNew();
    }
    uint32_t NewPhoto(uint32_t parent, const std::string &title) {
        Photo photo;
        photo.id = nextAppId_++;
        photo.title = title;
        uint32_t id = 0;
        EXPECT_EQ(AddPhoto(parent, (title + ".jpg").c_str(), &photo, &id), 0u) << title;
        return id;
    }
    uint32_t NewAlbum(const std::string &title) {
        std::string text = "x";
        DlnaDmsCatalogInfo album{Str(title), Str(text), Str(text)};
        DlnaDBRecordItem item{};
        item.astWord[0].pvRecord = &album;
        uint32_t id = 0;
        EXPECT_EQ(AddWithItem(DLNA_DB_RULE_PHOTO_ALBUM, DLNA_DB_PHOTO_ALBUM_ID, &item, &id), 0u) << title;
        return id;
    }
    // A folder below File_System with photos of these titles.
    uint32_t FolderWith(std::initializer_list<const char *> titles) {
        uint32_t folder = 0;
        EXPECT_EQ(AddFolder(DLNA_DB_FILE_SYSTEM_ID, "pics", &folder), 0u);
        for (const char *title : titles)
            NewPhoto(folder, title);
        return folder;
    }
    // Closed and at rest: nothing of the file open, no WAL or shared memory
    // beside it, its header in rollback-journal mode.
    void ExpectAtRest() {
        EXPECT_EQ(OpenDescriptors(path_), std::vector<std::string>{}) << "a connection stays open";
        EXPECT_FALSE(Exists(path_ + "-wal"));
        EXPECT_FALSE(Exists(path_ + "-shm"));
        EXPECT_EQ(HeaderJournal(path_), "delete");
    }
    uint32_t nextAppId_ = 1;
};

// Every kind of write that changes a container's children: afterwards the
// count, ids and pages equal what statements run now read, in every
// container the write touched (references in Photo_All, the album
// containers of music). Each write runs after every container's list was
// read and kept (inside the savepoint for the rolled-back ones).
TEST_F(ReadCaches, NoKeptListAnswersAfterAWriteThatChangesChildren) {
    uint32_t folder = 0;
    ASSERT_EQ(AddFolder(DLNA_DB_FILE_SYSTEM_ID, "pics", &folder), 0u);
    std::map<std::string, uint32_t> photo;
    for (const char *title : {"b", "d", "f", "h", "j"})
        photo[title] = NewPhoto(folder, title);
    for (const char *title : {"A-album", "M-album", "Q-album"})
        NewAlbum(title);
    const int32_t containers[] = {static_cast<int32_t>(folder), DLNA_DB_PHOTO_ALL_ID,   DLNA_DB_PHOTO_ALBUM_ID,
                                  DLNA_DB_AUDIO_ALL_ID,         DLNA_DB_AUDIO_ALBUM_ID, DLNA_DB_FILE_SYSTEM_ID};
    std::string aText = "x", aOld = "A-album", aNew = "Z-album";
    DlnaDmsCatalogInfo oldAlbum{Str(aOld), Str(aText), Str(aText)}, newAlbum{Str(aNew), Str(aText), Str(aText)};
    Music music;
    music.album = "New album";
    struct Write {
        const char *name;
        std::function<void()> before;  // runs before the lists are read
        std::function<uint32_t()> write;
    };
    const Write writes[] = {
        {"a photo added through the writers", {}, [&] { return NewPhoto(folder, "c") ? 0u : 1u; }},
        {"a folder added through DlnaDBAddRecords", {}, [&] { return AddFolder(folder, "e-folder"); }},
        {"a track that adds an album container", {}, [&] { return AddMusic(folder, "m.mp3", &music); }},
        {"one item unshared", {},
         [&] { return static_cast<uint32_t>(DlnaDBUpdateBasePropertyIsShared(photo["b"], 0)); }},
        {"every item unshared", {}, [] { return static_cast<uint32_t>(DlnaDBUpdateBasePropertyIsSharedAllItems(0)); }},
        {"a folder shared again by the restriction walk", {}, [&] { return DlnaDBRestrictRecordFromDB(folder, 0); }},
        {"an item deleted through the delete cascade", {}, [&] { return DlnaDBDmsDeleteFile(photo["d"]); }},
        {"an album renamed to the end of the order", {},
         [&] { return DlnaDBUpdateLogicalContainer(&oldAlbum, &newAlbum); }},
        {"an add rolled back inside the common savepoint",
         [&] {
             ASSERT_EQ(DlnaDBCreateTransactionwithSavePoint(), 0u);
             NewPhoto(folder, "a");
         },
         [] { return DlnaDBRollbackTransactionToSavePoint(); }},
        {"a delete rolled back inside the common savepoint",
         [&] {
             ASSERT_EQ(DlnaDBCreateTransactionwithSavePoint(), 0u);
             ASSERT_EQ(DlnaDBDmsDeleteFile(photo["f"]), 0u);
         },
         [] { return DlnaDBRollbackTransactionToSavePoint(); }},
    };
    for (const Write &w : writes) {
        SCOPED_TRACE(w.name);
        if (w.before)
            w.before();
        std::map<int32_t, View> seen;
        for (int32_t c : containers)
            seen[c] = Cached(c);
        // Kept: a second page of each reads no list.
        const uint64_t reads = DlnaDBChildListUsage().reads;
        for (int32_t c : containers) {
            DlnaDBChildrenPage page;
            ASSERT_EQ(DlnaDBGetChildrenPage(c, 1, 2, &page), 0u);
        }
        EXPECT_EQ(DlnaDBChildListUsage().reads, reads) << w.name << ": the lists were not kept";

        ASSERT_EQ(w.write(), 0u) << w.name;
        bool changed = false;
        for (int32_t c : containers) {
            View cached = Cached(c), fresh = Fresh(c);
            EXPECT_EQ(cached, fresh) << w.name << ", container " << c;
            changed = changed || !(fresh == seen[c]);
        }
        EXPECT_TRUE(changed) << w.name << " changed no container's children";
    }
}

// The kept lists are bounded: of 60 containers read, the 48 read last are
// kept (and answer without a read), with the ids they hold counted; the
// next one read drops the least recently used.
TEST_F(ReadCaches, KeptListsStayWithinTheirLimit) {
    constexpr size_t kFolders = DLNA_DB_KEPT_LISTS + 12;
    std::vector<uint32_t> folders(kFolders);
    std::vector<size_t> sizes(kFolders);
    for (size_t i = 0; i < kFolders; ++i) {
        ASSERT_EQ(AddFolder(DLNA_DB_FILE_SYSTEM_ID, ("f" + std::to_string(i)).c_str(), &folders[i]), 0u);
        sizes[i] = i % 3;
        for (size_t k = 0; k < sizes[i]; ++k)
            NewPhoto(folders[i], "p" + std::to_string(i) + "-" + std::to_string(k));
    }
    auto read = [](uint32_t folder) {
        DlnaDBChildrenPage page;
        EXPECT_EQ(DlnaDBGetChildrenPage(static_cast<int32_t>(folder), 0, 0, &page), 0u);
        return page.ulTotal;
    };
    for (size_t i = 0; i < kFolders; ++i)
        EXPECT_EQ(read(folders[i]), sizes[i]);
    DlnaDBChildListStats usage = DlnaDBChildListUsage();
    EXPECT_EQ(usage.lists, DLNA_DB_KEPT_LISTS);
    size_t keptIds = 0;
    for (size_t i = kFolders - DLNA_DB_KEPT_LISTS; i < kFolders; ++i)
        keptIds += sizes[i];
    EXPECT_EQ(usage.ids, keptIds);

    const size_t oldest = kFolders - DLNA_DB_KEPT_LISTS;
    for (size_t i = oldest; i < kFolders; ++i)
        read(folders[i]);
    EXPECT_EQ(DlnaDBChildListUsage().reads, usage.reads) << "the last 48 are kept";
    read(folders[oldest]);  // now the most recently used
    read(folders[0]);
    EXPECT_EQ(DlnaDBChildListUsage().reads, usage.reads + 1) << "the first was dropped";
    EXPECT_EQ(DlnaDBChildListUsage().lists, DLNA_DB_KEPT_LISTS);
    read(folders[oldest]);
    EXPECT_EQ(DlnaDBChildListUsage().reads, usage.reads + 1) << "a recently used one stays";
    read(folders[oldest + 1]);
    EXPECT_EQ(DlnaDBChildListUsage().reads, usage.reads + 2) << "the least recently used one went";
}

// One thread writes a container's children through the common savepoint
// (each round adds three and deletes the oldest; every fourth round is
// rolled back) while another pages through it: every page is whole,
// within its array, counted as the container was after some commit, and
// is the slice of that state's title order; so is every id list.
TEST_F(ReadCaches, PagesWhileAWriterChangesChildren) {
    uint32_t folder = 0;
    ASSERT_EQ(AddFolder(DLNA_DB_FILE_SYSTEM_ID, "pics", &folder), 0u);
    std::vector<std::vector<Child>> states(1);  // after each commit, in commit order
    for (int i = 0; i < 20; ++i) {
        char title[16];
        snprintf(title, sizeof title, "t%03d", i * 5);
        states[0].push_back({static_cast<int32_t>(NewPhoto(folder, title)), title});
    }
    constexpr int kRounds = 40;
    std::atomic<bool> done{false};
    Joined writer([&] {
        for (int k = 0; k < kRounds; ++k) {
            if (DlnaDBCreateTransactionwithSavePoint() != 0u) {
                ADD_FAILURE() << "no savepoint in round " << k;
                break;
            }
            std::vector<Child> next = states.back();
            for (char part : {'a', 'b', 'c'}) {
                char title[32];
                snprintf(title, sizeof title, "t%03d-%02d%c", (k * 37 + part) % 97, k, part);
                Photo photo;
                photo.id = 1000 + 3 * k + (part - 'a');
                photo.title = title;
                uint32_t id = 0;
                EXPECT_EQ(AddPhoto(folder, "n.jpg", &photo, &id), 0u) << title;
                next.push_back({static_cast<int32_t>(id), title});
            }
            EXPECT_EQ(DlnaDBDmsDeleteFile(next.front().id), 0u) << next.front().title;
            next.erase(next.begin());
            if (k % 4 == 3) {
                EXPECT_EQ(DlnaDBRollbackTransactionToSavePoint(), 0u);
            } else {
                EXPECT_EQ(DlnaDBCommitTransaction(), 0u);
                states.push_back(next);  // read by the test thread after the join
            }
            std::this_thread::sleep_for(300us);
        }
        done = true;
    });
    struct Seen {
        uint32_t start, requested, total, returned;
        Children children;
    };
    struct SeenIds {
        uint32_t start, count;
        std::vector<int32_t> ids;
    };
    std::vector<Seen> pages;
    std::vector<SeenIds> idLists;
    const uint32_t sizes[] = {0, 1, 5, 17, 40};
    const DlnaDBReadStats before = DlnaDBReadUsage();
    for (size_t i = 0; !done || pages.size() < 20; ++i) {
        const uint32_t start = static_cast<uint32_t>(i * 7 % 70), requested = sizes[i % 5];
        DlnaDBChildrenPage page;
        ASSERT_EQ(DlnaDBGetChildrenPage(static_cast<int32_t>(folder), start, requested, &page), 0u);
        ASSERT_LE(page.ulReturned, page.entries.size());
        for (size_t e = 0; e < page.entries.size(); ++e)
            ASSERT_EQ(page.entries[e].ppvRecords != nullptr, e < page.ulReturned)
                << "entry " << e << " of " << page.ulReturned << " returned";
        pages.push_back({start, requested, page.ulTotal, page.ulReturned,
                         ChildrenOf(page.entries.data(), page.ulReturned)});
        SeenIds seen{start % 20, 0, {}};
        DlnaDBResult *ids = nullptr;
        ASSERT_EQ(DlnaDBGetDirectChildIds(static_cast<int32_t>(folder), seen.start, 10, &seen.count, &ids), 0u);
        for (uint32_t k = 0; k < ids->ulRecordCount; ++k)
            seen.ids.push_back(static_cast<int32_t>(reinterpret_cast<intptr_t>(ids->ppvRecords[k])));
        DlnaDBFreeResult(ids);
        free(ids);
        idLists.push_back(seen);
        ASSERT_LT(i, 200000u) << "the writer never ended";
    }
    writer.Join();
    const DlnaDBReadStats after = DlnaDBReadUsage();
    ASSERT_EQ(states.size(), static_cast<size_t>(kRounds - kRounds / 4 + 1));

    // Each commit adds two children: a count names the state it shows.
    auto stateOf = [&](uint32_t total, std::vector<Child> *state) {
        const size_t first = states[0].size();
        if (total < first || (total - first) % 2 != 0 || (total - first) / 2 >= states.size())
            return false;
        *state = states[(total - first) / 2];
        std::sort(state->begin(), state->end(), [](const Child &a, const Child &b) { return a.title < b.title; });
        return true;
    };
    std::set<uint32_t> totals;
    for (const Seen &p : pages) {
        SCOPED_TRACE("page from " + std::to_string(p.start) + " of " + std::to_string(p.requested));
        std::vector<Child> state;
        ASSERT_TRUE(stateOf(p.total, &state)) << "a count the container never had: " << p.total;
        totals.insert(p.total);
        EXPECT_EQ(p.returned, DlnaDBPageSize(p.total, p.start, p.requested));
        Children expected;
        for (uint32_t k = p.start; k < p.start + p.returned && k < state.size(); ++k)
            expected.push_back(state[k]);
        EXPECT_EQ(p.children, expected) << Describe(p.children) << " is no slice of the state of " << p.total;
    }
    for (const SeenIds &list : idLists) {
        std::vector<Child> state;
        ASSERT_TRUE(stateOf(list.count, &state)) << "an id list's count the container never had: " << list.count;
        std::vector<int32_t> expected;
        for (size_t k = list.start; k < list.start + 10u && k < state.size(); ++k)
            expected.push_back(state[k].id);
        EXPECT_EQ(list.ids, expected) << "ids from " << list.start << " of the state of " << list.count;
    }
    EXPECT_GE(totals.size(), 2u) << "the pages saw no write";
    EXPECT_GT(after.beside, before.beside) << "no page was read beside the writer";
    EXPECT_EQ(Cached(static_cast<int32_t>(folder)), Fresh(static_cast<int32_t>(folder)));
}

// While one thread holds the common savepoint with a child added in it,
// a page read on another thread waits or shows the committed state, and
// never the child that is then rolled back.
TEST_F(ReadCaches, APageNeverShowsWhatASavepointRollsBack) {
    const uint32_t folder = FolderWith({"b", "d"});
    const Children committed = Fresh(static_cast<int32_t>(folder)).page;
    std::promise<void> added, rollBack;
    Joined holder([&] {
        ASSERT_EQ(DlnaDBCreateTransactionwithSavePoint(), 0u);
        NewPhoto(folder, "c");
        added.set_value();
        rollBack.get_future().wait();
        EXPECT_EQ(DlnaDBRollbackTransactionToSavePoint(), 0u);
    });
    ASSERT_EQ(added.get_future().wait_for(10s), std::future_status::ready);
    auto read = std::async(std::launch::async, [folder] {
        auto page = std::make_unique<DlnaDBChildrenPage>();
        EXPECT_EQ(DlnaDBGetChildrenPage(static_cast<int32_t>(folder), 0, 0, page.get()), 0u);
        return page;
    });
    // The read waits for the savepoint or reads what was committed.
    const bool waited = read.wait_for(200ms) != std::future_status::ready;
    rollBack.set_value();
    holder.Join();
    ASSERT_EQ(read.wait_for(10s), std::future_status::ready);
    auto page = read.get();
    EXPECT_EQ(page->ulTotal, 2u) << (waited ? "read after the rollback" : "read beside the open savepoint");
    EXPECT_EQ(ChildrenOf(page->entries.data(), page->ulReturned), committed);
    DlnaDBChildrenPage after;
    ASSERT_EQ(DlnaDBGetChildrenPage(static_cast<int32_t>(folder), 0, 0, &after), 0u);
    EXPECT_EQ(ChildrenOf(after.entries.data(), after.ulReturned), committed);
    EXPECT_EQ(Cached(static_cast<int32_t>(folder)), Fresh(static_cast<int32_t>(folder)));
}

// A consistent read stands beside the writer when nothing was written
// meanwhile; a write beside it (committed, or a savepoint opened and
// rolled back) or a statement failing in it makes it run again under the
// lock, and the answer is the second run's. Beside the open savepoint the
// read connection sees only the committed children.
TEST_F(ReadCaches, AConsistentReadThatMetAWriteRunsAgain) {
    const uint32_t folder = FolderWith({"b"});
    enum class Beside { Nothing, CommittedAdd, RolledBackSavepoint, FailedStatement };
    struct Case {
        const char *name;
        Beside beside;
        bool again;
        int added;  // children the second run sees beyond the first's
    };
    const Case cases[] = {
        {"nothing written", Beside::Nothing, false, 0},
        {"an add committed beside", Beside::CommittedAdd, true, 1},
        {"a savepoint opened beside and rolled back", Beside::RolledBackSavepoint, true, 0},
        {"a statement failing beside", Beside::FailedStatement, true, 0},
    };
    int round = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A write that leaves the children as they are drops the kept lists,
        // so that the read runs its statements.
        ASSERT_EQ(DlnaDBUpdateBasePropertyUploadInprogress(folder, 0), 0);
        const uint32_t committed = SqlCount(folder);
        const std::string childCount = DlnaDBChildrenCountSql(static_cast<int32_t>(folder)).str();
        const DlnaDBReadStats before = DlnaDBReadUsage();
        std::vector<int64_t> seen;  // per run: the children, -1 for a failed read
        std::vector<bool> wasBeside;
        std::thread holder;
        std::promise<void> opened, rollBack;
        int failures = 0;
        ++round;
        uint32_t ret = DlnaDBConsistentRead(
            [&]() -> uint32_t {
                const bool beside = DlnaDBReadingBeside();
                const bool first = seen.empty();
                wasBeside.push_back(beside);
                if (first && c.beside == Beside::RolledBackSavepoint) {
                    holder = std::thread([&] {
                        ASSERT_EQ(DlnaDBCreateTransactionwithSavePoint(), 0u);
                        NewPhoto(folder, "sp" + std::to_string(round));
                        opened.set_value();
                        rollBack.get_future().wait();
                        EXPECT_EQ(DlnaDBRollbackTransactionToSavePoint(), 0u);
                    });
                    EXPECT_EQ(opened.get_future().wait_for(10s), std::future_status::ready);
                    // The uncommitted child is not in what this connection reads.
                    sqlite3_stmt *stmt = nullptr;
                    EXPECT_EQ(sqlite3_prepare_v2(DlnaDBReadingConnection(), childCount.c_str(), -1, &stmt, nullptr),
                              SQLITE_OK);
                    EXPECT_EQ(sqlite3_step(stmt), SQLITE_ROW);
                    EXPECT_EQ(static_cast<uint32_t>(sqlite3_column_int(stmt, 0)), committed);
                    sqlite3_finalize(stmt);
                }
                if (first && c.beside == Beside::FailedStatement) {
                    DlnaDBSetFaultHook([&](const char *sql) {
                        return std::string(sql).find("ORDER BY C.Title") != std::string::npos && failures++ == 0
                                   ? SQLITE_IOERR
                                   : SQLITE_OK;
                    });
                }
                uint32_t count = 0;
                DlnaDBResult *ids = nullptr;
                uint32_t rc = DlnaDBGetDirectChildIds(static_cast<int32_t>(folder), 0, 0, &count, &ids);
                if (ids) {
                    DlnaDBFreeResult(ids);
                    free(ids);
                }
                DlnaDBSetFaultHook(nullptr);
                if (first && c.beside == Beside::CommittedAdd)
                    std::async(std::launch::async, [&] { NewPhoto(folder, "add" + std::to_string(round)); }).wait();
                if (first && c.beside == Beside::RolledBackSavepoint)
                    rollBack.set_value();
                seen.push_back(rc == 0 ? static_cast<int64_t>(count) : -1);
                return rc == 0 ? 1000u * static_cast<uint32_t>(seen.size()) + count : rc;
            },
            {});
        if (holder.joinable())
            holder.join();
        const DlnaDBReadStats after = DlnaDBReadUsage();
        ASSERT_FALSE(wasBeside.empty());
        EXPECT_TRUE(wasBeside[0]) << "the first run is beside the writer";
        if (!c.again) {
            EXPECT_EQ(seen, (std::vector<int64_t>{committed}));
            EXPECT_EQ(ret, 1000u + committed);
            EXPECT_EQ(after.beside, before.beside + 1);
            EXPECT_EQ(after.again, before.again);
            continue;
        }
        ASSERT_EQ(seen.size(), 2u);
        EXPECT_FALSE(wasBeside[1]) << "the second run is under the lock";
        if (c.beside == Beside::FailedStatement)
            EXPECT_EQ(seen[0], -1);
        else
            EXPECT_EQ(seen[0], committed) << "the first run saw the committed children";
        EXPECT_EQ(seen[1], committed + c.added);
        EXPECT_EQ(ret, 2000u + committed + c.added) << "the answer is the second run's";
        EXPECT_EQ(after.again, before.again + 1);
        EXPECT_EQ(after.beside, before.beside);
    }
}

// Closing finalizes the statements kept on the server's connection and on
// the read connections: nothing of the file stays open, it is at rest in
// its rollback-journal mode without a WAL, and it opens again with its
// children.
TEST_F(ReadCaches, CloseLeavesTheFileWholeAndAtRest) {
    const uint32_t folder = FolderWith({"b", "a", "c"});
    const View before = Fresh(static_cast<int32_t>(folder));
    EXPECT_EQ(Cached(static_cast<int32_t>(folder)), before);
    EntryPtr one;
    ASSERT_EQ(ReadOne(folder, &one), 0u);
    sqlite3 *server = DlnaDBConnection();
    sqlite3 *reader = ReadingConnection();
    ASSERT_NE(reader, server) << "reads run beside the writer";
    EXPECT_GT(DlnaDBKeptStatementCount(server), 0u);
    EXPECT_GT(DlnaDBKeptStatementCount(reader), 0u);
    EXPECT_EQ(One("PRAGMA journal_mode"), "wal");

    ASSERT_EQ(DlnaDestroyDB(), 0u);
    EXPECT_EQ(DlnaDBKeptStatementCount(server), 0u);
    EXPECT_EQ(DlnaDBKeptStatementCount(reader), 0u);
    ExpectAtRest();

    ASSERT_EQ(Open(0), 0u) << "the file opens again as it is";
    EXPECT_EQ(Cached(static_cast<int32_t>(folder)), before);
    EXPECT_EQ(Fresh(static_cast<int32_t>(folder)), before);
}

// A file left in WAL mode with its WAL beside it (the server was killed,
// or the mode was set by hand) opens with every committed row; a corrupt
// file is replaced by a new one without playing a WAL or shared memory
// left beside it. Each is at rest again after its close.
TEST_F(ReadCaches, AFileLeftInWalModeOpensWhole) {
    const uint32_t folder = FolderWith({"b", "a", "c"});
    const View committed = Fresh(static_cast<int32_t>(folder));
    const std::string saved = dir_ + "/saved";
    fs::create_directory(saved);
    // What a kill leaves: the file and its WAL as they are now.
    ASSERT_TRUE(Exists(path_ + "-wal"));
    fs::copy_file(path_, saved + "/killed");
    fs::copy_file(path_ + "-wal", saved + "/killed-wal");
    ASSERT_EQ(DlnaDestroyDB(), 0u);
    fs::copy_file(path_, saved + "/rest");
    {
        // The children are in that WAL alone, not yet in the file.
        fs::copy_file(saved + "/killed", saved + "/alone");
        sqlite3 *raw = nullptr;
        ASSERT_EQ(sqlite3_open((saved + "/alone").c_str(), &raw), SQLITE_OK);
        sqlite3_stmt *stmt = nullptr;
        const std::string sql = "SELECT count(*) FROM DLNAObjectTable WHERE ParentId = " + std::to_string(folder);
        int inFile = 0;  // also 0 where the file has no such table yet
        if (sqlite3_prepare_v2(raw, sql.c_str(), -1, &stmt, nullptr) == SQLITE_OK && sqlite3_step(stmt) == SQLITE_ROW)
            inFile = sqlite3_column_int(stmt, 0);
        sqlite3_finalize(stmt);
        EXPECT_EQ(inFile, 0);
        sqlite3_close(raw);
    }

    // Puts a file in place (garbage for none), with the WAL given (else a
    // stale one) and stale shared memory beside it.
    auto place = [&](const char *file, const char *wal, const char *garbage) {
        for (const char *suffix : {"", "-wal", "-shm"})
            fs::remove(path_ + suffix);
        if (file)
            fs::copy_file(saved + "/" + file, path_);
        else
            std::ofstream(path_) << garbage;
        if (wal)
            fs::copy_file(saved + "/" + wal, path_ + "-wal");
        else
            std::ofstream(path_ + "-wal") << std::string(8192, '\x5a');
        std::ofstream(path_ + "-shm") << std::string(32768, '\x5a');
    };
    struct Case {
        const char *name;
        std::function<void()> leave;
        uint32_t result;
        const char *lastTitle;  // of the folder's children; NULL: a new file
    };
    const Case cases[] = {
        {"the file and its WAL of a killed server", [&] { place("killed", "killed-wal", nullptr); }, 0u, "c"},
        {"a file set to WAL by hand, a change only in its WAL",
         [&] {
             place("rest", nullptr, nullptr);
             fs::remove(path_ + "-wal");
             fs::remove(path_ + "-shm");
             sqlite3 *raw = nullptr;
             ASSERT_EQ(sqlite3_open(path_.c_str(), &raw), SQLITE_OK);
             ASSERT_EQ(sqlite3_exec(raw,
                                    "PRAGMA journal_mode = WAL; PRAGMA wal_autocheckpoint = 0; "
                                    "UPDATE DLNAObjectBasePropertiesTable SET Title = 'z' WHERE Title = 'a'",
                                    nullptr, nullptr, nullptr),
                       SQLITE_OK);
             sqlite3_db_config(raw, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
             ASSERT_EQ(sqlite3_close(raw), SQLITE_OK);
             ASSERT_TRUE(Exists(path_ + "-wal"));
             ASSERT_EQ(HeaderJournal(path_), "wal");
         },
         0u, "z"},
        {"a corrupt file with a stale WAL and shared memory beside it",
         [&] { place(nullptr, nullptr, std::string(4096, '\x33').c_str()); }, DLNA_RET_DB_RECREATED, nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        c.leave();
        ASSERT_EQ(Open(0), c.result);
        if (c.lastTitle) {
            View now = Cached(static_cast<int32_t>(folder));
            EXPECT_EQ(now, Fresh(static_cast<int32_t>(folder)));
            EXPECT_EQ(now.count, committed.count);
            ASSERT_FALSE(now.page.empty());
            EXPECT_EQ(now.page.back().title, c.lastTitle);
        } else {
            EXPECT_EQ(SqlCount(DLNA_DB_FILE_SYSTEM_ID), 0u) << "a new file with the default tree alone";
            EXPECT_EQ(SqlCount(DLNA_DB_ROOT_ID), 8u);
        }
        ASSERT_EQ(DlnaDestroyDB(), 0u);
        ExpectAtRest();
    }
}

// A close while reads beside the writer are under way waits for them, so
// the file is at rest afterwards; and however often that happens, reads
// go beside the writer again once the file is open again.
TEST_F(ReadCaches, ACloseWaitsForTheReadsBesideTheWriter) {
    const uint32_t folder = FolderWith({"b"});
    for (int round = 0; round < DLNA_DB_READ_CONNECTIONS + 2; ++round) {
        SCOPED_TRACE("close " + std::to_string(round));
        std::promise<void> inRead, goOn;
        std::shared_future<void> released = goOn.get_future().share();
        std::atomic<bool> beside{false};
        auto reader = std::async(std::launch::async, [&] {
            int calls = 0;
            return DlnaDBConsistentRead(
                [&] {
                    if (++calls == 1) {
                        beside = DlnaDBReadingBeside();
                        uint32_t count = 0;
                        DlnaDBGetDirectChildCount(static_cast<int32_t>(folder), &count);
                        inRead.set_value();
                        released.wait();
                    }
                    return 0u;
                },
                {});
        });
        ASSERT_EQ(inRead.get_future().wait_for(10s), std::future_status::ready);
        EXPECT_TRUE(beside) << "the read runs beside the writer";
        auto close = std::async(std::launch::async, [] { return DlnaDestroyDB(); });
        std::this_thread::sleep_for(20ms);
        goOn.set_value();
        ASSERT_EQ(close.wait_for(10s), std::future_status::ready);
        EXPECT_EQ(close.get(), 0u);
        reader.get();
        ExpectAtRest();
        ASSERT_EQ(Open(0), 0u);
    }
    EXPECT_EQ(SqlCount(folder), 1u);
}

// The server's stop closes the file holding gMetaDataMutex: a read queued
// behind the mutex holds no read connection meanwhile, so the close does
// not wait for it, and the read then fails cleanly.
TEST_F(ReadCaches, ACloseHoldingTheLockWaitsForNoReadQueuedBehindIt) {
    const uint32_t folder = FolderWith({"b"});
    std::unique_lock<std::recursive_mutex> stop(gMetaDataMutex);
    auto reader = std::async(std::launch::async, [folder] {
        DlnaDBChildrenPage page;
        return DlnaDBGetChildrenPage(static_cast<int32_t>(folder), 0, 0, &page);
    });
    std::this_thread::sleep_for(50ms);  // queued behind the mutex by now
    const auto began = std::chrono::steady_clock::now();
    EXPECT_EQ(DlnaDestroyDB(), 0u);
    EXPECT_LT(std::chrono::steady_clock::now() - began, 2s) << "the close waited for the queued read";
    stop.unlock();
    ASSERT_EQ(reader.wait_for(10s), std::future_status::ready);
    EXPECT_EQ(reader.get(), 1u) << "no database any more";
    ExpectAtRest();
}

}  // namespace
}  // namespace contentdb_test

