/*
 * Recognises its calculator by window class and title and not by process. Activate starts the
 * program and gives the new window the title; IsActive finds it by that title and caches the
 * handle, and Deactivate and Toggle work through IsActive.
 */
#include "guicontrols/buttons/CWindowsCalculator.h"

#include <algorithm>
#include <memory>
#include <vector>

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
    // A cached handle goes stale when the user closes the window, so it is tested before use and
    // otherwise searched anew.
    if (m_window && IsWindow(m_window))
        return true;
    m_window = FindWindowW(CalculatorClass, CalculatorTitle);
    return m_window != nullptr;
}

bool CWindowsCalculator::Deactivate()
{
    if (!IsActive())
        return false;
    // Posted, not sent: the call does not wait for the window to close.
    PostMessageW(m_window, WM_CLOSE, 0, 0);
    m_window = nullptr;
    return true;
}

bool CWindowsCalculator::Toggle() { return IsActive() ? Deactivate() : Activate(); }

namespace {

std::vector<HWND> CalculatorWindows()
{
    std::vector<HWND> windows;
    for (HWND w = FindWindowExW(nullptr, nullptr, CalculatorClass, nullptr); w;
         w = FindWindowExW(nullptr, w, CalculatorClass, nullptr))
        windows.push_back(w);
    return windows;
}

// A calculator window that was not there before: one the user opened is never taken.
HWND NewCalculatorWindow(const std::vector<HWND>& before)
{
    for (HWND w : CalculatorWindows())
        if (std::find(before.begin(), before.end(), w) == before.end())
            return w;
    return nullptr;
}

} // namespace

bool CWindowsCalculator::Activate()
{
    // Taken before the start, since the new window is told apart by being absent from this list.
    const std::vector<HWND> before = CalculatorWindows();
    std::shared_ptr<hvn::win::IProcess> process;
    if (!hvn::win::StartProgram(L"calc.exe", {}, L"", &process, SW_HIDE))
        return false;
    HWND window = nullptr;
    for (int poll = 0; poll < 20 && !window; ++poll) {
        Sleep(50);
        window = NewCalculatorWindow(before);
    }
    if (!window) {
        // Left running it could never be found again, so neither closed: end it here.
        if (process)
            process->Terminate(1);
        return false;
    }
    // The title is what IsActive looks for; m_window is left for it to fill.
    SetWindowTextW(window, CalculatorTitle);
    SetWindowPos(window, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_SHOWWINDOW | SWP_FRAMECHANGED);
    return true;
}
