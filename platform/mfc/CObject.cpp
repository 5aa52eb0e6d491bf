#include "platform/mfc/CObject.h"

#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "platform/win/CodePage.h"

namespace {

std::mutex& Lock()
{
    static std::mutex lock;
    return lock;
}

std::vector<CRuntimeClass*>& Classes()
{
    static auto* classes = new std::vector<CRuntimeClass*>;
    return *classes;
}

} // namespace

CObject::~CObject() = default;

CRuntimeClass* CObject::GetThisClass()
{
    static CRuntimeClass rc = {"CObject", static_cast<int>(sizeof(CObject)), 0xFFFF, nullptr, nullptr};
    return &rc;
}

CRuntimeClass* CObject::GetRuntimeClass() const
{
    return GetThisClass();
}

BOOL CObject::IsKindOf(const CRuntimeClass* runtimeClass) const
{
    return GetRuntimeClass()->IsDerivedFrom(runtimeClass);
}

CObject* CRuntimeClass::CreateObject() const
{
    return m_pfnCreateObject ? m_pfnCreateObject() : nullptr;
}

BOOL CRuntimeClass::IsDerivedFrom(const CRuntimeClass* base) const
{
    for (const CRuntimeClass* c = this; c; c = c->m_pfnGetBaseClass ? c->m_pfnGetBaseClass() : nullptr)
        if (c == base)
            return TRUE;
    return FALSE;
}

CRuntimeClass* CRuntimeClass::FromName(LPCSTR className)
{
    if (!className)
        return nullptr;
    std::lock_guard<std::mutex> guard(Lock());
    for (CRuntimeClass* c : Classes())
        if (std::strcmp(c->m_lpszClassName, className) == 0)
            return c;
    return nullptr;
}

CRuntimeClass* CRuntimeClass::FromName(LPCWSTR className)
{
    return className ? FromName(hvn::win::WideToUtf8(className).c_str()) : nullptr;
}

CObject* CRuntimeClass::CreateObject(LPCSTR className)
{
    CRuntimeClass* c = FromName(className);
    return c ? c->CreateObject() : nullptr;
}

CObject* CRuntimeClass::CreateObject(LPCWSTR className)
{
    CRuntimeClass* c = FromName(className);
    return c ? c->CreateObject() : nullptr;
}

void AfxRegisterRuntimeClass(CRuntimeClass* runtimeClass)
{
    if (!runtimeClass)
        return;
    std::lock_guard<std::mutex> guard(Lock());
    for (CRuntimeClass* c : Classes())
        if (c == runtimeClass)
            return;
    Classes().push_back(runtimeClass);
}

void AfxRegisterRuntimeClasses(std::initializer_list<CRuntimeClass*> classes)
{
    for (CRuntimeClass* c : classes)
        AfxRegisterRuntimeClass(c);
}

AFX_CLASSINIT::AFX_CLASSINIT(CRuntimeClass* runtimeClass)
{
    AfxRegisterRuntimeClass(runtimeClass);
}
