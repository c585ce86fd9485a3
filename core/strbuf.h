// Growable text buffer in which every XML, DIDL-Lite and event text of the
// stack is built. The text is a malloc'ed, always NUL-terminated heap text;
// a buffer belongs to one thread at a time.
//
// Growth: when length + n >= capacity (n = characters to append), the
// capacity becomes max(length + n + 1, 2 * capacity), so a large document
// costs a logarithmic number of reallocations. A failed growth leaves the
// buffer as it was (logged only): a document is then truncated, never
// corrupted.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

struct DlnaStrBuff {
    char *pcBuf;          // NUL-terminated heap text
    uint32_t ulLen;       // characters appended, without the terminator
    uint32_t ulCapacity;  // bytes allocated for pcBuf; ulLen < ulCapacity
};

// Initial capacity of a new buffer (also the formatting scratch size).
constexpr uint32_t kDlnaStrBuffInitialSize = 32768;

// New empty buffer of kDlnaStrBuffInitialSize zeroed bytes; nullptr when out
// of memory.
DlnaStrBuff *DlnaAllocStrBuff();
void DlnaStrBuffAppendStr(DlnaStrBuff *buf, const char *text);
// Appends n bytes of text (which need not be terminated); NULs are not
// expected inside.
void DlnaStrBuffAppendBytes(DlnaStrBuff *buf, const char *text, size_t n);
void DlnaStrBuffAppendFormatStr(DlnaStrBuff *buf, const char *format, ...) __attribute__((format(printf, 2, 3)));
// The text pointer (still owned by the buffer); nullptr for a NULL buffer.
char *DlnaStrBuffGetBuff(DlnaStrBuff *buf);
// Frees the text and the record; NULL does nothing.
void DlnaFreeStrBuff(DlnaStrBuff *buf);

// Hand-off: returns the text (the caller frees it with free()) and frees
// only the record. nullptr for a NULL buffer.
char *DlnaStrBuffDetach(DlnaStrBuff *buf);

// RAII owner for code paths with several exits.
struct DlnaStrBuffDeleter {
    void operator()(DlnaStrBuff *buf) const { DlnaFreeStrBuff(buf); }
};
using DlnaStrBuffPtr = std::unique_ptr<DlnaStrBuff, DlnaStrBuffDeleter>;
