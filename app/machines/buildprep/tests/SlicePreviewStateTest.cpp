#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "../../../document/tests/DocumentFixture.h"
#include "guicontrols/resize/WindowPlacement.h"
#include "machines/MSAXMachine.h"
#include "machines/buildprep/preparation/SlicePreviewDialog.h"
#include "model/scene/items/MachineLayer.h"
#include "model/scene/items/Material.h"
#include "platform/win/files/Registry.h"
#include "platform/win/window/Input.h"
#include "platform/win/window/Prompter.h"
#include "ui/mainframe/handlers/FrameServices.h"
#include "ui/sliceviewer/SliceManager.h"

namespace {

using buildprep::preview::PartSpan;
using buildprep::preview::PreviewState;

constexpr int32_t Mm(double mm) { return int32_t(mm * 10000 + (mm < 0 ? -0.5 : 0.5)); }

PreviewState ThreeLayerSteps()
{
    PreviewState state;
    state.SetSpan(PartSpan{true, Mm(0.05), Mm(1.0)});
    state.SetLayerThickness(Mm(0.1));
    EXPECT_TRUE(state.SetLayersPerStep(3));
    return state;
}

TEST(SlicePreviewState, TypedHeightsAndStepsStayOnTheLayersOfTheParts)
{
    struct Case {
        double typed;
        int steps;
        double expected;
    } const cases[] = {
        {0.24, 0, 0.35}, {0.24, 1, 0.65}, {0.24, -1, 0.05}, {0.05, -1, 0.05}, {0.95, 1, 0.95}, {0.95, -2, 0.35},
    };
    for (const Case& c : cases) {
        PreviewState state = ThreeLayerSteps();
        state.SetHeight(Mm(c.typed));
        for (int i = 0; i < std::abs(c.steps); ++i)
            state.Step(c.steps > 0 ? 1 : -1);
        EXPECT_EQ(state.Height(), Mm(c.expected)) << c.typed << " moved " << c.steps;
    }
}

TEST(SlicePreviewState, TheSliderMovesOnlyWhenItsSnappedPositionChanges)
{
    PreviewState state = ThreeLayerSteps();
    state.SetHeight(Mm(0.35));
    const int32_t before = state.SliderPos();
    // One position up still snaps back to 0.35 mm.
    EXPECT_FALSE(state.MoveSlider(before + 1));
    EXPECT_EQ(state.Height(), Mm(0.35));
    EXPECT_TRUE(state.MoveSlider(100));
    EXPECT_EQ(state.Height(), Mm(0.95));
    EXPECT_EQ(state.SliderPos(), 95);
}

TEST(SlicePreviewState, LayersPerStepOutsideTheRangeAreClamped)
{
    PreviewState state;
    EXPECT_FALSE(state.SetLayersPerStep(0));
    EXPECT_EQ(state.LayersPerStep(), 1);
    EXPECT_FALSE(state.SetLayersPerStep(5000));
    EXPECT_EQ(state.LayersPerStep(), 1000);
    // Without parts the typed height stays as typed.
    state.SetHeight(Mm(0.24));
    EXPECT_EQ(state.Height(), Mm(0.24));
}

class SlicePreviewThickness : public doctest_support::DocumentTest {};

// The machine's slicer thickness; a new definition's without a machine or for a thickness
// no layer can have.
TEST_F(SlicePreviewThickness, TheMachinesSlicerThicknessElseANewDefinitions)
{
    using buildprep::preview::MachineLayerThickness;
    const int32_t fallback = MSAXMachine().GetSlicer().slice.Thickness;
    ASSERT_GT(fallback, 0);
    CorvanCore::DataSet* set = Db()->GetActiveDataSet();
    EXPECT_EQ(MachineLayerThickness(nullptr), fallback);
    EXPECT_EQ(MachineLayerThickness(set), fallback);
    auto* machine = new MachineLayer::MachineRP();
    MachineLayer::SetMachine(set, machine);
    for (const auto& [thickness, expected] : {std::pair{2500, 2500}, {1, 1}, {0, fallback}, {-2500, fallback}}) {
        machine->GetMachineDefinition().GetSlicer().slice.Thickness = thickness;
        EXPECT_EQ(MachineLayerThickness(set), expected) << thickness;
    }
    MachineLayer::SetMachine(set, nullptr);
}

// Parts shown as slices keep the preview closed with the frame's own refusal, whether the
// frame's command or another caller opens it; as parts, the preview opens.
TEST_F(SlicePreviewThickness, SlicesShownInTheViewKeepThePreviewClosed)
{
    using FrameHandling::Fact;
    auto* part = new CorvanCore::Part(doctest_support::CubeMesh(10000));
    CorvanCore::DataSet* set = Db()->GetActiveDataSet();
    Db()->MoveItemToDataSet(set, part, false);
    buildprep::InstallSlicePreview(true);
    // The program answers from the active data set's slice manager.
    FrameHandling::RegisterFrameFact(Fact::SliceManagerHoldsSlices, [set] {
        return int64_t(SliceViewer::GetSliceManager(*set).HasSlices());
    });
    for (int32_t mode : {SliceViewer::kSliceDisplayMode, 1}) {
        CorvanCore::GetOrCreatePartMaterial(*part)->SetViewMode(mode);
        hvn::win::Prompter::ClearLog();
        FrameHandling::Services().Run(FrameHandling::Action::SlicePreview, 0);
        std::vector<hvn::win::Prompt> shown = hvn::win::Prompter::Log();
        std::erase_if(shown, [](const hvn::win::Prompt& p) { return p.kind != L"MessageBox"; });
        ASSERT_EQ(shown.size(), mode == 1 ? 0u : 1u) << mode;
        if (!shown.empty()) {
            EXPECT_EQ(shown.front().text, Text(38894));
            EXPECT_EQ(shown.front().caption, Text(34053));
        }
    }
    FrameHandling::RegisterFrameFact(Fact::SliceManagerHoldsSlices, nullptr);
    buildprep::InstallSlicePreview(false);
}

// The window as a person works it, on a profile of its own.
class SlicePreviewWindow : public doctest_support::DocumentTest {
protected:
    SlicePreviewWindow()
    {
        std::filesystem::create_directories(folder.File("registry"));
        hvn::win::SetRegistryFolder(folder.File("registry"));
        winApp.SetRegistryKey(L"SlicePreviewTest");
        Db()->MoveItemToDataSet(Db()->GetActiveDataSet(), new CorvanCore::Part(doctest_support::CubeMesh(10000)),
                                false);
    }
    ~SlicePreviewWindow() override { hvn::win::SetRegistryFolder(""); }

