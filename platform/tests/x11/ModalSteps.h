#pragma once
// Steps a person takes on a screen while a modal loop runs, each once its screen is ready,
// driven by a timer on a window of the test. A step that never gets ready ends the dialog of
// the given title after 15 seconds, so a fault cannot hang the test. Header-only.
#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "platform/win/dialogs/Dialog.h"
#include "platform/win/window/Window.h"

namespace x11_test {

struct ModalSteps {
    struct Step {
        std::function<bool()> ready;
        std::function<void()> act;
    };
    explicit ModalSteps(std::wstring dialogTitle) : title(std::move(dialogTitle)) {}
    HWND Dialog() const { return ::FindWindowW(nullptr, title.c_str()); }
    void Then(std::function<bool()> ready, std::function<void()> act) { steps.push_back({std::move(ready), std::move(act)}); }

    void Tick()
    {
        if (next >= steps.size())
            return;
        if (std::chrono::steady_clock::now() > deadline) {
            stuck = true;
            next = steps.size();
            if (HWND d = Dialog())
                ::EndDialog(d, IDCANCEL);
            return;
        }
        if (steps[next].ready())
            steps[next++].act();
    }

    // Ticks every 20 ms on `owner` until the scope ends.
    class Running {
    public:
        Running(ModalSteps& steps, HWND owner) : m_owner(owner)
        {
            Current() = &steps;
            m_timer = ::SetTimer(owner, 93, 20, &OnTimer);
        }
        ~Running()
        {
            ::KillTimer(m_owner, m_timer);
            Current() = nullptr;
        }
        Running(const Running&) = delete;
        Running& operator=(const Running&) = delete;

    private:
        static ModalSteps*& Current()
        {
            static ModalSteps* current = nullptr;
            return current;
        }
        static void OnTimer(HWND, UINT, UINT_PTR, DWORD)
        {
            if (ModalSteps* steps = Current())
                steps->Tick();
        }
        HWND m_owner;
        UINT_PTR m_timer = 0;
    };

    std::wstring title;
    std::vector<Step> steps;
    size_t next = 0;
    bool stuck = false;
    std::chrono::steady_clock::time_point deadline = std::chrono::steady_clock::now() + std::chrono::seconds(15);
};

} // namespace x11_test
