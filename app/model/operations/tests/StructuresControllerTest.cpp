/*
 * Checks how the structures module ends when its subject is deleted or the database is cleared,
 * and tests the small unit, extent and revision helpers beside it. The fixture replaces the
 * controller's page services with lambdas over a flag, and Start enables the module and runs two
 * undoable steps. Removing the subject must then take back those steps, close the page, tell the
 * observer and empty the state.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "../../scene/tests/SaxTestSupport.h"
#include "../../scene/tests/SceneTestSupport.h"
#include "OperationsTestSupport.h"
#include "kernel/mesh/tracking/MStlRevisionGuid.h"
#include "model/operations/manager/OperationManager.h"
#include "model/operations/assemblies/SceneOperations.h"
#include "model/operations/commands/StructuresController.h"
#include "model/scene/core/Application.h"

using namespace CorvanCore;
using namespace Structures;

namespace {

struct Observer : IModuleObserver {
    void OnModuleReset() override { ++resets; }
    int resets = 0;
};

class StructuresModule : public ::testing::Test {
protected:
    StructuresModule()
    {
        db.MoveItemToDataSet(db.GetMainDataSet(), subject, false);
        db.MoveItemToDataSet(db.GetMainDataSet(), other, false);
        db.AddDataSet(first);
        db.AddDataSet(second);
        GetControllerServices().isToolPageOpen = [this](int32_t page) { return pageOpen && page == 52; };
        GetControllerServices().closeToolPage = [this](int32_t, bool) { pageOpen = false; };
    }
    // The lambdas hold this, so the services are emptied before the members they use are
    // destroyed.
    ~StructuresModule() override { GetControllerServices() = {}; }

    // The module starts on the subject and runs two operations.
    void Start()
    {
        controller.GetState().subject = subject;
        controller.SetEnabled(true);
        controller.AddObserver(&observer);
        ASSERT_TRUE(optest::ActivateSceneAsStep(first));
        // Has to be read right after the first step, while that step is still the last undo entry;
        // it marks how far back the module's undo goes.
        controller.GetState().firstOperation = manager.GetUndoList().back()->GetOperation();
        ASSERT_TRUE(optest::ActivateSceneAsStep(second));
    }

    saxtest::MapPreferences prefs;
    Application app;
    Database& db = *app.GetDatabase();
    OperationManager manager;
    Controller controller;
    Observer observer;
    Part* subject = scenetest::NewPart(L"subject");
    Part* other = scenetest::NewPart(L"other");
    DataSet* first = new DataSet();
    DataSet* second = new DataSet();
    bool pageOpen = true;
};

} // namespace

TEST_F(StructuresModule, DeletingTheSubjectUndoesTheModuleInOneStep)
{
    ASSERT_TRUE(optest::ActivateSceneAsStep(first)); // before the module: stays
    ASSERT_TRUE(optest::ActivateSceneAsStep(db.GetMainDataSet()));
    // The earlier steps also activate the first data set, so only the operation recorded in Start
    // tells the module's own steps from these.
    const size_t before = manager.GetUndoList().size();
    Start();
    EXPECT_EQ(GetController(), &controller);

    // Another item's deletion changes nothing.
    db.RemoveItem(other, false);
    EXPECT_TRUE(controller.IsEnabled());
    EXPECT_EQ(db.GetActiveDataSet(), second);

    db.RemoveItem(subject, false);
    EXPECT_FALSE(controller.IsEnabled());
    EXPECT_EQ(observer.resets, 1);
    EXPECT_FALSE(pageOpen);
    // Start went from the main set to first and then to second; undoing both steps leads back to
    // the main set.
    EXPECT_EQ(db.GetActiveDataSet(), db.GetMainDataSet());
    EXPECT_EQ(manager.GetUndoList().size(), before); // the steps before the module stay
    EXPECT_EQ(controller.GetState().subject, nullptr);
    EXPECT_EQ(controller.GetState().firstOperation, nullptr);
}

TEST_F(StructuresModule, ClearingResetsOnlyWhileActive)
{
    controller.AddObserver(&observer);
    db.Clear();
    EXPECT_EQ(observer.resets, 0);
    EXPECT_TRUE(pageOpen);

    // With no subject set, the reset below can only come from the clearing itself and not from the
    // loss of a subject.
    controller.GetState().subject = nullptr;
    controller.GetState().text = L"working";
    controller.SetEnabled(true);
    controller.GuardAllocation(1);
    int restoredMode = -1;
    // Starts from -1, so the 1 seen after the clear shows that the reset handed back the value
    // given to GuardAllocation.
    GetControllerServices().setNewMode = [&](int32_t mode) { restoredMode = mode; };
    db.Clear();
    EXPECT_EQ(observer.resets, 1);
    EXPECT_FALSE(pageOpen);
    EXPECT_TRUE(controller.GetState().text.empty());
    EXPECT_EQ(restoredMode, 1);
    EXPECT_FALSE(controller.IsEnabled());
}

TEST(OperatorHelpers, UnitsExtentsAndGuids)
{
    using namespace OperatorHelpers;
    const struct {
        int32_t length, kind;
        double value;
    } cases[] = {{254000, 3, 1.0}, {254000, 2, 25.4}, {254000, 0, 254000}, {254000, 1, 25.4}, {5, 7, 0}};
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(ConvertFromInternalUnits(c.length, c.kind), c.value) << c.kind;

    std::unique_ptr<MStlBase> mesh(scenetest::Cube(10, 5, -3, 2));
    // The extent is maximum less minimum, so the cube's corner at 5 does not enter into it.
    EXPECT_EQ(GetMeshExtentX(*mesh), 10);
    mesh->Translate(0, 0, 0);
    EXPECT_EQ(GetMeshExtentZ(*mesh), 10);

    MStlRevisionSystem::MRevGuid a, b;
    a.Generate();
    a.serial = 42;
    CopyRevisionGuid(b, a);
    EXPECT_EQ(b, a);
    // Checked on its own, so the test does not depend on the comparison above including the
    // serial.
    EXPECT_EQ(b.serial, 42);
}
