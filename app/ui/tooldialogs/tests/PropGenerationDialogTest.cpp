// The prop tool as the user drives it: props made between picked points, an end on another
// prop, the sizes stored per chapter, and what Cancel, another data set and deselecting do
// to the previews.
#include <gtest/gtest.h>

#include "common/MUserUnit.h"
#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/elements/MStlElements.h"
#include "model/operations/commands/OperationShells.h"
#include "model/operations/manager/OperationManager.h"
#include "model/scene/core/Application.h"
#include "model/scene/core/IPreferences.h"
#include "model/scene/database/Database.h"
#include "model/scene/database/History.h"
#include "model/scene/parts/Part.h"
#include "model/scene/render/RenderingContext.h"
#include "platform/win/gdi/Gdi.h"
#include "render/Render.h"
#include "platform/mfc/CWinApp.h"
#include "platform/win/window/Prompter.h"
#include "ui/preferences/CPreferencesRP.h"
#include "ui/tooldialogs/supports/PropGenerationDialog.h"
#include "ui/tooldialogs/tests/ToolDialogsTestSupport.h"
#include "ui/view/CorvanView.h"

namespace {

using PropGeneration::Manager;
using PropGeneration::PropDataItem;
using PropGeneration::PropItem;
using Dlg = CDlgPropGeneration;

constexpr double kMm = 10000.0;

class Props : public ::testing::Test {
protected:
    Props()
    {
        part = tooldialogstest::AddTrianglePart(*application.GetDatabase(), true, 500000);
        MMTransformMatrix moved;
        moved.SetTranslation(MMPoint3d<double>(100000, 0, 0));
        part->SetTransformation(moved);
    }
    ~Props() override
    {
        if (Dlg* dialog = Dlg::GetInstance())
            dialog->DestroyWindow();
        hvn::win::Prompter::ClearScript();
        hvn::win::Prompter::ClearLog();
        GetOperationShellServices().applyProps = nullptr;
        CCorvanView::Hooks().delegatedCommand = nullptr;
        CCorvanView::Hooks().modelessToolDialogOpen = nullptr;
        MUserUnit::GetInstance().SetUnit(MUserUnit::UNIT_MM);
    }
    static void Pump()
    {
        MSG msg;
        while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            ::TranslateMessage(&msg);
            ::DispatchMessageW(&msg);
        }
    }
    Dlg* Open()
    {
        RegisterPropGenerationDialog();
        CCorvanView::Hooks().delegatedCommand(kPropGenerationCommand);
        return Dlg::GetInstance();
    }
    // A prop between two world points (mm) on the part.
    bool Make(Dlg& dialog, MMPoint3d<double> start, MMPoint3d<double> end, PropDataItem* startProp = nullptr,
              PropDataItem* endProp = nullptr)
    {
        return dialog.GetController().CreateProp(endProp, start * kMm, end * kMm, part, startProp);
    }
    static size_t Previews() { return Manager::CollectProps().size(); }
    // The apply's geometry step answers `succeeds`.
    void ApplyAnswers(bool succeeds)
    {
        GetOperationShellServices().applyProps = [this, succeeds](const OperationApplyPropsParameters& parameters,
                                                                  const auto&, const auto& geometry, const auto&) {
            separate = parameters.toolFlag;
            applied = geometry.empty() ? 0 : geometry.begin()->second.size();
            return succeeds;
        };
    }

    CWinApp app{L"Props"};
    tooldialogstest::MainWindow main{app};
    CorvanCore::Application application;
    CPreferencesRP preferences;
    OperationManager operations;
    CorvanCore::Part* part = nullptr;
    int32_t separate = -1;
    size_t applied = 0;
};

