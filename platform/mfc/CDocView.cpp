/*
 * Runs the document/view side of the framework: it opens documents into frames and views, routes
 * commands through them, and closes everything again. A template's CCreateContext travels through
 * CreateEx into the frame's OnCreate, which makes the view, and the view's OnCreate adds itself to
 * the document. Documents and views hold raw pointers to each other that either destructor clears.
 * Frames and views delete themselves in PostNcDestroy, so after a failed creation or a
 * DestroyWindow callers must not touch them. An opened document is filled before its frame sends
 * the views their initial update.
 */
#include "platform/mfc/CDocView.h"

#include <algorithm>

#include "platform/mfc/CControlBar.h"
#include "platform/mfc/CMenu.h"
#include "platform/mfc/CWinApp.h"
#include "platform/win/controls/CommCtrl.h"
#include "platform/win/controls/Controls.h"
#include "platform/win/controls/Menu.h"
#include "platform/win/system/SystemFacts.h"
#include "platform/win/window/Input.h"
#include "platform/win/window/Prompter.h"
#include "platform/win/modules/Resource.h"

// ---------------------------------------------------------------- CDocument

IMPLEMENT_DYNAMIC(CDocument, CCmdTarget)

BEGIN_MESSAGE_MAP(CDocument, CCmdTarget)
ON_COMMAND(ID_FILE_SAVE, OnFileSave)
ON_COMMAND(ID_FILE_SAVE_AS, OnFileSaveAs)
ON_COMMAND(ID_FILE_CLOSE, OnFileClose)
END_MESSAGE_MAP()

CDocument::CDocument() = default;

// Views may outlive the document, so their back pointers are cleared; otherwise ~CView would call
// RemoveView on a deleted object. RemoveDocument then makes a single-document template forget its
// m_pOnlyDoc.
CDocument::~CDocument()
{
    for (CView* v : m_views)
        v->m_pDocument = nullptr;
    if (m_pDocTemplate)
        m_pDocTemplate->RemoveDocument(this);
}

// A frame holding several of the document's views has its title refreshed once per view, which
// only repeats the same text.
void CDocument::SetTitle(LPCWSTR title)
{
    m_strTitle = title;
    for (CView* v : m_views)
        if (CFrameWnd* frame = v->GetParentFrame())
            frame->OnUpdateFrameTitle(TRUE);
}

void CDocument::SetPathName(LPCWSTR path, BOOL addToRecent)
{
    m_strPathName = path;
    CString title = m_strPathName;
    // Both separators are searched because a path may mix them, and the later one wins.
    // ReverseFind gives -1 for none, so a bare name stays whole. For C:\maps\one.txt the last
    // separator is at 7 and Mid(8) leaves one.txt.
    const int slash = std::max(title.ReverseFind(L'\\'), title.ReverseFind(L'/'));
    if (slash >= 0)
        title = title.Mid(slash + 1);
    SetTitle(title);
    if (addToRecent)
        if (CWinApp* app = AfxGetApp())
            app->AddToRecentFileList(path);
}

void CDocument::AddView(CView* view)
{
    // A null view or one already listed is ignored, so a view appears once in the list and gets
    // one OnUpdate per round.
    if (!view || std::find(m_views.begin(), m_views.end(), view) != m_views.end())
        return;
    m_views.push_back(view);
    view->m_pDocument = this;
}

void CDocument::RemoveView(CView* view)
{
    m_views.remove(view);
    if (view)
        view->m_pDocument = nullptr;
}

POSITION CDocument::GetFirstViewPosition() const
{
    // A POSITION here is not a pointer but the view's index plus one, which keeps null free to
    // mean the end.
    return m_views.empty() ? nullptr : reinterpret_cast<POSITION>(static_cast<uintptr_t>(1));
}

// Answers the view at pos and moves pos on. With three views pos runs 1, 2, 3: at 3 the index is
// 2, there is no next view, and pos becomes null. Since pos is an index, adding or removing views
// during a walk shifts what it refers to.
CView* CDocument::GetNextView(POSITION& pos) const
{
    const size_t i = reinterpret_cast<uintptr_t>(pos) - 1;
    // With a null pos the subtraction wraps to a huge index, but the null test answers first. The
    // range test covers a list that shrank since pos was handed out.
    if (!pos || i >= m_views.size()) {
        pos = nullptr;
        return nullptr;
    }
    CView* v = *std::next(m_views.begin(), static_cast<std::ptrdiff_t>(i));
    pos = i + 1 < m_views.size() ? reinterpret_cast<POSITION>(static_cast<uintptr_t>(i + 2)) : nullptr;
    return v;
}

