// The cavities step on a box whose parting line was calculated: the cavities and the
// moulded part become parts of the scene that an outside checker finds closed, outward and
// free of crossing triangles, the two cavities and the part together fill the block, the
// cavities become the editor's operands; one undo step, and a cancel leaves nothing.
#include <gtest/gtest.h>

#include "EnglishDialogHost.h"
#include "../../../model/scene/render/tests/RecordingRenderer.h"

#include <algorithm>
#include <climits>
#include <memory>
#include <string>
#include <vector>

#include "common/progress/MProgress.h"
#include "kernel/field2d/M2dFieldBox.h"
#include "tooling/model/ToolingModelHost.h"
#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/elements/MStlElements.h"
#include "kernel/mesh/tests/MeshFixtures.h"
#include "kernel/modelling/tests/ModellingTestSupport.h"
#include "kernel/repair/profile/MStlAnalyser.h"
#include "model/operations/manager/OperationManager.h"
#include "model/scene/core/Application.h"
#include "model/scene/database/DataSet.h"
#include "model/scene/database/Database.h"
#include "model/scene/parts/Part.h"
#include "model/scene/render/RenderingContext.h"
#include "tooling/design/CavityDraft.h"
#include "tooling/design/CavityResults.h"
#include "tooling/design/render/ToolingModeRenderer.h"
#include "tooling/kernel/calculation/MtlPartingLines.h"
#include "tooling/kernel/tests/SolidChecks.h"
#include "tooling/model/ToolingGlobal.h"
#include "tooling/model/ToolingInformation.h"
#include "tooling/model/draft/ToolingDraft.h"

namespace {

using CorvanCore::Part;

constexpr int32_t kMm = 10000;

class CavityResultsTest : public EnglishDialogHost {
public:
    // A 100 x 60 x 40 mm box named "bracket" in a block 10 mm larger all round, its parting
    // line calculated for both halves.
    CavityResultsTest()
    {
        block.minX = block.minY = block.minZ = -10 * kMm;
        block.maxX = 110 * kMm, block.maxY = 70 * kMm, block.maxZ = 50 * kMm;
        ComputeBoxOutline(block);
        moulded = CalculatedBox(nearLine).release();
        db.MoveItemToDataSet(db.GetActiveDataSet(), moulded, false);
        tooling->SetMainPart(moulded);
        tooling->setup.searchA = tooling->setup.searchB = true;
        tooling->setup.further = true; // the moulded part too
    }
    std::unique_ptr<Part> CalculatedBox(MtlNearLineTable& table)
    {
        auto* mesh = new MStlBase;
        fixtures::AddBox(*mesh, 0, 0, 0, 100 * kMm, 60 * kMm, 40 * kMm);
        mesh->Update(0xffff);
        auto part = std::make_unique<Part>(mesh);
        part->SetName(L"bracket");
        M2dField& field = *GetOrCreateToolingInformation(part.get());
        field.AttachMesh(mesh, 0, 0);
        field.SetNodeSpacing(15 * kMm);
        EXPECT_TRUE(CalculatePartingLines(field, -1, true, true, false, block, table));
        return part;
    }
    ~CavityResultsTest() override
    {
        MProgress::ResetAbortFlag();
        operations.ClearUndoHistory();
        tooling.reset();
    }
    size_t PartsInScene() { return CorvanCore::ItemsOf<Part>(db.GetActiveDataSet()).size(); }

    CorvanCore::Application application;
    CorvanCore::Database& db = *application.GetDatabase();
    OperationManager operations;
    std::unique_ptr<MToolingGlobal> tooling = std::make_unique<MToolingGlobal>();
    Part* moulded = nullptr;
    M2dFieldBox block;
    MtlNearLineTable nearLine;
};

} // namespace

