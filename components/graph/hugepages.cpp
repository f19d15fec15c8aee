/*
 * Gets memory in whole 2 MB stretches that start on a huge-page edge, and advises the kernel to
 * back them with huge pages. UnmapHugePages rounds its byte count the same way, so it releases
 * what MapHugePages mapped for the same count.
 */
#include "hugepages.h"

#include <sys/mman.h>

#include <cstdint>

void* MapHugePages(std::size_t bytes)
{
    // Map a huge page more and keep the aligned part: an aligned allocation from the heap
    // would hold on to the slack.
    const std::size_t size = (bytes + kHugePage - 1) & ~(kHugePage - 1);
    void* raw = mmap(nullptr, size + kHugePage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (raw == MAP_FAILED)
        return nullptr;
    // Rounds up to the next 2 MB edge. The extra huge page mapped makes sure this edge, with size
    // bytes after it, lies inside the mapping.
    const auto start =
        (reinterpret_cast<std::uintptr_t>(raw) + kHugePage - 1) & ~std::uintptr_t(kHugePage - 1);
    const std::size_t head = start - reinterpret_cast<std::uintptr_t>(raw);
    if (head > 0)
        munmap(raw, head);
    // The tail slack is kHugePage − head bytes, and head is below kHugePage. With raw 4 KB past an
    // edge, head is 2 MB − 4 KB and 4 KB is unmapped at the end.
    if (kHugePage - head > 0)
        munmap(reinterpret_cast<void*>(start + size), kHugePage - head);
    auto* memory = reinterpret_cast<void*>(start);
#ifdef MADV_HUGEPAGE
    madvise(memory, size, MADV_HUGEPAGE);
#endif
    return memory;
}

void UnmapHugePages(void* memory, std::size_t bytes)
{
    munmap(memory, (bytes + kHugePage - 1) & ~(kHugePage - 1));
}

void AdviseHugePages(void* memory, std::size_t bytes)
{
    const auto begin =
        (reinterpret_cast<std::uintptr_t>(memory) + kHugePage - 1) & ~std::uintptr_t(kHugePage - 1);
    // begin rounds up and end rounds down, so only whole stretches are advised. With memory at 1
    // MB and bytes at 5 MB, [2 MB, 6 MB) is advised.
    const auto end = (reinterpret_cast<std::uintptr_t>(memory) + bytes) & ~std::uintptr_t(kHugePage - 1);
#ifdef MADV_HUGEPAGE
    if (end > begin)
        madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
#endif
}