void CDocument::UpdateAllViews(CView* sender, LPARAM hint, CObject* hintObject)
{
    // The loop runs over a copy, so an OnUpdate that adds or removes views does not invalidate its
    // iterators; a view added meanwhile is not called in this round.
    const std::list<CView*> views = m_views;
    for (CView* v : views)
        if (v != sender)
            v->OnUpdate(sender, hint, hintObject);
}

BOOL CDocument::OnNewDocument()
{
    // Contents go before the flag is cleared, so an override of DeleteContents that marks the
    // document modified does not leave a new document looking changed. The emptied path makes the
    // next save one without a path.
    DeleteContents();
    m_strPathName.Empty();
    SetModifiedFlag(FALSE);
    return TRUE;
}

// The base reads nothing from the path and does not store it; OpenDocumentFile calls SetPathName
// after this succeeds.
BOOL CDocument::OnOpenDocument(LPCWSTR)
{
    DeleteContents();
    SetModifiedFlag(FALSE);
    return TRUE;
}

BOOL CDocument::OnSaveDocument(LPCWSTR)
{
    SetModifiedFlag(FALSE);
    return TRUE;
}

void CDocument::OnCloseDocument()
{
    // Destroying a frame destroys its child views, which delete themselves and call RemoveView, so
    // m_views shrinks while the loop runs. The copy keeps the iterators valid.
    const std::list<CView*> views = m_views;
    for (CView* v : views)
        if (CFrameWnd* frame = v->GetParentFrame())
            frame->DestroyWindow();
    DeleteContents();
    // Deletion must be the last step, and callers must not use the document afterwards unless
    // m_bAutoDelete is off.
    if (m_bAutoDelete)
        delete this;
}

// Empty hook for derived documents. It runs on new, open and close, so an override has to cope
// with a document that holds nothing yet.
void CDocument::DeleteContents()
{
}

// TRUE means the caller may go on to close or replace the document, FALSE that it must stop.
// Cancel gives FALSE, and so does a Yes whose save fails.
BOOL CDocument::SaveModified()
{
    if (!IsModified())
        return TRUE;
    // The prompt names the document by its full path, else by its title, else by the untitled
    // string.
    CString name = m_strPathName.IsEmpty() ? m_strTitle : m_strPathName;
    if (name.IsEmpty())
        name.LoadString(AFX_IDS_UNTITLED);
    CString prompt;
    // A loaded prompt without the %1 placeholder could not show the name, so it is replaced just
    // like a missing one.
    if (!prompt.LoadString(AFX_IDP_ASK_TO_SAVE) || prompt.Find(L"%1") < 0)
        prompt = L"Save changes to %1?";
    prompt.Replace(L"%1", name);
    CWnd* main = AfxGetMainWnd();
    const wchar_t* caption = AfxGetAppName() ? AfxGetAppName() : L"";
    switch (MessageBoxW(main ? main->m_hWnd : nullptr, prompt, caption, MB_YESNOCANCEL | MB_ICONEXCLAMATION)) {
    case IDCANCEL:
        return FALSE;
    case IDYES:
        return DoFileSave();
    default:
        // No drops the changes by clearing the flag, so a second check on the same close does not
        // ask again: OnClose asks through CanCloseFrame and then through SaveAllModified.
        SetModifiedFlag(FALSE);
        return TRUE;
    }
}

BOOL CDocument::DoFileSave()
{
    // An empty path is handed on as null, the form DoSave takes for a document that was never
    // given a file.
    return DoSave(m_strPathName.IsEmpty() ? nullptr : m_strPathName.GetString());
}

BOOL CDocument::DoSave(LPCWSTR path, BOOL replace)
{
    // Without a path there is no file dialog at this level: the derived document decides.
    if (!path || !*path)
        return FALSE;
    // The path is adopted only after the save succeeded, so a failed save leaves the old path and
    // title. With replace FALSE the document keeps its old path, as when writing a copy.
    if (!OnSaveDocument(path))
        return FALSE;
    if (replace)
        SetPathName(path);
    return TRUE;
}

BOOL CDocument::CanCloseFrame(CFrameWnd*)
{
    return SaveModified();
}

