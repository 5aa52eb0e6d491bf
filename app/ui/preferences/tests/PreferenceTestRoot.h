#pragma once
// A preference root of a test's own: the registry and the shell's folders in a temporary
// folder, the English language library as the resource module, and the process's hooks
// empty, all put back afterwards.
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "platform/mfc/CWinApp.h"
#include "platform/tests/TempFolder.h"
#include "platform/win/files/Registry.h"
#include "platform/win/modules/Module.h"
#include "ui/preferences/CPreferencesRP.h"
#include "ui/preferences/PreferencesDialog.h"

namespace preferencestest {

class TestRoot {
public:
    explicit TestRoot(const char* stem) : folder(stem)
    {
        std::filesystem::create_directories(folder.File("registry"));
        hvn::win::SetRegistryFolder(folder.File("registry"));
        if (const char* old = std::getenv("CORVAN_SHELL_ROOT"))
            m_oldShellRoot = old;
        setenv("CORVAN_SHELL_ROOT", folder.Path().c_str(), 1);
        root.reset(CPreferencesRP::GetInstance());
        english = LoadLibraryW(L"Corvan_English.dll");
        m_previous = AfxGetResourceHandle();
        if (english)
            AfxSetResourceHandle(english);
        PreferencesHooks() = PreferencesApplyHooks{};
    }
    ~TestRoot()
    {
        PreferencesHooks() = PreferencesApplyHooks{};
        hvn::win::SetRegistryWriteDenied(HKEY_LOCAL_MACHINE, false);
        AfxSetResourceHandle(m_previous);
        if (english)
            FreeLibrary(english);
        root.reset();
        if (m_oldShellRoot)
            setenv("CORVAN_SHELL_ROOT", m_oldShellRoot->c_str(), 1);
        else
            unsetenv("CORVAN_SHELL_ROOT");
        hvn::win::SetRegistryFolder("");
    }
    TestRoot(const TestRoot&) = delete;
    TestRoot& operator=(const TestRoot&) = delete;

    testsupport::TempFolder folder;
    std::unique_ptr<CPreferencesRP> root;
    HMODULE english = nullptr;

private:
    std::optional<std::string> m_oldShellRoot;
    HINSTANCE m_previous = nullptr;
};

} // namespace preferencestest
