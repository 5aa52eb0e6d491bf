#include "resstrings/HvnResString.h"

#include "platform/win/modules/Module.h"
#include "resstrings/StringTable.h"

const char* explicit_export_HvnResString = "HvnResString";

namespace {

CHvnResStringApp theApp;

// The text of id in the table, in place (not terminated); length 0 when absent.
const wchar_t* Find(unsigned int id, int& length)
{
    const wchar_t* text = nullptr;
    length = LoadStringW(theApp.m_hInstance, id, reinterpret_cast<LPWSTR>(&text), 0);
    return text;
}

// The load of a text object: the characters up to the first null; false when absent.
bool LoadText(std::wstring& text, unsigned int id)
{
    int length = 0;
    const wchar_t* p = Find(id, length);
    if (p == nullptr || length <= 0)
        return false;
    const std::wstring_view view(p, static_cast<size_t>(length));
    text.assign(view.substr(0, view.find(L'\0')));
    return true;
}

} // namespace

CHvnResStringApp::CHvnResStringApp() : m_hInstance(hvn::win::ModuleOfAddress(&theApp))
{
    hvn::win::RegisterStringTable(m_hInstance, hvnres::kStringTable, hvnres::kStringTableSize);
}

CHvnResStringApp::~CHvnResStringApp() { hvn::win::UnregisterStringTable(m_hInstance); }

bool MResStringWrapper::LoadStringEx(std::wstring& text, unsigned int id)
{
    std::wstring loaded;
    const bool ok = LoadText(loaded, id);
    text = loaded;
    return ok;
}

int MResStringWrapper::LoadCharEx(wchar_t* buffer, int bufferChars, unsigned int id)
{
    // A size of 0 would make the string load write a pointer into the caller's buffer.
    if (buffer == nullptr || bufferChars <= 0)
        return 0;
    return LoadStringW(theApp.m_hInstance, id, buffer, bufferChars);
}

CString MResStringWrapper::LoadCString(unsigned int id)
{
    std::wstring text;
    LoadText(text, id);
    return CString(text);
}

bool MResStringWrapper::LoadCStringEx(CString& text, unsigned int id)
{
    std::wstring loaded;
    if (!LoadText(loaded, id))
        return false;
    text = loaded;
    return true;
}

bool ResourceStringProvider::Load(std::wstring& text, unsigned int id)
{
    int length = 0;
    const wchar_t* p = Find(id, length);
    if (p == nullptr || length <= 0)
        return false;
    text.assign(p, static_cast<size_t>(length));
    return true;
}

IResStringWrapper* GetHvnResStringWrapper() { return &theApp.m_wrapper; }

ResoureStringProviderBase* GetHvnResStringProvider() { return &theApp.m_provider; }
