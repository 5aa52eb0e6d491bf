/*
 * Keeps one process-wide runner behind a mutex and passes label runs to it; setting, testing and
 * fetching it all take the same lock.
 */
#include "kernel/mesh/textures/MStlTextureOperatorCreateLabelStl.h"

#include <mutex>

namespace {

std::mutex& SlotLock()
{
    static std::mutex lock;
    return lock;
}

MStlTextureOperatorCreateLabelStl::Runner& Slot()
{
    static MStlTextureOperatorCreateLabelStl::Runner runner;
    return runner;
}

} // namespace

void MStlTextureOperatorCreateLabelStl::SetRunner(Runner runner)
{
    std::lock_guard<std::mutex> guard(SlotLock());
    Slot() = std::move(runner);
}

bool MStlTextureOperatorCreateLabelStl::HasRunner()
{
    std::lock_guard<std::mutex> guard(SlotLock());
    return bool(Slot());
}

bool MStlTextureOperatorCreateLabelStl::Run()
{
    Runner runner;
    {
        // Copied out so that the lock is free during the call; a runner that itself called
        // HasRunner would otherwise block on it.
        std::lock_guard<std::mutex> guard(SlotLock());
        runner = Slot();
    }
    if (!runner || !mesh)
        return false;
    return runner(*this);
}
