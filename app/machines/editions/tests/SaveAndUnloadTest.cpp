// The save-and-unload page's rules: which folders the export may write into, the merged
// part's name, and which parts count as added since the container was shown.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../../../model/scene/tests/SceneTestSupport.h"
#include "machines/editions/pages/platform/SaveAndUnload.h"
#include "model/operations/manager/OperationManager.h"
#include "model/operations/parts/PartCollection.h"
#include "model/scene/core/Application.h"
#include "model/scene/database/DataSet.h"
#include "model/scene/database/Database.h"
#include "model/scene/items/MachineLayer.h"
#include "model/scene/parts/Part.h"
#include "platform/win/system/WallClock.h"

using namespace Corvan::Editions;

namespace {

// Checks the export path and naming helpers on plain strings, then runs merging and unloading on a
// real database held by a fixture. The fixed time below feeds both the pure naming function and,
// through a scoped clock, the merge itself, so both expect the same stamp. The snapshot test
// depends on call order: a part counts as new when measured against the latest Take.
std::tm FifthOfMarch2013()
{
    std::tm t{};
    // tm counts years from 1900 and months from 0, so 113 and 2 mean March 2013, which the names
    // print as 05_03_2013.
    t.tm_year = 113;
    t.tm_mon = 2;
    t.tm_mday = 5;
    t.tm_hour = 14;
    t.tm_min = 7;
    t.tm_sec = 9;
    return t;
}

struct UnloadPlatform : ::testing::Test {
    CorvanCore::Application application;
    // Members are initialised in the order they are declared, so the application has to come
    // before the database and the set taken from it.
    CorvanCore::Database& database = *application.GetDatabase();
    CorvanCore::DataSet* set = database.GetActiveDataSet();
    OperationManager operations;

    CorvanCore::Part* AddCube(const std::wstring& name, int32_t x)
    {
        auto* part = new CorvanCore::Part(scenetest::Cube(10, x, 0, 0));
        part->SetName(name);
        database.MoveItemToDataSet(set, part, false);
        return part;
    }
    std::vector<std::wstring> Names() const
    {
        std::vector<CorvanCore::Part*> parts;
        CorvanCore::CollectPartsOfDataSet(parts, set);
        std::vector<std::wstring> names;
        for (const CorvanCore::Part* part : parts)
            names.push_back(part->GetName());
        return names;
    }
};

} // namespace

TEST(SaveAndUnload, TheExportNeedsAFolderBelowARoot)
{
    // Blanks at the end do not count, so "c:/out  " is usable while three blanks are as good as
    // empty. "C:out" is relative to the drive's current folder and is refused like "out".
    const struct {
        const wchar_t* folder;
        bool usable;
    } cases[] = {
        {L"", false}, {L"   ", false}, {L"C:", false}, {L"c:", false}, {L"C:\\", false}, {L"\\", false},
        {L"/", false}, {L"out", false}, {L"C:out", false}, {L"C:\\out", true}, {L"c:/out  ", true},
        {L"/home/user/out", true}, {L"\\tmp\\", true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IsUsableOutputFolder(c.folder), c.usable) << '"' << std::wstring(c.folder).size() << '"';
    // Trailing blanks go and a separator is added in the path's own style; one already there is
    // not doubled.
    EXPECT_EQ(ExportFolderText(L"C:\\out  "), L"C:\\out\\");
    EXPECT_EQ(ExportFolderText(L"/home/out/"), L"/home/out/");
}

TEST(SaveAndUnload, TheMergedPartIsNamedAfterTheMachineAndTheTime)
{
    const std::tm t = FifthOfMarch2013();
    EXPECT_EQ(MergedPartName(L"Merged", L"M", t), L"M_05_03_2013__14_07_09");
    // Folder and extension come from the first name and only the stem is replaced.
    EXPECT_EQ(MergedPartName(L"C:\\parts\\cube.stl", L"M", t), L"C:\\parts\\M_05_03_2013__14_07_09.stl");
    // The dot in "a.b" belongs to a folder, so it must not be taken for the start of an extension.
    EXPECT_EQ(MergedPartName(L"/a.b/cube", L"M", t), L"/a.b/M_05_03_2013__14_07_09");
}

TEST_F(UnloadPlatform, OnePartIsNeitherMergedNorRenamed)
{
    AddCube(L"cube", 0);
    EXPECT_FALSE(MergePlatformParts(set));
    EXPECT_EQ(Names(), std::vector<std::wstring>{L"cube"});
}

TEST_F(UnloadPlatform, ThreePartsMergeIntoOneNamedAfterMachineAndTime)
{
    // Holds the local time still for this scope, so the stamp in the merged name can be compared
    // exactly.
    hvn::win::FixedLocalTimeScope now(FifthOfMarch2013());
    auto* machine = new scenetest::Machine();
    machine->definition.SetName(L"M");
    MachineLayer::SetMachine(set, machine);
    for (int i = 0; i < 3; ++i)
        AddCube(L"cube" + std::to_wstring(i), 100 * i);
    ASSERT_TRUE(MergePlatformParts(set));
    EXPECT_EQ(Names(), std::vector<std::wstring>{L"M_05_03_2013__14_07_09"});
}

TEST_F(UnloadPlatform, NewPartsAreKnownByIdentityNotByName)
{
    PartSnapshot snapshot;
    snapshot.Take(set);
    EXPECT_TRUE(snapshot.NewParts(set).empty()); // empty platform
    CorvanCore::Part* kept = AddCube(L"a", 0);
    CorvanCore::Part* renamed = AddCube(L"b", 100);
    snapshot.Take(set);
    // Leaving after adding nothing unloads nothing.
    EXPECT_TRUE(snapshot.NewParts(set).empty());
    // A new name does not make an old part new, and an old name does not hide a new part: only the
    // third cube is listed and unloaded.
    renamed->SetName(L"b2");
    CorvanCore::Part* sameName = AddCube(L"a", 200);
    EXPECT_EQ(snapshot.NewParts(set), std::vector<CorvanCore::Part*>{sameName});
    ASSERT_TRUE(UnloadWithoutSaving(snapshot.NewParts(set)));
    EXPECT_EQ(Names(), (std::vector<std::wstring>{L"a", L"b2"}));
    EXPECT_EQ(kept->GetName(), L"a");
}