TEST_F(CavityResultsTest, TheCavitiesAndTheMouldedPartBecomeClosedPartsThatFillTheBlock)
{
    // The view is fitted to the cavities, which stand far outside the moulded part.
    struct Host : IToolingModelHost {
        int fits = 0;
        void FitViewPointToActiveDataSet() override { ++fits; }
    } host;
    IToolingModelHost& before = GetToolingModelHost();
    InstallToolingModelHost(&host);
    const bool created = ToolingDesign::CreateCavityResults(*tooling, &nearLine);
    InstallToolingModelHost(&before);
    ASSERT_TRUE(created);
    EXPECT_EQ(host.fits, 1);
    const struct {
        int slot;
        const wchar_t* name;
    } made[] = {{1, L"lower_cavity_of_bracket"}, {2, L"upper_cavity_of_bracket"}, {4, L"moulded_part_of_bracket"}};
    double volumes[5] = {};
    for (const auto& m : made) {
        SCOPED_TRACE(m.slot);
        Part* part = tooling->GetPart(m.slot);
        ASSERT_NE(part, nullptr);
        EXPECT_EQ(part->GetName(), m.name);
        EXPECT_EQ(part->GetDataSet(), db.GetActiveDataSet());
        MStlBase& mesh = *part->GetStl();
        EXPECT_EQ(modellingtest::BadEdges(mesh), 0) << "closed, manifold and consistently oriented";
        EXPECT_EQ(GetMeshAnalyser(&mesh).GetIntersectingTrianglesCount(), 0) << "no crossing triangles";
        volumes[m.slot] = modellingtest::Volume(mesh);
        EXPECT_GT(volumes[m.slot], 0) << "outward";
    }
    EXPECT_EQ(tooling->GetPart(3), nullptr) << "no undercuts were asked for";
    const double part = 100.0 * kMm * 60.0 * kMm * 40.0 * kMm;
    const double whole = 120.0 * kMm * 80.0 * kMm * 60.0 * kMm;
    EXPECT_NEAR(volumes[4], part, 1e-6 * part);
    EXPECT_NEAR(volumes[1] + volumes[2] + part, whole, 1e-6 * whole) << "the halves and the part fill the block";
    // The box's line runs along its top edge: the upper cavity is the block's lid.
    EXPECT_NEAR(volumes[2], 120.0 * kMm * 80.0 * kMm * 10.0 * kMm, 1e-6 * whole);

    // The cavities are what the editor's features cut; the moulded part stays as it is.
    ASSERT_EQ(tooling->meshOperands.size(), 2u);
    EXPECT_EQ(tooling->meshOperands[0]->part, tooling->GetPart(1));
    EXPECT_EQ(tooling->meshOperands[0]->name, L"lower_cavity_of_bracket");
    EXPECT_EQ(tooling->meshOperands[1]->part, tooling->GetPart(2));
    EXPECT_EQ(tooling->mouldedPartOperand.part, moulded);
    EXPECT_EQ(tooling->mouldedPartOperand.locked, 1);
    EXPECT_EQ(tooling->mouldedPartOperand.isTarget, 0) << "the features cut the cavities, not the part";
    EXPECT_FALSE(moulded->IsVisible()) << "the results shown instead of the part";
    EXPECT_FALSE(tooling->GetPart(3) && tooling->GetPart(3)->IsVisible());

    // A new set-up leaves these results in the scene, no longer the tooling's, each in its
    // own look: nothing the results hid stays hidden with no one left to show it.
    if (Part* lower = tooling->GetPart(1))
        lower->SetVisible(false); // as the quotation's preview leaves it
    ToolingDesign::ForgetCavityResults(*tooling);
    EXPECT_EQ(PartsInScene(), 4u);
    for (Part* p : CorvanCore::ItemsOf<Part>(db.GetActiveDataSet()))
        EXPECT_TRUE(p->IsVisible()) << std::string(p->GetName().begin(), p->GetName().end());
    EXPECT_FALSE(ToolingDesign::HasCavityResults(*tooling));
    EXPECT_TRUE(tooling->meshOperands.empty());
    EXPECT_EQ(tooling->mouldedPartOperand.part, nullptr);
}

