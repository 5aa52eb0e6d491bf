/*
 * Constructing a Surroundings points process-wide state at the test's own folder, module and
 * prompts, and destroying it undoes that. Its objects therefore must not overlap in time: the
 * later one would record the earlier one's settings as the old ones. Tests read what was asked
 * from prompts and put their files under folder.
 */
#pragma once
// The surroundings of the interface's tests: the registry and the configuration folder in a
// temporary folder, the English language library as the resource module, the quotation's
// prompter recording, all put back afterwards.
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "platform/mfc/CWinApp.h"
#include "platform/tests/TempFolder.h"
#include "platform/win/files/Registry.h"
#include "platform/win/modules/Module.h"
#include "platform/win/window/Prompter.h"
#include "tooling/quotation/QuotationPrompts.h"

namespace quotationuitest {

class Surroundings {
public:
    explicit Surroundings(const char* stem) : folder(stem)
    {
        std::filesystem::create_directories(folder.File("registry"));
        hvn::win::SetRegistryFolder(folder.File("registry"));
        if (const char* old = std::getenv("CORVAN_CONFIG_DIR"))
            m_oldConfig = old;
        std::filesystem::create_directories(folder.File("config"));
        setenv("CORVAN_CONFIG_DIR", folder.File("config").c_str(), 1);
        // Null if the library cannot be loaded; the previous resource module then stays in use.
        english = LoadLibraryW(L"Corvan_English.dll");
        m_previous = AfxGetResourceHandle();
        if (english)
            AfxSetResourceHandle(english);
        quotation::SetPrompts(&prompts);
        hvn::win::Prompter::ClearLog();
    }
    ~Surroundings()
    {
        // Detached first, since prompts dies with this object.
        quotation::SetPrompts(nullptr);
        hvn::win::Prompter::ClearScript();
        // Put back before the library is freed, so the resource handle does not name an unloaded
        // module.
        AfxSetResourceHandle(m_previous);
        if (english)
            FreeLibrary(english);
        if (m_oldConfig.empty())
            unsetenv("CORVAN_CONFIG_DIR");
        else
            setenv("CORVAN_CONFIG_DIR", m_oldConfig.c_str(), 1);
        hvn::win::SetRegistryFolder(std::string());
    }

    testsupport::TempFolder folder;
    MScriptedQuotationPrompts prompts;
    HMODULE english = nullptr;

private:
    HINSTANCE m_previous = nullptr;
    std::string m_oldConfig;
};

} // namespace quotationuitest
