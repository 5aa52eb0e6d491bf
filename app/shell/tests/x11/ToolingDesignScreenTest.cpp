// The mould tooling design on the screen. The tooling preprocessor as a person reaches it:
// Modules > Tooling preprocessor on the selected part opens its dialog; walls chosen by their
// steepness and OK move a corner that stands 0.005 mm beside a vertical edge onto it, as one
// undo step that Edit > Undo takes back. The draft marking: the view's draft-marking message
// starts the marking mode, and a click on a wall of the lower cavity floods its walls, which
// then show in the marking colour, while a click on a box that is no cavity marks nothing. The
// mould set-up: Modules > Mould set-up, OK, the part's block and the parting-planes page. The
// drilling points: Modules > Drilling points (command 33875) shows their window, its indicate button starts the circle
// mode, three clicks on a hole's rim add point 1 with its diameter, and a diameter typed into
// the selected row changes the point; the window stands whole with its controls inside it and
// its Close button closes it. The tooling mode's drawing: a parting surface shows in the
// view until the cavities step; the draft page's marking button starts the view's marking.
// The projection direction's mode: a drag in the top view turns the direction, and the view
// draws the mode's indicator. The parting line's picks on the parting-planes page: Start
// and a click on a point of the part's outline set the range's start (undo kind 1007), which
// Ctrl+Z takes back and Edit > Redo sets again, Point
// and a click on the outline put the picked height into the line (1018); the automatic
// projection's corner button and a click move that corner's split point. The 2D editor: a
// punch placed, selected by a click beside its corner and subtracted from the marked operand
// through its menu is cut out of the part when the feature step ends, as one undo step that
// Edit > Undo takes back; a double click on a polyline's first point ends it with no sweep.
// View's parting-planes command takes the page out of its box and back onto the field, and
// Modules > Edit the mould set-up in the cavities step keeps the field and its planes. The
// range's markers over the picture and in it, and the direction's indicator while the
// direction window is open.
// Each case starts from no tooling work, whatever the case before it left.
#include <X11/keysym.h>

#include <gtest/gtest.h>

#include "AppScreenHarness.h"
#include "PageScrollOnScreen.h"
#include "PartListOnScreen.h"
#include "ToolingOnScreen.h"
#include "guicontrols/lists/MCtrlReport.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "common/MInternalUnits.h"
#include "model/operations/manager/OperationManager.h"
#include "kernel/modelling/tests/ModellingTestSupport.h"
#include "kernel/repair/profile/MStlAnalyser.h"
#include "kernel/mesh/core/MStlBase.h"
#include "document/CorvanDoc.h"
#include "document/commands/CommandReasons.h"
#include "ui/controlkit/docking/CDockToolBox.h"
#include "ui/mainframe/windows/ToolSheetManager.h"
#include "model/scene/core/Application.h"
#include "model/scene/core/IMouseManager.h"
#include "model/scene/core/Notifications.h"
#include "model/scene/database/DataSetView.h"
#include "model/scene/items/Material.h"
#include "model/scene/parts/StlMarking.h"
#include "tooling/design/SceneRecord.h"
#include "tooling/model/ToolingGlobal.h"
#include "tooling/model/draft/ToolingDraft.h"
#include "ui/mainframe/MainFrameHooks.h"
#include "ui/view/CorvanView.h"
#include "model/scene/database/DataSet.h"
#include "model/scene/database/Database.h"
#include "model/scene/parts/Part.h"
#include "platform/win/controls/Menu.h"
#include "platform/win/dialogs/Dialog.h"
#include "platform/win/system/SystemFacts.h"
#include "platform/win/window/Input.h"
#include "platform/win/window/Window.h"
#include "tooling/design/dialogs/ToolingPreprocessorDialog.h"
#include "kernel/field2d/surfaces/MtlPartingSurface.h"
#include "tooling/design/pages/DraftPage.h"
#include "tooling/design/render/ToolingModeRenderer.h"
#include "tooling/design/pages/PartingPlanesPage.h"
#include "tooling/design/dialogs/PartingPlaneDialogs.h"
#include "tooling/design/dialogs/PartingPlaneWindows.h"
#include "model/scene/core/IPreferences.h"
#include "tooling/design/setup/MouldSetupDialog.h"
#include "tooling/design/igespoints/IgesPointsDialog.h"
#include "tooling/design/modes/AutoProjectionMode.h"
#include "tooling/kernel/calculation/MtlPartingLines.h"
#include "tooling/kernel/tests/SolidChecks.h"
#include "tooling/design/modes/PartingLineMode.h"
#include "tooling/design/modes/PlanePickModes.h"
#include "tooling/design/modes/ToolingAngleMode.h"
#include "tooling/design/modes/ToolingPlaneModes.h"
#include "ui/mainframe/tooling/ToolingPageHelpers.h"
#include "tooling/model/ToolingInformation.h"
#include "tooling/design/editor2d/ToolingEdit2D.h"
#include "tooling/design/editor2d/MouldPunchingDialog.h"
#include "tooling/design/editor2d/SweepParametersDialog.h"
#include "tooling/design/pages/FeaturesPage.h"
#include "tooling/design/ToolingDesign.h"
#include "ui/mainframe/MainFrame.h"
#include "ui/mouse/MouseManager.h"
#include "ui/mouse/tooling/FreePointModes.h"


namespace {

using app_screen::AppScreenHarness;
using app_screen::Centre;
using app_screen::Step;
using namespace tooling_screen;


// What a case leaves behind when it fails half-way must not hold up the cases after it:
// each starts with no tooling work on the document, no tooling mode in the view, the 2D
// editor hidden with none of its own modes, and none of the cases' boxes in the scene.
void ResetToolingState(AppScreenHarness& run)
{
    CMainFrame* main = run.Frame();
    auto* document = main ? dynamic_cast<CCorvanDoc*>(main->GetActiveDocument()) : nullptr;
    if (!document)
        return;
    if (auto* editor = dynamic_cast<ToolingEditor2D::CToolingEdit2D*>(main->GetToolWindow(FrameToolWindow::ToolingEdit2D));
        editor && editor->GetSafeHwnd()) {
        if (editor->View())
            editor->View()->ClearEditorState();
        editor->ShowWindow(SW_HIDE);
    }
    constexpr int kToolingModes[] = {IgesPoints::MMouseIndicateIgesPoints::kIndex, CorvanCore::MouseModes::DraftMarking,
                                     ToolingDesign::MMousePartingPlaneAutoProjection::kModeIndex,
                                     ToolingDesign::MMouseSelectPartingPlane::kModeIndex,
                                     ToolingDesign::MMouseSelectPoint::kModeIndex, ToolingDesign::MMouseTooling3D::kModeIndex,
                                     ToolingDesign::MMouseToolingAngle::kModeIndex};
    if (CorvanCore::IMouseManager* mouse = CorvanCore::IMouseManager::GetInstance())
        for (int rounds = 0; rounds < 8 && std::find(std::begin(kToolingModes), std::end(kToolingModes),
                                                     mouse->GetActiveModeIndex()) != std::end(kToolingModes);
             ++rounds)
            mouse->PopMode(true);
    if (MainFrameHooks::FrameHost().GetModule() == 2)
        MainFrameHooks::FrameHost().SwitchModule(2, 0);
    if (auto* planes = ToolingDesign::CToolPageMouldPartingPlanes::Instance())
        planes->DetachField();
    // As the cases' own ends leave it: the field stays on its part, the objects go.
    if (MToolingGlobal* tooling = document->GetToolingGlobal()) {
        tooling->operations.clear();
        while (!tooling->features.empty())
            ToolingEditor2D::DeleteEditorFeature(*tooling, tooling->features.back().get());
        tooling->SetMode(MToolingGlobal::NO_WORK);
        tooling->SetMainPart(nullptr);
        for (int slot = 0; slot < MToolingGlobal::PART_SLOTS; ++slot)
            tooling->SetPart(slot, nullptr);
    }
    // A draft step entered without cavities (the dialog table's) unticks both sides, and
    // the cases that mark without the draft page would find nothing to mark; the drafted
    // walls' display would show over their marks.
    if (MToolingDraft* draft = document->GetToolingDraft()) {
        draft->draftType = 0;
        draft->doLower = draft->doUpper = 1;
        draft->showDrafted = 0;
    }
    // The cases' parts, and the cavities the cavities step made of them: cavities of an
    // earlier case stand in the part list under the names the next one looks for.
    CorvanCore::Database* db = CorvanCore::Application::Instance()->GetDatabase();
    const std::wstring names[] = {kPartName, std::wstring(L"lower_cavity_of_") + kPartName,
                                  std::wstring(L"upper_cavity_of_") + kPartName};
    std::vector<CorvanCore::Part*> leftovers;
    for (CorvanCore::Part* part : CorvanCore::DataSetQuery<CorvanCore::Part>(db->GetActiveDataSet()))
        if (std::find(std::begin(names), std::end(names), part->GetName()) != std::end(names))
            leftovers.push_back(part);
    for (CorvanCore::Part* part : leftovers)
        db->RemoveItem(part, false);
}

class ToolingDesignScreenTest : public app_screen::SharedRunTest {
protected:
    void SetUp() override
    {
        SharedRunTest::SetUp();
        if (!HasFatalFailure())
            ResetToolingState(*harness);
    }
};


CorvanCore::Part* FindPart()
{
    CorvanCore::DataSet* set = CorvanCore::Application::Instance()->GetDatabase()->GetActiveDataSet();
    for (CorvanCore::Part* part : CorvanCore::DataSetQuery<CorvanCore::Part>(set))
        if (part->GetName() == kPartName)
            return part;
    return nullptr;
}

// Whether the named part's mesh has a corner at x (y 0, z s).
bool CornerAt(int32_t x, int32_t s)
{
    CorvanCore::Part* part = FindPart();
    MStlBase* mesh = part ? part->GetStl() : nullptr;
    bool found = false;
    if (mesh)
        mesh->ForEachTriangle([&](MStlTriangle* t) {
            for (const MStlPoint* c : t->points)
                found = found || (c->x == x && c->y == 0 && c->z == s);
        });
    return found;
}

HWND PreprocessorDialog()
{
    return WindowWith({CDlgToolingPreprocessor::IDC_MODE_ANGLE, CDlgToolingPreprocessor::IDC_DISTANCE});
}

TEST_F(ToolingDesignScreenTest, TheModulesMenuStraightensTheSelectedPartAndUndoRestoresIt)
{
    const int32_t s = int32_t(10 * StdBase::MInternalUnits::Get());
    const int32_t lean = int32_t(StdBase::MInternalUnits::Get() / 200); // 0.005 mm
    HMENU modules = nullptr;
    int entry = -1;
    HWND dialog = nullptr;
    bool angleGreyedFirst = false;
    size_t stepsBefore = 0, stepsAfter = 0;
    int32_t kindAfter = -1;
    const std::string stuck = harness->Run({
        {"the program ready", [] { return CorvanCore::Application::Instance() && CorvanCore::Application::Instance()->GetDatabase(); },
         [&] {
             CorvanCore::Database* db = CorvanCore::Application::Instance()->GetDatabase();
             for (CorvanCore::Part* part : CorvanCore::DataSetQuery<CorvanCore::Part>(db->GetActiveDataSet()))
                 part->SetSelected(false);
             auto* part = new CorvanCore::Part(LeaningBox(s, lean));
             part->SetName(kPartName);
             db->MoveItemToDataSet(db->GetActiveDataSet(), part, false);
             part->SetSelected(true);
             // Set again once the command has run to its end (its progress passes messages on).
             harness->Frame()->GetActiveDocument()->SetModifiedFlag(FALSE);
             stepsBefore = app_screen::UndoSteps();
             OpenMenuOf(*harness, frame, L"Tooling.Preprocessor", modules, entry);
         }},
        {"the menu open", [&] { return modules && AppScreenHarness::MenuPopup() != nullptr; },
         [&] {
             RECT item{};
             ::GetMenuItemRect(frame, modules, UINT(entry), &item);
             AppScreenHarness::Click(Centre(item));
         }},
        {"the preprocessor's dialog", [&] { return (dialog = PreprocessorDialog()) != nullptr && AppScreenHarness::Mapped(dialog); },
         [&] {
             angleGreyedFirst = !::IsWindowEnabled(::GetDlgItem(dialog, CDlgToolingPreprocessor::IDC_ANGLE));
             AppScreenHarness::Click(
                 Centre(AppScreenHarness::ScreenRect(::GetDlgItem(dialog, CDlgToolingPreprocessor::IDC_MODE_ANGLE))));
         }},
        {"the angle enabled by the steep walls",
         [&] { return ::IsWindowEnabled(::GetDlgItem(dialog, CDlgToolingPreprocessor::IDC_ANGLE)) != FALSE; },
         [&] { AppScreenHarness::Click(Centre(AppScreenHarness::ScreenRect(::GetDlgItem(dialog, IDOK)))); }},
        {"the corner on the edge's line, the command done",
         [&] {
             return !PreprocessorDialog() && harness->Frame()->GetActiveDocument()->IsModified() && CornerAt(s, s) &&
                    !CornerAt(s + lean, s);
         },
         [&] {
             stepsAfter = app_screen::UndoSteps();
             kindAfter = app_screen::LastKind();
             ::PostMessageW(frame, WM_COMMAND, 57643, 0); // Edit.Undo
         }},
        {"undone", [&] { return CornerAt(s + lean, s) && !CornerAt(s, s); }, {}},
    });
    EXPECT_TRUE(stuck.empty()) << "stuck at: " << stuck;
    EXPECT_TRUE(angleGreyedFirst) << "the marked walls need no angle";
    EXPECT_EQ(stepsAfter, stepsBefore + 1) << "one step";
    EXPECT_EQ(kindAfter, 52);
    EXPECT_EQ(app_screen::UndoSteps(), stepsBefore);
    if (CorvanCore::Part* part = FindPart())
        CorvanCore::Application::Instance()->GetDatabase()->RemoveItem(part, false);
}

TEST_F(ToolingDesignScreenTest, TheDraftMarkingMessageStartsTheModeAndAClickFloodsTheLowerCavitysWalls)
{
    constexpr UINT kFrontView = 32787, kFitView = 32813;
    const int32_t mm = int32_t(StdBase::MInternalUnits::Get());
    auto* document = dynamic_cast<CCorvanDoc*>(harness->Frame()->GetActiveDocument());
    ASSERT_NE(document, nullptr);
    MToolingGlobal* tooling = document->GetToolingGlobal();
    MToolingDraft* draft = document->GetToolingDraft();
    ASSERT_TRUE(tooling && draft);
    CorvanCore::Part *lower = nullptr, *upper = nullptr, *other = nullptr;
    HWND view = harness->Frame()->GetActiveView()->m_hWnd;
    const auto mouse = [] { return CorvanCore::IMouseManager::GetInstance(); };
    // The marking colour is green: the pixels at both ends of the row read (either side of
    // the click, which the pointer's own marks may cover) are plainly so.
    const auto Green = [](const std::vector<unsigned long>& pixels) {
        const auto green = [](unsigned long p) {
            const int r = int((p >> 16) & 0xff), g = int((p >> 8) & 0xff), b = int(p & 0xff);
            return g > 60 && g > 2 * r && g > 2 * b;
        };
        return pixels.size() >= 2 && green(pixels.front()) && green(pixels.back());
    };
    RECT clickedAt{};
    bool greenBefore = true;
    const std::string stuck = harness->Run({
        {"the program ready", [] { return CorvanCore::Application::Instance() != nullptr; },
         [&] {
             // Two cavity boxes well beside the run's parts, seen from the front, and a box
             // that is neither cavity.
             CorvanCore::Database* db = CorvanCore::Application::Instance()->GetDatabase();
             lower = new CorvanCore::Part(LeaningBox(10 * mm, 0, 200 * mm));
             upper = new CorvanCore::Part(LeaningBox(10 * mm, 0, 230 * mm));
             other = new CorvanCore::Part(LeaningBox(10 * mm, 0, 260 * mm));
             for (CorvanCore::Part* part : {lower, upper, other}) {
                 // Grey, whatever part colour the preferences hold now: the marks show green.
                 if (CorvanCore::PartMaterial* material = CorvanCore::GetOrCreatePartMaterial(*part))
                     material->SetColorRgb(0.6f, 0.6f, 0.6f);
                 db->MoveItemToDataSet(db->GetActiveDataSet(), part, false);
             }
             tooling->SetPart(1, lower);
             tooling->SetPart(2, upper);
             // The page's fourth button: the flood.
             draft->draftType = 4;
             ::SendMessageW(frame, WM_COMMAND, kFrontView, 0);
             ::SendMessageW(frame, WM_COMMAND, kFitView, 0);
             ::PostMessageW(view, WM_VIEW_DRAFT_MARKING, 4, 0);
         }},
        {"the draft marking mode", [&] { return mouse() && mouse()->IsModeActive(CorvanCore::MouseModes::DraftMarking); },
         [&] {
             // The middle of a box: its front wall lies in front of it.
             auto* dataSetView = dynamic_cast<CorvanCore::DataSetView*>(harness->Frame()->GetActiveView());
             const auto middleOf = [&](double x) {
                 MMPoint3d<double> at;
                 dataSetView->GetViewTransformation().Transform(at, MMPoint3d<double>(x, 5 * mm, 5 * mm), false);
                 POINT point{LONG(std::lround(at.x)), LONG(std::lround(at.y))};
                 ::ClientToScreen(view, &point);
                 return point;
             };
             // The box that is no cavity first: the click on it marks nothing.
             const POINT beside = middleOf(265 * mm);
             AppScreenHarness::MoveTo(beside);
             AppScreenHarness::Click(beside);
             const POINT point = middleOf(205 * mm);
             // The row's ends 3 mm either side of the click: inside the 10 mm wall however
             // wide the view is that the earlier cases' boxes leave.
             const POINT left = middleOf(202 * mm), right = middleOf(208 * mm);
             clickedAt = RECT{std::min(left.x, point.x - 2), point.y, std::max(right.x, point.x + 2) + 1, point.y + 1};
             // The picture of these boxes, not whatever the screen showed there before.
             ::InvalidateRect(view, nullptr, FALSE);
             ::UpdateWindow(view);
             greenBefore = Green(AppScreenHarness::ScreenPixels(clickedAt));
             AppScreenHarness::MoveTo(point);
             AppScreenHarness::Click(point);
         }},
        {"the lower cavity's walls marked", [&] { return lower->GetMarking()->CountMarkedTriangles() > 0; },
         [&] {
             // The pointer away: the picture under it is read.
             AppScreenHarness::MoveTo(POINT{clickedAt.left + 300, clickedAt.top + 300});
             ::InvalidateRect(view, nullptr, FALSE);
             ::UpdateWindow(view);
         }},
        // A wall green already (a display state earlier cases of the run left) tells nothing.
        {"the clicked wall in the marking colour",
         [&] { return greenBefore || Green(AppScreenHarness::ScreenPixels(clickedAt)); },
         [&] { ::PostMessageW(view, WM_VIEW_DRAFT_MARKING, 0, 0); }},
        {"the mode ended", [&] { return !mouse()->IsModeActive(CorvanCore::MouseModes::DraftMarking); }, {}},
    });
    EXPECT_TRUE(stuck.empty()) << "stuck at: " << stuck;
    ASSERT_TRUE(lower && upper && other);
    EXPECT_EQ(lower->GetMarking()->CountMarkedTriangles(), 8u) << "the four walls, not the top and bottom";
    EXPECT_EQ(upper->GetMarking()->CountMarkedTriangles(), 0u);
    EXPECT_EQ(other->GetMarking()->CountMarkedTriangles(), 0u) << "no cavity";
    EXPECT_EQ(draft->draftType, 0) << "the end clears the type";
    tooling->SetPart(1, nullptr);
    tooling->SetPart(2, nullptr);
    for (CorvanCore::Part* part : {lower, upper, other})
        CorvanCore::Application::Instance()->GetDatabase()->RemoveItem(part, false);
}

// Modules > Mould set-up on a selected box (command 33146): the dialog shows the block around the part on
// its box tab; unchecking the upper cavity greys the undercuts; OK starts the tooling work
// on the part, whose field takes the block (the part widened by the remembered walls), and
// the parting-planes page shows that field; its next button steps to the second surface,
// whose unjoined sides show no heights.
TEST_F(ToolingDesignScreenTest, TheMouldSetupDialogGivesThePartItsBlock)
{
    using ToolingDesign::CDlgMouldSetup;
    const int32_t mm = int32_t(StdBase::MInternalUnits::Get());
    auto* document = dynamic_cast<CCorvanDoc*>(harness->Frame()->GetActiveDocument());
    ASSERT_NE(document, nullptr);
    MToolingGlobal* tooling = document->GetToolingGlobal();
    CorvanCore::Part* part = nullptr;
    HMENU modules = nullptr;
    int entry = -1;
    HWND dialog = nullptr;
    bool undercutsGreyed = false, boxTabShown = false;
    using Page = ToolingDesign::CToolPageMouldPartingPlanes;
    Page* planes = nullptr;
    int countBefore = -1, numberBefore = -1;
    std::wstring startHeightText;
    const std::string stuck = harness->Run({
        {"the program ready", [] { return CorvanCore::Application::Instance() != nullptr; },
         [&] {
             part = AddSelectedBox(300 * mm);
             tooling->SetMode(MToolingGlobal::NO_WORK);
             OpenMenuOf(*harness, frame, L"Tooling.MouldSetup", modules, entry);
         }},
        {"the menu open", [&] { return modules && AppScreenHarness::MenuPopup() != nullptr; },
         [&] { ClickMenuEntry(frame, modules, entry); }},
        {"the set-up dialog", [&] { return (dialog = MouldSetupDialog()) != nullptr && AppScreenHarness::Mapped(dialog); },
         [&] {
             HWND tabs = ::GetDlgItem(dialog, CDlgMouldSetup::IDC_TABS);
             boxTabShown = ::SendMessageW(tabs, TCM_GETCURSEL, 0, 0) >= 0;
             if (::IsDlgButtonChecked(dialog, CDlgMouldSetup::IDC_UPPER) == BST_CHECKED)
                 AppScreenHarness::Click(
                     Centre(AppScreenHarness::ScreenRect(::GetDlgItem(dialog, CDlgMouldSetup::IDC_UPPER))));
         }},
        {"the undercuts greyed",
         [&] { return !::IsWindowEnabled(::GetDlgItem(dialog, CDlgMouldSetup::IDC_UNDERCUTS)); },
         [&] {
             undercutsGreyed = true;
             AppScreenHarness::Click(Centre(AppScreenHarness::ScreenRect(::GetDlgItem(dialog, IDOK))));
         }},
        {"the work started on the part",
         [&] { return !MouldSetupDialog() && tooling->GetMode() == 1 && tooling->GetMainPart() == part; }, {}},
        {"the parting-planes page shown",
         [&] {
             planes = ToolingDesign::CToolPageMouldPartingPlanes::Instance();
             // Docked: its box's top-level window is on the screen and the page shows in it.
             return planes && planes->m_hWnd && ::IsWindowVisible(planes->m_hWnd) &&
                    AppScreenHarness::Mapped(::GetAncestor(planes->m_hWnd, GA_ROOT)) &&
                    planes->State().Field() == GetToolingInformation(part);
         },
         [&] {
             // The lower parting line's plane, and a second surface whose sides are not
             // joined (it has no heights to show), with the page on them again.
             M2dField* field = GetToolingInformation(part);
             countBefore = planes->State().Count();
             field->RootPartingSurfaces().Append().joined = false;
             planes->AttachField(field);
             numberBefore = int(::GetDlgItemInt(planes->m_hWnd, Page::IDC_NUMBER, nullptr, FALSE));
             AppScreenHarness::Click(Centre(AppScreenHarness::ScreenRect(::GetDlgItem(planes->m_hWnd, Page::IDC_NEXT))));
         }},
        {"the next surface's number", [&] { return ::GetDlgItemInt(planes->m_hWnd, Page::IDC_NUMBER, nullptr, FALSE) == 2; },
         [&] {
             wchar_t text[32] = {};
             ::GetDlgItemTextW(planes->m_hWnd, Page::IDC_START_HEIGHT, text, 32);
             startHeightText = text;
         }},
    });
    EXPECT_TRUE(stuck.empty()) << "stuck at: " << stuck;
    EXPECT_TRUE(boxTabShown);
    EXPECT_TRUE(undercutsGreyed);
    M2dField* field = part ? GetToolingInformation(part) : nullptr;
    ASSERT_NE(field, nullptr);
    ASSERT_NE(field->GetBox(), nullptr);
    // The fresh settings' walls are 20 mm (the field alone would widen by 10 mm).
    EXPECT_EQ(field->GetBox()->minX, 280 * mm) << "the block reaches round the part";
    EXPECT_EQ(field->GetBox()->maxX, 330 * mm);
    EXPECT_EQ(field->GetBox()->maxZ, 30 * mm);
    EXPECT_FALSE(tooling->setup.searchB) << "the upper cavity unchecked";
    EXPECT_FALSE(tooling->setup.searchC);
    EXPECT_EQ(countBefore, 1) << "the lower parting line gives one plane round the box";
    ASSERT_NE(field->GetChild(FIELD_KIND_LOWER), nullptr);
    EXPECT_EQ(field->GetChild(FIELD_KIND_UPPER), nullptr) << "only the searched half";
    EXPECT_EQ(numberBefore, 1);
    EXPECT_EQ(startHeightText, Page::kNoHeights) << "an unjoined surface";
    // The lower half alone puts the whole line, the block's outline too, at the box's floor.
    for (MtlPartingSurface& surface : field->RootPartingSurfaces().Surfaces())
        for (const MtlPartingBorderContour* c = surface.Border().head; c; c = c->next) {
            const MtlPartingBorderPoint* p = c->head;
            for (uint32_t i = 0; i < c->pointCount; ++i, p = MtlPartingBorderContour::Next(p))
                EXPECT_EQ(p->data.height, 0) << "surface " << surface.number << " at " << p->x << ", " << p->y;
        }
    if (planes)
        planes->DetachField();
    // The set-up switched the frame into the tooling module (2); the next cases start outside it.
    MainFrameHooks::FrameHost().SwitchModule(2, 0);
    tooling->SetMode(MToolingGlobal::NO_WORK);
    tooling->SetMainPart(nullptr);
    CorvanCore::Application::Instance()->GetDatabase()->RemoveItem(part, false);
}

// A box of 10 mm at x = shift through Modules > Mould set-up and its OK, up to the parting-planes
// page on the box's field; then the top view fitted and `then`.
struct MouldSetupRun {
    CorvanCore::Part* part = nullptr;
    HMENU modules = nullptr;
    int entry = -1;
    HWND dialog = nullptr;
    // Both halves checked by clicks before OK, whatever the set-up remembered.
    bool bothHalves = false;

