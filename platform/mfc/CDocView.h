#pragma once
// Documents, views, frames and document templates. A frame offers a command to its active
// view (which passes it to its document, the document to its template), then to itself,
// then to the application. The single-document template makes its frame once, the view as
// the frame's child 0xE900 (AFX_IDW_PANE_FIRST) and sends it OnInitialUpdate once per
// document; UpdateAllViews skips the sender; SaveModified asks Yes/No/Cancel through the
// prompter. WM_IDLEUPDATECMDUI updates the frame's control bars and menu.
#include <list>
#include <memory>
#include <vector>

#include "platform/mfc/CWnd.h"

class CControlBar;
class CDockBar;
class CDockState;
class CMiniDockFrameWnd;
class CDocTemplate;
class CDocument;
class CView;
class CFrameWnd;

#define AFX_IDW_PANE_FIRST 0xE900
#define AFX_IDW_STATUS_BAR 0xE801
#define AFX_IDW_TOOLBAR 0xE800
#define AFX_IDS_IDLEMESSAGE 0xE001
#define AFX_IDS_UNTITLED 0xEF02
#define AFX_IDP_ASK_TO_SAVE 0xF002

#define ID_FILE_NEW 0xE100
#define ID_FILE_OPEN 0xE101
#define ID_FILE_CLOSE 0xE102
#define ID_FILE_SAVE 0xE103
#define ID_FILE_SAVE_AS 0xE104
#define ID_FILE_MRU_FILE1 0xE110
#define ID_APP_EXIT 0xE141
#define ID_APP_ABOUT 0xE140
#define ID_EDIT_CUT 0xE123
#define ID_EDIT_COPY 0xE122
#define ID_EDIT_PASTE 0xE125
#define ID_EDIT_UNDO 0xE12B
#define ID_EDIT_REDO 0xE12C
#define ID_EDIT_SELECT_ALL 0xE12A

struct CCreateContext {
    CRuntimeClass* m_pNewViewClass = nullptr;
    CDocument* m_pCurrentDoc = nullptr;
    CDocTemplate* m_pNewDocTemplate = nullptr;
    CView* m_pLastView = nullptr;
    CFrameWnd* m_pCurrentFrame = nullptr;
};

class HVN_PLATFORM_API CDocument : public CCmdTarget {
    DECLARE_DYNAMIC(CDocument)
public:
    CDocument();
    ~CDocument() override;

    const CString& GetTitle() const { return m_strTitle; }
    virtual void SetTitle(LPCWSTR title);
    const CString& GetPathName() const { return m_strPathName; }
    virtual void SetPathName(LPCWSTR path, BOOL addToRecent = TRUE);
    void ClearPathName() { m_strPathName.Empty(); }
    CDocTemplate* GetDocTemplate() const { return m_pDocTemplate; }
    virtual BOOL IsModified() { return m_bModified; }
    virtual void SetModifiedFlag(BOOL modified = TRUE) { m_bModified = modified; }

    virtual void AddView(CView* view);
    virtual void RemoveView(CView* view);
    POSITION GetFirstViewPosition() const;
    CView* GetNextView(POSITION& pos) const;
    // Every view but the sender hears OnUpdate.
    void UpdateAllViews(CView* sender, LPARAM hint = 0, CObject* hintObject = nullptr);

    virtual BOOL OnNewDocument();
    virtual BOOL OnOpenDocument(LPCWSTR path);
    virtual BOOL OnSaveDocument(LPCWSTR path);
    virtual void OnCloseDocument();
    virtual void DeleteContents();
    // Asks whether to save a modified document: Yes saves, No discards, Cancel keeps it.
    virtual BOOL SaveModified();
    virtual BOOL DoFileSave();
    virtual BOOL DoSave(LPCWSTR path, BOOL replace = TRUE);
    virtual BOOL CanCloseFrame(CFrameWnd* frame);
    virtual void PreCloseFrame(CFrameWnd*) {}

    BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override;

    CDocTemplate* m_pDocTemplate = nullptr;
    CString m_strTitle;
    CString m_strPathName;
    BOOL m_bModified = FALSE;
    BOOL m_bAutoDelete = TRUE;

protected:
    void OnFileSave();
    void OnFileSaveAs();
    void OnFileClose();
    DECLARE_MESSAGE_MAP()

private:
    std::list<CView*> m_views;
};

class HVN_PLATFORM_API CView : public CWnd {
    DECLARE_DYNAMIC(CView)
public:
    CView();
    ~CView() override;

