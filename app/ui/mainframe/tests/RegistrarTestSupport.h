#pragma once
// What the registrar tests share: a frame host with product facts the test sets, and the
// printer maker's install record made for a scope's life.
#include <iterator>
#include <memory>

#include <gtest/gtest.h>

#include "platform/win/files/Registry.h"
#include "ui/mainframe/GuiRegistrarCorvan.h"
#include "ui/mainframe/MainFrameHooks.h"

namespace registrartest {

class TestHost : public MainFrameHooks::IFrameHost {
public:
    CorvanApiProvider* GetApiProvider() override { return nullptr; }
    std::unique_ptr<MainFrameHooks::IHotKeys> InstallHotKeys(HWND) override { return nullptr; }
    int32_t GetModule() const override { return 0; }
    void SwitchModule(int32_t, int32_t) override {}
    MainFrameHooks::ProductFacts GetProduct() const override { return facts; }
    MainFrameHooks::ProductFacts facts;
};

// The host installed for a test's life.
struct HostScope {
    HostScope() { MainFrameHooks::InstallFrameHost(&host); }
    ~HostScope() { MainFrameHooks::InstallFrameHost(nullptr); }
    TestHost host;
};

// The maker's program "installed" for the scope's life.
class MakerProgram {
public:
    explicit MakerProgram(bool installed)
    {
        RegDeleteTreeW(HKEY_LOCAL_MACHINE, MGuiRegistrarCorvan::kMakerProgramKey);
        if (!installed)
            return;
        HKEY key = nullptr;
        EXPECT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, MGuiRegistrarCorvan::kMakerProgramKey, 0, nullptr, 0,
                                  KEY_ALL_ACCESS, nullptr, &key, nullptr),
                  ERROR_SUCCESS);
        // The store counts two bytes a character.
        const wchar_t folder[] = L"C:\\Maker";
        RegSetValueExW(key, MGuiRegistrarCorvan::kMakerProgramValue, 0, REG_SZ, reinterpret_cast<const BYTE*>(folder),
                       DWORD(std::size(folder) * 2));
        RegCloseKey(key);
    }
    ~MakerProgram() { RegDeleteTreeW(HKEY_LOCAL_MACHINE, MGuiRegistrarCorvan::kMakerProgramKey); }
};

} // namespace registrartest
