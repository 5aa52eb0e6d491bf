#pragma once
// Runs a test's body with the OpenMP thread count set, restoring the count afterwards; the
// body runs as it is where OpenMP is off. Gives what the body returns.
#ifdef _OPENMP
#include <omp.h>
#endif

template <class F>
auto WithThreads(int threads, F&& body)
{
#ifdef _OPENMP
    struct Restore {
        int before = omp_get_max_threads();
        ~Restore() { omp_set_num_threads(before); }
    } restore;
    omp_set_num_threads(threads);
#else
    (void)threads;
#endif
    return body();
}
