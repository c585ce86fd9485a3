// The pages of a caching job, each asked for while the job still stores
// the one before: once a page has come, the next page of the same list (a
// type's Search, a container's Browse) is asked for on a thread of its own
// when the page's counts say there is one, so that the server's time and
// the job's parse and store overlap.
//
// One request at a time: a page asked for ahead is kept until the job
// takes it, and a request of another page waits for it first. A page held
// of a list the job has left (it ended the list on a rule of its own) is
// dropped when another page of that list is asked for, once pages of other
// lists were taken more often than a job interleaves lists, or when the
// object goes; a drop waits for the request, so a job never outlives one.
#pragma once

#include <cstdint>
#include <functional>
#include <future>
#include <string>
#include <utility>

#include "controller/dmc_page.h"

struct DlnaDmcCachePageKey {
    bool search = false;  // Search in id by the criteria what; else Browse of id with the flag what
    std::string id;
    std::string what;
    uint32_t start = 0;

    bool SameList(const DlnaDmcCachePageKey &other) const {
        return search == other.search && id == other.id && what == other.what;
    }
};

// Asks the server for one page of kDlnaDmcCachePageSize objects at key
// (Filter "*", no sort): DlnaDmcPageCall's result with *page filled.
using DlnaDmcCachePageCall = std::function<int32_t(uint32_t deviceId, const DlnaDmcCachePageKey &key, DlnaDmcPage *page)>;
int32_t DlnaDmcCacheCallPage(uint32_t deviceId, const DlnaDmcCachePageKey &key, DlnaDmcPage *page);

class DlnaDmcCachePageAhead {
public:
    // interleaved: how many other lists a job takes pages of before it
    // comes back to one (a search job's other media types; 0 for a walk,
    // which ends a container before it starts the next). askAhead false:
    // every page is asked for when it is taken (a job that takes one page
    // of each list).
    DlnaDmcCachePageAhead(uint32_t deviceId, uint32_t interleaved, bool askAhead = true,
                          DlnaDmcCachePageCall call = DlnaDmcCacheCallPage)
        : deviceId_(deviceId), interleaved_(interleaved), askAhead_(askAhead), call_(std::move(call)) {}
    ~DlnaDmcCachePageAhead() { Drop(); }
    DlnaDmcCachePageAhead(const DlnaDmcCachePageAhead &) = delete;
    DlnaDmcCachePageAhead &operator=(const DlnaDmcCachePageAhead &) = delete;

    // The page at key, the call's result with *page filled.
    int32_t Take(const DlnaDmcCachePageKey &key, DlnaDmcPage *page);

private:
    struct Answer {
        int32_t code = 0;
        DlnaDmcPage page;
    };
    Answer Call(const DlnaDmcCachePageKey &key) const;
    void Ahead(DlnaDmcCachePageKey key);
    void Drop();

    uint32_t deviceId_;
    uint32_t interleaved_;
    bool askAhead_;
    DlnaDmcCachePageCall call_;
    bool held_ = false;
    uint32_t passedOver_ = 0;  // pages of other lists taken while held
    DlnaDmcCachePageKey key_;
    std::future<Answer> answer_;
};
