#include "ui/mainframe/services/CrashReporter.h"

#include <memory>
#include <string>

#include "base/logging/MLogManager.h"
#include "base/system/SystemInfo.h"
#include "platform/mfc/CString.h"
#include "platform/win/modules/Module.h"

namespace {

std::unique_ptr<CrashReporterLibrary>& Holder()
{
    static std::unique_ptr<CrashReporterLibrary> holder;
    return holder;
}

using TextEntry = void (*)(const wchar_t*);
using FlagsEntry = void (*)(DWORD);

template <class F>
F Entry(HMODULE module, const char* name)
{
    return reinterpret_cast<F>(GetProcAddress(module, name));
}

std::wstring VersionText()
{
    MVersionInfo info;
    if (!info.GET_MODULE_VERSION_INFO(nullptr))
        return std::wstring();
    const VS_FIXEDFILEINFO& fixed = info.GetFixedInfo();
    CString text;
    text.Format(L"%d.%d.%d.%02d", int(HIWORD(fixed.dwFileVersionMS)), int(LOWORD(fixed.dwFileVersionMS)),
                int(HIWORD(fixed.dwFileVersionLS)), int(LOWORD(fixed.dwFileVersionLS)));
    return text.GetString();
}

} // namespace

CrashReporterLibrary::~CrashReporterLibrary()
{
    if (m_module)
        FreeLibrary(m_module);
}

bool SetUpCrashReporter(const wchar_t* library)
{
    if (Holder())
        return true;
    // The loader opens only the module of that name in the program's folder.
    const HMODULE module = library ? LoadLibraryW(library) : nullptr;
    if (!module)
        return false;
    auto holder = std::make_unique<CrashReporterLibrary>(module);
    const auto setName = Entry<TextEntry>(module, "BT_SetAppName");
    const auto setVersion = Entry<TextEntry>(module, "BT_SetAppVersion");
    const auto setFlags = Entry<FlagsEntry>(module, "BT_SetFlags");
    const auto addLogFile = Entry<TextEntry>(module, "BT_AddLogFile");
    CString title;
    title.LoadString(57344);
    if (setName)
        setName(title.GetString());
    if (setVersion)
        setVersion(VersionText().c_str());
    if (setFlags)
        setFlags(CrashReporterLibrary::kFlags);
    if (addLogFile)
        if (MLogManager* log = MLogManager::GetManager())
            addLogFile(log->GetLogFileName().GET());
    Holder() = std::move(holder);
    return true;
}

const CrashReporterLibrary* GetCrashReporter()
{
    return Holder().get();
}

void ReleaseCrashReporter()
{
    Holder().reset();
}
