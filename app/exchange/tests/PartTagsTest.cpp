/*
 * Checks the tags of parts as a list held in a named property: editing it, copying it and keeping
 * it in a project file. The first tests work on bare lists and property collections. The last one
 * saves a tagged part from one database and loads it into another, with the tag property installed
 * for both steps.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

#include "platform/tests/TempFolder.h"
#include "document/project/ModuleItemsSax.h"
#include "document/project/ProjectContexts.h"
#include "document/project/ProjectFile.h"
#include "document/project/ProjectInformation.h"
#include "exchange/tags/QuenlyPartTags.h"
#include "kernel/mesh/tests/MeshFixtures.h"
#include "model/scene/core/Application.h"
#include "model/scene/core/PropertyCollection.h"
#include "model/scene/database/DataSet.h"
#include "model/scene/database/Database.h"
#include "model/scene/parts/Part.h"

using namespace PartTags;
using Tags = std::vector<std::wstring>;

TEST(PartTags, AddingAndDeletingChangeEachListOnce)
{
    QuenlyPartTags first, second;
    first.tags = {L"A"};
    AddTag({&first, &second}, L"A");
    EXPECT_EQ(first.tags, Tags{L"A"}) << "a part that carries the tag keeps one";
    EXPECT_EQ(second.tags, Tags{L"A"});
    AddTag({&second}, L"a");
    EXPECT_EQ(second.tags, (Tags{L"A", L"a"})) << "letter case makes another tag";

    QuenlyPartTags repeated;
    repeated.tags = {L"A", L"B", L"A"};
    // Every occurrence goes, so A, B, A becomes B, and a null entry among the lists is skipped.
    DeleteTag({&repeated, nullptr}, L"A");
    EXPECT_EQ(repeated.tags, Tags{L"B"});
}

TEST(PartTags, PropertyIsMadeOnceAndCopiedWithThePart)
{
    CorvanCore::PropertyCollection properties;
    QuenlyPartTags* list = GetOrCreateQuenlyPartTags(properties);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(GetOrCreateQuenlyPartTags(properties), list);
    list->tags = {L"X"};
    CorvanCore::PropertyCollection copy(properties);
    // Finds the copied property and does not make a new one, as the tag X in it shows.
    QuenlyPartTags* copied = GetOrCreateQuenlyPartTags(copy);
    EXPECT_NE(copied, list) << "the copy owns a list of its own";
    EXPECT_EQ(copied->tags, Tags{L"X"});
    // Another value under the name is replaced by an empty list.
    properties.SetProperty(kPropertyName, new CorvanCore::SimplePropertyValue<int>(3));
    EXPECT_TRUE(GetOrCreateQuenlyPartTags(properties)->tags.empty());
}

TEST(PartTags, ProjectFileKeepsTheTagsInOrder)
{
    const testsupport::TempFolder temp("part-tags-");
    const std::filesystem::path folder = temp.Path();
    const std::wstring path = (folder / "tags.corvan").wstring();
    RegisterCorvanTemporarySaxHandler();
    // Installed before the save and kept until after the load, since both have to know the
    // property.
    InstallPartTagsProperty(true);
    {
        // The application ends with this block, so the tags found later can only come from the
        // file.
        CorvanCore::Application app;
        CorvanCore::Database* db = app.GetDatabase();
        auto* mesh = new MStlBase();
        fixtures::AddCube(*mesh, 10);
        auto* tagged = new CorvanCore::Part(mesh);
        tagged->SetName(L"tagged");
        db->MoveItemToDataSet(db->GetMainDataSet(), tagged, false);
        // The second tag contains characters that XML has to escape, and they must come back
        // unchanged.
        GetOrCreateQuenlyPartTags(*tagged)->tags = {L"X", L"Y & <Z>"};
        CorvanSAXProjectFile root;
        ASSERT_TRUE(SaveProjectFile(root, path));
    }
    CorvanCore::Database target;
    CorvanReadContext context(&target);
    CorvanSAXProjectFile root;
    ASSERT_TRUE(Load(context, root, path));
    CorvanCore::Part* part = nullptr;
    // A failed cast sets part back to null, so a data set without any part is caught by the check
    // after the loop.
    for (CorvanCore::IDataItem* item : target.GetMainDataSet()->GetItems())
        if ((part = dynamic_cast<CorvanCore::Part*>(item)))
            break;
    ASSERT_NE(part, nullptr);
    // Reads the property directly, because GetOrCreateQuenlyPartTags would make an empty list and
    // hide that none was loaded.
    auto* held = dynamic_cast<CorvanCore::ComplexProperty<QuenlyPartTags>*>(part->GetProperty(kPropertyName));
    ASSERT_NE(held, nullptr);
    EXPECT_EQ(held->GetValue()->tags, (Tags{L"X", L"Y & <Z>"}));
    Corvan::RemovePartIndex(part->GetStl());
    InstallPartTagsProperty(false);
}
