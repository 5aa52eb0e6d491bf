#pragma once
// The hook through which the libraries load their texts by id: the application installs
// the resource-string library's wrapper once at start-up; until then (and in programs that
// install none) the texts come from the module's string tables, as CString::LoadString reads them.
#include <string>

#include "common/CommonExport.h"
#include "platform/mfc/CString.h"

// The wrapper as the resource-string library implements it, in slot order.
class IResStringWrapper {
public:
    virtual bool LoadStringEx(std::wstring& text, unsigned int id) = 0;
    // Characters copied into buffer, as LoadStringW counts them; 0 when absent.
    virtual int LoadCharEx(wchar_t* buffer, int bufferChars, unsigned int id) = 0;
    virtual CString LoadCString(unsigned int id) = 0;
    // Leaves text as it was when the id is absent.
    virtual bool LoadCStringEx(CString& text, unsigned int id) = 0;

    // The same for wide strings.
    std::wstring LoadWString(unsigned int id) { return LoadCString(id).str(); }
    bool LoadCStringEx(std::wstring& text, unsigned int id)
    {
        CString loaded(text);
        const bool ok = LoadCStringEx(loaded, id);
        text = loaded.str();
        return ok;
    }

protected:
    ~IResStringWrapper() = default;
};

// Installs the wrapper (null uninstalls); it is not owned.
HVN_COMMON_API void SetMResStringWrapper(IResStringWrapper* wrapper);
HVN_COMMON_API IResStringWrapper* GetMResStringWrapper();

// Text id into out through the wrapper, else from the string tables; an id found nowhere
// leaves out empty and gives false.
HVN_COMMON_API bool HvnResLoadStringEx(std::wstring& out, unsigned int id);
// The same into a CString.
HVN_COMMON_API bool HvnResLoadStringEx(CString& out, unsigned int id);
// Text id into buffer through the wrapper, else from the string tables (cut to the
// buffer); an id found nowhere gives an empty string (when the buffer has room) and 0.
HVN_COMMON_API int HvnResLoadCharEx(wchar_t* buffer, unsigned int bufferChars, unsigned int id);
