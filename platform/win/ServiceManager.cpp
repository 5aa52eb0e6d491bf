#include "platform/win/shell/ServiceManager.h"

#include <time.h>

#include <cwctype>
#include <map>
#include <memory>
#include <mutex>
#include <set>

#include "platform/win/system/Clock.h"

namespace {

using hvn::win::ServiceManagerScript;

std::wstring Key(const std::wstring& name)
{
    std::wstring k = name;
    for (auto& c : k)
        c = static_cast<wchar_t>(std::towlower(c));
    return k;
}

struct Record {
    ServiceManagerScript::Service service;
    DWORD stopDelay = 0;
    DWORD startDelay = 0;
    DWORD refuseStop = 0;
    uint64_t pendingUntil = 0;
    bool deleted = false;
    std::vector<SERVICE_STATUS> reported;
};

struct Handle {
    bool manager;
    std::wstring name; // services
    DWORD access;
};

struct Database {
    std::mutex lock;
    std::map<std::wstring, std::shared_ptr<Record>> services;
    std::set<Handle*> handles;
    DWORD denyManager = 0;
};

Database& Db()
{
    static auto* db = new Database;
    return *db;
}

// Moves pending states on by the clock.
void Settle(Record& r)
{
    if (r.service.state != SERVICE_STOP_PENDING && r.service.state != SERVICE_START_PENDING)
        return;
    if (r.pendingUntil == UINT64_MAX || hvn::win::ClockMilliseconds() < r.pendingUntil)
        return;
    r.service.state = r.service.state == SERVICE_STOP_PENDING ? SERVICE_STOPPED : SERVICE_RUNNING;
}

void Fill(const Record& r, SERVICE_STATUS* status)
{
    if (!status)
        return;
    *status = SERVICE_STATUS{};
    status->dwServiceType = r.service.serviceType;
    status->dwCurrentState = r.service.state;
    status->dwControlsAccepted = r.service.state == SERVICE_RUNNING ? SERVICE_ACCEPT_STOP : 0;
}

uint64_t Until(DWORD delay)
{
    return delay == 0xFFFFFFFFu ? UINT64_MAX : hvn::win::ClockMilliseconds() + delay;
}

Handle* Live(SC_HANDLE h)
{
    auto* handle = reinterpret_cast<Handle*>(h);
    return Db().handles.count(handle) ? handle : nullptr;
}

// The service of a handle with the access asked for; null with the last error set.
std::shared_ptr<Record> ServiceOf(SC_HANDLE h, DWORD access)
{
    Handle* handle = Live(h);
    if (!handle || handle->manager) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    if ((handle->access & access) != access && handle->access != SERVICE_ALL_ACCESS) {
        SetLastError(ERROR_ACCESS_DENIED);
        return nullptr;
    }
    auto it = Db().services.find(Key(handle->name));
    if (it == Db().services.end()) {
        SetLastError(ERROR_SERVICE_DOES_NOT_EXIST);
        return nullptr;
    }
    return it->second;
}

SC_HANDLE NewHandle(bool manager, const std::wstring& name, DWORD access)
{
    auto* handle = new Handle{manager, name, access};
    Db().handles.insert(handle);
    return reinterpret_cast<SC_HANDLE>(handle);
}

// Generic read reaches the configuration and the status.
DWORD MapGeneric(DWORD access)
{
    if (access & GENERIC_READ)
        access = (access & ~GENERIC_READ) | SERVICE_QUERY_CONFIG | SERVICE_QUERY_STATUS | SERVICE_INTERROGATE;
    return access;
}

} // namespace

