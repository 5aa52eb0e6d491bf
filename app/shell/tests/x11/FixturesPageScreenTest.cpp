// The fixtures page as a person reaches it: Modules > Fixtures (33536) enters the fixture
// module, the fixture tool sheet (38738) makes its pages, and the page's own command 33534
// hides and shows it again. It lists the data set's fixture; a click on its New button adds
// a hidden row's fixture and starts the contact marking, a click on the part marks it (the
// fixture shows, on that part), and leaving a second marking unfinished takes only its own
// new fixture away again. The hollowing tab, chosen by its header, writes a click on its hollow
// box into the marked fixture; Build then makes it hollow under a part raised clear of it.
// The base tab's Properties button opens the base's sizes beside its drawing. Export all over
// a file already there asks on the screen, and its "Yes to all" overwrites. The view sheet's
// fixture page (38300) shows a shading button per item kind; its beams button's menu hides
// the beams.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <vector>

#include <X11/keysym.h>

#include "AppScreenHarness.h"
#include "PageScrollOnScreen.h"

#include "fixtures/items/MFBeam.h"
#include "fixtures/items/MFFixture.h"
#include "fixtures/items/MFFixtureData.h"
#include "fixtures/placement/FixtureGridWork.h"
#include "fixtures/placement/FixtureOutput.h"
#include "fixtures/placement/FixtureUpdates.h"
#include "fixtures/ui/FixturesUi.h"
#include "fixtures/ui/dialogs/BasePropertiesDialog.h"
#include "fixtures/ui/pages/FixtureTabs.h"
#include "fixtures/ui/pages/FixturesPage.h"
#include "fixtures/ui/views/ViewHoldrexPage.h"
#include "kernel/boolean/operator/MrtOperatorMarkIntersections.h"
#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/elements/MStlElements.h"
#include "model/scene/core/Application.h"
#include "model/scene/database/DataSetView.h"
#include "model/scene/database/Database.h"
#include "model/scene/parts/Part.h"
#include "platform/tests/TempFolder.h"
#include "platform/win/CodePage.h"
#include "platform/win/window/Prompter.h"
#include "platform/win/window/Window.h"
#include "document/dialogs/SmallDialogs.h"
#include "ui/controlkit/dialogs/QuestionDialogs.h"
#include "ui/controlkit/docking/CDockToolBox.h"
#include "ui/mainframe/windows/ToolSheetManager.h"

using app_screen::AppScreenHarness;
using app_screen::Centre;