    CDocument* GetDocument() const { return m_pDocument; }
    virtual void OnInitialUpdate();
    virtual void OnUpdate(CView* sender, LPARAM hint, CObject* hintObject);
    virtual void OnDraw(CDC* dc);
    virtual void OnActivateView(BOOL activate, CView* activateView, CView* deactiveView);

    BOOL PreCreateWindow(CREATESTRUCT& cs) override;
    void PostNcDestroy() override;
    BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override;

    CDocument* m_pDocument = nullptr;
    // Times OnInitialUpdate ran (tests read it).
    int m_initialUpdates = 0;

protected:
    int OnCreate(LPCREATESTRUCT cs);
    void OnDestroy();
    void OnPaint();
    LRESULT OnInitialUpdateMessage(WPARAM, LPARAM);
    // A press on the view makes it the frame's active view with the focus.
    int OnMouseActivate(CWnd* desktop, UINT hitTest, UINT message);
    DECLARE_MESSAGE_MAP()
    friend class CDocument;
};

class HVN_PLATFORM_API CFrameWnd : public CWnd {
    DECLARE_DYNCREATE(CFrameWnd)
public:
    CFrameWnd();
    ~CFrameWnd() override;

    BOOL Create(LPCWSTR className, LPCWSTR title, DWORD style = WS_OVERLAPPEDWINDOW, const RECT& rect = RECT{0, 0, 640, 480},
                CWnd* parent = nullptr, LPCWSTR menuName = nullptr, DWORD exStyle = 0, CCreateContext* context = nullptr);
    virtual BOOL LoadFrame(UINT resourceId, DWORD style = WS_OVERLAPPEDWINDOW, CWnd* parent = nullptr,
                           CCreateContext* context = nullptr);
    CWnd* CreateView(CCreateContext* context, UINT id = AFX_IDW_PANE_FIRST);
    virtual BOOL OnCreateClient(LPCREATESTRUCT cs, CCreateContext* context);

    CView* GetActiveView() const { return m_pViewActive; }
    void SetActiveView(CView* view, BOOL notify = TRUE);
    virtual CDocument* GetActiveDocument();
    virtual CFrameWnd* GetActiveFrame() { return this; }
    virtual void InitialUpdateFrame(CDocument* document, BOOL makeVisible);
    virtual void RecalcLayout(BOOL notify = TRUE);
    virtual void OnUpdateFrameTitle(BOOL addToTitle);
    void SetMessageText(LPCWSTR text);
    // The status text of the id: its string's part before the line feed; a frame that knows
    // more of a command (why it is greyed) tells it here.
    void SetMessageText(UINT id);
    virtual void GetMessageString(UINT id, CString& text) const;
    // Loads the accelerators of the id (the resource chain) for PreTranslateMessage.
    BOOL LoadAccelTable(LPCWSTR name);

    // The frame's routing: active view (then its document and template), the frame, the
    // application.
    BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override;
    BOOL PreTranslateMessage(MSG* msg) override;
    void PostNcDestroy() override;

    // Docking (CControlBar.h): the dock bars of the sides in the style (CBRS_ALIGN_*), made
    // once; bars dock in rows on them or float in frames of their own.
    void EnableDocking(DWORD dockStyle);
    // On the dock bar of the id (0: the first side the bar's docking style allows). With a
    // rectangle (screen coordinates) the bar joins the row it overlaps, before the first bar
    // that starts right of (below) it; else, and beside every row, it starts a row of its own.
    void DockControlBar(CControlBar* bar, UINT dockBarId = 0, LPCRECT rect = nullptr);
    // In a floating frame of its own at the point (screen), horizontal unless the style
    // aligns it left or right.
    void FloatControlBar(CControlBar* bar, CPoint point, DWORD style = 0x2000 /* CBRS_ALIGN_TOP */);
    void ShowControlBar(CControlBar* bar, BOOL show, BOOL delay);
    // The frame's bar of the id, docked or floating (not the floating frames' dock bars).
    CControlBar* GetControlBar(UINT id) const;
    // An entry per bar: the frame's own bars, the side dock bars with their rows, and one
    // dock-bar entry (AFX_IDW_DOCKBAR_FLOAT) per floating frame.
    void GetDockState(CDockState& state) const;
    // Entries naming bars the frame lacks are passed over; the floating frames are made
    // afresh, and the layout recalculated.
    void SetDockState(const CDockState& state);
    void AddControlBar(CControlBar* bar);
    // The side dock bar of the id goes (its window and the object; bars docked on it are
    // left undocked); another may take its place through AdoptDockBar.
    void RemoveDockBar(UINT id);
    // A side dock bar made by the caller (created on this frame with a side's id), owned by
    // the frame from now on.
    void AdoptDockBar(CDockBar* bar);
    void RemoveControlBar(CControlBar* bar);
    const std::vector<CControlBar*>& GetControlBars() const { return m_listControlBars; }
    // The floating frames that hold bars (or held them), in the order they were made.
    std::vector<CFrameWnd*> GetFloatingFrames() const;

