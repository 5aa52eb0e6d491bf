#pragma once
// A frame host whose product facts the test sets, installed for the life of a scope; it can
// refuse to keep the shortcut library, as a shell without one does, and counts the loads.
#include "platform/win/modules/Module.h"
#include "ui/mainframe/MainFrameHooks.h"

class TestFrameHost : public MainFrameHooks::IFrameHost {
public:
    ~TestFrameHost() override
    {
        if (HMODULE library = GetShortcutLibrary())
            FreeLibrary(library);
    }
    CorvanApiProvider* GetApiProvider() override { return nullptr; }
    std::unique_ptr<MainFrameHooks::IHotKeys> InstallHotKeys(CMainFrame*) override { return nullptr; }
    int32_t GetModule() const override { return 0; }
    void SwitchModule(int32_t, int32_t) override {}
    MainFrameHooks::ProductFacts GetProduct() const override { return facts; }
    void SetShortcutLibrary(HMODULE module) override
    {
        ++loads;
        if (withoutLibrary) {
            if (module)
                FreeLibrary(module);
            return;
        }
        IFrameHost::SetShortcutLibrary(module);
    }

    MainFrameHooks::ProductFacts facts;
    bool withoutLibrary = false;
    int loads = 0;
};

struct HostScope {
    HostScope() { MainFrameHooks::InstallFrameHost(&host); }
    ~HostScope() { MainFrameHooks::InstallFrameHost(nullptr); }
    TestFrameHost host;
};
