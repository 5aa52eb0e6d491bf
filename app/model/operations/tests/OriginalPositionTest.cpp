#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "../../scene/tests/SaxTestSupport.h"
#include "../../scene/tests/SceneTestSupport.h"
#include "OperationsTestSupport.h"
#include "common/strings/LoadResourceText.h"
#include "kernel/mesh/core/MStlPosition.h"
#include "model/operations/manager/ContractValidators.h"
#include "model/operations/undo/OperationKinds.h"
#include "model/operations/manager/OperationManager.h"
#include "model/operations/parts/OriginalPositionOperation.h"
#include "model/operations/assemblies/SceneOperations.h"
#include "model/scene/core/Application.h"
#include "model/scene/items/Group.h"

using namespace CorvanCore;
using namespace OriginalPosition;
using hvn::win::Prompter;

namespace {

MMTransformMatrix Shift(double x, double y, double z)
{
    MMTransformMatrix t;
    t.SetTranslation(MMPoint3d<double>(x, y, z));
    return t;
}

double Tx(const MMTransformMatrix& m)
{
    return m.matrix[3];
}

class DesignPositions : public ::testing::Test {
protected:
    DesignPositions()
    {
        document.SetEnabled(true);
        SetDocumentNotifier(&document);
        db.MoveItemToDataSet(db.GetMainDataSet(), a, false);
        db.MoveItemToDataSet(db.GetMainDataSet(), b, false);
        Prompter::ClearLog();
    }
    ~DesignPositions() override
    {
        Prompter::ClearScript();
        SetDocumentNotifier(nullptr);
        GetKindScopeServices().hasSupport = nullptr;
        GetContractValidatorServices().removeSupportsOfParts = nullptr;
        GetOriginalPositionServices() = {};
    }
    bool Run(bool store, const std::vector<Part*>& parts)
    {
        std::unique_ptr<IOperation> op =
            std::make_unique<OperationOriginalPosition>(OriginalPositionParameters{store, &parts});
        return ExecuteOperation(op);
    }

    saxtest::MapPreferences prefs;
    Application app;
    Database& db = *app.GetDatabase();
    MNotifier document;
    optest::Heard heard{document};
    OperationManager manager;
    Part* a = scenetest::NewPart(L"a");
    Part* b = scenetest::NewPart(L"b");
};

} // namespace

TEST_F(DesignPositions, StoreOncePerMeshRestoreMovesByDeltaAndUndoes)
{
    Part* copy = a->CreateVirtualCopy();
    db.MoveItemToDataSet(db.GetMainDataSet(), copy, false);
    a->SetTransformation(Shift(100, 0, 0));
    copy->SetTransformation(Shift(300, 0, 0));
    // One design position per mesh: the first part of a shared mesh gives it.
    ASSERT_TRUE(Run(true, {a, copy}));
    EXPECT_EQ(Tx(a->GetStl()->GetPosition().GetDesignPosition()), 100);
    EXPECT_EQ(heard.heard.back(), "doc:9:0");

    std::vector<std::tuple<int32_t, Part*, double>> measured;
    std::vector<double> moved;
    GetOriginalPositionServices().updateMeasurements = [&](int32_t code, Part* p, DataSet*, const MMTransformMatrix& d) {
        measured.emplace_back(code, p, Tx(d));
    };
    GetOriginalPositionServices().moveCoordinateSystems = [&](Part*, const MMTransformMatrix& d) {
        moved.push_back(Tx(d));
    };
    a->SetTransformation(Shift(250, 0, 0));
    b->SetTransformation(Shift(40, 0, 0)); // no design position: back to the base transform
    ASSERT_TRUE(RestoreDesignPositions({a, b}));
    EXPECT_EQ(Tx(a->GetTransformation()), 100);
    EXPECT_EQ(Tx(b->GetTransformation()), 0);
    EXPECT_EQ(moved, (std::vector<double>{-150, -40}));
    ASSERT_EQ(measured.size(), 2u);
    EXPECT_EQ(std::get<0>(measured[0]), 41);
    EXPECT_EQ(std::get<1>(measured[1]), b);

    ASSERT_TRUE(manager.Undo());
    EXPECT_EQ(Tx(a->GetTransformation()), 250);
    EXPECT_EQ(Tx(b->GetTransformation()), 40);
}

TEST_F(DesignPositions, EmptyListSucceedsAndChangesNothing)
{
    const size_t before = manager.GetUndoList().size();
    EXPECT_TRUE(Run(false, {}));
    EXPECT_EQ(manager.GetUndoList().size(), before + 1);
    EXPECT_TRUE(Prompter::Log().empty());
}

