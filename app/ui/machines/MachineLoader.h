#pragma once
// Loads the machine definitions of printer entries in the background, one task per entry.
// Workers never touch a window: each finished task hands a record to `post`, which the
// dialog turns into a message its own thread handles and frees.
#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <shared_mutex>
#include <stop_token>
#include <thread>
#include <vector>

namespace machines_ui {

// The message a worker posts: wParam is unused, lParam a LoaderRecord* the receiver owns.
constexpr unsigned kMessageMachineLoaded = 0x9000;

struct LoaderRecord {
    const void* entry = nullptr;
    // Set when the load failed; a CorvanException or whatever else the load threw.
    std::exception_ptr error;
};

class MachineLoader {
public:
    // Runs a task; the default starts a thread per task, tests run them where they stand.
    using Executor = std::function<void(std::function<void(std::stop_token)>)>;
    using Load = std::function<void(const void* entry)>;
    using Post = std::function<void(std::unique_ptr<LoaderRecord>)>;

    MachineLoader(Load load, Post post, Executor executor = {});
    // Cancels and waits.
    ~MachineLoader();
    MachineLoader(const MachineLoader&) = delete;
    MachineLoader& operator=(const MachineLoader&) = delete;

    // Nothing for an entry scheduled before; true when a task was started.
    bool Schedule(const void* entry);
    bool IsDone(const void* entry) const;
    bool IsScheduled(const void* entry) const;
    int PendingCount() const;
    // Asks the running tasks to stop and waits for all of them. A task stopped before it
    // posts still marks its entry done.
    void CancelAndWait();

private:
    void Run(const void* entry, std::stop_token stop);

    Load m_load;
    Post m_post;
    Executor m_executor;
    mutable std::shared_mutex m_mutex;
    std::map<const void*, bool> m_done;
    std::vector<std::jthread> m_threads;
};

} // namespace machines_ui
