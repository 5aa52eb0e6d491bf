#include "platform/win/system/GlobalMemory.h"

#include <cstring>
#include <mutex>
#include <new>
#include <unordered_map>

#include "platform/win/Errors.h"

namespace {

struct Block {
    unsigned char* bytes;
    SIZE_T size;
    unsigned locks;
};

std::mutex& Lock()
{
    static std::mutex lock;
    return lock;
}

std::unordered_map<HGLOBAL, Block>& Blocks()
{
    static auto* blocks = new std::unordered_map<HGLOBAL, Block>;
    return *blocks;
}

// Failures a test asked for, per thread so that other threads' blocks are not hit.
thread_local unsigned t_failAllocs = 0;
thread_local unsigned t_failLocks = 0;

} // namespace

namespace hvn::win {

void FailNextGlobalAllocs(unsigned count)
{
    t_failAllocs = count;
}

void FailNextGlobalLocks(unsigned count)
{
    t_failLocks = count;
}

} // namespace hvn::win

extern "C" {

HGLOBAL GlobalAlloc(UINT flags, SIZE_T bytes)
{
    if (t_failAllocs > 0) {
        --t_failAllocs;
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    auto* data = new (std::nothrow) unsigned char[bytes ? bytes : 1];
    if (!data) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    if (flags & GMEM_ZEROINIT)
        std::memset(data, 0, bytes ? bytes : 1);
    std::lock_guard<std::mutex> guard(Lock());
    HGLOBAL handle = static_cast<HGLOBAL>(data);
    Blocks()[handle] = Block{data, bytes, 0};
    return handle;
}

LPVOID GlobalLock(HGLOBAL block)
{
    if (t_failLocks > 0) {
        --t_failLocks;
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    std::lock_guard<std::mutex> guard(Lock());
    auto it = Blocks().find(block);
    if (it == Blocks().end()) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    ++it->second.locks;
    return it->second.bytes;
}

BOOL GlobalUnlock(HGLOBAL block)
{
    std::lock_guard<std::mutex> guard(Lock());
    auto it = Blocks().find(block);
    if (it == Blocks().end() || it->second.locks == 0) {
        SetLastError(it == Blocks().end() ? ERROR_INVALID_HANDLE : ERROR_SUCCESS);
        return FALSE;
    }
    return --it->second.locks > 0;
}

SIZE_T GlobalSize(HGLOBAL block)
{
    std::lock_guard<std::mutex> guard(Lock());
    auto it = Blocks().find(block);
    return it == Blocks().end() ? 0 : it->second.size;
}

HGLOBAL GlobalFree(HGLOBAL block)
{
    std::lock_guard<std::mutex> guard(Lock());
    auto it = Blocks().find(block);
    if (it == Blocks().end()) {
        SetLastError(ERROR_INVALID_HANDLE);
        return block;
    }
    delete[] it->second.bytes;
    Blocks().erase(it);
    return nullptr;
}

HLOCAL LocalAlloc(UINT flags, SIZE_T bytes)
{
    return GlobalAlloc(flags, bytes);
}

HLOCAL LocalFree(HLOCAL block)
{
    return block ? GlobalFree(block) : nullptr;
}

} // extern "C"