    static CRect Rect(const CWnd& window)
    {
        CRect r;
        window.GetWindowRect(&r);
        return r;
    }
    static void Click(CDlgPreviewSlicer& preview, UINT id)
    {
        preview.CheckDlgButton(int(id), preview.IsDlgButtonChecked(int(id)) == BST_CHECKED ? BST_UNCHECKED : BST_CHECKED);
        preview.SendMessage(WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), LPARAM(::GetDlgItem(preview.m_hWnd, int(id))));
    }
};

// Closed where the person left it, the next run's preview opens there, not in the corner.
TEST_F(SlicePreviewWindow, OpensWhereItWasClosedInTheRunBefore)
{
    CRect left;
    {
        CDlgPreviewSlicer preview;
        ASSERT_TRUE(preview.Create(nullptr));
        preview.Open();
        const CRect corner = Rect(preview);
        left = CRect(CPoint(corner.left - 150, corner.top - 120), corner.Size());
        preview.MoveWindow(&left);
        preview.SendMessage(WM_COMMAND, IDCANCEL, 0);
        EXPECT_FALSE(preview.IsWindowVisible());
        CRect stored;
        ASSERT_TRUE(SaveWindowPlacementRect(stored, CDlgPreviewSlicer::kPlacementSection, false));
        EXPECT_EQ(stored, left);
    }
    CDlgPreviewSlicer next;
    ASSERT_TRUE(next.Create(nullptr));
    next.Open();
    EXPECT_TRUE(next.IsWindowVisible());
    EXPECT_EQ(Rect(next), left);
}

// The further option can be had only while the front is hidden, and goes with it.
TEST_F(SlicePreviewWindow, TheFurtherOptionGoesWithHideFront)
{
    CDlgPreviewSlicer preview;
    ASSERT_TRUE(preview.Create(nullptr));
    preview.Open();
    auto enabled = [&] { return ::IsWindowEnabled(::GetDlgItem(preview.m_hWnd, int(CDlgPreviewSlicer::IDC_FURTHER))) != 0; };
    ASSERT_FALSE(preview.Options().hideFront);
    EXPECT_FALSE(enabled());
    Click(preview, CDlgPreviewSlicer::IDC_HIDE_FRONT);
    EXPECT_TRUE(enabled());
    Click(preview, CDlgPreviewSlicer::IDC_FURTHER);
    EXPECT_TRUE(preview.Options().further);
    // Without the parts there is no front to hide, and nothing further.
    Click(preview, CDlgPreviewSlicer::IDC_SHOW_PARTS);
    EXPECT_FALSE(preview.Options().hideFront);
    EXPECT_FALSE(preview.Options().further);
    EXPECT_FALSE(enabled());
    EXPECT_EQ(preview.IsDlgButtonChecked(int(CDlgPreviewSlicer::IDC_FURTHER)), UINT(BST_UNCHECKED));
}

