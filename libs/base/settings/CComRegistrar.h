#pragma once
// Registry entries of a COM server under HKEY_CLASSES_ROOT: class, programmatic
// identifier, server path, interface with its proxy, type library and component
// categories. Values are written only when missing or different (ignoring case).
#include <string>
#include <vector>

#include "base/BaseExport.h"
#include "platform/win/Types.h"

class HVN_BASE_API CComRegistrar {
public:
    enum REGPARAM : int32_t {
        RP_CLSID = 0,           // in braces
        RP_SERVERPATH = 1,      // empty: the running program's executable
        RP_SERVERKIND = 2,      // "LS", "LSO", "INP" or "LSO_NOAUTOSTART"
        RP_PROGID = 3,
        RP_DESCRIPTION = 4,
        RP_IID = 5,             // in braces
        RP_INTERFACENAME = 6,
        RP_LIBID = 7,           // in braces
        RP_TYPELIBDESC = 8,     // empty: the description
        RP_TYPELIBVERSION = 9,  // major.minor
        RP_END = 10,
    };

    struct ParamInit {
        REGPARAM param;
        const wchar_t* text;
    };

    explicit CComRegistrar(const ParamInit* table = nullptr);
    virtual ~CComRegistrar() = default;

    void Set(REGPARAM param, const std::wstring& text);
    std::wstring Get(REGPARAM param) const;

    // 1 when every entry was written, 0 when a write failed (the others are still made).
    int Register(const ParamInit* table);
    // Removes the entries; failures of single deletions are ignored. Returns 1.
    int UnRegister(const ParamInit* table);
    int RegisterImplementedCategory(const std::wstring& categoryId);
    int RegisterSafeForScripting();

    // A non-empty text gets a leading "{" and a trailing "}" where they are missing.
    static std::wstring Braced(const std::wstring& text);

protected:
    void InitParams(const ParamInit* table);
    std::wstring _ServerPath() const;

    std::vector<std::wstring> m_params;
};
