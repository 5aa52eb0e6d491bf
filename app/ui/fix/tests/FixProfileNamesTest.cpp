// The profile folder's names as the Profiles page lists them, and the names a user may give.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/tests/TempFolder.h"
#include "platform/win/CodePage.h"
#include "ui/fix/profiles/FixProfileNames.h"

using namespace Corvan::Fix;

TEST(FixProfileNames, OnlyProfileFilesAreListedSortedAndWithoutTheDefault)
{
    testsupport::TempFolder folder("corvan-fixnames-");
    const std::filesystem::path root(folder.Path());
    // The extension counts in either case, so b.FIX is listed as "b", while b.txt and the file
    // without an extension drop out. Both spellings of the default are left out.
    for (const char* file : {"b.FIX", "Default.fix", "a.fix", "b.txt", "DEFAULT.FIX", "noext"})
        std::ofstream(root / file) << "x";
    // A folder with the right extension is not a profile, so "c" must not appear.
    std::filesystem::create_directory(root / "c.fix");
    const std::wstring wide = hvn::win::Utf8ToWide(folder.Path());
    EXPECT_EQ(ListFixProfileNames(wide), (std::vector<std::wstring>{L"a", L"b"}));
    // A trailing separator changes nothing, and a missing or empty path gives an empty list.
    EXPECT_EQ(ListFixProfileNames(wide + L"\\"), (std::vector<std::wstring>{L"a", L"b"}));
    EXPECT_TRUE(ListFixProfileNames(wide + L"\\missing").empty());
    EXPECT_TRUE(ListFixProfileNames(L"").empty());
}

TEST(FixProfileNames, UserNamesStayPlainFileNames)
{
    struct Case {
        const wchar_t* name;
        bool valid;
    };
    // Surrounding blanks do not rescue a name: " .. " and " default " fail like their trimmed
    // forms. Only the whole word is reserved, so "defaults" passes.
    const Case cases[] = {
        {L"bracket 2", true}, {L"a.b", true},  {L"", false},     {L"   ", false}, {L".", false},
        {L" .. ", false},     {L"a?b", false}, {L"a/b", false},  {L"a\\b", false}, {L"c:d", false},
        {L"x*", false},       {L"\"q\"", false}, {L"<a>", false}, {L"a|b", false}, {L"tab\there", false},
        {L"Default", false},  {L" default ", false}, {L"defaults", true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsValidFixProfileName(c.name), c.valid) << testing::PrintToString(std::wstring(c.name));
}
