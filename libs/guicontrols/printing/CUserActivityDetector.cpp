#include "guicontrols/printing/CUserActivityDetector.h"

#include <atomic>

#include "platform/win/system/Clock.h"
#include "platform/win/system/SystemFacts.h"
#include "platform/win/window/QueueStatus.h"
#include "platform/win/window/Window.h"

namespace {

// 2 until asked, then 1 on Windows NT 4.0 and 0 elsewhere; stays 2 when the version
// cannot be read.
std::atomic<int> g_system{2};

bool Waiting(UINT first, UINT last)
{
    MSG msg;
    return ::PeekMessageW(&msg, nullptr, first, last, PM_NOREMOVE) != FALSE;
}

} // namespace

bool CUserActivityDetector::Poll() const
{
    // Unsigned 32-bit ticks: the difference stays right across the wrap.
    const uint32_t now = ::GetTickCount();
    if (now - m_lastCheck < m_interval)
        return false;
    m_lastCheck = now;
    if (g_system == 2) {
        OSVERSIONINFOW info{};
        info.dwOSVersionInfoSize = sizeof(info);
        if (::GetVersionExW(&info))
            g_system = info.dwPlatformId == VER_PLATFORM_WIN32_NT && info.dwMajorVersion == 4 ? 1 : 0;
    }
    if (m_includeMouseMoves && g_system != 1) {
        MSG msg;
        return ::PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE | PM_QS_INPUT) != FALSE;
    }
    const UINT firstMouse = m_includeMouseMoves ? 0x200 : 0x201, lastMouse = m_includeMouseMoves ? 0x20D : 0x206;
    return Waiting(firstMouse, lastMouse) || Waiting(0x100, 0x108) || Waiting(0xA1, 0xA9);
}
