#pragma once
// Installing, starting, stopping, querying and removing a Windows service (CNTServiceMgr,
// from a controlling program), and reporting a service's state (CServiceStatus, inside
// the service). Both are synchronous; failures show as false results and the last error.
#include <mutex>

#include "base/BaseExport.h"
#include "platform/win/shell/ServiceManager.h"
#include "platform/win/Types.h"

class HVN_BASE_API CNTServiceMgr {
public:
    // Longest wait for a stop, and for a start with `wait`.
    static constexpr DWORD STOP_TIMEOUT_MS = 10000;
    static constexpr DWORD START_TIMEOUT_MS = 30000;
    static constexpr DWORD POLL_PAUSE_MS = 100;

    // The name is not copied: the caller keeps it alive.
    CNTServiceMgr(const wchar_t* serviceName, DWORD access);
    // One owner per manager handle.
    CNTServiceMgr(const CNTServiceMgr&) = delete;
    CNTServiceMgr& operator=(const CNTServiceMgr&) = delete;
    virtual ~CNTServiceMgr();

    bool operator!() const { return m_manager == nullptr; }
    DWORD GetLastError() const { return m_lastError; }

    // False only when the service certainly does not exist (1060).
    int IsInstalled();
    int IsInstalledAndRunning();
    // A binary path with blanks is quoted unless it already is.
    int RegisterService(const wchar_t* binaryPath, const wchar_t* displayName, int autoStart, int interactive,
                        const wchar_t* dependencies, wchar_t* description);
    // With wait: polls (with pauses) while the start is pending, at most START_TIMEOUT_MS,
    // then fails with 1460.
    int StartServiceW(bool wait);
    int StopService();
    // Succeeds when there is nothing to remove; a service that does not stop stays.
    int UnregisterService();

protected:
    SC_HANDLE _OpenService(DWORD access);
    int _StopService(SC_HANDLE service);
    void _StoreError();

    SC_HANDLE m_manager = nullptr;
    const wchar_t* m_serviceName;
    DWORD m_lastError = 0;
};

class HVN_BASE_API CServiceStatus {
public:
    CServiceStatus();
    CServiceStatus(const CServiceStatus&) = delete;
    CServiceStatus& operator=(const CServiceStatus&) = delete;
    virtual ~CServiceStatus();

    void Attach(SERVICE_STATUS_HANDLE handle) { m_handle = handle; }
    bool operator!() const { return m_handle == nullptr; }
    DWORD GetCurrentState() const { return m_status.dwCurrentState; }
    void UpdateControlsAcceptedOnRun(DWORD mask, BOOL enable);
    // The result of the system's call, 0 without a handle.
    BOOL ReportStatusToSCMgr(DWORD state, DWORD waitHint, DWORD exitCode);
    const SERVICE_STATUS& GetStatus() const { return m_status; }

private:
    SERVICE_STATUS m_status;
    SERVICE_STATUS_HANDLE m_handle = nullptr;
    DWORD m_nextCheckPoint = 1;
    std::recursive_mutex m_lock;
    DWORD m_controlsAcceptedOnRun = SERVICE_ACCEPT_STOP;
};
