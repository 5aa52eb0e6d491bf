// The framework layer: run-time classes, command routing with the framework's nCode
// encoding, reflection, idle updates, dialogs with data exchange, documents and views, the
// application's run and profile.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/mfc/AfxControls.h"
#include "platform/mfc/CDialog.h"
#include "platform/mfc/CDocView.h"
#include "platform/mfc/CMenu.h"
#include "platform/mfc/CWinApp.h"
#include "platform/mfc/Collections.h"
#include "platform/win/files/AppProfile.h"
#include "platform/win/system/GlobalMemory.h"
#include "platform/win/window/Input.h"
#include "platform/mfc/CommandFailure.h"
#include "platform/win/window/Prompter.h"
#include "platform/win/files/Registry.h"
#include "platform/win/system/SystemFacts.h"

namespace {

// The routing classes' handlers append a word here as they run, so a test can compare the whole
// order of calls at once. Clear it just before the step under test, or the trace of earlier steps
// is compared as well.
std::vector<std::string> g_trace;

// ---------------------------------------------------------------- run-time classes

class CShape : public CObject {
    DECLARE_DYNCREATE(CShape)
};
IMPLEMENT_DYNCREATE(CShape, CObject)

class CCircle : public CShape {
    DECLARE_DYNCREATE(CCircle)
};
// The second argument links CCircle to its base, so IsKindOf can climb from CCircle through CShape
// to CObject. The relation does not hold downwards: a CShape is no CCircle.
IMPLEMENT_DYNCREATE(CCircle, CShape)

TEST(RuntimeClass, CreatesByNameAndKnowsItsBases)
{
    std::unique_ptr<CObject> made(CRuntimeClass::CreateObject(L"CCircle"));
    ASSERT_NE(made, nullptr);
    EXPECT_TRUE(made->IsKindOf(RUNTIME_CLASS(CCircle)));
    EXPECT_TRUE(made->IsKindOf(RUNTIME_CLASS(CShape)));
    EXPECT_TRUE(made->IsKindOf(RUNTIME_CLASS(CObject)));
    EXPECT_FALSE(CShape().IsKindOf(RUNTIME_CLASS(CCircle)));
    EXPECT_EQ(CRuntimeClass::CreateObject("NoSuchClass"), nullptr);
    EXPECT_EQ(CRuntimeClass::FromName("ccircle"), nullptr) << "names are exact";
    EXPECT_EQ(RUNTIME_CLASS(CCmdTarget)->CreateObject(), nullptr) << "dynamic but not creatable";
}

// ---------------------------------------------------------------- routing

class CRouteDoc : public CDocument {
    DECLARE_DYNCREATE(CRouteDoc)
public:
    // Command 501 is in the frame's map too, so "doc" in the trace shows that the document was
    // asked before the frame.
    void OnDocCommand() { g_trace.push_back("doc"); }
    void OnShared() { g_trace.push_back("doc-shared"); }
    void OnUpdateShared(CCmdUI* ui)
    {
        // The handler does not continue the routing, so the request ends here. The disabled state
        // it leaves differs from the view's check mark, which lets a test see from the item alone
        // that the document had its say.
        g_trace.push_back("doc-ui");
        ui->Enable(FALSE);
    }
    DECLARE_MESSAGE_MAP()
};
IMPLEMENT_DYNCREATE(CRouteDoc, CDocument)
BEGIN_MESSAGE_MAP(CRouteDoc, CDocument)
ON_COMMAND(501, OnDocCommand)
ON_COMMAND(502, OnShared)
ON_UPDATE_COMMAND_UI(502, OnUpdateShared)
END_MESSAGE_MAP()

class CRouteView : public CView {
    DECLARE_DYNCREATE(CRouteView)
public:
    void OnShared() { g_trace.push_back("view-shared"); }
    void OnUpdateShared(CCmdUI* ui)
    {
        g_trace.push_back("view-ui");
        // The handler has two modes. Normally it sets the check and so settles the request; with
        // the flag set it leaves the item as it is and passes the request on, so that the
        // document's handler for 502 runs next.
        if (continueRouting)
            ui->ContinueRouting();
        else
            ui->SetCheck(1);
    }
    // One map entry covers the ids 600 to 609, and the handler gets the id that was sent: 605
    // leaves "range 605" in the trace.
    void OnRange(UINT id) { g_trace.push_back("range " + std::to_string(id)); }
    void OnInitialUpdate() override
    {
        // The base class calls OnUpdate with hint 0 from here, so "update 0" comes into the trace
        // before "initial-update". The fixture checks that order.
        CView::OnInitialUpdate();
        g_trace.push_back("initial-update");
    }
    void OnUpdate(CView* sender, LPARAM hint, CObject*) override
    {
        (void)sender;
        g_trace.push_back("update " + std::to_string(hint));
    }
    // The flag is shared by all views of the class and outlives a test, so the fixture sets it
    // back to false before each one.
    static bool continueRouting;
    DECLARE_MESSAGE_MAP()
};
bool CRouteView::continueRouting = false;
IMPLEMENT_DYNCREATE(CRouteView, CView)
BEGIN_MESSAGE_MAP(CRouteView, CView)
ON_COMMAND(502, OnShared)
ON_UPDATE_COMMAND_UI(502, OnUpdateShared)
ON_COMMAND_RANGE(600, 609, OnRange)
END_MESSAGE_MAP()

class CRouteFrame : public CFrameWnd {
    DECLARE_DYNCREATE(CRouteFrame)
public:
    // This serves 503, which no other map has, and 501, which the document takes first. A "frame"
    // in the trace for 501 would mean that the document was passed over.
    void OnFrameCommand() { g_trace.push_back("frame"); }
    DECLARE_MESSAGE_MAP()
};
IMPLEMENT_DYNCREATE(CRouteFrame, CFrameWnd)
BEGIN_MESSAGE_MAP(CRouteFrame, CFrameWnd)
ON_COMMAND(503, OnFrameCommand)
ON_COMMAND(501, OnFrameCommand)
END_MESSAGE_MAP()

class CRouteApp : public CWinApp {
public:
    CRouteApp() : CWinApp(L"RouteTest") {}
    void OnAppCommand() { g_trace.push_back("app"); }
    BOOL OnIdle(LONG count) override
    {
        // The base runs first, so its own idle work is done on each turn. The answer is then TRUE
        // for the counts 0, 1 and 2, which asks for another turn and brings Run to count 3 even if
        // the base has nothing more to do.
        const BOOL more = CWinApp::OnIdle(count);
        return count < 3 ? TRUE : more;
    }
    DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(CRouteApp, CWinApp)
ON_COMMAND(504, OnAppCommand)
END_MESSAGE_MAP()

class DocumentShell : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Input state, scripted answers and the prompt log are shared by all tests of the process,
        // so leftovers go before the application makes its windows.
        hvn::win::ResetInputState();
        hvn::win::Prompter::ClearScript();
        hvn::win::Prompter::ClearLog();
        g_trace.clear();
        CRouteView::continueRouting = false;
        app = std::make_unique<CRouteApp>();
        // The application holds the template from AddDocTemplate on. The fixture keeps a plain
        // pointer and does not delete it.
        docTemplate = new CSingleDocTemplate(128, RUNTIME_CLASS(CRouteDoc), RUNTIME_CLASS(CRouteFrame), RUNTIME_CLASS(CRouteView));
        app->AddDocTemplate(docTemplate);
        // This one call makes the document, the frame and the view from the template's three
        // run-time classes. The main window and its active view can be fetched only after it.
        app->OnFileNew();
        frame = dynamic_cast<CFrameWnd*>(app->m_pMainWnd);
        // A fatal failure in SetUp keeps the test body from running, so the tests can use the
        // frame and the view without checking them again.
        ASSERT_NE(frame, nullptr);
        view = dynamic_cast<CRouteView*>(frame->GetActiveView());
        ASSERT_NE(view, nullptr);
        // The start is checked as well: one update, then one initial update. The trace is emptied
        // afterwards, so a test sees just its own calls.
        EXPECT_EQ(g_trace, (std::vector<std::string>{"update 0", "initial-update"}));
        g_trace.clear();
    }
    void TearDown() override
    {
        // The window goes while the application still exists, since the frame routes to it. Both
        // pointers are tested because TearDown also runs after a set-up that failed halfway.
        if (app->m_pMainWnd && app->m_pMainWnd->m_hWnd)
            app->m_pMainWnd->DestroyWindow();
        app.reset();
        // The main frame's end posted the thread's quit: take it back.
        MSG quit;
        // Both ends of the filter are WM_QUIT, so other messages stay in the queue. A quit left
        // behind would end the next message loop of this thread too early.
        while (PeekMessageW(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) {
        }
    }
    std::unique_ptr<CRouteApp> app;
    CSingleDocTemplate* docTemplate = nullptr;
    // The frame and the view belong to the framework, which deletes them with their windows. The
    // pointers hold until TearDown destroys the main window, and no test may delete them.
    CFrameWnd* frame = nullptr;
    CRouteView* view = nullptr;
};

TEST_F(DocumentShell, TheTemplateMakesOneFrameWithTheViewAsPaneZero)
{
    EXPECT_EQ(view->GetDlgCtrlID(), AFX_IDW_PANE_FIRST);
    EXPECT_EQ(::GetParent(view->m_hWnd), frame->m_hWnd);
    EXPECT_EQ(view->m_initialUpdates, 1);
    CDocument* doc = view->GetDocument();
    ASSERT_NE(doc, nullptr);
    EXPECT_TRUE(doc->IsKindOf(RUNTIME_CLASS(CRouteDoc)));
    // A second new document reuses the frame, the view and the document object.
    app->OnFileNew();
    EXPECT_EQ(app->m_pMainWnd, frame);
    EXPECT_EQ(frame->GetActiveView(), view);
    EXPECT_EQ(view->m_initialUpdates, 2) << "once per document";
}

TEST_F(DocumentShell, AFrameRoutesViewDocumentFrameThenApplication)
{
    // Each id tells one step of the route apart. 502 is in the maps of view and document, and the
    // view wins; 501 is in those of document and frame, and the document wins; 503 is known to the
    // frame alone and 504 to the application alone; 605 falls in the view's range.
    frame->SendMessage(WM_COMMAND, 502);
    frame->SendMessage(WM_COMMAND, 501);
    frame->SendMessage(WM_COMMAND, 503);
    frame->SendMessage(WM_COMMAND, 504);
    frame->SendMessage(WM_COMMAND, 605);
    EXPECT_EQ(g_trace, (std::vector<std::string>{"view-shared", "doc", "frame", "app", "range 605"}));
    // An accelerator (high word 1) is a command too.
    g_trace.clear();
    frame->SendMessage(WM_COMMAND, MAKEWPARAM(503, 1));
    EXPECT_EQ(g_trace, (std::vector<std::string>{"frame"}));
}

TEST_F(DocumentShell, StatusRequestsUseTheFrameworkEncoding)
{
    CCmdUI ui;
    ui.m_nID = 502;
    // -1 is the status request: the view's handler settles it.
    EXPECT_TRUE(frame->OnCmdMsg(502, static_cast<int>(CN_UPDATE_COMMAND_UI), &ui, nullptr));
    EXPECT_EQ(ui.m_nCheck, 1);
    EXPECT_EQ(g_trace, (std::vector<std::string>{"view-ui"}));
    // A handler that continues the routing lets the document's handler run too.
    g_trace.clear();
    CRouteView::continueRouting = true;
    CCmdUI again;
    again.m_nID = 502;
    EXPECT_TRUE(frame->OnCmdMsg(502, static_cast<int>(CN_UPDATE_COMMAND_UI), &again, nullptr));
    EXPECT_EQ(g_trace, (std::vector<std::string>{"view-ui", "doc-ui"}));
    // The view left the item untouched in this mode, so the disabled state can come only from the
    // document's handler.
    EXPECT_FALSE(again.m_bEnabled);
    // Asking who handles a command runs nothing.
    g_trace.clear();
    // Given a place for handler facts, the routing writes the target and its function there
    // instead of calling it.
    AFX_CMDHANDLERINFO info{nullptr, nullptr};
    EXPECT_TRUE(frame->OnCmdMsg(501, CN_COMMAND, nullptr, &info));
    // The frame has 501 as well, but the first target on the route is the one reported.
    EXPECT_EQ(info.pTarget, view->GetDocument());
    EXPECT_NE(info.pmf, nullptr);
    EXPECT_TRUE(g_trace.empty());
    // Disabled when nobody handles the command; enabled when only the command has a handler.
    CCmdUI none;
    // 777 is in no map. The TRUE passed to DoUpdate permits it to disable an item that has no
    // handler.
    none.m_nID = 777;
    none.DoUpdate(frame, TRUE);
    EXPECT_FALSE(none.m_bEnabled);
    CCmdUI handled;
    // 503 has a command handler and no status handler, so nothing sets the state and the item
    // stays enabled.
    handled.m_nID = 503;
    handled.DoUpdate(frame, TRUE);
    EXPECT_TRUE(handled.m_bEnabled);
    // A menu entry greyed before (by a blocker since gone) whose status handler sets only the
    // check: the command's handler enables it again.
    CRouteView::continueRouting = false;
    CMenu menu;
    ASSERT_TRUE(menu.CreatePopupMenu());
    menu.AppendMenu(MF_STRING | MF_GRAYED, 502, L"Shared");
    // For a menu entry the state is written into the menu at m_nIndex, so the checks below read
    // the menu and not this object.
    CCmdUI entry;
    entry.m_pMenu = &menu;
    entry.m_nIndex = 0;
    entry.m_nIndexMax = 1;
    entry.m_nID = 502;
    entry.DoUpdate(frame, TRUE);
    EXPECT_EQ(menu.GetMenuState(0, MF_BYPOSITION) & MF_GRAYED, 0u);
    EXPECT_EQ(menu.GetMenuState(0, MF_BYPOSITION) & MF_CHECKED, UINT(MF_CHECKED));
}

TEST_F(DocumentShell, UpdateAllViewsSkipsTheSenderAndSaveModifiedAsks)
{
    CDocument* doc = view->GetDocument();
    g_trace.clear();
    // There is one view. Hint 5 names no sender and reaches it; hint 6 names the view itself as
    // the sender, so nobody is left to tell and the trace keeps a single entry.
    doc->UpdateAllViews(nullptr, 5);
    doc->UpdateAllViews(view, 6);
    EXPECT_EQ(g_trace, (std::vector<std::string>{"update 5"}));

    doc->SetModifiedFlag(TRUE);
    // The answers are used up in order, one for each box. After Cancel the document is still
    // modified, so the second call asks again and takes the No.
    hvn::win::Prompter::Script({IDCANCEL, IDNO});
    EXPECT_FALSE(doc->SaveModified()) << "Cancel keeps the document";
    EXPECT_TRUE(doc->SaveModified()) << "No discards the changes";
    EXPECT_FALSE(doc->IsModified());
    const auto log = hvn::win::Prompter::Log();
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[0].buttons, MB_YESNOCANCEL);
}

