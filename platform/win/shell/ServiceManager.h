#pragma once
// The service control manager, kept in the process. Real system services are not
// managed: services live in an in-process database that tests and automation script
// (delays on the virtual clock, refusals, access denial), with the Win32 calls over it.
#include <string>
#include <vector>

#include "platform/win/Errors.h"
#include "platform/win/Export.h"
#include "platform/win/Types.h"

struct SC_HANDLE__;
using SC_HANDLE = SC_HANDLE__*;
struct SERVICE_STATUS_HANDLE__;
using SERVICE_STATUS_HANDLE = SERVICE_STATUS_HANDLE__*;

struct SERVICE_STATUS {
    DWORD dwServiceType;
    DWORD dwCurrentState;
    DWORD dwControlsAccepted;
    DWORD dwWin32ExitCode;
    DWORD dwServiceSpecificExitCode;
    DWORD dwCheckPoint;
    DWORD dwWaitHint;
};
static_assert(sizeof(SERVICE_STATUS) == 28);

struct SERVICE_DESCRIPTIONW {
    LPWSTR lpDescription;
};

#define SC_MANAGER_CONNECT 0x0001u
#define SC_MANAGER_CREATE_SERVICE 0x0002u
#define SC_MANAGER_ENUMERATE_SERVICE 0x0004u
#define SC_MANAGER_ALL_ACCESS 0xF003Fu
#define SERVICES_ACTIVE_DATABASEW L"ServicesActive"

#define SERVICE_QUERY_CONFIG 0x0001u
#define SERVICE_CHANGE_CONFIG 0x0002u
#define SERVICE_QUERY_STATUS 0x0004u
#define SERVICE_START 0x0010u
#define SERVICE_STOP 0x0020u
#define SERVICE_INTERROGATE 0x0080u
#define SERVICE_ALL_ACCESS 0xF01FFu
#define DELETE_ACCESS 0x10000u
#ifndef GENERIC_READ
#define GENERIC_READ 0x80000000u
#endif

#define SERVICE_WIN32_OWN_PROCESS 0x10u
#define SERVICE_INTERACTIVE_PROCESS 0x100u
#define SERVICE_AUTO_START 2u
#define SERVICE_DEMAND_START 3u
#define SERVICE_ERROR_NORMAL 1u

#define SERVICE_STOPPED 1u
#define SERVICE_START_PENDING 2u
#define SERVICE_STOP_PENDING 3u
#define SERVICE_RUNNING 4u

#define SERVICE_CONTROL_STOP 1u
#define SERVICE_CONTROL_INTERROGATE 4u
#define SERVICE_ACCEPT_STOP 1u
#define SERVICE_CONFIG_DESCRIPTION 1u

#define ERROR_TIMEOUT 1460L
#define ERROR_DEPENDENT_SERVICES_RUNNING 1051L
#define ERROR_SERVICE_REQUEST_TIMEOUT 1053L
#define ERROR_SERVICE_ALREADY_RUNNING 1056L
#define ERROR_SERVICE_DOES_NOT_EXIST 1060L
#define ERROR_SERVICE_CANNOT_ACCEPT_CTRL 1061L
#define ERROR_SERVICE_NOT_ACTIVE 1062L
#define ERROR_SERVICE_MARKED_FOR_DELETE 1072L
#define ERROR_SERVICE_EXISTS 1073L

extern "C" {
HVN_PLATFORM_API SC_HANDLE OpenSCManagerW(LPCWSTR machine, LPCWSTR database, DWORD access);
HVN_PLATFORM_API SC_HANDLE OpenServiceW(SC_HANDLE manager, LPCWSTR name, DWORD access);
HVN_PLATFORM_API SC_HANDLE CreateServiceW(SC_HANDLE manager, LPCWSTR name, LPCWSTR displayName, DWORD access,
                                          DWORD serviceType, DWORD startType, DWORD errorControl,
                                          LPCWSTR binaryPath, LPCWSTR loadOrderGroup, LPDWORD tagId,
                                          LPCWSTR dependencies, LPCWSTR account, LPCWSTR password);
HVN_PLATFORM_API BOOL ChangeServiceConfig2W(SC_HANDLE service, DWORD infoLevel, LPVOID info);
HVN_PLATFORM_API BOOL StartServiceW(SC_HANDLE service, DWORD argc, LPCWSTR* argv);
HVN_PLATFORM_API BOOL ControlService(SC_HANDLE service, DWORD control, SERVICE_STATUS* status);
HVN_PLATFORM_API BOOL QueryServiceStatus(SC_HANDLE service, SERVICE_STATUS* status);
HVN_PLATFORM_API BOOL DeleteService(SC_HANDLE service);
HVN_PLATFORM_API BOOL CloseServiceHandle(SC_HANDLE handle);
HVN_PLATFORM_API BOOL SetServiceStatus(SERVICE_STATUS_HANDLE handle, SERVICE_STATUS* status);
}

namespace hvn::win {

// The scriptable side of the in-process service manager.
class HVN_PLATFORM_API ServiceManagerScript {
public:
    struct Service {
        std::wstring name;
        std::wstring displayName;
        std::wstring binaryPath;
        std::wstring description;
        std::vector<std::wstring> dependencies;
        DWORD serviceType = SERVICE_WIN32_OWN_PROCESS;
        DWORD startType = SERVICE_DEMAND_START;
        DWORD state = SERVICE_STOPPED;
        std::wstring account;
    };

    // Removes every service and every script.
    static void Reset();
    // A service as if installed earlier.
    static void Install(const Service& service);
    static bool Find(const std::wstring& name, Service& out);
    // OpenSCManagerW fails with this error (0: it succeeds).
    static void DenyManager(DWORD error);
    // Milliseconds of the clock a service spends pending before it stops or runs;
    // 0xFFFFFFFF never.
    static void SetStopDelay(const std::wstring& name, DWORD ms);
    static void SetStartDelay(const std::wstring& name, DWORD ms);
    // The stop control fails with this error (0: accepted).
    static void RefuseStop(const std::wstring& name, DWORD error);
    // The status records a service reported through SetServiceStatus, in order.
    static std::vector<SERVICE_STATUS> Reported(SERVICE_STATUS_HANDLE handle);
    // A status handle as RegisterServiceCtrlHandler gives it to a service.
    static SERVICE_STATUS_HANDLE StatusHandleFor(const std::wstring& name);
};

// A short pause while waiting for a service: moves a virtual clock, sleeps on the real one.
HVN_PLATFORM_API void PauseForService(DWORD ms);

} // namespace hvn::win
