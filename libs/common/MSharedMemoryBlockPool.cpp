#include "common/memory/MSharedMemoryBlockPool.h"

#include <mutex>
#include <new>

namespace {
std::mutex g_poolLock;
}

MSharedMemoryBlockPool::~MSharedMemoryBlockPool() { ReleaseMemory(); }

void* MSharedMemoryBlockPool::Allocate()
{
    {
        std::lock_guard lock(g_poolLock);
        if (MSharedMemoryBlock* block = m_free) {
            m_free = block->next;
            return block;
        }
    }
    return new char[BLOCK_SIZE]();
}

bool MSharedMemoryBlockPool::DeAllocate(void* block)
{
    if (block == nullptr)
        return true;
    auto* b = static_cast<MSharedMemoryBlock*>(block);
    std::lock_guard lock(g_poolLock);
    b->next = m_free;
    m_free = b;
    return true;
}

bool MSharedMemoryBlockPool::DeAllocateBlock(MSharedMemoryBlock* first, MSharedMemoryBlock* last)
{
    if (first == nullptr || last == nullptr)
        return true;
    std::lock_guard lock(g_poolLock);
    last->next = m_free;
    m_free = first;
    return true;
}

void MSharedMemoryBlockPool::ReleaseMemory()
{
    MSharedMemoryBlock* list = nullptr;
    {
        std::lock_guard lock(g_poolLock);
        list = m_free;
        m_free = nullptr;
    }
    while (list != nullptr) {
        MSharedMemoryBlock* next = list->next;
        delete[] reinterpret_cast<char*>(list);
        list = next;
    }
}

MSharedMemoryBlockPool& MMemoryPool::GetGlobalSharedMemoryBlockPool()
{
    static MSharedMemoryBlockPool pool;
    return pool;
}
