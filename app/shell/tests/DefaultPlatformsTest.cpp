// The default platforms' registry text and list operations, and the file associations the
// application leaves in the user's registry at exit.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "document/DocumentPreferences.h"
#include "model/operations/ApplicationFiles.h"
#include "model/scene/core/IPreferences.h"
#include "platform/tests/TempFolder.h"
#include "platform/win/files/Registry.h"
#include "shell/startup/RecentAndPlatforms.h"
#include "ui/preferences/CPreferencesRP.h"

using Corvan::DefaultPlatformList;

namespace {

std::vector<std::pair<std::wstring, int>> Entries(const DefaultPlatformList& list)
{
    std::vector<std::pair<std::wstring, int>> out;
    for (const auto& [name, count] : list)
        out.emplace_back(name.GetString(), count);
    return out;
}

struct RegistrySandbox {
    RegistrySandbox() { hvn::win::SetRegistryFolder(folder.Path() + "/registry"); }
    ~RegistrySandbox() { hvn::win::SetRegistryFolder(""); }
    testsupport::TempFolder folder{"corvan-platforms-"};
};

std::wstring ReadUserText(const wchar_t* path, const wchar_t* name, bool& found)
{
    HKEY key = nullptr;
    found = false;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, path, 0, KEY_READ, &key) != ERROR_SUCCESS)
        return {};
    wchar_t value[512] = {};
    DWORD size = sizeof value;
    DWORD type = 0;
    found = RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<BYTE*>(value), &size) == ERROR_SUCCESS;
    RegCloseKey(key);
    return value;
}

void WriteUserText(const wchar_t* path, const wchar_t* name, const std::wstring& text)
{
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, path, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()), DWORD((text.size() + 1) * 2));
    RegCloseKey(key);
}

TEST(DefaultPlatforms, RegistryTextReadsAsTheProgramWroteIt)
{
    struct Case {
        const wchar_t* text;
        std::vector<std::pair<std::wstring, int>> entries;
        const wchar_t* written;
    };
    const Case cases[] = {
        {L"a:2;b:1;", {{L"a", 2}, {L"b", 1}}, L"a:2;b:1;"},
        {L"Big Printer", {{L"Big Printer", 1}}, L"Big Printer:1;"},
        {L"a:x;b:7", {{L"a", 0}, {L"b", 7}}, L"a:0;b:7;"},
        {L"", {}, L""},
        // A piece without a count makes the whole text one name.
        {L"a:2;b", {{L"a:2;b", 1}}, L"a:2;b:1;"},
    };
    for (const Case& c : cases) {
        DefaultPlatformList list;
        Corvan::ParseDefaultPlatforms(c.text, list);
        EXPECT_EQ(Entries(list), c.entries) << hvn::win::WideToUtf8(c.text);
        EXPECT_EQ(Corvan::FormatDefaultPlatforms(list), c.written) << hvn::win::WideToUtf8(c.text);
    }
}

TEST(DefaultPlatforms, ListOperations)
{
    DefaultPlatformList list;
    EXPECT_TRUE(Corvan::AddDefaultPlatform(list, L"M1"));
    EXPECT_TRUE(Corvan::AddDefaultPlatform(list, L"m1"));
    EXPECT_TRUE(Corvan::AddDefaultPlatform(list, L"M1"));
    // Names that the registry text could not carry are refused.
    EXPECT_FALSE(Corvan::AddDefaultPlatform(list, L"a:b"));
    EXPECT_FALSE(Corvan::AddDefaultPlatform(list, L"a;b"));
    EXPECT_EQ(list.size(), 3u);

    Corvan::RemoveDefaultPlatform(list, L"M1");
    Corvan::RemoveDefaultPlatform(list, L"absent");
    EXPECT_EQ(Entries(list), (std::vector<std::pair<std::wstring, int>>{{L"m1", 1}, {L"M1", 1}}));

    std::vector<std::wstring> seen;
    EXPECT_FALSE(Corvan::ForEachDefaultPlatform(list, [&](const CString& name, int) {
        seen.emplace_back(name.GetString());
        return false;
    }));
    EXPECT_EQ(seen.size(), 1u);
    EXPECT_TRUE(Corvan::ForEachDefaultPlatform(list, [](const CString&, int) { return true; }));
    try {
        Corvan::ForEachDefaultPlatform(list, {});
        ADD_FAILURE() << "an empty callable must be refused";
    } catch (const std::exception& e) {
        EXPECT_STREQ(e.what(), "call to empty boost::function");
    }

    Corvan::PruneDefaultPlatforms(list, [](const CString& name) { return name == CString(L"M1"); });
    EXPECT_EQ(Entries(list), (std::vector<std::pair<std::wstring, int>>{{L"M1", 1}}));
}

TEST(DefaultPlatforms, StartUpReadsAndWritesBackAndExitLeavesForeignAssociations)
{
    RegistrySandbox sandbox;
    CPreferencesRP preferences;
    AddDocumentPreferences(preferences);
    const wchar_t* key = L"SOFTWARE\\Harrowgrove\\CorvanV";

    // A first start makes the key.
    DefaultPlatformList list;
    ASSERT_TRUE(Corvan::ReadDefaultPlatforms(list));
    bool found = false;
    EXPECT_EQ(ReadUserText(key, L"DefaultPlatforms.MiniCorvan", found), L"");
    EXPECT_TRUE(found);

    WriteUserText(key, L"DefaultPlatforms.MiniCorvan", L"a:2;b:1;");
    ASSERT_TRUE(Corvan::ReadDefaultPlatforms(list));
    EXPECT_EQ(Entries(list), (std::vector<std::pair<std::wstring, int>>{{L"a", 2}, {L"b", 1}}));
    EXPECT_EQ(ReadUserText(key, L"DefaultPlatforms.MiniCorvan", found), L"a:2;b:1;");

    // Not associated: another program's ".STL" stays, the program's own ".CVX" goes.
    WriteUserText(L"Software\\Classes\\.STL", L"", L"OtherViewer.Stl");
    WriteUserText(L"Software\\Classes\\.CVX", L"", CorvanDocumentProgId);
    preferences.SetValue(L"General/File_Associations", L"associate_stl_files", CorvanCore::PreferenceValue(false));
    preferences.SetValue(L"General/File_Associations", L"associate_cvx_files", CorvanCore::PreferenceValue(false));
    list.emplace_back(L"c", 3);
    ASSERT_TRUE(Corvan::WriteAssociationsAndDefaultPlatforms(list));
    EXPECT_EQ(ReadUserText(L"Software\\Classes\\.STL", L"", found), L"OtherViewer.Stl");
    ReadUserText(L"Software\\Classes\\.CVX", L"", found);
    EXPECT_FALSE(found);
    EXPECT_EQ(ReadUserText(key, L"DefaultPlatforms.MiniCorvan", found), L"a:2;b:1;c:3;");

    // Associated: the program takes ".STL".
    preferences.SetValue(L"General/File_Associations", L"associate_stl_files", CorvanCore::PreferenceValue(true));
    ASSERT_TRUE(Corvan::WriteAssociationsAndDefaultPlatforms(list));
    EXPECT_EQ(ReadUserText(L"Software\\Classes\\.STL", L"", found), CorvanDocumentProgId);
}

} // namespace