extern "C" {

SC_HANDLE OpenSCManagerW(LPCWSTR, LPCWSTR, DWORD access)
{
    std::lock_guard<std::mutex> guard(Db().lock);
    if (Db().denyManager) {
        SetLastError(Db().denyManager);
        return nullptr;
    }
    return NewHandle(true, L"", access);
}

SC_HANDLE OpenServiceW(SC_HANDLE manager, LPCWSTR name, DWORD access)
{
    std::lock_guard<std::mutex> guard(Db().lock);
    Handle* m = Live(manager);
    if (!m || !m->manager) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    if (!name) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    auto it = Db().services.find(Key(name));
    if (it == Db().services.end() || it->second->deleted) {
        SetLastError(it == Db().services.end() ? ERROR_SERVICE_DOES_NOT_EXIST : ERROR_SERVICE_MARKED_FOR_DELETE);
        return nullptr;
    }
    SetLastError(ERROR_SUCCESS);
    return NewHandle(false, it->second->service.name, MapGeneric(access));
}

SC_HANDLE CreateServiceW(SC_HANDLE manager, LPCWSTR name, LPCWSTR displayName, DWORD access, DWORD serviceType,
                         DWORD startType, DWORD, LPCWSTR binaryPath, LPCWSTR, LPDWORD, LPCWSTR dependencies,
                         LPCWSTR account, LPCWSTR)
{
    std::lock_guard<std::mutex> guard(Db().lock);
    Handle* m = Live(manager);
    if (!m || !m->manager) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    if ((m->access & SC_MANAGER_CREATE_SERVICE) == 0) {
        SetLastError(ERROR_ACCESS_DENIED);
        return nullptr;
    }
    if (!name || !*name || !binaryPath) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    if (Db().services.count(Key(name))) {
        SetLastError(ERROR_SERVICE_EXISTS);
        return nullptr;
    }
    auto record = std::make_shared<Record>();
    record->service.name = name;
    record->service.displayName = displayName ? displayName : name;
    record->service.binaryPath = binaryPath;
    record->service.serviceType = serviceType;
    record->service.startType = startType;
    record->service.account = account ? account : L"LocalSystem";
    // A double-zero-terminated list.
    for (const wchar_t* d = dependencies; d && *d; d += std::wstring(d).size() + 1)
        record->service.dependencies.emplace_back(d);
    Db().services[Key(name)] = record;
    SetLastError(ERROR_SUCCESS);
    return NewHandle(false, name, access);
}

BOOL ChangeServiceConfig2W(SC_HANDLE service, DWORD infoLevel, LPVOID info)
{
    std::lock_guard<std::mutex> guard(Db().lock);
    auto record = ServiceOf(service, SERVICE_CHANGE_CONFIG);
    if (!record)
        return FALSE;
    if (infoLevel != SERVICE_CONFIG_DESCRIPTION || !info) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    const auto* d = static_cast<const SERVICE_DESCRIPTIONW*>(info);
    record->service.description = d->lpDescription ? d->lpDescription : L"";
    return TRUE;
}

BOOL StartServiceW(SC_HANDLE service, DWORD, LPCWSTR*)
{
    std::lock_guard<std::mutex> guard(Db().lock);
    auto record = ServiceOf(service, SERVICE_START);
    if (!record)
        return FALSE;
    Settle(*record);
    if (record->service.state != SERVICE_STOPPED) {
        SetLastError(ERROR_SERVICE_ALREADY_RUNNING);
        return FALSE;
    }
    record->service.state = record->startDelay ? SERVICE_START_PENDING : SERVICE_RUNNING;
    record->pendingUntil = Until(record->startDelay);
    SetLastError(ERROR_SUCCESS);
    return TRUE;
}

BOOL ControlService(SC_HANDLE service, DWORD control, SERVICE_STATUS* status)
{
    std::lock_guard<std::mutex> guard(Db().lock);
    auto record = ServiceOf(service, control == SERVICE_CONTROL_STOP ? SERVICE_STOP : SERVICE_INTERROGATE);
    if (!record)
        return FALSE;
    Settle(*record);
    Fill(*record, status);
    if (control != SERVICE_CONTROL_STOP)
        return TRUE;
    if (record->service.state == SERVICE_STOPPED) {
        SetLastError(ERROR_SERVICE_NOT_ACTIVE);
        return FALSE;
    }
    if (record->refuseStop) {
        SetLastError(record->refuseStop);
        return FALSE;
    }
    if (record->service.state != SERVICE_STOP_PENDING) {
        record->service.state = record->stopDelay ? SERVICE_STOP_PENDING : SERVICE_STOPPED;
        record->pendingUntil = Until(record->stopDelay);
    }
    Fill(*record, status);
    SetLastError(ERROR_SUCCESS);
    return TRUE;
}

BOOL QueryServiceStatus(SC_HANDLE service, SERVICE_STATUS* status)
{
    std::lock_guard<std::mutex> guard(Db().lock);
    auto record = ServiceOf(service, SERVICE_QUERY_STATUS);
    if (!record)
        return FALSE;
    if (!status) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    Settle(*record);
    Fill(*record, status);
    return TRUE;
}

BOOL DeleteService(SC_HANDLE service)
{
    std::lock_guard<std::mutex> guard(Db().lock);
    auto record = ServiceOf(service, DELETE_ACCESS);
    if (!record)
        return FALSE;
    Db().services.erase(Key(record->service.name));
    return TRUE;
}

BOOL CloseServiceHandle(SC_HANDLE h)
{
    std::lock_guard<std::mutex> guard(Db().lock);
    Handle* handle = Live(h);
    if (!handle) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    Db().handles.erase(handle);
    delete handle;
    return TRUE;
}

BOOL SetServiceStatus(SERVICE_STATUS_HANDLE h, SERVICE_STATUS* status)
{
    std::lock_guard<std::mutex> guard(Db().lock);
    if (!h || !status) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    for (auto& entry : Db().services)
        if (reinterpret_cast<SERVICE_STATUS_HANDLE>(entry.second.get()) == h) {
            entry.second->reported.push_back(*status);
            entry.second->service.state = status->dwCurrentState;
            return TRUE;
        }
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
}

} // extern "C"

