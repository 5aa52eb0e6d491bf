// The texture dialog as a person reaches it: the textures page (of the annotation sheet, 38585) lists the texture of
// the one selected part; its row clicked and Edit clicked map the texture dialog, whose size
// field reads the texture's size; 200 typed into it scales the texture at once, Apply makes
// one step of kind 1050 and Undo takes the texture back to its size before. The page's 3D
// check gives the texture its 3D record, and the texture dialog's "3D..." (in its projection
// group, opened by the group's fold button) edits its values;
// a right click on the part in the page's Mark mode opens its texture in the dialog. The
// page's New opens the picture dialog, whose ticked preview shows the picture chosen.
#include <gtest/gtest.h>
#include <X11/keysym.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cwchar>
#include <filesystem>
#include <string>
#include <vector>

#include "AppScreenHarness.h"
#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/textures/MStlTexture.h"
#include "kernel/mesh/textures/MStlTextureFactory.h"
#include "model/operations/parts/PartCollection.h"
#include "model/projectmodel/assembly/SurfaceTexture.h"
#include "model/scene/core/Application.h"
#include "model/scene/core/IPreferences.h"
#include "model/scene/database/DataSet.h"
#include "model/scene/database/DataSetView.h"
#include "model/scene/database/Database.h"
#include "model/scene/items/ItemInterfaces.h"
#include "model/scene/parts/Part.h"
#include "model/scene/parts/StlMarking.h"
#include "platform/tests/PictureWriters.h"
#include "platform/win/controls/CommCtrl.h"
#include "platform/win/dialogs/Dialog.h"
#include "platform/win/system/Clock.h"
#include "platform/win/window/Input.h"
#include "platform/win/window/Window.h"
#include "tools/advanced/textures/TextureDialog.h"
#include "tools/advanced/textures/TextureEditController.h"
#include "ui/controlkit/dialogs/CDropContainer.h"
#include "ui/mainframe/windows/ToolSheetManager.h"
#include "ui/mouse/DlgOpenImage.h"
#include "ui/mouse/MouseManager.h"
#include "ui/toolpages/smallpages/ToolPageTextures.h"

using app_screen::AppScreenHarness;
using app_screen::Centre;
using app_screen::LastKind;
using app_screen::UndoSteps;