TEST_F(CavityResultsTest, OneStepThatUndoesAndRedoesAndACancelThatLeavesNothing)
{
    MProgress::SetAbortFlag(true);
    EXPECT_FALSE(ToolingDesign::CreateCavityResults(*tooling, &nearLine));
    MProgress::ResetAbortFlag();
    EXPECT_EQ(PartsInScene(), 1u) << "cancelled";
    EXPECT_TRUE(operations.GetUndoList().empty());
    EXPECT_FALSE(ToolingDesign::HasCavityResults(*tooling));
    EXPECT_TRUE(tooling->meshOperands.empty());
    EXPECT_TRUE(moulded->IsVisible());

    ASSERT_TRUE(ToolingDesign::CreateCavityResults(*tooling, &nearLine));
    ASSERT_EQ(operations.GetUndoList().size(), 1u);
    std::wstring caption;
    operations.GetUndoList().back()->GetOperation()->GetName(caption);
    EXPECT_EQ(caption, L"Cavities created");
    EXPECT_EQ(PartsInScene(), 4u);
    Part* lower = tooling->GetPart(1);

    ASSERT_TRUE(operations.Undo());
    EXPECT_EQ(PartsInScene(), 1u);
    EXPECT_FALSE(ToolingDesign::HasCavityResults(*tooling));
    EXPECT_TRUE(tooling->meshOperands.empty());
    EXPECT_EQ(tooling->mouldedPartOperand.part, nullptr);
    EXPECT_EQ(tooling->mouldedPartOperand.isTarget, 1);
    EXPECT_TRUE(moulded->IsVisible());

    ASSERT_TRUE(operations.Redo());
    EXPECT_EQ(PartsInScene(), 4u);
    EXPECT_EQ(tooling->GetPart(1), lower) << "the same parts back";
    ASSERT_EQ(tooling->meshOperands.size(), 2u);
    EXPECT_EQ(tooling->meshOperands[0]->part, lower);
    EXPECT_FALSE(moulded->IsVisible());

    // A cavity deleted from the scene meanwhile is no longer the tooling's.
    operations.ClearUndoHistory();
    db.RemoveItem(lower, true);
    ToolingDesign::ForgetVanishedParts(*tooling);
    EXPECT_EQ(tooling->GetPart(1), nullptr);
    ASSERT_EQ(tooling->meshOperands.size(), 1u);
    EXPECT_EQ(tooling->meshOperands[0]->part, tooling->GetPart(2));

    // Editing the planes again removes the results for good.
    ToolingDesign::RemoveCavityResults(*tooling);
    EXPECT_EQ(PartsInScene(), 1u);
    EXPECT_TRUE(tooling->meshOperands.empty());
    EXPECT_TRUE(moulded->IsVisible());
}

// A part of upright walls only has no parting line: the step says so and makes nothing,
// instead of cavities that are only the block's floor and lid.
TEST_F(CavityResultsTest, APartWithoutAPartingLineIsRefusedWithItsReason)
{
    auto* mesh = new MStlBase;
    for (auto [a, b] : {std::pair{0, 50 * kMm}, {50 * kMm, 100 * kMm}}) {
        int32_t p[3] = {a, 30 * kMm, 0}, q[3] = {b, 30 * kMm, 0}, r[3] = {b, 30 * kMm, 40 * kMm};
        mesh->AddTriangle(p, q, r);
    }
    mesh->Update(0xffff);
    auto* sheet = new Part(mesh);
    sheet->SetName(L"fence");
    db.MoveItemToDataSet(db.GetActiveDataSet(), sheet, false);
    M2dField& field = *GetOrCreateToolingInformation(sheet);
    field.AttachMesh(mesh, 0, 0);
    MtlNearLineTable table;
    ASSERT_TRUE(CalculatePartingLines(field, -1, true, true, false, block, table));
    tooling->SetMainPart(sheet);
    hvn::win::Prompter::ClearLog();

    EXPECT_FALSE(ToolingDesign::CreateCavityResults(*tooling, &table));
    EXPECT_EQ(Messages(), std::vector<std::wstring>{Resource(34796)});
    EXPECT_FALSE(Resource(34796).empty());
    EXPECT_EQ(PartsInScene(), 2u) << "no cavity part";
    EXPECT_FALSE(ToolingDesign::HasCavityResults(*tooling));
    EXPECT_TRUE(tooling->meshOperands.empty());
    EXPECT_TRUE(operations.GetUndoList().empty());
    EXPECT_TRUE(sheet->IsVisible());
    EXPECT_EQ(field.GetGeneratedMesh(), nullptr);
    for (const int32_t kind : {FIELD_KIND_LOWER, FIELD_KIND_UPPER})
        if (const M2dField* half = field.GetChild(kind))
            EXPECT_EQ(half->GetGeneratedMesh(), nullptr) << kind;

    // The box's parting line still makes its cavities, without a word.
    hvn::win::Prompter::ClearLog();
    tooling->SetMainPart(moulded);
    EXPECT_TRUE(ToolingDesign::CreateCavityResults(*tooling, &nearLine));
    EXPECT_TRUE(Messages().empty());
}

