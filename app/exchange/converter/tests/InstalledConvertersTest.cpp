/*
 * Checks the two steps that lead to a converter: reading the registrations from the registry, and
 * turning registrations into a sorted list from which one is chosen. The first test works on data
 * in memory; the second writes real keys under both roots and clears them before and after. The
 * registry step keeps entries in the order found, so sorting and the filtering of version names
 * belong to the list step.
 */
#include "exchange/converter/InstalledConverters.h"

#include <gtest/gtest.h>

#include "platform/win/files/Registry.h"

namespace {

using MCADImportFunctions::MConverterInstallation;

TEST(InstalledConvertersTest, VersionsOfThreeNumbersOldestFirst)
{
    const std::vector<MConverterInstallation> registered{{L"9.0", L"/a"},   {L"8.1.10", L"/b"}, {L"8.0.3", L"/c"},
                                                         {L"8.1.2", L"/d"}, {L"8.x.1", L"/e"},  {L"+8.2.0.", L"/f"},
                                                         {L"8..1", L"/g"},  {L"1.2.3.4", L"/h"}};
    const std::vector<MInstalledConverter> installed = ListInstalledVersions(registered);
    std::vector<std::wstring> texts;
    for (const MInstalledConverter& c : installed)
        texts.push_back(c.VersionText());
    // Parts compare as numbers: 8.1.2 comes before 8.1.10, which sorting as text would reverse.
    EXPECT_EQ(texts, (std::vector<std::wstring>{L"8.0.3", L"8.1.2", L"8.1.10", L"8.2.0"}));

    // An exact version wins. Otherwise the newest with the same first two numbers is taken, so
    // 8.1.0 gives 8.1.10, and "v8 r1" is read as 8 and 1. With no match, or nothing chosen, it is
    // the newest of all, 8.2.0.
    const struct {
        const wchar_t* chosen;
        const wchar_t* path;
    } cases[] = {{L"8.1.0", L"/b"}, {L"8.1.2", L"/d"}, {L"8.0", L"/c"}, {L"7.5.1", L"/f"}, {L"", L"/f"}, {L"v8 r1", L"/b"}};
    for (const auto& c : cases) {
        const MInstalledConverter* chosen = ChooseInstalledConverter(installed, c.chosen);
        ASSERT_NE(chosen, nullptr);
        EXPECT_EQ(chosen->executablePath, c.path) << c.chosen;
    }
    // An empty list gives null, so callers have to test the pointer.
    EXPECT_EQ(ChooseInstalledConverter({}, L"8.1.0"), nullptr);
}

TEST(InstalledConvertersTest, RegistrationsOfTheUserHideTheMachines)
{
    // A failed ASSERT_EQ leaves just this lambda, not the test, and it compiles because the lambda
    // returns void.
    auto put = [](HKEY root, const std::wstring& version, const wchar_t* path, DWORD type = REG_SZ) {
        HKEY key = nullptr;
        const std::wstring name = L"Software\\Harrowgrove\\HvnConvert.32\\" + version + L"\\Interface.3";
        ASSERT_EQ(RegCreateKeyExW(root, name.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
                  ERROR_SUCCESS);
        RegSetValueExW(key, L"ExecutablePath", 0, type, reinterpret_cast<const BYTE*>(path),
                       static_cast<DWORD>((wcslen(path) + 1) * 2));
        RegCloseKey(key);
    };
    // Keys left by an earlier run would spoil the empty check. The results are ignored, as the
    // trees may not exist.
    RegDeleteTreeW(HKEY_CURRENT_USER, L"Software\\Harrowgrove\\HvnConvert.32");
    RegDeleteTreeW(HKEY_LOCAL_MACHINE, L"Software\\Harrowgrove\\HvnConvert.32");
    EXPECT_TRUE(MCADImportFunctions::GetInstalledConverters().empty());

    put(HKEY_CURRENT_USER, L"8.1.2", L"/user/convert");
    put(HKEY_LOCAL_MACHINE, L"8.1.2", L"/machine/convert");
    put(HKEY_LOCAL_MACHINE, L"8.0.3", L"/machine/old", REG_EXPAND_SZ);
    // A version without the interface this client speaks is no installation.
    HKEY bare = nullptr;
    RegCreateKeyExW(HKEY_LOCAL_MACHINE, L"Software\\Harrowgrove\\HvnConvert.32\\9.0.0", 0, nullptr, 0, KEY_ALL_ACCESS,
                    nullptr, &bare, nullptr);
    RegCloseKey(bare);

    const auto installations = MCADImportFunctions::GetInstalledConverters();
    ASSERT_EQ(installations.size(), 2u);
    // The user's entry comes first and replaces the machine's 8.1.2; the older 8.0.3 follows, so
    // this order is not by version.
    EXPECT_EQ(installations[0].Name, L"8.1.2");
    EXPECT_EQ(installations[0].ExecutablePath, L"/user/convert");
    EXPECT_EQ(installations[1].Name, L"8.0.3");
    EXPECT_EQ(installations[1].ExecutablePath, L""); // not a plain string
    RegDeleteTreeW(HKEY_CURRENT_USER, L"Software\\Harrowgrove\\HvnConvert.32");
    RegDeleteTreeW(HKEY_LOCAL_MACHINE, L"Software\\Harrowgrove\\HvnConvert.32");
}

} // namespace
