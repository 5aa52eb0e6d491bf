/*
 * Checks that assigning build profiles to parts is one step in the operation manager, with undo
 * and redo. Parts come from imported cubes, ExecuteAssignment runs on a map from part to GUID, and
 * the results are read back as the text of each part's profile property.
 */
#include <gtest/gtest.h>

#include "DocumentFixture.h"
#include "document/tooling/BuildProfileAssignment.h"
#include "document/project/ModuleItemsSax.h"

namespace {

using namespace doctest_support;
using CorvanCore::Part;

class BuildProfiles : public DocumentTest {
protected:
    Part* AddPart(const std::string& name)
    {
        EXPECT_TRUE(ImportStlFile(document.get(), W(Stl(name + ".stl", BinaryStl(Cube(0, 0, 0, 10)))), false, -1));
        return Parts().back();
    }
    static std::wstring Profile(const Part* part)
    {
        auto* value = dynamic_cast<CorvanCore::SimplePropertyValue<std::wstring>*>(
            part->GetProperty(ZUV::Profile::PROFILE_PROPERTY));
        return value ? value->GetValue() : L"<none>";
    }
    static MStlRevisionSystem::MGuid NewGuid()
    {
        MStlRevisionSystem::MGuid guid;
        guid.Generate();
        return guid;
    }
};

TEST_F(BuildProfiles, EmptyMapRecordsNothing)
{
    AddPart("a");
    // Taken after the import, so that any operation the import records is not mistaken for one
    // made by the empty assignment.
    CorvanCore::IOperation* before = manager.GetLastOperation();
    ZUV::Profile::ExecuteAssignment({});
    EXPECT_EQ(before, manager.GetLastOperation());
}

TEST_F(BuildProfiles, OneUndoableStepAssignsEveryPartAndLeavesTheCallersMap)
{
    Part* plain = AddPart("plain");
    Part* named = AddPart("named");
    // One part starts with a value and the other without, so undo has to both restore "old" and
    // take a property away again.
    named->SetProperty(ZUV::Profile::PROFILE_PROPERTY,
                       new CorvanCore::SimplePersistPropertyValue<std::wstring>(ZUV::Profile::PROFILE_PROPERTY, L"old"));
    const MStlRevisionSystem::MGuid first = NewGuid(), second = NewGuid();
    const ZUV::Profile::PartProfileMap map = {{plain, first}, {named, second}};

    ZUV::Profile::ExecuteAssignment(map);
    ASSERT_EQ(2u, map.size());
    EXPECT_EQ(first, map.at(plain));
    auto* op = dynamic_cast<ZUV::Profile::AssignOperation*>(manager.GetLastOperation());
    ASSERT_NE(nullptr, op);
    // The operation is compared with the caller's map only after the launch of the step, which
    // shows that the map was not emptied into it.
    EXPECT_EQ(map.size(), op->GetParameters().partProfiles.size());
    EXPECT_EQ(map.begin()->first->GetDataSet(), op->GetParameters().dataSet);
    EXPECT_EQ(first.ToString(), Profile(plain));
    EXPECT_EQ(second.ToString(), Profile(named));

    ASSERT_TRUE(manager.Undo());
    EXPECT_EQ(L"<none>", Profile(plain));
    EXPECT_EQ(L"old", Profile(named));
    ASSERT_TRUE(manager.Redo());
    EXPECT_EQ(first.ToString(), Profile(plain));
    EXPECT_EQ(second.ToString(), Profile(named));
}

} // namespace