void CDocument::OnFileSave()
{
    DoFileSave();
}

void CDocument::OnFileSaveAs()
{
    DoSave(nullptr);
}

void CDocument::OnFileClose()
{
    if (SaveModified())
        OnCloseDocument();
}

BOOL CDocument::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo)
{
    if (CCmdTarget::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo))
        return TRUE;
    // Then the template.
    return m_pDocTemplate ? m_pDocTemplate->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo) : FALSE;
}

// ---------------------------------------------------------------- CView

IMPLEMENT_DYNAMIC(CView, CWnd)

BEGIN_MESSAGE_MAP(CView, CWnd)
ON_WM_CREATE()
ON_WM_DESTROY()
ON_WM_PAINT()
ON_MESSAGE(WM_INITIALUPDATE, OnInitialUpdateMessage)
ON_WM_MOUSEACTIVATE()
END_MESSAGE_MAP()

CView::CView() = default;

// Takes the view off the document's list, so UpdateAllViews and OnCloseDocument do not reach a
// deleted view.
CView::~CView()
{
    if (m_pDocument)
        m_pDocument->RemoveView(this);
}

BOOL CView::PreCreateWindow(CREATESTRUCT& cs)
{
    // Clipping siblings keeps the view from painting over other children of the frame that overlap
    // it, such as control bars.
    cs.style |= WS_CLIPSIBLINGS;
    return CWnd::PreCreateWindow(cs);
}

void CView::PostNcDestroy()
{
    // Views belong to their windows.
    delete this;
}

int CView::OnCreate(LPCREATESTRUCT cs)
{
    // The create parameter is cast unchecked, so whoever creates a view must pass a CCreateContext
    // or null. With null the view starts without a document.
    auto* context = cs ? static_cast<CCreateContext*>(cs->lpCreateParams) : nullptr;
    if (context && context->m_pCurrentDoc)
        context->m_pCurrentDoc->AddView(this);
    return 0;
}

void CView::OnDestroy()
{
    // The frame must drop its pointer before PostNcDestroy deletes the view. Notification is off,
    // so no OnActivateView call reaches a view whose window is going.
    if (CFrameWnd* frame = GetParentFrame())
        if (frame->GetActiveView() == this)
            frame->SetActiveView(nullptr, FALSE);
    Default();
}

void CView::OnPaint()
{
    // CPaintDC begins and ends the paint, which validates the update region. Without it WM_PAINT
    // would keep coming, even with an OnDraw that draws nothing.
    CPaintDC dc(this);
    OnDraw(&dc);
}

void CView::OnDraw(CDC*)
{
}

LRESULT CView::OnInitialUpdateMessage(WPARAM, LPARAM)
{
    OnInitialUpdate();
    return 0;
}

void CView::OnInitialUpdate()
{
    ++m_initialUpdates;
    // The null sender and zero hint tell an override that no particular change is described, so
    // the whole view should be refreshed.
    OnUpdate(nullptr, 0, nullptr);
}

void CView::OnUpdate(CView*, LPARAM, CObject*)
{
    Invalidate(TRUE);
}

void CView::OnActivateView(BOOL activate, CView*, CView*)
{
    // Focus is taken only if the frame already records this view as active, which is why
    // SetActiveView stores its pointer before notifying.
    if (activate)
        if (CFrameWnd* frame = GetParentFrame())
            if (frame->GetActiveView() == this)
                SetFocus();
}

int CView::OnMouseActivate(CWnd*, UINT, UINT)
{
    // The parents answer first: a frame that stays inactive leaves its views as they are.
    const int answer = static_cast<int>(Default());
    if (answer == MA_NOACTIVATE || answer == MA_NOACTIVATEANDEAT)
        return answer;
    CFrameWnd* frame = GetParentFrame();
    if (!frame)
        return answer;
    if (frame->GetActiveView() != this) {
        // SetActiveView notifies the view, and its OnActivateView then takes the focus, so this
        // branch needs no SetFocus of its own.
        frame->SetActiveView(this);
        return answer;
    }
    // The active view takes the focus back only for a press on itself: a press on a control
    // inside it (an edit, a page) asks here too, and that control keeps the focus it takes.
    POINT at{0, 0};
    ::GetCursorPos(&at);
    if (::WindowFromPoint(at) == m_hWnd && ::GetFocus() != m_hWnd)
        OnActivateView(TRUE, this, this);
    return answer;
}

