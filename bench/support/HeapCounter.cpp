#include "HeapCounter.h"

#include <atomic>
#include <cerrno>
#include <cstddef>
#include <malloc.h>

namespace {
std::atomic<qint64> live{0};
std::atomic<qint64> peak{0};

#if !defined(__SANITIZE_ADDRESS__)
void counted(void* pointer, int sign)
{
    if (!pointer) {
        return;
    }
    const qint64 change = sign * qint64(malloc_usable_size(pointer));
    const qint64 now = live.fetch_add(change) + change;
    qint64 high = peak.load();
    while (now > high && !peak.compare_exchange_weak(high, now)) {
    }
}
#endif
} // namespace

namespace HeapCounter {
bool isCounting()
{
#if defined(__SANITIZE_ADDRESS__)
    return false;
#else
    return true;
#endif
}

qint64 liveBytes()
{
    return live.load();
}

qint64 peakBytes()
{
    return peak.load();
}

void resetPeak()
{
    peak = live.load();
}
} // namespace HeapCounter

#if !defined(__SANITIZE_ADDRESS__)
extern "C" {
void* __libc_malloc(size_t);
void* __libc_calloc(size_t, size_t);
void* __libc_realloc(void*, size_t);
void* __libc_memalign(size_t, size_t);
void __libc_free(void*);

void* malloc(size_t size)
{
    void* pointer = __libc_malloc(size);
    counted(pointer, 1);
    return pointer;
}
void* calloc(size_t count, size_t size)
{
    void* pointer = __libc_calloc(count, size);
    counted(pointer, 1);
    return pointer;
}
void* realloc(void* old, size_t size)
{
    counted(old, -1);
    void* pointer = __libc_realloc(old, size);
    counted(pointer ? pointer : (size ? old : nullptr), 1);
    return pointer;
}
void* memalign(size_t alignment, size_t size)
{
    void* pointer = __libc_memalign(alignment, size);
    counted(pointer, 1);
    return pointer;
}
void* aligned_alloc(size_t alignment, size_t size)
{
    return memalign(alignment, size);
}
int posix_memalign(void** out, size_t alignment, size_t size)
{
    *out = memalign(alignment, size);
    return *out ? 0 : ENOMEM;
}
void free(void* pointer)
{
    counted(pointer, -1);
    __libc_free(pointer);
}
}
#endif
