#pragma once
// Locking policies a class derives from to choose how its operations are serialised.
// Each policy has a Guard that holds its lock for a scope:
//     typename Locking::Guard guard(*this);
#include <mutex>

#include "common/CommonExport.h"

namespace StdBase {

// No lock: one thread at a time, or an owner that locks.
class NoLocking {
protected:
    struct Guard {
        explicit Guard(const NoLocking&) {}
    };
    void Lock() const {}
    void Unlock() const {}
};

// A recursive lock of the object's own. Copies get a lock of their own.
class LocalLocking {
public:
    LocalLocking() = default;
    LocalLocking(const LocalLocking&) {}
    LocalLocking& operator=(const LocalLocking&) { return *this; }

protected:
    class Guard {
    public:
        explicit Guard(const LocalLocking& owner) : m_lock(owner.m_mutex) {}

    private:
        std::lock_guard<std::recursive_mutex> m_lock;
    };
    void Lock() const { m_mutex.lock(); }
    void Unlock() const { m_mutex.unlock(); }
    std::recursive_mutex& GetLocalMutex() const { return m_mutex; }

private:
    mutable std::recursive_mutex m_mutex;
};

class HVN_COMMON_API _BaseLocking {
protected:
    // The one process-wide recursive mutex, created by the first call.
    static std::recursive_mutex& GetMutex();
};

// Every object of T serialises on the one global mutex.
template <class T>
class GlobalLocking : public _BaseLocking {
protected:
    class Guard {
    public:
        explicit Guard(const GlobalLocking&) : m_lock(GetMutex()) {}

    private:
        std::lock_guard<std::recursive_mutex> m_lock;
    };
    void Lock() const { GetMutex().lock(); }
    void Unlock() const { GetMutex().unlock(); }
};

} // namespace StdBase
