// The Kyvern tray container on a real screen (a private Xvfb): the nesting step opens it on
// the nesting page, a click on the build-parameters item shows that page with the machine's
// offered materials, the estimate page asks the job manager, and the build-tray page hands
// the tray to it and takes the exported part off the tray; the merge page asks first, and a
// Cancel of the container while it asks is not taken; the title follows the machine; the
// bottom-plane page pictures the choice a click on its radios makes.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <thread>
#include <string>
#include <vector>

#include "../../../../document/tests/DocumentFixture.h"
#include "common/strings/LoadResourceText.h"
#include "document/DocumentHooks.h"
#include "machines/MSAXMachine.h"
#include "machines/editions/jobmanager/KyvernManager.h"
#include "machines/editions/pages/subpages/ContainerDialogs.h"
#include "machines/editions/pages/kyvern/KyvernJobPages.h"
#include "machines/editions/pages/kyvern/KyvernModule.h"
#include "machines/editions/pages/kyvern/KyvernSettingPages.h"
#include "machines/editions/pages/subpages/SubPageTables.h"
#include "machines/editions/tests/FakeJobServer.h"
#include "model/operations/parts/PartCollection.h"
#include "model/scene/items/MachineLayer.h"
#include "platform/mfc/CWinApp.h"
#include "platform/win/window/Input.h"
#include "platform/win/window/Prompter.h"
#include "platform/win/window/Window.h"
// Xlib's macros (None among them) come after the program's headers.
#include "platform/tests/TempFolder.h"
#include "platform/tests/x11/XServer.h"
#include "platform/tests/x11/XTestInput.h"

