#include "shell/startup/LanguageLibrary.h"

#include <algorithm>

#include "common/strings/ResStringHooks.h"
#include "platform/mfc/CDialog.h"
#include "platform/mfc/CWinApp.h"
#include "platform/win/modules/Module.h"
#include "platform/win/window/Prompter.h"
#include "resstrings/HvnResString.h"
#include "shell/startup/MProductDefinition.h"

namespace {

const wchar_t* const kLanguageNames[10] = {L"Unknown", L"English", L"French", L"German", L"Spanish",
                                           L"Italian", L"Japanese", L"Dutch", L"Polish", L"Chinese"};
const wchar_t* const kLibraries[10] = {nullptr,
                                       L"Corvan_English.dll",
                                       L"Corvan_French.dll",
                                       L"Corvan_German.dll",
                                       L"Corvan_Spanish.dll",
                                       L"Corvan_Italian.dll",
                                       L"Corvan_Japanese.dll",
                                       L"Corvan_Dutch.dll",
                                       nullptr,
                                       L"Corvan_Chinese.dll"};

void Tell(const std::wstring& text)
{
    MessageBoxW(nullptr, text.c_str(), L"Corvan", MB_OK);
}

} // namespace

const wchar_t* GetLanguageName(int32_t code)
{
    return code >= 0 && code < 10 ? kLanguageNames[code] : L"";
}

const wchar_t* GetLanguageLibraryFile(int32_t code)
{
    return code >= 0 && code < 10 ? kLibraries[code] : nullptr;
}

int32_t FindLanguageCode(const std::wstring& name)
{
    for (int32_t i = 0; i < 10; ++i)
        if (name == kLanguageNames[i])
            return i;
    return -1;
}

bool LoadLanguageLibrary()
{
    return LoadLanguageLibrary(MProductDefinition::GetInstance().GetLanguageCode());
}

bool LoadLanguageLibrary(int32_t code)
{
    const wchar_t* file = GetLanguageLibraryFile(code);
    HMODULE library = file ? LoadLibraryW(file) : nullptr;
    if (!library) {
        Tell(L"Resource Dll not found!");
        return false;
    }
    AfxSetResourceHandle(library);
    CString name;
    LoadResourceString(name, 139);
    if (std::wstring(name.GetString()) == GetLanguageName(code))
        return true;
    Tell(std::wstring(L"Resource Dll is not the ") + GetLanguageName(code) + L" Dll!");
    return false;
}

CString& LoadResourceString(CString& text, UINT id)
{
    if (!text.LoadString(id))
        text = L"";
    return text;
}

namespace {

class ProgramTextWrapper : public IResStringWrapper {
public:
    bool LoadStringEx(std::wstring& text, unsigned int id) override
    {
        CString loaded;
        if (LoadCStringEx(loaded, id)) {
            text = loaded.str();
            return true;
        }
        text.clear();
        return false;
    }
    int LoadCharEx(wchar_t* buffer, int bufferChars, unsigned int id) override
    {
        if (!buffer || bufferChars <= 0)
            return 0;
        std::wstring text;
        LoadStringEx(text, id);
        const size_t n = std::min(text.size(), size_t(bufferChars - 1));
        text.copy(buffer, n);
        buffer[n] = 0;
        return int(n);
    }
    CString LoadCString(unsigned int id) override
    {
        CString text;
        LoadCStringEx(text, id);
        return text;
    }
    bool LoadCStringEx(CString& text, unsigned int id) override
    {
        CString loaded;
        if (loaded.LoadString(id) && !loaded.IsEmpty()) {
            text = loaded;
            return true;
        }
        IResStringWrapper* libraries = GetHvnResStringWrapper();
        return libraries && libraries->LoadCStringEx(text, id);
    }
};

} // namespace

IResStringWrapper* GetProgramTextWrapper()
{
    static ProgramTextWrapper wrapper;
    return &wrapper;
}