TEST_F(Props, APropLivesInThePartsCoordinatesAndAnEndOnAPropMovesOntoItsAxis)
{
    Dlg* dialog = Open();
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(CCorvanView::Hooks().modelessToolDialogOpen()) << "the open tool keeps other exclusive tools away";
    ASSERT_TRUE(Make(*dialog, {10, 0, 0}, {10, 0, 20}));
    ASSERT_EQ(Previews(), 1u);
    PropDataItem* first = Manager::CollectProps().front();
    EXPECT_EQ(first->part, part);
    EXPECT_DOUBLE_EQ(first->points[0].local.x, 0.0) << "the part lies 10 mm along X";
    EXPECT_DOUBLE_EQ(first->points[1].local.z, 20 * kMm);
    EXPECT_FALSE(first->points[0].onProp || first->points[1].onProp);
    EXPECT_NE(first->name.find(L"5.000"), std::wstring::npos) << "the sizes go into the prop's log text";
    CorvanCore::IntegerBox box;
    dynamic_cast<PropItem*>(first)->GetBoundingBox(box, true, MMTransformMatrix());
    EXPECT_NEAR(box.v[0], 7.5 * kMm, 1) << "placed by the part, 5 mm thick";
    EXPECT_NEAR(box.v[1], 12.5 * kMm, 1);
    EXPECT_NEAR(box.v[4], -1 * kMm, 1);
    EXPECT_NEAR(box.v[5], 21 * kMm, 1);

    // Picked beside the first prop's top and beyond it: onto its axis line, not clamped.
    ASSERT_TRUE(Make(*dialog, {10, 0, 50}, {12, 0, 30}, nullptr, first));
    PropDataItem* second = Manager::CollectProps().back();
    EXPECT_NEAR(second->points[1].local.x, 0.0, 1e-6);
    EXPECT_NEAR(second->points[1].local.z, 30 * kMm, 1e-6);
    EXPECT_TRUE(second->points[1].onProp);
    ASSERT_NE(second->mesh, nullptr);
    EXPECT_NEAR(second->mesh->GetBoundingBoxMinZ(), 30 * kMm, 1) << "no end section or cap on the prop: a flat end";
    EXPECT_NEAR(second->mesh->GetBoundingBoxMaxZ(), 51 * kMm, 1) << "the cap on the part";
}

TEST_F(Props, TheSizesAndTypeAreStoredInWholeInternalUnitsAndHandedToNewProps)
{
    Dlg* dialog = Open();
    ASSERT_NE(dialog, nullptr);
    dialog->SetDlgItemText(int(Dlg::kStrong), L"3.00004");
    dialog->CheckRadioButton(int(Dlg::kRound), int(Dlg::kSquare), int(Dlg::kSquare));
    dialog->SendMessage(WM_COMMAND, IDOK, 0);
    EXPECT_EQ(CorvanCore::GetPreference<double>(Dlg::kChapter, L"strong_section_thickness", 0), 30000.0);
    EXPECT_EQ(CorvanCore::GetPreference<int32_t>(Dlg::kChapter, L"prop_type", -1), 1);
    EXPECT_EQ(Dlg::GetInstance(), dialog) << "OK keeps the tool open";
    ASSERT_TRUE(Make(*dialog, {10, 0, 0}, {10, 0, 20}));
    const auto* prop = dynamic_cast<PropItem*>(Manager::CollectProps().front());
    ASSERT_NE(prop, nullptr);
    EXPECT_FALSE(prop->parameters.round);
    EXPECT_EQ(prop->parameters.strongThickness, 30000);

    // Out of range: refused, the last valid value stays.
    hvn::win::Prompter::Script({IDOK});
    dialog->SetDlgItemText(int(Dlg::kEndLength), L"0");
    dialog->SendMessage(WM_COMMAND, IDOK, 0);
    EXPECT_DOUBLE_EQ(dialog->endLength, 5.0);
    EXPECT_EQ(dialog->GetController().GetManager().GetParameters().endLength, 50000);

    // A unit switch while open converts the shown lengths and relabels them.
    MUserUnit::GetInstance().SetUnit(MUserUnit::UNIT_INCH);
    CString label;
    dialog->GetDlgItemText(int(Dlg::kEndThicknessUnit), label);
    EXPECT_EQ(std::wstring(label.GetString()), MUserUnit::GetInstance().GetAbbreviation());
    dialog->SendMessage(WM_COMMAND, IDOK, 0);
    EXPECT_NEAR(dialog->endThickness, 2.0 / 25.4, 1e-4);
    EXPECT_NEAR(CorvanCore::GetPreference<double>(Dlg::kChapter, L"end_section_thickness", 0), 20000.0, 13.0)
        << "within the four decimals shown in inches";
}

TEST_F(Props, StoredLengthsTheEditsWouldRefuseTakeTheirDefaults)
{
    CorvanCore::IPreferences::GetInstance()->SetValue(Dlg::kChapter, L"strong_section_thickness", -30000.0);
    CorvanCore::IPreferences::GetInstance()->SetValue(Dlg::kChapter, L"end_section_length", 1e12);
    Dlg* dialog = Open();
    ASSERT_NE(dialog, nullptr);
    const PropGeneration::PropParameters& sizes = dialog->GetController().GetManager().GetParameters();
    EXPECT_EQ(sizes.strongThickness, 50000);
    EXPECT_EQ(sizes.endLength, 50000);
}

