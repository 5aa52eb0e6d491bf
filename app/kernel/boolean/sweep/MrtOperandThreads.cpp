#include "kernel/boolean/sweep/MrtOperandThreads.h"

#include <algorithm>
#include <exception>

#ifdef _OPENMP
#include <omp.h>
#endif

void MrtForEachOperand(size_t n, int threads, const std::function<void(size_t)>& body)
{
    threads = int(std::min<size_t>(n, size_t(std::max(threads, 1))));
    if (threads <= 1) {
        for (size_t i = 0; i < n; ++i)
            body(i);
        return;
    }
    std::exception_ptr failure;
#ifdef _OPENMP
#pragma omp parallel for num_threads(threads) schedule(dynamic, 1)
#endif
    for (size_t i = 0; i < n; ++i) {
        try {
            body(i);
        } catch (...) {
#ifdef _OPENMP
#pragma omp critical(MrtForEachOperandFailure)
#endif
            if (!failure)
                failure = std::current_exception();
        }
    }
    if (failure)
        std::rethrow_exception(failure);
}