namespace {

using namespace Corvan::Editions;

// Opens the tray container through KyvernModule and works it with messages and real clicks,
// finding the container by its title and a page by a control it holds. Pages react only while
// messages are dispatched, so the longer tests advance a step counter as the expected window
// appears: one inside its own pump loop, the merge test from a timer, because a modal question
// runs a loop of its own. Results go into locals and are mostly checked after the teardown. The
// module is a single shared instance, so it is closed and detached at the end of a test.
constexpr int kNestingPageKind = 7;

// The title joins resource text 37336 with the machine's name, so a test has to supply "Prepare
// Tray" and a machine called "Tray printer" before this finds anything. It returns null once the
// container is destroyed or the machine has another name.
HWND Container() { return ::FindWindowW(nullptr, L"Prepare Tray - Tray printer"); }
HWND List() { return ::GetDlgItem(Container(), kContainerListId); }

// The shown page of the container: the child dialog that is visible and has the control.
HWND ShownPageWith(int control)
{
    // Walks the container's direct children only. A hidden page is passed over even if it holds
    // the control, so a match means that page is the one showing.
    for (HWND child = ::GetWindow(Container(), GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT))
        if (::IsWindowVisible(child) && ::GetDlgItem(child, control))
            return child;
    return nullptr;
}

std::wstring ItemText(HWND window, int control)
{
    // The buffer starts zeroed, so a missing window or control gives an empty string; text longer
    // than 255 characters is cut.
    wchar_t text[256]{};
    ::GetDlgItemTextW(window, control, text, 256);
    return text;
}

void ClickListItem(int item)
{
    // Scrolled into the list's window first: a person scrolls to an item below the fold too.
    ::SendMessageW(List(), LVM_ENSUREVISIBLE, WPARAM(item), FALSE);
    // For LVM_GETITEMRECT the left field is also an input: it names the part of the item whose
    // rectangle is wanted, here the icon.
    RECT r{LVIR_ICON, 0, 0, 0};
    ::SendMessageW(List(), LVM_GETITEMRECT, WPARAM(item), LPARAM(&r));
    ::MapWindowPoints(List(), nullptr, reinterpret_cast<POINT*>(&r), 2);
    // The rectangle came in the list's client coordinates and was mapped to the screen, which is
    // what the click needs; its centre is clicked.
    x11_test::Click((r.left + r.right) / 2, (r.top + r.bottom) / 2);
}

class KyvernTrayScreen : public doctest_support::DocumentTest {};

TEST_F(KyvernTrayScreen, TheNestingStepOpensItsPageAndAClickOnAnItemShowsAnother)
{
    ASSERT_TRUE(x11_test::Failure().empty()) << x11_test::Failure();
    hvn::win::ResetInputState();
    // With no responder set, questions are left to be answered on the screen; the next check stops
    // the test if that does not hold.
    hvn::win::Prompter::SetResponder(nullptr);
    ASSERT_TRUE(hvn::win::PeopleAnswer());
    // The texts are set by the test so that the title and the status lines can be compared word
    // for word. The table is declared before its provider and so outlives it.
    ResourceTextTable texts;
    texts.Set(37336, L"Prepare Tray");
    texts.Set(kDistanceTooSmallText, L"At least");
    texts.Set(kPageUnavailableText, L"Not here");
    ScopedResourceTextProvider provider(&texts);

    auto* machine = new MachineLayer::MachineRP();
    MSAXMachine& definition = machine->GetMachineDefinition();
    definition.SetMachineClass(L"Kyvern");
    definition.SetName(L"Tray printer");
    // The first of the three is not offered, so a list of exactly two shows that the page filters
    // on Available and keeps the order.
    for (auto [name, offered] : {std::pair{L"Hidden resin", false}, std::pair{L"Clear resin", true},
             std::pair{L"Grey resin", true}}) {
        MKyvernMaterialsParams material;
        material.Resin = name;
        material.Available = offered;
        definition.GetPlatform().kyvern.buildParams.materials.push_back(material);
    }
    Db()->MoveItemToDataSet(Db()->GetActiveDataSet(), machine, false);
    auto* cube = new CorvanCore::Part(doctest_support::CubeMesh(10000));
    Db()->MoveItemToDataSet(Db()->GetActiveDataSet(), cube, false);
    // Remembered so that the failed nesting can be shown to leave the same last operation behind.
    const CorvanCore::IOperation* lastBefore = manager.GetLastOperation();
    // The job manager, as the printer maker's program registers itself.
    kyvern_test::FakeJobServer server;
    // The server is declared first, so it is still alive when its registration ends.
    kyvern_test::FakeJobServerRegistration registration(server);
    Kyvern::InstallKyvernJobManager(true);
    const testsupport::TempFolder jobsFolder{"corvan-kyvern-screen-jobs-"};
    ASSERT_TRUE(jobsFolder.IsValid());
    const std::filesystem::path jobs = jobsFolder.Path();

    CWnd owner;
    ASSERT_TRUE(owner.CreateEx(0, L"STATIC", L"Corvan", WS_POPUP | WS_VISIBLE, CRect(40, 40, 640, 480), nullptr, 0));
    // Kept so that the application's main window can be put back after the test borrows the place
    // for its own.
    CWnd* formerMain = AfxGetApp() ? AfxGetApp()->m_pMainWnd : nullptr;
    if (AfxGetApp())
        AfxGetApp()->m_pMainWnd = &owner;
    EditionFacts facts;
    facts.edition = Edition::Kyvern;
    KyvernModule& module = KyvernModule::Instance();
    module.Attach(nullptr, &facts);

    // What the frame's step 38722 runs.
    ASSERT_TRUE(module.Open(kNestingPageKind));
    ASSERT_NE(Container(), nullptr);

    // Starting values differ from the expected ones where that is possible, so a step never
    // reached fails its check. For example, partsAfterBuild starts at 99 while the build should
    // leave 0.
    std::wstring openedOnDistance, refusedStatus, failedStatus;
    std::vector<std::wstring> materials;
    bool applyOnEstimate = false, applyOnBuild = false;
    std::wstring estimatedTime, builtStatus;
    std::size_t partsAfterBuild = 99;
    int materialsAfterChange = 0, reclicks = 0;
    const CorvanCore::IOperation* lastAfterNesting = nullptr;
    auto clickedAt = std::chrono::steady_clock::now();
    int step = 0;
    bool stuck = false;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(15);
    // The build-parameters item follows add part, duplicate.
    const int buildParametersItem = 2, estimateItem = 7, buildTrayItem = 8;
    // Steps: 0 nesting page, 1 build parameters, 2 estimate, 3 build tray, 4 done. Each pass
    // empties the message queue and then looks whether the page it waits for is showing, so a slow
    // screen only costs time, up to the 15 second deadline.
    while (step < 4) {
        if (std::chrono::steady_clock::now() > deadline) {
            stuck = true;
            break;
        }
        MSG message;
        while (::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            ::TranslateMessage(&message);
            ::DispatchMessageW(&message);
        }
        if (step == 0 && x11_test::Mapped(Container()) && ShownPageWith(5855)) {
            // The nesting page: its distance edit and its flipping check box.
            HWND nesting = ShownPageWith(5855);
            // Read before the test writes to the field, so it is the value the page itself filled
            // in.
            openedOnDistance = ItemText(nesting, 5835);
            // Apply goes as the command a button click would cause. SendMessage returns after the
            // handler has run, so the status can be read straight away.
            const HWND apply = ::GetDlgItem(Container(), kContainerApplyId);
            ::SetDlgItemTextW(nesting, 5835, L"-1");
            ::SendMessageW(Container(), WM_COMMAND, MAKEWPARAM(kContainerApplyId, BN_CLICKED), LPARAM(apply));
            // A distance of -1 is below the least allowed, so the page gives the lower limit after
            // the resource text: "At least 0".
            refusedStatus = ItemText(nesting, 5749);
            // A flip onto the flattest side, then the nesting the job manager would do.
            ::SetDlgItemTextW(nesting, 5835, L"5");
            ::CheckDlgButton(nesting, 5855, BST_CHECKED);
            ::SendMessageW(Container(), WM_COMMAND, MAKEWPARAM(kContainerApplyId, BN_CLICKED), LPARAM(apply));
            failedStatus = ItemText(nesting, 5749);
            // Read right after the failed apply, before a later page can add an operation of its
            // own.
            lastAfterNesting = manager.GetLastOperation();
            ClickListItem(buildParametersItem);
            step = 1;
        } else if (step == 1 && ShownPageWith(5895)) {
            // Control 5895 both identifies the page and is the list box itself.
            HWND list = ::GetDlgItem(ShownPageWith(5895), 5895);
            const int count = int(::SendMessageW(list, LB_GETCOUNT, 0, 0));
            for (int i = 0; i < count; ++i) {
                wchar_t text[128]{};
                ::SendMessageW(list, LB_GETTEXT, WPARAM(i), LPARAM(text));
                materials.push_back(text);
            }
            // A material the machine gains shows once the document says the data set changed.
            MKyvernMaterialsParams blue;
            // Must be offered as well, or the page would filter it out and the count would stay at
            // two.
            blue.Resin = L"Blue resin";
            blue.Available = true;
            machine->GetMachineDefinition().GetPlatform().kyvern.buildParams.materials.push_back(blue);
            // Writing into the definition in place tells no page, so the notification is what
            // refreshes the list. The count is read without pumping messages in between, so the
            // list has to be refilled within this call: two offered resins plus the blue one make
            // 3.
            PostDocumentNotification(33, CCorvanDoc::GetCurrent(), nullptr);
            materialsAfterChange = int(::SendMessageW(list, LB_GETCOUNT, 0, 0));
            ClickListItem(estimateItem);
            step = 2;
        } else if (step == 2 && ShownPageWith(5837)) {
            const HWND apply = ::GetDlgItem(Container(), kContainerApplyId);
            // The button's state is noted separately because the command sent to the container
            // next would arrive even with the button greyed.
            applyOnEstimate = ::IsWindowEnabled(apply);
            ::SendMessageW(Container(), WM_COMMAND, MAKEWPARAM(kContainerApplyId, BN_CLICKED), LPARAM(apply));
            estimatedTime = ItemText(ShownPageWith(5837), 5837);
            ClickListItem(buildTrayItem);
            clickedAt = std::chrono::steady_clock::now();
            step = 3;
        } else if (step == 3 && std::chrono::steady_clock::now() - clickedAt > std::chrono::seconds(2)) {
            // A click that has not led to the next step within two seconds is repeated. The count
            // serves only the failure message.
            ++reclicks;
            ClickListItem(buildTrayItem);
            // Restarts the two seconds; without this the loop would click again on every 10
            // millisecond pass.
            clickedAt = std::chrono::steady_clock::now();
        } else if (step == 3 && ShownPageWith(5815) && !ShownPageWith(5837)) {
            // Control ids are unique only within a page: 5835 is the folder here but was the
            // distance on the nesting page, so fields are reached through the page's own handle.
            HWND build = ShownPageWith(5815);
            const HWND apply = ::GetDlgItem(Container(), kContainerApplyId);
            applyOnBuild = ::IsWindowEnabled(apply);
            ::SetDlgItemTextW(build, 5835, jobs.wstring().c_str());
            ::SetDlgItemTextW(build, 5836, L"Tray");
            cube->SetSelected(true);
            ::SendMessageW(Container(), WM_COMMAND, MAKEWPARAM(kContainerApplyId, BN_CLICKED), LPARAM(apply));
            builtStatus = ItemText(build, 5749);
            std::vector<CorvanCore::Part*> left;
            // The cube was the only part, so an export that takes it off the tray leaves none.
            CorvanCore::CollectPartsOfDataSet(left, Db()->GetActiveDataSet());
            partsAfterBuild = left.size();
            step = 4;
        }
        // Gives the X server and the windows time between passes and keeps the loop from using a
        // whole processor.
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // Page kind, container state and requests are read before the teardown, which destroys the
    // container.
    const int shownKind = module.PageKind();
    const bool containerEnabled = ::IsWindowEnabled(Container());
    const std::vector<std::wstring> requests = server.Requests();
    module.Close();
    module.Attach(nullptr, nullptr);
    Kyvern::InstallKyvernJobManager(false);
    // Put back before the owner is destroyed, so the application does not point at a dead window.
    if (AfxGetApp())
        AfxGetApp()->m_pMainWnd = formerMain;
    owner.DestroyWindow();

    EXPECT_FALSE(stuck) << "stopped at step " << step << " enabled " << containerEnabled << " reclicks " << reclicks;
    EXPECT_FALSE(openedOnDistance.empty()) << "the nesting page shows the distance between parts";
    EXPECT_EQ(refusedStatus, L"At least 0");
    EXPECT_EQ(failedStatus, L"Not here") << "the job manager nests nothing here";
    EXPECT_EQ(lastAfterNesting, lastBefore) << "the failed nesting takes its flip back";
    EXPECT_EQ(materials, (std::vector<std::wstring>{L"Clear resin", L"Grey resin"})) << "offered materials only";
    EXPECT_EQ(materialsAfterChange, 3);
    EXPECT_TRUE(applyOnEstimate);
    EXPECT_EQ(estimatedTime, L"---") << "the job manager gives no estimate";
    EXPECT_TRUE(applyOnBuild);
    // The server notes a request as a number with its argument in brackets. The folder and the
    // name typed on the page are joined and .kzf is added, so "Tray" becomes Tray.kzf in the jobs
    // folder.
    const std::wstring job = L"25(" + (jobs / "Tray.kzf").wstring() + L")";
    EXPECT_NE(std::find(requests.begin(), requests.end(), job), requests.end()) << "the job is saved";
    EXPECT_EQ(partsAfterBuild, 0u) << "the exported part leaves the tray; status: " << std::string(builtStatus.begin(), builtStatus.end());
    // A page's kind is not its place in the list: the build-tray item is number 8 here, its kind
    // is 9.
    EXPECT_EQ(shownKind, 9);
    EXPECT_EQ(Container(), nullptr) << "closing destroys the container";
}

} // namespace

namespace {

// Stands in for the repair utilities and notes how many parts each merge call was given. The other
// methods do nothing and report no result.
class RecordingMerge final : public DocumentHooks::IFixUtilities {
public:
    std::vector<std::size_t> merges;
    bool IsFixWizardRunning() const override { return false; }
    CorvanCore::Part* GetFixWizardPart() const override { return nullptr; }
    MStlBaseOperatorFixerProfile* GetCurrentFixProfile() override { return nullptr; }
    int FixParts(const MStlBaseOperatorFixerProfile&, const std::vector<CorvanCore::Part*>&, int32_t) override
    {
        return 0;
    }
    int UnifyShells(const std::vector<CorvanCore::Part*>&, int32_t) override { return 0; }
    bool DeleteMarkedTriangles(const std::vector<CorvanCore::Part*>&) override { return false; }
    bool SeparateMarkedTriangles(const std::vector<CorvanCore::Part*>&, bool) override { return false; }
    bool MergeParts(const std::vector<CorvanCore::Part*>& parts) override
    {
        merges.push_back(parts.size());
        // Reports that nothing was merged and leaves the parts alone. The page still moves on
        // after Yes, as the check on the shown kind expects.
        return false;
    }
    bool DivideInShells(const std::vector<CorvanCore::Part*>&) override { return false; }
};

HWND MergeWarning() { return ::FindWindowW(nullptr, L"Merge Parts"); }

void ClickControl(HWND dialog, int id)
{
    // GetWindowRect gives screen coordinates already, so no mapping is needed. If the control is
    // missing the rectangle stays zero and the click lands in the screen's corner.
    RECT r{};
    ::GetWindowRect(::GetDlgItem(dialog, id), &r);
    x11_test::Click((r.left + r.right) / 2, (r.top + r.bottom) / 2);
}

// A timer callback is a plain function pointer, so its lambda can capture nothing; the test's
// capturing lambda is reached through this global instead.
std::function<void()> g_mergeTick;

// A Kyvern machine named "Tray printer" on the active data set.
MachineLayer::MachineRP* AddTrayPrinter(CorvanCore::Database& database)
{
    auto* machine = new MachineLayer::MachineRP();
    machine->GetMachineDefinition().SetMachineClass(L"Kyvern");
    machine->GetMachineDefinition().SetName(L"Tray printer");
    database.MoveItemToDataSet(database.GetActiveDataSet(), machine, false);
    return machine;
}

// The main window stand-in and the module attached in an edition; the module closes and
// lets go again with it.
struct AttachedModule {
    // Fatal checks cannot be used in a constructor, so the result of creating the window is kept
    // in made for the test to assert on.
    explicit AttachedModule(Edition edition)
    {
        made = owner.CreateEx(0, L"STATIC", L"Corvan", WS_POPUP | WS_VISIBLE, CRect(40, 40, 640, 480), nullptr, 0);
        facts.edition = edition;
        module.Attach(nullptr, &facts);
    }
    ~AttachedModule()
    {
        // The reverse of the set-up: the container closes while the module is still attached, then
        // the module is detached, and the owner window goes last.
        module.Close();
        module.Attach(nullptr, nullptr);
        owner.DestroyWindow();
    }
    CWnd owner;
    bool made = false;
    EditionFacts facts;
    KyvernModule& module = KyvernModule::Instance();
};

} // namespace

TEST_F(KyvernTrayScreen, MergeAsksFirstAndNoLeavesThePartsApart)
{
    ASSERT_TRUE(x11_test::Failure().empty()) << x11_test::Failure();
    hvn::win::ResetInputState();
    hvn::win::Prompter::SetResponder(nullptr);
    ASSERT_TRUE(hvn::win::PeopleAnswer());
    ResourceTextTable texts;
    texts.Set(37336, L"Prepare Tray");
    ScopedResourceTextProvider provider(&texts);
    RecordingMerge fix;
    // The hook is given the address of a local, so it has to be set back to null before this test
    // returns.
    DocumentHooks::InstallFixUtilities(&fix);

    AddTrayPrinter(*Db());
    // Two separate cubes, both selected, which is where the 2 in the expected merge comes from.
    for (int32_t x : {0, 30000}) {
        auto* part = new CorvanCore::Part(doctest_support::CubeMesh(10000, x));
        Db()->MoveItemToDataSet(Db()->GetActiveDataSet(), part, false);
        part->SetSelected(true);
    }

    CWnd owner;
    ASSERT_TRUE(owner.CreateEx(0, L"STATIC", L"Corvan", WS_POPUP | WS_VISIBLE, CRect(40, 40, 640, 480), nullptr, 0));
    // Outside the Kyvern edition the tray container has the merge page.
    EditionFacts facts;
    facts.edition = Edition::Light;
    KyvernModule& module = KyvernModule::Instance();
    module.Attach(nullptr, &facts);
    constexpr int kMergePageKind = 6;
    ASSERT_TRUE(module.Open(kMergePageKind));
    ASSERT_NE(Container(), nullptr);

    int step = 0;
    // Starts at 99 so that 0 can only come from the step that runs after the answer No.
    std::size_t mergesAfterNo = 99;
    bool warnedTwice = false, cancelGreyedWhileAsking = false, containerAfterCancel = false,
         cancelBackAfterApply = false;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(15);
    // Posted, not sent: the handler opens a modal question and returns only once it is answered,
    // so a sent command would block the very tick that has to answer it.
    const auto apply = [] {
        ::PostMessageW(Container(), WM_COMMAND, MAKEWPARAM(kContainerApplyId, BN_CLICKED),
            LPARAM(::GetDlgItem(Container(), kContainerApplyId)));
    };
    // Steps: 0 apply, 1 try to cancel under the question, 11 answer No, 2 look and apply again, 3
    // answer Yes, 4 wait for the question to close, 5 done.
    g_mergeTick = [&] {
        if (step == 0 && x11_test::Mapped(Container())) {
            apply();
            step = 1;
        } else if (step == 1 && MergeWarning() && x11_test::Mapped(MergeWarning())) {
            // Escape on the container while its page asks: nothing may go under the question.
            cancelGreyedWhileAsking = !::IsWindowEnabled(::GetDlgItem(Container(), IDCANCEL));
            ::PostMessageW(Container(), WM_COMMAND, IDCANCEL, 0);
            // Waits for another tick before answering, so that the posted Cancel is dispatched
            // while the question is still open.
            step = 11;
        } else if (step == 11) {
            ClickControl(MergeWarning(), IDNO);
            step = 2;
        } else if (step == 2 && !MergeWarning()) {
            // The question is gone, so the first apply has finished: no merge may be recorded, the
            // container must have survived the Cancel, and its Cancel button must be enabled
            // again.
            mergesAfterNo = fix.merges.size();
            containerAfterCancel = Container() != nullptr;
            cancelBackAfterApply = ::IsWindowEnabled(::GetDlgItem(Container(), IDCANCEL)) != FALSE;
            apply();
            step = 3;
        } else if (step == 3 && MergeWarning() && x11_test::Mapped(MergeWarning())) {
            warnedTwice = true;
            ClickControl(MergeWarning(), IDYES);
            step = 4;
        } else if (step == 4 && !MergeWarning()) {
            step = 5;
        }
    };
    // The timer keeps running inside the question's own message loop, where the pump loop below is
    // held up in a dispatch. That is how the question gets answered.
    const UINT_PTR timer = ::SetTimer(owner.m_hWnd, 93, 20, [](HWND, UINT, UINT_PTR, DWORD) {
        if (g_mergeTick)
            g_mergeTick();
    });
    while (step != 5 && std::chrono::steady_clock::now() < deadline) {
        MSG message;
        while (::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            ::TranslateMessage(&message);
            ::DispatchMessageW(&message);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ::KillTimer(owner.m_hWnd, timer);
    // The tick refers to locals of this test, so it is cleared before they go out of scope.
    g_mergeTick = nullptr;
    // Only reached with a window when the steps did not finish; ending it with No avoids starting
    // a merge during the teardown.
    if (HWND warning = MergeWarning())
        ::EndDialog(warning, IDNO);
    const int shownKind = module.PageKind();
    module.Close();
    module.Attach(nullptr, nullptr);
    owner.DestroyWindow();
    DocumentHooks::InstallFixUtilities(nullptr);

    EXPECT_EQ(step, 5) << "stopped at this step";
    EXPECT_EQ(mergesAfterNo, 0u) << "No merges nothing";
    EXPECT_TRUE(warnedTwice);
    EXPECT_TRUE(cancelGreyedWhileAsking);
    EXPECT_TRUE(containerAfterCancel) << "a Cancel while the page applies is not taken";
    EXPECT_TRUE(cancelBackAfterApply);
    // One entry in all: the No added none, and the Yes added one call with two parts.
    EXPECT_EQ(fix.merges, (std::vector<std::size_t>{2})) << "Yes merges the two selected parts";
    EXPECT_EQ(shownKind, 3) << "then the surface-quality page";
}

TEST_F(KyvernTrayScreen, TheTitleNamesTheMachineSetUpAnewWhileTheContainerIsOpen)
{
    ASSERT_TRUE(x11_test::Failure().empty()) << x11_test::Failure();
    ResourceTextTable texts;
    texts.Set(37336, L"Prepare Tray");
    ScopedResourceTextProvider provider(&texts);
    MachineLayer::MachineRP* machine = AddTrayPrinter(*Db());
    bool renamed = false;
    {
        // The inner block closes the container and detaches the module before the final check,
        // which is why the result lives outside it.
        AttachedModule tray(Edition::Kyvern);
        ASSERT_TRUE(tray.made);
        ASSERT_TRUE(tray.module.Open(3));
        const HWND container = Container();
        ASSERT_NE(container, nullptr);

        // The change is made on a copy and handed back through SetMachineDefinition. No messages
        // are pumped before the title is read, so it has to be updated by the time that call
        // returns.
        MSAXMachine other = machine->GetMachineDefinition();
        other.SetName(L"Second tray");
        machine->SetMachineDefinition(other);
        // Comparing with the earlier handle shows that the same window was renamed, not replaced
        // by a new container.
        renamed = ::FindWindowW(nullptr, L"Prepare Tray - Second tray") == container;
    }
    EXPECT_TRUE(renamed) << "the title follows the machine";
}

namespace {

TEST_F(KyvernTrayScreen, TheBottomPlanePagePicturesTheClickedChoice)
{
    ASSERT_TRUE(x11_test::Failure().empty()) << x11_test::Failure();
    hvn::win::ResetInputState();
    ResourceTextTable texts;
    texts.Set(37336, L"Prepare Tray");
    ScopedResourceTextProvider provider(&texts);
    AddTrayPrinter(*Db());
    // Held by pointer so that the container can be closed by reset, before the results are
    // checked.
    auto tray = std::make_unique<AttachedModule>(Edition::Kyvern);
    ASSERT_TRUE(tray->made);
    ASSERT_TRUE(tray->module.Open(kKyvernBottomPlanePage));

    auto visible = [](HWND page, int id) { return ::IsWindowVisible(::GetDlgItem(page, id)) != FALSE; };
    // Asks the static control for its bitmap; a nonzero answer means one is set, even while the
    // control is hidden.
    auto picture = [](HWND page, int id) { return ::SendMessageW(::GetDlgItem(page, id), STM_GETIMAGE, IMAGE_BITMAP, 0) != 0; };
    HWND page = nullptr;
    // The page handle is set inside the condition, so it is valid only when the wait succeeded;
    // the steps below run only in that case.
    const bool shown = x11_test::PumpUntil([&] {
        page = ShownPageWith(kBottomPlaneFirstPicture);
        return page && x11_test::Mapped(Container());
    });
    // Each starts at the opposite of its expected value, so a skipped step cannot pass.
    bool firstAtStart = false, secondAtStart = true, bothPictured = false, swapped = false;
    if (shown) {
        firstAtStart = visible(page, kBottomPlaneFirstPicture);
        secondAtStart = visible(page, kBottomPlaneSecondPicture);
        bothPictured = picture(page, kBottomPlaneFirstPicture) && picture(page, kBottomPlaneSecondPicture);
        ClickControl(page, kBottomPlaneSecond);
        // Waits for both halves of the swap, since showing the second picture without hiding the
        // first would leave two on the page.
        swapped = x11_test::PumpUntil([&] {
            return visible(page, kBottomPlaneSecondPicture) && !visible(page, kBottomPlaneFirstPicture);
        });
    }
    tray.reset();

    ASSERT_TRUE(shown) << "the bottom-plane step shows its page";
    EXPECT_TRUE(bothPictured) << "each choice has its picture";
    EXPECT_TRUE(firstAtStart);
    EXPECT_FALSE(secondAtStart) << "only the checked choice's picture shows";
    EXPECT_TRUE(swapped) << "a click on the other choice shows its picture instead";
}

} // namespace
