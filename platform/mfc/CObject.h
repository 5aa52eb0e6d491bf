#pragma once
// The root of the framework's object classes and their run-time classes: a class that
// declares itself dynamic answers IsKindOf; one that declares itself creatable can be made
// by its name (CRuntimeClass::CreateObject). Classes are registered when their defining
// object file is loaded (IMPLEMENT_DYNAMIC and friends); a library whose classes live in a
// static archive registers them explicitly with AfxRegisterRuntimeClasses.
#include <initializer_list>

#include "platform/win/Export.h"
#include "platform/win/Types.h"

class CObject;

// An opaque place in a framework collection.
struct __POSITION {};
using POSITION = __POSITION*;

struct HVN_PLATFORM_API CRuntimeClass {
    LPCSTR m_lpszClassName;
    int m_nObjectSize;
    UINT m_wSchema;
    CObject* (*m_pfnCreateObject)();
    CRuntimeClass* (*m_pfnGetBaseClass)();

    // A new object of the class; null for a class that cannot be created.
    CObject* CreateObject() const;
    BOOL IsDerivedFrom(const CRuntimeClass* base) const;
    // A registered class by name (exact, case-sensitive), else null.
    static CRuntimeClass* FromName(LPCSTR className);
    static CRuntimeClass* FromName(LPCWSTR className);
    static CObject* CreateObject(LPCSTR className);
    static CObject* CreateObject(LPCWSTR className);
};

HVN_PLATFORM_API void AfxRegisterRuntimeClass(CRuntimeClass* runtimeClass);
HVN_PLATFORM_API void AfxRegisterRuntimeClasses(std::initializer_list<CRuntimeClass*> classes);

// Registers a class when the object file that defines it is loaded.
struct HVN_PLATFORM_API AFX_CLASSINIT {
    explicit AFX_CLASSINIT(CRuntimeClass* runtimeClass);
};

#define RUNTIME_CLASS(class_name) (class_name::GetThisClass())

#define DECLARE_DYNAMIC(class_name)                     \
public:                                                 \
    static CRuntimeClass* GetThisClass();               \
    CRuntimeClass* GetRuntimeClass() const override;

#define DECLARE_DYNCREATE(class_name) \
    DECLARE_DYNAMIC(class_name)       \
    static CObject* CreateObject();

#define IMPLEMENT_RUNTIMECLASS_(class_name, base_class_name, schema, create)                                  \
    CRuntimeClass* class_name::GetThisClass()                                                                \
    {                                                                                                        \
        static CRuntimeClass rc = {#class_name, static_cast<int>(sizeof(class_name)), schema, create,        \
                                   &base_class_name::GetThisClass};                                          \
        return &rc;                                                                                          \
    }                                                                                                        \
    CRuntimeClass* class_name::GetRuntimeClass() const { return class_name::GetThisClass(); }                \
    static const AFX_CLASSINIT afxClassInit_##class_name(class_name::GetThisClass());

#define IMPLEMENT_DYNAMIC(class_name, base_class_name) \
    IMPLEMENT_RUNTIMECLASS_(class_name, base_class_name, 0xFFFF, nullptr)

#define IMPLEMENT_DYNCREATE(class_name, base_class_name)                        \
    CObject* class_name::CreateObject() { return new class_name; }               \
    IMPLEMENT_RUNTIMECLASS_(class_name, base_class_name, 0xFFFF, &class_name::CreateObject)

class HVN_PLATFORM_API CObject {
public:
    CObject() = default;
    CObject(const CObject&) = default;
    CObject& operator=(const CObject&) = default;
    virtual ~CObject();

    static CRuntimeClass* GetThisClass();
    virtual CRuntimeClass* GetRuntimeClass() const;
    BOOL IsKindOf(const CRuntimeClass* runtimeClass) const;
};

// A checked downcast by run-time class: null when the object is not of that class.
#define DYNAMIC_DOWNCAST(class_name, object) \
    (((object) && (object)->IsKindOf(RUNTIME_CLASS(class_name))) ? static_cast<class_name*>(object) : nullptr)
#define STATIC_DOWNCAST(class_name, object) (static_cast<class_name*>(object))
