// The coordinate systems as the program installs them: they travel in a project through
// the document's item handler and follow the parts that tools move.
#include <gtest/gtest.h>

#include "ProjectTestSupport.h"
#include "document/CoordinateSystemServices.h"
#include "document/project/ProjectContexts.h"
#include "document/project/ProjectFile.h"
#include "model/operations/parts/PartOperationServices.h"
#include "model/scene/core/Application.h"
#include "model/scene/database/DataSet.h"
#include "model/scene/database/Database.h"
#include "model/scene/items/CoordinateSystems.h"
#include "model/scene/parts/Part.h"
#include "model/scene/parts/PartUtilities.h"

namespace {

// Installs the coordinate system services for as long as the object lives. The destructor takes
// them out again, so a test that returns early from a failed ASSERT leaves nothing installed for
// the next one.
struct InstalledSystems {
    InstalledSystems() { InstallCoordinateSystemServices(true); }
    ~InstalledSystems() { InstallCoordinateSystemServices(false); }
};

TEST(CoordinateSystemServices, ProjectKeepsTheSystemsAndPartsMoveThem)
{
    // Declared before every database here, so it is destroyed last and the services outlive the
    // items that use them.
    InstalledSystems installed;
    projecttest::Sandbox sandbox;
    const std::wstring path = sandbox.WFile("systems.corvan");
    {
        // This scope ends before the load, so the checks below can only see what came back from
        // the saved project.
        CorvanCore::Application app;
        CorvanCore::Database* db = app.GetDatabase();
        CorvanCore::Part* part = projecttest::CubePart(L"Bracket");
        db->MoveItemToDataSet(db->GetMainDataSet(), part, false);
        auto* system = new Corvan::CoordinateSystem;
        system->name = L"Datum";
        system->attachedPart = part;
        system->frame.SetTranslation(MMPoint3d<double>(1, 2, 3));
        db->MoveItemToDataSet(db->GetMainDataSet(), system, false);
        auto* other = new Corvan::CoordinateSystem;
        other->name = L"Other";
        other->visible = false;
        db->MoveItemToDataSet(db->GetMainDataSet(), other, false);
        Corvan::CoordinateSystemManager::GetOrCreate(db)->SetActiveSystem(other);

        // A tool's translation of the part takes its free system along, not the others.
        const double vector[3] = {10, 0, 0};
        CorvanCore::GetPartOperationServices().translateAttachedSystems(part, vector);
        // Element 3 of the matrix holds the x translation: 1 from the frame plus 10 from the
        // vector gives 11. The other system has no attached part and keeps 0.
        EXPECT_EQ(system->frame.matrix[3], 11.0);
        EXPECT_EQ(other->frame.matrix[3], 0.0);
        CorvanSAXProjectFile root;
        ASSERT_TRUE(SaveProjectFile(root, path));
    }
    CorvanCore::Database target;
    CorvanReadContext context(&target);
    CorvanSAXProjectFile root;
    ASSERT_TRUE(Load(context, root, path));
    CorvanCore::DataSet* main = target.GetMainDataSet();
    ASSERT_EQ(Corvan::CountCoordinateSystems(main), 2u);
    Corvan::CoordinateSystemManager* manager = Corvan::CoordinateSystemManager::GetOrCreate(&target);
    const std::vector<Corvan::CoordinateSystem*> systems = manager->GetSystems();
    ASSERT_EQ(systems.size(), 2u);
    EXPECT_EQ(systems[0]->name, L"Datum");
    // The saved part no longer exists, so the link is checked against the part loaded under the
    // same name. The next check stops two null pointers from passing as a match.
    EXPECT_EQ(systems[0]->attachedPart, CorvanCore::FindPartByName(main, L"Bracket"));
    EXPECT_NE(systems[0]->attachedPart, nullptr);
    EXPECT_EQ(systems[0]->frame.matrix[3], 11.0);
    EXPECT_FALSE(systems[1]->visible);
    EXPECT_EQ(manager->GetActiveSystem(), systems[1]);
    // Both loading and GetOrCreate could add a manager to this data set, so the items themselves
    // are counted.
    size_t managers = 0;
    for (CorvanCore::IDataItem* item : main->GetItems())
        managers += dynamic_cast<Corvan::CoordinateSystemManager*>(item) != nullptr;
    EXPECT_EQ(managers, 1u) << "the project fills the one manager";
}

} // namespace
