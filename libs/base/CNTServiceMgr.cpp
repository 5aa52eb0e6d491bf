#include "base/system/CNTServiceMgr.h"

#include <string>

#include "platform/win/system/Clock.h"
#include "platform/win/Errors.h"
#include "platform/win/window/Window.h"

namespace {

DWORD Elapsed(DWORD start, DWORD now)
{
    return now >= start ? now - start : start - now;
}

void PumpWaitingMessages()
{
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
}

} // namespace

CNTServiceMgr::CNTServiceMgr(const wchar_t* serviceName, DWORD access) : m_serviceName(serviceName)
{
    m_manager = OpenSCManagerW(nullptr, SERVICES_ACTIVE_DATABASEW, access);
    if (!m_manager)
        _StoreError();
}

CNTServiceMgr::~CNTServiceMgr()
{
    if (m_manager)
        CloseServiceHandle(m_manager);
}

void CNTServiceMgr::_StoreError()
{
    m_lastError = ::GetLastError();
}

SC_HANDLE CNTServiceMgr::_OpenService(DWORD access)
{
    if (!m_manager)
        return nullptr;
    SC_HANDLE service = OpenServiceW(m_manager, m_serviceName, access);
    _StoreError();
    return service;
}

int CNTServiceMgr::IsInstalled()
{
    SC_HANDLE service = _OpenService(GENERIC_READ);
    if (service) {
        CloseServiceHandle(service);
        m_lastError = 0;
        return 1;
    }
    return m_lastError == static_cast<DWORD>(ERROR_SERVICE_DOES_NOT_EXIST) ? 0 : 1;
}

int CNTServiceMgr::IsInstalledAndRunning()
{
    SC_HANDLE service = _OpenService(GENERIC_READ);
    if (!service)
        return 0;
    SERVICE_STATUS status{};
    const BOOL ok = QueryServiceStatus(service, &status);
    _StoreError();
    CloseServiceHandle(service);
    return ok && status.dwCurrentState == SERVICE_RUNNING;
}

int CNTServiceMgr::RegisterService(const wchar_t* binaryPath, const wchar_t* displayName, int autoStart,
                                   int interactive, const wchar_t* dependencies, wchar_t* description)
{
    if (!m_manager)
        return 0;
    std::wstring path = binaryPath ? binaryPath : L"";
    // The manager splits an unquoted path at its first blank and may start another program.
    if (path.find(L' ') != std::wstring::npos && path.front() != L'"')
        path = L"\"" + path + L"\"";
    SC_HANDLE service = CreateServiceW(
        m_manager, m_serviceName, displayName, SERVICE_ALL_ACCESS,
        interactive ? (SERVICE_WIN32_OWN_PROCESS | SERVICE_INTERACTIVE_PROCESS) : SERVICE_WIN32_OWN_PROCESS,
        autoStart ? SERVICE_AUTO_START : SERVICE_DEMAND_START, SERVICE_ERROR_NORMAL, path.c_str(), nullptr, nullptr,
        dependencies, nullptr, nullptr);
    _StoreError();
    if (!service)
        return 0;
    if (description) {
        SERVICE_DESCRIPTIONW info{description};
        ChangeServiceConfig2W(service, SERVICE_CONFIG_DESCRIPTION, &info);
    }
    CloseServiceHandle(service);
    return 1;
}

int CNTServiceMgr::StartServiceW(bool wait)
{
    SC_HANDLE service = _OpenService(SERVICE_START | SERVICE_QUERY_STATUS);
    if (!service)
        return 0;
    BOOL ok = ::StartServiceW(service, 0, nullptr);
    _StoreError();
    if (ok && wait) {
        const DWORD start = GetTickCount();
        SERVICE_STATUS status{};
        while (QueryServiceStatus(service, &status) && status.dwCurrentState == SERVICE_START_PENDING) {
            if (Elapsed(start, GetTickCount()) > START_TIMEOUT_MS) {
                m_lastError = ERROR_TIMEOUT;
                ok = FALSE;
                break;
            }
            hvn::win::PauseForService(POLL_PAUSE_MS);
        }
    }
    CloseServiceHandle(service);
    return ok;
}

int CNTServiceMgr::StopService()
{
    SC_HANDLE service = _OpenService(SERVICE_STOP | SERVICE_QUERY_STATUS);
    if (!service)
        return 0;
    const int ok = _StopService(service);
    CloseServiceHandle(service);
    return ok;
}

int CNTServiceMgr::UnregisterService()
{
    SC_HANDLE service = _OpenService(DELETE_ACCESS | SERVICE_STOP | SERVICE_QUERY_STATUS);
    if (!service)
        return 1; // nothing to remove
    int ok = _StopService(service);
    if (ok) {
        ok = DeleteService(service);
        _StoreError();
    }
    CloseServiceHandle(service);
    return ok;
}

int CNTServiceMgr::_StopService(SC_HANDLE service)
{
    SERVICE_STATUS status{};
    if (!ControlService(service, SERVICE_CONTROL_STOP, &status)) {
        _StoreError();
        return m_lastError == static_cast<DWORD>(ERROR_SERVICE_NOT_ACTIVE);
    }
    const DWORD start = GetTickCount();
    for (;;) {
        PumpWaitingMessages();
        if (Elapsed(start, GetTickCount()) > STOP_TIMEOUT_MS) {
            m_lastError = ERROR_TIMEOUT;
            return 0;
        }
        if (!QueryServiceStatus(service, &status)) {
            _StoreError();
            return 0;
        }
        if (status.dwCurrentState == SERVICE_STOPPED) {
            m_lastError = 0;
            return 1;
        }
        hvn::win::PauseForService(POLL_PAUSE_MS);
    }
}

CServiceStatus::CServiceStatus()
{
    m_status = SERVICE_STATUS{};
    m_status.dwServiceType = SERVICE_WIN32_OWN_PROCESS;
    m_status.dwCurrentState = SERVICE_STOPPED;
}

CServiceStatus::~CServiceStatus() = default;

void CServiceStatus::UpdateControlsAcceptedOnRun(DWORD mask, BOOL enable)
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    if (enable)
        m_controlsAcceptedOnRun |= mask;
    else
        m_controlsAcceptedOnRun &= ~mask;
}

BOOL CServiceStatus::ReportStatusToSCMgr(DWORD state, DWORD waitHint, DWORD exitCode)
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    m_status.dwServiceSpecificExitCode = 0;
    m_status.dwControlsAccepted = state == SERVICE_START_PENDING ? 0 : m_controlsAcceptedOnRun;
    m_status.dwCurrentState = state;
    m_status.dwWin32ExitCode = exitCode;
    m_status.dwWaitHint = waitHint;
    if (state == SERVICE_RUNNING || state == SERVICE_STOPPED)
        m_status.dwCheckPoint = 0;
    else
        m_status.dwCheckPoint = m_nextCheckPoint++;
    if (!m_handle)
        return 0;
    return SetServiceStatus(m_handle, &m_status);
}
