#pragma once
// A lock for short sections under heavy contention: a waiting thread spins a while before it
// yields, instead of sleeping and being woken, which costs more than such a section. It is
// BasicLockable (std::lock_guard takes it).
#include <atomic>
#include <thread>

class MSpinLock {
public:
    void lock()
    {
        for (unsigned spins = 0; m_held.exchange(true, std::memory_order_acquire);) {
            while (m_held.load(std::memory_order_relaxed)) {
                if (++spins < 4096) {
#if defined(__x86_64__) || defined(__i386__)
                    __builtin_ia32_pause();
#endif
                } else {
                    std::this_thread::yield();
                }
            }
        }
    }
    void unlock() { m_held.store(false, std::memory_order_release); }

private:
    std::atomic<bool> m_held{false};
};
