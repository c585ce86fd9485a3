#include "core/strbuf.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include "core/log.h"

namespace {

constexpr uint64_t kMaxCapacity = UINT32_MAX;

// Makes room for n more characters and the terminator; false (buffer
// untouched) when the capacity cannot grow.
bool Reserve(DlnaStrBuff *buf, size_t n) {
    uint64_t needed = static_cast<uint64_t>(buf->ulLen) + n;
    if (needed < buf->ulCapacity) return true;
    if (needed + 1 > kMaxCapacity) {
        DLNA_LLOGE("Realloc failure  ");
        return false;
    }
    uint64_t doubled = std::min<uint64_t>(2ull * buf->ulCapacity, kMaxCapacity);
    uint64_t capacity = std::max(needed + 1, doubled);
    char *grown = static_cast<char *>(std::realloc(buf->pcBuf, capacity));
    if (!grown) {
        DLNA_LLOGE("Realloc failure  ");
        return false;
    }
    buf->pcBuf = grown;
    buf->ulCapacity = static_cast<uint32_t>(capacity);
    return true;
}

// After Reserve(buf, n) succeeded.
void AppendBytes(DlnaStrBuff *buf, const char *text, size_t n) {
    std::memmove(buf->pcBuf + buf->ulLen, text, n);
    buf->ulLen += static_cast<uint32_t>(n);
    buf->pcBuf[buf->ulLen] = '\0';
}

// Short pieces are formatted here; one area per thread, kept for its life.
char *Scratch() {
    thread_local std::unique_ptr<char[]> scratch;
    if (!scratch) scratch.reset(new (std::nothrow) char[kDlnaStrBuffInitialSize]);
    return scratch.get();
}

}  // namespace

DlnaStrBuff *DlnaAllocStrBuff() {
    auto *buf = static_cast<DlnaStrBuff *>(std::calloc(1, sizeof(DlnaStrBuff)));
    if (!buf) {
        DLNA_LLOGE("Memory Allocation failure ");
        return nullptr;
    }
    buf->pcBuf = static_cast<char *>(std::calloc(kDlnaStrBuffInitialSize, 1));
    if (!buf->pcBuf) {
        DLNA_LLOGE("Memory Allocation failure ");
        std::free(buf);
        return nullptr;
    }
    buf->ulCapacity = kDlnaStrBuffInitialSize;
    return buf;
}

void DlnaStrBuffAppendStr(DlnaStrBuff *buf, const char *text) {
    if (!buf || !text || !buf->pcBuf) {
        DLNA_LLOGE("Invalid Parameters has been Passed ");
        return;
    }
    DlnaStrBuffAppendBytes(buf, text, std::strlen(text));
}

void DlnaStrBuffAppendBytes(DlnaStrBuff *buf, const char *text, size_t n) {
    if (!buf || !text || !buf->pcBuf) {
        DLNA_LLOGE("Invalid Parameters has been Passed ");
        return;
    }
    // The text may be (part of) the buffer itself, which may move.
    auto base = reinterpret_cast<uintptr_t>(buf->pcBuf);
    auto source = reinterpret_cast<uintptr_t>(text);
    bool inside = source >= base && source < base + buf->ulCapacity;
    if (!Reserve(buf, n)) return;
    if (inside) text = buf->pcBuf + (source - base);
    AppendBytes(buf, text, n);
}

void DlnaStrBuffAppendFormatStr(DlnaStrBuff *buf, const char *format, ...) {
    if (!buf || !format || !buf->pcBuf) {
        DLNA_LLOGE("Invalid (null) Parameters has been Passed ");
        return;
    }
    char *scratch = Scratch();
    if (!scratch) {
        DLNA_LLOGE("Memory Allocation failure ");
        return;
    }
    va_list args;
    va_start(args, format);
    va_list again;
    va_copy(again, args);
    int length = std::vsnprintf(scratch, kDlnaStrBuffInitialSize, format, args);
    va_end(args);
    const char *piece = scratch;
    std::unique_ptr<char[]> large;
    if (length >= static_cast<int>(kDlnaStrBuffInitialSize)) {
        large.reset(new (std::nothrow) char[static_cast<size_t>(length) + 1]);
        if (large) std::vsnprintf(large.get(), static_cast<size_t>(length) + 1, format, again);
        piece = large.get();
    }
    va_end(again);
    if (length < 0) {
        DLNA_LLOGE("vasprintf returning failure");
        return;
    }
    if (!piece) {
        DLNA_LLOGE("Realloc failure  ");
        return;
    }
    if (!Reserve(buf, static_cast<size_t>(length))) return;
    AppendBytes(buf, piece, static_cast<size_t>(length));
}

char *DlnaStrBuffGetBuff(DlnaStrBuff *buf) { return buf ? buf->pcBuf : nullptr; }

void DlnaFreeStrBuff(DlnaStrBuff *buf) {
    if (!buf) return;
    std::free(buf->pcBuf);
    std::free(buf);
}

char *DlnaStrBuffDetach(DlnaStrBuff *buf) {
    if (!buf) return nullptr;
    char *text = buf->pcBuf;
    std::free(buf);
    return text;
}