TEST_F(DocumentShell, RunCallsOnIdleWithRisingCountsAndReplaysItsScript)
{
    // The first step names the application's command 504, the second has no command and brings an
    // action. Nothing here posts a quit, so Run is expected to return by itself with no step left.
    app->SetInputScript({AfxInputStep{504, {}, nullptr}, AfxInputStep{0, {}, [] { g_trace.push_back("action"); }}});
    g_trace.clear();
    app->Run();
    EXPECT_EQ(g_trace, (std::vector<std::string>{"app", "action"}));
    EXPECT_EQ(app->InputStepsLeft(), 0u);
    // Each idle turn counts up from 0 while OnIdle has more to do.
    ASSERT_GE(app->m_idleCounts.size(), 4u);
    // OnIdle above answers TRUE for 0, 1 and 2, so a turn with count 3 must follow. The size check
    // before these lines keeps the indexes in range.
    EXPECT_EQ(app->m_idleCounts[0], 0);
    EXPECT_EQ(app->m_idleCounts[1], 1);
    EXPECT_EQ(app->m_idleCounts[2], 2);
    EXPECT_EQ(app->m_idleCounts[3], 3);
}

// A window whose status update asks for a paint each time, as a control set again to the
// state it shows once did.
class CRepaintingOnUpdate : public CWnd {
public:
    // Counts the status updates heard, including those past the bound that ask for no paint. The
    // test prints it when it fails.
    int updates = 0;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        // Bounded, so that a loop that starts its passes again after each paint still ends.
        if (message == WM_IDLEUPDATECMDUI && ++updates < 50)
            Invalidate(FALSE);
        return CWnd::WindowProc(message, wParam, lParam);
    }
};

