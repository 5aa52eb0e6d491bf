#pragma once
// Runs a test's body with the OpenMP thread count set (0 or less: one), restoring the count
// afterwards; the body runs as it is where OpenMP is off. Gives what the body returns. Also a
// runner that stands for a caller's own threads.
#include <cstddef>
#include <functional>
#include <thread>
#ifdef _OPENMP
#include <omp.h>
#endif
#include "kernel/geometry/Parallel.h"

template <class F>
auto WithThreads(int threads, F&& body)
{
#ifdef _OPENMP
    struct Restore {
        int before = omp_get_max_threads();
        ~Restore() { omp_set_num_threads(before); }
    } restore;
    omp_set_num_threads(threads > 0 ? threads : 1);
#else
    (void)threads;
#endif
    return body();
}

// A caller's own runner: the parts backwards, shared between this thread and one more of
// its own (odd parts there). Adds the parts it was given to `*shared`, where not null.
inline PartsRunner BackwardsOnTwoThreads(size_t* shared = nullptr)
{
    return [shared](size_t parts, const std::function<void(size_t)>& body) {
        if (shared)
            *shared += parts;
        std::thread other([&] {
            for (size_t p = parts; p-- > 0;)
                if (p % 2)
                    body(p);
        });
        for (size_t p = parts; p-- > 0;)
            if (!(p % 2))
                body(p);
        other.join();
    };
}