BOOL CView::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo)
{
    if (CWnd::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo))
        return TRUE;
    return m_pDocument ? m_pDocument->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo) : FALSE;
}

// ---------------------------------------------------------------- CFrameWnd

IMPLEMENT_DYNCREATE(CFrameWnd, CWnd)

BEGIN_MESSAGE_MAP(CFrameWnd, CWnd)
ON_WM_CREATE()
ON_WM_DESTROY()
ON_WM_CLOSE()
ON_WM_SIZE()
ON_WM_INITMENUPOPUP()
ON_MESSAGE(WM_IDLEUPDATECMDUI, OnIdleUpdateCmdUI)
ON_MESSAGE(WM_SETMESSAGESTRING, OnSetMessageString)
END_MESSAGE_MAP()

CFrameWnd::CFrameWnd() = default;

// Bars are detached first and the dock bars' rows emptied next, so no dock bar or floating frame
// is destroyed while its rows still list bars.
CFrameWnd::~CFrameWnd()
{
    if (m_hAccelTable)
        DestroyAcceleratorTable(m_hAccelTable);
    // Bars that outlive the frame forget it; its own dock bars and floating frames go.
    for (CControlBar* bar : m_listControlBars) {
        bar->m_pDockSite = nullptr;
        if (bar->m_pDockBar && !bar->IsDockBar())
            bar->m_pDockBar = nullptr;
    }
    m_listControlBars.clear();
    for (auto& frame : m_floatingFrames)
        frame->m_wndDockBar.m_rows.clear();
    for (auto& bar : m_dockBars)
        bar->m_rows.clear();
    m_floatingFrames.clear();
    m_dockBars.clear();
}

BOOL CFrameWnd::Create(LPCWSTR className, LPCWSTR title, DWORD style, const RECT& rect, CWnd* parent, LPCWSTR menuName,
                       DWORD exStyle, CCreateContext* context)
{
    HMENU menu = nullptr;
    if (menuName)
        menu = LoadMenuW(AfxFindResourceHandle(menuName, RT_MENU), menuName);
    // The title is stored before the window exists because OnUpdateFrameTitle builds the caption
    // from it, and messages can arrive during CreateEx.
    m_strTitle = title;
    m_pCreateContext = context;
    const BOOL ok = CreateEx(exStyle, className, title, style, rect.left, rect.top, rect.right - rect.left,
                             rect.bottom - rect.top, parent ? parent->m_hWnd : nullptr, menu, context);
    if (!ok) {
        // A frame whose creation failed may have been deleted by its PostNcDestroy already.
        if (menu)
            DestroyMenu(menu);
        return FALSE;
    }
    // The context belongs to the caller (CreateNewFrame keeps it on its stack), so the pointer
    // must not outlive the creation.
    m_pCreateContext = nullptr;
    return TRUE;
}

BOOL CFrameWnd::LoadFrame(UINT resourceId, DWORD style, CWnd* parent, CCreateContext* context)
{
    m_nIDHelp = resourceId;
    CString title;
    title.LoadString(resourceId);
    // A document string "Title\n..." names the frame by its first part.
    const int newline = title.Find(L'\n');
    // For a string such as Editor\nDoc the line feed is at 6, so the frame is titled Editor.
    if (newline >= 0)
        title = title.Left(newline);
    LPCWSTR name = MAKEINTRESOURCEW(resourceId);
    // The menu is looked up first, so a resource id without a menu still gives a frame, only
    // without one.
    const bool hasMenu = FindResourceW(AfxFindResourceHandle(name, RT_MENU), name, RT_MENU) != nullptr;
    if (!Create(nullptr, title, style, RECT{0, 0, 640, 480}, parent, hasMenu ? name : nullptr, 0, context))
        return FALSE;
    // The frame's icon is the resource's icon group of the same number, where there is one.
    if (HINSTANCE module = AfxFindResourceHandle(name, RT_GROUP_ICON);
        module && FindResourceW(module, name, RT_GROUP_ICON)) {
        SetIcon(static_cast<HICON>(LoadImageW(module, name, IMAGE_ICON, GetSystemMetrics(SM_CXICON), 0, 0)), TRUE);
        SetIcon(static_cast<HICON>(LoadImageW(module, name, IMAGE_ICON, GetSystemMetrics(SM_CXSMICON), 0, 0)), FALSE);
    }
    // The result is ignored: a frame without accelerators still counts as loaded.
    LoadAccelTable(name);
    return TRUE;
}