    HACCEL m_hAccelTable = nullptr;
    UINT m_nIDHelp = 0;
    BOOL m_bAutoMenuEnable = TRUE;
    CString m_strTitle;
    CString m_strMessage; // the status text (no status bar yet: kept here)

protected:
    int OnCreate(LPCREATESTRUCT cs);
    void OnDestroy();
    void OnClose();
    void OnSize(UINT type, int cx, int cy);
    void OnInitMenuPopup(CMenu* menu, UINT index, BOOL sysMenu);
    LRESULT OnIdleUpdateCmdUI(WPARAM wParam, LPARAM lParam);
    LRESULT OnSetMessageString(WPARAM wParam, LPARAM lParam);
    DECLARE_MESSAGE_MAP()

    CView* m_pViewActive = nullptr;
    CCreateContext* m_pCreateContext = nullptr;

private:
    friend class CControlBar;
    CDockBar* FindDockBar(UINT id) const;
    CDockBar* NewFloatingFrame(CPoint point, bool horizontal);
    void DestroyEmptyFloatingFrames();
    // Lays the side dock bars out and answers the client area they leave.
    RECT LayoutDockBars(RECT client);

    std::vector<CControlBar*> m_listControlBars;
    std::vector<std::unique_ptr<CDockBar>> m_dockBars;
    std::vector<std::unique_ptr<CMiniDockFrameWnd>> m_floatingFrames;
};

class HVN_PLATFORM_API CDocTemplate : public CCmdTarget {
    DECLARE_DYNAMIC(CDocTemplate)
public:
    CDocTemplate(UINT resourceId, CRuntimeClass* docClass, CRuntimeClass* frameClass, CRuntimeClass* viewClass);
    ~CDocTemplate() override;

    virtual CDocument* OpenDocumentFile(LPCWSTR path, BOOL makeVisible = TRUE) = 0;
    virtual CDocument* OpenDocumentFile(LPCWSTR path, BOOL addToRecent, BOOL makeVisible)
    {
        (void)addToRecent;
        return OpenDocumentFile(path, makeVisible);
    }
    virtual void AddDocument(CDocument* document);
    virtual void RemoveDocument(CDocument* document);
    virtual POSITION GetFirstDocPosition() const = 0;
    virtual CDocument* GetNextDoc(POSITION& pos) const = 0;
    virtual CDocument* CreateNewDocument();
    virtual CFrameWnd* CreateNewFrame(CDocument* document, CFrameWnd* other);
    virtual void InitialUpdateFrame(CFrameWnd* frame, CDocument* document, BOOL makeVisible = TRUE);
    virtual void SetDefaultTitle(CDocument* document);
    virtual BOOL SaveAllModified();
    virtual void CloseAllDocuments(BOOL endSession);

    UINT m_nIDResource;
    CRuntimeClass* m_pDocClass;
    CRuntimeClass* m_pFrameClass;
    CRuntimeClass* m_pViewClass;
};

class HVN_PLATFORM_API CSingleDocTemplate : public CDocTemplate {
    DECLARE_DYNAMIC(CSingleDocTemplate)
public:
    CSingleDocTemplate(UINT resourceId, CRuntimeClass* docClass, CRuntimeClass* frameClass, CRuntimeClass* viewClass);
    ~CSingleDocTemplate() override;

    // Null path: a new document. The one frame is made on first use and reused.
    CDocument* OpenDocumentFile(LPCWSTR path, BOOL makeVisible = TRUE) override;
    CDocument* OpenDocumentFile(LPCWSTR path, BOOL addToRecent, BOOL makeVisible) override;
    void AddDocument(CDocument* document) override;
    void RemoveDocument(CDocument* document) override;
    POSITION GetFirstDocPosition() const override;
    CDocument* GetNextDoc(POSITION& pos) const override;

    CDocument* m_pOnlyDoc = nullptr;
};

#define RUNTIME_CLASS_OR_NULL(class_name) RUNTIME_CLASS(class_name)
