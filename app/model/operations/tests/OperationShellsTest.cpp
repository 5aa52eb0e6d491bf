/*
 * Runs the hole filling, extrude, offset, smoothing, prop and Vudezor Iris operations against
 * service slots that count or record calls instead of doing geometry. Each test sets parameters on
 * an operation, hands it to ExecuteOperation through Run, and then looks at the result, the slots
 * reached, the prompts logged and the undo list. A refusal must show up as a false result with no
 * slot called. The slots and the prompt log are global, so the fixture sets them up before a test
 * and clears them after it.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "../../scene/tests/SaxTestSupport.h"
#include "../../scene/tests/SceneTestSupport.h"
#include "OperationsTestSupport.h"
#include "common/strings/LoadResourceText.h"
#include "common/MUserUnit.h"
#include "kernel/mesh/textures/MStlTextureFactory.h"
#include "model/operations/undo/OperationKinds.h"
#include "model/operations/manager/OperationManager.h"
#include "model/operations/commands/OperationShells.h"
#include "model/operations/commands/OperationVudezorIris.h"
#include "model/scene/core/Application.h"
#include "model/scene/database/History.h"
#include "model/scene/parts/StlMarking.h"

using namespace CorvanCore;
using hvn::win::Prompter;

namespace {

// Holds a scene with two parts, a and b, in the main data set.
class Shells : public ::testing::Test {
protected:
    Shells()
    {
        db.MoveItemToDataSet(db.GetMainDataSet(), a, false);
        db.MoveItemToDataSet(db.GetMainDataSet(), b, false);
        Prompter::ClearLog();
        OperationShellServices& s = GetOperationShellServices();
        // The comma expression counts the call and then reports success. A count of zero therefore
        // means that the operation stopped at its own checks.
        s.fillHole = [this](Part*, MStlSurfaceBorderContour*, const HoleFillSettings&) { return ++calls, true; };
        s.extrude = [this](const OperationExtrudeParameters&, const std::vector<Part*>&) { return ++calls, true; };
        s.offset = [this](const OperationOffsetPartParameters&, const std::vector<Part*>&) { return ++calls, true; };
        s.smooth = [this](const OperationSmoothParameters&, const std::vector<Part*>&) { return ++calls, true; };
    }
    ~Shells() override
    {
        Prompter::ClearScript();
        // The slots hold lambdas that refer to this fixture and to locals of the tests, so they
        // must not outlive it.
        GetOperationShellServices() = {};
        GetKindScopeServices().hasSupport = nullptr;
    }
    // Puts the given parts into the undo scope, then passes the operation on as its base type. The
    // caller gives up the operation here, so parameters have to be set and anything needed from it
    // read beforehand.
    template <class Op>
    bool Run(std::unique_ptr<Op> op, const std::vector<Part*>& scope = {})
    {
        for (Part* p : scope)
            op->AddToUndoScope(p);
        std::unique_ptr<IOperation> owned(op.release());
        return ExecuteOperation(owned);
    }
    std::vector<std::wstring> Texts()
    {
        std::vector<std::wstring> out;
        for (const auto& p : Prompter::Log())
            out.push_back(p.text);
        return out;
    }

    // Declaration order matters: db refers into app, and a and b have to exist before the
    // constructor body moves them into the main data set.
    saxtest::MapPreferences prefs;
    Application app;
    Database& db = *app.GetDatabase();
    OperationManager manager;
    Part* a = scenetest::NewPart(L"a");
    Part* b = scenetest::NewPart(L"b");
    int calls = 0;
};

} // namespace

// Type 2 needs a grid above zero, so 0 and -5 are refused and 10 passes. Types 0 and 1 pass even
// with grids of 0 and -1.
TEST_F(Shells, FreeFormFillingWithoutGridRefuses)
{
    int border = 0;
    const struct {
        int32_t type, grid;
        bool ok;
    } cases[] = {{2, 0, false}, {2, -5, false}, {2, 10, true}, {0, 0, true}, {1, -1, true}};
    for (const auto& c : cases) {
        // The slot is filled anew in every round because its lambda refers to the loop variable c.
        GetOperationShellServices().currentHoleSettings = [&] { return HoleFillSettings{c.type, c.grid}; };
        Prompter::ClearLog();
        calls = 0;
        auto op = std::make_unique<OperationFillHole>();
        // The contour is merely the address of a local int, so it can be passed along or compared
        // with null but must not be dereferenced.
        op->GetParameters() = {a, reinterpret_cast<MStlSurfaceBorderContour*>(&border)};
        EXPECT_EQ(Run(std::move(op)), c.ok) << c.type << " " << c.grid;
        EXPECT_EQ(calls, c.ok ? 1 : 0);
        EXPECT_EQ(Texts(), c.ok ? std::vector<std::wstring>{} : std::vector<std::wstring>{LoadResourceText(37599)});
    }
}

TEST_F(Shells, ExtrudeAndOffsetRefuseZeroOffsetsSilently)
{
    // The undo list is compared with its length at the start, so steps recorded earlier do not
    // matter.
    const size_t steps = manager.GetUndoList().size();
    auto extrude = [&](float offset) {
        auto op = std::make_unique<OperationExtrude>();
        op->GetParameters().offset = offset;
        return Run(std::move(op), {a});
    };
    EXPECT_FALSE(extrude(0.0f));
    EXPECT_EQ(manager.GetUndoList().size(), steps);
    // A negative offset is a valid one; zero alone is refused.
    EXPECT_TRUE(extrude(-1.5f));

    // With uniform set, X alone decides: {1, 0, 5, 5} is refused although Y and Z are not zero.
    // Without it one axis other than zero is enough, as in {0, 0, 0, -3}.
    const struct {
        int32_t uniform, x, y, z;
        bool ok;
    } cases[] = {{0, 0, 0, 0, false}, {1, 0, 5, 5, false}, {0, 0, 0, -3, true}, {1, 2, 0, 0, true}};
    for (const auto& c : cases) {
        calls = 0;
        auto op = std::make_unique<OperationOffsetPart>();
        op->GetParameters().uniform = c.uniform;
        op->GetParameters().offsetX = c.x;
        op->GetParameters().offsetY = c.y;
        op->GetParameters().offsetZ = c.z;
        EXPECT_EQ(Run(std::move(op), {a}), c.ok);
        EXPECT_EQ(calls, c.ok ? 1 : 0);
    }
    // Covers the refused cases above as well: they give no message at all.
    EXPECT_TRUE(Prompter::Log().empty());
}

TEST_F(Shells, TextureWarningOnlyForAGlobalOffsetOfTexturedParts)
{
    // Only b has a texture, which shows that one textured part in the scope is enough for the
    // question.
    b->GetStl()->GetTextureFactory().CreateTexture();
    int asked = 0;
    bool answer = false;
    GetOperationShellServices().confirmTexturesDisappear = [&] { return ++asked, answer; };
    // A local offset runs without asking. A global one asks once for the whole scope, not per
    // part, and goes on only when the answer is true.
    const struct {
        int32_t local;
        bool answer;
        int asked;
        bool ok;
    } cases[] = {{1, false, 0, true}, {0, false, 1, false}, {0, true, 1, true}};
    for (const auto& c : cases) {
        asked = 0;
        answer = c.answer;
        auto op = std::make_unique<OperationOffsetPart>();
        op->GetParameters().offsetX = 10;
        op->GetParameters().local = c.local;
        EXPECT_EQ(Run(std::move(op), {a, b}), c.ok);
        EXPECT_EQ(asked, c.asked);
    }
}

TEST_F(Shells, LocalSmoothingStopsAtTheFirstUnmarkedPart)
{
    // One triangle of b is marked and none of a, so the marked part must not make up for the
    // unmarked one.
    b->GetMarking()->Mark(scenetest::Triangles(*b->GetStl())[0]);
    auto op = std::make_unique<OperationSmooth>();
    op->GetParameters().local = true;
    EXPECT_FALSE(Run(std::move(op), {a, b}));
    EXPECT_EQ(Texts(), std::vector<std::wstring>{LoadResourceText(34968)});
    EXPECT_EQ(calls, 0);
    // Without the local flag the same two parts are accepted, marked or not.
    auto global = std::make_unique<OperationSmooth>();
    EXPECT_TRUE(Run(std::move(global), {a, b}));
}

namespace {

// Makes a prop belonging to `part` with its own mesh and two points. The flag beside each point
// tells whether it lies on the prop (true) or on the part (false). The translation by 10000 in X
// has to be applied to both points before they are written to the history.
PropGeneration::PropDataItem* NewProp(Part* part, const wchar_t* name, double x)
{
    auto* prop = new PropGeneration::PropDataItem();
    prop->part = part;
    prop->name = name;
    prop->points[0] = {{x, 20000.9, 0}, true};
    prop->points[1] = {{0, 0, -5000}, false};
    prop->transformation.SetTranslation(MMPoint3d<double>(10000, 0, 0));
    prop->mesh.reset(scenetest::Cube(5));
    return prop;
}

} // namespace

TEST_F(Shells, PropsAreFiledByPartWithTheirHistoryTexts)
{
    std::vector<Part*> seenParts;
    size_t meshes = 0;
    std::wstring history;
    GetOperationShellServices().applyProps = [&](const OperationApplyPropsParameters&, const std::vector<Part*>& parts,
                                                 const auto& geometry, const auto& texts) {
        seenParts = parts;
        // at() throws when nothing is filed under a, so a prop filed under another part fails the
        // test here.
        meshes = geometry.at(a).size();
        history = texts.at(a);
        return true;
    };
    // No props: nothing recorded.
    const size_t steps = manager.GetUndoList().size();
    EXPECT_FALSE(Run(std::make_unique<OperationApplyProps>()));
    EXPECT_EQ(manager.GetUndoList().size(), steps);

    // The expected coordinates are in millimetres, so the unit is fixed before the history text is
    // made.
    MUserUnit::GetInstance().SetUnit(MUserUnit::UNIT_MM);
    prefs.values[L"General/History|enable_history"] = true;
    // Two props on the same part must end up in one entry, with two meshes and one joined text.
    db.MoveItemToDataSet(db.GetMainDataSet(), NewProp(a, L"p1", 5000), false);
    db.MoveItemToDataSet(db.GetMainDataSet(), NewProp(a, L"p2", 0), false);
    ASSERT_TRUE(Run(std::make_unique<OperationApplyProps>()));
    EXPECT_EQ(seenParts, std::vector<Part*>{a});
    EXPECT_EQ(meshes, 2u);
    const std::wstring unit = MUserUnit::GetInstance().GetName();
    // Coordinates are divided by 10000 after the translation. For p1, X is (5000 + 10000) / 10000
    // = 1.5 and Y, 20000.9, comes out as 2. The point on the part gives X 1 and Z -0.5.
    EXPECT_EQ(history, L"[Prop]\np1[Point 1 on prop]\n[1.5, 2, 0] " + unit + L"\n[Point 2 on part]\n[1, 0, -0.5] " +
                           unit + L"\n[Prop]\np2[Point 1 on prop]\n[1, 2, 0] " + unit +
                           L"\n[Point 2 on part]\n[1, 0, -0.5] " + unit + L"\n");
    // Once the props are applied, none may be left in the main data set.
    for (IDataItem* item : db.GetMainDataSet()->GetItems())
        EXPECT_EQ(dynamic_cast<PropGeneration::PropDataItem*>(item), nullptr);

    // History off: no texts.
    prefs.values[L"General/History|enable_history"] = false;
    db.MoveItemToDataSet(db.GetMainDataSet(), NewProp(a, L"p3", 0), false);
    // With the history off the slot is still called, but its map of texts has no entry, not even
    // an empty one for a.
    GetOperationShellServices().applyProps = [&](const auto&, const auto&, const auto&, const auto& texts) {
        EXPECT_TRUE(texts.empty());
        return true;
    };
    EXPECT_TRUE(Run(std::make_unique<OperationApplyProps>()));
}

// Part a reports a support, which brings up a prompt, and the scripted Cancel refuses the step.
TEST_F(Shells, RefusedPropsStayInTheScene)
{
    a->SetSelected(true);
    GetKindScopeServices().hasSupport = [this](Part* p) { return p == a; };
    db.MoveItemToDataSet(db.GetMainDataSet(), NewProp(a, L"kept", 0), false);
    Prompter::Script({IDCANCEL});
    EXPECT_FALSE(Run(std::make_unique<OperationApplyProps>()));
    // Only props that still have their mesh are counted, so a prop left in the scene but already
    // emptied would fail too.
    size_t props = 0;
    for (IDataItem* item : db.GetMainDataSet()->GetItems())
        if (auto* p = dynamic_cast<PropGeneration::PropDataItem*>(item))
            props += p->mesh ? 1 : 0;
    EXPECT_EQ(props, 1u);
}

TEST_F(Shells, TheHearingAidStepRefusesAndLeavesUndoListAndPartsAlone)
{
    a->SetSelected(true);
    auto op = std::make_unique<OperationVudezorIris>();
    // The undo state is examined before Run, since the reference points into the operation that
    // Run takes over.
    const UndoStateInfo& infos = op->GetUndoStateInfo();
    ASSERT_NE(infos.Find<UndoStateInfoPart>(), nullptr);
    EXPECT_EQ(infos.Find<UndoStateInfoPart>()->GetMask(), 140);
    ASSERT_NE(infos.Find<UndoStateInfoDataSet>(), nullptr);
    EXPECT_TRUE(infos.Find<UndoStateInfoUniquePart>()->Has(UndoStateInfoUniquePart::Mesh));
    EXPECT_FALSE(Run(std::move(op), {a, b}));
    EXPECT_TRUE(manager.GetUndoList().empty());
    EXPECT_TRUE(manager.GetRedoList().empty());
    EXPECT_TRUE(a->IsSelected());
    // Both parts come from the same helper, so their triangle counts agree as long as neither has
    // been changed alone.
    EXPECT_EQ(a->GetStl()->CountTriangles(), b->GetStl()->CountTriangles());
    EXPECT_TRUE(Prompter::Log().empty()) << "nothing is asked";
}