BOOL CFrameWnd::LoadAccelTable(LPCWSTR name)
{
    // The table is loaded once; a second call answers FALSE and keeps the first one.
    if (m_hAccelTable)
        return FALSE;
    m_hAccelTable = LoadAcceleratorsW(AfxFindResourceHandle(name, RT_ACCELERATOR), name);
    return m_hAccelTable != nullptr;
}

int CFrameWnd::OnCreate(LPCREATESTRUCT cs)
{
    auto* context = cs ? static_cast<CCreateContext*>(cs->lpCreateParams) : nullptr;
    // Answering -1 to WM_CREATE makes Windows destroy the window, so a view that cannot be made
    // fails the whole frame creation. A context without a view class is no failure: the frame just
    // stays empty.
    if (!OnCreateClient(cs, context))
        return -1;
    return 0;
}

BOOL CFrameWnd::OnCreateClient(LPCREATESTRUCT, CCreateContext* context)
{
    if (context && context->m_pNewViewClass)
        return CreateView(context, AFX_IDW_PANE_FIRST) != nullptr;
    return TRUE;
}

CWnd* CFrameWnd::CreateView(CCreateContext* context, UINT id)
{
    if (!context || !context->m_pNewViewClass)
        return nullptr;
    CObject* object = context->m_pNewViewClass->CreateObject();
    // An object that is not a window has no PostNcDestroy to free it, so it is deleted here; a
    // null object passes through the same branch.
    auto* view = dynamic_cast<CWnd*>(object);
    if (!view) {
        delete object;
        return nullptr;
    }
    RECT client{0, 0, 0, 0};
    GetClientRect(&client);
    // For a child window the menu argument carries its id. RecalcLayout and InitialUpdateFrame
    // find the pane again through it.
    if (!view->CreateEx(0, nullptr, L"", WS_CHILD | WS_VISIBLE, client.left, client.top, client.right - client.left,
                        client.bottom - client.top, m_hWnd, reinterpret_cast<HMENU>(static_cast<uintptr_t>(id)), context)) {
        return nullptr; // the view deleted itself when its window went
    }
    return view;
}

void CFrameWnd::SetActiveView(CView* view, BOOL notify)
{
    CView* old = m_pViewActive;
    // Naming the view that is already active sends no notification, so OnMouseActivate calls
    // OnActivateView itself to give it the focus back.
    if (old == view)
        return;
    // Stored before either notification, since OnActivateView compares GetActiveView with itself.
    // The old view hears first that it lost, then the new one that it won.
    m_pViewActive = view;
    if (notify && old)
        old->OnActivateView(FALSE, view, old);
    if (notify && view)
        view->OnActivateView(TRUE, view, old);
}

CDocument* CFrameWnd::GetActiveDocument()
{
    return m_pViewActive ? m_pViewActive->GetDocument() : nullptr;
}

// The active view is set silently because the window may still be hidden, and it is told once the
// frame is shown. The title comes last, as it depends on the active view's document.
void CFrameWnd::InitialUpdateFrame(CDocument* document, BOOL makeVisible)
{
    // The first pane becomes the active view when none is.
    if (!m_pViewActive)
        if (auto* view = dynamic_cast<CView*>(CWnd::FromHandlePermanent(::GetDlgItem(m_hWnd, AFX_IDW_PANE_FIRST))))
            SetActiveView(view, FALSE);
    // Every view of the frame hears its initial update once per document.
    SendMessageToDescendants(WM_INITIALUPDATE, 0, 0, TRUE, TRUE);
    (void)document;
    if (makeVisible) {
        ShowWindow(AfxGetApp() ? AfxGetApp()->m_nCmdShow : SW_SHOW);
        UpdateWindow();
        // Shown, the active view hears that it is active (and takes the focus).
        if (m_pViewActive)
            m_pViewActive->OnActivateView(TRUE, m_pViewActive, m_pViewActive);
    }
    OnUpdateFrameTitle(TRUE);
}

void CFrameWnd::RecalcLayout(BOOL)
{
    RECT client{0, 0, 0, 0};
    GetClientRect(&client);
    // The dock bars take their edges first, and the pane gets the rectangle that remains.
    if (!m_listControlBars.empty())
        client = LayoutDockBars(client);
    if (HWND pane = ::GetDlgItem(m_hWnd, AFX_IDW_PANE_FIRST))
        ::MoveWindow(pane, client.left, client.top, client.right - client.left, client.bottom - client.top, TRUE);
}

