// A fresh cache database in a directory of its own, and builders of cache
// records for the tests.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "controller/cache_db.h"

namespace cachetest {

// Opens a cache database in a temporary directory for each test, and supplies helpers that build,
// read and free cache records. Records collects objects into a result that an add call takes
// through get(), and CacheDbTest::Children fills a ReadResult with what the database returns. Both
// free their result on destruction, so a test need not free records itself. CacheDbTest also sets
// and resets the global cache limit.
inline std::string S(const DlnaString &s) {
    return s.pucBuf ? std::string(reinterpret_cast<const char *>(s.pucBuf), s.ulLen) : std::string();
}
// Callers pass temporaries such as "sub" + std::to_string(i), so the record must not be left
// pointing into text.
inline void Set(DlnaString *out, const std::string &text) { DlnaDmcSetString(out, text.data(), text.size()); }

// A result that owns its records.
class Records {
public:
    ~Records() { DlnaDmcCacheFreeMediaInfoResult(&result_); }

    // Appends a record and returns it for filling. T has to be the struct that belongs to
    // mediaType, as the cast is unchecked. The pointer stays good through later additions, because
    // Rebuild moves entries and not the records they point to.
    template <typename T>
    T *Add(uint32_t mediaType) {
        entries_.push_back({mediaType, DlnaDmcCacheNewRecord(mediaType)});
        Rebuild();
        return static_cast<T *>(result_->pstMediaInfo[result_->ulCount - 1].pvMediaInfo);
    }
    // An item of a kind with its head filled.
    template <typename T>
    T *Item(uint32_t mediaType, const std::string &id, const std::string &parent, const std::string &title) {
        T *r = Add<T>(mediaType);
        // Relies on every item struct starting with its base info. Containers are laid out
        // differently and go through Container().
        auto *head = reinterpret_cast<DlnaDmcBaseItemInfo *>(r);
        Set(&head->stId, id);
        Set(&head->stParentId, parent);
        Set(&head->stTitle, title);
        Set(&head->stClass, "object.item");
        return r;
    }
    DlnaDmcContainerInfo *Container(const std::string &id, const std::string &parent, const std::string &title,
                                    const std::string &cls = "object.container") {
        auto *c = Add<DlnaDmcContainerInfo>(DLNA_DMC_MEDIA_TYPE_CONTAINER);
        Set(&c->stId, id);
        Set(&c->stParentId, parent);
        Set(&c->stTitle, title);
        Set(&c->stClass, cls);
        return c;
    }
    // The result stays owned by this object. The pointer is null before the first record, and the
    // next addition frees what it points to.
    const DlnaDmcCacheMediaInfoResult *get() const { return result_; }

private:
    void Rebuild() {
        // The entries move into a result of the new size.
        DlnaDmcCacheMediaInfoResult *next = DlnaDmcCacheNewResult(static_cast<uint32_t>(entries_.size()));
        for (size_t i = 0; i < entries_.size(); ++i) next->pstMediaInfo[i] = entries_[i];
        if (result_) {
            // Frees the old array and header but not the records, which the new result now shares.
            std::free(result_->pstMediaInfo);
            std::free(result_);
        }
        result_ = next;
    }
    // Holds the same record pointers as result_. They are freed once, through result_.
    std::vector<DlnaDmcCacheMediaInfo> entries_;
    DlnaDmcCacheMediaInfoResult *result_ = nullptr;
};

// Frees a read result.
struct ReadResult {
    DlnaDmcCacheMediaInfoResult *r = nullptr;
    ~ReadResult() { DlnaDmcCacheFreeMediaInfoResult(&r); }
    uint32_t Count() const { return r ? r->ulCount : 0; }
    uint32_t Type(uint32_t i) const { return r->pstMediaInfo[i].ulMediaType; }
    // T must fit Type(i), and i must be below Count(). Neither is checked.
    template <typename T>
    T *Record(uint32_t i) const {
        return static_cast<T *>(r->pstMediaInfo[i].pvMediaInfo);
    }
    std::string Id(uint32_t i) const {
        if (Type(i) == DLNA_DMC_MEDIA_TYPE_CONTAINER) return S(Record<DlnaDmcContainerInfo>(i)->stId);
        return S(Record<DlnaDmcBaseItemInfo>(i)->stId);
    }
    std::vector<std::string> Ids() const {
        std::vector<std::string> ids;
        for (uint32_t i = 0; i < Count(); ++i) ids.push_back(Id(i));
        return ids;
    }
};

class CacheDbTest : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp writes the final name over the X's, so this has to be a writable array.
        char dir[] = "/tmp/cachedbXXXXXX";
        ASSERT_NE(mkdtemp(dir), nullptr);
        // The file name is appended directly, hence the closing slash.
        dir_ = std::string(dir) + "/";
        DlnaString path{reinterpret_cast<unsigned char *>(&dir_[0]), static_cast<uint32_t>(dir_.size())};
        ASSERT_EQ(DlnaDmcCacheCreateDB(&path), 0);
        g_ulMaxCacheCount = 100000;
    }
    void TearDown() override {
        DlnaDmcCacheDestroyDB();
        g_ulMaxCacheCount = 0;
        // rmdir removes empty directories alone, so the file has to go first.
        std::remove((dir_ + kDlnaDmcCacheFileName).c_str());
        rmdir(dir_.c_str());
    }

    // The children of a container, sorted by title ascending.
    void Children(uint32_t dev, const std::string &parent, ReadResult *out, uint32_t field = 0, uint32_t asc = 1,
                  uint32_t start = 0, uint32_t count = 0) {
        DlnaDmcCacheBrowseParam request{};
        // A copy, because the request takes a non-const buffer. It lives until the read returns.
        std::string id = parent;
        request.stObjectId = {reinterpret_cast<unsigned char *>(&id[0]), static_cast<uint32_t>(id.size())};
        request.ulSortField = field;
        request.ulAscending = asc;
        request.ulStartIndex = start;
        request.ulRequestedCount = count;
        // On failure this leaves the helper but not the calling test.
        ASSERT_EQ(DlnaDmcCacheGetMediaFromDB(dev, &request, &out->r), 0);
    }

    std::string dir_;
};

}  // namespace cachetest
