#pragma once

// Asks for the cache line holding `p` ready to be written, some work ahead of the store.
// A line another core lately read or wrote is handed over only for a write: fetched for
// reading, the store would still wait for that hand-over. Null asks for nothing.
inline void MPrefetchForWrite(const void* p)
{
#if defined(__x86_64__) || defined(__i386__)
    if (p)
        asm volatile("prefetchw %0" ::"m"(*static_cast<const char*>(p)));
#else
    __builtin_prefetch(p, 1);
#endif
}