namespace {

class FixturesPageScreenTest : public app_screen::SharedRunTest {};

CorvanCore::DataSet* ActiveSet() { return CorvanCore::Application::Instance()->GetDatabase()->GetActiveDataSet(); }

double Volume(MStlBase& mesh)
{
    double volume = 0;
    mesh.ForEachTriangle([&](MStlTriangle* t) { volume += t->GetSignedVolumeAbove(0); });
    return volume;
}

size_t FixtureCount()
{
    std::vector<Holdrex::MFFixture*> fixtures;
    return Holdrex::CollectFixtures(ActiveSet(), fixtures);
}

CorvanCore::Part* FirstPart()
{
    for (CorvanCore::Part* part : CorvanCore::DataSetQuery<CorvanCore::Part>(ActiveSet()))
        return part;
    return nullptr;
}

Holdrex::MFFixture* LastFixture()
{
    std::vector<Holdrex::MFFixture*> fixtures;
    Holdrex::CollectFixtures(ActiveSet(), fixtures);
    return fixtures.empty() ? nullptr : fixtures.back();
}

// The middle of the first part's box on the screen, where a person clicks the part.
POINT PartCentre(AppScreenHarness* harness)
{
    auto* view = dynamic_cast<CorvanCore::DataSetView*>(harness->Frame()->GetActiveView());
    CorvanCore::IntegerBox box;
    FirstPart()->GetBoundingBox(box, false, MMTransformMatrix());
    MMPoint3d<double> at;
    view->GetViewTransformation().Transform(
        at, MMPoint3d<double>((box.v[0] + box.v[1]) / 2.0, (box.v[2] + box.v[3]) / 2.0, (box.v[4] + box.v[5]) / 2.0),
        false);
    POINT point{LONG(std::lround(at.x)), LONG(std::lround(at.y))};
    ::ClientToScreen(harness->Frame()->GetActiveView()->m_hWnd, &point);
    return point;
}

// The fixtures page once the sheet has made and shown it, its tab chosen; null before.
Holdrex::CToolPageHoldrexFixtures* FixturesPageShown(CToolSheetManager& sheets)
{
    auto* page = dynamic_cast<Holdrex::CToolPageHoldrexFixtures*>(sheets.GetPage(CToolSheetManager::HoldrexFixtures));
    if (!page || !page->m_hWnd || !sheets.IsShown(page))
        return nullptr;
    // The sheet's other pages come after it: its tab is chosen.
    if (CDockToolBox* box = page->GetParentToolBox())
        box->Activate(page);
    return page->IsWindowVisible() ? page : nullptr;
}

CWnd* HollowTabOf(Holdrex::CToolPageHoldrexFixtures& page) { return &page.HollowTab(); }

// A tab header of the page's tab dialog, as a person clicks it.
void ClickTab(Holdrex::CToolPageHoldrexFixtures& page, int index)
{
    CGradientTabCtrl& tabs = page.TabDialog()->Tabs();
    RECT header{};
    tabs.GetItemRect(index, &header);
    POINT at{(header.left + header.right) / 2, (header.top + header.bottom) / 2};
    ::ClientToScreen(tabs.m_hWnd, &at);
    AppScreenHarness::Click(at);
}

// The case's fixtures taken away and the module left, for the next case.
void LeaveWithoutFixtures(AppScreenHarness& harness, HWND frame)
{
    std::vector<Holdrex::MFFixture*> fixtures;
    Holdrex::CollectFixtures(ActiveSet(), fixtures);
    std::vector<CorvanCore::IDataItem*> items(fixtures.begin(), fixtures.end());
    Holdrex::DetachItems(items);
    ::PostMessageW(frame, WM_COMMAND, 33535, 0);
    // The next case reads the frame's menus at once: they must be the main module's again.
    EXPECT_TRUE(harness.PumpUntil([] { return CorvanCore::Application::Instance()->GetActiveModule() != 4; }, 10))
        << "the fixture module was not left";
    harness.Settle();
}

TEST_F(FixturesPageScreenTest, ThePageListsTheFixturesAndItsNewButtonAddsARow)
{
    Holdrex::MFFixture* marked = nullptr;
    bool wasHollow = false;
    CorvanCore::Part* raised = nullptr;
    MMTransformMatrix placed;
    CToolSheetManager* sheets = harness->Frame() ? harness->Frame()->GetToolSheetManager() : nullptr;
    ASSERT_NE(sheets, nullptr);
    Holdrex::CToolPageHoldrexFixtures* page = nullptr;
    const auto shown = [&] {
        page = dynamic_cast<Holdrex::CToolPageHoldrexFixtures*>(sheets->GetPage(CToolSheetManager::HoldrexFixtures));
        return page && page->m_hWnd && sheets->IsShown(page) && page->IsWindowVisible();
    };
    const auto rows = [&] { return page && page->List().m_hWnd ? page->List().GetItemCount() : -1; };
    // A control of the page (of its tabs when `tab`), to be brought in sight in its box.
    const auto onPage = [&](int id, CWnd* (*tab)(Holdrex::CToolPageHoldrexFixtures&) = nullptr) {
        return std::function<HWND()>([&page, id, tab]() -> HWND {
            CWnd* in = page && page->m_hWnd ? (tab ? tab(*page) : page) : nullptr;
            return in && in->m_hWnd ? ::GetDlgItem(in->m_hWnd, id) : nullptr;
        });
    };
    const std::string stuck = harness->Run({
        {"the program ready", [&] { return ::IsWindowVisible(frame) != FALSE; },
         [&] { ::PostMessageW(frame, WM_COMMAND, 33536, 0); }}, // enter the fixture module
        {"the fixture module active", [&] { return CorvanCore::Application::Instance()->GetActiveModule() == 4; },
         [&] {
             auto* fixture = new Holdrex::MFFixture();
             fixture->name = L"Fixture 01";
             CorvanCore::Application::Instance()->GetDatabase()->MoveItemToDataSet(ActiveSet(), fixture, false);
             ::PostMessageW(frame, WM_COMMAND, 38738, 0); // the fixture tool sheet
         }},
        {"the fixtures page made and shown",
         [&] {
             page = FixturesPageShown(*sheets);
             return page != nullptr;
         },
         [&] { ::PostMessageW(frame, WM_COMMAND, 33534, 0); }},
        {"33534 hid it", [&] { return !shown(); }, [&] { ::PostMessageW(frame, WM_COMMAND, 33534, 0); }},
        {"33534 showed it again with the fixture listed",
         [&] {
             if (!shown())
                 return false;
             if (CDockToolBox* box = page->GetParentToolBox())
                 box->Activate(page);
             return rows() == 1;
         },
         [&] {
             CWnd* add = page->GetDlgItem(Holdrex::CToolPageHoldrexFixtures::IDC_ADD);
             ASSERT_NE(add, nullptr);
             ASSERT_TRUE(add->IsWindowEnabled());
         }},
        app_screen::ClickInSightStep("New in sight", onPage(Holdrex::CToolPageHoldrexFixtures::IDC_ADD)),
        {"a second row, the contact being marked",
         [&] { return rows() == 2 && Holdrex::IsContactMarkingActive(); },
         [&] {
             CWnd* add = page->GetDlgItem(Holdrex::CToolPageHoldrexFixtures::IDC_ADD);
             EXPECT_FALSE(add->IsWindowEnabled()) << "no new fixture while one is being marked";
             EXPECT_EQ(FixtureCount(), 2u);
             marked = LastFixture();
             EXPECT_FALSE(marked->IsVisible()) << "hidden until its contact is marked";
             hvn::win::Prompter::ClearLog();
             hvn::win::Prompter::Script({IDOK});
             AppScreenHarness::Click(PartCentre(harness));
         }},
        {"the point taken: with the direction switch on the mode waits for the direction",
         [&] {
             Holdrex::MFFixtureData* data = Holdrex::FindFixtureData(ActiveSet());
             return !Holdrex::IsContactMarkingActive() || (data && data->indicateDirection);
         },
         [&] {
             if (!Holdrex::IsContactMarkingActive())
                 return;
             hvn::win::Prompter::ClearLog();
             hvn::win::Prompter::Script({IDOK});
             // Upwards on the screen from the point: the arrow follows, the click takes it.
             POINT above = PartCentre(harness);
             above.y -= 60;
             AppScreenHarness::MoveTo(above);
             AppScreenHarness::Click(above);
         }},
        {"the contact marked on the part",
         [&] { return !Holdrex::IsContactMarkingActive() && marked->IsVisible(); },
         [&] {
             // Nothing holds the base: the box said so, once.
             size_t told = 0;
             for (const hvn::win::Prompt& prompt : hvn::win::Prompter::Log())
                 told += prompt.text.find(L"no beam or base plate") != std::wstring::npos;
             EXPECT_EQ(told, 1u);
             hvn::win::Prompter::ClearScript();
             EXPECT_EQ(marked->partName, FirstPart()->GetName());
             EXPECT_EQ(rows(), 2);
         }},
        app_screen::ClickInSightStep("New in sight again", onPage(Holdrex::CToolPageHoldrexFixtures::IDC_ADD)),
        {"a third fixture being marked", [&] { return rows() == 3 && Holdrex::IsContactMarkingActive(); },
         [&] { Holdrex::SetContactMarking(false); }},
        {"the unmarked fixture gone again, the marked one kept",
         [&] { return rows() == 2 && FixtureCount() == 2; },
         [&] {
             page->SetCurrentFixture(marked);
             ClickTab(*page, 2); // hollowing
         }},
        {"the hollowing tab shown for the marked fixture",
         [&] { return page->HollowTab().IsWindowVisible() && !page->ContactTab().IsWindowVisible(); },
         [&] {
             CWnd* hollow = page->HollowTab().GetDlgItem(Holdrex::CDlgFixturesHollow::IDC_HOLLOW);
             ASSERT_NE(hollow, nullptr);
             EXPECT_TRUE(hollow->IsWindowEnabled());
             wasHollow = marked->hollow;
         }},
        app_screen::ClickInSightStep("the hollow box in sight", onPage(Holdrex::CDlgFixturesHollow::IDC_HOLLOW, HollowTabOf)),
        {"its hollow box clicked into the fixture", [&] { return marked->hollow != wasHollow; },
         [&] {
             if (!marked->hollow)
                 AppScreenHarness::Click(Centre(AppScreenHarness::ScreenRect(
                     page->HollowTab().GetDlgItem(Holdrex::CDlgFixturesHollow::IDC_HOLLOW)->m_hWnd)));
         }},
        {"hollowing on",
         [&] { return marked->hollow; },
         [&] {
             // The part raised clear of the base, resting on the contact, so that a hollow fits
             // between them: the tabs show the contact's new place.
             CorvanCore::Part* part = raised = FirstPart();
             placed = part->GetTransformation();
             CorvanCore::IntegerBox box;
             part->GetBoundingBox(box, false, MMTransformMatrix());
             const int32_t raise = 300000 - box.v[4];
             MMTransformMatrix up = part->GetTransformation();
             up.Translate(MMPoint3d<double>(0, 0, raise));
             part->SetTransformation(up);
             marked->contact.SetPosition(marked->contact.position[0], marked->contact.position[1], 300000);
             marked->contact.UpdateFromBase(marked->base);
             Holdrex::RefreshFixturePages();
             hvn::win::Prompter::ClearLog();
             hvn::win::Prompter::Script({IDOK, IDOK});
             ASSERT_NE(page->GetDlgItem(Holdrex::CToolPageHoldrexFixtures::IDC_BUILD), nullptr);
         }},
        app_screen::ClickInSightStep("Build in sight", onPage(Holdrex::CToolPageHoldrexFixtures::IDC_BUILD)),
        {"the fixture built hollow",
         [&] { return marked->meshReady; },
         [&] {
             hvn::win::Prompter::ClearScript();
             EXPECT_TRUE(hvn::win::Prompter::Log().empty()) << "built without a word, hollowed";
             MStlBase& mesh = *marked->GetMesh();
             EXPECT_EQ(CountCrossingTriangles(mesh), 0);
             // The same fixture solid, to weigh the hollow against.
             marked->hollow = false;
             int code = -1;
             std::unique_ptr<MStlBase> solid = Holdrex::MakeFixtureMesh(ActiveSet(), *marked, code);
             marked->hollow = true;
             ASSERT_NE(solid, nullptr) << code;
             EXPECT_LT(Volume(mesh), 0.95 * Volume(*solid));
         }},
    });
    EXPECT_TRUE(stuck.empty()) << stuck;
    // What this case added or moved leaves with it.
    if (raised)
        raised->SetTransformation(placed);
    LeaveWithoutFixtures(*harness, frame);
}

// The base tab's Properties button opens the base sizes beside the drawing of the base; a
// click on the screw box greys the head's sizes, a typed inner diameter and OK go into the
// fixture's base, whose built mesh is then out of date.
TEST_F(FixturesPageScreenTest, TheBaseTabsPropertiesEditTheBaseSizesBesideItsDrawing)
{
    CToolSheetManager* sheets = harness->Frame() ? harness->Frame()->GetToolSheetManager() : nullptr;
    ASSERT_NE(sheets, nullptr);
    Holdrex::CToolPageHoldrexFixtures* page = nullptr;
    Holdrex::MFFixture* fixture = nullptr;
    HWND dialog = nullptr;
    bool removeScrew = false;
    int32_t outer = 0;
    int drawn = 0;
    const auto control = [&](int id) { return ::GetDlgItem(dialog, id); };
    const std::string stuck = harness->Run({
        {"the program ready", [&] { return ::IsWindowVisible(frame) != FALSE; },
         [&] { ::PostMessageW(frame, WM_COMMAND, 33536, 0); }},
        {"the fixture module active", [&] { return CorvanCore::Application::Instance()->GetActiveModule() == 4; },
         [&] {
             fixture = new Holdrex::MFFixture();
             fixture->name = L"Fixture 01";
             CorvanCore::Application::Instance()->GetDatabase()->MoveItemToDataSet(ActiveSet(), fixture, false);
             removeScrew = fixture->base.screwRemoveCylinder;
             outer = fixture->base.normalOuterDiameter;
             fixture->meshReady = true;
             ::PostMessageW(frame, WM_COMMAND, 38738, 0);
         }},
        {"the fixtures page shown with the fixture chosen",
         [&] {
             page = FixturesPageShown(*sheets);
             if (!page || page->List().GetItemCount() != 1)
                 return false;
             page->SetCurrentFixture(fixture);
             return true;
         },
         [&] { ClickTab(*page, 1); }}, // base
        {"the base tab shown, its Properties button enabled",
         [&] {
             CWnd* properties = page->BaseTab().GetDlgItem(Holdrex::CDlgFixturesBase::IDC_PROPERTIES);
             return page->BaseTab().IsWindowVisible() && properties && properties->IsWindowEnabled();
         },
         [&] {
             AppScreenHarness::Click(Centre(AppScreenHarness::ScreenRect(
                 page->BaseTab().GetDlgItem(Holdrex::CDlgFixturesBase::IDC_PROPERTIES)->m_hWnd)));
         }},
        {"the base properties dialog on the screen, the base's drawing in its frame",
         [&] {
             dialog = ::FindWindowW(nullptr, L"Base properties");
             if (!dialog || !AppScreenHarness::Mapped(dialog))
                 return false;
             // The drawing's body colour inside the picture frame.
             drawn = AppScreenHarness::CountPixels(
                 AppScreenHarness::ScreenRect(control(Holdrex::CDlgHoldrexBaseProperties::IDC_PICTURE)),
                 RGB(150, 170, 200), 8);
             return drawn > 500;
         },
         [&] {
             EXPECT_EQ(::IsWindowEnabled(control(Holdrex::CDlgHoldrexBaseProperties::IDC_SCREW_DIAMETER)) != FALSE,
                       removeScrew);
             AppScreenHarness::Click(
                 Centre(AppScreenHarness::ScreenRect(control(Holdrex::CDlgHoldrexBaseProperties::IDC_REMOVE_SCREW))));
         }},
        {"the screw box clicked: the head's sizes follow it",
         [&] {
             return (::IsWindowEnabled(control(Holdrex::CDlgHoldrexBaseProperties::IDC_SCREW_DIAMETER)) != FALSE) !=
                    removeScrew;
         },
         [&] {
             AppScreenHarness::Click(
                 Centre(AppScreenHarness::ScreenRect(control(Holdrex::CDlgHoldrexBaseProperties::IDC_INNER))));
             AppScreenHarness::Key(XK_Home);
             AppScreenHarness::Key(XK_End, {XK_Shift_L});
             AppScreenHarness::Key(XK_7);
             AppScreenHarness::Key(XK_period);
             AppScreenHarness::Key(XK_5);
         }},
        {"7.5 typed as the inner diameter",
         [&] {
             wchar_t text[32] = {};
             ::GetWindowTextW(control(Holdrex::CDlgHoldrexBaseProperties::IDC_INNER), text, 32);
             return std::wstring(text) == L"7.5";
         },
         [&] { AppScreenHarness::Click(Centre(AppScreenHarness::ScreenRect(control(IDOK)))); }},
        {"the dialog closed", [&] { return !::IsWindow(dialog); }, [] {}},
    });
    EXPECT_TRUE(stuck.empty()) << stuck;
    if (fixture) {
        EXPECT_EQ(fixture->base.normalInnerDiameter, Holdrex::FixtureLengthToInternal(7.5));
        EXPECT_EQ(fixture->base.normalOuterDiameter, outer);
        EXPECT_NE(fixture->base.screwRemoveCylinder, removeScrew);
        EXPECT_FALSE(fixture->meshReady) << "the sizes changed: the fixture is to be built again";
    }
    LeaveWithoutFixtures(*harness, frame);
}

// Export all into a folder that holds the fixture's file already: the overwrite question comes
// up on the screen with its text and its three buttons, and its "Yes to all" overwrites.
TEST_F(FixturesPageScreenTest, ExportAllAsksBeforeOverwritingAndYesToAllOverwrites)
{
    CToolSheetManager* sheets = harness->Frame() ? harness->Frame()->GetToolSheetManager() : nullptr;
    ASSERT_NE(sheets, nullptr);
    testsupport::TempFolder folder("corvan-fixture-exportall-");
    const std::string existing = folder.File("Fixture 01.stl");
    folder.Write("Fixture 01.stl", "old");
    Holdrex::CToolPageHoldrexFixtures* page = nullptr;
    HWND question = nullptr;
    std::wstring asked;
    const std::string stuck = harness->Run({
        {"the program ready", [&] { return ::IsWindowVisible(frame) != FALSE; },
         [&] { ::PostMessageW(frame, WM_COMMAND, 33536, 0); }},
        {"the fixture module active", [&] { return CorvanCore::Application::Instance()->GetActiveModule() == 4; },
         [&] {
             CorvanCore::Application::Instance()->GetDatabase()->MoveItemToDataSet(
                 ActiveSet(), new Holdrex::MFFixture(), false);
             ::PostMessageW(frame, WM_COMMAND, 38738, 0);
         }},
        {"the fixtures page shown with its fixture",
         [&] {
             page = FixturesPageShown(*sheets);
             return page && page->List().GetItemCount() == 1 &&
                    page->GetDlgItem(Holdrex::CToolPageHoldrexFixtures::IDC_EXPORT_ALL)->IsWindowEnabled();
         },
         [&] {
             // The folder is typed into the picker; the question after it is left to the screen.
             hvn::win::PromptStep chosen;
             chosen.action = [&](HWND d) {
                 ::SetDlgItemTextW(d, CDlgDirectory::IDC_PATH, hvn::win::Utf8ToWide(folder.Path()).c_str());
                 hvn::win::Prompter::ClearScript();
                 ::SendMessageW(d, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
             };
             hvn::win::Prompter::ScriptSteps({chosen});
             AppScreenHarness::Click(Centre(AppScreenHarness::ScreenRect(
                 page->GetDlgItem(Holdrex::CToolPageHoldrexFixtures::IDC_EXPORT_ALL)->m_hWnd)));
         }},
        {"the overwrite question on the screen with Yes, Yes to all and No",
         [&] {
             question = ::FindWindowW(nullptr, L"Corvan");
             if (!question || !AppScreenHarness::Mapped(question))
                 return false;
             for (int id : {IDYES, CDlgYesToAll::kYesToAll, IDNO})
                 if (!::IsWindowVisible(::GetDlgItem(question, id)))
                     return false;
             wchar_t text[512] = {};
             ::GetWindowTextW(::GetDlgItem(question, questiondialogs::kQuestionText), text, 512);
             asked = text;
             return true;
         },
         [&] {
             AppScreenHarness::Click(
                 Centre(AppScreenHarness::ScreenRect(::GetDlgItem(question, CDlgYesToAll::kYesToAll))));
         }},
        {"the file overwritten", [&] { return std::filesystem::file_size(existing) > 84; }, [] {}},
    });
    EXPECT_TRUE(stuck.empty()) << stuck;
    EXPECT_NE(asked.find(L"Fixture 01.stl"), std::wstring::npos) << hvn::win::WideToUtf8(asked);
    hvn::win::Prompter::ClearScript();
    LeaveWithoutFixtures(*harness, frame);
}

// The fixture view page as the running program makes it from its sheet command: three
// buttons, each picturing its kind, and the beams button's menu entry "Hide" hides the beams.
TEST_F(FixturesPageScreenTest, TheViewSheetsFixturePageShadesAndHidesEachKind)
{
    CToolSheetManager* sheets = harness->Frame() ? harness->Frame()->GetToolSheetManager() : nullptr;
    ASSERT_NE(sheets, nullptr);
    Holdrex::CToolPageViewHoldrex* page = nullptr;
    Holdrex::MFBeam* beam = nullptr;
    POINT hideAt{};
    const auto button = [&](int id) { return ::GetDlgItem(page->m_hWnd, id); };
    const std::string stuck = harness->Run({
        {"the program ready", [&] { return ::IsWindowVisible(frame) != FALSE; },
         [&] { ::PostMessageW(frame, WM_COMMAND, 33536, 0); }},
        {"the fixture module active", [&] { return CorvanCore::Application::Instance()->GetActiveModule() == 4; },
         [&] {
             beam = new Holdrex::MFBeam();
             CorvanCore::Application::Instance()->GetDatabase()->MoveItemToDataSet(ActiveSet(), beam, false);
             // The command toggles the page: the default layout may show it already.
             CDockToolPage* shown = sheets->GetPage(CToolSheetManager::ViewHoldrex);
             if (!shown || !sheets->IsShown(shown))
                 ::PostMessageW(frame, WM_COMMAND, 38300, 0);
         }},
        {"the fixture view page shown with its three buttons",
         [&] {
             page = dynamic_cast<Holdrex::CToolPageViewHoldrex*>(sheets->GetPage(CToolSheetManager::ViewHoldrex));
             if (!page || !page->m_hWnd || !sheets->IsShown(page))
                 return false;
             if (CDockToolBox* box = page->GetParentToolBox()) {
                 // A box folded to make room for others is opened, as its tab's click would.
                 if (box->IsMinimized())
                     box->SetMinimized(false);
                 box->Activate(page);
             }
             for (int id : {Holdrex::CToolPageViewHoldrex::IDC_FIXTURES, Holdrex::CToolPageViewHoldrex::IDC_BEAMS,
                            Holdrex::CToolPageViewHoldrex::IDC_BASE_PLATES})
                 if (!::IsWindowVisible(button(id)))
                     return false;
             return true;
         },
         [&] {
             EXPECT_EQ(page->BeamsButton().GetCurrentBitmap(), Holdrex::kPictureShadedWire);
             EXPECT_EQ(page->FixturesButton().GetCurrentBitmap(), Holdrex::kPictureNone);
             EXPECT_EQ(page->BasePlatesButton().GetCurrentBitmap(), Holdrex::kPictureNone);
             AppScreenHarness::Click(
                 Centre(AppScreenHarness::ScreenRect(button(Holdrex::CToolPageViewHoldrex::IDC_BEAMS))));
         }},
        {"the shading menu open",
         [&] {
             CMenu* menu = page->ShadingMenu().GetMenu();
             CMenu* items = menu ? menu->GetSubMenu(0) : nullptr;
             HWND popup = ::FindWindowW(L"#32768", nullptr);
             if (!items || !popup || !AppScreenHarness::Mapped(popup))
                 return false;
             for (int i = 0, n = items->GetMenuItemCount(); i < n; ++i) {
                 RECT item{};
                 if (items->GetMenuItemID(i) == Holdrex::kHideKindCommand &&
                     ::GetMenuItemRect(nullptr, items->GetSafeHmenu(), UINT(i), &item)) {
                     hideAt = Centre(item);
                     return true;
                 }
             }
             return false;
         },
         [&] { AppScreenHarness::Click(hideAt); }},
        {"the beams hidden, their button picturing nothing shown",
         [&] { return !beam->IsVisible() && page->BeamsButton().GetCurrentBitmap() == Holdrex::kPictureNone; },
         [&] { EXPECT_EQ(beam->displayMode, 2) << "hiding keeps the beams' mode"; }},
    });
    EXPECT_TRUE(stuck.empty()) << stuck;
    if (beam) {
        std::vector<CorvanCore::IDataItem*> items{beam};
        Holdrex::DetachItems(items);
    }
    LeaveWithoutFixtures(*harness, frame);
}

} // namespace
