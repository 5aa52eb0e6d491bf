// Label planning as a person reaches it in the running program: a flat plate selected, the
// label planning command (32829) takes its mouse mode, a rectangle dragged with the mouse
// over the plate places a label there as one undo step of kind 1067, and its outline shows
// on the plate in the selected label's purple; the label window opens over it, a text and a
// height typed are previewed on the plate, OK gives the label that text as a second step;
// undo takes both back.
#include <functional>

#include <gtest/gtest.h>

#include "AppScreenHarness.h"

#include "kernel/geometry/transforms/MMTransform.h"
#include "kernel/mesh/core/MStlBase.h"
#include "machines/buildprep/labels/LabelPlacer.h"
#include "machines/buildprep/labels/LabelPlanningDialog.h"
#include "machines/buildprep/labels/LabelPlanningManager.h"
#include "model/operations/manager/OperationManager.h"
#include "model/projectmodel/assembly/Label.h"
#include "model/scene/core/Application.h"
#include "model/scene/core/IMouseManager.h"
#include "model/scene/database/DataSet.h"
#include "model/scene/database/DataSetView.h"
#include "model/scene/database/Database.h"
#include "model/scene/parts/Part.h"
#include "platform/win/window/Input.h"
#include "platform/win/window/Prompter.h"
#include "tools/creation/CreatePartShapes.h"

// Last: Xlib's macros would rename the program's own names.
#include "platform/tests/x11/XServer.h"

#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

using app_screen::AppScreenHarness;