TEST_F(Props, CancelAsksWhatBecomesOfThePreviews)
{
    struct Case {
        const char* name;
        int answer;
        bool applySucceeds;
        bool closed;
        size_t previewsLeft, applied;
    } cases[] = {
        {"No discards", IDNO, true, true, 0, 0},
        {"Yes applies", IDYES, true, true, 0, 2},
        {"Yes with a failing apply keeps tool and previews", IDYES, false, false, 2, 2},
    };
    for (const Case& c : cases) {
        Dlg* dialog = Open();
        ASSERT_NE(dialog, nullptr) << c.name;
        ASSERT_TRUE(Make(*dialog, {10, 0, 0}, {10, 0, 20}));
        ASSERT_TRUE(Make(*dialog, {20, 0, 0}, {20, 0, 20}));
        ApplyAnswers(c.applySucceeds);
        applied = 0;
        hvn::win::Prompter::ClearLog();
        hvn::win::Prompter::Script(c.applySucceeds ? std::vector<int>{c.answer} : std::vector<int>{c.answer, IDOK});
        dialog->SendMessage(WM_COMMAND, IDCANCEL, 0);
        const auto asked = hvn::win::Prompter::Log();
        ASSERT_FALSE(asked.empty()) << c.name;
        EXPECT_EQ(asked.front().icon, UINT(MB_ICONQUESTION)) << c.name;
        if (!c.applySucceeds)
            EXPECT_EQ(asked.back().icon, UINT(MB_ICONERROR)) << c.name;
        EXPECT_EQ(Dlg::GetInstance() == nullptr, c.closed) << c.name;
        EXPECT_EQ(Previews(), c.previewsLeft) << c.name;
        EXPECT_EQ(applied, c.applied) << c.name;
        if (c.answer == IDYES)
            EXPECT_EQ(separate, 0) << "united with the part by default";
        if (Dlg* open = Dlg::GetInstance()) {
            hvn::win::Prompter::Script({IDNO});
            open->SendMessage(WM_COMMAND, IDCANCEL, 0);
        }
        ASSERT_EQ(Dlg::GetInstance(), nullptr) << c.name;
    }

    // Without previews Cancel closes at once.
    Dlg* dialog = Open();
    hvn::win::Prompter::ClearLog();
    dialog->SendMessage(WM_COMMAND, IDCANCEL, 0);
    EXPECT_TRUE(hvn::win::Prompter::Log().empty());
    EXPECT_EQ(Dlg::GetInstance(), nullptr);
}

TEST_F(Props, AnotherDataSetDiscardsThePreviewsAndClosesTheTool)
{
    Dlg* dialog = Open();
    ASSERT_TRUE(Make(*dialog, {10, 0, 0}, {10, 0, 20}));
    CorvanCore::Database& database = *application.GetDatabase();
    auto* other = new CorvanCore::DataSet();
    database.AddDataSet(other);
    database.ActivateDataSet(other);
    Pump();
    EXPECT_EQ(Previews(), 0u);
    EXPECT_EQ(Dlg::GetInstance(), nullptr);
}

TEST_F(Props, OperationSummariesKeepOrDiscardThePreviewsByTheirChanges)
{
    namespace N = CorvanCore::Notifications;
    struct Case {
        uint32_t changes;
        bool discarded;
    } cases[] = {{N::DataSetAdded, true},
                 {N::ActiveDataSetChanged, true},
                 {N::DataSetRemoved | N::SelectionChanged, false},
                 {N::PartRemoved, false}};
    for (const Case& c : cases) {
        Dlg* dialog = Open();
        ASSERT_TRUE(Make(*dialog, {10, 0, 0}, {10, 0, 20}));
        N::OperationCompleted completed(c.changes);
        application.GetDatabase()->GetNotificationProxy()->Notify(&completed);
        Pump();
        EXPECT_EQ(Previews() == 0, c.discarded) << c.changes;
        EXPECT_EQ(Dlg::GetInstance() == nullptr, c.discarded) << c.changes;
        if (Dlg* open = Dlg::GetInstance()) {
            hvn::win::Prompter::Script({IDNO});
            open->SendMessage(WM_COMMAND, IDCANCEL, 0);
        }
    }
}

