#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "platform/tests/TempFolder.h"
#include "support/editing/parameters/SupportParameterSetStore.h"
#include "support/editing/parameters/SupportParameterSets.h"

namespace {

using Names = std::vector<std::wstring>;

bool FileThere(const std::string& path)
{
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0;
}

struct LibraryFixture {
    testsupport::TempFolder folder{"corvan-parametersets-"};
    SupportParameterSetLibrary library{folder.WFile("sets.xml")};
    std::string File() const { return folder.Read("sets.xml"); }
};

SupportBuildParameters MarkedSet(int value)
{
    SupportBuildParameters set;
    set.thickness.MiddleAreaThickness = value;
    set.postProcessing.LatticeStructure = L"cell " + std::to_wstring(value);
    return set;
}

} // namespace

TEST(SupportParameterSets, KeysAndNamesOrderByUtf16Units)
{
    const SupportUtf16Less less;
    struct Case {
        std::wstring a, b;
        bool aFirst;
    };
    const Case cases[] = {
        {L"Coarse", L"Fine", true},
        {L"Fine", L"Fine2", true},
        {L"Z", L"a", true},  // ordinal, not case-folded
        {std::wstring(1, wchar_t(0x1F600)), std::wstring(1, wchar_t(0xFFFD)), true},
        {std::wstring(1, wchar_t(0xE000)), std::wstring(1, wchar_t(0xD7FF)), false},
        {L"same", L"same", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(less(c.a, c.b), c.aFirst) << std::string(c.a.begin(), c.a.end());
    }
}

TEST(SupportParameterSets, KeysMustNameAnElement)
{
    const std::pair<std::wstring, bool> cases[] = {
        {L"Block", true}, {L"_T-1.a", true}, {L"", false}, {L"1Block", false},
        {L"Two words", false}, {L"a:b", false}, {L"xmlType", false}, {L"<T>", false},
    };
    for (const auto& [key, valid] : cases)
        EXPECT_EQ(IsSupportParameterSetKey(key), valid) << std::string(key.begin(), key.end());
}

TEST(SupportParameterSets, NotReadyRefusesAndChangesNothing)
{
    LibraryFixture f;
    SupportBuildParameters set = MarkedSet(7);
    EXPECT_FALSE(f.library.Save(L"K", L"Fine", set));
    EXPECT_FALSE(f.library.Load(L"K", L"Fine", set));
    EXPECT_FALSE(f.library.Modify(L"Fine", L"X", L"K", SupportParameterSetLibrary::ModifyRename));
    EXPECT_TRUE(f.library.ListTypeKeys().empty());
    EXPECT_FALSE(FileThere(f.folder.File("sets.xml")));
}

TEST(SupportParameterSets, SavedSetsAreWrittenInOrderAndLoadBack)
{
    LibraryFixture f;
    ASSERT_TRUE(f.library.ReadFile());  // no file yet: empty and ready
    ASSERT_TRUE(f.library.IsReady());
    EXPECT_TRUE(f.library.Save(L"K", L"Fine", MarkedSet(1)));
    EXPECT_TRUE(f.library.Save(L"K", L"Coarse", MarkedSet(2)));
    EXPECT_TRUE(f.library.Save(L"B", L"Only", MarkedSet(3)));
    EXPECT_TRUE(f.library.Save(L"B", std::wstring(L"a < b & \"c\" ") + wchar_t(0x1F600), MarkedSet(5)));
    EXPECT_TRUE(f.library.Save(L"K", L"Fine", MarkedSet(9)));  // a taken name keeps its set
    EXPECT_FALSE(f.library.Save(L"bad key", L"n", MarkedSet(4)));
    EXPECT_FALSE(f.library.Save(L"K", L"", MarkedSet(4)));
    EXPECT_EQ(f.library.ListTypeKeys(), (Names{L"B", L"K"}));
    EXPECT_EQ(f.library.ListNames(L"K"), (Names{L"Coarse", L"Fine"}));
    EXPECT_TRUE(f.library.ListNames(L"absent").empty());

    const std::string file = f.File();
    const size_t b = file.find("<B>"), k = file.find("<K>"), coarse = file.find("<Name>Coarse</Name>"),
                 fine = file.find("<Name>Fine</Name>");
    ASSERT_NE(b, std::string::npos);
    ASSERT_NE(fine, std::string::npos);
    EXPECT_LT(b, k);
    EXPECT_LT(k, coarse);
    EXPECT_LT(coarse, file.find("<BuildParameters>", coarse));
    EXPECT_LT(coarse, fine);
    // Names with markup characters and a character above U+FFFF stay well-formed XML.
    if (std::system("command -v xmllint > /dev/null 2>&1") == 0)
        EXPECT_EQ(std::system(("xmllint --noout '" + f.folder.File("sets.xml") + "' 2>&1").c_str()), 0) << file;

    SupportBuildParameters target;
    EXPECT_TRUE(f.library.Load(L"K", L"Fine", target));
    EXPECT_EQ(target, MarkedSet(1));
    // An absent key or name leaves the target as it was, and is no failure.
    EXPECT_TRUE(f.library.Load(L"K", L"Absent", target));
    EXPECT_TRUE(f.library.Load(L"Absent", L"Fine", target));
    EXPECT_EQ(target, MarkedSet(1));

    // A library read at start holds the same sets and writes back the same bytes.
    SupportParameterSetLibrary again(f.folder.WFile("sets.xml"));
    ASSERT_TRUE(again.ReadFile());
    EXPECT_EQ(again.Sets(), f.library.Sets());
    EXPECT_TRUE(again.Modify(L"", L"", L"K", 1));
    EXPECT_EQ(f.File(), file);
}

TEST(SupportParameterSets, RenameAndDelete)
{
    LibraryFixture f;
    ASSERT_TRUE(f.library.ReadFile());
    ASSERT_TRUE(f.library.Save(L"K", L"Fine", MarkedSet(1)));
    ASSERT_TRUE(f.library.Save(L"K", L"Coarse", MarkedSet(2)));
    using L = SupportParameterSetLibrary;
    struct Case {
        const char* what;
        std::wstring oldName, newName;
        int mode;
        bool answer;
        Names after;
    };
    const Case cases[] = {
        {"mode 0 does nothing", L"Fine", L"X", L::ModifyNone, false, {L"Coarse", L"Fine"}},
        {"onto a taken name", L"Fine", L"Coarse", L::ModifyRename, true, {L"Coarse", L"Fine"}},
        {"a missing name", L"Gone", L"X", L::ModifyRename, true, {L"Coarse", L"Fine"}},
        {"rename", L"Fine", L"Alpha", L::ModifyRename, true, {L"Alpha", L"Coarse"}},
        {"delete", L"Coarse", L"", L::ModifyDelete, true, {L"Alpha"}},
        {"delete the last", L"Alpha", L"", L::ModifyDelete, true, {}},
    };
    for (const Case& c : cases) {
        const std::string before = f.File();
        std::remove(f.folder.File("sets.xml").c_str());
        EXPECT_EQ(f.library.Modify(c.oldName, c.newName, L"K", c.mode), c.answer) << c.what;
        EXPECT_EQ(f.library.ListNames(L"K"), c.after) << c.what;
        // Every accepted call rewrites the file, also when nothing changed.
        EXPECT_EQ(FileThere(f.folder.File("sets.xml")), c.answer) << c.what;
        if (!c.answer)
            f.folder.Write("sets.xml", before);
    }
    EXPECT_EQ(f.library.ListTypeKeys(), (Names{L"K"}));  // the key stays
    EXPECT_NE(f.File().find("<K></K>"), std::string::npos) << f.File();
    SupportParameterSetLibrary again(f.folder.WFile("sets.xml"));
    ASSERT_TRUE(again.ReadFile());
    EXPECT_EQ(again.ListTypeKeys(), (Names{L"K"}));
    EXPECT_TRUE(f.library.Modify(L"a", L"b", L"Absent", L::ModifyDelete));
}

TEST(SupportParameterSets, AFailedWriteKeepsTheOldFile)
{
    LibraryFixture f;
    ASSERT_TRUE(f.library.ReadFile());
    ASSERT_TRUE(f.library.Save(L"K", L"Fine", MarkedSet(1)));
    const std::string before = f.File();
    // A key whose enumeration has no word fails its write.
    SupportBuildParameters broken = MarkedSet(2);
    broken.line.Sync = static_cast<decltype(broken.line.Sync)>(77);
    EXPECT_FALSE(f.library.Save(L"K", L"Broken", broken));
    EXPECT_EQ(f.File(), before);
    // The entry stays in memory.
    EXPECT_EQ(f.library.ListNames(L"K"), (Names{L"Broken", L"Fine"}));
}

TEST(SupportParameterSets, AnUnreadableFileLeavesTheLibraryNotReady)
{
    const char* files[] = {"<not xml", "<?xml version=\"1.0\"?>\n<Other><K/></Other>\n"};
    for (const char* text : files) {
        LibraryFixture f;
        f.folder.Write("sets.xml", text);
        EXPECT_FALSE(f.library.ReadFile()) << text;
        EXPECT_FALSE(f.library.IsReady()) << text;
        EXPECT_FALSE(f.library.Save(L"K", L"Fine", MarkedSet(1))) << text;
        EXPECT_EQ(f.File(), text);
    }
}

namespace {

class FixedTypeChoice : public ISupportTypeChoice {
public:
    int GetSelectedType() override { return choice; }
    int choice = 0;
};

} // namespace

TEST(SupportParameterSetStore, KeysOfTheTypeChoices)
{
    testsupport::TempFolder folder{"corvan-parameterstore-"};
    FixedTypeChoice page;
    SupportParameterSetStore store(&page, folder.WFile("sets.xml"));
    const std::pair<int, std::wstring> cases[] = {
        {0, L"UNKNOWN"}, {1, L"Type1"}, {5, L"Type5"}, {9, L"Type9"}, {10, L"UNKNOWN"}, {-1, L"UNKNOWN"},
    };
    for (const auto& [choice, key] : cases) {
        page.choice = choice;
        EXPECT_EQ(store.KeyOfSelectedType(), key) << choice;
        // Every key can be saved under.
        if (key != L"UNKNOWN")
            EXPECT_TRUE(IsSupportParameterSetKey(key));
    }
    SupportParameterSetStore withoutPage(nullptr, folder.WFile("sets.xml"));
    EXPECT_EQ(withoutPage.SelectedType(), 0);
    EXPECT_EQ(withoutPage.KeyOfSelectedType(), L"UNKNOWN");
}

TEST(SupportParameterSetStore, TheLibraryHoldsTheFileBeforeTheFirstChange)
{
    testsupport::TempFolder folder{"corvan-parameterstore-"};
    {
        SupportParameterSetStore store(nullptr, folder.WFile("sets.xml"));
        ASSERT_TRUE(store.Library().IsReady());
        ASSERT_TRUE(store.Library().Save(store.KeyOfType(2), L"Fine", MarkedSet(4)));
    }
    SupportParameterSetStore store(nullptr, folder.WFile("sets.xml"));
    ASSERT_TRUE(store.Library().IsReady());
    ASSERT_TRUE(store.Library().Save(store.KeyOfType(3), L"Coarse", MarkedSet(5)));
    EXPECT_EQ(store.Library().ListTypeKeys(), (Names{L"Type2", L"Type3"}));
    SupportBuildParameters loaded;
    EXPECT_TRUE(store.Library().Load(L"Type2", L"Fine", loaded));
    EXPECT_EQ(loaded, MarkedSet(4));
}
