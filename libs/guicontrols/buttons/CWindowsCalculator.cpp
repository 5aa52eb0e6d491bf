#include "guicontrols/buttons/CWindowsCalculator.h"

#include <memory>

#include "platform/win/system/Clock.h"
#include "platform/win/system/Process.h"
#include "platform/win/window/Window.h"

namespace {

const wchar_t CalculatorClass[] = L"SciCalc";
const wchar_t CalculatorTitle[] = L"Calculator!";

} // namespace

CWindowsCalculator::~CWindowsCalculator() { Deactivate(); }

bool CWindowsCalculator::IsActive()
{
    if (m_window && IsWindow(m_window))
        return true;
    m_window = FindWindowW(CalculatorClass, CalculatorTitle);
    return m_window != nullptr;
}

bool CWindowsCalculator::Deactivate()
{
    if (!IsActive())
        return false;
    PostMessageW(m_window, WM_CLOSE, 0, 0);
    m_window = nullptr;
    return true;
}

bool CWindowsCalculator::Toggle() { return IsActive() ? Deactivate() : Activate(); }

bool CWindowsCalculator::Activate()
{
    std::shared_ptr<hvn::win::IProcess> process;
    if (!hvn::win::StartProgram(L"calc.exe", {}, L"", &process, SW_HIDE))
        return false;
    HWND window = nullptr;
    for (int poll = 0; poll < 20 && !window; ++poll) {
        Sleep(50);
        window = FindWindowW(CalculatorClass, nullptr);
    }
    if (!window) {
        // Left running it could never be found again, so neither closed: end it here.
        if (process)
            process->Terminate(1);
        return false;
    }
    SetWindowTextW(window, CalculatorTitle);
    SetWindowPos(window, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_SHOWWINDOW | SWP_FRAMECHANGED);
    return true;
}