// The preview's cavities switch: the parting plane takes the field part's place (the
// moulded part made before goes), and the history with it; off hides it.
TEST_F(CavityResultsTest, ThePreviewsFieldPartReplacesTheOneShownThere)
{
    ASSERT_TRUE(ToolingDesign::CreateCavityResults(*tooling, &nearLine));
    ASSERT_NE(tooling->GetPart(4), nullptr);
    ASSERT_TRUE(ToolingDesign::BuildCavityPreview(*tooling));
    EXPECT_EQ(tooling->cavityPreviewBuilt, 1);
    Part* plane = tooling->GetPart(4);
    ASSERT_NE(plane, nullptr);
    EXPECT_EQ(plane->GetName(), L"field_part_of_bracket");
    EXPECT_EQ(PartsInScene(), 4u) << "replaced, not added";
    EXPECT_TRUE(operations.GetUndoList().empty());
    EXPECT_GT(plane->GetStl()->CountTriangles(), 0u);
    ToolingDesign::EndCavityPreview(*tooling);
    EXPECT_EQ(tooling->cavityPreviewBuilt, 0);
    EXPECT_FALSE(plane->IsVisible());
}

// The planes handed back at the end of a handed-over work: one flat part beside the moulded
// part, which stays as it was.
TEST_F(CavityResultsTest, ThePartingPlanesExportIsAFlatPartOfItsOwn)
{
    Part* exported = ToolingDesign::ExportPartingPlanesToPart(*tooling);
    ASSERT_NE(exported, nullptr);
    EXPECT_EQ(exported->GetName(), L"PartingPlanesExport");
    EXPECT_EQ(exported->GetDataSet(), db.GetActiveDataSet());
    int32_t low = INT32_MAX, high = INT32_MIN;
    exported->GetStl()->ForEachTriangle([&](MStlTriangle* t) {
        for (const MStlPoint* p : t->points)
            low = std::min(low, p->z), high = std::max(high, p->z);
    });
    EXPECT_GT(exported->GetStl()->CountTriangles(), 0u);
    EXPECT_EQ(low, high);
    EXPECT_EQ(PartsInScene(), 2u);
    EXPECT_FALSE(ToolingDesign::HasCavityResults(*tooling));
    // A moulded part in no scene gives no part that nothing would hold.
    MtlNearLineTable table;
    const std::unique_ptr<Part> loose = CalculatedBox(table);
    MToolingGlobal outside;
    outside.SetMainPart(loose.get());
    EXPECT_EQ(ToolingDesign::ExportPartingPlanesToPart(outside), nullptr);
    EXPECT_EQ(PartsInScene(), 2u);
    tooling->SetMainPart(nullptr);
    EXPECT_EQ(ToolingDesign::ExportPartingPlanesToPart(*tooling), nullptr) << "no tooled part";
}

// The draft page's drafting: the lower cavity's hollow leans by the angle and stays a
// closed, outward solid without crossings; the parts and their operands stay, only the
// meshes change, as one undo step. A draft that would run the walls into the block changes
// nothing and records nothing.
TEST_F(CavityResultsTest, DraftingLeansTheHollowsWallsAsOneStep)
{
    ASSERT_TRUE(ToolingDesign::CreateCavityResults(*tooling, &nearLine));
    Part* lower = tooling->GetPart(1);
    Part* upper = tooling->GetPart(2);
    MStlBase* undrafted = lower->GetStl();
    MStlBase* lid = upper->GetStl();
    const double before = modellingtest::Volume(*undrafted);
    ASSERT_GT(solidchecks::WorstLean(*undrafted, 5), 4.9) << "upright before";
    const size_t steps = operations.GetUndoList().size();

    using ToolingDesign::CavityDraftResult;
    ToolingDesign::CavityDraftRequest request;
    request.angle = 75; // held at 60: 40 mm up, the rim would lean past the block's side
    request.outside = true;
    EXPECT_EQ(ToolingDesign::DraftCavityResults(*tooling, request), CavityDraftResult::WallsWouldCross);
    EXPECT_EQ(lower->GetStl(), undrafted);
    EXPECT_EQ(operations.GetUndoList().size(), steps);

    request.angle = 5;
    request.outside = false;
    ASSERT_EQ(ToolingDesign::DraftCavityResults(*tooling, request), CavityDraftResult::Drafted);
    ASSERT_EQ(tooling->GetPart(1), lower) << "the same part, its mesh drafted";
    EXPECT_EQ(lower->GetName(), L"lower_cavity_of_bracket");
    EXPECT_EQ(tooling->meshOperands[0]->part, lower);
    MStlBase& drafted = *lower->GetStl();
    EXPECT_EQ(modellingtest::BadEdges(drafted), 0) << "closed, manifold and consistently oriented";
    EXPECT_EQ(GetMeshAnalyser(&drafted).GetIntersectingTrianglesCount(), 0) << "no crossing triangles";
    EXPECT_GT(modellingtest::Volume(drafted), before) << "outward, and the hollow narrower below the line";
    EXPECT_LT(solidchecks::WorstLean(drafted, 5), 0.01);
    EXPECT_GE(solidchecks::WorstLean(drafted, 5), 0) << "the hollow has walls";
    EXPECT_EQ(upper->GetStl(), lid) << "the flat lid has nothing to lean";
    ASSERT_EQ(operations.GetUndoList().size(), steps + 1);
    std::wstring caption;
    operations.GetUndoList().back()->GetOperation()->GetName(caption);
    EXPECT_EQ(caption, L"Cavities drafted");

    ASSERT_TRUE(operations.Undo());
    EXPECT_EQ(lower->GetStl(), undrafted) << "the mesh it had";
    EXPECT_GT(solidchecks::WorstLean(*lower->GetStl(), 5), 4.9);
    ASSERT_TRUE(operations.Redo());
    EXPECT_LT(solidchecks::WorstLean(*lower->GetStl(), 5), 0.01);

    // Neither side chosen: nothing to draft.
    request.lower = request.upper = false;
    EXPECT_EQ(ToolingDesign::DraftCavityResults(*tooling, request), CavityDraftResult::NoCavity);
    // The lid alone has no walls.
    request.upper = true;
    EXPECT_EQ(ToolingDesign::DraftCavityResults(*tooling, request), CavityDraftResult::NoWalls);
}

