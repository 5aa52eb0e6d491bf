#pragma once
// The counters behind progress values: changed atomically by any thread.
#include <atomic>
#include <cstdint>

#include <boost/thread/mutex.hpp>

#include "common/CommonExport.h"

namespace Private {

class AtomicValue32 {
public:
    using value_type = uint32_t;

    uint32_t Increment() { return m_value.fetch_add(1, std::memory_order_acq_rel) + 1u; }
    // The low 32 bits of the amount; wraps modulo 2^32.
    uint32_t Add(uint64_t amount)
    {
        const uint32_t a = static_cast<uint32_t>(amount);
        return m_value.fetch_add(a, std::memory_order_acq_rel) + a;
    }
    // One attempt, against the value read just before; false when another thread won.
    bool TrySet(uint64_t value)
    {
        uint32_t expected = m_value.load(std::memory_order_relaxed);
        return m_value.compare_exchange_strong(expected, static_cast<uint32_t>(value), std::memory_order_acq_rel);
    }
    uint32_t Load() const { return m_value.load(std::memory_order_acquire); }

private:
    std::atomic<uint32_t> m_value{0};
};

// Lock-free on the processor's 8-byte compare-and-exchange.
class AtomicValue64Fast {
public:
    using value_type = uint64_t;

    uint64_t Increment() { return m_value.fetch_add(1, std::memory_order_acq_rel) + 1u; }
    uint64_t Add(uint64_t amount) { return m_value.fetch_add(amount, std::memory_order_acq_rel) + amount; }
    bool TrySet(uint64_t value)
    {
        uint64_t expected = m_value.load(std::memory_order_relaxed);
        return m_value.compare_exchange_strong(expected, value, std::memory_order_acq_rel);
    }
    uint64_t Load() const { return m_value.load(std::memory_order_acquire); }

private:
    static_assert(std::atomic<uint64_t>::is_always_lock_free);
    alignas(8) std::atomic<uint64_t> m_value{0};
};

// The fallback: a value behind a mutex. TrySet never waits.
class AtomicValue64Slow {
public:
    using value_type = uint64_t;

    uint64_t Increment() { return Add(1); }
    uint64_t Add(uint64_t amount)
    {
        boost::mutex::scoped_lock lock(m_mutex);
        m_value += amount;
        return m_value;
    }
    bool TrySet(uint64_t value)
    {
        boost::mutex::scoped_try_lock lock(m_mutex);
        if (!lock.owns_lock())
            return false;
        m_value = value;
        return true;
    }
    uint64_t Load() { return Add(0); }

protected:
    uint64_t m_value = 0;
    boost::mutex m_mutex;
};

// Settled once while the library loads; read when a connection is created.
HVN_COMMON_API extern bool atomicValue64FastSupported;

// The processor check: true only for the three vendors whose processors report the 8-byte
// compare-and-exchange (bit 8 of EDX of CPUID leaf 1).
HVN_COMMON_API bool IsAtomicValue64FastProcessor(const char vendor[12], uint32_t leaf1Edx);
// Runs the check on this processor and sets atomicValue64FastSupported.
HVN_COMMON_API void DetectAtomicValue64Fast();

} // namespace Private