namespace hvn::win {

void ServiceManagerScript::Reset()
{
    std::lock_guard<std::mutex> guard(Db().lock);
    Db().services.clear();
    Db().denyManager = 0;
}

void ServiceManagerScript::Install(const Service& service)
{
    std::lock_guard<std::mutex> guard(Db().lock);
    auto record = std::make_shared<Record>();
    record->service = service;
    Db().services[Key(service.name)] = record;
}

bool ServiceManagerScript::Find(const std::wstring& name, Service& out)
{
    std::lock_guard<std::mutex> guard(Db().lock);
    auto it = Db().services.find(Key(name));
    if (it == Db().services.end())
        return false;
    Settle(*it->second);
    out = it->second->service;
    return true;
}

void ServiceManagerScript::DenyManager(DWORD error)
{
    std::lock_guard<std::mutex> guard(Db().lock);
    Db().denyManager = error;
}

void ServiceManagerScript::SetStopDelay(const std::wstring& name, DWORD ms)
{
    std::lock_guard<std::mutex> guard(Db().lock);
    auto it = Db().services.find(Key(name));
    if (it != Db().services.end())
        it->second->stopDelay = ms;
}

void ServiceManagerScript::SetStartDelay(const std::wstring& name, DWORD ms)
{
    std::lock_guard<std::mutex> guard(Db().lock);
    auto it = Db().services.find(Key(name));
    if (it != Db().services.end())
        it->second->startDelay = ms;
}

void ServiceManagerScript::RefuseStop(const std::wstring& name, DWORD error)
{
    std::lock_guard<std::mutex> guard(Db().lock);
    auto it = Db().services.find(Key(name));
    if (it != Db().services.end())
        it->second->refuseStop = error;
}

std::vector<SERVICE_STATUS> ServiceManagerScript::Reported(SERVICE_STATUS_HANDLE handle)
{
    std::lock_guard<std::mutex> guard(Db().lock);
    for (auto& entry : Db().services)
        if (reinterpret_cast<SERVICE_STATUS_HANDLE>(entry.second.get()) == handle)
            return entry.second->reported;
    return {};
}

SERVICE_STATUS_HANDLE ServiceManagerScript::StatusHandleFor(const std::wstring& name)
{
    std::lock_guard<std::mutex> guard(Db().lock);
    auto it = Db().services.find(Key(name));
    return it == Db().services.end() ? nullptr : reinterpret_cast<SERVICE_STATUS_HANDLE>(it->second.get());
}

void PauseForService(DWORD ms)
{
    ::Sleep(ms);
}

} // namespace hvn::win