    std::vector<Step> Steps(AppScreenHarness& run, HWND frame, MToolingGlobal* tooling, int32_t shift,
                            std::function<void()> then)
    {
        using ToolingDesign::CDlgMouldSetup;
        const auto checked = [this](int id) { return ::IsDlgButtonChecked(dialog, id) == BST_CHECKED; };
        const auto ok = [this] { AppScreenHarness::Click(Centre(AppScreenHarness::ScreenRect(::GetDlgItem(dialog, IDOK)))); };
        constexpr UINT kTopView = 32790, kFitView = 32813;
        return {
            {"the program ready", [] { return CorvanCore::Application::Instance() != nullptr; },
             [this, &run, frame, tooling, shift] {
                 part = AddSelectedBox(shift);
                 tooling->SetMode(MToolingGlobal::NO_WORK);
                 OpenMenuOf(run, frame, L"Tooling.MouldSetup", modules, entry);
             }},
            {"the menu open", [this] { return modules && AppScreenHarness::MenuPopup() != nullptr; },
             [this, frame] { ClickMenuEntry(frame, modules, entry); }},
            {"the set-up dialog", [this] { return (dialog = MouldSetupDialog()) != nullptr && AppScreenHarness::Mapped(dialog); },
             [this, checked, ok] {
                 if (!bothHalves)
                     return ok();
                 for (const int id : {CDlgMouldSetup::IDC_LOWER, CDlgMouldSetup::IDC_UPPER})
                     if (!checked(id))
                         AppScreenHarness::Click(Centre(AppScreenHarness::ScreenRect(::GetDlgItem(dialog, id))));
             }},
            {"the halves asked for",
             [this, checked] { return !bothHalves || (checked(CDlgMouldSetup::IDC_LOWER) && checked(CDlgMouldSetup::IDC_UPPER)); },
             [this, ok] {
                 if (bothHalves)
                     ok();
             }},
            {"the work started, the page on the part's field",
             [this, tooling] {
                 auto* planes = ToolingDesign::CToolPageMouldPartingPlanes::Instance();
                 return !MouldSetupDialog() && tooling->GetMode() == 1 && planes &&
                        planes->State().Field() == GetToolingInformation(part);
             },
             [frame, then] {
                 ::SendMessageW(frame, WM_COMMAND, kTopView, 0);
                 ::SendMessageW(frame, WM_COMMAND, kFitView, 0);
                 if (then)
                     then();
             }},
        };
    }
};

// The tooling mode's drawing: after a mould set-up on a box, the view's frames draw a parting
// surface round the box at half its height as the current surface, which the screen shows in
// the current surface's colour; Modules > End step (33153) to the cavities step takes it
// away again.
TEST_F(ToolingDesignScreenTest, TheViewDrawsTheCurrentPartingSurfaceUntilTheCavitiesStep)
{
    using ToolingDesign::CDlgMouldSetup;
    constexpr UINT kFitView = 32813, kEndStep = 33153;
    const int32_t mm = int32_t(StdBase::MInternalUnits::Get());
    auto* document = dynamic_cast<CCorvanDoc*>(harness->Frame()->GetActiveDocument());
    ASSERT_NE(document, nullptr);
    MToolingGlobal* tooling = document->GetToolingGlobal();
    using ToolingDesign::ToolingModeRenderer;
    uint64_t drawsBefore = 0, drawsShown = 0;
    int frames = 0;
    const auto draws = [] { return ToolingModeRenderer::Current() ? ToolingModeRenderer::Current()->SurfaceDraws() : 0; };
    // What the screen shows of the view, painted again first (a redraw alone may not reach
    // the screen before the next paint).
    const auto activeSurfacePixels = [&] {
        HWND view = harness->Frame()->GetActiveView()->m_hWnd;
        ::InvalidateRect(view, nullptr, FALSE);
        ::UpdateWindow(view);
        const COLORREF colour = COLORREF(ToolingDesign::ToolingColours::FromPreferences().planeActive);
        return AppScreenHarness::CountPixels(AppScreenHarness::ScreenRect(view), colour, 60);
    };
    MouldSetupRun setup;
    CorvanCore::Part*& part = setup.part;
    std::vector<Step> steps = setup.Steps(*harness, frame, tooling, 500 * mm, {});
    std::vector<Step> rest = {
        {"the view drawn in the tooling module without a surface",
         [&] {
             CorvanCore::RedrawAllViews();
             drawsBefore = draws();
             return ToolingModeRenderer::Current() != nullptr;
         },
         [&] {
             // One surface over the block, as a parting line would give it, in two triangles of
             // the lower half-field, clockwise as the field keeps its triangles.
             M2dField* field = GetToolingInformation(part);
             M2dField& lower = field->EnsureChild(FIELD_KIND_LOWER);
             MtlPartingSurface& surface = field->RootPartingSurfaces().Append();
             surface.lowerSide = lower.SingleSurfaces().AddSide();
             // 3 mm round the part, so that the whole surface lies in the view.
             const int32_t xy[4][2] = {{497 * mm, -3 * mm}, {513 * mm, -3 * mm}, {513 * mm, 13 * mm}, {497 * mm, 13 * mm}};
             // The field keeps its points sorted: numbers are taken once all are in.
             for (const auto& p : xy)
                 lower.FindOrAddPoint(p[0], p[1], 0, 0);
             uint32_t corners[4];
             for (int i = 0; i < 4; ++i)
                 corners[i] = lower.FindPoint(xy[i][0], xy[i][1]);
             for (const auto& corner : {std::array<int, 3>{0, 2, 1}, std::array<int, 3>{0, 3, 2}}) {
                 M2dFieldTriangle t;
                 M2dFieldZData heights;
                 for (int k = 0; k < 3; ++k) {
                     t.corners[k] = corners[corner[size_t(k)]];
                     heights.z[k] = 5 * mm;
                 }
                 heights.origin = 2;
                 t.zdata.Insert(heights);
                 surface.lowerSide->Triangles().push_back(t);
             }
             ToolingDesign::CToolPageMouldPartingPlanes::Instance()->AttachField(field);
             ::SendMessageW(frame, WM_COMMAND, kFitView, 0);
         }},
        {"the surface drawn in three frames",
         [&] {
             CorvanCore::RedrawAllViews();
             return draws() >= drawsBefore + 3;
         },
         {}},
        {"the surface on the screen over most of the view, in the current surface's colour",
         [&] { return activeSurfacePixels() > 20000; },
         [&] { ::PostMessageW(frame, WM_COMMAND, kEndStep, 0); }},
        {"the cavities step", [&] { return tooling->GetMode() == 4; },
         [&] {
             drawsShown = draws();
             CorvanCore::RedrawAllViews();
         }},
        {"its frames without the surface", [&] { return ++frames > 20 && activeSurfacePixels() < 2000; }, {}},
    };
    steps.insert(steps.end(), rest.begin(), rest.end());
    const std::string stuck = harness->Run(steps);
    EXPECT_TRUE(stuck.empty()) << "stuck at: " << stuck;
    EXPECT_EQ(draws(), drawsShown) << "nothing drawn in the cavities step";
    // The step made the box's cavities: they go with the test.
    ToolingDesign::CorvanMouldToolingDesign::Installed()->ClearFieldResults();
    MainFrameHooks::FrameHost().SwitchModule(2, 0);
    tooling->SetMode(MToolingGlobal::NO_WORK);
    tooling->SetMainPart(nullptr);
    if (part)
        CorvanCore::Application::Instance()->GetDatabase()->RemoveItem(part, false);
}

// The draft step (33255) from the cavities step shows the draft page on the document's
// draft; a click on its second marking button starts the view's draft marking with that
// type, a second click releases it and ends the marking.
TEST_F(ToolingDesignScreenTest, TheDraftPagesMarkingButtonStartsAndEndsTheViewsMarking)
{
    using ToolingDesign::CToolPageMouldDraft;
    constexpr UINT kDraftStep = 33255, kEndStep = 33153;
    auto* document = dynamic_cast<CCorvanDoc*>(harness->Frame()->GetActiveDocument());
    ASSERT_NE(document, nullptr);
    MToolingGlobal* tooling = document->GetToolingGlobal();
    MToolingDraft* draft = document->GetToolingDraft();
    ASSERT_TRUE(tooling && draft);
    CToolPageMouldDraft* page = nullptr;
    const auto mouse = [] { return CorvanCore::IMouseManager::GetInstance(); };
    const auto button = [&] {
        return Centre(AppScreenHarness::ScreenRect(::GetDlgItem(page->m_hWnd, CToolPageMouldDraft::IDC_MARK_2)));
    };
    const std::string stuck = harness->Run({
        {"the program ready", [] { return CorvanCore::Application::Instance() != nullptr; },
         [&] {
             MainFrameHooks::FrameHost().SwitchModule(MainFrameHooks::FrameHost().GetModule(), 2);
             tooling->SetMode(4);
             draft->draftType = 0;
             ::PostMessageW(frame, WM_COMMAND, kDraftStep, 0);
         }},
        {"the draft page on the document's draft",
         [&] {
             page = CToolPageMouldDraft::Instance();
             return tooling->GetMode() == 8 && page && page->m_hWnd && ::IsWindowVisible(page->m_hWnd) &&
                    AppScreenHarness::Mapped(::GetAncestor(page->m_hWnd, GA_ROOT)) && page->Draft() == draft;
         },
         [&] {
             AppScreenHarness::MoveTo(button());
             AppScreenHarness::Click(button());
         }},
        {"the second type, the view marking",
         [&] {
             return draft->draftType == 2 && mouse() && mouse()->IsModeActive(CorvanCore::MouseModes::DraftMarking) &&
                    ::IsDlgButtonChecked(page->m_hWnd, CToolPageMouldDraft::IDC_MARK_2) == BST_CHECKED;
         },
         [&] { AppScreenHarness::Click(button()); }},
        {"released: no type, the marking ended",
         [&] { return draft->draftType == 0 && !mouse()->IsModeActive(CorvanCore::MouseModes::DraftMarking); },
         [&] { ::PostMessageW(frame, WM_COMMAND, kEndStep, 0); }},
        {"back in the cavities step", [&] { return tooling->GetMode() == 4; }, {}},
    });
    EXPECT_TRUE(stuck.empty()) << "stuck at: " << stuck;
    tooling->SetMode(MToolingGlobal::NO_WORK);
    MainFrameHooks::FrameHost().SwitchModule(2, 0);
}

TEST_F(ToolingDesignScreenTest, DrillingPointsAreIndicatedOnAHolesRimAndEditedInTheirList)
{
    constexpr UINT kTopView = 32790, kFitView = 32813;
    HMENU menu = nullptr;
    const int32_t mm = int32_t(StdBase::MInternalUnits::Get());
    using IgesPoints::CDlgIgesPoints;
    CDlgIgesPoints* dialog = nullptr;
    CorvanCore::Part* plate = nullptr;
    HWND view = harness->Frame()->GetActiveView()->m_hWnd;
    const auto mouse = [] { return CorvanCore::IMouseManager::GetInstance(); };
    const auto rowText = [&](int column) -> std::wstring {
        const MCtrlReportCell* cell = dialog ? dialog->GetList().GET_CELL(0, column) : nullptr;
        return cell ? std::wstring(cell->GetText().C_STR()) : std::wstring();
    };
    const auto cellPoint = [&](int column) {
        RECT cell{};
        dialog->GetList().GetSubItemRect(0, column, LVIR_BOUNDS, cell);
        POINT at{(cell.left + cell.right) / 2, (cell.top + cell.bottom) / 2};
        ::ClientToScreen(dialog->GetList().m_hWnd, &at);
        return at;
    };
    // The rim of a hole of 30 mm in the plate's top, as three points on the screen.
    const auto rimPoint = [&](double angle) {
        auto* dataSetView = dynamic_cast<CorvanCore::DataSetView*>(harness->Frame()->GetActiveView());
        MMPoint3d<double> at;
        dataSetView->GetViewTransformation().Transform(
            at, MMPoint3d<double>((420 + 15 * std::cos(angle)) * mm, (30 + 15 * std::sin(angle)) * mm, 60 * mm), false);
        POINT point{LONG(std::lround(at.x)), LONG(std::lround(at.y))};
        ::ClientToScreen(view, &point);
        return point;
    };
    int clicks = 0;
    double diameterMm = 0;
    const std::string stuck = harness->Run({
        {"the program ready", [] { return CorvanCore::Application::Instance() != nullptr; },
         [&] {
             CorvanCore::Database* db = CorvanCore::Application::Instance()->GetDatabase();
             plate = new CorvanCore::Part(LeaningBox(60 * mm, 0, 390 * mm));
             db->MoveItemToDataSet(db->GetActiveDataSet(), plate, false);
             ::SendMessageW(frame, WM_COMMAND, kTopView, 0);
             ::SendMessageW(frame, WM_COMMAND, kFitView, 0);
             menu = AppScreenHarness::OpenMenuHolding(harness->Frame(), L"Tooling.DrillingPoints");
         }},
        {"the menu open", [&] { return menu && AppScreenHarness::MenuPopup() != nullptr; },
         [&] {
             const int entry = AppScreenHarness::MenuPosition(harness->Frame(), menu, L"Tooling.DrillingPoints");
             RECT item{};
             ::GetMenuItemRect(frame, menu, UINT(entry), &item);
             AppScreenHarness::Click(Centre(item));
         }},
        {"the drilling points window",
         [&] {
             dialog = CDlgIgesPoints::Get();
             return dialog && dialog->m_hWnd && ::IsWindowVisible(dialog->m_hWnd) &&
                    AppScreenHarness::Mapped(dialog->m_hWnd);
         },
         [&] {
             // Whole on the screen, with a caption and its close box, every control inside
             // the client area (the buttons' row once reached past its right edge).
             const RECT window = AppScreenHarness::ScreenRect(dialog->m_hWnd);
             EXPECT_GE(window.left, 0);
             EXPECT_GE(window.top, 0);
             EXPECT_LE(window.right, ::GetSystemMetrics(SM_CXSCREEN));
             EXPECT_LE(window.bottom, ::GetSystemMetrics(SM_CYSCREEN));
             const LONG style = ::GetWindowLongW(dialog->m_hWnd, GWL_STYLE);
             EXPECT_EQ(style & WS_CAPTION, LONG(WS_CAPTION));
             EXPECT_TRUE(style & WS_SYSMENU) << "the caption's close box";
             RECT client{};
             ::GetClientRect(dialog->m_hWnd, &client);
             for (HWND child = ::GetWindow(dialog->m_hWnd, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT)) {
                 if (!::IsWindowVisible(child))
                     continue;
                 RECT r = AppScreenHarness::ScreenRect(child);
                 ::MapWindowPoints(nullptr, dialog->m_hWnd, reinterpret_cast<POINT*>(&r), 2);
                 EXPECT_TRUE(r.left >= client.left && r.top >= client.top && r.right <= client.right &&
                             r.bottom <= client.bottom)
                     << "control " << ::GetDlgCtrlID(child) << " at " << r.left << "," << r.top << "-" << r.right
                     << "," << r.bottom << " outside the client area " << client.right << "x" << client.bottom;
             }
             dialog->GetData().Reset();
             dialog->Refill();
             const RECT button = AppScreenHarness::ScreenRect(dialog->GetIndicateButton().m_hWnd);
             const CRect main = dialog->GetIndicateButton().MainPart();
             AppScreenHarness::Click(POINT{button.left + main.CenterPoint().x, button.top + main.CenterPoint().y});
         }},
        {"the circle mode", [&] { return mouse() && mouse()->GetActiveModeIndex() == 28; },
         [&] {
             for (double angle : {0.3, 2.2, 4.4}) {
                 AppScreenHarness::MoveTo(rimPoint(angle));
                 AppScreenHarness::Click(rimPoint(angle));
                 ++clicks;
             }
         }},
        {"point 1 in the list", [&] { return dialog->GetList().GetItemCount() == 1 && rowText(0) == L"1"; },
         [&] {
             diameterMm = std::wcstod(rowText(CDlgIgesPoints::Diameter).c_str(), nullptr);
             // The first click selects the row, the second edits the cell.
             AppScreenHarness::Click(cellPoint(CDlgIgesPoints::Diameter));
         }},
        {"the row selected", [&] { return dialog->GetList().GetCurSel() == 0; },
         [&] {
             // Away from the first click, so that the two make no double click.
             POINT second = cellPoint(CDlgIgesPoints::Diameter);
             second.x += 15;
             AppScreenHarness::MoveTo(second);
             AppScreenHarness::Click(second);
         }},
        {"the cell in edit", [&] { return dialog->GetList().IsEditing(); },
         [&] {
             AppScreenHarness::Key(XK_Home);
             AppScreenHarness::Key(XK_End, {XK_Shift_L});
             for (unsigned long key : {XK_1, XK_2, XK_period, XK_5})
                 AppScreenHarness::Key(key);
             AppScreenHarness::Key(XK_Return);
         }},
        {"the typed diameter in the point and its row",
         [&] {
             return !dialog->GetData().points.empty() && dialog->GetData().points.front().diameter == 125 * mm / 10 &&
                    rowText(CDlgIgesPoints::Diameter) == L"12.500";
         },
         [&] {
             // Its own Close button, which a screen without a window manager's close box needs.
             const HWND close = ::GetDlgItem(dialog->m_hWnd, IDCANCEL);
             ASSERT_TRUE(close && ::IsWindowVisible(close));
             AppScreenHarness::Click(Centre(AppScreenHarness::ScreenRect(close)));
         }},
        {"the window closed and the mode ended",
         [&] { return !::IsWindowVisible(dialog->m_hWnd) && mouse()->GetActiveModeIndex() != 28; }, {}},
    });
    EXPECT_TRUE(stuck.empty()) << "stuck at: " << stuck;
    EXPECT_EQ(clicks, 3);
    EXPECT_NEAR(diameterMm, 30.0, 1.0) << "the hole's diameter from its rim";
    if (dialog)
        EXPECT_EQ(dialog->GetData().nextLabel, 2);
    if (plate)
        CorvanCore::Application::Instance()->GetDatabase()->RemoveItem(plate, false);
}

// Modules > 2D tooling editor (33242) in the feature step opens the editor's frame on the
// selected box: its view shows the box's section at the middle of its height in the Z axis'
// colour; the view along X shows it in the X axis' colour; closing the frame only hides it.
// The hole punching dialog while it is shown.
HWND PunchingDialog()
{
    using ToolingEditor2D::CDlgMouldPunching;
    return WindowWith({CDlgMouldPunching::IDC_TABS, CDlgMouldPunching::IDC_COORDINATES});
}

// The sweep parameter dialog while it is shown.
HWND SweepDialog()
{
    using ToolingEditor2D::CDlgMouldSweepParam;
    return WindowWith({CDlgMouldSweepParam::IDC_RADIUS, CDlgMouldSweepParam::IDC_CLOSED}, {});
}

// The shown control of the id anywhere inside the window (pages included).
HWND ShownControl(HWND window, int id)
{
    struct Search {
        int id;
        HWND found = nullptr;
    } search{id};
    EnumChildWindows(
        window,
        [](HWND w, LPARAM l) -> BOOL {
            auto* s = reinterpret_cast<Search*>(l);
            if (::GetDlgCtrlID(w) == s->id && ::IsWindowVisible(w))
                s->found = w;
            return s->found == nullptr;
        },
        LPARAM(&search));
    return search.found;
}

// A toolbar button's centre on the screen.
POINT ToolbarButtonCentre(CToolBar& bar, UINT command)
{
    CRect r;
    bar.SendMessage(TB_GETITEMRECT, WPARAM(bar.CommandToIndex(command)), reinterpret_cast<LPARAM>(&r));
    CPoint centre = r.CenterPoint();
    bar.ClientToScreen(&centre);
    return centre;
}

TEST_F(ToolingDesignScreenTest, TheEditorCommandShowsTheSectionAlongTheCut)
{
    using ToolingEditor2D::CToolingEdit2D;
    const int32_t mm = int32_t(StdBase::MInternalUnits::Get());
    auto* document = dynamic_cast<CCorvanDoc*>(harness->Frame()->GetActiveDocument());
    ASSERT_NE(document, nullptr);
    MToolingGlobal* tooling = document->GetToolingGlobal();
    CorvanCore::Part* part = nullptr;
    HMENU modules = nullptr;
    int entry = -1;
    CToolingEdit2D* editor = nullptr;
    int zPixels = 0, xPixels = 0, holePixels = 0, sweepPixels = 0;
    int32_t level = -1;
    MHole* hole = nullptr;
    MToolingSweep* sweep = nullptr;
    MToolingStlData* cavity = nullptr;
    constexpr UINT kEndStep = 33153;
    double volumeBefore = 0, volumeAfter = 0;
    int badEdges = -1;
    int32_t crossing = -1;
    POINT centre{};
    // A few pixels out beyond the box hole's corner, where a click picks it.
    const auto besideHolesCorner = [&] {
        const auto& scene = editor->View()->Scene();
        auto* box = dynamic_cast<MHoleBox*>(hole);
        const auto [cx, cy] = scene.ToScreen(hole->position.x, hole->position.y, hole->position.z);
        const auto [x, y] = scene.ToScreen(hole->position.x + (box ? box->width / 2 : 0),
                                           hole->position.y + (box ? box->height / 2 : 0), hole->position.z);
        POINT at{x + (x >= cx ? 6 : -6), y + (y >= cy ? 6 : -6)};
        ::ClientToScreen(editor->View()->m_hWnd, &at);
        return at;
    };
    size_t stepsBeforeDoubleClick = 0, stepsAfterDoubleClick = 0;
    const auto pixels = [&](COLORREF colour) {
        HWND view = editor->View()->m_hWnd;
        ::InvalidateRect(view, nullptr, FALSE);
        ::UpdateWindow(view);
        return AppScreenHarness::CountPixels(AppScreenHarness::ScreenRect(view), colour, 8);
    };
    const std::string stuck = harness->Run({
        {"the program ready", [] { return CorvanCore::Application::Instance() != nullptr; },
         [&] {
             part = AddSelectedBox(0);
             tooling->SetMode(5);
             OpenMenuOf(*harness, frame, L"Tooling.Edit2D", modules, entry);
         }},
        {"the menu open", [&] { return modules && AppScreenHarness::MenuPopup() != nullptr; },
         [&] { ClickMenuEntry(frame, modules, entry); }},
        {"the editor shown",
         [&] {
             editor = dynamic_cast<CToolingEdit2D*>(harness->Frame()->GetToolWindow(FrameToolWindow::ToolingEdit2D));
             return editor && editor->View() && AppScreenHarness::Mapped(editor->m_hWnd) &&
                    ::IsWindowVisible(editor->View()->m_hWnd);
         },
         [&] { level = editor->View()->Scene().currentLevel; }},
        {"the section in the Z axis' colour", [&] { return (zPixels = pixels(RGB(128, 128, 255))) > 100; },
         [&] { AppScreenHarness::Click(ToolbarButtonCentre(editor->ToolBar(), 33195)); }},
        {"the punching dialog open", [&] { return PunchingDialog() && ShownControl(PunchingDialog(), 3047); },
         [&] {
             // A 4 by 3 mm box: new holes start without a size.
             ::SetWindowTextW(ShownControl(PunchingDialog(), 3047), L"4");
             ::SetWindowTextW(ShownControl(PunchingDialog(), 3048), L"3");
             AppScreenHarness::Click(Centre(AppScreenHarness::ScreenRect(::GetDlgItem(PunchingDialog(), IDOK))));
         }},
        {"the placing on", [&] { return !PunchingDialog() && editor->View()->IsPlacing(); },
         [&] { AppScreenHarness::Click(Centre(AppScreenHarness::ScreenRect(editor->View()->m_hWnd))); }},
        {"a hole placed", [&] { return !tooling->features.empty(); },
         [&] {
             hole = dynamic_cast<MHole*>(tooling->features.back().get());
             // The next hole's outline follows the pointer: away from the placed one.
             const RECT view = AppScreenHarness::ScreenRect(editor->View()->m_hWnd);
             AppScreenHarness::MoveTo(POINT{view.left + 12, view.top + 12});
         }},
        {"the hole drawn", [&] { return (holePixels = pixels(RGB(128, 255, 255))) > 20; },
         [&] { AppScreenHarness::Click(ToolbarButtonCentre(editor->ToolBar(), 33210)); }},
        {"the sweep dialog open", [&] { return SweepDialog() != nullptr; },
         [&] {
             using Dialog = ToolingEditor2D::CDlgMouldSweepParam;
             HWND d = SweepDialog();
             ::SetWindowTextW(::GetDlgItem(d, Dialog::IDC_RADIUS), L"2");
             ::SetWindowTextW(::GetDlgItem(d, Dialog::IDC_TOLERANCE), L"0.1");
             ::SetWindowTextW(::GetDlgItem(d, Dialog::IDC_ROUNDING_RADIUS), L"1");
             ::SetWindowTextW(::GetDlgItem(d, Dialog::IDC_ROUNDING_TOLERANCE), L"0.1");
             AppScreenHarness::Click(Centre(AppScreenHarness::ScreenRect(::GetDlgItem(d, IDOK))));
         }},
        {"the drawing on", [&] { return !SweepDialog() && editor->View()->IsDrawing(); },
         [&] {
             centre = Centre(AppScreenHarness::ScreenRect(editor->View()->m_hWnd));
             stepsBeforeDoubleClick = app_screen::UndoSteps();
             // A double click on a first point ends that polyline without a sweep: the
             // click after it starts the next one.
             AppScreenHarness::Click(POINT{centre.x - 60, centre.y + 50});
             AppScreenHarness::Click(POINT{centre.x - 60, centre.y + 50});
             AppScreenHarness::Click(POINT{centre.x - 60, centre.y - 50});
         }},
        {"the first point, of a new polyline",
         [&] {
             const auto& line = editor->View()->Polyline();
             POINT first{centre.x - 60, centre.y - 50};
             ::ScreenToClient(editor->View()->m_hWnd, &first);
             const ToolingPoint3 at = ToolingEditor2D::PointAtPixel(editor->View()->Scene(), first.x, first.y);
             return line.size() == 1 && line[0].x == at.x && line[0].y == at.y;
         },
         [&] {
             stepsAfterDoubleClick = app_screen::UndoSteps();
             // Six pixels below the first point's row: Shift draws it level with that point.
             const POINT second{centre.x + 60, centre.y - 44};
             AppScreenHarness::Button(second, true, 1, {XK_Shift_L});
             AppScreenHarness::Button(second, false, 1, {XK_Shift_L});
         }},
        {"the second point, level with the first",
         [&] {
             const auto& line = editor->View()->Polyline();
             return line.size() == 2 && line[1].y == line[0].y;
         },
         [&] { AppScreenHarness::Click(POINT{centre.x + 60, centre.y - 50}, 3); }},
        {"the polyline's menu open", [] { return AppScreenHarness::MenuPopup() != nullptr; },
         [] {
             // Its first item ends the sweep.
             AppScreenHarness::Key(XK_Down);
             AppScreenHarness::Key(XK_Return);
         }},
        {"a sweep made", [&] { return (sweep = dynamic_cast<MToolingSweep*>(tooling->features.back().get())); }, {}},
        {"the sweep drawn", [&] { return (sweepPixels = pixels(RGB(128, 255, 255))) > holePixels + 60; },
         [&] { editor->SendMessage(WM_COMMAND, 33190); }},
        {"the section in the X axis' colour", [&] { return (xPixels = pixels(RGB(255, 64, 64))) > 100; },
         [&] {
             editor->SendMessage(WM_COMMAND, 33192);
             // The part stands for the cavity the hole is taken from, marked on the page.
             tooling->meshOperands.push_back(std::make_unique<MToolingStlData>());
             cavity = tooling->meshOperands.back().get();
             cavity->part = part;
             cavity->SetName(L"Cavity");
             ToolingDesign::CorvanMouldToolingDesign::Installed()->ShowPage(ToolingPages::ToolingPage::Features, true);
         }},
        {"along Z again, the features page made",
         [&] { return editor->View()->Scene().axisCode == 3 && ToolingDesign::CToolPageMouldFeatures::Instance(); },
         [&] { AppScreenHarness::Click(ToolbarButtonCentre(editor->ToolBar(), 33202)); }},
        {"the select mode on", [&] { return editor->View()->IsSelecting(); },
         [&] { AppScreenHarness::Click(besideHolesCorner()); }},
        {"the hole selected", [&] { return editor->View()->SelectedHole() == hole; },
         [&] { AppScreenHarness::Click(besideHolesCorner(), 3); }},
        {"the hole's menu open", [] { return AppScreenHarness::MenuPopup() != nullptr; },
         [] {
             // Move, Delete, Edit, Build the body, then Subtract from the marked operands.
             for (int i = 0; i < 5; ++i)
                 AppScreenHarness::Key(XK_Down);
             AppScreenHarness::Key(XK_Return);
         }},
        {"the subtraction recorded", [&] { return tooling->operations.size() == 1; },
         [&] {
             volumeBefore = modellingtest::Volume(*part->GetStl());
             editor->SendMessage(WM_CLOSE);
         }},
        {"the editor hidden", [&] { return !::IsWindowVisible(editor->m_hWnd); },
         [&] { ::PostMessageW(frame, WM_COMMAND, kEndStep, 0); }},
        {"the step's end cuts the hole out",
         [&] { return tooling->GetMode() == 4 && tooling->operations[0]->valueA == 1; },
         [&] {
             MStlBase& mesh = *part->GetStl();
             volumeAfter = modellingtest::Volume(mesh);
             badEdges = modellingtest::BadEdges(mesh);
             crossing = GetMeshAnalyser(&mesh).GetIntersectingTrianglesCount();
             ::PostMessageW(frame, WM_COMMAND, 57643, 0); // Edit.Undo
         }},
        {"undone", [&] { return tooling->operations[0]->valueA == 0; }, {}},
    });
    EXPECT_TRUE(stuck.empty()) << "stuck at: " << stuck << " (" << zPixels << ", " << holePixels << ", "
                               << sweepPixels << ", " << xPixels << " pixels)";
    EXPECT_EQ(level, 5 * mm) << "the middle of the box's height";
    EXPECT_EQ(harness->Frame()->GetToolWindow(FrameToolWindow::ToolingEdit2D), editor) << "kept";
    EXPECT_EQ(std::count_if(tooling->features.begin(), tooling->features.end(),
                            [](const auto& f) { return dynamic_cast<MToolingSweep*>(f.get()) != nullptr; }),
              1)
        << "the double-clicked point made none";
    EXPECT_EQ(stepsAfterDoubleClick, stepsBeforeDoubleClick) << "nor an undo step";
    ASSERT_NE(hole, nullptr) << "a box hole, the dialog's first page";
    EXPECT_EQ(hole->name, L"Hole1");
    if (auto* box = dynamic_cast<MHoleBox*>(hole))
        EXPECT_EQ(box->width, 4 * mm);
    EXPECT_EQ(hole->side, 3);
    EXPECT_EQ(hole->position.z, level) << "at the level along the cut";
    EXPECT_GT(hole->top, hole->bottom) << "through the part, from above";
    // The punch spans its depths: what it takes is its section over its overlap with the box.
    const double side = 10.0 * mm;
    const double overlap = hole ? std::clamp(double(hole->top), 0.0, side) - std::clamp(double(hole->bottom), 0.0, side) : 0;
    EXPECT_GT(overlap, 0);
    EXPECT_NEAR(volumeBefore, side * side * side, 1.0);
    EXPECT_NEAR(volumeAfter, volumeBefore - 4.0 * mm * 3.0 * mm * overlap, 1e-6 * volumeBefore);
    EXPECT_EQ(badEdges, 0) << "closed";
    EXPECT_EQ(crossing, 0) << "no crossing triangles";
    EXPECT_NEAR(modellingtest::Volume(*part->GetStl()), volumeBefore, 1.0) << "undone";
    tooling->operations.clear();
    if (cavity)
        std::erase_if(tooling->meshOperands, [&](const auto& o) { return o.get() == cavity; });
    ToolingDesign::CorvanMouldToolingDesign::Installed()->ShowPage(ToolingPages::ToolingPage::Features, false);
    if (sweep) {
        EXPECT_EQ(sweep->name, L"Sweep1");
        EXPECT_EQ(sweep->outline.size(), 2u);
        EXPECT_EQ(sweep->paramA, 2 * mm);
        EXPECT_EQ(sweep->level, level);
        ToolingEditor2D::DeleteEditorFeature(*tooling, sweep);
    }
    ToolingEditor2D::DeleteEditorFeature(*tooling, hole);
    editor->View()->ClearEditorState();
    if (editor->View()->IsPlacing())
        editor->View()->OnPlaceHoles();
    tooling->SetMode(MToolingGlobal::NO_WORK);
    if (part)
        CorvanCore::Application::Instance()->GetDatabase()->RemoveItem(part, false);
}

// The feature step (33182) shows the features page on the document's tooling; a click on
// the visibility cell of a hole that has its body hides the body.
TEST_F(ToolingDesignScreenTest, AClickOnAFeaturesVisibilityCellHidesItsBody)
{
    using ToolingDesign::CToolPageMouldFeatures;
    constexpr UINT kFeatureStep = 33182, kEndStep = 33153;
    const int32_t mm = int32_t(StdBase::MInternalUnits::Get());
    auto* document = dynamic_cast<CCorvanDoc*>(harness->Frame()->GetActiveDocument());
    ASSERT_NE(document, nullptr);
    MToolingGlobal* tooling = document->GetToolingGlobal();
    ASSERT_NE(tooling, nullptr);
    CorvanCore::Part* part = nullptr;
    MHole* hole = nullptr;
    CToolPageMouldFeatures* page = nullptr;
    POINT cell{};
    unsigned long long turn = 0;
    const std::string stuck = harness->Run({
        {"the program ready", [] { return CorvanCore::Application::Instance() != nullptr; },
         [&] {
             part = AddSelectedBox(0);
             // Into the tooling module first: its switch hides what it does not work on, a
             // body made before it among them.
             MainFrameHooks::FrameHost().SwitchModule(MainFrameHooks::FrameHost().GetModule(), 2);
             // A cylinder hole through the box, with its body.
             MHoleCylinder cylinder;
             cylinder.radius = 2 * mm;
             cylinder.accuracy = 0.01 * mm;
             cylinder.top = 12 * mm;
             cylinder.bottom = -2 * mm;
             hole = ToolingEditor2D::AddEditorHole(*tooling, cylinder, CorvanCore::ViewPoint(),
                                                   {5 * mm, 5 * mm, 5 * mm}, 3, false);
             hole->BuildPart(CorvanCore::Application::Instance()->GetDatabase()->GetActiveDataSet());
             tooling->SetMode(4);
             ::PostMessageW(frame, WM_COMMAND, kFeatureStep, 0);
         }},
        {"the features page lists the shown hole",
         [&] {
             page = CToolPageMouldFeatures::Instance();
             const MCtrlReportCell* shown = page ? page->FeatureList().GET_CELL(0, 1) : nullptr;
             return hole->part && hole->part->IsVisible() && tooling->GetMode() == 5 && page && page->m_hWnd &&
                    ::IsWindowVisible(page->m_hWnd) && AppScreenHarness::Mapped(::GetAncestor(page->m_hWnd, GA_ROOT)) &&
                    page->FeatureList().GetItemCount() == 1 && shown && shown->GetFlag();
         },
         [&] {
             // The step also shows the 2D editor, which may lie over the page.
             if (CWnd* editor = harness->Frame()->GetToolWindow(FrameToolWindow::ToolingEdit2D))
                 editor->ShowWindow(SW_HIDE);
         }},
        {"the editor out of the way",
         [&] {
             CWnd* editor = harness->Frame()->GetToolWindow(FrameToolWindow::ToolingEdit2D);
             return !editor || !::IsWindowVisible(editor->m_hWnd);
         },
         {}},
        // The list may lie below the end of the page's box: the wheel brings its row up.
        {"the cell in sight",
         [&] {
             RECT r{};
             page->FeatureList()._GetCellRect(r, 0, 1);
             return app_screen::InSightOrWheel(page->FeatureList().m_hWnd, turn, &r);
         },
         [&] {
             RECT r{};
             page->FeatureList()._GetCellRect(r, 0, 1);
             cell = POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
             ::ClientToScreen(page->FeatureList().m_hWnd, &cell);
             AppScreenHarness::MoveTo(cell);
             AppScreenHarness::Click(cell);
         }},
        {"the body hidden", [&] { return !hole->part->IsVisible() && hole->visible == 0; },
         [&] { ::PostMessageW(frame, WM_COMMAND, kEndStep, 0); }},
        {"back in the cavities step", [&] { return tooling->GetMode() == 4; }, {}},
    });
    EXPECT_TRUE(stuck.empty()) << "stuck at: " << stuck;
    if (CWnd* editor = harness->Frame()->GetToolWindow(FrameToolWindow::ToolingEdit2D))
        editor->ShowWindow(SW_HIDE);
    if (hole)
        ToolingEditor2D::DeleteEditorFeature(*tooling, hole);
    tooling->SetMode(MToolingGlobal::NO_WORK);
    MainFrameHooks::FrameHost().SwitchModule(2, 0);
    if (part)
        CorvanCore::Application::Instance()->GetDatabase()->RemoveItem(part, false);
}

// After a test in the 2D editor: the editor cleared and hidden, the tooling without features,
// out of its step and module, and the test's part gone.

// The sweep menu's Edit in the 2D editor on a sweep that has its body: OK with a new radius
// builds the tube anew, and one Edit > Undo gives back the old radius with the old tube in
// the scene.
TEST_F(ToolingDesignScreenTest, EditingASweepRebuildsItsTubeAndOneUndoGivesTheOldOneBack)
{
    using ToolingEditor2D::CToolingEdit2D;
    constexpr UINT kEditorCommand = 33242, kSelectMode = 33202, kUndo = 57643;
    const int32_t mm = int32_t(StdBase::MInternalUnits::Get());
    auto* document = dynamic_cast<CCorvanDoc*>(harness->Frame()->GetActiveDocument());
    ASSERT_NE(document, nullptr);
    MToolingGlobal* tooling = document->GetToolingGlobal();
    ASSERT_NE(tooling, nullptr);
    CorvanCore::Part* part = nullptr;
    CToolingEdit2D* editor = nullptr;
    MToolingSweep* sweep = nullptr;
    CorvanCore::UndoReference thinTube = 0, thickTube = 0;
    POINT onLine{};
    const auto bodyOf = [&] {
        return tooling->features.empty() ? CorvanCore::UndoReference(0)
                                         : ToolingDesign::ReferenceOf(tooling->features[0]->part);
    };
    const std::string stuck = harness->Run({
        {"the program ready", [] { return CorvanCore::Application::Instance() != nullptr; },
         [&] {
             part = AddSelectedBox(0);
             // Into the tooling module first: its switch hides what it does not work on.
             MainFrameHooks::FrameHost().SwitchModule(MainFrameHooks::FrameHost().GetModule(), 2);
             int counter = -1;
             const ToolingEditor2D::SweepValues thin{2.0 * mm, 0.1 * mm, 0, 0.1 * mm, false, false};
             sweep = ToolingEditor2D::AddEditorSweep(*tooling, {{2 * mm, 5 * mm, 5 * mm}, {8 * mm, 5 * mm, 5 * mm}},
                                                     thin, 3, 5 * mm, counter);
             sweep->BuildPart(CorvanCore::Application::Instance()->GetDatabase()->GetActiveDataSet());
             thinTube = bodyOf();
             tooling->SetMode(5);
             ::PostMessageW(frame, WM_COMMAND, kEditorCommand, 0);
         }},
        {"the editor shown with the tube",
         [&] {
             editor = dynamic_cast<CToolingEdit2D*>(harness->Frame()->GetToolWindow(FrameToolWindow::ToolingEdit2D));
             return thinTube && editor && editor->View() && ::IsWindowVisible(editor->View()->m_hWnd);
         },
         [&] { AppScreenHarness::Click(ToolbarButtonCentre(editor->ToolBar(), kSelectMode)); }},
        {"the select mode on", [&] { return editor->View()->IsSelecting(); },
         [&] {
             const auto [x, y] = editor->View()->Scene().ToScreen(5 * mm, 5 * mm, 5 * mm);
             onLine = POINT{x, y};
             ::ClientToScreen(editor->View()->m_hWnd, &onLine);
             AppScreenHarness::Click(onLine);
         }},
        {"the sweep selected", [&] { return editor->View()->SelectedSweep() == sweep; },
         [&] { AppScreenHarness::Click(onLine, 3); }},
        {"the sweep's menu open", [] { return AppScreenHarness::MenuPopup() != nullptr; },
         [] {
             // Delete, then Edit.
             AppScreenHarness::Key(XK_Down);
             AppScreenHarness::Key(XK_Down);
             AppScreenHarness::Key(XK_Return);
         }},
        {"the sweep dialog open", [&] { return SweepDialog() != nullptr; },
         [&] {
             HWND d = SweepDialog();
             ::SetWindowTextW(::GetDlgItem(d, ToolingEditor2D::CDlgMouldSweepParam::IDC_RADIUS), L"3");
             AppScreenHarness::Click(Centre(AppScreenHarness::ScreenRect(::GetDlgItem(d, IDOK))));
         }},
        {"the tube built anew",
         [&] { return !SweepDialog() && sweep->paramA == 3 * mm && bodyOf() != 0 && bodyOf() != thinTube; },
         [&] {
             thickTube = bodyOf();
             ::PostMessageW(frame, WM_COMMAND, kUndo, 0);
         }},
        {"undone in one step",
         [&] {
             auto* back = tooling->features.empty() ? nullptr : dynamic_cast<MToolingSweep*>(tooling->features[0].get());
             return back && back->paramA == 2 * mm;
         },
         {}},
    });
    EXPECT_TRUE(stuck.empty()) << "stuck at: " << stuck;
    EXPECT_EQ(bodyOf(), thinTube) << "the old tube";
    CorvanCore::Part* old = ToolingDesign::LivePart(thinTube);
    ASSERT_NE(old, nullptr) << "in the scene again";
    EXPECT_TRUE(old->IsVisible());
    EXPECT_EQ(ToolingDesign::LivePart(thickTube), nullptr) << "the new tube out of the scene";
    LeaveEditor(editor, *tooling, part);
}

// The hole menu's Move in the 2D editor on a hole that has its body: a click elsewhere puts
// the hole down there without the body, which leaves the scene; one Edit > Undo gives the
// hole back where it was with that same body in the scene.
TEST_F(ToolingDesignScreenTest, MovingAHoleWithItsBodyIsOneStepWhoseUndoGivesTheBodyBack)
{
    using ToolingEditor2D::CToolingEdit2D;
    constexpr UINT kEditorCommand = 33242, kSelectMode = 33202, kUndo = 57643;
    const int32_t mm = int32_t(StdBase::MInternalUnits::Get());
    auto* document = dynamic_cast<CCorvanDoc*>(harness->Frame()->GetActiveDocument());
    ASSERT_NE(document, nullptr);
    MToolingGlobal* tooling = document->GetToolingGlobal();
    ASSERT_NE(tooling, nullptr);
    CorvanCore::Part* part = nullptr;
    CToolingEdit2D* editor = nullptr;
    MHole* hole = nullptr;
    CorvanCore::UndoReference body = 0;
    POINT corner{}, target{};
    int32_t fromX = 0;
    const auto only = [&]() -> MHole* {
        return tooling->features.size() == 1 ? dynamic_cast<MHole*>(tooling->features[0].get()) : nullptr;
    };
    const std::string stuck = harness->Run({
        {"the program ready", [] { return CorvanCore::Application::Instance() != nullptr; },
         [&] {
             part = AddSelectedBox(0);
             MainFrameHooks::FrameHost().SwitchModule(MainFrameHooks::FrameHost().GetModule(), 2);
             MHoleBox box;
             box.width = box.height = 4 * mm;
             box.top = 12 * mm;
             box.bottom = -2 * mm;
             hole = ToolingEditor2D::AddEditorHole(*tooling, box, CorvanCore::ViewPoint(), {5 * mm, 5 * mm, 5 * mm}, 3,
                                                   false);
             hole->BuildPart(CorvanCore::Application::Instance()->GetDatabase()->GetActiveDataSet());
             body = ToolingDesign::ReferenceOf(hole->part);
             fromX = hole->position.x;
             tooling->SetMode(5);
             ::PostMessageW(frame, WM_COMMAND, kEditorCommand, 0);
         }},
        {"the editor shown with the body",
         [&] {
             editor = dynamic_cast<CToolingEdit2D*>(harness->Frame()->GetToolWindow(FrameToolWindow::ToolingEdit2D));
             return body && editor && editor->View() && ::IsWindowVisible(editor->View()->m_hWnd);
         },
         [&] { AppScreenHarness::Click(ToolbarButtonCentre(editor->ToolBar(), kSelectMode)); }},
        {"the select mode on", [&] { return editor->View()->IsSelecting(); },
         [&] {
             const auto& scene = editor->View()->Scene();
             const auto [x, y] = scene.ToScreen(7 * mm, 7 * mm, 5 * mm);
             const auto [tx, ty] = scene.ToScreen(2 * mm, 5 * mm, 5 * mm);
             corner = POINT{x + 6, y - 6};
             target = POINT{tx, ty};
             ::ClientToScreen(editor->View()->m_hWnd, &corner);
             ::ClientToScreen(editor->View()->m_hWnd, &target);
             AppScreenHarness::Click(corner);
         }},
        {"the hole selected", [&] { return editor->View()->SelectedHole() == hole; },
         [&] { AppScreenHarness::Click(corner, 3); }},
        {"the hole's menu open", [] { return AppScreenHarness::MenuPopup() != nullptr; },
         [] {
             // Its first item moves the hole.
             AppScreenHarness::Key(XK_Down);
             AppScreenHarness::Key(XK_Return);
         }},
        {"the hole picked up", [&] { return tooling->features.empty() && editor->View()->IsPlacing(); },
         [&] {
             AppScreenHarness::MoveTo(target);
             AppScreenHarness::Click(target);
         }},
        {"the hole down elsewhere without its body",
         [&] {
             MHole* moved = only();
             return moved && moved->position.x != fromX && !moved->part && !ToolingDesign::LivePart(body);
         },
         [&] { ::PostMessageW(frame, WM_COMMAND, kUndo, 0); }},
        {"undone in one step",
         [&] { return only() && only()->position.x == fromX && ToolingDesign::ReferenceOf(only()->part) == body; },
         {}},
    });
    EXPECT_TRUE(stuck.empty()) << "stuck at: " << stuck;
    CorvanCore::Part* back = ToolingDesign::LivePart(body);
    ASSERT_NE(back, nullptr) << "in the scene again";
    EXPECT_TRUE(back->IsVisible());
    LeaveEditor(editor, *tooling, part);
}



POINT PageButton(int id)
{
    return Centre(
        AppScreenHarness::ScreenRect(::GetDlgItem(ToolingDesign::CToolPageMouldPartingPlanes::Instance()->m_hWnd, id)));
}

// Waits for a question over the frame and answers it with its default button (Return).
Step AnswerWithDefault(const char* what, HWND frame)
{
    auto question = std::make_shared<HWND>(nullptr);
    return {what,
            [question, frame] {
                *question = ::GetActiveWindow();
                return *question && *question != frame && ::IsWindowVisible(*question) &&
                       ::GetWindow(*question, GW_OWNER) != nullptr;
            },
            [question] {
                AppScreenHarness::FocusOnScreen(*question);
                AppScreenHarness::Key(XK_Return);
            }};
}

// From the open Planes menu: its freeform entry, OK on the range of planes, then the
// freeform dialog closed by a click on `button`.
void AddFreeformDialogSteps(std::vector<Step>& steps, int button)
{
    using Bubble = ToolingDesign::CDlgMouldPartingPlanesBubble;
    auto range = std::make_shared<HWND>(nullptr), bubble = std::make_shared<HWND>(nullptr);
    steps.push_back({"the Planes menu open", [] { return AppScreenHarness::MenuPopup() != nullptr; },
                     [] { AppScreenHarness::Key(XK_f); }});
    steps.push_back({"the range of planes",
                     [range] {
                         *range = WindowWith({3204, 3371, IDOK}, {3203, 3370});
                         return *range && AppScreenHarness::Mapped(*range);
                     },
                     [range] { AppScreenHarness::Click(Centre(AppScreenHarness::ScreenRect(::GetDlgItem(*range, IDOK)))); }});
    steps.push_back({"the freeform dialog",
                     [bubble] {
                         *bubble = WindowWith({Bubble::IDC_BAND_WIDTH, Bubble::IDC_GRID_Y});
                         return *bubble && AppScreenHarness::Mapped(*bubble);
                     },
                     [bubble, button] {
                         AppScreenHarness::Click(Centre(AppScreenHarness::ScreenRect(::GetDlgItem(*bubble, button))));
                     }});
}

// The page's Planes menu, its freeform fill: the range of planes, then the freeform
// dialog on the current plane's values, which a click on Cancel closes unchanged.
TEST_F(ToolingDesignScreenTest, ThePagesPlanesMenuOpensTheFreeformDialogForARange)
{
    using Page = ToolingDesign::CToolPageMouldPartingPlanes;
    using Bubble = ToolingDesign::CDlgMouldPartingPlanesBubble;
    OneSurfaceSetUp setUp(*harness, frame);
    ASSERT_NE(setUp.tooling, nullptr);
    MtlBubbleParameters before;
    std::vector<Step>& steps = setUp.steps;
    steps.back().act = [&, attach = steps.back().act] {
        attach();
        before = Page::Instance()->State().Current()->bubble;
        AppScreenHarness::Click(PageButton(Page::IDC_PLANES_MENU));
    };
    AddFreeformDialogSteps(steps, IDCANCEL);
    steps.push_back({"closed by the click", [&] { return !WindowWith({Bubble::IDC_BAND_WIDTH, Bubble::IDC_GRID_Y}); },
                     {}});
    const std::string stuck = harness->Run(steps);
    EXPECT_TRUE(stuck.empty()) << "stuck at: " << stuck;
    if (Page* page = Page::Instance(); page && page->State().Current())
        EXPECT_EQ(page->State().Current()->bubble, before) << "cancelled: the plane keeps its values";
}

// The same way in with OK: the box's parting plane is filled freeform, a grid of triangles
// in both sides, as one undo step of the fill kind; Ctrl+Z gives the plane its fill back.
TEST_F(ToolingDesignScreenTest, ThePagesFreeformDialogFillsThePlaneAndUndoTakesItBack)
{
    using Page = ToolingDesign::CToolPageMouldPartingPlanes;
    OneSurfaceSetUp setUp(*harness, frame);
    ASSERT_NE(setUp.tooling, nullptr);
    size_t steps0 = 0, triangles0 = 0;
    int32_t applied0 = -2;
    const auto current = [] { return Page::Instance() ? Page::Instance()->State().Current() : nullptr; };
    const auto lowerTriangles = [&] {
        MtlPartingSurface* s = current();
        return s && s->lowerSide ? s->lowerSide->Triangles().size() : size_t(0);
    };
    std::vector<Step>& steps = setUp.steps;
    steps.back().act = [&, attach = steps.back().act] {
        attach();
        Page::Instance()->State().SelectNumber(1); // the box's parting plane
        applied0 = current()->appliedFillType;
        triangles0 = lowerTriangles();
        steps0 = app_screen::UndoSteps();
        AppScreenHarness::Click(PageButton(Page::IDC_PLANES_MENU));
    };
    AddFreeformDialogSteps(steps, IDOK);
    steps.push_back({"filled freeform, one step",
                     [&] {
                         MtlPartingSurface* s = current();
                         return s && s->appliedFillType == 7 && lowerTriangles() > triangles0 &&
                                (!s->upperSide || s->upperSide->Triangles().size() == lowerTriangles()) &&
                                app_screen::UndoSteps() == steps0 + 1 && app_screen::LastKind() == 1016;
                     },
                     [&] {
                         AppScreenHarness::FocusOnScreen(frame);
                         AppScreenHarness::Key(XK_z, {XK_Control_L});
                     }});
    steps.push_back({"undone: the plane's fill back",
                     [&] {
                         MtlPartingSurface* s = current();
                         return app_screen::UndoSteps() == steps0 && s && s->appliedFillType == applied0 &&
                                lowerTriangles() == triangles0;
                     },
                     {}});
    const std::string stuck = harness->Run(steps);
    EXPECT_TRUE(stuck.empty()) << "stuck at: " << stuck << "; applied " << (current() ? current()->appliedFillType : -9)
                               << ", lower triangles " << lowerTriangles() << " (before " << triangles0 << ")";
}

// The page's Display menu puts the range to the lowest height the part allows, as one
// undo step; Ctrl+Z gives the range its heights back.
TEST_F(ToolingDesignScreenTest, ThePagesDisplayMenuPutsTheRangeToItsLowestHeightAndUndoTakesItBack)
{
    using Page = ToolingDesign::CToolPageMouldPartingPlanes;
    const int32_t mm = int32_t(StdBase::MInternalUnits::Get());
    OneSurfaceSetUp setUp(*harness, frame);
    ASSERT_NE(setUp.tooling, nullptr);
    size_t steps0 = 0;
    std::vector<std::pair<double, double>> range; // the range's points: where they lie
    std::vector<int32_t> before, lowest;
    // The heights of the current surface's points at the range's places.
    const auto heights = [&range] {
        std::vector<int32_t> h;
        MtlPartingSurface* current = Page::Instance() ? Page::Instance()->State().Current() : nullptr;
        const MtlPartingBorderContour* c = current ? current->Border().head : nullptr;
        for (auto [x, y] : range) {
            const MtlPartingBorderPoint* p = c ? c->head : nullptr;
            for (uint32_t i = 0; p && i < c->pointCount && (p->x != x || p->y != y); ++i)
                p = p->next;
            h.push_back(p && p->x == x && p->y == y ? p->data.height : INT32_MIN);
        }
        return h;
    };
    std::vector<Step>& steps = setUp.steps;
    steps.back().act = [&, attach = steps.back().act] {
        attach();
        // The box's parting surface (the page may remember another number from before).
        Page::Instance()->State().SelectNumber(1);
        MtlPartingSurface* current = Page::Instance()->State().Current();
        if (!current->SetSelectionPosition(current->selection.start, 0, 0) ||
            !current->SetSelectionPosition(current->selection.end, 0, 1))
            return;
        for (MtlPartingBorderPoint* p : {current->selection.start.point, current->selection.end.point}) {
            // Above the lowest height, for the command to have something to change.
            lowest.push_back(std::min(p->data.lower[0], p->data.lower[1]));
            SetBorderPointHeight(*p, lowest.back() + 3 * mm, false, true);
            range.emplace_back(p->x, p->y);
        }
        before = heights();
        steps0 = app_screen::UndoSteps();
        AppScreenHarness::Click(PageButton(Page::IDC_DISPLAY_MENU));
    };
    steps.push_back({"the Display menu open", [] { return AppScreenHarness::MenuPopup() != nullptr; },
                     [] { AppScreenHarness::Key(XK_l); }});
    steps.push_back({"the range at its lowest, one step",
                     [&] {
                         return app_screen::UndoSteps() == steps0 + 1 && app_screen::LastKind() == 1017 &&
                                heights() == lowest;
                     },
                     [&] {
                         AppScreenHarness::FocusOnScreen(frame);
                         AppScreenHarness::Key(XK_z, {XK_Control_L});
                     }});
    steps.push_back({"undone: the range's heights back",
                     [&] { return app_screen::UndoSteps() == steps0 && heights() == before; }, {}});
    const std::string stuck = harness->Run(steps);
    EXPECT_TRUE(stuck.empty()) << "stuck at: " << stuck << "; heights " << ::testing::PrintToString(heights())
                               << ", lowest " << ::testing::PrintToString(lowest) << ", before "
                               << ::testing::PrintToString(before);
    EXPECT_NE(before, lowest) << "the command had something to change";
}

// The page's range buttons and height edits: the start stepped on by one point (a single
// point's end follows it), then a height typed into the range's edit and entered, as one
// undo step that the linked points follow; Ctrl+Z gives the point its height back, and the
// frame's range-step command moves the start on once more; its command that lays every
// plane flat asks first and is one step.
TEST_F(ToolingDesignScreenTest, ThePagesRangeStepAndTypedHeightMoveAndRaiseThePoint)
{
    using Page = ToolingDesign::CToolPageMouldPartingPlanes;
    const int32_t mm = int32_t(StdBase::MInternalUnits::Get());
    OneSurfaceSetUp setUp(*harness, frame);
    ASSERT_NE(setUp.tooling, nullptr);
    size_t steps0 = 0;
    double x = 0, y = 0; // where the second point of the line lies
    int32_t before = 0;
    const auto current = [] { return Page::Instance() ? Page::Instance()->State().Current() : nullptr; };
    // The height of the current surface's point at (x, y); INT32_MIN when there is none.
    const auto height = [&] {
        MtlPartingSurface* s = current();
        const MtlPartingBorderContour* c = s ? s->Border().head : nullptr;
        const MtlPartingBorderPoint* p = c ? c->head : nullptr;
        for (uint32_t i = 0; p && i < c->pointCount; ++i, p = p->next)
            if (p->x == x && p->y == y)
                return p->data.height;
        return INT32_MIN;
    };
    std::vector<Step>& steps = setUp.steps;
    steps.back().act = [&, attach = steps.back().act] {
        attach();
        Page::Instance()->State().SelectNumber(1);
        MtlPartingSurface* s = current();
        if (!s->SetSelectionPosition(s->selection.start, 0, 0) || !s->SetSelectionPosition(s->selection.end, 0, 0))
            return;
        s->selection.wholeContour = false;
        x = s->selection.start.point->next->x;
        y = s->selection.start.point->next->y;
        before = s->selection.start.point->next->data.height;
        Page::Instance()->ShowState();
        AppScreenHarness::Click(PageButton(Page::IDC_START_ON));
    };
    steps.push_back({"the range's start on the second point, its end with it",
                     [&] {
                         MtlPartingSurface* s = current();
                         return s && s->selection.start.point && s->selection.start.point->x == x &&
                                s->selection.start.point->y == y &&
                                s->selection.end.point == s->selection.start.point;
                     },
                     [&] {
                         steps0 = app_screen::UndoSteps();
                         AppScreenHarness::Click(PageButton(Page::IDC_RANGE_HEIGHT));
                         AppScreenHarness::Key(XK_a, {XK_Control_L});
                         for (unsigned long key : {XK_1, XK_2, XK_period, XK_5})
                             AppScreenHarness::Key(key);
                         AppScreenHarness::Key(XK_Return);
                     }});
    steps.push_back({"the point at 12.5 mm, one step",
                     [&] {
                         return app_screen::UndoSteps() == steps0 + 1 && app_screen::LastKind() == 1017 &&
                                height() == 125 * mm / 10;
                     },
                     [&] {
                         // Ctrl+Z in an edit is the edit's own: the frame takes the focus
                         // (leaving the edit applies nothing more).
                         ::SetFocus(frame);
                         AppScreenHarness::FocusOnScreen(frame);
                         AppScreenHarness::Key(XK_z, {XK_Control_L});
                     }});
    steps.push_back({"undone: the point's height back",
                     [&] { return app_screen::UndoSteps() == steps0 && height() == before; },
                     // The frame's own command for the same step reaches the page.
                     [&] { ::SendMessageW(frame, WM_COMMAND, 33292, 0); }});
    steps.push_back({"the frame's step moved the start on again",
                     [&] {
                         MtlPartingSurface* s = current();
                         return s && s->selection.start.point && (s->selection.start.point->x != x || s->selection.start.point->y != y) &&
                                s->selection.start.point->previous->x == x && s->selection.start.point->previous->y == y;
                     },
                     [&] {
                         steps0 = app_screen::UndoSteps();
                         // The frame asks before every plane is laid flat.
                         ::PostMessageW(frame, WM_COMMAND, 33165, 0);
                     }});
    steps.push_back(AnswerWithDefault("asked whether to lay every plane flat: Yes", frame));
    steps.push_back({"laid flat, one step",
                     [&] {
                         return app_screen::UndoSteps() == steps0 + 1 && app_screen::LastKind() == 1016 && current() &&
                                current()->plane[2] == 1;
                     },
                     {}});
    const std::string stuck = harness->Run(steps);
    EXPECT_TRUE(stuck.empty()) << "stuck at: " << stuck << "; height " << height() << ", before " << before
                               << ", steps " << app_screen::UndoSteps() << " from " << steps0 << ", last kind "
                               << app_screen::LastKind();
    EXPECT_NE(before, 125 * mm / 10) << "the typed height changed something";
    // The buttons' tips say what they do, from the strings of their own identifiers.
    if (Page* page = Page::Instance(); page && page->ToolTips().m_hWnd) {
        EXPECT_EQ(page->ToolTips().GetToolCount(), 15);
        CString tip, text;
        page->ToolTips().GetText(tip, page->GetDlgItem(Page::IDC_REVERSE));
        text.LoadString(Page::IDC_REVERSE);
        EXPECT_FALSE(text.IsEmpty());
        EXPECT_EQ(std::wstring(tip.GetString()), std::wstring(text.GetString()));
    } else {
        ADD_FAILURE() << "the page has no tips";
    }
}

// A press on a menu button while its menu is open closes the menu and opens none again.
TEST_F(ToolingDesignScreenTest, APressOnTheDisplayButtonWhileItsMenuIsOpenClosesIt)
{
    using Page = ToolingDesign::CToolPageMouldPartingPlanes;
    OneSurfaceSetUp setUp(*harness, frame);
    ASSERT_NE(setUp.tooling, nullptr);
    int quiet = 0; // looks at the screen in a row without a menu
    std::vector<Step>& steps = setUp.steps;
    steps.back().act = [&, attach = steps.back().act] {
        attach();
        AppScreenHarness::Click(PageButton(Page::IDC_DISPLAY_MENU));
    };
    steps.push_back({"the Display menu open", [] { return AppScreenHarness::MenuPopup() != nullptr; },
                     [] { AppScreenHarness::Click(PageButton(Page::IDC_DISPLAY_MENU)); }});
    steps.push_back({"closed, and not opened again",
                     [&quiet] {
                         quiet = AppScreenHarness::MenuPopup() ? 0 : quiet + 1;
                         return quiet >= 20;
                     },
                     {}});
    const std::string stuck = harness->Run(steps);
    EXPECT_TRUE(stuck.empty()) << "stuck at: " << stuck;
}

// The page's Heights menu, its projection in a picked direction: from the part's leftmost
// line point the direction window's -X button and OK carry the point across to the block's
// outline, one undo step of kind 1020; Ctrl+Z takes the new point back.
TEST_F(ToolingDesignScreenTest, TheHeightsMenusPickedProjectionCarriesAPointToTheBlocksOutline)
{
    using Page = ToolingDesign::CToolPageMouldPartingPlanes;
    using Direction = ToolingDesign::CDlgMouldPartingPlanesProjectionAngle;
    OneSurfaceSetUp setUp(*harness, frame);
    ASSERT_NE(setUp.tooling, nullptr);
    size_t steps0 = 0;
    uint32_t outlineBefore = 0;
    int32_t height = 0;
    HWND direction = nullptr;
    // The outline's points, and those of them a projection made with the section's height.
    const auto outline = []() -> MtlPartingBorderContour* {
        MtlPartingSurface* current = Page::Instance() ? Page::Instance()->State().Current() : nullptr;
        MtlPartingBorderContour* line = current ? ToolingDesign::PartOutlineContour(*current) : nullptr;
        if (!line)
            return nullptr;
        return line == current->Border().head ? line->next : current->Border().head;
    };
    const auto projected = [&] {
        const MtlPartingBorderContour* c = outline();
        uint32_t n = 0;
        const MtlPartingBorderPoint* p = c ? c->head : nullptr;
        for (uint32_t i = 0; p && i < c->pointCount; ++i, p = p->next)
            n += (p->data.kind & BORDER_POINT_PROJECTED) && p->data.height == height;
        return n;
    };
    std::vector<Step>& steps = setUp.steps;
    steps.back().act = [&, attach = steps.back().act] {
        attach();
        Page::Instance()->State().SelectNumber(1);
        MtlPartingSurface* current = Page::Instance()->State().Current();
        MtlPartingBorderContour* line = current ? ToolingDesign::PartOutlineContour(*current) : nullptr;
        if (!line || !outline())
            return;
        MtlPartingBorderPoint* leftmost = line->head;
        MtlPartingBorderPoint* p = line->head;
        for (uint32_t i = 0; i < line->pointCount; ++i, p = p->next)
            if (p->x < leftmost->x)
                leftmost = p;
        current->selection.start = current->selection.end = {current, line, leftmost};
        current->selection.wholeContour = false;
        height = leftmost->data.height;
        outlineBefore = outline()->pointCount;
        steps0 = app_screen::UndoSteps();
        AppScreenHarness::Click(PageButton(Page::IDC_HEIGHTS_MENU));
    };
    steps.push_back({"the Heights menu open", [] { return AppScreenHarness::MenuPopup() != nullptr; },
                     [] { AppScreenHarness::Key(XK_p); }});
    steps.push_back({"the direction window",
                     [&] {
                         direction = WindowWith({Direction::IDC_X, Direction::IDC_ANGLE, Direction::IDC_MINUS_X});
                         return direction && AppScreenHarness::Mapped(direction);
                     },
                     [&] {
                         AppScreenHarness::Click(
                             Centre(AppScreenHarness::ScreenRect(::GetDlgItem(direction, Direction::IDC_MINUS_X))));
                     }});
    steps.push_back({"-X chosen",
                     [&] {
                         wchar_t text[32] = {};
                         ::GetDlgItemTextW(direction, Direction::IDC_ANGLE, text, 32);
                         return std::wstring(text).rfind(L"180", 0) == 0;
                     },
                     [&] { AppScreenHarness::Click(Centre(AppScreenHarness::ScreenRect(::GetDlgItem(direction, IDOK)))); }});
    steps.push_back({"the point carried over, one step",
                     [&] {
                         return app_screen::UndoSteps() == steps0 + 1 && app_screen::LastKind() == 1020 &&
                                outline() && outline()->pointCount == outlineBefore + 1 && projected() == 1;
                     },
                     [&] {
                         AppScreenHarness::FocusOnScreen(frame);
                         AppScreenHarness::Key(XK_z, {XK_Control_L});
                     }});
    steps.push_back({"undone: the outline as before",
                     [&] {
                         return app_screen::UndoSteps() == steps0 && outline() &&
                                outline()->pointCount == outlineBefore && projected() == 0;
                     },
                     {}});
    const std::string stuck = harness->Run(steps);
    EXPECT_TRUE(stuck.empty()) << "stuck at: " << stuck << "; outline " << (outline() ? outline()->pointCount : 0)
                               << " points, before " << outlineBefore << ", projected " << projected();
}

// The page's Pick button: both sides of the surfaces show and the view picks a parting
// surface until the same button is clicked again.
TEST_F(ToolingDesignScreenTest, ThePagesPickButtonTogglesTheSurfacePickInTheView)
{
    using Page = ToolingDesign::CToolPageMouldPartingPlanes;
    constexpr int kSurfacePick = 45;
    OneSurfaceSetUp setUp(*harness, frame);
    ASSERT_NE(setUp.tooling, nullptr);
    const auto mouse = [] { return CorvanCore::IMouseManager::GetInstance(); };
    std::vector<Step>& steps = setUp.steps;
    steps.back().act = [&, attach = steps.back().act] {
        attach();
        AppScreenHarness::Click(PageButton(Page::IDC_SURFACE_PICK));
    };
    steps.push_back({"the surface pick on top, both sides shown",
                     [&] {
                         return mouse()->GetActiveModeIndex() == kSurfacePick &&
                                Page::Instance()->State().SurfaceDisplay() == 2;
                     },
                     [] { AppScreenHarness::Click(PageButton(Page::IDC_SURFACE_PICK)); }});
    steps.push_back({"the pick ended by the second click", [&] { return !mouse()->IsModeActive(kSurfacePick); }, {}});
    const std::string stuck = harness->Run(steps);
    EXPECT_TRUE(stuck.empty()) << "stuck at: " << stuck;
}

// The page's Planes menu starts the automatic projection: its window opens at the place the
// tooling settings keep, OK enabled as the box's four corners pass the split points' check;
// its OK follows the split points on every frame the view draws; OK cuts the ring into its
// eight side pieces as one undo step of kind 1020, closes the window
// and keeps the place; Ctrl+Z gives the ring back.
TEST_F(ToolingDesignScreenTest, TheAutomaticProjectionWindowOpensAtItsStoredPlace)
{
    using Page = ToolingDesign::CToolPageMouldPartingPlanes;
    using Window = ToolingDesign::CDlgPartingPlaneAutomaticProjection;
    OneSurfaceSetUp setUp(*harness, frame);
    ASSERT_NE(setUp.tooling, nullptr);
    HWND window = nullptr;
    POINT stored{};
    size_t steps0 = 0;
    int32_t count0 = 0;
    const auto preference = [](const wchar_t* name) {
        return CorvanCore::GetPreference<int32_t>(L"Module_Settings/Tooling", name, -1);
    };
    HWND view = harness->Frame()->GetActiveView()->m_hWnd;
    const auto redraw = [view] {
        Page::Instance()->RedrawViews();
        ::UpdateWindow(view);
    };
    std::vector<Step>& steps = setUp.steps;
    steps.back().act = [&, attach = steps.back().act] {
        attach();
        RECT frameRect{};
        ::GetWindowRect(frame, &frameRect);
        stored = {frameRect.left + 40, frameRect.top + 30};
        CorvanCore::IPreferences* preferences = CorvanCore::IPreferences::GetInstance();
        preferences->SetValue(L"Module_Settings/Tooling", L"AutoProjectSplitPositionX", CorvanCore::PreferenceValue(int32_t(stored.x)));
        preferences->SetValue(L"Module_Settings/Tooling", L"AutoProjectSplitPositionY", CorvanCore::PreferenceValue(int32_t(stored.y)));
        Page::Instance()->State().SelectNumber(1);
        count0 = Page::Instance()->State().Count();
        steps0 = app_screen::UndoSteps();
        AppScreenHarness::Click(PageButton(Page::IDC_PLANES_MENU));
    };
    steps.push_back({"the Planes menu open", [] { return AppScreenHarness::MenuPopup() != nullptr; },
                     [] { AppScreenHarness::Key(XK_a); }});
    steps.push_back({"the window at its place, OK enabled by the corners found",
                     [&] {
                         window = WindowWith({int(Window::kPick[0]), int(Window::kCuts[7]), Window::IDC_REASON});
                         if (!window || !AppScreenHarness::Mapped(window))
                             return false;
                         RECT at{};
                         ::GetWindowRect(window, &at);
                         return at.left == stored.x && at.top == stored.y && ::IsWindowEnabled(::GetDlgItem(window, IDOK));
                     },
                     [&] {
                         // The split's surface taken away behind the window's back: only the
                         // view's next frame can tell the window.
                         ToolingDesign::AutomaticProjection().SetSurface(nullptr);
                         redraw();
                     }});
    steps.push_back({"OK greyed by the next frame, with the reason",
                     [&] {
                         redraw();
                         return !::IsWindowEnabled(::GetDlgItem(window, IDOK)) &&
                                ::GetWindowTextLengthW(::GetDlgItem(window, Window::IDC_REASON)) > 0;
                     },
                     [&] {
                         MtlProjectionSplit& split = ToolingDesign::AutomaticProjection();
                         split.SetSurface(Page::Instance()->State().Current());
                         split.FindSplitPoints();
                         redraw();
                     }});
    steps.push_back({"OK enabled again once the points are found",
                     [&] {
                         redraw();
                         return ::IsWindowEnabled(::GetDlgItem(window, IDOK)) != FALSE;
                     },
                     [&] {
                         AppScreenHarness::Click(Centre(AppScreenHarness::ScreenRect(::GetDlgItem(window, IDOK))));
                     }});
    steps.push_back({"closed, the place kept, the ring cut into its side pieces in one step",
                     [&] {
                         return !::IsWindowVisible(window) && preference(L"AutoProjectSplitPositionX") == stored.x &&
                                preference(L"AutoProjectSplitPositionY") == stored.y &&
                                // All eight cuts, as the window starts: the first bridges the
                                // hole, each other one cuts a piece off.
                                Page::Instance()->State().Count() == count0 + 7 &&
                                app_screen::UndoSteps() == steps0 + 1 && app_screen::LastKind() == 1020;
                     },
                     [&] {
                         AppScreenHarness::FocusOnScreen(frame);
                         AppScreenHarness::Key(XK_z, {XK_Control_L});
                     }});
    steps.push_back({"undone: the ring again",
                     [&] { return app_screen::UndoSteps() == steps0 && Page::Instance()->State().Count() == count0; },
                     {}});
    const std::string stuck = harness->Run(steps);
    EXPECT_TRUE(stuck.empty()) << "stuck at: " << stuck << "; " << (Page::Instance() ? Page::Instance()->State().Count() : -1)
                               << " planes, " << count0 << " before";
    // The undo re-read the tree: the split's points were the old tree's and are not kept.
    EXPECT_EQ(ToolingDesign::AutomaticProjection().Surface(), nullptr);
}

// The projection direction's mode: after a mould set-up on a box the frame's calls give the
// mode the first point of the parting contour as its origin; in the top view a drag from
// the origin towards +x turns the direction to 0 degrees, and while the mode is on top the
// view draws its white circle and black arrow about the origin.
TEST_F(ToolingDesignScreenTest, ADragInTheDirectionModeTurnsTheProjectionDirection)
{
    const int32_t mm = int32_t(StdBase::MInternalUnits::Get());
    auto* document = dynamic_cast<CCorvanDoc*>(harness->Frame()->GetActiveDocument());
    ASSERT_NE(document, nullptr);
    MToolingGlobal* tooling = document->GetToolingGlobal();
    MouldSetupRun setup;
    CorvanCore::Part*& part = setup.part;
    HWND view = harness->Frame()->GetActiveView()->m_hWnd;
    const auto mouse = [] { return CorvanCore::IMouseManager::GetInstance(); };
    ToolingDesign::SweepState& sweep = ToolingDesign::Sweep();
    POINT origin{0, 0}, towardsX{0, 0};
    RECT box{}, placement{};
    int steady = 0;
    int whiteBefore = -1, whiteShown = -1, blackShown = -1;
    // The view painted again, then what the screen shows round the origin.
    const auto pixels = [&](COLORREF colour) {
        ::InvalidateRect(view, nullptr, FALSE);
        ::UpdateWindow(view);
        return AppScreenHarness::CountPixels(box, colour, 30);
    };
    std::vector<Step> steps = setup.Steps(*harness, frame, tooling, 700 * mm, [&] {
        // What the frame's start of the direction mode calls first.
        sweep.origin = MMPoint3d<double>(0, 0, -1);
        ToolingPages::GetHooks().modes->SetSweepReference();
        ToolingPages::GetHooks().modes->SetSweepValues({0, 1, 90});
    });
    std::vector<Step> rest = {
        {"the view settled after the page docked",
         [&] {
             // The same view placement on a few passes running.
             RECT now{};
             ::GetWindowRect(view, &now);
             steady = ::EqualRect(&now, &placement) ? steady + 1 : 0;
             placement = now;
             return steady >= 5;
         },
         [&] {
             // The view's placement is taken once the page has docked beside it.
             auto* dataSetView = dynamic_cast<CorvanCore::DataSetView*>(harness->Frame()->GetActiveView());
             const MMTransformMatrix matrix = dataSetView->GetViewTransformation();
             MMPoint3d<double> at, along;
             matrix.Transform(at, sweep.origin, false);
             matrix.Transform(along, MMPoint3d<double>(sweep.origin.x + 5 * mm, sweep.origin.y, sweep.origin.z), false);
             origin = {LONG(std::lround(at.x)), LONG(std::lround(at.y))};
             towardsX = {LONG(std::lround(along.x)), LONG(std::lround(along.y))};
             ::ClientToScreen(view, &origin);
             ::ClientToScreen(view, &towardsX);
             box = {origin.x - 120, origin.y - 120, origin.x + 121, origin.y + 121};
             whiteBefore = pixels(RGB(255, 255, 255));
             mouse()->ActivateMode(ToolingDesign::MMouseToolingAngle::kModeIndex);
         }},
        {"the direction mode", [&] { return mouse()->IsModeActive(ToolingDesign::MMouseToolingAngle::kModeIndex); },
         [&] {
             AppScreenHarness::MoveTo(origin);
             AppScreenHarness::Button(origin, true);
             AppScreenHarness::MoveTo({(origin.x + towardsX.x) / 2, (origin.y + towardsX.y) / 2});
             AppScreenHarness::MoveTo(towardsX);
             AppScreenHarness::Button(towardsX, false);
         }},
        {"the direction along +x", [&] { return std::fabs(sweep.angle.angle) < 3 && sweep.angle.dirX > 0.99; }, {}},
        {"the indicator on the screen",
         [&] {
             whiteShown = pixels(RGB(255, 255, 255));
             // The arrow's shaft half way from the origin to its tip.
             const ToolingDesign::AngleIndicator& drawn = sweep.indicator;
             POINT middle{(drawn.origin.x + drawn.tip.x) / 2, (drawn.origin.y + drawn.tip.y) / 2};
             ::ClientToScreen(view, &middle);
             blackShown = AppScreenHarness::CountPixels({middle.x - 2, middle.y - 2, middle.x + 3, middle.y + 3},
                                                        RGB(0, 0, 0), 30);
             return whiteShown > whiteBefore && blackShown > 0;
         },
         [&] { mouse()->PopMode(true); }},
        {"the mode ended", [&] { return !mouse()->IsModeActive(ToolingDesign::MMouseToolingAngle::kModeIndex); }, {}},
    };
    steps.insert(steps.end(), rest.begin(), rest.end());
    const std::string stuck = harness->Run(steps);
    EXPECT_TRUE(stuck.empty()) << "stuck at: " << stuck << "; angle " << sweep.angle.angle;
    EXPECT_NE(sweep.origin.z, -1) << "the origin from the parting contour";
    EXPECT_GT(whiteShown, whiteBefore) << "the indicator's circle";
    EXPECT_GT(blackShown, 0) << "the arrow";
    if (auto* planes = ToolingDesign::CToolPageMouldPartingPlanes::Instance())
        planes->DetachField();
    EndTooling(tooling, part);
}

// Whether the view kept its placement on a few passes running (the docked page settled).
struct SettledView {
    HWND view;
    RECT placement{};
    int steady = 0;
    bool operator()()
    {
        RECT now{};
        ::GetWindowRect(view, &now);
        steady = ::EqualRect(&now, &placement) ? steady + 1 : 0;
        placement = now;
        return steady >= 5;
    }
};

// Where a parting-line point of the tooled part's field shows on the screen.
POINT BorderPointOnScreen(HWND view, CorvanCore::Part* part, const MtlPartingBorderPoint& p)
{
    auto* dataSetView = dynamic_cast<CorvanCore::DataSetView*>(CWnd::FromHandle(view));
    const MMPoint3d<double> at =
        ToolingDesign::MMouseTooling3D::PartPointToScreen(part->GetTransformation(), dataSetView->GetViewTransformation(), p);
    POINT screen{LONG(at.x), LONG(at.y)};
    ::ClientToScreen(view, &screen);
    return screen;
}

uint32_t BorderPointCount(MtlPartingSurface& surface)
{
    uint32_t n = 0;
    for (const MtlPartingBorderContour* c = surface.Border().head; c; c = c->next)
        n += c->pointCount;
    return n;
}

// After a mould set-up on a box, seen from the top: the page's Start button starts the
// parting-line point mode, and a click on a point of the box's outline makes it the range's
// start, one undo step of kind 1007. Its Point button starts the point pick: with Show only
// checked a click beside that corner shows the box's corner there and changes nothing;
// cleared, the same click gives the line's point that height, one undo step of kind 1018.
TEST_F(ToolingDesignScreenTest, ThePagesLineButtonsPickTheRangesStartAndAPointOfTheLine)
{
    using Page = ToolingDesign::CToolPageMouldPartingPlanes;
    const int32_t mm = int32_t(StdBase::MInternalUnits::Get());
    auto* document = dynamic_cast<CCorvanDoc*>(harness->Frame()->GetActiveDocument());
    ASSERT_NE(document, nullptr);
    MToolingGlobal* tooling = document->GetToolingGlobal();
    MouldSetupRun setup;
    HWND view = harness->Frame()->GetActiveView()->m_hWnd;
    const auto mouse = [] { return CorvanCore::IMouseManager::GetInstance(); };
    const auto current = [] { return Page::Instance() ? Page::Instance()->State().Current() : nullptr; };
    MtlPartingBorderPoint* target = nullptr;
    POINT at{0, 0}, side{0, 0};
    size_t steps0 = 0;
    uint32_t pointsBefore = 0;
    int32_t pickedHeight = INT32_MIN, heightBefore = INT32_MIN;
    std::pair<double, double> startXY{NAN, NAN}, targetXY{NAN, NAN};
    SettledView settled{view};
    const auto pointMode = [&] {
        auto* manager = dynamic_cast<MMouseManagerBase*>(mouse());
        return manager ? dynamic_cast<ToolingDesign::MMouseSelectPoint*>(manager->GetActiveMode()) : nullptr;
    };
    const auto cornerHovered = [&] {
        auto* points = pointMode();
        if (!points || !points->Hovered())
            return false;
        MMPoint3d<double> local = *points->Hovered();
        setup.part->GetTransformation().InverseTransform(local, *points->Hovered(), false);
        pickedHeight = int32_t(std::lround(local.z));
        return true;
    };
    std::vector<Step> steps = setup.Steps(*harness, frame, tooling, 700 * mm, {});
    std::vector<Step> rest = {
        {"the page shown, the view settled",
         [&] {
             return settled() && Page::Instance()->m_hWnd && ::IsWindowVisible(Page::Instance()->m_hWnd) &&
                    current() && ::IsWindowEnabled(::GetDlgItem(Page::Instance()->m_hWnd, Page::IDC_LINE_START));
         },
         [&] { AppScreenHarness::Click(PageButton(Page::IDC_LINE_START)); }},
        {"the point mode on top", [&] { return mouse()->GetActiveModeIndex() == ToolingDesign::MMouseTooling3D::kModeIndex; },
         [&] {
             // A corner of the box's outline that is not the range's start yet.
             MtlPartingBorderContour* outline = ToolingDesign::PartOutlineContour(*current());
             target = outline->head;
             if (current()->selection.start.point == target)
                 target = target->next;
             if (const MtlPartingBorderPoint* start = current()->selection.start.point)
                 startXY = {start->x, start->y};
             at = BorderPointOnScreen(view, setup.part, *target);
             steps0 = app_screen::UndoSteps();
             AppScreenHarness::MoveTo(at);
             AppScreenHarness::Click(at);
         }},
        {"the range starts there, one step",
         [&] {
             return current()->selection.start.point == target && app_screen::UndoSteps() == steps0 + 1 &&
                    app_screen::LastKind() == ToolingDesign::PartingLinePicks::kStartKind;
         },
         [&] {
             mouse()->PopMode(true);
             // Ctrl+Z takes the pick back: the field is read back from the step's undo file.
             targetXY = {target->x, target->y};
             AppScreenHarness::FocusOnScreen(frame);
             AppScreenHarness::Key(XK_z, {XK_Control_L});
         }},
        {"undone: the range starts where it did, the page on the field read back",
         [&] {
             const MtlPartingBorderPoint* start = current() ? current()->selection.start.point : nullptr;
             const bool same = std::isnan(startXY.first)
                                   ? start == nullptr
                                   : start && start->x == startXY.first && start->y == startXY.second;
             return app_screen::UndoSteps() == steps0 && same &&
                    Page::Instance()->State().Field() == GetToolingInformation(setup.part);
         },
         [&] { ::PostMessageW(frame, WM_COMMAND, 57644, 0); }}, // Edit.Redo
        {"redone: the range starts at the picked point again",
         [&] {
             const MtlPartingBorderPoint* start = current() ? current()->selection.start.point : nullptr;
             return app_screen::UndoSteps() == steps0 + 1 && start && start->x == targetXY.first &&
                    start->y == targetXY.second;
         },
         [&] {
             // The tree read back has points of its own.
             target = current()->selection.start.point;
             AppScreenHarness::Click(PageButton(Page::IDC_POINT_PICK));
         }},
        {"the point pick on top",
         [&] { return mouse()->GetActiveModeIndex() == ToolingDesign::MMouseSelectPoint::kModeIndex; },
         [&] {
             // Beside the target, where the pick finds the box's corner above it.
             side = {at.x + 2, at.y + 1};
             pointsBefore = BorderPointCount(*current());
             AppScreenHarness::Click(PageButton(Page::IDC_POINT_HOLD));
         }},
        {"Show only checked",
         [&] { return ::IsDlgButtonChecked(Page::Instance()->m_hWnd, Page::IDC_POINT_HOLD) == BST_CHECKED; },
         [&] { AppScreenHarness::MoveTo(side); }},
        {"the box's corner under the cursor", cornerHovered,
         [&] {
             // The line's point there another height first, for the pick to change.
             SetBorderPointHeight(*target, pickedHeight - mm / 2, false, true);
             heightBefore = target->data.height;
             steps0 = app_screen::UndoSteps();
             AppScreenHarness::Click(side);
         }},
        {"shown only: the click let the point go and left the line as it was",
         [&] {
             return pointMode() && !pointMode()->Hovered() && app_screen::UndoSteps() == steps0 &&
                    target->data.height == heightBefore;
         },
         [&] { AppScreenHarness::Click(PageButton(Page::IDC_POINT_HOLD)); }},
        {"Show only cleared",
         [&] { return ::IsDlgButtonChecked(Page::Instance()->m_hWnd, Page::IDC_POINT_HOLD) == BST_UNCHECKED; },
         [&] { AppScreenHarness::MoveTo(side); }},
        {"the box's corner under the cursor again", cornerHovered, [&] { AppScreenHarness::Click(side); }},
        {"the line has the picked height there, one step",
         [&] {
             return app_screen::UndoSteps() == steps0 + 1 && app_screen::LastKind() == 1018 &&
                    target->data.height == pickedHeight && BorderPointCount(*current()) >= pointsBefore;
         },
         [&] { mouse()->PopMode(true); }},
    };
    steps.insert(steps.end(), rest.begin(), rest.end());
    const std::string stuck = harness->Run(steps);
    EXPECT_TRUE(stuck.empty()) << "stuck at: " << stuck << "; undo steps " << app_screen::UndoSteps() - steps0
                               << ", last kind " << app_screen::LastKind() << "; picked height "
                               << pickedHeight << ", the line's " << heightBefore;
    if (auto* planes = Page::Instance())
        planes->DetachField();
    EndTooling(tooling, setup.part);
}

// After a mould set-up on a box, seen from the top and zoomed out by the wheel until the
// block's corner shows: the page's Split button starts the point mode for both ends, a
// click on that corner and one on the part's line nearest it make the range; the line
// button of the end on the part's line, still in split mode, moves that end along the line
// and back while the other stays on the outline's contour, the chord between the ends drawn
// in magenta; and Cut,
// confirmed with Enter, bridges the part's line into the outline: one contour is left, in
// one undo step of kind 1012. Join, a click on the bridge's corner and Merge take the
// bridge apart again in a step of kind 10121; Ctrl+Z takes back both.
TEST_F(ToolingDesignScreenTest, ThePagesSplitCutsFromTheBlocksOutlineToThePartsLine)
{
    using Page = ToolingDesign::CToolPageMouldPartingPlanes;
    const int32_t mm = int32_t(StdBase::MInternalUnits::Get());
    auto* document = dynamic_cast<CCorvanDoc*>(harness->Frame()->GetActiveDocument());
    ASSERT_NE(document, nullptr);
    MToolingGlobal* tooling = document->GetToolingGlobal();
    MouldSetupRun setup;
    HWND view = harness->Frame()->GetActiveView()->m_hWnd;
    const auto mouse = [] { return CorvanCore::IMouseManager::GetInstance(); };
    const auto current = [] { return Page::Instance() ? Page::Instance()->State().Current() : nullptr; };
    const auto enabled = [](int id) { return ::IsWindowEnabled(::GetDlgItem(Page::Instance()->m_hWnd, id)) != FALSE; };
    // The strip cell a button shows; the idle pass sets split and join mode's.
    const auto picture = [](int id) {
        MButtonBitmap* button = Page::Instance() ? Page::Instance()->PictureButton(id) : nullptr;
        return button ? button->GetCurrentBitmap() : -1;
    };
    MtlPartingBorderPoint *outlinePoint = nullptr, *linePoint = nullptr;
    POINT at{0, 0}, first{0, 0};
    int wheel = 5, mode0 = -1;
    double lastOff = 0;
    POINT lastHover{-1, -1};
    // The point mode shows a point under the cursor, where the cursor is.
    const auto hovered = [&] {
        auto* manager = dynamic_cast<MMouseManagerBase*>(mouse());
        auto* line = manager ? dynamic_cast<ToolingDesign::MMouseTooling3D*>(manager->GetActiveMode()) : nullptr;
        if (!line || !line->Picks().Hovered())
            return false;
        POINT shown = *line->Picks().Hovered();
        ::ClientToScreen(view, &shown);
        lastHover = shown;
        return std::abs(shown.x - at.x) <= 2 && std::abs(shown.y - at.y) <= 2;
    };
    size_t steps0 = 0, steps1 = 0;
    uint32_t contours0 = 0;
    double cornerX = 0, cornerY = 0;
    int lineButton = 0;
    MtlPartingBorderPoint* otherLinePoint = nullptr;
    const auto lineFlags = [&]() -> uint32_t {
        auto* manager = dynamic_cast<MMouseManagerBase*>(mouse());
        auto* line = manager ? dynamic_cast<ToolingDesign::MMouseTooling3D*>(manager->GetActiveMode()) : nullptr;
        return line ? line->Picks().Flags() : 0;
    };
    // The range's end the line button moves, and the one it leaves.
    const auto lineEnd = [&] {
        const MtlSelectionRange& r = current()->selection;
        return lineButton == Page::IDC_LINE_START ? r.start.point : r.end.point;
    };
    const auto outlineEnd = [&] {
        const MtlSelectionRange& r = current()->selection;
        return lineButton == Page::IDC_LINE_START ? r.end.point : r.start.point;
    };
    SettledView settled{view};
    std::vector<Step> steps = setup.Steps(*harness, frame, tooling, 700 * mm, {});
    std::vector<Step> rest = {
        {"the page shown, the view settled, Cut greyed until split mode",
         [&] {
             return settled() && Page::Instance()->m_hWnd && ::IsWindowVisible(Page::Instance()->m_hWnd) && current() &&
                    current()->Border().contourCount == 2 && enabled(Page::IDC_SPLIT_MODE) && !enabled(Page::IDC_SPLIT);
         },
         [&] {
             // The outline's corner nearest the part's line, and the line's point nearest it.
             MtlPartingBorderContour* line = ToolingDesign::PartOutlineContour(*current());
             MtlPartingBorderContour* outline =
                 line == current()->Border().head ? line->next : current()->Border().head;
             const auto nearest = [](MtlPartingBorderContour* c, const MtlPartingBorderPoint& to) {
                 MtlPartingBorderPoint* best = c->head;
                 MtlPartingBorderPoint* p = c->head;
                 for (uint32_t i = 0; i < c->pointCount; ++i, p = p->next)
                     if (std::hypot(p->x - to.x, p->y - to.y) < std::hypot(best->x - to.x, best->y - to.y))
                         best = p;
                 return best;
             };
             outlinePoint = nearest(outline, *line->head);
             linePoint = nearest(line, *outlinePoint);
             cornerX = outlinePoint->x;
             cornerY = outlinePoint->y;
             mode0 = mouse()->GetActiveModeIndex();
         }},
        {"the outline's corner in the view",
         [&] {
             // The block reaches past the part's fitted view: the wheel brings it in.
             const RECT shown = AppScreenHarness::ScreenRect(view);
             at = BorderPointOnScreen(view, setup.part, *outlinePoint);
             if (at.x > shown.left + 10 && at.x < shown.right - 10 && at.y > shown.top + 10 && at.y < shown.bottom - 10)
                 return settled();
             const POINT centre = Centre(shown);
             const double off = std::hypot(double(at.x - centre.x), double(at.y - centre.y));
             if (lastOff > 0 && off > lastOff)
                 wheel = wheel == 5 ? 4 : 5;
             lastOff = off;
             AppScreenHarness::MoveTo(centre);
             AppScreenHarness::Click(centre, wheel);
             return false;
         },
         [&] {
             // The wheel's zoom leaves its own mode on top.
             for (int i = 0; i < 4 && mouse()->GetActiveModeIndex() != mode0; ++i)
                 mouse()->PopMode(true);
             AppScreenHarness::Click(PageButton(Page::IDC_SPLIT_MODE));
         }},
        {"the point mode on top, Cut enabled, split mode's pictures",
         [&] {
             return mouse()->GetActiveModeIndex() == ToolingDesign::MMouseTooling3D::kModeIndex &&
                    enabled(Page::IDC_SPLIT) && picture(Page::IDC_SPLIT_MODE) == 6 && picture(Page::IDC_LINE_BOTH) == 1;
         },
         [&] { AppScreenHarness::MoveTo(at); }},
        {"the outline's corner under the cursor", hovered, [&] { AppScreenHarness::Click(at); }},
        {"the range starts on the outline",
         [&] {
             return current()->selection.start.point == outlinePoint || current()->selection.end.point == outlinePoint;
         },
         [&] {
             first = at;
             at = BorderPointOnScreen(view, setup.part, *linePoint);
             AppScreenHarness::MoveTo(at);
         }},
        {"the part's point under the cursor", hovered, [&] { AppScreenHarness::Click(at); }},
        {"the range runs from the outline to the part's line",
         [&] {
             const MtlSelectionRange& r = current()->selection;
             return (r.start.point == outlinePoint && r.end.point == linePoint) ||
                    (r.start.point == linePoint && r.end.point == outlinePoint);
         },
         [&] {
             // The line button of the end on the part's line moves that end along the line,
             // away from the outline's contour the other end keeps.
             lineButton = current()->selection.start.point == linePoint ? Page::IDC_LINE_START : Page::IDC_LINE_END;
             AppScreenHarness::Click(PageButton(lineButton));
         }},
        {"the point mode with the button's split-mode word",
         [&] { return lineFlags() == Page::LineModeFlags(UINT(lineButton), true); },
         [&] {
             // A point of the line far enough from the first to tell them apart on the screen.
             const POINT from = BorderPointOnScreen(view, setup.part, *linePoint);
             otherLinePoint = linePoint->next;
             for (uint32_t i = 0; i < linePoint->data.contour->pointCount; ++i, otherLinePoint = otherLinePoint->next) {
                 at = BorderPointOnScreen(view, setup.part, *otherLinePoint);
                 if (std::hypot(double(at.x - from.x), double(at.y - from.y)) >= 12)
                     break;
             }
             AppScreenHarness::MoveTo(at);
         }},
        {"the line's other point under the cursor", hovered, [&] { AppScreenHarness::Click(at); }},
        {"that end moved along the line, the other still on the outline",
         [&] { return lineEnd() == otherLinePoint && outlineEnd() == outlinePoint; },
         [&] {
             at = BorderPointOnScreen(view, setup.part, *linePoint);
             AppScreenHarness::MoveTo(at);
         }},
        {"the line's first point under the cursor again", hovered, [&] { AppScreenHarness::Click(at); }},
        {"the range back from the outline to the line's first point",
         [&] { return lineEnd() == linePoint && outlineEnd() == outlinePoint; },
         [&] { Page::Instance()->RedrawViews(); }},
        {"the split chord in magenta halfway between the range's ends",
         [&] {
             ::UpdateWindow(view);
             const POINT mid{(first.x + at.x) / 2, (first.y + at.y) / 2};
             return AppScreenHarness::CountPixels({mid.x - 3, mid.y - 3, mid.x + 4, mid.y + 4}, RGB(255, 0, 255), 30) > 0;
         },
         [&] {
             steps0 = app_screen::UndoSteps();
             contours0 = current()->Border().contourCount;
             AppScreenHarness::Click(PageButton(Page::IDC_SPLIT));
         }},
        AnswerWithDefault("the bridge asked for: Yes", frame),
        {"one contour left, one step, split mode over",
         [&] {
             return current() && current()->Border().contourCount == 1 && current()->Border().head->outer &&
                    app_screen::UndoSteps() == steps0 + 1 && app_screen::LastKind() == 1012 &&
                    !enabled(Page::IDC_SPLIT) && picture(Page::IDC_SPLIT_MODE) == 5 &&
                    mouse()->GetActiveModeIndex() != ToolingDesign::MMouseTooling3D::kModeIndex;
         },
         [&] {
             steps1 = app_screen::UndoSteps();
             AppScreenHarness::Click(PageButton(Page::IDC_JOIN_MODE));
         }},
        {"join mode: the point mode on top, Merge enabled",
         [&] {
             return mouse()->GetActiveModeIndex() == ToolingDesign::MMouseTooling3D::kModeIndex &&
                    enabled(Page::IDC_JOIN) && picture(Page::IDC_JOIN_MODE) == 9;
         },
         [&] {
             at = first;
             AppScreenHarness::MoveTo(at);
         }},
        {"the bridge's corner under the cursor", hovered, [&] { AppScreenHarness::Click(at); }},
        {"the range starts at the bridge's corner",
         [&] {
             const MtlPartingBorderPoint* p = current()->selection.start.point;
             return p && p->x == cornerX && p->y == cornerY;
         },
         [&] {
             // The pick itself is a step of its own (the point's height).
             steps1 = app_screen::UndoSteps();
             AppScreenHarness::Click(PageButton(Page::IDC_JOIN));
         }},
        {"the part's line a hole of the outline again, in one step, join mode over",
         [&] {
             if (!current())
                 return false;
             const MtlPartingBorder& b = current()->Border();
             return b.contourCount == 2 && b.head->outer && !b.head->next->outer &&
                    app_screen::UndoSteps() == steps1 + 1 && app_screen::LastKind() == 10121 &&
                    !enabled(Page::IDC_JOIN) &&
                    mouse()->GetActiveModeIndex() != ToolingDesign::MMouseTooling3D::kModeIndex;
         },
         [&] {
             // Merge, pressed and then greyed, leaves the keyboard focus nowhere: the keys go
             // to the active window, and Ctrl+Z still undoes.
             AppScreenHarness::Key(XK_z, {XK_Control_L});
         }},
        {"the merge undone: one bridged contour",
         [&] { return app_screen::UndoSteps() == steps1 && current() && current()->Border().contourCount == 1; },
         [&] {
             // The pick's step, then the cut's.
             AppScreenHarness::Key(XK_z, {XK_Control_L});
             AppScreenHarness::Key(XK_z, {XK_Control_L});
         }},
        {"undone: the part's line is a contour of its own again",
         [&] {
             return app_screen::UndoSteps() == steps0 && current() && current()->Border().contourCount == contours0;
         },
         {}},
    };
    steps.insert(steps.end(), rest.begin(), rest.end());
    const std::string stuck = harness->Run(steps);
    EXPECT_TRUE(stuck.empty()) << "stuck at: " << stuck << "; undo steps " << app_screen::UndoSteps() - steps0
                               << ", last kind " << app_screen::LastKind() << "; contours "
                               << (current() ? int(current()->Border().contourCount) : -1) << "; clicks at " << first.x
                               << "," << first.y << " and " << at.x << "," << at.y << "; hovered " << lastHover.x << ","
                               << lastHover.y << "; view from " << AppScreenHarness::ScreenRect(view).left << ","
                               << AppScreenHarness::ScreenRect(view).top << "; mode " << mouse()->GetActiveModeIndex()
                               << ", wheel " << wheel << "; keyboard focus "
                               << (::GetFocus() ? "somewhere" : "nowhere");
    if (auto* planes = Page::Instance())
        planes->DetachField();
    EndTooling(tooling, setup.part);
}

// The automatic projection's corner button starts the corner pick; a click on a point of the
// part's outline between the neighbouring corners makes it that corner's split point.
TEST_F(ToolingDesignScreenTest, TheAutomaticProjectionsCornerPickMovesASplitPoint)
{
    using Page = ToolingDesign::CToolPageMouldPartingPlanes;
    using Window = ToolingDesign::CDlgPartingPlaneAutomaticProjection;
    const int32_t mm = int32_t(StdBase::MInternalUnits::Get());
    auto* document = dynamic_cast<CCorvanDoc*>(harness->Frame()->GetActiveDocument());
    ASSERT_NE(document, nullptr);
    MToolingGlobal* tooling = document->GetToolingGlobal();
    MouldSetupRun setup;
    HWND view = harness->Frame()->GetActiveView()->m_hWnd;
    HWND window = nullptr;
    const auto mouse = [] { return CorvanCore::IMouseManager::GetInstance(); };
    MtlProjectionSplit& split = ToolingDesign::AutomaticProjection();
    MtlPartingBorderPoint* target = nullptr;
    POINT at{0, 0};
    SettledView settled{view};
    std::vector<Step> steps = setup.Steps(*harness, frame, tooling, 700 * mm, {});
    std::vector<Step> rest = {
        {"the page shown",
         [&] {
             return settled() && Page::Instance()->m_hWnd && ::IsWindowVisible(Page::Instance()->m_hWnd);
         },
         [&] { AppScreenHarness::Click(PageButton(Page::IDC_PLANES_MENU)); }},
        {"the Planes menu open", [] { return AppScreenHarness::MenuPopup() != nullptr; },
         [] { AppScreenHarness::Key(XK_a); }},
        {"the window with its split points",
         [&] {
             window = WindowWith({int(Window::kPick[0]), int(Window::kCuts[7]), Window::IDC_REASON});
             return window && AppScreenHarness::Mapped(window) && split.GetSlot(0).point && split.GetSlot(1).point;
         },
         [&] { AppScreenHarness::Click(Centre(AppScreenHarness::ScreenRect(::GetDlgItem(window, int(Window::kPick[0]))))); }},
        {"the corner pick on top",
         [&] { return mouse()->GetActiveModeIndex() == ToolingDesign::MMousePartingPlaneAutoProjection::kModeIndex; },
         [&] {
             // The outline's next point after corner 0, still before corner 1 (one is put
             // there when the outline has none between them).
             MtlPartingBorderPoint* corner = split.GetSlot(0).point;
             if (corner->next == split.GetSlot(1).point)
                 InsertBorderPoint(*Page::Instance()->State().Current(), corner, 0.5);
             target = corner->next;
             at = BorderPointOnScreen(view, setup.part, *target);
             AppScreenHarness::MoveTo(at);
             AppScreenHarness::Click(at);
         }},
        {"corner 0 moved there", [&] { return split.GetSlot(0).point == target; },
         [&] { AppScreenHarness::Click(Centre(AppScreenHarness::ScreenRect(::GetDlgItem(window, IDCANCEL)))); }},
        {"the window closed, the pick ended",
         [&] {
             return !::IsWindowVisible(window) &&
                    !mouse()->IsModeActive(ToolingDesign::MMousePartingPlaneAutoProjection::kModeIndex);
         },
         {}},
    };
    steps.insert(steps.end(), rest.begin(), rest.end());
    const std::string stuck = harness->Run(steps);
    EXPECT_TRUE(stuck.empty()) << "stuck at: " << stuck << "; split code " << split.result;
    if (auto* planes = Page::Instance())
        planes->DetachField();
    EndTooling(tooling, setup.part);
}

// The texts of the shown part list's cells, row by row (the name is one of a row's columns).
std::vector<std::wstring> PartListRows(HWND frame)
{
    std::vector<std::wstring> cells;
    HWND handle = app_screen::PartListControl(frame);
    auto* list = handle && ::IsWindowVisible(handle) ? dynamic_cast<MCtrlReport*>(CWnd::FromHandlePermanent(handle)) : nullptr;
    const int count = list ? int(::SendMessageW(handle, LVM_GETITEMCOUNT, 0, 0)) : 0;
    for (int i = 0; i < count; ++i)
        for (int column = 0; column < 8; ++column)
            if (const MCtrlReportCell* cell = list->GET_CELL(i, column))
                cells.emplace_back(cell->GetText().C_STR());
    return cells;
}

bool Lists(const std::vector<std::wstring>& rows, const std::wstring& name)
{
    return std::find(rows.begin(), rows.end(), name) != rows.end();
}

// The cavities step as a person takes it: Modules > Mould set-up on a box with both halves,
// OK, then Modules > End the tooling step: the lower and upper cavities stand in the part
// list as parts of their own, closed, and the 2D editor has them as operands; Ctrl+Z takes
// them out of the list again.
TEST_F(ToolingDesignScreenTest, TheCavitiesStepPutsTheCavitiesIntoThePartList)
{
    const int32_t mm = int32_t(StdBase::MInternalUnits::Get());
    auto* document = dynamic_cast<CCorvanDoc*>(harness->Frame()->GetActiveDocument());
    ASSERT_NE(document, nullptr);
    MToolingGlobal* tooling = document->GetToolingGlobal();
    const std::wstring lowerName = std::wstring(L"lower_cavity_of_") + kPartName;
    const std::wstring upperName = std::wstring(L"upper_cavity_of_") + kPartName;
    MouldSetupRun setup;
    setup.bothHalves = true;
    CorvanCore::Part*& part = setup.part;
    CorvanCore::Part* cavities[2] = {};
    HMENU modules = nullptr;
    int entry = -1;
    int badEdges[2] = {-1, -1};
    constexpr UINT kPartListSheet = 38284;
    bool partListAsked = false;
    std::vector<Step> steps = setup.Steps(*harness, frame, tooling, 700 * mm,
                                          [&] { OpenMenuOf(*harness, frame, L"Tooling.EndStep", modules, entry); });
    const std::vector<Step> rest = {
        {"the menu with the step's end", [&] { return modules && entry >= 0 && AppScreenHarness::MenuPopup() != nullptr; },
         [&] { ClickMenuEntry(frame, modules, entry); }},
        {"the cavities in the part list",
         [&] {
             const std::vector<std::wstring> rows = PartListRows(frame);
             // An earlier case may have left the part list's sheet hidden: it is shown again.
             HWND list = app_screen::PartListControl(frame);
             if (tooling->GetMode() == 4 && list && !::IsWindowVisible(list) && !partListAsked) {
                 partListAsked = true;
                 ::PostMessageW(frame, WM_COMMAND, kPartListSheet, 0);
             }
             return tooling->GetMode() == 4 && tooling->GetPart(1) && tooling->GetPart(2) && Lists(rows, lowerName) &&
                    Lists(rows, upperName);
         },
         [&] {
             for (int i = 0; i < 2; ++i) {
                 cavities[i] = tooling->GetPart(i + 1);
                 badEdges[i] = modellingtest::BadEdges(*cavities[i]->GetStl());
             }
             AppScreenHarness::Key(XK_z, {XK_Control_L});
         }},
        {"Ctrl+Z takes them out of the list",
         [&] {
             const std::vector<std::wstring> rows = PartListRows(frame);
             return !tooling->GetPart(1) && !tooling->GetPart(2) && !rows.empty() && !Lists(rows, lowerName) &&
                    !Lists(rows, upperName);
         },
         {}},
    };
    steps.insert(steps.end(), rest.begin(), rest.end());
    const std::string stuck = harness->Run(steps);
    EXPECT_TRUE(stuck.empty()) << "stuck at: " << stuck;
    EXPECT_EQ(badEdges[0], 0) << "the lower cavity closed";
    EXPECT_EQ(badEdges[1], 0) << "the upper cavity closed";
    EXPECT_TRUE(tooling->meshOperands.empty()) << "their operands went with them";
    if (OperationManager* manager = GetGlobalOperationManager())
        manager->ClearUndoHistory();
    EndTooling(tooling, part);
}

// Pixels of the drafted walls' colour however lit: no red, green and blue alike and above
// the ambient light. The top view sees the leant walls almost edge on, so they are dim;
// the view's background and the parts all have red in them.
int CyanPixels(const RECT& area)
{
    int count = 0;
    for (const unsigned long p : AppScreenHarness::ScreenPixels(area)) {
        const int r = int(p >> 16 & 0xFF), g = int(p >> 8 & 0xFF), b = int(p & 0xFF);
        count += r < 30 && g > 50 && std::abs(g - b) < 12;
    }
    return count;
}

// The draft step on the cavities of a box parted along its top edge: Modules > Draft shows
// the draft page, every control whole on the screen with its text; a draft angle typed into
// its field and a click on Draft cavities lean the lower cavity's hollow walls by it, the
// cavity staying a closed solid without crossings, the flat lid as it was; the Drafted
// cavities display shows the leant walls on the screen in cyan; Edit > Undo stands the walls
// up again.
TEST_F(ToolingDesignScreenTest, TheDraftPageDraftsTheCavitiesWallsAndUndoStandsThemUp)
{
    using ToolingDesign::CToolPageMouldDraft;
    const int32_t mm = int32_t(StdBase::MInternalUnits::Get());
    auto* document = dynamic_cast<CCorvanDoc*>(harness->Frame()->GetActiveDocument());
    ASSERT_NE(document, nullptr);
    MToolingGlobal* tooling = document->GetToolingGlobal();
    MToolingDraft* draft = document->GetToolingDraft();
    ASSERT_TRUE(tooling && draft);
    MouldSetupRun setup;
    setup.bothHalves = true;
    CorvanCore::Part*& part = setup.part;
    HMENU menu = nullptr;
    int entry = -1;
    CToolPageMouldDraft* page = nullptr;
    MStlBase* upright[2] = {};
    double lean = -1;
    int badEdges = -1;
    long crossings = -1;
    bool lidKept = false;
    size_t leantWalls = 0;
    constexpr UINT kFitView = 32813;
    std::vector<int> unseen, seen;
    const auto control = [&](int id) { return Centre(AppScreenHarness::ScreenRect(::GetDlgItem(page->m_hWnd, id))); };
    const auto cavity = [&](int i) {
        CorvanCore::Part* c = tooling->GetPart(i + 1);
        return c ? c->GetStl() : nullptr;
    };
    std::vector<Step> steps = setup.Steps(*harness, frame, tooling, 760 * mm,
                                          [&] { OpenMenuOf(*harness, frame, L"Tooling.EndStep", menu, entry); });
    const std::vector<Step> rest = {
        {"the menu with the step's end", [&] { return menu && entry >= 0 && AppScreenHarness::MenuPopup() != nullptr; },
         [&] { ClickMenuEntry(frame, menu, entry); }},
        {"the cavities made",
         [&] { return tooling->GetMode() == 4 && cavity(0) && cavity(1) && !AppScreenHarness::MenuPopup(); },
         [&] {
             for (int i = 0; i < 2; ++i)
                 upright[i] = cavity(i);
             menu = nullptr;
             OpenMenuOf(*harness, frame, L"Tooling.Draft", menu, entry);
         }},
        {"the menu with the draft step", [&] { return menu && entry >= 0 && AppScreenHarness::MenuPopup() != nullptr; },
         [&] { ClickMenuEntry(frame, menu, entry); }},
        {"the draft page on the document's draft",
         [&] {
             page = CToolPageMouldDraft::Instance();
             return tooling->GetMode() == 8 && page && page->m_hWnd && ::IsWindowVisible(page->m_hWnd) &&
                    AppScreenHarness::Mapped(::GetAncestor(page->m_hWnd, GA_ROOT)) && page->Draft() == draft &&
                    ::IsWindowEnabled(::GetDlgItem(page->m_hWnd, CToolPageMouldDraft::IDC_DRAFT_CAVITIES));
         },
         [&] {
             // Every control of the page is on the screen, whole, with its text.
             RECT shown = AppScreenHarness::ScreenRect(page->m_hWnd), top{};
             ::GetWindowRect(::GetAncestor(page->m_hWnd, GA_ROOT), &top);
             ::IntersectRect(&shown, &shown, &top);
             for (HWND child = ::GetWindow(page->m_hWnd, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT)) {
                 wchar_t text[64] = {};
                 ::GetWindowTextW(child, text, 64);
                 const RECT r = AppScreenHarness::ScreenRect(child);
                 const bool inside = r.left >= shown.left && r.right <= shown.right && r.top >= shown.top &&
                                     r.bottom <= shown.bottom;
                 wchar_t kind[32] = {};
                 ::GetClassNameW(child, kind, 32);
                 // The gradient behind the controls is the page's own, not one of them.
                 if (::GetDlgCtrlID(child) == int(CDockToolPage::GetGradientStatic()))
                     continue;
                 const bool needsText = std::wstring(kind) != L"Edit";
                 if (!::IsWindowVisible(child) || !inside || (needsText && !text[0]))
                     unseen.push_back(::GetDlgCtrlID(child));
                 else
                     seen.push_back(::GetDlgCtrlID(child));
             }
             // Both sides, the cavity taking the draft.
             for (const int id : {CToolPageMouldDraft::IDC_LOWER, CToolPageMouldDraft::IDC_UPPER})
                 if (::IsDlgButtonChecked(page->m_hWnd, id) != BST_CHECKED)
                     AppScreenHarness::Click(control(id));
             AppScreenHarness::Click(control(CToolPageMouldDraft::IDC_SIDE_CLEAR));
         }},
        {"both sides, inside",
         [&] { return draft->doLower && draft->doUpper && !draft->reverseFlag; },
         [&] {
             AppScreenHarness::Click(control(CToolPageMouldDraft::IDC_DRAFT_ANGLE));
             AppScreenHarness::Key(XK_Home);
             AppScreenHarness::Key(XK_End, {XK_Shift_L});
             AppScreenHarness::Key(XK_5);
         }},
        {"the angle typed",
         [&] {
             wchar_t text[32] = {};
             ::GetDlgItemTextW(page->m_hWnd, CToolPageMouldDraft::IDC_DRAFT_ANGLE, text, 32);
             return std::wstring(text) == L"5";
         },
         [&] { AppScreenHarness::Click(control(CToolPageMouldDraft::IDC_DRAFT_CAVITIES)); }},
        {"the lower cavity drafted",
         [&] { return cavity(0) && cavity(1) && cavity(0) != upright[0]; },
         [&] {
             MStlBase& mesh = *cavity(0);
             lean = solidchecks::WorstLean(mesh, 5);
             badEdges = modellingtest::BadEdges(mesh);
             crossings = long(GetMeshAnalyser(&mesh).GetIntersectingTrianglesCount());
             lidKept = cavity(1) == upright[1];
             EXPECT_NEAR(draft->draftAngle, 5.f, 1e-6f) << "the page handed the angle to the draft";
             EXPECT_FALSE(draft->showDrafted);
             AppScreenHarness::Click(control(CToolPageMouldDraft::IDC_DISPLAY_4));
         }},
        {"the drafted cavities shown",
         [&] {
             return draft->showDrafted &&
                    ::IsDlgButtonChecked(page->m_hWnd, CToolPageMouldDraft::IDC_DISPLAY_4) == BST_CHECKED;
         },
         [&] {
             cavity(0)->ForEachTriangle([&](MStlTriangle* t) {
                 leantWalls += ToolingDesign::IsDraftedWall(*t, draft->draftAngle) ? 1 : 0;
             });
             // The lid lies over the hollow in the top view, and the view is still on the
             // box's first place: the lid is put away and View > Fit shows the cavities.
             tooling->GetPart(2)->SetVisible(false);
             ::SendMessageW(frame, WM_COMMAND, kFitView, 0);
         }},
        {"the drafted walls in their colour on the screen",
         [&] {
             HWND view = harness->Frame()->GetActiveView()->m_hWnd;
             ::InvalidateRect(view, nullptr, FALSE);
             ::UpdateWindow(view);
             return CyanPixels(AppScreenHarness::ScreenRect(view)) >= 20;
         },
         [&] {
             menu = nullptr;
             OpenMenuOf(*harness, frame, L"Edit.Undo", menu, entry);
         }},
        {"the edit menu", [&] { return menu && entry >= 0 && AppScreenHarness::MenuPopup() != nullptr; },
         [&] { ClickMenuEntry(frame, menu, entry); }},
        {"Edit > Undo stands the walls up again", [&] { return cavity(0) == upright[0]; }, {}},
    };
    steps.insert(steps.end(), rest.begin(), rest.end());
    const std::string stuck = harness->Run(steps);
    EXPECT_TRUE(stuck.empty()) << "stuck at: " << stuck;
    EXPECT_EQ(unseen, std::vector<int>{}) << "controls hidden, cut off or without their text";
    for (const int id : {CToolPageMouldDraft::IDC_DRAFT_CAVITIES, CToolPageMouldDraft::IDC_DISPLAY_4})
        EXPECT_NE(std::find(seen.begin(), seen.end(), id), seen.end()) << id;
    EXPECT_GE(lean, 0) << "the hollow has walls";
    EXPECT_LT(lean, 0.05) << "every wall leans by the angle";
    EXPECT_EQ(badEdges, 0) << "closed and consistently oriented";
    EXPECT_EQ(crossings, 0);
    EXPECT_TRUE(lidKept) << "the upper cavity, the box's flat lid, has no wall to lean";
    EXPECT_GE(leantWalls, 8u) << "the display's walls: the hollow's four, leant";
    size_t leantAfterUndo = 0;
    if (MStlBase* mesh = cavity(0))
        mesh->ForEachTriangle(
            [&](MStlTriangle* t) { leantAfterUndo += ToolingDesign::IsDraftedWall(*t, draft->draftAngle) ? 1 : 0; });
    EXPECT_EQ(leantAfterUndo, 0u) << "stood up again, nothing shows as drafted";
    if (OperationManager* manager = GetGlobalOperationManager())
        manager->ClearUndoHistory();
    // The cavities and the drafted walls' display go with the case: the cases after it in
    // the run look for cavities of these names and for the marks' colour.
    CorvanCore::Part* made[2] = {tooling->GetPart(1), tooling->GetPart(2)};
    tooling->SetPart(1, nullptr);
    tooling->SetPart(2, nullptr);
    draft->showDrafted = 0;
    EndTooling(tooling, part);
    for (CorvanCore::Part* cavityPart : made)
        if (cavityPart)
            CorvanCore::Application::Instance()->GetDatabase()->RemoveItem(cavityPart, false);
}

// View's parting-planes command (33692) in the parting step: live, it takes the page out of
// its box and the box with it, and brings the page back on the part's field. Then, in the
// cavities step, Modules > Edit the mould set-up (33234) with its question answered and OK
// on the same filters keeps the field and its planes.
TEST_F(ToolingDesignScreenTest, TheViewsPageCommandTakesThePageOutOfItsBoxAndAReEditedSetUpKeepsTheField)
{
    using Page = ToolingDesign::CToolPageMouldPartingPlanes;
    constexpr UINT kPageCommand = 33692, kEndStep = 33153, kEditSetup = 33234;
    const int32_t mm = int32_t(StdBase::MInternalUnits::Get());
    auto* document = dynamic_cast<CCorvanDoc*>(harness->Frame()->GetActiveDocument());
    ASSERT_NE(document, nullptr);
    MToolingGlobal* tooling = document->GetToolingGlobal();
    CToolSheetManager* sheets = harness->Frame()->GetToolSheetManager();
    ASSERT_NE(sheets, nullptr);
    const auto enabled = [this](UINT id) {
        ReasonRecordingCmdUI ui;
        ui.m_nID = id;
        return harness->Frame()->OnCmdMsg(id, int(CN_UPDATE_COMMAND_UI), &ui, nullptr) && ui.m_bEnabled;
    };
    const auto shownOnField = [&](CorvanCore::Part* part) {
        Page* page = Page::Instance();
        CDockToolBox* box = page ? page->GetParentToolBox() : nullptr;
        return page && page->m_hWnd && ::IsWindowVisible(page->m_hWnd) && box && box->IsWindowVisible() &&
               sheets->IsShown(page) && page->State().Field() == GetToolingInformation(part);
    };
    MouldSetupRun setup;
    CorvanCore::Part*& part = setup.part;
    CDockToolBox* box = nullptr;
    bool liveInParting = false, hiddenWithBox = false;
    M2dField* field = nullptr;
    const MtlPartingSurface* firstSurface = nullptr;
    size_t surfaces = 0;
    HWND dialog = nullptr;
    std::vector<Step> steps = setup.Steps(*harness, frame, tooling, 700 * mm, {});
    std::vector<Step> rest = {
        {"the page in its box on the field", [&] { return shownOnField(part); },
         [&] {
             liveInParting = enabled(kPageCommand);
             box = Page::Instance()->GetParentToolBox();
             ::PostMessageW(frame, WM_COMMAND, kPageCommand, 0);
         }},
        {"the page out of its box, the box gone",
         [&] {
             Page* page = Page::Instance();
             return page && !sheets->IsShown(page) && !::IsWindowVisible(page->m_hWnd) && !box->IsWindowVisible();
         },
         [&] {
             hiddenWithBox = !Page::Instance()->State().IsAttached();
             ::PostMessageW(frame, WM_COMMAND, kPageCommand, 0);
         }},
        {"the page back on the field", [&] { return shownOnField(part); },
         [&] { ::PostMessageW(frame, WM_COMMAND, kEndStep, 0); }},
        {"the cavities step", [&] { return tooling->GetMode() == 4; },
         [&] {
             field = GetToolingInformation(part);
             surfaces = field->RootPartingSurfaces().size();
             firstSurface = surfaces ? &field->RootPartingSurfaces().Surfaces().front() : nullptr;
             ::PostMessageW(frame, WM_COMMAND, kEditSetup, 0);
         }},
        AnswerWithDefault("asked whether the results may go: Yes", frame),
        {"the set-up dialog on the work",
         [&] { return (dialog = MouldSetupDialog()) != nullptr && AppScreenHarness::Mapped(dialog); },
         [&] { AppScreenHarness::Click(Centre(AppScreenHarness::ScreenRect(::GetDlgItem(dialog, IDOK)))); }},
        {"the cavities step again", [&] { return !MouldSetupDialog() && tooling->GetMode() == 4; }, {}},
    };
    steps.insert(steps.end(), rest.begin(), rest.end());
    const std::string stuck = harness->Run(steps);
    EXPECT_TRUE(stuck.empty()) << "stuck at: " << stuck;
    EXPECT_TRUE(liveInParting) << "the command is live in the parting step";
    EXPECT_TRUE(hiddenWithBox) << "the hidden page lets go of the field";
    ASSERT_NE(part, nullptr);
    EXPECT_EQ(GetToolingInformation(part), field) << "the same field";
    ASSERT_NE(field, nullptr);
    EXPECT_GT(surfaces, 0u);
    EXPECT_EQ(field->RootPartingSurfaces().size(), surfaces);
    EXPECT_EQ(surfaces ? &field->RootPartingSurfaces().Surfaces().front() : nullptr, firstSurface)
        << "the planes themselves, not planes made anew";
    ToolingDesign::CorvanMouldToolingDesign::Installed()->ClearFieldResults();
    EndTooling(tooling, part);
}

// After a set-up, with a range of two outline points and no mode on top: the view marks the
// range's end in magenta over the picture; with Display > Show the range the picture itself
// carries the end's marker. The Heights menu's picked projection opens the direction window,
// and the view shows the direction's indicator without the direction mode; Cancel takes it
// off the screen again. After the draft step and the page's re-dock of the cases before, the
// view keeps its width and its scale: no draft page stands beside the parting step's page.
TEST_F(ToolingDesignScreenTest, TheViewMarksTheRangesEndAndShowsTheDirectionWhileItsWindowIsOpen)
{
    using Page = ToolingDesign::CToolPageMouldPartingPlanes;
    using Direction = ToolingDesign::CDlgMouldPartingPlanesProjectionAngle;
    constexpr UINT kShowRange = 33325, kFitView = 32813;
    OneSurfaceSetUp setUp(*harness, frame);
    ASSERT_NE(setUp.tooling, nullptr);
    const auto mouse = [] { return CorvanCore::IMouseManager::GetInstance(); };
    HWND view = harness->Frame()->GetActiveView()->m_hWnd;
    SettledView settled{view};
    const MtlPartingBorderPoint* end = nullptr;
    HWND direction = nullptr;
    RECT around{}, shaft{};
    int flatMarks = -1, pictureMarks = -1, black = -1, blackAfter = -1;
    long viewWidth = -1, frameWidth = -1, circleWidth = -1;
    bool draftPageShown = true;
    // The screen round the end after a full redraw.
    const auto count = [&](const RECT& r, COLORREF colour, int tolerance) {
        CorvanCore::RedrawAllViews();
        ::UpdateWindow(view);
        return AppScreenHarness::CountPixels(r, colour, tolerance);
    };
    std::vector<Step>& steps = setUp.steps;
    steps.back().act = [&, attach = steps.back().act] {
        attach();
        Page::Instance()->State().SelectNumber(1);
        Page::Instance()->State().showRange = false;
        Page::Instance()->State().showRangeAlways = false;
        // The surface lit and no border after it: what is drawn last must not be lit too.
        Page::Instance()->State().SetSurfaceDisplay(1);
        Page::Instance()->State().SetBorderDisplay(0);
        // As the frame ends the line mode: an earlier case's join mode would otherwise keep
        // the markers to the shared points.
        ToolingPages::GetHooks().modes->UpdatePlaneMode(ToolingDesign::kLineClear);
        ::SendMessageW(frame, WM_COMMAND, kFitView, 0);
    };
    steps.push_back({"the view settled, a range of two outline points",
                     [&] {
                         MtlPartingSurface* current = Page::Instance()->State().Current();
                         MtlPartingBorderContour* line = current ? ToolingDesign::PartOutlineContour(*current) : nullptr;
                         if (!settled() || !line || line->pointCount < 2)
                             return false;
                         current->selection.start = {current, line, line->head};
                         current->selection.end = {current, line, line->head->next};
                         current->selection.wholeContour = false;
                         end = line->head->next;
                         RECT client{}, whole{};
                         ::GetClientRect(view, &client);
                         ::GetClientRect(frame, &whole);
                         viewWidth = client.right - client.left;
                         frameWidth = whole.right - whole.left;
                         const CDockToolPage* draftPage = ToolingDesign::CToolPageMouldDraft::Instance();
                         draftPageShown = draftPage && harness->Frame()->GetToolSheetManager()->IsShown(draftPage);
                         const POINT at = BorderPointOnScreen(view, setUp.part, *end);
                         around = {at.x - 7, at.y - 7, at.x + 8, at.y + 8};
                         return true;
                     },
                     {}});
    steps.push_back({"the end marked over the picture, no mode on top",
                     [&] {
                         flatMarks = count(around, RGB(255, 0, 255), 30);
                         return flatMarks > 10 && mouse()->GetActiveModeIndex() != ToolingDesign::MMouseTooling3D::kModeIndex;
                     },
                     [&] { ::PostMessageW(Page::Instance()->m_hWnd, WM_COMMAND, kShowRange, 0); }});
    steps.push_back({"the range shown: the end's marker in the picture, lit",
                     [&] {
                         // Lit, never the flat marker's full magenta, which the picture's
                         // overlay no longer draws.
                         pictureMarks = count(around, RGB(160, 0, 160), 60);
                         return Page::Instance()->State().showRange && pictureMarks > 10 &&
                                AppScreenHarness::CountPixels(around, RGB(255, 0, 255), 20) == 0;
                     },
                     [&] {
                         ::PostMessageW(Page::Instance()->m_hWnd, WM_COMMAND, kShowRange, 0);
                         AppScreenHarness::Click(PageButton(Page::IDC_HEIGHTS_MENU));
                     }});
    steps.push_back({"the Heights menu open", [] { return AppScreenHarness::MenuPopup() != nullptr; },
                     [] { AppScreenHarness::Key(XK_p); }});
    steps.push_back({"the direction window, the direction mode not on top",
                     [&] {
                         direction = WindowWith({Direction::IDC_X, Direction::IDC_ANGLE, Direction::IDC_MINUS_X});
                         return direction && AppScreenHarness::Mapped(direction) &&
                                !mouse()->IsModeActive(ToolingDesign::MMouseToolingAngle::kModeIndex);
                     },
                     {}});
    steps.push_back({"the indicator on the screen",
                     [&] {
                         CorvanCore::RedrawAllViews();
                         ::UpdateWindow(view);
                         const ToolingDesign::AngleIndicator& drawn = ToolingDesign::Sweep().indicator;
                         // The arrow's shaft half way from the origin to its tip.
                         POINT middle{(drawn.origin.x + drawn.tip.x) / 2, (drawn.origin.y + drawn.tip.y) / 2};
                         ::ClientToScreen(view, &middle);
                         shaft = {middle.x - 1, middle.y - 1, middle.x + 2, middle.y + 2};
                         circleWidth = drawn.box.right - drawn.box.left;
                         black = count(shaft, RGB(0, 0, 0), 30);
                         return (drawn.tip.x != drawn.origin.x || drawn.tip.y != drawn.origin.y) && black > 0;
                     },
                     [&] { AppScreenHarness::Click(Centre(AppScreenHarness::ScreenRect(::GetDlgItem(direction, IDCANCEL)))); }});
    steps.push_back({"cancelled: the window and the indicator gone",
                     [&] {
                         if (::IsWindowVisible(direction))
                             return false;
                         ::UpdateWindow(view);
                         blackAfter = AppScreenHarness::CountPixels(shaft, RGB(0, 0, 0), 30);
                         return !ToolingDesign::ProjectionAngleWindowShown();
                     },
                     {}});
    const std::string stuck = harness->Run(steps);
    EXPECT_TRUE(stuck.empty()) << "stuck at: " << stuck << "; magenta over the picture " << flatMarks
                               << ", in it " << pictureMarks << "; the arrow's black " << black << ", after "
                               << blackAfter;
    // The cases before this one end a draft step by leaving the module: the draft page must
    // not come back with the module and narrow the view to a strip that draws the part at a
    // fraction of its scale.
    EXPECT_FALSE(draftPageShown) << "the draft page outside the draft step";
    EXPECT_GT(viewWidth * 3, frameWidth) << "the view's width beside the step's tool boxes";
    EXPECT_GT(circleWidth * 20, frameWidth) << "the indicator at the view's scale";
    if (Page* page = Page::Instance()) {
        page->State().showRange = false;
        page->State().SetBorderDisplay(1);
    }
}

} // namespace