// The draft page's "Drafted cavities" display: in the draft step, the walls the draft
// leant are drawn in their own colour over the chosen cavity parts, and only while it is
// on; the upright hollow shows none.
TEST_F(CavityResultsTest, TheDraftedCavitiesDisplayShowsTheWallsTheDraftLeant)
{
    ASSERT_TRUE(ToolingDesign::CreateCavityResults(*tooling, &nearLine));
    const auto leant = [](MStlBase& mesh, double angle) {
        size_t n = 0;
        mesh.ForEachTriangle([&](MStlTriangle* t) { n += ToolingDesign::IsDraftedWall(*t, angle) ? 1 : 0; });
        return n;
    };
    EXPECT_EQ(leant(*tooling->GetPart(1)->GetStl(), 5), 0u) << "upright walls";
    ToolingDesign::CavityDraftRequest request;
    request.angle = 5;
    ASSERT_EQ(ToolingDesign::DraftCavityResults(*tooling, request), ToolingDesign::CavityDraftResult::Drafted);
    MStlBase& drafted = *tooling->GetPart(1)->GetStl();
    const size_t walls = leant(drafted, 5);
    EXPECT_GE(walls, 8u) << "the hollow's four walls, two triangles at least each";
    EXPECT_EQ(leant(drafted, 6), 0u) << "at another angle the walls are not the draft's";
    EXPECT_EQ(leant(drafted, 0), 0u);

    MToolingDraft draft;
    draft.draftAngle = 5;
    ToolingDesign::ToolingScene scene;
    scene.stage = ToolingDesign::ToolingModeRenderer::kDraftStage;
    scene.tooling = tooling.get();
    scene.draft = &draft;
    scenetest::RecordingBackEnd backEnd;
    CorvanCore::FixedRenderingContext context;
    context.renderer = backEnd.renderer;
    ToolingDesign::ToolingModeRenderer renderer;
    const auto shown = [&] {
        backEnd.log.Clear();
        renderer.Draw(&context, scene, {});
        size_t n = 0;
        for (const scenetest::Batch& b : backEnd.log.batches) {
            for (const scenetest::Vertex& v : b.vertices)
                EXPECT_TRUE(v.colour[0] == 0 && v.colour[1] == 255 && v.colour[2] == 255);
            // Pulled towards the viewer, the walls show over the cavity's own faces and the
            // part's edges on OpenGL too.
            EXPECT_TRUE(b.renderMode.flag && b.renderMode.value == 2);
            n += b.kind == 't' ? b.vertices.size() / 3 : 0;
        }
        EXPECT_FALSE(backEnd.renderer->GetRenderModeFlag()) << "the offset is given back";
        return n;
    };
    EXPECT_EQ(shown(), 0u) << "the display is off";
    draft.showDrafted = 1;
    EXPECT_EQ(shown(), walls);
    draft.doLower = 0;
    EXPECT_EQ(shown(), 0u) << "only the chosen sides";
    draft.doLower = 1;
    tooling->GetPart(1)->SetVisible(false);
    EXPECT_EQ(shown(), 0u) << "a hidden part shows nothing";
}