TEST_F(Props, PreviewsFollowTheirPartWhenItMoves)
{
    Dlg* dialog = Open();
    ASSERT_TRUE(Make(*dialog, {10, 0, 0}, {10, 0, 20}));
    MMTransformMatrix moved;
    moved.SetTranslation(MMPoint3d<double>(300000, 0, 0));
    part->SetTransformation(moved);
    CorvanCore::Notifications::OperationCompleted completed(0);
    application.GetDatabase()->GetNotificationProxy()->Notify(&completed);
    MMPoint3d<double> start;
    Manager::CollectProps().front()->transformation.Transform(start, Manager::CollectProps().front()->points[0].local,
                                                              false);
    EXPECT_DOUBLE_EQ(start.x, 30 * kMm);
}

TEST_F(Props, TheWireframeShowsEveryRingAndALineFromTipToTipThroughEachCorner)
{
    Dlg* dialog = Open();
    ASSERT_NE(dialog, nullptr);
    dialog->CheckRadioButton(int(Dlg::kRound), int(Dlg::kSquare), int(Dlg::kSquare));
    dialog->SendMessage(WM_COMMAND, MAKEWPARAM(Dlg::kSquare, BN_CLICKED), 0);
    const HDC dc = hvn::win::CreateRecordingDC(300, 300);
    CDC cdc(dc);
    CorvanCore::FixedRenderingContext context;
    context.dc = &cdc;
    MMTransformMatrix view;
    view.SetUniformScale(1.0 / kMm); // a millimetre a pixel
    dialog->GetController().DrawPropPreview(view, MMPoint3d<double>(100, 100, 0) * kMm,
                                            MMPoint3d<double>(120, 100, 0) * kMm, true, true, &context);
    const std::vector<hvn::win::DrawRecord> drawn = hvn::win::RecordedPrimitives(dc);
    cdc.Detach();
    ::DeleteDC(dc);
    size_t rings = 0, lines = 0;
    for (const hvn::win::DrawRecord& r : drawn) {
        if (r.op != "Polyline")
            continue;
        EXPECT_EQ(r.penWidth, 1);
        if (r.points.size() == 5) {
            ++rings;
            EXPECT_EQ(r.points.front().x, r.points.back().x) << "closed";
        } else if (r.points.size() == 14) {
            ++lines;
            EXPECT_EQ(r.points.front().x, 99) << "from the start tip, half a 2 mm sphere before the start";
            EXPECT_EQ(r.points.back().x, 121);
        }
    }
    EXPECT_EQ(rings, 12u) << "square rings of four corners";
    EXPECT_EQ(lines, 4u);
}

TEST_F(Props, APreviewIsShadedPurpleUnderItsPartsPlacementInTheThreeDimensionalPassOnly)
{
    Dlg* dialog = Open();
    ASSERT_TRUE(Make(*dialog, {10, 0, 0}, {10, 0, 20}));
    auto* prop = dynamic_cast<PropItem*>(Manager::CollectProps().front());
    ASSERT_NE(prop, nullptr);
    CorvanCore::FixedRenderingContext overlay;
    prop->Render(&overlay); // no renderer: nothing to do

    IVRender renderer(kRenderOpenGLGeneric);
    CorvanCore::FixedRenderingContext pass;
    pass.renderer = &renderer;
    prop->Render(&pass);
    EXPECT_FLOAT_EQ(renderer.frontMaterial.diffuse.r, 0.5f);
    EXPECT_FLOAT_EQ(renderer.frontMaterial.diffuse.g, 0.0f);
    EXPECT_FLOAT_EQ(renderer.frontMaterial.diffuse.b, 0.5f);
    EXPECT_FLOAT_EQ(renderer.frontMaterial.ambient.r, 0.5f);
    EXPECT_FLOAT_EQ(renderer.frontMaterial.shininess, 20.0f);
}

// A closed box from the origin to `size` on each axis.
MStlBase* Box(int32_t size)
{
    auto* mesh = new MStlBase();
    const int32_t c[8][3] = {{0, 0, 0},          {size, 0, 0},    {size, size, 0},    {0, size, 0},
                             {0, 0, size},       {size, 0, size}, {size, size, size}, {0, size, size}};
    const int faces[12][3] = {{0, 2, 1}, {0, 3, 2}, {4, 5, 6}, {4, 6, 7}, {0, 1, 5}, {0, 5, 4},
                              {1, 2, 6}, {1, 6, 5}, {2, 3, 7}, {2, 7, 6}, {3, 0, 4}, {3, 4, 7}};
    for (const auto& f : faces)
        mesh->AddTriangle(c[f[0]], c[f[1]], c[f[2]]);
    mesh->Update(0xffff);
    return mesh;
}

