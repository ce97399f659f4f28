// The most heap a piece of code holds at once, from the sanitizer
// allocator's hooks: every allocation in the process passes them, those of
// the uninstrumented C libraries (libjpeg) included.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>

// The sanitizer runtime's allocator interface (the compiler that builds the
// tests does not ship its header).
extern "C" {
int __sanitizer_install_malloc_and_free_hooks(void (*mallocHook)(const volatile void*, size_t),
                                              void (*freeHook)(const volatile void*));
size_t __sanitizer_get_allocated_size(const volatile void* p);
}

namespace folvane::testing_heap {

// Signed: blocks made before the hooks were installed are freed without
// ever having been counted.
inline std::atomic<int64_t> liveBytes{0};
inline std::atomic<int64_t> peakBytes{0};

inline void onMalloc(const volatile void*, size_t size) {
    const int64_t now = liveBytes.fetch_add(int64_t(size), std::memory_order_relaxed) + int64_t(size);
    int64_t peak = peakBytes.load(std::memory_order_relaxed);
    while (now > peak && !peakBytes.compare_exchange_weak(peak, now, std::memory_order_relaxed)) {
    }
}

inline void onFree(const volatile void* p) {
    if (!p)
        return;
    // Called before the block is given back, so its size is still known.
    liveBytes.fetch_sub(int64_t(__sanitizer_get_allocated_size(p)),
                        std::memory_order_relaxed);
}

// peak(): the most held at once since construction, over what was held then.
class HeapPeak {
public:
    HeapPeak() {
        static const int installed = __sanitizer_install_malloc_and_free_hooks(onMalloc, onFree);
        (void)installed;
        start_ = liveBytes.load();
        peakBytes.store(start_);
    }
    size_t peak() const { return size_t(peakBytes.load() - start_); }

private:
    int64_t start_;
};

} // namespace folvane::testing_heap
