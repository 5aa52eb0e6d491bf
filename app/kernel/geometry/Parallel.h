#pragma once
// How many processors the kernel's parallel operators plan for, and the flag by which an
// operator is asked to run in parallel. Operators pass their thread count to each parallel
// region (a num_threads clause) and change no process-wide OpenMP setting, so an operator
// never changes how another one runs; without OpenMP they run serially with the same results.

#include <cstddef>
#include <functional>

// Runs body(part) once for every part < parts, on whatever threads the caller keeps, and
// returns when all are done; each part touches only its own share. A caller with a thread
// team of its own hands one to a loop that would otherwise start OpenMP's threads, so that
// those threads do not spin, after the loop, on cores the team needs next.
using PartsRunner = std::function<void(size_t parts, const std::function<void(size_t part)>& body)>;

// The processors of the machine (OpenMP's count, else the standard library's); a count the
// system cannot tell is read as 1. Tests may fix it with ScopedProcessorCount. In a forked
// child it is 1, and every OpenMP loop there runs on the child's one thread.
int ProcessorCount();

// While alive, ProcessorCount answers `count` (0 or less: 1) on every thread. Scopes nest;
// each puts back what it found.
class ScopedProcessorCount {
public:
    explicit ScopedProcessorCount(int count);
    ~ScopedProcessorCount();
    ScopedProcessorCount(const ScopedProcessorCount&) = delete;
    ScopedProcessorCount& operator=(const ScopedProcessorCount&) = delete;

private:
    int m_saved;
};

// An operator that may run in parallel; the flag starts from the process-wide default.
class IParallel {
public:
    virtual ~IParallel() = default;

    bool IsParallel() const { return m_parallel; }
    void SetParallel(bool parallel) { m_parallel = parallel; }
    // The default of new operators: serial.
    static constexpr bool GetDefaultParallel() { return false; }

protected:
    IParallel() : m_parallel(GetDefaultParallel()) {}
    IParallel(const IParallel&) = default;
    IParallel& operator=(const IParallel&) = default;

    bool m_parallel;
};