TEST(PropApply, PropsAreUnitedWithThePartOrAddedAsShellsOfTheirOwn)
{
    for (int32_t separate : {0, 1}) {
        CorvanCore::Part part(Box(int32_t(10 * kMm)));
        PropGeneration::PropParameters sizes;
        sizes.strongThickness = int32_t(5 * kMm);
        sizes.endThickness = int32_t(2 * kMm);
        sizes.endLength = int32_t(5 * kMm);
        sizes.round = false;
        std::map<CorvanCore::Part*, std::vector<std::unique_ptr<MStlBase>>> geometry;
        auto prop = std::make_unique<MStlBase>();
        PropGeneration::BuildPropMesh(*prop, MMPoint3d<double>(5, 5, 5) * kMm, MMPoint3d<double>(5, 5, 25) * kMm,
                                      true, true, sizes);
        const uint32_t propTriangles = prop->CountTriangles();
        geometry[&part].push_back(std::move(prop));
        OperationApplyPropsParameters parameters;
        parameters.toolFlag = separate;
        ASSERT_TRUE(PropGeneration::ApplyPropGeometry(parameters, {&part}, geometry, {{&part, L"[Prop]\np1"}}))
            << separate;
        MStlBase& mesh = *part.GetStl();
        const MHistory* history = CorvanCore::HistoryUtilities::GetMeshHistory(&mesh);
        ASSERT_NE(history, nullptr);
        ASSERT_GT(history->GetCount(), 0u);
        const MHistoryMilestone& entry = *history->Get(history->GetCount() - 1);
        EXPECT_EQ(entry.key, L"ApplyPropGeneration");
        std::wstring written = entry.comment;
        for (const MHistorySubEvent& sub : entry.subEvents)
            written += sub.header + sub.comment;
        EXPECT_NE(written.find(L"[Prop]"), std::wstring::npos) << "the props' history text";
        EXPECT_NEAR(mesh.GetBoundingBoxMaxZ(), 26 * kMm, 1) << "the prop's cap on top";
        size_t inside = 0; // triangles whose corners all lie strictly inside the box
        mesh.ForEachTriangle([&inside](MStlTriangle* t) {
            bool in = true;
            for (const MStlPoint* p : t->points)
                for (int32_t v : {p->x, p->y, p->z})
                    in = in && v > 1000 && v < int32_t(10 * kMm) - 1000;
            inside += in ? 1 : 0;
        });
        if (separate) {
            EXPECT_EQ(mesh.CountTriangles(), 12 + propTriangles);
            EXPECT_GT(inside, 0u);
        } else {
            EXPECT_EQ(inside, 0u) << "the prop's part inside the box is gone";
        }
    }
}

TEST(PropApply, AFailingPartLeavesTheOthersUnchanged)
{
    CorvanCore::Part first(Box(int32_t(10 * kMm)));
    CorvanCore::Part second(Box(int32_t(10 * kMm)));
    PropGeneration::PropParameters sizes;
    sizes.strongThickness = int32_t(5 * kMm);
    sizes.endThickness = int32_t(2 * kMm);
    sizes.endLength = int32_t(5 * kMm);
    std::map<CorvanCore::Part*, std::vector<std::unique_ptr<MStlBase>>> geometry;
    auto prop = std::make_unique<MStlBase>();
    PropGeneration::BuildPropMesh(*prop, MMPoint3d<double>(5, 5, 5) * kMm, MMPoint3d<double>(5, 5, 25) * kMm, true,
                                  true, sizes);
    geometry[&first].push_back(std::move(prop));
    OperationApplyPropsParameters parameters;
    parameters.toolFlag = 1;
    EXPECT_FALSE(PropGeneration::ApplyPropGeometry(parameters, {&first, &second}, geometry, {}))
        << "the second part has no geometry";
    EXPECT_EQ(first.GetStl()->CountTriangles(), 12u);
}

TEST_F(Props, TheReferencePartStaysSelected)
{
    Dlg* dialog = Open();
    ASSERT_TRUE(Make(*dialog, {10, 0, 0}, {10, 0, 20}));
    part->SetSelected(false);
    EXPECT_TRUE(part->IsSelected());
}

} // namespace