TEST_F(DesignPositions, SupportQuestionOnceAndGroupQuestion)
{
    std::vector<Part*> supported;
    GetKindScopeServices().hasSupport = [&](Part* p) { return p == b; };
    GetContractValidatorServices().removeSupportsOfParts = [&](const std::vector<Part*>& parts, bool undo) {
        EXPECT_FALSE(undo);
        supported = parts;
        return true;
    };
    Group::Create({a, b});
    a->SetTransformation(Shift(7, 0, 0));
    const size_t undo = manager.GetUndoList().size();

    // Cancel at 34930: nothing changes, no undo step.
    Prompter::Script({IDCANCEL});
    EXPECT_FALSE(Run(false, {a, b}));
    EXPECT_EQ(Tx(a->GetTransformation()), 7);
    EXPECT_EQ(manager.GetUndoList().size(), undo);
    ASSERT_EQ(Prompter::Log().size(), 1u);
    EXPECT_EQ(Prompter::Log()[0].text, LoadResourceText(34930));
    EXPECT_EQ(Prompter::Log()[0].type, UINT(MB_OKCANCEL | MB_ICONWARNING));

    // OK: the supports go and the group question is not asked.
    Prompter::ClearLog();
    Prompter::Script({IDOK});
    EXPECT_TRUE(Run(false, {a, b}));
    EXPECT_EQ(Prompter::Log().size(), 1u);
    EXPECT_EQ(supported, (std::vector<Part*>{a, b}));
    EXPECT_FALSE(a->GetGroup());

    // Without supports, grouped parts: recording asks nothing, moving asks 2259.
    GetKindScopeServices().hasSupport = nullptr;
    Group::Create({a, b});
    Prompter::ClearLog();
    EXPECT_TRUE(Run(true, {a}));
    EXPECT_TRUE(Prompter::Log().empty());
    const struct {
        int answer;
        bool ok;
    } cases[] = {{IDCANCEL, false}, {IDOK, true}};
    for (const auto& c : cases) {
        Prompter::ClearLog();
        Prompter::Script({c.answer});
        EXPECT_EQ(Run(false, {a}), c.ok);
        ASSERT_EQ(Prompter::Log().size(), 1u);
        EXPECT_EQ(Prompter::Log()[0].text, LoadResourceText(2259));
        EXPECT_EQ(Prompter::Log()[0].caption, LoadResourceText(57344));
        EXPECT_EQ(bool(a->GetGroup()), !c.ok);
    }
}

TEST_F(DesignPositions, ActivationIsNoUndoStepAndKeepsWhatCanBeUndoneAndRedone)
{
    DataSet* scene = new DataSet();
    db.AddDataSet(scene);
    DataSet* main = db.GetMainDataSet();
    ASSERT_TRUE(optest::ActivateSceneAsStep(scene)); // a step to undo and redo around the clicks
    ASSERT_TRUE(optest::ActivateSceneAsStep(main));
    ASSERT_TRUE(manager.Undo());
    const size_t undo = manager.GetUndoList().size(), redo = manager.GetRedoList().size();
    ASSERT_EQ(redo, 1u);
    for (DataSet* clicked : {main, scene, scene}) { // the last one is active already
        ASSERT_TRUE(Operations::ActivateScene(clicked));
        EXPECT_EQ(db.GetActiveDataSet(), clicked);
        EXPECT_EQ(manager.GetUndoList().size(), undo);
        EXPECT_EQ(manager.GetRedoList().size(), redo);
    }
    ASSERT_TRUE(manager.Redo());
    EXPECT_EQ(db.GetActiveDataSet(), main);
}

TEST_F(DesignPositions, AssemblyConversionWithoutPartsChangesNothing)
{
    // The services have defaults, which the cases after this one use.
    struct Restore {
        Operations::AssemblyConversionServices saved = Operations::GetAssemblyConversionServices();
        ~Restore() { Operations::GetAssemblyConversionServices() = saved; }
    } restore;
    int calls = 0;
    Operations::GetAssemblyConversionServices().convertWithComponents = [&](const std::vector<Part*>& parts) {
        calls += int(parts.size());
        return true;
    };
    EXPECT_TRUE(Operations::ConvertAssembliesToRegular({}, {}));
    EXPECT_EQ(calls, 0);
    EXPECT_TRUE(Operations::ConvertAssembliesToRegular({a, nullptr}, {}));
    EXPECT_EQ(calls, 1);
}