// The parts moved up since the height was snapped: it stays where it was until hiding the
// front, or the further option, cuts anew and puts it on the layers of the parts as they lie.
TEST_F(SlicePreviewWindow, HidingTheFrontSnapsTheHeightOntoTheMovedParts)
{
    CDlgPreviewSlicer preview;
    ASSERT_TRUE(preview.Create(nullptr));
    preview.Open();
    ASSERT_EQ(preview.State().Height(), 0);
    auto shown = [&] {
        CString text;
        preview.GetDlgItemText(int(CDlgPreviewSlicer::IDC_HEIGHT), text);
        return std::wstring(text.GetString());
    };
    preview.TakePartSpan(true, Mm(0.03), Mm(1.03));
    EXPECT_EQ(preview.State().Height(), 0);
    Click(preview, CDlgPreviewSlicer::IDC_HIDE_FRONT);
    EXPECT_EQ(preview.State().Height(), Mm(0.03));
    EXPECT_EQ(shown(), L"0.0300");
    preview.TakePartSpan(true, Mm(0.05), Mm(1.05));
    Click(preview, CDlgPreviewSlicer::IDC_FURTHER);
    EXPECT_EQ(preview.State().Height(), Mm(0.05));
    EXPECT_EQ(shown(), L"0.0500");
}

// The supports box: on at first, the view told each change, and kept for the next opening.
TEST_F(SlicePreviewWindow, TheSupportsBoxTellsTheViewAndIsKeptForTheNextOpening)
{
    bool kept = true;
    {
        CDlgPreviewSlicer preview;
        ASSERT_TRUE(preview.Create(nullptr));
        preview.Open();
        EXPECT_EQ(preview.IsDlgButtonChecked(int(CDlgPreviewSlicer::IDC_SUPPORTS)), UINT(BST_CHECKED));
        EXPECT_TRUE(preview.GetDisplay().supports);
        for (bool on : {false, true, false}) {
            Click(preview, CDlgPreviewSlicer::IDC_SUPPORTS);
            EXPECT_EQ(preview.GetDisplay().supports, on);
            EXPECT_EQ(preview.Options().supports, on);
        }
        preview.SendMessage(WM_COMMAND, IDCANCEL, 0);
        kept = preview.Options().supports;
    }
    EXPECT_FALSE(kept);
    CDlgPreviewSlicer again;
    ASSERT_TRUE(again.Create(nullptr));
    again.Open();
    EXPECT_FALSE(again.GetDisplay().supports) << "the cleared box is kept";
    EXPECT_EQ(again.IsDlgButtonChecked(int(CDlgPreviewSlicer::IDC_SUPPORTS)), UINT(BST_UNCHECKED));
    Click(again, CDlgPreviewSlicer::IDC_SUPPORTS);
    again.SendMessage(WM_COMMAND, IDCANCEL, 0);
}

// A Zuduv machine's further contours reach the view by the layer shown, in Zuduv mode only.
TEST_F(SlicePreviewWindow, TheViewDrawsTheZuduvMachinesFurtherContoursInZuduvModeOnly)
{
    auto* machine = new MachineLayer::MachineRP();
    MVuvivOVParameters& zuduv = machine->GetMachineDefinition().GetSlicer().zuduv;
    zuduv.AdditionalInternalContours = true;
    zuduv.AdditionalContoursCount = 3;
    zuduv.OffsetBetweenContours = 500;
    MachineLayer::SetMachine(Db()->GetActiveDataSet(), machine);
    CDlgPreviewSlicer preview;
    ASSERT_TRUE(preview.Create(nullptr));
    preview.Open(CDlgPreviewSlicer::Mode::Zuduv);
    EXPECT_EQ(preview.GetDisplay().insideContours, 3);
    EXPECT_EQ(preview.GetDisplay().insideOffset, 500);
    preview.Open(CDlgPreviewSlicer::Mode::Plain);
    EXPECT_EQ(preview.GetDisplay().insideContours, 0);
    zuduv.AdditionalInternalContours = false;
    preview.Open(CDlgPreviewSlicer::Mode::Zuduv);
    EXPECT_EQ(preview.GetDisplay().insideContours, 0);
    preview.SendMessage(WM_COMMAND, IDCANCEL, 0);
    MachineLayer::SetMachine(Db()->GetActiveDataSet(), nullptr);
}

} // namespace
