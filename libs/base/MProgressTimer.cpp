#include "base/logging/MProgressTimer.h"

#include "base/logging/MLogManager.h"
#include "platform/win/system/Clock.h"
#include "platform/win/Format.h"

MProgressTimer::MProgressTimer(const bool& enabled) : m_start(GetTickCount()), m_enabled(enabled) {}

double MProgressTimer::_Seconds() const
{
    // Unsigned difference: right across the wrap of the 32-bit count.
    return static_cast<uint32_t>(GetTickCount() - m_start) / 1000.0;
}

void MProgressTimer::_Log(const std::wstring& line)
{
    MLogPlugIn& plugIn = MLogManager::GetPlugIn();
    if (plugIn.CanInfoFile() || plugIn.CanInfoStd() || plugIn.CanInfoWnd())
        plugIn.Info(line.c_str());
}

void MProgressTimer::StepStarted(const std::wstring& name)
{
    if (!m_enabled)
        return;
    _Log(hvn::win::FormatW(L"Started %s, t = %f.", name.c_str(), _Seconds()));
}

void MProgressTimer::StepComplete(const std::wstring& name)
{
    if (!m_enabled)
        return;
    const double t = _Seconds();
    _Log(hvn::win::FormatW(L"Done %s in %f s.", name.c_str(), t - m_lastStep));
    m_lastStep = t;
}

void MProgressTimer::Complete(const std::wstring& name)
{
    if (!m_enabled)
        return;
    _Log(hvn::win::FormatW(L"Done %s in %f s.", name.c_str(), _Seconds()));
}
