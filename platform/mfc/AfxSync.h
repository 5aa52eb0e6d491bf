#pragma once
// The framework's synchronisation objects over the named kernel objects: CMutex and CEvent
// (named ones cross processes; an unnamed one gets a name of its own), and CSingleLock,
// which holds one of them for its scope.
#include <memory>

#include "platform/mfc/CString.h"
#include "platform/win/system/NamedObjects.h"

class HVN_PLATFORM_API CSyncObject {
public:
    virtual ~CSyncObject();
    // WAIT_OBJECT_0 style results turned into TRUE when acquired.
    virtual BOOL Lock(DWORD ms = INFINITE) = 0;
    virtual BOOL Unlock() = 0;
};

class HVN_PLATFORM_API CMutex : public CSyncObject {
public:
    explicit CMutex(BOOL initiallyOwn = FALSE, LPCWSTR name = nullptr);
    ~CMutex() override;
    BOOL Lock(DWORD ms = INFINITE) override;
    BOOL Unlock() override;

private:
    std::unique_ptr<hvn::win::NamedMutex> m_mutex;
};

class HVN_PLATFORM_API CEvent : public CSyncObject {
public:
    // A named event that exists already is opened; GetLastError then answers
    // ERROR_ALREADY_EXISTS.
    explicit CEvent(BOOL initiallyOwn = FALSE, BOOL manualReset = FALSE, LPCWSTR name = nullptr);
    ~CEvent() override;
    BOOL SetEvent();
    BOOL ResetEvent();
    BOOL Lock(DWORD ms = INFINITE) override;
    BOOL Unlock() override { return TRUE; }
    bool AlreadyExisted() const { return m_event && m_event->AlreadyExisted(); }

private:
    std::unique_ptr<hvn::win::NamedEvent> m_event;
};

class HVN_PLATFORM_API CSingleLock {
public:
    explicit CSingleLock(CSyncObject* object, BOOL initialLock = FALSE);
    ~CSingleLock();
    BOOL Lock(DWORD ms = INFINITE);
    BOOL Unlock();
    BOOL IsLocked() const { return m_locked; }

private:
    CSyncObject* m_object;
    BOOL m_locked = FALSE;
};
