/*
 * Runs installed modules one at a time and passes accepted vendor steps to their runner.
 */
#include "shell/services/ApplicationModules.h"

void ModuleController::RunModule(int32_t module)
{
    auto it = m_modules.find(module);
    if (m_busy || it == m_modules.end())
        return;
    // A copy: the module may replace itself while it runs.
    std::function<void()> run = it->second;
    m_busy = true;
    // Its destructor clears the flag, so a module that throws does not leave the controller busy.
    struct Idle {
        bool& busy;
        ~Idle() { busy = false; }
    } idle{m_busy};
    run();
}

void ModuleController::SetModule(int32_t module, std::function<void()> run)
{
    if (run)
        m_modules[module] = std::move(run);
    else
        m_modules.erase(module);
}

void CorvanKyvernModule::StartStep(int32_t step)
{
    if (step < kFirstStep || step > kLastStep)
        return;
    // Stored first, so m_step is already current while the runner works.
    m_step = step;
    if (m_runner)
        m_runner(step);
}