void CFrameWnd::OnUpdateFrameTitle(BOOL addToTitle)
{
    CDocument* doc = GetActiveDocument();
    CString title = m_strTitle;
    // A document titled one.txt in a frame titled Editor gives one.txt - Editor. Without an active
    // view or a document title the frame's own title stands alone.
    if (addToTitle && doc && !doc->GetTitle().IsEmpty())
        title = doc->GetTitle() + L" - " + m_strTitle;
    SetWindowText(title);
}

void CFrameWnd::SetMessageText(LPCWSTR text)
{
    // The text is kept even when the frame has no status bar to show it.
    m_strMessage = text;
    if (HWND bar = ::GetDlgItem(m_hWnd, AFX_IDW_STATUS_BAR))
        SetWindowTextW(bar, text);
}

void CFrameWnd::SetMessageText(UINT id)
{
    CString text;
    GetMessageString(id, text);
    SetMessageText(text);
}

void CFrameWnd::GetMessageString(UINT id, CString& text) const
{
    CString loaded;
    loaded.LoadString(id);
    const int feed = loaded.Find(L'\n');
    // In Saves the file\nSave the line feed is at 14, so only Saves the file is shown.
    text = feed >= 0 ? loaded.Left(feed) : loaded;
}

LRESULT CFrameWnd::OnSetMessageString(WPARAM wParam, LPARAM lParam)
{
    // A text pointer in lParam takes precedence over the string id in wParam, and it must stay
    // valid while the message is handled.
    if (lParam)
        SetMessageText(reinterpret_cast<LPCWSTR>(lParam));
    else
        SetMessageText(static_cast<UINT>(wParam));
    return 0;
}

BOOL CFrameWnd::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo)
{
    // The active view first (it passes on to its document, which passes on to the template).
    if (CView* view = GetActiveView())
        if (view->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo))
            return TRUE;
    if (CWnd::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo))
        return TRUE;
    if (CWinApp* app = AfxGetApp())
        if (app->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo))
            return TRUE;
    return FALSE;
}

BOOL CFrameWnd::PreTranslateMessage(MSG* msg)
{
    // Only keyboard messages are tried. A match sends the command to this frame, and the nonzero
    // answer tells the caller that the message is used up.
    if (msg && m_hAccelTable && msg->message >= WM_KEYFIRST && msg->message <= WM_KEYLAST)
        return TranslateAcceleratorW(m_hWnd, m_hAccelTable, msg);
    return FALSE;
}

void CFrameWnd::PostNcDestroy()
{
    // The application no longer has this main window.
    if (CWinApp* app = AfxGetApp())
        if (app->m_pMainWnd == this)
            app->m_pMainWnd = nullptr;
    delete this;
}

void CFrameWnd::OnDestroy()
{
    // Ends the message loop only for the main window. The test works because m_pMainWnd still
    // names this frame here; PostNcDestroy clears it later.
    if (CWinApp* app = AfxGetApp())
        if (app->m_pMainWnd == this)
            PostQuitMessage(0);
    Default();
}

// Permission is gathered before anything is destroyed: the active document can refuse first, then,
// for the main window, any of the application's documents. A refusal leaves the frame open.
void CFrameWnd::OnClose()
{
    CDocument* doc = GetActiveDocument();
    if (doc && !doc->CanCloseFrame(this))
        return;
    CWinApp* app = AfxGetApp();
    if (app && app->m_pMainWnd == this && !app->SaveAllModified())
        return;
    if (app && app->m_pMainWnd == this) {
        // Closing the documents may destroy (and delete) this frame already.
        const HWND self = m_hWnd;
        app->CloseAllDocuments(FALSE);
        if (!::IsWindow(self))
            return;
    }
    DestroyWindow();
}

void CFrameWnd::OnSize(UINT type, int, int)
{
    // A minimized frame has no useful client area, and laying out then would shrink the pane to
    // nothing.
    if (type != SIZE_MINIMIZED)
        RecalcLayout();
}

