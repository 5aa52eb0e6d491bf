/*
 * Wraps named kernel mutexes and events behind one Lock and Unlock interface, with a guard that
 * holds one of them for a scope. CSingleLock remembers in m_locked whether it holds the object, so
 * its destructor gives back only what it acquired; the object must outlive it.
 */
#include "platform/mfc/AfxSync.h"

#include <atomic>

#include "platform/win/Format.h"
#include "platform/win/system/Threads.h"

namespace {

// A name of its own for an unnamed object: private to this process.
std::wstring PrivateName(const wchar_t* kind)
{
    // One counter serves both kinds: in process 4711 a mutex made first is named "mutex.4711.1"
    // and an event made next "event.4711.2".
    static std::atomic<unsigned> counter{0};
    return hvn::win::FormatW(L"%s.%lu.%u", kind, GetCurrentProcessId(), ++counter);
}

} // namespace

CSyncObject::~CSyncObject() = default;

CMutex::CMutex(BOOL initiallyOwn, LPCWSTR name)
    : m_mutex(std::make_unique<hvn::win::NamedMutex>(name && *name ? std::wstring(name) : PrivateName(L"mutex")))
{
    if (initiallyOwn)
        m_mutex->Lock(INFINITE);
}

CMutex::~CMutex() = default;

BOOL CMutex::Lock(DWORD ms)
{
    return m_mutex->Lock(ms) == WAIT_OBJECT_0;
}

BOOL CMutex::Unlock()
{
    return m_mutex->Unlock();
}

CEvent::CEvent(BOOL initiallyOwn, BOOL manualReset, LPCWSTR name)
    : m_event(std::make_unique<hvn::win::NamedEvent>(name && *name ? std::wstring(name) : PrivateName(L"event"),
                                                     manualReset != FALSE, initiallyOwn != FALSE))
{
}

CEvent::~CEvent() = default;

BOOL CEvent::SetEvent()
{
    return m_event->Set();
}

BOOL CEvent::ResetEvent()
{
    return m_event->Reset();
}

BOOL CEvent::Lock(DWORD ms)
{
    return m_event->Wait(ms) == WAIT_OBJECT_0;
}

CSingleLock::CSingleLock(CSyncObject* object, BOOL initialLock) : m_object(object)
{
    if (initialLock)
        Lock();
}

CSingleLock::~CSingleLock()
{
    Unlock();
}

BOOL CSingleLock::Lock(DWORD ms)
{
    // No second wait while held: a repeated Lock returns TRUE and still needs just one Unlock.
    // Without an object the answer is FALSE.
    if (!m_object || m_locked)
        return m_locked;
    m_locked = m_object->Lock(ms);
    return m_locked;
}

BOOL CSingleLock::Unlock()
{
    if (!m_object || !m_locked)
        return TRUE;
    m_locked = FALSE;
    return m_object->Unlock();
}
