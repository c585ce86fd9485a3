// A caching job's pages asked for ahead: each page asked for once, never
// two requests at a time, a page of a list the job left dropped, and no
// request outliving the job.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <future>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "controller/cache_page_ahead.h"
#include "dlna_types.h"

namespace {

// A server of lists of the given sizes, pages of 100; it records what it
// is asked for and how many requests it answers at once.
class FakeServer {
public:
    // The sizes are fixed for the server's life; a list that is not in the map makes each request
    // for it fail.
    explicit FakeServer(std::map<std::string, uint32_t> sizes) : sizes_(std::move(sizes)) {}

    // The callable keeps a pointer to this server, so the server has to outlive the job it is
    // given to. The tests declare the server first for that reason.
    DlnaDmcCachePageCall Call() {
        return [this](uint32_t, const DlnaDmcCachePageKey &key, DlnaDmcPage *page) {
            const int now = ++inFlight_;
            // Raises most_ to now without a lock. A failed exchange reloads seen, so the loop also
            // ends when another thread has stored a value as high or higher.
            int seen = most_.load();
            while (now > seen && !most_.compare_exchange_weak(seen, now)) {
            }
            // Each request stays in flight for at least 2 ms, which gives a second request at the
            // same time a chance to show in most_.
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
            // release_ has no shared state until Block() is called, so only the blocked page may
            // reach wait().
            if (key.id == blockedId_ && key.start == blockedStart_) release_.wait();
            {
                // Recording comes after the wait, so a blocked page is listed only once it is
                // released, and before the lookup, so a failed request is listed too.
                std::lock_guard<std::mutex> lock(mutex_);
                asked_.push_back(key.id + "@" + std::to_string(key.start));
                // A request on any thread but the one that built the server counts as asked ahead;
                // the test's own thread makes the others.
                if (std::this_thread::get_id() != caller_) ahead_.push_back(asked_.back());
            }
            --inFlight_;
            auto it = sizes_.find(key.id);
            if (it == sizes_.end()) return static_cast<int32_t>(DLNA_RET_FAILURE);
            page->totalMatches = it->second;
            // The last page is cut short: 250 entries from 200 give min(100, 50) = 50. The
            // comparison first keeps the unsigned subtraction from wrapping when start lies beyond
            // the end.
            page->numberReturned = key.start < it->second ? std::min(100u, it->second - key.start) : 0;
            return static_cast<int32_t>(DLNA_RET_SUCCESS);
        };
    }
    std::vector<std::string> Asked() {
        std::lock_guard<std::mutex> lock(mutex_);
        return asked_;
    }
    std::vector<std::string> Ahead() {
        std::lock_guard<std::mutex> lock(mutex_);
        return ahead_;
    }
    int Most() const { return most_.load(); }
    // Must be called before the job starts, because the request reads these fields without the
    // mutex.
    void Block(const std::string &id, uint32_t start, std::shared_future<void> release) {
        blockedId_ = id;
        blockedStart_ = start;
        release_ = std::move(release);
    }

private:
    std::map<std::string, uint32_t> sizes_;
    std::thread::id caller_ = std::this_thread::get_id();
    std::mutex mutex_;
    std::vector<std::string> asked_, ahead_;
    std::atomic<int> inFlight_{0}, most_{0};
    std::string blockedId_;
    uint32_t blockedStart_ = 0;
    std::shared_future<void> release_;
};

// A page of the container list.
DlnaDmcCachePageKey KeyOf(const std::string &list, uint32_t start) {
    return {false, list, "BrowseDirectChildren", start};
}

TEST(PageAhead, EveryPageIsAskedForOnceAndOneAtATime) {
    struct Case {
        const char *name;
        uint32_t interleaved;
        std::vector<std::pair<std::string, uint32_t>> takes;
        std::vector<std::string> ahead;  // the pages asked for ahead of their take
    };
    const Case cases[] = {
        {"one list of 250", 0, {{"a", 0}, {"a", 100}, {"a", 200}}, {"a@100", "a@200"}},
        {"two lists in turn", 1, {{"a", 0}, {"b", 0}, {"a", 100}, {"b", 100}, {"a", 200}}, {"a@100", "a@200"}},
    };
    for (const Case &c : cases) {
        // With pages of 100, "a" has three pages and "b" has two.
        FakeServer server({{"a", 250}, {"b", 150}});
        {
            // The inner scope ends the job, and with it a request still running, before the
            // records are compared.
            DlnaDmcCachePageAhead pages(7, c.interleaved, true, server.Call());
            for (const auto &take : c.takes) {
                DlnaDmcPage page;
                ASSERT_EQ(pages.Take(KeyOf(take.first, take.second), &page), DLNA_RET_SUCCESS) << c.name;
                EXPECT_EQ(page.totalMatches, take.first == "a" ? 250u : 150u) << c.name;
            }
        }
        std::vector<std::string> wanted;
        for (const auto &take : c.takes) wanted.push_back(take.first + "@" + std::to_string(take.second));
        std::vector<std::string> asked = server.Asked();
        // Which thread asks first is not checked here, so both lists are sorted. Sorting keeps
        // duplicates, so a page asked for twice still fails the comparison.
        std::sort(asked.begin(), asked.end());
        std::sort(wanted.begin(), wanted.end());
        EXPECT_EQ(asked, wanted) << c.name;
        // Left unsorted, since the order of the requests ahead is part of the case. In the second
        // case "b" gets none, because the one page ahead is kept for "a".
        EXPECT_EQ(server.Ahead(), c.ahead) << c.name;
        EXPECT_EQ(server.Most(), 1) << c.name;
    }
}

TEST(PageAhead, APageOfAListTheJobLeftIsDroppedAndAskingAheadGoesOn) {
    FakeServer server({{"a", 1000}, {"b", 300}});
    {
        DlnaDmcCachePageAhead pages(7, 0, true, server.Call());
        DlnaDmcPage page;
        ASSERT_EQ(pages.Take(KeyOf("a", 0), &page), DLNA_RET_SUCCESS);  // a@100 asked ahead, never taken
        ASSERT_EQ(pages.Take(KeyOf("b", 0), &page), DLNA_RET_SUCCESS);
        // This take uses the b@100 asked ahead after b@0, and b@200 is then asked ahead in turn.
        ASSERT_EQ(pages.Take(KeyOf("b", 100), &page), DLNA_RET_SUCCESS);
        // The list going on at another index drops the page ahead too.
        ASSERT_EQ(pages.Take(KeyOf("b", 150), &page), DLNA_RET_SUCCESS);
        // 150 + 100 is still within the 300 entries, so the page is full and b@250 is asked ahead
        // after it.
        EXPECT_EQ(page.numberReturned, 100u);
    }
    // The order is fixed because requests do not overlap. The dropped a@100 and b@200 still
    // appear: dropping discards the answer, not the request.
    EXPECT_EQ(server.Asked(), (std::vector<std::string>{"a@0", "a@100", "b@0", "b@100", "b@200", "b@150", "b@250"}));
    EXPECT_EQ(server.Most(), 1);
}

TEST(PageAhead, AFailedPageOrAJobOfOnePageAListAsksForNothingAhead) {
    struct Case {
        const char *name;
        const char *list;
        bool askAhead;
        int32_t code;
    };
    // "gone" is unknown to the server, so its first page fails. List "a" has further pages, so
    // only askAhead being false keeps them from being asked for.
    for (const Case &c : {Case{"failed page", "gone", true, DLNA_RET_FAILURE},
                          Case{"one page a list", "a", false, DLNA_RET_SUCCESS}}) {
        FakeServer server({{"a", 250}});
        {
            DlnaDmcCachePageAhead pages(7, 0, c.askAhead, server.Call());
            DlnaDmcPage page;
            EXPECT_EQ(pages.Take(KeyOf(c.list, 0), &page), c.code) << c.name;
        }
        EXPECT_EQ(server.Asked(), std::vector<std::string>{std::string(c.list) + "@0"}) << c.name;
    }
}

TEST(PageAhead, TheJobEndsOnlyAfterTheRequestAhead) {
    FakeServer server({{"a", 250}});
    std::promise<void> release;
    server.Block("a", 100, release.get_future().share());
    auto pages = std::make_unique<DlnaDmcCachePageAhead>(7, 0, true, server.Call());
    DlnaDmcPage page;
    ASSERT_EQ(pages->Take(KeyOf("a", 0), &page), DLNA_RET_SUCCESS);
    std::atomic<bool> ended{false};
    // The job is destroyed on a second thread because its destructor is expected to block until
    // the request ahead is released.
    std::thread end([&] {
        pages.reset();
        ended = true;
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    // Not an ASSERT: leaving the test here would destroy a thread that is still joinable, which
    // ends the whole program.
    EXPECT_FALSE(ended.load()) << "the job's end did not wait for its request";
    // The release has to come before the join, or both threads would wait for ever.
    release.set_value();
    end.join();
    EXPECT_TRUE(ended.load());
    // a@100 is recorded only after its wait, so its presence shows that the request ran to its
    // end.
    EXPECT_EQ(server.Asked(), (std::vector<std::string>{"a@0", "a@100"}));
}

}  // namespace