void CFrameWnd::OnInitMenuPopup(CMenu* menu, UINT, BOOL sysMenu)
{
    if (sysMenu || !menu)
        return;
    // Each item's status comes from the command routing.
    CCmdUI state;
    state.m_pMenu = menu;
    state.m_nIndexMax = menu->GetMenuItemCount();
    for (state.m_nIndex = 0; state.m_nIndex < state.m_nIndexMax; ++state.m_nIndex) {
        state.m_nID = menu->GetMenuItemID(static_cast<int>(state.m_nIndex));
        if (state.m_nID == 0 || state.m_nID == 0xFFFFFFFFu)
            continue; // separators and pop-ups
        state.m_pSubMenu = nullptr;
        // An item without a handler is greyed only with m_bAutoMenuEnable set and an id below
        // 0xF000: ID_FILE_SAVE (0xE103) can be greyed this way, 0xF000 and above cannot.
        state.DoUpdate(this, m_bAutoMenuEnable && state.m_nID < 0xF000);
        // An update handler may insert or delete items, so the count is read again to keep the
        // loop within the menu.
        state.m_nIndexMax = menu->GetMenuItemCount();
    }
}

LRESULT CFrameWnd::OnIdleUpdateCmdUI(WPARAM, LPARAM)
{
    OnUpdateFrameTitle(TRUE);
    return 0;
}

// ---------------------------------------------------------------- templates

IMPLEMENT_DYNAMIC(CDocTemplate, CCmdTarget)
IMPLEMENT_DYNAMIC(CSingleDocTemplate, CDocTemplate)

CDocTemplate::CDocTemplate(UINT resourceId, CRuntimeClass* docClass, CRuntimeClass* frameClass, CRuntimeClass* viewClass)
    : m_nIDResource(resourceId), m_pDocClass(docClass), m_pFrameClass(frameClass), m_pViewClass(viewClass)
{
}

CDocTemplate::~CDocTemplate() = default;

void CDocTemplate::AddDocument(CDocument* document)
{
    if (document)
        document->m_pDocTemplate = this;
}

void CDocTemplate::RemoveDocument(CDocument* document)
{
    // A document that has since joined another template keeps that template.
    if (document && document->m_pDocTemplate == this)
        document->m_pDocTemplate = nullptr;
}

CDocument* CDocTemplate::CreateNewDocument()
{
    CObject* object = m_pDocClass ? m_pDocClass->CreateObject() : nullptr;
    auto* doc = dynamic_cast<CDocument*>(object);
    if (!doc) {
        delete object;
        return nullptr;
    }
    // AddDocument is virtual, so a single-document template also records the new object as its
    // m_pOnlyDoc here.
    AddDocument(doc);
    return doc;
}

CFrameWnd* CDocTemplate::CreateNewFrame(CDocument* document, CFrameWnd* other)
{
    // The context lives on the stack and is valid only until LoadFrame returns; views and frames
    // must take what they need from it during creation.
    CCreateContext context;
    context.m_pCurrentFrame = other;
    context.m_pCurrentDoc = document;
    context.m_pNewViewClass = m_pViewClass;
    context.m_pNewDocTemplate = this;
    CObject* object = m_pFrameClass ? m_pFrameClass->CreateObject() : nullptr;
    auto* frame = dynamic_cast<CFrameWnd*>(object);
    if (!frame) {
        delete object;
        return nullptr;
    }
    if (!frame->LoadFrame(m_nIDResource, WS_OVERLAPPEDWINDOW, nullptr, &context))
        return nullptr; // the frame deleted itself when its window went
    return frame;
}

void CDocTemplate::InitialUpdateFrame(CFrameWnd* frame, CDocument* document, BOOL makeVisible)
{
    if (frame)
        frame->InitialUpdateFrame(document, makeVisible);
}

void CDocTemplate::SetDefaultTitle(CDocument* document)
{
    CString title;
    if (!title.LoadString(AFX_IDS_UNTITLED))
        title = L"Untitled";
    document->SetTitle(title);
}

// Stops at the first document that refuses. Those already saved or discarded before it stay
// unmodified.
BOOL CDocTemplate::SaveAllModified()
{
    POSITION pos = GetFirstDocPosition();
    while (pos)
        if (CDocument* doc = GetNextDoc(pos))
            if (!doc->SaveModified())
                return FALSE;
    return TRUE;
}

void CDocTemplate::CloseAllDocuments(BOOL)
{
    POSITION pos = GetFirstDocPosition();
    // GetNextDoc moves pos on before the document is closed, because OnCloseDocument may delete
    // it.
    while (pos)
        if (CDocument* doc = GetNextDoc(pos))
            doc->OnCloseDocument();
}