using app_screen::UndoSteps;
namespace {

CorvanCore::Database* TheDatabase()
{
    CorvanCore::Application* application = CorvanCore::Application::Instance();
    return application ? application->GetDatabase() : nullptr;
}

std::vector<CorvanCore::Part*> ActiveParts()
{
    std::vector<CorvanCore::Part*> parts;
    if (CorvanCore::Database* db = TheDatabase())
        for (CorvanCore::IDataItem* item : db->GetActiveDataSet()->GetItems())
            if (auto* part = dynamic_cast<CorvanCore::Part*>(item))
                parts.push_back(part);
    return parts;
}

size_t LabelsOn(CorvanCore::Part* part)
{
    const HvnAM::Labels* labels = part ? LabelPlanning::GetMeshLabels(part->GetStl()) : nullptr;
    return labels ? labels->labels.size() : 0;
}

HvnAM::Label* OnlyLabel(CorvanCore::Part* part)
{
    HvnAM::Labels* labels = part ? LabelPlanning::GetMeshLabels(part->GetStl()) : nullptr;
    return labels && labels->labels.size() == 1 ? labels->labels[0].get() : nullptr;
}

std::wstring FieldText(HWND field)
{
    wchar_t text[256] = {};
    ::GetWindowTextW(field, text, 256);
    return text;
}

// Press, move in steps and release: a drag as the hand makes it.
void Drag(POINT from, POINT to)
{
    Display* d = x11_test::Observer();
    XTestFakeMotionEvent(d, -1, from.x, from.y, CurrentTime);
    XTestFakeButtonEvent(d, 1, True, CurrentTime);
    for (int i = 1; i <= 4; ++i)
        XTestFakeMotionEvent(d, -1, from.x + (to.x - from.x) * i / 4, from.y + (to.y - from.y) * i / 4, CurrentTime);
    XTestFakeButtonEvent(d, 1, False, CurrentTime);
    XFlush(d);
}

TEST(LabelPlanningScreenTest, ARectangleDraggedOverAPartPlacesALabelWithItsOutline)
{
    std::string failure;
    AppScreenHarness* run = AppScreenHarness::Shared(&failure);
    ASSERT_NE(run, nullptr) << failure;
    AppScreenHarness& harness = *run;
    HWND frame = harness.FrameWindow();
    ASSERT_NE(frame, nullptr);
    AppScreenHarness::FocusOnScreen(frame);

    constexpr UINT kFitView = 32813, kLabelPlanning = 32829, kUndo = 57643, kStartView = 32792;
    const COLORREF kSelectedOutline = RGB(171, 66, 171);
    const COLORREF kPreviewColour = RGB(51, 115, 217);
    CorvanCore::Part* plate = nullptr;
    RECT view{};
    size_t steps = 0;
    HWND textField = nullptr, heightField = nullptr;
    RECT dialogRect{};
    std::wstring original;
    int before = 0, after = 0, previewPixels = 0, outlineNow = 0;
    bool previewBuilt = false;
    const auto purple = [&] { return AppScreenHarness::CountPixels(view, kSelectedOutline, 40); };
    bool finished = false;
    const size_t undoFloor = UndoSteps();
    // A stuck step leaves its label, the label window and the mode behind; the cases after
    // this one share the run, so they are taken back here whatever happened.
    struct Restore {
        std::function<void()> undo;
        ~Restore() { undo(); }
    } restore{[&] {
        if (finished)
            return;
        if (CDlgQuenlyLabelPlanning* dialog = CDlgQuenlyLabelPlanning::GetInstance(); dialog && dialog->m_hWnd)
            dialog->OnCancel();
        while (UndoSteps() > undoFloor) {
            const size_t now = UndoSteps();
            ::PostMessageW(frame, WM_COMMAND, kUndo, 0);
            if (!harness.PumpUntil([&] { return UndoSteps() < now; }, 10))
                break;
        }
        if (CorvanCore::IMouseManager::GetInstance()->IsModeActive(63))
            CorvanCore::IMouseManager::GetInstance()->PopMode(true);
        for (CorvanCore::Part* part : ActiveParts())
            if (part->GetName() == L"plate")
                TheDatabase()->RemoveItem(part, false);
        ::PostMessageW(frame, WM_COMMAND, kFitView, 0);
        harness.Settle();
    }};
    const std::string stuck = harness.Run({
        {"the program ready", [] { return !ActiveParts().empty(); },
         [&] {
             for (CorvanCore::Part* part : ActiveParts())
                 part->SetSelected(false);
             // A wide thin plate beside the parts already there, 2 mm thick about z = 0.
             CreatePart::Parameters box;
             box.type = 0;
             box.values[0] = box.values[1] = 60;
             box.values[2] = 2;
             box.centre[0] = 150;
             plate = new CorvanCore::Part(CreatePart::BuildBody(box, 10000.0).release());
             plate->SetName(L"plate");
             TheDatabase()->MoveItemToDataSet(TheDatabase()->GetActiveDataSet(), plate, false);
             plate->SetSelected(true);
             // Seen from above at a slant, as the program starts: an earlier case may have
             // left the view looking at the plate's edge.
             ::PostMessageW(frame, WM_COMMAND, kStartView, 0);
             ::PostMessageW(frame, WM_COMMAND, kFitView, 0);
         }},
        {"the plate in the view",
         [&] {
             CView* active = harness.Frame()->GetActiveView();
             return active && active->m_hWnd && ActiveParts().back() == plate;
         },
         [&] {
             view = AppScreenHarness::ScreenRect(harness.Frame()->GetActiveView()->m_hWnd);
             // The program reports the new part at its next quiet moment, which ends the mouse
             // modes: a person picks the command after that moment, never before it.
             harness.Settle();
             ::PostMessageW(frame, WM_COMMAND, kLabelPlanning, 0);
         }},
        {"the label planning mode",
         [] { return CorvanCore::IMouseManager::GetInstance()->IsModeActive(63); },
         [&] {
             before = purple();
             steps = UndoSteps();
             // The middle of the plate's top face on the screen.
             CView* active = harness.Frame()->GetActiveView();
             auto* sceneView = dynamic_cast<CorvanCore::DataSetView*>(active);
             ASSERT_NE(sceneView, nullptr);
             MMPoint3d<double> at;
             sceneView->GetViewTransformation().Transform(at, MMPoint3d<double>(1'500'000, 0, 10'000), false);
             POINT centre{LONG(at.x), LONG(at.y)};
             ::ClientToScreen(active->m_hWnd, &centre);
             Drag(POINT{centre.x - 30, centre.y - 12}, POINT{centre.x + 30, centre.y + 12});
         }},
        {"one label placed as one undo step, its outline purple on the plate",
         [&] {
             after = purple();
             if (CDlgQuenlyLabelPlanning* d = CDlgQuenlyLabelPlanning::GetInstance(); d && d->m_hWnd)
                 dialogRect = AppScreenHarness::ScreenRect(d->m_hWnd);
             return LabelsOn(plate) == 1 && UndoSteps() == steps + 1 && after > before + 20;
         },
         [&] {
             EXPECT_EQ(GetGlobalOperationManager()->GetUndoList().back()->GetOperation()->GetKind(), 1067);
             LabelPlanning::LabelPlanningManager* manager = LabelPlanning::LabelPlanningManager::Get();
             ASSERT_NE(manager, nullptr);
             EXPECT_EQ(manager->GetSelectedLabels().size(), 1u);
         }},
        {"the label window over the new label",
         [] {
             CDlgQuenlyLabelPlanning* dialog = CDlgQuenlyLabelPlanning::GetInstance();
             return dialog && dialog->m_hWnd && ::IsWindowVisible(dialog->m_hWnd) &&
                    AppScreenHarness::Mapped(dialog->m_hWnd);
         },
         [&] {
             CDlgQuenlyLabelPlanning* dialog = CDlgQuenlyLabelPlanning::GetInstance();
             textField = dialog->GetDlgItem(int(CDlgQuenlyLabelPlanning::kText))->m_hWnd;
             original = OnlyLabel(plate)->GetParameters().templateText;
             AppScreenHarness::FocusOnScreen(dialog->m_hWnd);
             AppScreenHarness::Click(app_screen::Centre(AppScreenHarness::ScreenRect(textField)));
         }},
        {"the text field focused", [&] { return ::GetFocus() == textField; },
         [&] {
             AppScreenHarness::Key(XK_End);
             for (unsigned long key : {XK_a, XK_b, XK_7})
                 AppScreenHarness::Key(key);
         }},
        // The default height (0.8 mm) gives a few pixels of text at the zoom an earlier case
        // may leave; 5 mm shows in any view.
        {"the text typed", [&] { return FieldText(textField) == original + L"ab7"; },
         [&] {
             CDlgQuenlyLabelPlanning* dialog = CDlgQuenlyLabelPlanning::GetInstance();
             heightField = dialog->GetDlgItem(int(CDlgQuenlyLabelPlanning::kHeight))->m_hWnd;
             AppScreenHarness::Click(app_screen::Centre(AppScreenHarness::ScreenRect(heightField)));
         }},
        {"the height field focused", [&] { return ::GetFocus() == heightField; },
         [&] {
             AppScreenHarness::Key(XK_Home);
             AppScreenHarness::Key(XK_End, {XK_Shift_L});
             AppScreenHarness::Key(XK_5);
         }},
        {"the height typed", [&] { return FieldText(heightField) == L"5"; }, [] {}},
        {"the typed text previewed on the plate",
         [&] {
             LabelPlanning::LabelPlanningManager* manager = LabelPlanning::LabelPlanningManager::Get();
             // The label's own text is previewed from the start: wait for the typed values.
             const MStlTextureOperatorCreateLabelStl* shown =
                 manager && OnlyLabel(plate) ? manager->FindPreviewSettings(OnlyLabel(plate)) : nullptr;
             previewBuilt = shown && manager->FindPreview(OnlyLabel(plate)) && shown->text == original + L"ab7" &&
                            shown->size > OnlyLabel(plate)->GetParameters().height;
             previewPixels = AppScreenHarness::CountPixels(view, kPreviewColour, 40);
             outlineNow = purple();
             return previewBuilt && previewPixels > 20;
         },
         [&] {
             CDlgQuenlyLabelPlanning* dialog = CDlgQuenlyLabelPlanning::GetInstance();
             AppScreenHarness::Click(app_screen::Centre(AppScreenHarness::ScreenRect(dialog->GetDlgItem(IDOK)->m_hWnd)));
         }},
        {"the label carries the text as a second undo step, the window gone",
         [&] {
             return !CDlgQuenlyLabelPlanning::GetInstance() && OnlyLabel(plate) &&
                    OnlyLabel(plate)->GetParameters().templateText == original + L"ab7" && UndoSteps() == steps + 2;
         },
         [&] {
             EXPECT_EQ(app_screen::LastKind(), 1067);
             ::PostMessageW(frame, WM_COMMAND, kUndo, 0);
         }},
        {"the text taken back", [&] { return UndoSteps() == steps + 1; },
         [&] {
             EXPECT_EQ(OnlyLabel(ActiveParts().back())->GetParameters().templateText, original);
             ::PostMessageW(frame, WM_COMMAND, kUndo, 0);
         }},
        {"the label gone again", [&] { return UndoSteps() == steps && LabelsOn(ActiveParts().back()) == 0; },
         [&] {
             // The run goes on for the other screen tests without the plate.
             CorvanCore::IMouseManager::GetInstance()->PopMode(true);
             for (CorvanCore::Part* part : ActiveParts())
                 if (part->GetName() == L"plate")
                     TheDatabase()->RemoveItem(part, false);
             ::PostMessageW(frame, WM_COMMAND, kFitView, 0);
             finished = true;
         }},
    });
    std::string asked;
    for (const hvn::win::Prompt& p : hvn::win::Prompter::Log())
        for (wchar_t c : p.text)
            asked += char(c);
    EXPECT_TRUE(stuck.empty()) << stuck << " (purple pixels " << before << " before, " << after << " after; "
                               << UndoSteps() - steps << " new steps; preview " << (previewBuilt ? "built" : "not built")
                               << ", " << previewPixels << " preview pixels, " << outlineNow << " purple; view "
                               << view.left << "," << view.top << "-" << view.right << "," << view.bottom << ", label window " << dialogRect.left << "," << dialogRect.top << "-"
                               << dialogRect.right << "," << dialogRect.bottom << "; asked: " << asked << ")";
}

} // namespace
