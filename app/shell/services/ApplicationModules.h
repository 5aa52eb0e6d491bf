#pragma once
// The application object's modules as the main frame reaches them: the controller of the
// numbered build-preparation modules and the printer vendor's module with its numbered
// steps. What a module or step does is installed by the subsystem that owns it; until then
// running one does nothing but keep the state the frame's rules read.
#include <cstdint>
#include <functional>
#include <map>

#include "ui/mainframe/MainFrameHooks.h"

class ModuleController : public MainFrameHooks::IModuleController {
public:
    bool IsBusy() const override { return m_busy; }
    // Runs the module installed under the number; one run at a time.
    void RunModule(int32_t module) override;
    // An empty function removes the module.
    void SetModule(int32_t module, std::function<void()> run);

private:
    std::map<int32_t, std::function<void()>> m_modules;
    bool m_busy = false;
};

class CorvanKyvernModule : public MainFrameHooks::IVendorModule {
public:
    static constexpr int32_t kFirstStep = 2;
    static constexpr int32_t kLastStep = 9;

    // A step outside 2 to 9 is refused and the current step stays.
    void StartStep(int32_t step) override;
    int32_t GetCurrentStep() const override { return m_reader ? m_reader() : m_step; }
    // What starting a step does besides making it current.
    void SetStepRunner(std::function<void(int32_t)> runner) { m_runner = std::move(runner); }
    // Where the current step is read once something runs the steps (the page it shows).
    void SetStepReader(std::function<int32_t()> reader) { m_reader = std::move(reader); }

private:
    int32_t m_step = 0;
    std::function<void(int32_t)> m_runner;
    std::function<int32_t()> m_reader;
};