CSingleDocTemplate::CSingleDocTemplate(UINT resourceId, CRuntimeClass* docClass, CRuntimeClass* frameClass,
                                       CRuntimeClass* viewClass)
    : CDocTemplate(resourceId, docClass, frameClass, viewClass)
{
}

CSingleDocTemplate::~CSingleDocTemplate()
{
    if (m_pOnlyDoc) {
        CDocument* doc = m_pOnlyDoc;
        // Both links are cut before the delete, so ~CDocument does not call RemoveDocument on a
        // template being destroyed. A document without m_bAutoDelete is left to its owner.
        m_pOnlyDoc = nullptr;
        doc->m_pDocTemplate = nullptr;
        if (doc->m_bAutoDelete)
            delete doc;
    }
}

void CSingleDocTemplate::AddDocument(CDocument* document)
{
    CDocTemplate::AddDocument(document);
    m_pOnlyDoc = document;
}

void CSingleDocTemplate::RemoveDocument(CDocument* document)
{
    CDocTemplate::RemoveDocument(document);
    if (m_pOnlyDoc == document)
        m_pOnlyDoc = nullptr;
}

POSITION CSingleDocTemplate::GetFirstDocPosition() const
{
    // With one document at most, 1 is merely a non-null marker; GetNextDoc then sets pos to null,
    // which ends the walk after one step.
    return m_pOnlyDoc ? reinterpret_cast<POSITION>(static_cast<uintptr_t>(1)) : nullptr;
}

CDocument* CSingleDocTemplate::GetNextDoc(POSITION& pos) const
{
    CDocument* doc = pos ? m_pOnlyDoc : nullptr;
    pos = nullptr;
    return doc;
}

CDocument* CSingleDocTemplate::OpenDocumentFile(LPCWSTR path, BOOL makeVisible)
{
    return OpenDocumentFile(path, TRUE, makeVisible);
}

// The first call makes document, frame and view; later calls refill the same document in the same
// frame. A null path starts a new document, any other is opened. Null comes back if the user
// cancels or a step fails.
CDocument* CSingleDocTemplate::OpenDocumentFile(LPCWSTR path, BOOL addToRecent, BOOL makeVisible)
{
    CDocument* doc = m_pOnlyDoc;
    bool created = false;
    if (doc) {
        // The one document is reused: it may stay only when it agrees to be replaced.
        if (!doc->SaveModified())
            return nullptr;
    } else {
        doc = CreateNewDocument();
        created = true;
        if (!doc)
            return nullptr;
    }
    CWinApp* app = AfxGetApp();
    CFrameWnd* frame = nullptr;
    if (created) {
        // The frame (and its view) is made once, for the first document.
        frame = CreateNewFrame(doc, nullptr);
        if (!frame) {
            // The template forgets the document before it is deleted, so the next open starts with
            // a fresh one. The frame needs no cleanup, having deleted itself.
            RemoveDocument(doc);
            delete doc;
            return nullptr;
        }
        if (app && !app->m_pMainWnd)
            app->m_pMainWnd = frame;
    } else if (app) {
        // On reuse the frame is taken from the application's main window. If that is no CFrameWnd,
        // frame stays null and the initial update is skipped.
        frame = dynamic_cast<CFrameWnd*>(app->m_pMainWnd);
    }
    auto fail = [&]() -> CDocument* {
        // Only a frame made by this call is taken down; a reused one stays open after a failed
        // open.
        if (created && frame) {
            // Cleared before DestroyWindow, so the frame's OnDestroy does not take it for the main
            // window and post a quit message.
            if (app && app->m_pMainWnd == frame)
                app->m_pMainWnd = nullptr;
            frame->DestroyWindow();
        }
        return nullptr;
    };
    if (!path) {
        // The default title comes first, so an OnNewDocument override can still replace it.
        SetDefaultTitle(doc);
        if (!doc->OnNewDocument())
            return fail();
    } else {
        if (!doc->OnOpenDocument(path))
            return fail();
        // Set only after the open succeeded, so a file that failed to open does not enter the
        // recent list.
        doc->SetPathName(path, addToRecent);
    }
    // The views are updated last, so their OnInitialUpdate already sees the loaded document and
    // its title.
    if (frame)
        InitialUpdateFrame(frame, doc, makeVisible);
    return doc;
}
