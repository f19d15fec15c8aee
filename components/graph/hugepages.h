#pragma once

#include <cstddef>
#include <new>

// Long arrays that a drawing reads a few bytes per pixel column, pages apart: with small
// pages the page-table walks cost more than the reads. These ask the kernel to back them
// with 2 MB pages.

constexpr std::size_t kHugePage = std::size_t(2) << 20;

// A mapping of `bytes` on a huge-page edge, advised for huge pages; nullptr when the kernel
// refuses. Give it back with UnmapHugePages.
void* MapHugePages(std::size_t bytes);
void UnmapHugePages(void* memory, std::size_t bytes);
// Advises the whole 2 MB stretches inside [memory, memory + bytes), before they are touched.
void AdviseHugePages(void* memory, std::size_t bytes);

// For vectors that may grow long: from 1 MB on they take their memory from MapHugePages.
template <typename T> struct HugePageAllocator
{
    using value_type = T;
    static constexpr std::size_t kFrom = std::size_t(1) << 20;

    HugePageAllocator() = default;
    template <typename U> HugePageAllocator(const HugePageAllocator<U>&) {}

    T* allocate(std::size_t n)
    {
        const std::size_t bytes = n * sizeof(T);
        if (bytes < kFrom)
            return static_cast<T*>(::operator new(bytes));
        if (void* memory = MapHugePages(bytes))
            return static_cast<T*>(memory);
        throw std::bad_alloc();
    }
    void deallocate(T* p, std::size_t n)
    {
        const std::size_t bytes = n * sizeof(T);
        if (bytes < kFrom)
            ::operator delete(p);
        else
            UnmapHugePages(p, bytes);
    }
    template <typename U> bool operator==(const HugePageAllocator<U>&) const { return true; }
};
