// The host program's view of its own heap, for measuring what a cycle of
// the stack leaves behind:
//
//   memory        prints "MEMORY heap=<bytes in use> free=<bytes held free>
//                 mapped=<bytes in mmap blocks> arena=<bytes from sbrk>"
//                 (glibc's mallinfo2, all arenas); in a sanitizer build,
//                 whose allocator glibc does not see, heap is the
//                 sanitizer's count of bytes in use and the rest 0
//   memory-trim   malloc_trim(0), then the same line
#include <malloc.h>

#include <string>
#include <vector>

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
// From the sanitizer's runtime (GCC installs no header for it).
extern "C" size_t __sanitizer_get_current_allocated_bytes();
#define HOST_SANITIZER_HEAP 1
#endif

#include "commands.h"
#include "output.h"

namespace host {

namespace {

struct Heap {
    size_t inUse = 0, free = 0, mapped = 0, arena = 0;
};

Heap ReadHeap() {
    Heap heap;
#ifdef HOST_SANITIZER_HEAP
    heap.inUse = __sanitizer_get_current_allocated_bytes();
#else
    const struct mallinfo2 info = mallinfo2();
    heap = {info.uordblks + info.hblkhd, info.fordblks, info.hblkhd, info.arena};
#endif
    return heap;
}

int PrintMemory() {
    const Heap heap = ReadHeap();
    PrintLine("MEMORY heap=" + std::to_string(heap.inUse) + " free=" + std::to_string(heap.free) +
              " mapped=" + std::to_string(heap.mapped) + " arena=" + std::to_string(heap.arena));
    return 0;
}

const Command kMemoryCommands[] = {
    {"memory", "memory", [](const std::vector<std::string> &) { return PrintMemory(); }},
    {"memory-trim", "memory-trim",
     [](const std::vector<std::string> &) {
         malloc_trim(0);
         return PrintMemory();
     }},
    {nullptr, nullptr, nullptr},
};

const bool g_memoryAdded = (AddCommands(kMemoryCommands), true);

}  // namespace

}  // namespace host
