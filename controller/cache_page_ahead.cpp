#include "controller/cache_page_ahead.h"

#include <new>
#include <system_error>
#include <utility>

#include "controller/cache_engine.h"
#include "dlna_types.h"

int32_t DlnaDmcCachePageAhead::Take(const DlnaDmcCachePageKey &key, DlnaDmcPage *page) {
    Answer answer;
    if (held_ && key_.SameList(key) && key_.start == key.start) {
        held_ = false;
        answer = answer_.get();
    } else {
        // A page of this list at another index, or one passed over more
        // often than lists interleave: its list went on or ended otherwise.
        if (held_ && (key_.SameList(key) || ++passedOver_ > interleaved_)) Drop();
        if (held_) answer_.wait();  // kept for its own turn
        answer = Call(key);
    }
    const uint32_t next = key.start + answer.page.numberReturned;
    if (answer.code == 0 && answer.page.numberReturned != 0 && next < answer.page.totalMatches && next > key.start) {
        DlnaDmcCachePageKey following = key;
        following.start = next;
        Ahead(std::move(following));
    }
    *page = std::move(answer.page);
    return answer.code;
}

int32_t DlnaDmcCacheCallPage(uint32_t deviceId, const DlnaDmcCachePageKey &key, DlnaDmcPage *page) {
    return DlnaDmcPageCall(deviceId, key.search, key.id, key.what, key.start, kDlnaDmcCachePageSize, "*", "", page);
}

DlnaDmcCachePageAhead::Answer DlnaDmcCachePageAhead::Call(const DlnaDmcCachePageKey &key) const {
    Answer answer;
    try {
        answer.code = call_(deviceId_, key, &answer.page);
    } catch (const std::bad_alloc &) {
        answer.code = DLNA_RET_OUT_OF_MEMORY;
    }
    return answer;
}

void DlnaDmcCachePageAhead::Ahead(DlnaDmcCachePageKey key) {
    if (held_ || !askAhead_) return;
    try {
        answer_ = std::async(std::launch::async, [this, key] { return Call(key); });
    } catch (const std::system_error &) {
        return;  // no thread now: the page is asked for when it is taken
    }
    key_ = std::move(key);
    held_ = true;
    passedOver_ = 0;
}

void DlnaDmcCachePageAhead::Drop() {
    if (!held_) return;
    held_ = false;
    try {
        answer_.get();
    } catch (...) {
        // Runs from the destructor: the page is dropped whatever its end.
    }
}