TEST_F(DocumentShell, APaintTheFirstIdlePassAsksForDoesNotStartThePassesAgain)
{
    // Invalidating a hidden window brings no WM_PAINT, so without showing the frame the test would
    // pass without trying anything.
    frame->ShowWindow(SW_SHOW);
    CRepaintingOnUpdate child;
    ASSERT_TRUE(child.Create(nullptr, L"", WS_CHILD | WS_VISIBLE, RECT{0, 0, 20, 20}, frame, 0xE900));
    // The step does nothing; it gives Run a script to finish, and what counts is the idle turns
    // around it.
    app->SetInputScript({AfxInputStep{0, {}, [] {}}});
    app->Run();
    ASSERT_GE(app->m_idleCounts.size(), 2u);
    EXPECT_EQ(app->m_idleCounts[0], 0);
    // A paint that started the passes again would give the counts 0, 0, 0 and so on, until the
    // child stops invalidating itself at 50 updates. The second entry must therefore be 1.
    EXPECT_EQ(app->m_idleCounts[1], 1) << "the later pass waited for " << child.updates << " status updates";
    child.DestroyWindow();
}

TEST_F(DocumentShell, TemporaryWrappersLastUntilIdle)
{
    // The window is made without the framework, so no lasting CWnd belongs to it and FromHandle
    // has to make a temporary one.
    HWND plain = CreateWindowExW(0, L"Message", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
    ASSERT_NE(plain, nullptr);
    CWnd* wrapper = CWnd::FromHandle(plain);
    EXPECT_EQ(CWnd::FromHandle(plain), wrapper) << "the same wrapper until idle";
    EXPECT_EQ(CWnd::FromHandlePermanent(plain), nullptr);
    // This idle pass frees the temporary wrappers, and the old pointer must not be used after it.
    // The new wrapper is checked by its handle, since comparing addresses would prove nothing:
    // freed memory may be used again.
    app->OnIdle(1);
    CWnd* after = CWnd::FromHandle(plain);
    EXPECT_EQ(after->m_hWnd, plain);
    DestroyWindow(plain);
    app->OnIdle(1);
}

TEST_F(DocumentShell, IdleUpdatesDisableCommandButtonsWithoutHandlers)
{
    // A bar of command buttons, as control bars hold them, updated from the frame.
    CWnd bar;
    ASSERT_TRUE(bar.Create(nullptr, L"", WS_CHILD | WS_VISIBLE, RECT{0, 0, 200, 30}, frame, 0xE800));
    CButton handled, unhandled, status;
    ASSERT_TRUE(handled.Create(L"Frame", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, RECT{0, 0, 40, 20}, &bar, 503));
    ASSERT_TRUE(unhandled.Create(L"None", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, RECT{50, 0, 90, 20}, &bar, 777));
    ASSERT_TRUE(status.Create(L"Shared", WS_CHILD | WS_VISIBLE | BS_AUTOCHECKBOX, RECT{100, 0, 140, 20}, &bar, 502));
    // Each button's id is routed from the frame as a status request. 503 has a handler in the
    // frame, 777 has none and the TRUE lets it be disabled, and 502 reaches the view's status
    // handler.
    bar.UpdateDialogControls(frame, TRUE);
    EXPECT_TRUE(handled.IsWindowEnabled());
    EXPECT_FALSE(unhandled.IsWindowEnabled()) << "disabled: nobody handles 777";
    EXPECT_EQ(status.GetCheck(), 1) << "the view's status handler checked it";
    // Continue-routing lets the document's handler decide too (it disables).
    CRouteView::continueRouting = true;
    bar.UpdateDialogControls(frame, TRUE);
    EXPECT_FALSE(status.IsWindowEnabled());
    // Destroying the bar destroys its three buttons as well, while the objects that wrap them are
    // still alive on the stack.
    bar.DestroyWindow();
}

TEST_F(DocumentShell, TheShownViewHasTheFocusAndAPressOnAViewGivesItBack)
{
    EXPECT_EQ(::GetFocus(), view->m_hWnd) << "the active view heard that it is active once shown";
    // Takes a point relative to the window and clicks there in screen coordinates. The injected
    // input is delivered by pumping messages, so the focus can be checked as soon as this returns.
    const auto pressAt = [](CWnd& window, int x, int y) {
        CRect rect;
        window.GetWindowRect(&rect);
        hvn::win::InjectClick(VK_LBUTTON, rect.left + x, rect.top + y);
        hvn::win::PumpMessages();
    };
    // An edit of the frame outside the view, and a plain control inside it.
    CWnd edit, inside;
    CRect client;
    view->GetClientRect(&client);
    ASSERT_TRUE(edit.Create(nullptr, L"", WS_CHILD | WS_VISIBLE, RECT{0, 0, 30, 10}, frame, 0xE900));
    ASSERT_TRUE(inside.Create(nullptr, L"", WS_CHILD | WS_VISIBLE, RECT{0, 0, 20, 20}, view, 1));
    // The focus is moved away before each press. Otherwise the view would still have it and the
    // check would pass even if the press did nothing.
    edit.SetFocus();
    // The middle of the view is aimed at to miss the 20 by 20 control in its corner, which the
    // next press hits on purpose.
    pressAt(*view, client.Width() / 2, client.Height() / 2);
    EXPECT_EQ(::GetFocus(), view->m_hWnd) << "a press on the view itself";
    edit.SetFocus();
    pressAt(inside, 5, 5);
    EXPECT_EQ(::GetFocus(), edit.m_hWnd) << "a press the view missed leaves the focus";
    // A second view beside it, pressed, becomes the frame's active view, with the focus.
    view->MoveWindow(50, 0, 60, 60);
    // A view deletes itself when its window is destroyed, so it is made with new and ended by
    // DestroyWindow, not by delete. It covers x from 0 to 40 and the first view now starts at 50,
    // so a press meets just one of them.
    auto* second = new CRouteView;
    ASSERT_TRUE(second->Create(nullptr, L"", WS_CHILD | WS_VISIBLE, RECT{0, 0, 40, 40}, frame, AFX_IDW_PANE_FIRST + 1));
    edit.SetFocus();
    pressAt(*second, 20, 20);
    EXPECT_EQ(frame->GetActiveView(), second);
    EXPECT_EQ(::GetFocus(), second->m_hWnd);
    pressAt(*view, 30, 30);
    EXPECT_EQ(frame->GetActiveView(), view);
    EXPECT_EQ(::GetFocus(), view->m_hWnd);
    // The press before this made the first view active again, so the frame is not left with an
    // active view that no longer exists.
    second->DestroyWindow();
    inside.DestroyWindow();
    edit.DestroyWindow();
}

// ---------------------------------------------------------------- reflection

std::vector<std::string> g_reflect;

// A list control that hears its own notifications before its parent does. The click uses the plain
// reflection, which ends the notification there; the item change uses the extended form, whose
// BOOL answer decides whether the parent hears it too.
class CReflectingList : public CListCtrl {
public:
    void OnClick(NMHDR*, LRESULT*) { g_reflect.push_back("control"); }
    BOOL OnItemChanged(NMHDR*, LRESULT*)
    {
        g_reflect.push_back("control-ex");
        return FALSE; // the parent hears it as well
    }
    DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(CReflectingList, CListCtrl)
ON_NOTIFY_REFLECT(NM_CLICK, OnClick)
ON_NOTIFY_REFLECT_EX(LVN_ITEMCHANGED, OnItemChanged)
END_MESSAGE_MAP()

class CReflectParent : public CWnd {
public:
    // The parent's map has the same two codes for control 5. A "parent" in the trace of a click
    // would mean that the reflection did not stop it.
    void OnClick(NMHDR*, LRESULT*) { g_reflect.push_back("parent"); }
    void OnItemChanged(NMHDR*, LRESULT*) { g_reflect.push_back("parent-changed"); }
    void OnButton() { g_reflect.push_back("button"); }
    DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(CReflectParent, CWnd)
ON_NOTIFY(NM_CLICK, 5, OnClick)
ON_NOTIFY(LVN_ITEMCHANGED, 5, OnItemChanged)
ON_BN_CLICKED(11785, OnButton)
END_MESSAGE_MAP()

TEST(Reflection, TheControlHearsItsNotificationsFirst)
{
    g_reflect.clear();
    CReflectParent parent;
    ASSERT_TRUE(parent.CreateEx(0, nullptr, L"", WS_OVERLAPPED, 0, 0, 300, 200, nullptr, nullptr));
    CReflectingList list;
    ASSERT_TRUE(list.Create(WS_CHILD | LVS_REPORT, RECT{0, 0, 200, 100}, &parent, 5));
    // The notification is built by hand. Its first field names the list, the control that the
    // reflection has to go back to.
    NMHDR click{list.m_hWnd, 5, NM_CLICK};
    parent.SendMessage(WM_NOTIFY, 5, reinterpret_cast<LPARAM>(&click));
    EXPECT_EQ(g_reflect, (std::vector<std::string>{"control"})) << "a plain reflection ends there";
    g_reflect.clear();
    list.InsertColumn(0, L"Name", LVCFMT_LEFT, 100);
    list.InsertItem(0, L"Part");
    // The trace was cleared before the column and the item were inserted, yet a single pair is
    // expected. So neither insertion may send LVN_ITEMCHANGED; the selection sends it once.
    list.SetItemState(0, LVIS_SELECTED, LVIS_SELECTED);
    EXPECT_EQ(g_reflect, (std::vector<std::string>{"control-ex", "parent-changed"}));
    // A command id above 16 bits reaches the map as its low word.
    g_reflect.clear();
    CButton button;
    // 142857 is 2 * 65536 + 11785, so its low word is 11785, the id in the parent's map.
    ASSERT_TRUE(button.Create(L"OK", WS_CHILD | BS_PUSHBUTTON, RECT{0, 0, 50, 20}, &parent, 142857));
    button.Click();
    EXPECT_EQ(g_reflect, (std::vector<std::string>{"button"}));
}

// A window whose handlers fail in different ways: a runtime error with a text, a lack of memory
// and a user exception. The test tells from the box and the log how each kind is reported.
class CThrowingWnd : public CWnd {
public:
    int paints = 0;
    // The handler throws without having begun a paint, so its window stays invalid unless the
    // framework validates it. The count goes up before the throw and so includes failed paints.
    void OnPaint()
    {
        ++paints;
        throw std::runtime_error("a broken facet in the frame");
    }
    void OnTimer(UINT_PTR) { throw std::bad_alloc(); }
    void OnLButtonDown(UINT, CPoint) { throw std::runtime_error("the press failed"); }
    void OnRButtonDown(UINT, CPoint) { throw CUserException(); }
    DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(CThrowingWnd, CWnd)
ON_WM_PAINT()
ON_WM_TIMER()
ON_WM_LBUTTONDOWN()
ON_WM_RBUTTONDOWN()
END_MESSAGE_MAP()

// A handler of any window message that throws abandons that message: the window and the
// program go on, a person's press is told about in a box, paints and timers only in the log.
TEST(WindowMessages, AThrowingHandlerAbandonsItsMessageAndTheWindowGoesOn)
{
    std::vector<std::wstring> lines;
    // The function keeps a reference to the local list of lines, so it must be taken out again
    // before the test returns.
    AfxSetCommandFailureLog([&](const std::wstring& line) { lines.push_back(line); });
    hvn::win::Prompter::ClearScript();
    hvn::win::Prompter::ClearLog();
    CThrowingWnd wnd;
    ASSERT_TRUE(wnd.CreateEx(0, nullptr, L"", WS_OVERLAPPED | WS_VISIBLE, 0, 0, 200, 100, nullptr, nullptr));
    wnd.UpdateWindow();
    // Showing the window may already have painted it, so the later check counts from here and not
    // from zero.
    const int shown = wnd.paints;
    wnd.InvalidateRect(nullptr);
    // The first call paints and fails, the second must find nothing left to paint. If the area
    // stayed invalid, the count would rise by two, and in a real message loop the paint would be
    // asked for without end.
    wnd.UpdateWindow();
    wnd.UpdateWindow();
    EXPECT_EQ(wnd.paints, shown + 1) << "the failed paint validates its window instead of asking again";
    for (int tick = 0; tick < 3; ++tick)
        EXPECT_EQ(wnd.SendMessage(WM_TIMER, 7, 0), 0);
    EXPECT_TRUE(hvn::win::Prompter::Log().empty()) << "repeating messages ask nobody";

    wnd.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(10, 10));
    ASSERT_EQ(hvn::win::Prompter::Log().size(), 1u);
    EXPECT_NE(hvn::win::Prompter::Log()[0].text.find(L"the press failed"), std::wstring::npos);
    // The press fails too, but CUserException means that the user has heard of the matter, so the
    // number of boxes stays at one.
    wnd.SendMessage(WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(10, 10));
    EXPECT_EQ(hvn::win::Prompter::Log().size(), 1u) << "a user exception has told the user already";

    // Paint, timer and left press leave one line each, in the order in which they first failed.
    // The repeated paint and the three ticks add none, and neither does the user exception.
    ASSERT_EQ(lines.size(), 3u) << "one line per kind of message";
    EXPECT_NE(lines[0].find(L"0x000F could not be handled: a broken facet in the frame"), std::wstring::npos);
    // The lack of memory is logged in words of its own, where the other two lines carry the text
    // of the exception.
    EXPECT_NE(lines[1].find(L"not enough memory"), std::wstring::npos);
    EXPECT_TRUE(::IsWindow(wnd.m_hWnd));
    wnd.DestroyWindow();
    // Takes out the function that writes into the local lines.
    AfxSetCommandFailureLog(nullptr);
}

// The window handlers hear the other window of a focus or capture change from the field the
// message carries it in: the old or new focus in wParam, the new capture owner in lParam.
class CChangeWnd : public CWnd {
public:
    HWND captureTakenBy = nullptr, focusTo = nullptr;
    // Tells a handler that never ran from one that ran with no new owner, since the handle is null
    // in both cases.
    bool heardCapture = false;
    void OnCaptureChanged(CWnd* next)
    {
        heardCapture = true;
        captureTakenBy = next ? next->m_hWnd : nullptr;
    }
    void OnKillFocus(CWnd* next) { focusTo = next ? next->m_hWnd : nullptr; }
    DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(CChangeWnd, CWnd)
ON_WM_CAPTURECHANGED()
ON_WM_KILLFOCUS()
END_MESSAGE_MAP()

TEST(WindowMessages, CaptureAndFocusChangesNameTheOtherWindow)
{
    CChangeWnd first;
    CWnd second;
    ASSERT_TRUE(first.CreateEx(0, nullptr, L"", WS_OVERLAPPED | WS_VISIBLE, 0, 0, 100, 100, nullptr, nullptr));
    ASSERT_TRUE(second.CreateEx(0, nullptr, L"", WS_OVERLAPPED | WS_VISIBLE, 120, 0, 100, 100, nullptr, nullptr));
    // The message is sent by hand with 0 in wParam, so a handler that read the wrong field would
    // get a null window. The focus message below does the same the other way round.
    first.SendMessage(WM_CAPTURECHANGED, 0, reinterpret_cast<LPARAM>(second.m_hWnd));
    EXPECT_TRUE(first.heardCapture);
    EXPECT_EQ(first.captureTakenBy, second.m_hWnd);
    first.SendMessage(WM_KILLFOCUS, reinterpret_cast<WPARAM>(second.m_hWnd), 0);
    EXPECT_EQ(first.focusTo, second.m_hWnd);
    second.DestroyWindow();
    first.DestroyWindow();
}

// A control's inner window comes back as an object of the control's class, also when the
// same window was wrapped as a plain CWnd before (the sanitizer checks the calls' types).
TEST(Controls, InnerWindowsAreWrappedInTheirOwnClass)
{
    CWnd parent;
    ASSERT_TRUE(parent.CreateEx(0, nullptr, L"", WS_OVERLAPPED, 0, 0, 300, 200, nullptr, nullptr));
    CListCtrl list;
    ASSERT_TRUE(list.Create(WS_CHILD | LVS_REPORT, RECT{0, 0, 200, 100}, &parent, 5));
    list.InsertColumn(0, L"Name", LVCFMT_LEFT, 100);
    list.InsertColumn(1, L"Size", LVCFMT_LEFT, 60);
    const HWND header = reinterpret_cast<HWND>(list.SendMessage(LVM_GETHEADER));
    ASSERT_NE(header, nullptr);
    // Wrapping the header as a plain CWnd first is the hard case: the handle is now known under
    // the wrong class. GetHeaderCtrl has to make a second object, since casting the first to
    // CHeaderCtrl would be undefined.
    CWnd* plain = CWnd::FromHandle(header);
    CHeaderCtrl* typed = list.GetHeaderCtrl();
    ASSERT_NE(typed, nullptr);
    EXPECT_NE(static_cast<CWnd*>(typed), plain);
    EXPECT_NE(dynamic_cast<CHeaderCtrl*>(static_cast<CWnd*>(typed)), nullptr);
    EXPECT_EQ(typed->GetItemCount(), 2);
    EXPECT_EQ(list.GetHeaderCtrl(), typed) << "one wrapper until idle";
    // No idle pass runs in this test, so the temporary wrappers are freed here. Both pointers to
    // the header's wrappers are dead afterwards.
    CWnd::DeleteTempMap();
}

// ---------------------------------------------------------------- dialogs

// An in-memory template: a caption, an edit, a check box, a combo, OK (default) and Cancel.
std::vector<uint8_t> TestTemplate()
{
    std::vector<uint8_t> b;
    // Writes the low 16 bits, low byte first: 0x1234 becomes 0x34, 0x12. Higher bits are dropped,
    // so dword splits its value in two before calling it.
    auto word = [&](uint32_t v) {
        b.push_back(static_cast<uint8_t>(v & 0xFF));
        b.push_back(static_cast<uint8_t>(v >> 8));
    };
    auto dword = [&](uint32_t v) {
        word(v & 0xFFFF);
        word(v >> 16);
    };
    // A character takes two bytes in the template, however wide wchar_t is here, and a zero word
    // ends the text.
    auto text = [&](const std::wstring& s) {
        for (wchar_t c : s)
            word(static_cast<uint32_t>(c));
        word(0);
    };
    // An item has to start at a multiple of 4 bytes. After texts of odd length the offset may be
    // 30, for example, and two zero bytes bring it to 32.
    auto align = [&] {
        while (b.size() % 4)
            b.push_back(0);
    };
    dword(WS_POPUP | WS_CAPTION | DS_SETFONT | DS_MODALFRAME);
    dword(0);
    // The number of items, which must match the calls of item below.
    word(5);
    // Position and size in dialog units. The place 0, 0 matters: the centring test relies on it as
    // a template without a place of its own.
    word(0), word(0), word(200), word(100);
    // No menu, the standard dialog class, then the caption.
    word(0), word(0), text(L"Values");
    // Size and face of the font belong here because DS_SETFONT is in the style; without that flag
    // the reader would take these bytes for the first item.
    word(8), text(L"MS Shell Dlg");
    auto item = [&](DWORD style, int x, int y, int cx, int cy, int id, WORD atom, const std::wstring& caption) {
        align();
        dword(WS_CHILD | WS_VISIBLE | style);
        dword(0);
        word(static_cast<uint32_t>(x)), word(static_cast<uint32_t>(y)), word(static_cast<uint32_t>(cx)),
            word(static_cast<uint32_t>(cy));
        word(static_cast<uint32_t>(id));
        // 0xFFFF says that a class number follows instead of a name: 0x80 is a button, 0x81 an
        // edit and 0x85 a combo box.
        word(0xFFFF), word(atom);
        text(caption);
        // A zero length: the item has no creation data.
        word(0);
    };
    item(ES_AUTOHSCROLL | WS_TABSTOP | WS_BORDER, 10, 10, 80, 12, 100, 0x81, L"");
    item(BS_AUTOCHECKBOX | WS_TABSTOP, 10, 30, 80, 12, 101, 0x80, L"Metric");
    item(CBS_DROPDOWNLIST | WS_TABSTOP, 10, 50, 80, 60, 102, 0x85, L"");
    item(BS_DEFPUSHBUTTON | WS_TABSTOP, 100, 80, 40, 14, IDOK, 0x80, L"OK");
    item(BS_PUSHBUTTON | WS_TABSTOP, 150, 80, 40, 14, IDCANCEL, 0x80, L"Cancel");
    return b;
}

// A dialog with a number, a check box and a choice. Its members are the values from before and
// after the dialog, and one exchange routine carries them both ways: into the controls at the
// start and back on OK.
class CValuesDialog : public CDialog {
public:
    int m_count = 3;
    int m_metric = 0;
    int m_unit = 0;
    CComboBox m_units;
    int m_oks = 0;

    BOOL OnInitDialog() override
    {
        CDialog::OnInitDialog();
        return TRUE;
    }
    void DoDataExchange(CDataExchange* pDX) override
    {
        // This comes first because it ties m_units to the combo's window, which the calls on it
        // below need.
        DDX_Control(pDX, 102, m_units);
        // The entries are added when the controls are being filled, and just once: a later fill
        // finds two entries already and does not double them.
        if (!pDX->m_bSaveAndValidate && m_units.GetCount() == 0) {
            m_units.AddString(L"mm");
            m_units.AddString(L"inch");
            m_units.SetCurSel(m_unit);
        }
        // The range check must directly follow the exchange of its control, since a failure refers
        // to the control exchanged last. That is how the focus gets back to edit 100.
        DDX_Text(pDX, 100, m_count);
        DDV_MinMaxInt(pDX, m_count, 1, 50);
        DDX_Check(pDX, 101, m_metric);
        DDX_CBIndex(pDX, 102, m_unit);
    }
    void OnOK() override
    {
        // Counted before the base class checks the values, so refused presses are included.
        ++m_oks;
        CDialog::OnOK();
    }
};

class DialogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        hvn::win::ResetInputState();
        hvn::win::Prompter::ClearScript();
        hvn::win::Prompter::ClearLog();
        bytes = TestTemplate();
        // A moveable block has no fixed address, so it is locked for the copy and unlocked again.
        // The dialogs take the handle, not a pointer.
        block = GlobalAlloc(GMEM_MOVEABLE, bytes.size());
        std::copy(bytes.begin(), bytes.end(), static_cast<uint8_t*>(GlobalLock(block)));
        GlobalUnlock(block);
    }
    void TearDown() override
    {
        // The dialogs are local to the test bodies and gone by now, so nothing uses the template
        // any more.
        GlobalFree(block);
        hvn::win::Prompter::ClearScript();
    }
    std::vector<uint8_t> bytes;
    HGLOBAL block = nullptr;
};

void Type(HWND dialog, int id, const std::wstring& text)
{
    HWND control = GetDlgItem(dialog, id);
    SetForegroundWindow(dialog);
    SetFocus(control);
    // Selects the whole text, so the typed text replaces it: "12" typed over the first 3 gives 12
    // and not 312 or 123. The focus must be set before, because injected text goes to the focused
    // window.
    SendMessageW(control, EM_SETSEL, 0, -1);
    hvn::win::InjectText(text);
}

TEST_F(DialogTest, AScriptFillsTheDialogAndOkStoresTheValues)
{
    CValuesDialog dlg;
    dlg.InitModalIndirect(block);
    // DoModal returns when the dialog is over, so its script has to be ready before. A step either
    // gives an answer such as IDOK or has 0 and an action, which gets the dialog's window; the
    // steps are played in order.
    hvn::win::Prompter::ScriptSteps({
        {0, [](HWND d) { Type(d, 100, L"12"); }, {}},
        {0, [](HWND d) { SendMessageW(GetDlgItem(d, 101), BM_CLICK, 0, 0); }, {}},
        {0, [](HWND d) { hvn::win::PickComboItem(GetDlgItem(d, 102), 1); }, {}},
        {IDOK, nullptr, {}},
    });
    EXPECT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(dlg.m_count, 12);
    EXPECT_EQ(dlg.m_metric, 1);
    EXPECT_EQ(dlg.m_unit, 1);
    EXPECT_EQ(dlg.m_hWnd, nullptr) << "the window is gone after DoModal";
    const auto log = hvn::win::Prompter::Log();
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log.back().kind, L"Dialog");
    EXPECT_EQ(log.back().caption, L"Values");
    EXPECT_EQ(log.back().answer, IDOK);
}

TEST_F(DialogTest, AFailedCheckTellsFocusesAndKeepsTheDialogOpen)
{
    CValuesDialog dlg;
    dlg.InitModalIndirect(block);
    HWND focusAfterFailure = nullptr;
    HWND edit = nullptr;
    // 99 is above the limit of 50, so the first OK raises a box and the second OK answers that
    // box, not the dialog. The dialog is still open for the next steps, where 7 passes the check.
    hvn::win::Prompter::ScriptSteps({
        {0, [](HWND d) { Type(d, 100, L"99"); }, {}},
        {IDOK, nullptr, {}}, // refused: out of range
        {IDOK, nullptr, {}}, // the check's message box
        {0,
         [&](HWND d) {
             // The focus is read before Type runs, because Type sets it to the edit itself and
             // would hide a failure.
             focusAfterFailure = GetFocus();
             edit = GetDlgItem(d, 100);
             Type(d, 100, L"7");
         },
         {}},
        {0,
         [](HWND d) {
             SetForegroundWindow(d);
             hvn::win::InjectKeyPress(VK_RETURN); // Enter presses the default button
         },
         {}},
    });
    EXPECT_EQ(dlg.DoModal(), IDOK);
    // One refused press and one by the Enter key. The OK given to the message box is not among
    // them.
    EXPECT_EQ(dlg.m_oks, 2);
    EXPECT_EQ(dlg.m_count, 7);
    EXPECT_EQ(focusAfterFailure, edit);
    bool told = false;
    for (const auto& p : hvn::win::Prompter::Log())
        told = told || (p.kind == L"MessageBox" && p.text == L"Please enter an integer between 1 and 50.");
    EXPECT_TRUE(told);
}

TEST_F(DialogTest, CancelSkipsTheExchange)
{
    CValuesDialog dlg;
    dlg.InitModalIndirect(block);
    // 40 is within the range, so OK would have stored it. The old 3 therefore shows that Cancel
    // stored nothing.
    hvn::win::Prompter::ScriptSteps({{0, [](HWND d) { Type(d, 100, L"40"); }, {}}, {IDCANCEL, nullptr, {}}});
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    EXPECT_EQ(dlg.m_count, 3);
}

// Moves itself to 5, 5 while it starts up, if asked to. The framework must notice the move and
// leave the dialog where it is.
class CPlacedDialog : public CValuesDialog {
public:
    explicit CPlacedDialog(bool placesItself) : m_placesItself(placesItself) {}
    BOOL OnInitDialog() override
    {
        CValuesDialog::OnInitDialog();
        if (m_placesItself)
            SetWindowPos(nullptr, 5, 5, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        return TRUE;
    }

private:
    bool m_placesItself;
};

// The framework centres a modal dialog on its owner once it has started up, unless its
// template gives it a place or it placed itself meanwhile.
TEST_F(DialogTest, AModalDialogWithNoPlaceOfItsOwnOpensCentredOnItsOwner)
{
    // The owner's centre is at 100 + 600 / 2 = 400 and 80 + 400 / 2 = 280, the numbers compared
    // below.
    HWND owner = CreateWindowExW(0, L"STATIC", L"", WS_OVERLAPPED | WS_VISIBLE, 100, 80, 600, 400, nullptr, nullptr,
                                 nullptr, nullptr);
    ASSERT_NE(owner, nullptr);
    struct Case {
        const char* name;
        short x, y;
        bool placesItself, centred;
    };
    const Case cases[] = {
        {"no place", 0, 0, false, true},
        {"a place in its template", 20, 10, false, false},
        {"placed while starting up", 0, 0, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The block is shared by the three cases. Each one writes both coordinates, so nothing is
        // left over from the case before.
        auto* head = static_cast<DLGTEMPLATE*>(GlobalLock(block));
        head->x = c.x;
        head->y = c.y;
        GlobalUnlock(block);
        CPlacedDialog dlg(c.placesItself);
        dlg.InitModalIndirect(block, CWnd::FromHandle(owner));
        RECT shown{};
        // The rectangle is taken in a step, when the dialog has started up and been placed; after
        // DoModal there is no window to ask.
        hvn::win::Prompter::ScriptSteps({{0, [&shown](HWND d) { GetWindowRect(d, &shown); }, {}}, {IDCANCEL, nullptr, {}}});
        EXPECT_EQ(dlg.DoModal(), IDCANCEL);
        // If the step had not run, the rectangle would still be all zeros and a case that expects
        // no centring would pass for nothing.
        ASSERT_GT(shown.right, shown.left);
        // The sums of the edges are compared with twice the centre, which avoids halves. A width
        // of 301 cannot be centred exactly: 249 to 550 gives 799 against 800, so a difference of 1
        // is allowed.
        const bool centred = std::abs((shown.left + shown.right) - 2 * 400) <= 1 &&
                             std::abs((shown.top + shown.bottom) - 2 * 280) <= 1;
        EXPECT_EQ(centred, c.centred) << shown.left << "," << shown.top << " to " << shown.right << "," << shown.bottom;
    }
    DestroyWindow(owner);
}

TEST_F(DialogTest, EmptyItemlessTemplatesWorkAndLyingCountsFail)
{
    // The 78-byte template of a dialog that makes its controls itself.
    HGLOBAL empty = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, 78);
    // The zeroed block already says no items, no place, no menu, the standard class and no
    // caption, so just the other fields are written. They end at byte 52: the face starts at 26
    // and takes 12 characters and a terminator.
    auto* p = static_cast<uint8_t*>(GlobalLock(empty));
    const uint32_t style = 0x80C800C0u;
    for (int i = 0; i < 4; ++i)
        p[i] = static_cast<uint8_t>(style >> (8 * i));
    // The width goes low byte first: 280 is 0x0118, so 0x18 and then 1. The height of 160 fits in
    // one byte.
    p[14] = 280 & 0xFF, p[15] = 280 >> 8, p[16] = 160;
    // The font size follows the three empty words for menu, class and caption at 18, 20 and 22.
    p[24] = 8;
    const std::wstring face = L"MS Shell Dlg";
    for (size_t i = 0; i < face.size(); ++i)
        p[26 + 2 * i] = static_cast<uint8_t>(face[i]);
    GlobalUnlock(empty);
    CDialog dlg;
    ASSERT_TRUE(dlg.CreateIndirect(empty));
    // Its size in the units of its font (8 points of "MS Shell Dlg").
    RECT client{};
    dlg.GetClientRect(&client);
    RECT units{0, 0, 280, 160};
    // The dialog converts the units with its own font, so the comparison holds whatever size in
    // pixels that font has here.
    dlg.MapDialogRect(&units);
    EXPECT_EQ(client.right, units.right);
    EXPECT_EQ(client.bottom, units.bottom);
    dlg.DestroyWindow();

    // A count of items the bytes cannot hold fails creation.
    p = static_cast<uint8_t*>(GlobalLock(empty));
    // An item takes at least 18 bytes, so 40 of them need 720 and the block has 78. A reader that
    // trusted the count would run past its end.
    p[8] = 40;
    GlobalUnlock(empty);
    EXPECT_EQ(CreateDialogIndirectParamW(nullptr, static_cast<const DLGTEMPLATE*>(GlobalLock(empty)), nullptr, nullptr, 0),
              nullptr);
    GlobalUnlock(empty);
    GlobalFree(empty);
}

// 7 * 6 / 4 is 10.5 and goes to 11, and its negative goes to -11, where rounding up would give
// -10. A divisor of 0 gives -1 instead of a fault.
TEST(MulDiv, RoundsHalfAwayFromZero)
{
    EXPECT_EQ(MulDiv(7, 6, 4), 11);   // 10.5
    EXPECT_EQ(MulDiv(-7, 6, 4), -11); // -10.5
    EXPECT_EQ(MulDiv(5, 6, 4), 8);    // 7.5
    EXPECT_EQ(MulDiv(1, 1, 3), 0);
    EXPECT_EQ(MulDiv(1, 1, 0), -1);
}

// ---------------------------------------------------------------- strings, collections, profile

TEST(CString, FormatsFindsAndTrimsAsTheFrameworkDoes)
{
    CString s;
    s.Format(L"%s=%d", L"count", 12);
    EXPECT_EQ(s, L"count=12");
    EXPECT_EQ(s.Find(L'='), 5);
    EXPECT_EQ(s.Mid(6), L"12");
    // Asking for more characters than there are gives the whole text.
    EXPECT_EQ(s.Left(99), L"count=12");
    CString padded(L"  a b  ");
    padded.Trim();
    EXPECT_EQ(padded, L"a b");
    EXPECT_EQ(CString(L"ABC").CompareNoCase(L"abc"), 0);
    // The buffer has room for 32 characters, written behind the string's back. ReleaseBuffer finds
    // the new length from the terminator, here 1; until then the string's own length is not to be
    // relied on.
    wchar_t* buf = s.GetBuffer(32);
    wcscpy(buf, L"x");
    s.ReleaseBuffer();
    EXPECT_EQ(s.GetLength(), 1);
    int start = 0;
    CString path(L"a;b;;c");
    std::vector<std::wstring> tokens;
    // Each call moves start past the token it returns and sets it to -1 when none is left, so the
    // test must come after the call. The empty piece between the two semicolons is skipped.
    for (CString t = path.Tokenize(L";", start); start >= 0; t = path.Tokenize(L";", start))
        tokens.push_back(t.str());
    EXPECT_EQ(tokens, (std::vector<std::wstring>{L"a", L"b", L"c"}));
}

TEST(Collections, ListsKeepPositionsAndArraysCheckIndexes)
{
    CStringList list;
    list.AddTail(L"b");
    // A position stays good while other elements come and go: this one still names "a" after "c"
    // is added and "b" removed.
    POSITION head = list.AddHead(L"a");
    list.AddTail(L"c");
    list.RemoveAt(list.Find(L"b"));
    std::vector<std::wstring> seen;
    // GetNext returns the element at pos and moves pos on; it becomes null after the last one.
    for (POSITION pos = list.GetHeadPosition(); pos;)
        seen.push_back(list.GetNext(pos).str());
    EXPECT_EQ(seen, (std::vector<std::wstring>{L"a", L"c"}));
    EXPECT_EQ(list.GetAt(head), L"a");
    CUIntArray array;
    array.Add(1);
    EXPECT_THROW(array.GetAt(3), std::out_of_range);
    CMapStringToPtr map;
    int x = 0;
    map.SetAt(L"k", &x);
    void* found = nullptr;
    EXPECT_TRUE(map.Lookup(L"k", found));
    EXPECT_EQ(found, &x);
}

TEST(AppProfile, StoresStringsBinariesAndRecentLists)
{
    // The profile is one object for the whole process. Its two names say where the values are
    // kept, so they are set before the first access and cleared at the end.
    auto& profile = hvn::win::AppProfile::Instance();
    profile.registryKey = L"CorvanTest";
    profile.profileName = L"MfcTest";
    EXPECT_TRUE(profile.WriteProfileString(L"Settings", L"Name", L"\u00b5m"));
    EXPECT_EQ(profile.GetProfileString(L"Settings", L"Name", L"none"), L"\u00b5m");
    EXPECT_EQ(profile.GetProfileString(L"Settings", L"Missing", L"none"), L"none");
    // The zero in the middle must not end the data, and 255 must come back as it was.
    const BYTE placement[4] = {1, 2, 0, 255};
    EXPECT_TRUE(profile.WriteProfileBinary(L"Settings", L"Blob", placement, 4));
    std::vector<BYTE> read;
    ASSERT_TRUE(profile.GetProfileBinary(L"Settings", L"Blob", read));
    EXPECT_EQ(read, (std::vector<BYTE>{1, 2, 0, 255}));

    CRecentFileList recent(38339, L"Recent Projects", L"Project%d", 4, 30);
    // The list holds four. After five additions it is e, d, c, b and "a" has dropped out; B.CORVAN
    // then matches "b" without regard to case and moves to the front in its new spelling: B, e, d,
    // c.
    for (const wchar_t* f : {L"a.corvan", L"b.corvan", L"c.corvan", L"d.corvan", L"e.corvan", L"B.CORVAN"})
        recent.Add(f);
    recent.WriteList();
    // A second object reads the list back, so its entries can come only from the profile.
    CRecentFileList again(38339, L"Recent Projects", L"Project%d", 4, 30);
    again.ReadList();
    ASSERT_EQ(again.GetCount(), 4);
    EXPECT_EQ(again[0], L"B.CORVAN") << "a file added again moves to the front";
    EXPECT_EQ(again[1], L"e.corvan");
    EXPECT_EQ(again[3], L"c.corvan");
    EXPECT_EQ(profile.GetProfileString(L"Recent Projects", L"Project1", L""), L"B.CORVAN");

    // Paths in Windows form, given or read from an earlier version's list, are kept and shown
    // as the file system names them.
    CRecentFileList parts(38343, L"Recent Parts", L"Part%d", 4, 60);
    parts.Add(L"\\tmp\\job\\Wuson.stl");
    // Added second, so it takes the front and the first path moves to index 1, where both its
    // spelling and its number are checked.
    parts.Add(L"/tmp/job/exp_spider.stl");
    EXPECT_EQ(parts[1], L"/tmp/job/Wuson.stl");
    EXPECT_EQ(parts.GetDisplayName(1), L"&2 /tmp/job/Wuson.stl");
    EXPECT_TRUE(profile.WriteProfileString(L"Recent Projects", L"Project2", L"\\tmp\\old\\a.corvan"));
    again.ReadList();
    EXPECT_EQ(again[1], L"/tmp/old/a.corvan");

    // The list's entries take the place-holder's place in a menu, also where the place-holder
    // has another id (a managed menu's), and again at each update; an empty list shows one
    // greyed entry.
    CRecentFileList empty(38343, L"Recent Parts", L"Part%d", 4, 30);
    // The first id is the list's own first one, the second is foreign to it.
    for (UINT placeHolder : {38339u, 10016u}) {
        SCOPED_TRACE(placeHolder);
        CMenu menu;
        ASSERT_TRUE(menu.CreatePopupMenu());
        menu.AppendMenu(MF_STRING, 100, L"Before");
        menu.AppendMenu(MF_STRING, placeHolder, L"Recent projects 1");
        menu.AppendMenu(MF_STRING, 101, L"After");
        // The first pass swaps one entry for four, so 3 entries become 6. The second must replace
        // those four and stay at 6; adding them again would give more.
        for (int pass = 0; pass < 2; ++pass) {
            CCmdUI ui;
            ui.m_pMenu = &menu;
            ui.m_nIndex = 1;
            // After the first pass the entry at index 1 carries the list's first id, whatever the
            // place-holder had.
            ui.m_nID = pass == 0 ? placeHolder : 38339;
            ui.m_nIndexMax = menu.GetMenuItemCount();
            again.UpdateMenu(&ui);
            ASSERT_EQ(menu.GetMenuItemCount(), 6);
            EXPECT_EQ(menu.GetMenuItemID(0), 100u);
            for (int i = 0; i < 4; ++i)
                EXPECT_EQ(menu.GetMenuItemID(1 + i), 38339u + UINT(i));
            EXPECT_EQ(menu.GetMenuItemID(5), 101u);
        }
        CString first;
        menu.GetMenuString(1, first, MF_BYPOSITION);
        // The shown text has a number in front of the name, so the name is searched for and not
        // compared.
        EXPECT_NE(first.Find(L"B.CORVAN"), -1);
    }
    {
        CMenu menu;
        ASSERT_TRUE(menu.CreatePopupMenu());
        menu.AppendMenu(MF_STRING, 10016, L"Recent parts 1");
        CCmdUI ui;
        ui.m_pMenu = &menu;
        ui.m_nIndex = 0;
        ui.m_nID = 10016;
        ui.m_nIndexMax = 1;
        empty.UpdateMenu(&ui);
        ASSERT_EQ(menu.GetMenuItemCount(), 1);
        // The foreign id is replaced by the list's first id even when there is nothing to show.
        EXPECT_EQ(menu.GetMenuItemID(0), 38343u);
        EXPECT_TRUE(menu.GetMenuState(0, MF_BYPOSITION) & MF_GRAYED);
    }
    // A null entry name removes the whole section. This has to happen before the two names are
    // cleared, since they say where the sections are.
    profile.WriteProfileString(L"Settings", nullptr, nullptr);
    profile.WriteProfileString(L"Recent Projects", nullptr, nullptr);
    profile.registryKey.clear();
    profile.profileName.clear();
}

} // namespace
