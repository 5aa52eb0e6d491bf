/*
 * Loads entries in the background, one task each, and posts a record when a task ends. The map
 * m_done, guarded by m_mutex, holds false for a scheduled entry and true for a finished one.
 */
#include "ui/machines/MachineLoader.h"

#include <mutex>

namespace machines_ui {

MachineLoader::MachineLoader(Load load, Post post, Executor executor)
    : m_load(std::move(load)), m_post(std::move(post)), m_executor(std::move(executor))
{
}

MachineLoader::~MachineLoader() { CancelAndWait(); }

bool MachineLoader::Schedule(const void* entry)
{
    {
        std::unique_lock lock(m_mutex);
        // Finished entries stay in the map, so a loader takes each entry only once, even after a
        // failed load.
        if (!m_done.emplace(entry, false).second)
            return false;
    }
    // The task keeps a pointer to this loader, which must outlive it.
    auto task = [this, entry](std::stop_token stop) { Run(entry, stop); };
    if (m_executor)
        m_executor(std::move(task));
    else
        m_threads.emplace_back(std::move(task));
    return true;
}

void MachineLoader::Run(const void* entry, std::stop_token stop)
{
    auto record = std::make_unique<LoaderRecord>();
    record->entry = entry;
    try {
        if (!stop.stop_requested())
            m_load(entry);
    } catch (...) {
        // An exception leaving a thread would end the process, so it travels in the record
        // instead.
        record->error = std::current_exception();
    }
    {
        std::unique_lock lock(m_mutex);
        // Marked before posting, so the receiver already finds IsDone true.
        m_done[entry] = true;
    }
    if (!stop.stop_requested())
        m_post(std::move(record));
}

bool MachineLoader::IsDone(const void* entry) const
{
    std::shared_lock lock(m_mutex);
    const auto it = m_done.find(entry);
    return it != m_done.end() && it->second;
}

bool MachineLoader::IsScheduled(const void* entry) const
{
    std::shared_lock lock(m_mutex);
    return m_done.count(entry) != 0;
}

int MachineLoader::PendingCount() const
{
    std::shared_lock lock(m_mutex);
    int count = 0;
    for (const auto& [entry, done] : m_done)
        count += done ? 0 : 1;
    return count;
}

void MachineLoader::CancelAndWait()
{
    // All threads are asked to stop before the first join, so they wind down together.
    for (auto& thread : m_threads)
        thread.request_stop();
    for (auto& thread : m_threads) {
        if (thread.joinable())
            thread.join();
    }
    m_threads.clear();
}

} // namespace machines_ui
