#pragma once
// What the registrar tests share: the frame host with product facts the test sets, and the
// printer maker's install record made for a scope's life.
#include <iterator>
#include <memory>

#include <gtest/gtest.h>

#include "platform/win/files/Registry.h"
#include "ui/mainframe/registrars/GuiRegistrarCorvan.h"
#include "ui/mainframe/MainFrameHooks.h"
#include "ui/mainframe/tests/PrivateRegistry.h"
#include "ui/mainframe/tests/TestFrameHost.h"

namespace registrartest {

// The host installed for a test's life: the one frame host of the frame's tests.
using ::HostScope;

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

private:
    // The record lives in a registry of its own: the other shard writes and deletes it too.
    PrivateRegistry m_registry;
};

} // namespace registrartest
