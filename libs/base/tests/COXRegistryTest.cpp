// The registry access object: one root, one open key, string values.
#include <gtest/gtest.h>

#include <string>

#include "TestRoots.h"
#include "base/settings/COXRegistry.h"

TEST(COXRegistry, WritesReadsAndRefusesWhatItCannotReach)
{
    TestRoot root;
    COXRegistry reg;
    EXPECT_FALSE(reg.OpenKey(L"Software\\X")) << "no root yet";
    EXPECT_FALSE(reg.Connect(HKEY_CURRENT_USER, L"\\\\other")) << "no remote registry";
    ASSERT_TRUE(reg.Connect(HKEY_CURRENT_USER, nullptr));

    // A missing key is created for writing.
    ASSERT_TRUE(reg.CheckAndOpenKeyForWrite(L"Software\\Harrowgrove\\Quote"));
    EXPECT_TRUE(reg.SetStringValue(L"Name", L"Mould 7"));
    CString text = L"stale";
    EXPECT_TRUE(reg.GetStringValue(L"Name", text));
    EXPECT_EQ(std::wstring(text.GetString()), L"Mould 7");

    // Not a string, too long, missing: empty and false.
    const DWORD number = 5;
    ASSERT_EQ(RegSetValueExW(reg.GetKey(), L"Count", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&number), 4),
              ERROR_SUCCESS);
    EXPECT_TRUE(reg.SetStringValue(L"Long", std::wstring(3000, L'x').c_str()));
    for (const wchar_t* name : {L"Count", L"Long", L"Missing"}) {
        text = L"stale";
        EXPECT_FALSE(reg.GetStringValue(name, text)) << name;
        EXPECT_TRUE(text.IsEmpty()) << name;
    }

    // Another object reopens the key read-only and cannot write through it.
    COXRegistry reader;
    ASSERT_TRUE(reader.Connect(HKEY_CURRENT_USER));
    ASSERT_TRUE(reader.OpenKey(L"Software\\Harrowgrove\\Quote", KEY_READ));
    EXPECT_TRUE(reader.GetStringValue(L"Name", text));
    EXPECT_FALSE(reader.SetStringValue(L"Name", L"changed"));
    EXPECT_FALSE(reader.OpenKey(L"Software\\Harrowgrove\\Missing", KEY_READ));
    EXPECT_EQ(reader.GetKey(), nullptr) << "the key it held is closed";

    // A key that opens only for reading is not taken for writing, and nothing is created.
    COXRegistry machine;
    ASSERT_TRUE(machine.Connect(HKEY_LOCAL_MACHINE));
    ASSERT_TRUE(machine.CheckAndOpenKeyForWrite(L"Software\\Harrowgrove"));
    hvn::win::SetRegistryWriteDenied(HKEY_LOCAL_MACHINE, true);
    EXPECT_FALSE(machine.CheckAndOpenKeyForWrite(L"Software\\Harrowgrove"));
    EXPECT_FALSE(machine.CheckAndOpenKeyForWrite(L"Software\\Harrowgrove\\New"));
    hvn::win::SetRegistryWriteDenied(HKEY_LOCAL_MACHINE, false);
    EXPECT_FALSE(machine.OpenKey(L"Software\\Harrowgrove\\New", KEY_READ));
}