namespace {

using Textures::CDlgTexture;
using Textures::CToolPageTextures;
using Textures::TextureEditController;

// The buffer starts zeroed, so a window without text gives an empty string; a longer text is cut
// to the 127 characters that fit before the closing null.
std::wstring TextOf(HWND window)
{
    wchar_t text[128] = {};
    ::GetWindowTextW(window, text, 128);
    return text;
}

// The scale of the part's first texture, 0 without one.
float FirstScaleU(CorvanCore::Part* part)
{
    // No part and a part without a mesh both end as 0. The waits below look for 1 and 0.5, so a 0
    // holds a step back instead of passing for a scale.
    MStlBase* mesh = part ? part->GetStl() : nullptr;
    if (!mesh)
        return 0;
    // Null entries and textures that cover no triangle are passed over; the first one that lies on
    // the part answers, whatever follows it in the factory's list.
    for (MStlTexture* texture : mesh->GetTextureFactory().GetTextures())
        if (texture && texture->GetTriangleCount() > 0)
            return Textures::ReadTextureParameters(texture, Textures::kParamScaleU).scaleU;
    return 0;
}

// The run goes on for other screen tests: what a test textured is undone again, or the part
// would stay a textured assembly that tools for plain parts ask to convert first.
class TexturesScreenTest : public app_screen::SharedRunTest {
protected:
    void SetUp() override
    {
        // The base class sets the run up first; the undo count read after it is the mark that
        // TearDown goes back to.
        app_screen::SharedRunTest::SetUp();
        start = UndoSteps();
    }
    void TearDown() override
    {
        // The undoing runs through the harness and its frame, so it comes before the base class's
        // own teardown.
        UndoTheCasesSteps();
        app_screen::SharedRunTest::TearDown();
    }
    void UndoTheCasesSteps()
    {
        // Without a running program nothing can be undone. A count at or below the mark has to
        // leave here too: the subtraction further down is unsigned and would wrap to a huge number
        // of undos.
        if (!harness || !harness->Running() || UndoSteps() <= start)
            return;
        // A step is a name, a condition looked at again and again, and an action done once the
        // condition holds. Run gives back the name of the step it could not get past, or an empty
        // string when all went through.
        const std::string stuck = harness->Run({
            {"the test's steps on the undo list",
             [] { return true; },
             [this] {
                 // The number is taken once, before the first post: posted commands are handled
                 // later, so the undo count does not fall while this loop runs. With a mark of 3
                 // and a count of 5 it posts two undos.
                 for (size_t n = UndoSteps() - start; n > 0; --n)
                     ::PostMessageW(frame, WM_COMMAND, 57643, 0); // Edit.Undo
             }},
            {"the test's steps undone", [this] { return UndoSteps() == start; }, {}},
        });
        EXPECT_TRUE(stuck.empty()) << stuck;
    }
    size_t start = 0;
};

// One part selected with all its triangles marked, the annotation sheet's textures page
// shown, its controller on the part, and (the software renderer offers no textures) another
// renderer set.
std::vector<app_screen::Step> MarkedPartOnThePageSteps(AppScreenHarness* harness, HWND frame, CorvanCore::Part*& part)
{
    // The steps refer to the caller's `part`, which must outlive the run and stays null until the
    // first action fills it. The last action sets the renderer type and nothing here puts it back:
    // each test reads the old value before it runs the steps and writes it again afterwards.
    return {
        {"a part loaded",
         [] {
             // The condition asks for at least one part because the action takes the last of the
             // collected parts without looking whether there is one.
             CorvanCore::Application* application = CorvanCore::Application::Instance();
             return application && CorvanCore::DataSet::CountParts(application->GetDatabase()->GetActiveDataSet(),
                                                                   false) > 0;
         },
         [&part, frame, harness] {
             // All parts are deselected before this one is selected, so that the page has a single
             // part to list. Marking every triangle gives the texture made later its place, and it
             // is also what the tests that open the picture dialog start from.
             std::vector<CorvanCore::Part*> parts;
             CorvanCore::CollectPartsOfDataSet(parts,
                                               CorvanCore::Application::Instance()->GetDatabase()->GetActiveDataSet());
             part = parts.back();
             CorvanCore::Database::DeselectAllActiveParts();
             part->SetSelected(true);
             part->GetStl()->ForEachTriangle([&](MStlTriangle* t) { part->GetMarking()->Mark(t); });
             // The sheet's command toggles: a page an earlier case of the run left in sight
             // would go, so it is chosen only for a page out of sight, and at once, before the
             // next step brings the page forward.
             CToolSheetManager* sheets = harness->Frame()->GetToolSheetManager();
             const CDockToolPage* page = sheets->CreateToolPageByName(CToolPageTextures::kToolSheetId, true);
             if (!page || !sheets->IsInSight(page))
                 ::SendMessageW(frame, WM_COMMAND, 38585, 0); // View.Toolsheet.Annotation
         }},
        {"the annotation sheet made with its textures page",
         [harness] {
             CToolSheetManager* sheets = harness->Frame()->GetToolSheetManager();
             return sheets && sheets->CreateToolPageByName(CToolPageTextures::kToolSheetId, true);
         },
         [harness] {
             harness->Frame()->GetToolSheetManager()->ActivateToolPageByName(CToolPageTextures::kToolSheetId);
         }},
        {"the textures page's controller on the selected part",
         [&part] {
             // The selection reaches the controller some time after SetSelected, so it is waited
             // for rather than assumed. The texture is made through this controller and would
             // otherwise have no part, or the wrong one, under it.
             return TextureEditController::Current() && TextureEditController::Current()->GetTargetPart() == part;
         },
         [] { CorvanCore::IPreferences::GetInstance()->SetValue(L"Visualisation/Renderer", L"type", int32_t(0)); }},
    };
}

// The first steps of every textures test: those above, then a texture made from the picture
// on the marks and committed.
std::vector<app_screen::Step> TexturedPartSteps(AppScreenHarness* harness, HWND frame, CorvanCore::Part*& part,
                                                const std::wstring& picture, MStlTexture*& made)
{
    std::vector<app_screen::Step> steps = MarkedPartOnThePageSteps(harness, frame, part);
    // The path is copied into the step, since the argument may be a temporary that is gone when
    // the step runs. `part` and `made` are taken by reference because the test reads what the
    // steps put there.
    steps.push_back({"the texture made", [] { return true; }, [&part, &made, picture] {
                         TextureEditController* controller = TextureEditController::Current();
                         // The picture the page's New would choose in its file dialog.
                         made = controller->CreateTextureFromFile(picture);
                         // A failed assertion leaves just this lambda: the commit and the
                         // unmarking are skipped, and the test's own body goes on.
                         ASSERT_NE(made, nullptr);
                         controller->CommitEdit(false);
                         // The marks did their work: a marking notice still on its way would end
                         // the edit the test opens next, as it would for a person who kept them.
                         part->GetMarking()->UnmarkAll();
                     }});
    return steps;
}

// The size field shows 100 divided by the scale. A new texture has scale 1 and reads 100.0000; 200
// typed gives 100 / 200 = 0.5, which is the scale waited for before and after Apply, and Undo has
// to bring back 1.
TEST_F(TexturesScreenTest, EditFromThePageScalesTheTextureApplyIsOneStepUndoTakesItBack)
{
    const wchar_t* const kRenderer = L"Visualisation/Renderer";
    // Read before any step runs, because the steps set the type to 0; a preference that was not
    // there counts as 0.
    const int32_t renderer = CorvanCore::GetPreference<int32_t>(kRenderer, L"type", 0);
    // A plain grey picture of 8 by 8, hence 64 pixel values. The file object lives to the end of
    // the test, as the picture is read only when the step that makes the texture runs.
    picture_test::TempFile picture{picture_test::EncodeBmp(8, 8, std::vector<uint32_t>(64, 0xFF808080), false), ".bmp"};
    CorvanCore::Part* part = nullptr;
    HWND list = nullptr, dialog = nullptr, size = nullptr;
    // These locals are shared by the steps: one step's condition or action fills them and later
    // ones read them. They are captured by reference, which holds because the whole run ends
    // inside this function.
    unsigned long long clickedAt = 0;
    size_t before = 0;
    const auto controller = [] { return TextureEditController::Current(); };
    MStlTexture* made = nullptr;
    std::vector<app_screen::Step> steps = TexturedPartSteps(harness, frame, part, picture.WidePath(), made);
    steps.insert(steps.end(), {
        {"the page lists the texture",
         [&] {
             // The list is looked up anew at each look, since the page or its window may not be
             // there yet; the steps after this one use the handle found last. Exactly one row is
             // asked for, so the part must carry no other texture here.
             CToolSheetManager* sheets = harness->Frame()->GetToolSheetManager();
             CDockToolPage* page = sheets ? sheets->CreateToolPageByName(CToolPageTextures::kToolSheetId, true) : nullptr;
             list = page && page->m_hWnd ? ::GetDlgItem(page->m_hWnd, int(CToolPageTextures::kList)) : nullptr;
             return list && ::IsWindowVisible(list) && ::SendMessageW(list, LVM_GETITEMCOUNT, 0, 0) == 1;
         },
         [&] {
             // The message reads its request from the rectangle it fills: `top` carries the column
             // and `left` the kind of bounds, with the row in the first parameter. The answer is
             // relative to the list, so it is turned into screen coordinates before the click.
             RECT r{};
             r.top = CToolPageTextures::kNumberColumn;
             r.left = LVIR_BOUNDS;
             ::SendMessageW(list, LVM_GETSUBITEMRECT, 0, LPARAM(&r));
             POINT p{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
             ::ClientToScreen(list, &p);
             AppScreenHarness::Click(p);
         }},
        {"the row selected, Edit enabled",
         [&] { return ::IsWindowEnabled(::GetDlgItem(::GetParent(list), int(CToolPageTextures::kEdit))) != FALSE; },
         [&] {
             AppScreenHarness::Click(
                 Centre(AppScreenHarness::ScreenRect(::GetDlgItem(::GetParent(list), int(CToolPageTextures::kEdit)))));
         }},
        {"the texture dialog on the screen",
         [&] {
             // Both things are waited for: the window on the screen and the controller in its
             // editing state. The window alone would not show that an edit is open on the texture.
             dialog = controller()->GetDialog() ? controller()->GetDialog()->m_hWnd : nullptr;
             return dialog && AppScreenHarness::Mapped(dialog) &&
                    controller()->GetEditState() == TextureEditController::kEditing;
         },
         [&] {
             size = ::GetDlgItem(dialog, int(CDlgTexture::kSizeU));
             EXPECT_EQ(TextOf(size), L"100.0000") << "the texture's size";
             EXPECT_NEAR(FirstScaleU(part), 1, 1e-6);
             AppScreenHarness::Click(Centre(AppScreenHarness::ScreenRect(size)));
             // The time of the click starts the waiting time of the next step, which clicks again
             // if the focus has not come.
             clickedAt = GetTickCount64();
         }},
        {"the size field has the focus",
         [&] {
             if (::GetFocus() == size)
                 return true;
             // On a loaded machine the click can reach the dialog before it takes input: a
             // person would click again.
             if (GetTickCount64() - clickedAt > 2000) {
                 // Each new click restarts the clock, so the tries lie more than two seconds
                 // apart. After a click at 5000 ms a look at 6900 does nothing, and one at 7001
                 // clicks again.
                 AppScreenHarness::Click(Centre(AppScreenHarness::ScreenRect(size)));
                 clickedAt = GetTickCount64();
             }
             return false;
         },
         [&] {
             // Home and then Shift+End select the whole old text, so the digits replace it;
             // without them 200 would be put into the 100.0000 that stands there. Tab leaves the
             // field, and with that the new size takes effect.
             AppScreenHarness::Key(XK_Home);
             AppScreenHarness::Key(XK_End, {XK_Shift_L});
             AppScreenHarness::Key(XK_2);
             AppScreenHarness::Key(XK_0);
             AppScreenHarness::Key(XK_0);
             AppScreenHarness::Key(XK_Tab);
         }},
        {"the texture scaled as the field was left", [&] { return std::abs(FirstScaleU(part) - 0.5f) < 1e-5f; },
         [&] {
             // Counted after the scaling has shown and right before Apply, so the one step waited
             // for next belongs to Apply and not to the typing.
             before = UndoSteps();
             AppScreenHarness::Click(Centre(AppScreenHarness::ScreenRect(::GetDlgItem(dialog, int(CDlgTexture::kApply)))));
         }},
        {"one step of the edit", [&] { return UndoSteps() == before + 1; },
         [&] {
             EXPECT_EQ(LastKind(), TextureEditController::kCommitKind);
             EXPECT_NEAR(FirstScaleU(part), 0.5f, 1e-5f);
             ::PostMessageW(frame, WM_COMMAND, 57643, 0); // Edit.Undo
         }},
        {"the edit undone", [&] { return UndoSteps() == before && std::abs(FirstScaleU(part) - 1) < 1e-5f; },
         [&] {
             // The undo may have hidden the dialog already; Cancel is clicked only while it is in
             // sight. The last step's condition is the same either way.
             if (::IsWindowVisible(dialog))
                 AppScreenHarness::Click(Centre(AppScreenHarness::ScreenRect(::GetDlgItem(dialog, IDCANCEL))));
         }},
        {"the dialog hidden, no edit open",
         [&] { return !::IsWindowVisible(dialog) && controller()->GetEditState() == TextureEditController::kIdle; }, {}},
    });
    const std::string stuck = harness->Run(steps);
    // Put back before the result is checked and whether or not the run got stuck, so that the
    // tests after this one find the renderer they had.
    CorvanCore::IPreferences::GetInstance()->SetValue(kRenderer, L"type", renderer);
    EXPECT_TRUE(stuck.empty()) << stuck;
}

// Another page in sight sets its boxes and bar buttons at every idle pass; the textures page
// still follows the selection, which the program announces at the end of such a pass.
TEST_F(TexturesScreenTest, ThePageFollowsTheSelectionWithTheAssembliesAndOverlapPagesInSight)
{
    const wchar_t* const kRenderer = L"Visualisation/Renderer";
    const int32_t renderer = CorvanCore::GetPreference<int32_t>(kRenderer, L"type", 0);
    CToolSheetManager* sheets = harness->Frame()->GetToolSheetManager();
    // The two pages by the names the sheet manager knows them by, each with the command that shows
    // or hides its sheet.
    const struct {
        const wchar_t* name;
        UINT command;
    } others[] = {{L"View.Toolsheet.Part.Assemblies", 38307}, {L"View.Toolsheet.Fix.Overlaps", 38273}};
    // The commands of the pages this test brought into sight itself. Just these are sent again at
    // the end, so a page that was in sight before stays there.
    std::vector<UINT> shownHere;
    // The sheet manager's word alone is not enough: the page must also have a window, and that
    // window must be visible.
    const auto inSight = [sheets](const wchar_t* name) {
        const CDockToolPage* page = sheets->CreateToolPageByName(name, true);
        return page && sheets->IsInSight(page) && page->m_hWnd && ::IsWindowVisible(page->m_hWnd);
    };
    CorvanCore::Part* part = nullptr;
    std::vector<app_screen::Step> steps;
    for (const auto& other : others)
        steps.push_back({"the other page asked for", [] { return true; }, [&, other] {
                             // The command toggles, so it is sent only for a page out of sight;
                             // sent for one in sight, it would hide the very page the test needs.
                             if (!inSight(other.name)) {
                                 ::SendMessageW(frame, WM_COMMAND, other.command, 0);
                                 shownHere.push_back(other.command);
                             }
                         }});
    // These steps come after the other pages were asked for, so the controller has to find its
    // part with those pages already in sight.
    const std::vector<app_screen::Step> page = MarkedPartOnThePageSteps(harness, frame, part);
    steps.insert(steps.end(), page.begin(), page.end());
    steps.insert(steps.end(), {
        {"the other pages in sight beside the textures page",
         [&] {
             return std::all_of(std::begin(others), std::end(others), [&](const auto& o) { return inSight(o.name); });
         },
         [&] {
             part->GetMarking()->UnmarkAll();
             // The earlier steps left the controller on this part, so waiting for the part alone
             // would hold at once and show nothing. It is deselected first, the controller is
             // waited for until it has no target, and only then is the part selected again.
             CorvanCore::Database::DeselectAllActiveParts();
         }},
        {"the controller left the part as it was deselected",
         [] { return TextureEditController::Current() && !TextureEditController::Current()->GetTargetPart(); },
         [&] { part->SetSelected(true); }},
        {"the controller on the part selected again",
         [&] { return TextureEditController::Current()->GetTargetPart() == part; }, {}},
    });
    const std::string stuck = harness->Run(steps);
    // The same toggling commands hide again what this test showed, also after a run that got stuck
    // on the way.
    for (UINT command : shownHere)
        ::SendMessageW(frame, WM_COMMAND, command, 0);
    CorvanCore::IPreferences::GetInstance()->SetValue(kRenderer, L"type", renderer);
    EXPECT_TRUE(stuck.empty()) << stuck;
}

// A point on the part on the screen: its box's middle, a little down and right, since in the
// standard view a box's middle falls on the corner where three faces meet.
POINT OnThePart(AppScreenHarness* harness, CorvanCore::Part* part)
{
    // Needs an active view that is a data set view, as its transformation is what leads from the
    // part's coordinates to the view's pixels.
    auto* view = dynamic_cast<CorvanCore::DataSetView*>(harness->Frame()->GetActiveView());
    CorvanCore::IntegerBox box;
    // The box holds its limits in pairs, for x, y and z in turn. Halving with 2.0 keeps the
    // fraction: limits of 0 and 5 give 2.5, not 2.
    static_cast<CorvanCore::IBoundingBox*>(part)->GetBoundingBox(box, false, MMTransformMatrix());
    MMPoint3d<double> at;
    view->GetViewTransformation().Transform(
        at, MMPoint3d<double>((box.v[0] + box.v[1]) / 2.0, (box.v[2] + box.v[3]) / 2.0, (box.v[4] + box.v[5]) / 2.0),
        false);
    // Rounded to whole pixels first, then moved: a middle at 300.4, 200.6 becomes 306, 215. These
    // are the view's own coordinates, so they are turned into screen coordinates before use.
    POINT point{LONG(std::lround(at.x)) + 6, LONG(std::lround(at.y)) + 14};
    ::ClientToScreen(harness->Frame()->GetActiveView()->m_hWnd, &point);
    return point;
}

MMouseManager* Mouse() { return MMouseManager::GetInstance(); }

RECT CellRect(HWND list, int row, int column)
{
    // The same request as in the first test, for a given row, with the column in `top`. Both
    // corners are converted, so the result is in screen coordinates and its centre can be clicked
    // directly.
    RECT r{};
    r.top = column;
    r.left = LVIR_BOUNDS;
    ::SendMessageW(list, LVM_GETSUBITEMRECT, WPARAM(row), LPARAM(&r));
    POINT a{r.left, r.top}, b{r.right, r.bottom};
    ::ClientToScreen(list, &a);
    ::ClientToScreen(list, &b);
    return RECT{a.x, a.y, b.x, b.y};
}

// The 3D check on the page makes the record, the properties dialog changes one of its values, and
// a right click in Mark mode opens a texture from the view. The check and the new value are each
// one undo step, with kinds of their own, and the record has to outlast the Cancel of the texture
// dialog.
TEST_F(TexturesScreenTest, ThePagesThreeDCheckAddsARecordWhoseValuesTheDialogEdits)
{
    const wchar_t* const kRenderer = L"Visualisation/Renderer";
    const int32_t renderer = CorvanCore::GetPreference<int32_t>(kRenderer, L"type", 0);
    picture_test::TempFile picture{picture_test::EncodeBmp(8, 8, std::vector<uint32_t>(64, 0xFF404040), false), ".bmp"};
    CorvanCore::Part* part = nullptr;
    HWND list = nullptr, dialog = nullptr, properties = nullptr, field = nullptr;
    unsigned long long clickedAt = 0;
    size_t before = 0;
    const auto controller = [] { return TextureEditController::Current(); };
    MStlTexture* made = nullptr;
    std::vector<CorvanCore::Part*> hidden;
    int row = -1;
    // Asked from the controller at every use instead of being kept: there is no record until the
    // check has made one, and the value read after the edit must be the present one. It is null
    // without a controller too.
    const auto record = [&]() -> const HvnAM::SurfaceTexture* {
        return controller() ? controller()->Find3DTexture(made) : nullptr;
    };
    std::vector<app_screen::Step> steps = TexturedPartSteps(harness, frame, part, picture.WidePath(), made);
    steps.push_back({"the new texture's row found", [&] { return made != nullptr; },
                     [&] {
                         // Earlier tests of the run may have left textures of their own on the part.
                         const std::vector<MStlTexture*> listed = controller()->GetTextures();
                         // The place in the controller's list is used as the row on the page, so
                         // the two must keep the same order. With two older textures before it the
                         // new one gets row 2.
                         row = int(std::find(listed.begin(), listed.end(), made) - listed.begin());
                     }});
    steps.insert(steps.end(), {
        {"the page lists the new texture without a 3D record",
         [&] {
             CToolSheetManager* sheets = harness->Frame()->GetToolSheetManager();
             CDockToolPage* page = sheets ? sheets->CreateToolPageByName(CToolPageTextures::kToolSheetId, true) : nullptr;
             list = page && page->m_hWnd ? ::GetDlgItem(page->m_hWnd, int(CToolPageTextures::kList)) : nullptr;
             // The rows are compared with the controller's textures, not with 1 as in the first
             // test, because older textures may be listed too. No record yet means that the click
             // to come switches the check on and not off.
             return list && ::IsWindowVisible(list) &&
                    ::SendMessageW(list, LVM_GETITEMCOUNT, 0, 0) == LRESULT(controller()->GetTextures().size()) &&
                    row >= 0 && !record();
         },
         [&] {
             before = UndoSteps();
             AppScreenHarness::Click(Centre(CellRect(list, row, CToolPageTextures::k3DColumn)));
         }},
        {"the 3D check made the record as one step", [&] { return record() && UndoSteps() == before + 1; },
         [&] {
             EXPECT_EQ(LastKind(), TextureEditController::kAdd3DKind);
             // The record counts in ten-thousandths of a millimetre: 2000 is 0.2 mm, which the
             // dialog later shows as 0.200, and the 0.5 typed there becomes 5000.
             EXPECT_EQ(record()->parameters->dispBlack, 2000) << "0.2 mm";
             // A click on the number column selects the row and leaves the 3D check alone; a
             // second click on the 3D column would work on the check again.
             AppScreenHarness::Click(Centre(CellRect(list, row, CToolPageTextures::kNumberColumn)));
         }},
        {"the row selected, Edit enabled",
         [&] { return ::IsWindowEnabled(::GetDlgItem(::GetParent(list), int(CToolPageTextures::kEdit))) != FALSE; },
         [&] {
             AppScreenHarness::Click(
                 Centre(AppScreenHarness::ScreenRect(::GetDlgItem(::GetParent(list), int(CToolPageTextures::kEdit)))));
         }},
        {"the texture dialog with 3D... enabled",
         [&] {
             dialog = controller()->GetDialog() ? controller()->GetDialog()->m_hWnd : nullptr;
             // The button is asked whether it is enabled, not whether it is visible: it lies in a
             // group that may still be folded, which the action then opens.
             return dialog && AppScreenHarness::Mapped(dialog) &&
                    controller()->GetEditState() == TextureEditController::kEditing &&
                    ::IsWindowEnabled(::GetDlgItem(dialog, int(CDlgTexture::k3D)));
         },
         [&] {
             // The projection's group starts folded (and stays as it was left for the rest of
             // the run): its button opens it, as a person would.
             if (::IsWindowVisible(::GetDlgItem(dialog, int(CDlgTexture::k3D))))
                 return;
             // The fold button is a child of the group and not of the dialog, so it is looked up
             // in two stages.
             const HWND group = ::GetDlgItem(dialog, int(CDlgTexture::kProjectionGroup));
             const HWND fold = group ? ::GetDlgItem(group, int(CDropContainer::kButtonId)) : nullptr;
             ASSERT_NE(fold, nullptr);
             AppScreenHarness::Click(Centre(AppScreenHarness::ScreenRect(fold)));
         }},
        {"the projection group open with 3D... shown",
         [&] { return ::IsWindowVisible(::GetDlgItem(dialog, int(CDlgTexture::k3D))) != FALSE; },
         [&] { AppScreenHarness::Click(Centre(AppScreenHarness::ScreenRect(::GetDlgItem(dialog, int(CDlgTexture::k3D))))); }},
        {"the 3D properties on the screen",
         [&] {
             // The controller is asked only for the texture dialog, so this window is found by its
             // title among the top-level ones, and then waited for until it is mapped.
             properties = ::FindWindowW(nullptr, L"Texture Properties");
             return properties && AppScreenHarness::Mapped(properties);
         },
         [&] {
             field = ::GetDlgItem(properties, int(Textures::CDlg3DTextureProperties::kEdits[1]));
             EXPECT_EQ(TextOf(field), L"0.200") << "the record's value in mm";
             AppScreenHarness::Click(Centre(AppScreenHarness::ScreenRect(field)));
             clickedAt = GetTickCount64();
         }},
        {"the highest offset field has the focus",
         [&] {
             if (::GetFocus() == field)
                 return true;
             // The same second try as in the first test: a click the dialog was not ready for is
             // repeated after two seconds.
             if (GetTickCount64() - clickedAt > 2000) {
                 AppScreenHarness::Click(Centre(AppScreenHarness::ScreenRect(field)));
                 clickedAt = GetTickCount64();
             }
             return false;
         },
         [&] {
             // Counted again, since the 3D check added a step of its own; the typed value and OK
             // together must add exactly one more.
             before = UndoSteps();
             AppScreenHarness::Key(XK_Home);
             AppScreenHarness::Key(XK_End, {XK_Shift_L});
             for (unsigned long key : {XK_0, XK_period, XK_5})
                 AppScreenHarness::Key(key);
             AppScreenHarness::Click(Centre(AppScreenHarness::ScreenRect(::GetDlgItem(properties, IDOK))));
         }},
        {"the new value kept as one step",
         [&] { return !::IsWindow(properties) && UndoSteps() == before + 1; },
         [&] {
             EXPECT_EQ(LastKind(), TextureEditController::kEdit3DKind);
             // The record is checked before the next line reads through it; if it is gone, the
             // rest of this action, the Cancel click included, is left out.
             ASSERT_TRUE(record());
             EXPECT_EQ(record()->parameters->dispBlack, 5000) << "0.5 mm";
             // Cancel hides the texture dialog and does not destroy it, unlike the properties
             // window, whose handle was waited for until it was no window any more. The same
             // handle therefore serves again after the right click.
             AppScreenHarness::Click(Centre(AppScreenHarness::ScreenRect(::GetDlgItem(dialog, IDCANCEL))));
         }},
        {"the dialog hidden, the record kept",
         [&] { return !::IsWindowVisible(dialog) && controller()->GetEditState() == TextureEditController::kIdle; },
         [&] {
             EXPECT_TRUE(record());
             ::PostMessageW(frame, WM_COMMAND, 32813, 0); // View.FitAll
             AppScreenHarness::Click(
                 Centre(AppScreenHarness::ScreenRect(::GetDlgItem(::GetParent(list), int(CToolPageTextures::kMark)))));
         }},
        {"the page's Mark mode on",
         [&] { return Mouse() && Mouse()->GetActiveModeIndex() == Textures::TextureController::kMarkingMode; },
         [&] {
             // Parts of earlier tests can share the cube's faces (both start at the origin):
             // which one the click meets would be a tie, so they step aside for the click.
             std::vector<CorvanCore::Part*> all;
             CorvanCore::CollectPartsOfDataSet(all,
                                               CorvanCore::Application::Instance()->GetDatabase()->GetActiveDataSet());
             for (CorvanCore::Part* other : all)
                 if (other != part && other->IsVisible()) {
                     // Only parts that were visible are hidden and remembered, so the end of the
                     // test does not show a part that was hidden before.
                     other->SetVisible(false);
                     hidden.push_back(other);
                 }
             CorvanCore::RedrawAllViews();
             // Worked out here and not earlier, because fitting the view has changed the
             // transformation that the point depends on.
             const POINT at = OnThePart(harness, part);
             AppScreenHarness::MoveTo(at);
             // Button 3 is the right one. The pointer was moved there first, so the mode has seen
             // it over the part before the press.
             AppScreenHarness::Click(at, 3);
         }},
        {"a right click on the part opened its texture in the dialog",
         [&] {
             return controller()->GetEditState() == TextureEditController::kEditing && controller()->GetCurrent() &&
                    ::IsWindowVisible(dialog);
         },
         [&] {
             // Which texture the click opened is not laid down, as the part may carry older ones.
             // The expected text therefore comes from the texture the controller now has: scale 1
             // gives 100.0000 and scale 0.5 gives 200.0000.
             const float scale =
                 Textures::ReadTextureParameters(controller()->GetCurrent(), Textures::kParamScaleU).scaleU;
             wchar_t expected[32];
             std::swprintf(expected, 32, L"%.4f", 100.0 / scale);
             EXPECT_EQ(TextOf(::GetDlgItem(dialog, int(CDlgTexture::kSizeU))), expected) << "the texture's size";
             AppScreenHarness::Click(Centre(AppScreenHarness::ScreenRect(::GetDlgItem(dialog, IDCANCEL))));
         }},
        {"the dialog hidden again",
         [&] { return !::IsWindowVisible(dialog) && controller()->GetEditState() == TextureEditController::kIdle; },
         [&] {
             // The mode is ended only if it is still the one on top; otherwise this would take
             // away some other mode.
             if (Mouse() && Mouse()->GetActiveModeIndex() == Textures::TextureController::kMarkingMode)
                 Mouse()->PopMode(true);
         }},
    });
    const std::string stuck = harness->Run(steps);
    // Done after every run, stuck or not, or the tests that follow would miss these parts.
    for (CorvanCore::Part* other : hidden)
        other->SetVisible(true);
    CorvanCore::RedrawAllViews();
    CorvanCore::IPreferences::GetInstance()->SetValue(kRenderer, L"type", renderer);
    EXPECT_TRUE(stuck.empty()) << stuck;
}

// The hook's child dialog of a file dialog on the screen: the one holding control `id`.
HWND ChildDialogHolding(HWND dialog, int id)
{
    // The search looks at the direct children of the dialog, and each is asked for its own direct
    // children. What comes back is the window that holds the control, or null when there is no
    // dialog or no such child.
    for (HWND w = dialog ? ::GetWindow(dialog, GW_CHILD) : nullptr; w; w = ::GetWindow(w, GW_HWNDNEXT))
        if (::GetDlgItem(w, id))
            return w;
    return nullptr;
}

// The page's New opens the picture dialog: its preview box ticked and a picture chosen in the
// list, the picture shows in the dialog's preview frame.
TEST_F(TexturesScreenTest, ThePictureDialogOfNewPreviewsTheChosenPicture)
{
    // A folder with a single picture in it, so that the dialog's list has one row and the first
    // row is sure to be this picture.
    const std::string pictures = harness->Folder() + "/pictures";
    std::filesystem::create_directories(pictures);
    {
        // Colour type 2 is plain RGB with three samples for a pixel, so the 16 by 8 picture takes
        // 128 times three, 384 samples. Pure red is easy to count on the screen later.
        picture_test::PngSpec red;
        red.width = 16;
        red.height = 8;
        red.colourType = 2;
        for (int i = 0; i < 16 * 8; ++i)
            red.samples.insert(red.samples.end(), {255, 0, 0});
        const std::vector<uint8_t> bytes = picture_test::EncodePng(red);
        std::FILE* f = std::fopen((pictures + "/red.png").c_str(), "wb");
        // Without the file the test ends here, before it has changed any preference. The file is
        // closed before the dialog opens, so the dialog finds it written in full.
        ASSERT_NE(f, nullptr);
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
    }
    CorvanCore::IPreferences* preferences = CorvanCore::IPreferences::GetInstance();
    // Kept so that the dialog's folder can be put back at the end; without one an empty text is
    // written.
    const std::wstring folderBefore =
        CorvanCore::GetPreference<std::wstring>(CDlgOpenImage::kChapter, CDlgOpenImage::kFolderName, L"");
    // The box has to start without its tick, whatever was remembered, since the test looks for the
    // empty box first and then ticks it. The folder set next is the one the dialog opens on.
    preferences->SetValue(CDlgOpenImage::kChapter, CDlgOpenImage::kPreviewName, CorvanCore::PreferenceValue(false));
    preferences->SetValue(CDlgOpenImage::kChapter, CDlgOpenImage::kFolderName,
                          CorvanCore::PreferenceValue(std::wstring(pictures.begin(), pictures.end())));
    CorvanCore::Part* part = nullptr;
    HWND page = nullptr, open = nullptr, own = nullptr;
    // Other dialogs may bear the title "Open" as well, so each one is tried until one has a child
    // with the preview box. Each search goes on behind the window found last. A null answer also
    // serves at the end as the sign that the dialog has closed.
    const auto dialog = [&] {
        for (HWND w = ::FindWindowExW(nullptr, nullptr, WC_DIALOG, L"Open"); w;
             w = ::FindWindowExW(nullptr, w, WC_DIALOG, L"Open"))
            if (ChildDialogHolding(w, int(CDlgOpenImage::kPreviewCheck)))
                return w;
        return HWND(nullptr);
    };
    RECT preview{};
    int red = 0;
    const int32_t renderer = CorvanCore::GetPreference<int32_t>(L"Visualisation/Renderer", L"type", 0);
    // New is reached through the same marked part as in the other tests, but no texture is made
    // here: the dialog is closed with Escape.
    std::vector<app_screen::Step> steps = MarkedPartOnThePageSteps(harness, frame, part);
    steps.insert(steps.end(), {
        {"New enabled",
         [&] {
             CToolSheetManager* sheets = harness->Frame()->GetToolSheetManager();
             CDockToolPage* shown = sheets->CreateToolPageByName(CToolPageTextures::kToolSheetId, true);
             page = shown ? shown->m_hWnd : nullptr;
             const HWND button = page ? ::GetDlgItem(page, int(CToolPageTextures::kNew)) : nullptr;
             return button && ::IsWindowVisible(button) && ::IsWindowEnabled(button);
         },
         [&] {
             AppScreenHarness::Click(
                 Centre(AppScreenHarness::ScreenRect(::GetDlgItem(page, int(CToolPageTextures::kNew)))));
         }},
        {"the picture dialog shows its preview box, not ticked",
         [&] {
             // Both handles are found anew at each look and kept for the steps after it. The row
             // count is part of the condition because the dialog can be on the screen before its
             // list is filled.
             open = dialog();
             own = open ? ChildDialogHolding(open, int(CDlgOpenImage::kPreviewCheck)) : nullptr;
             return own && AppScreenHarness::Mapped(open) &&
                    ::IsWindowVisible(::GetDlgItem(own, int(CDlgOpenImage::kPreviewCheck))) &&
                    ::SendMessageW(::GetDlgItem(open, 103), LVM_GETITEMCOUNT, 0, 0) == 1;
         },
         [&] {
             EXPECT_EQ(::IsDlgButtonChecked(own, int(CDlgOpenImage::kPreviewCheck)), UINT(BST_UNCHECKED));
             AppScreenHarness::Click(
                 Centre(AppScreenHarness::ScreenRect(::GetDlgItem(own, int(CDlgOpenImage::kPreviewCheck)))));
         }},
        {"the box ticked",
         [&] { return ::IsDlgButtonChecked(own, int(CDlgOpenImage::kPreviewCheck)) == BST_CHECKED; },
         [&] {
             // The frame's place is taken once the box is ticked. No red in it now means that the
             // red counted in the next step comes from the chosen picture.
             preview = AppScreenHarness::ScreenRect(::GetDlgItem(own, int(CDlgOpenImage::kPreviewFrame)));
             EXPECT_EQ(AppScreenHarness::CountPixels(preview, RGB(255, 0, 0), 8), 0) << "nothing chosen yet";
             const HWND list = ::GetDlgItem(open, 103);
             // As with the cells, `left` carries the kind of bounds on the way in and the row's
             // rectangle comes back in its place.
             RECT row{LVIR_BOUNDS, 0, 0, 0};
             ::SendMessageW(list, LVM_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&row));
             const RECT onList = AppScreenHarness::ScreenRect(list);
             // The row's rectangle is relative to the list, so the list's corner on the screen is
             // added. With the list at 400, 300 and a row from 0 to 18 starting at 0, the click
             // goes to 420, 309.
             AppScreenHarness::Click(POINT{onList.left + row.left + 20, onList.top + (row.top + row.bottom) / 2});
         }},
        {"the chosen picture shows in the frame",
         [&] {
             red = AppScreenHarness::CountPixels(preview, RGB(255, 0, 0), 8);
             // The picture is twice as wide as high and need not fill the frame, so more than a
             // quarter of it is enough: in a frame of 120 by 80 that is more than 2400 of 9600
             // pixels.
             return red > (preview.right - preview.left) * (preview.bottom - preview.top) / 4;
         },
         [&] {
             // Keys go to the window that has the focus, so the dialog gets it first; otherwise
             // Escape could end up elsewhere and the dialog would stay open.
             AppScreenHarness::FocusOnScreen(open);
             AppScreenHarness::Key(XK_Escape);
         }},
        {"the dialog closed", [&] { return !dialog(); }, [&] { part->GetMarking()->UnmarkAll(); }},
    });
    const std::string stuck = harness->Run(steps);
    preferences->SetValue(L"Visualisation/Renderer", L"type", renderer);
    // The folder goes back as well, or a later file dialog for pictures would open on this test's
    // folder.
    preferences->SetValue(CDlgOpenImage::kChapter, CDlgOpenImage::kFolderName, CorvanCore::PreferenceValue(folderBefore));
    EXPECT_TRUE(stuck.empty()) << stuck << " (red pixels in the frame: " << red << ")";
}

} // namespace
