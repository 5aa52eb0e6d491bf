/*
 * Splits numbered parts among the caller and pooled threads through one atomic counter.
 * MrtRunParts builds a Job on its own stack and Team::Run queues a pointer to it, works as slot 0,
 * then withdraws the job and waits for its helpers to leave. Queue, slot and helper counts change
 * only under the team's lock, while parts are claimed without it.
 */
#include "kernel/boolean/sweep/MrtOperandThreads.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

namespace {

struct Job {
    const std::function<void(size_t, int)>* body = nullptr;
    size_t parts = 0;
    int slots = 1;
    std::atomic<size_t> next{0};
    std::atomic<bool> failed{false};
    std::mutex failureLock;
    std::exception_ptr failure;
    // Guarded by the team's lock: slots handed out (the caller holds 0) and helpers still in.
    int taken = 1;
    int inside = 0;

    void Work(int slot)
    {
        for (;;) {
            // Relaxed order is enough: the atomic increment alone makes each part number unique,
            // and the helpers' results reach the caller through the team's lock.
            const size_t part = next.fetch_add(1, std::memory_order_relaxed);
            if (part >= parts)
                return;
            // Skipped parts still advance the counter, so it reaches `parts` and the job ends.
            if (failed.load(std::memory_order_relaxed))
                continue;
            try {
                (*body)(part, slot);
            } catch (...) {
                std::lock_guard<std::mutex> lock(failureLock);
                if (!failure)
                    failure = std::current_exception();
                failed.store(true, std::memory_order_relaxed);
            }
        }
    }
};

class Team {
public:
    ~Team()
    {
        {
            std::lock_guard<std::mutex> lock(m_lock);
            m_quit = true;
        }
        m_wake.notify_all();
        for (std::thread& t : m_helpers)
            t.join();
    }

    void Run(Job& job)
    {
        {
            std::lock_guard<std::mutex> lock(m_lock);
            // The team only grows: a job of 4 slots needs 3 helpers, and a later job of 2 starts
            // none.
            while (m_helpers.size() + 1 < size_t(job.slots))
                m_helpers.emplace_back([this] { Serve(); });
            m_jobs.push_back(&job);
        }
        m_wake.notify_all();
        job.Work(0);
        // The lock is held from the withdrawal until the wait, so no helper can enter in between
        // and use the job after its caller's stack frame is gone.
        std::unique_lock<std::mutex> lock(m_lock);
        // No helper joins once the parts are gone; those inside finish their last part.
        Withdraw(job);
        m_left.wait(lock, [&job] { return job.inside == 0; });
    }

private:
    void Withdraw(Job& job)
    {
        // The job may already be gone, since a helper withdraws it when its slots or parts run
        // out.
        const auto at = std::find(m_jobs.begin(), m_jobs.end(), &job);
        if (at != m_jobs.end())
            m_jobs.erase(at);
    }

    void Serve()
    {
        std::unique_lock<std::mutex> lock(m_lock);
        for (;;) {
            m_wake.wait(lock, [this] { return m_quit || !m_jobs.empty(); });
            if (m_quit)
                return;
            Job& job = *m_jobs.front();
            if (job.next.load(std::memory_order_relaxed) >= job.parts || job.taken >= job.slots) {
                Withdraw(job);
                continue;
            }
            // `taken` never falls, so a slot is not reused within a job. With 4 slots, helpers get
            // 1, 2 and 3, and the last one withdraws the job.
            const int slot = job.taken++;
            if (job.taken >= job.slots)
                Withdraw(job);
            ++job.inside;
            lock.unlock();
            job.Work(slot);
            lock.lock();
            // The job must not be touched after this: its caller may return once the lock is
            // released.
            if (--job.inside == 0)
                m_left.notify_all();
        }
    }

    std::mutex m_lock;
    std::condition_variable m_wake;
    std::condition_variable m_left;
    std::deque<Job*> m_jobs;
    std::vector<std::thread> m_helpers;
    bool m_quit = false;
};

Team& TheTeam()
{
    static Team team;
    return team;
}

} // namespace

void MrtRunParts(size_t parts, int threads, const std::function<void(size_t, int)>& body)
{
    // 3 parts on 8 threads give 3 slots; 0 parts give 0 and the loop below runs nothing.
    threads = int(std::min<size_t>(parts, size_t(std::max(threads, 1))));
    if (threads <= 1) {
        for (size_t i = 0; i < parts; ++i)
            body(i, 0);
        return;
    }
    Job job;
    job.body = &body;
    job.parts = parts;
    job.slots = threads;
    TheTeam().Run(job);
    if (job.failure)
        std::rethrow_exception(job.failure);
}

void MrtForEachOperand(size_t n, int threads, const std::function<void(size_t)>& body)
{
    MrtRunParts(n, threads, [&body](size_t i, int) { body(i); });
}

PartsRunner MrtTeamRunner(int threads)
{
    return [threads](size_t parts, const std::function<void(size_t)>& body) {
        MrtRunParts(parts, threads, [&body](size_t part, int) { body(part); });
    };
}
