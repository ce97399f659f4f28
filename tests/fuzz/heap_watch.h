// The heap a piece of code holds at its peak, from the sanitizer
// allocator's hooks, which see the C libraries' allocations too: what
// malloc gives minus what is freed while the watch is on.
#pragma once

#include <cstddef>
#include <cstdint>

#include <sanitizer/allocator_interface.h>

namespace folvane::fuzz {

struct HeapWatch {
    bool on = false;
    int64_t held = 0;
    int64_t peak = 0;
};

inline HeapWatch heapWatch;

inline void onWatchedMalloc(const volatile void*, size_t size) {
    if (!heapWatch.on) return;
    heapWatch.held += static_cast<int64_t>(size);
    if (heapWatch.held > heapWatch.peak) heapWatch.peak = heapWatch.held;
}

inline void onWatchedFree(const volatile void* p) {
    if (heapWatch.on && p != nullptr) heapWatch.held -= static_cast<int64_t>(__sanitizer_get_allocated_size(p));
}

// Once, from LLVMFuzzerInitialize.
inline void installHeapWatch() { __sanitizer_install_malloc_and_free_hooks(onWatchedMalloc, onWatchedFree); }

inline void startHeapWatch() { heapWatch = {true, 0, 0}; }
inline uint64_t stopHeapWatch() {
    heapWatch.on = false;
    return heapWatch.peak > 0 ? uint64_t(heapWatch.peak) : 0;
}

} // namespace folvane::fuzz
