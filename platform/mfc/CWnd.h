#pragma once
// The framework's window object. A CWnd owns (or wraps) a window of the in-process window
// system: Create and CreateEx subclass the window before it hears WM_NCCREATE, whatever its
// class, so messages reach WindowProc -> OnWndMsg (the class's message map, then the base
// classes' maps) and else the class's own procedure. WM_COMMAND and WM_NOTIFY go first to
// the control that sent them (reflection), then through OnCmdMsg. Permanent objects live in
// a handle map; FromHandle wraps other windows in temporary objects that the idle time of
// the application deletes.
#include "platform/mfc/AfxTypes.h"
#include "platform/mfc/CCmdTarget.h"
#include "platform/win/Export.h"
#include "platform/win/gdi/RasterDC.h"
#include "platform/win/window/Window.h"

#include <memory>
#include <typeinfo>

class CMenu;
class CFrameWnd;
class CDataExchange;
class CFont;
class CGdiObject;
class CPen;
class CBrush;
class CBitmap;

// A device context: the framework's wrapper of an HDC.
class HVN_PLATFORM_API CDC : public CObject {
public:
    CDC() = default;
    explicit CDC(HDC dc) : m_hDC(dc), m_hAttribDC(dc) {}
    // A context this wrapper made (CreateCompatibleDC) goes with it, as the framework's
    // does; one it only wraps or that was detached stays with its owner.
    ~CDC() override;
    CDC(const CDC&) = delete;
    CDC& operator=(const CDC&) = delete;

    // A temporary wrapper for an HDC (deleted at idle time).
    static CDC* FromHandle(HDC dc);
    // A process-wide brush of alternate pixels in the text and background colours: inverted
    // over a picture with PATINVERT and inverted again, it leaves the picture as it was.
    static CBrush* GetHalftoneBrush();
    // A frame `size` thick inside `rect` inverted in the brush (the halftone one when null),
    // after the previous frame (`last`, `lastSize`) is inverted back. A frame as thick as
    // half the rectangle inverts it whole; an empty rectangle or size draws nothing.
    void DrawDragRect(LPCRECT rect, SIZE size, LPCRECT last, SIZE lastSize, CBrush* brush = nullptr);
    // The whole rectangle inverted once in the brush (the halftone one when null).
    void InvertRect(LPCRECT rect, CBrush* brush = nullptr);
    HDC GetSafeHdc() const { return m_hDC; }
    operator HDC() const { return m_hDC; }
    BOOL Attach(HDC dc);
    HDC Detach();
    BOOL CreateCompatibleDC(CDC* dc);
    BOOL DeleteDC();

    int IntersectClipRect(LPCRECT rect);
    int GetClipBox(LPRECT rect) const;
    int SelectClipRgn(void* region);
    void FillRect(LPCRECT rect, HBRUSH brush);
    void FillSolidRect(LPCRECT rect, COLORREF colour);
    void FillSolidRect(int x, int y, int width, int height, COLORREF colour);
    BOOL Rectangle(LPCRECT rect);
    BOOL Rectangle(int left, int top, int right, int bottom);
    BOOL RoundRect(LPCRECT rect, POINT corner);
    BOOL MoveTo(int x, int y);
    BOOL LineTo(int x, int y);
    BOOL DrawEdge(LPRECT rect, UINT edge, UINT flags);
    void Draw3dRect(LPCRECT rect, COLORREF topLeft, COLORREF bottomRight);
    COLORREF SetPixel(int x, int y, COLORREF colour);
    BOOL SetPixelV(int x, int y, COLORREF colour);
    COLORREF GetPixel(int x, int y) const;

    BOOL BitBlt(int x, int y, int width, int height, CDC* source, int xSrc, int ySrc, DWORD rop);
    BOOL StretchBlt(int x, int y, int width, int height, CDC* source, int xSrc, int ySrc, int srcWidth,
                    int srcHeight, DWORD rop);
    BOOL PatBlt(int x, int y, int width, int height, DWORD rop);
    COLORREF SetTextColor(COLORREF colour);
    COLORREF SetBkColor(COLORREF colour);
    COLORREF GetTextColor() const;
    COLORREF GetBkColor() const;
    int SetBkMode(int mode);
    int SetStretchBltMode(int mode);
    int GetDeviceCaps(int index) const;
    POINT SetWindowOrg(int x, int y);
    BOOL IsPrinting() const { return m_bPrinting; }

    // Selections answer the object they replace as a wrapper: the one object that owns
    // the handle when there is one, else a temporary wrapper (deleted at idle time, never
    // deleting the handle).
    CGdiObject* SelectStockObject(int index);
    CPen* SelectObject(CPen* pen);
    CBrush* SelectObject(CBrush* brush);
    CFont* SelectObject(CFont* font);
    CBitmap* SelectObject(CBitmap* bitmap);
    HGDIOBJ SelectObject(HGDIOBJ object);
    static CGdiObject* SelectGdiObject(HDC dc, HGDIOBJ object);

    HDC m_hDC = nullptr;
    // The context attributes are read from; the output context here.
    HDC m_hAttribDC = nullptr;
    BOOL m_bPrinting = FALSE;

private:
    bool m_made = false;
};

// A context over a window's client area for the length of one WM_PAINT.
class HVN_PLATFORM_API CPaintDC : public CDC {
public:
    explicit CPaintDC(CWnd* wnd);
    ~CPaintDC() override;

    PAINTSTRUCT m_ps{};

private:
    HWND m_hWnd = nullptr;
};

// A context over a window's client area (GetDC / ReleaseDC).
class HVN_PLATFORM_API CClientDC : public CDC {
public:
    explicit CClientDC(CWnd* wnd);
    ~CClientDC() override;

private:
    HWND m_hWnd = nullptr;
};

class HVN_PLATFORM_API CWnd : public CCmdTarget {
    DECLARE_DYNCREATE(CWnd)
public:
    CWnd();
    ~CWnd() override;

    static const AFX_MSGMAP* GetThisMessageMap();
    const AFX_MSGMAP* GetMessageMap() const override;

    // A child (or, without parent, a top-level) window of the given class (null: the
    // framework's own class) whose window rectangle is `rect`.
    virtual BOOL Create(LPCWSTR className, LPCWSTR windowName, DWORD style, const RECT& rect, CWnd* parent, UINT id,
                        void* context = nullptr);
    virtual BOOL CreateEx(DWORD exStyle, LPCWSTR className, LPCWSTR windowName, DWORD style, int x, int y, int width,
                          int height, HWND parent, HMENU idOrMenu, LPVOID param = nullptr);
    BOOL CreateEx(DWORD exStyle, LPCWSTR className, LPCWSTR windowName, DWORD style, const RECT& rect, CWnd* parent,
                  UINT id, LPVOID param = nullptr);
    virtual BOOL PreCreateWindow(CREATESTRUCT& cs);
    virtual BOOL DestroyWindow();
    // Called after the window's last message; objects that own themselves delete here.
    virtual void PostNcDestroy();

    // Wrapping windows that exist: Attach takes the handle; SubclassWindow also routes
    // its messages through this object.
    BOOL Attach(HWND hwnd);
    HWND Detach();
    BOOL SubclassWindow(HWND hwnd);
    // Called as a window is subclassed (by SubclassWindow, and by Create before the window
    // hears its first message), before its messages reach this object.
    virtual void PreSubclassWindow();
    BOOL SubclassDlgItem(UINT id, CWnd* parent);
    HWND UnsubclassWindow();

    HWND GetSafeHwnd() const { return m_hWnd; }
    operator HWND() const { return GetSafeHwnd(); }
    static CWnd* FromHandle(HWND hwnd);
    static CWnd* FromHandlePermanent(HWND hwnd);
    // FromHandle for a window handled as class T: its permanent object when that is a T,
    // else a temporary T wrapping it (never a plain wrapper cast to T).
    template <class T>
    static T* FromHandleAs(HWND hwnd)
    {
        if (T* own = dynamic_cast<T*>(FromHandlePermanent(hwnd)))
            return own;
        return static_cast<T*>(TemporaryWrapper(hwnd, typeid(T), [] { return std::unique_ptr<CWnd>(new T); }));
    }
    // Deletes the temporary wrappers FromHandle made (the application does so when idle).
    static void DeleteTempMap();

    // Relations.
    CWnd* GetParent() const;
    CWnd* GetOwner() const;
    void SetOwner(CWnd* owner) { m_pOwner = owner; }
    CWnd* GetTopLevelParent() const;
    // The first window up the chain of parents that is not a child (itself when it is none).
    CWnd* GetParentOwner() const;
    CFrameWnd* GetParentFrame() const;
    CFrameWnd* GetTopLevelFrame() const;
    CWnd* GetDlgItem(int id) const;
    void GetDlgItem(int id, HWND* hwnd) const;
    int GetDlgCtrlID() const;
    int SetDlgCtrlID(int id);
    CWnd* GetWindow(UINT relation) const;
    CWnd* GetNextWindow(UINT relation = GW_HWNDNEXT) const;
    BOOL IsChild(const CWnd* wnd) const;
    CWnd* GetDescendantWindow(int id, BOOL onlyPermanent = FALSE) const;
    void SendMessageToDescendants(UINT message, WPARAM wParam = 0, LPARAM lParam = 0, BOOL deep = TRUE,
                                  BOOL onlyPermanent = FALSE);

    // State.
    DWORD GetStyle() const;
    DWORD GetExStyle() const;
    BOOL ModifyStyle(DWORD remove, DWORD add, UINT flags = 0);
    BOOL ModifyStyleEx(DWORD remove, DWORD add, UINT flags = 0);
    void SetWindowText(LPCWSTR text);
    int GetWindowText(LPWSTR buffer, int max) const;
    void GetWindowText(CString& text) const;
    int GetWindowTextLength() const;
    void SetFont(CFont* font, BOOL redraw = TRUE);
    CFont* GetFont() const;
    BOOL ShowWindow(int command);
    BOOL IsWindowVisible() const;
    BOOL EnableWindow(BOOL enable = TRUE);
    BOOL IsWindowEnabled() const;
    BOOL IsIconic() const;
    BOOL IsZoomed() const;
    CWnd* SetFocus();
    static CWnd* GetFocus();
    CWnd* SetCapture();
    static CWnd* GetCapture();
    CWnd* SetActiveWindow();
    static CWnd* GetActiveWindow();
    BOOL SetForegroundWindow();
    CMenu* GetMenu() const;
    BOOL SetMenu(CMenu* menu);
    HICON SetIcon(HICON icon, BOOL big);
    void DragAcceptFiles(BOOL accept = TRUE);

    // Geometry.
    void GetClientRect(LPRECT rect) const;
    void GetWindowRect(LPRECT rect) const;
    void ClientToScreen(LPPOINT point) const;
    void ClientToScreen(LPRECT rect) const;
    void ScreenToClient(LPPOINT point) const;
    void ScreenToClient(LPRECT rect) const;
    void MapWindowPoints(CWnd* to, LPRECT rect) const;
    void MapWindowPoints(CWnd* to, LPPOINT points, UINT count) const;
    BOOL MoveWindow(int x, int y, int width, int height, BOOL repaint = TRUE);
    BOOL MoveWindow(LPCRECT rect, BOOL repaint = TRUE);
    BOOL SetWindowPos(const CWnd* insertAfter, int x, int y, int cx, int cy, UINT flags);
    void CenterWindow(CWnd* alternateOwner = nullptr);
    BOOL GetWindowPlacement(WINDOWPLACEMENT* placement) const;
    BOOL SetWindowPlacement(const WINDOWPLACEMENT* placement);

    // Painting.
    void Invalidate(BOOL erase = TRUE);
    void InvalidateRect(LPCRECT rect, BOOL erase = TRUE);
    void ValidateRect(LPCRECT rect);
    void UpdateWindow();
    BOOL RedrawWindow(LPCRECT rect = nullptr, void* region = nullptr, UINT flags = 0x0001 | 0x0100 | 0x0004);
    CDC* GetDC();
    int ReleaseDC(CDC* dc);
    void SetRedraw(BOOL redraw = TRUE);

    // Messages.
    LRESULT SendMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) const;
    BOOL PostMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) const;
    LRESULT SendDlgItemMessage(int id, UINT message, WPARAM wParam = 0, LPARAM lParam = 0) const;
    UINT_PTR SetTimer(UINT_PTR id, UINT elapse, TIMERPROC proc = nullptr);
    BOOL KillTimer(UINT_PTR id);

    // Dialog-item helpers.
    void CheckDlgButton(int id, UINT check);
    UINT IsDlgButtonChecked(int id) const;
    void CheckRadioButton(int first, int last, int check);
    int GetCheckedRadioButton(int first, int last) const;
    int GetDlgItemText(int id, LPWSTR buffer, int max) const;
    int GetDlgItemText(int id, CString& text) const;
    void SetDlgItemText(int id, LPCWSTR text);
    UINT GetDlgItemInt(int id, BOOL* translated = nullptr, BOOL isSigned = TRUE) const;
    void SetDlgItemInt(int id, UINT value, BOOL isSigned = TRUE);

    // Data exchange between members and controls (DoDataExchange); FALSE when a check failed.
    virtual BOOL UpdateData(BOOL saveAndValidate = TRUE);
    // Sends the command status of the children that are command sources to `target`.
    void UpdateDialogControls(CCmdTarget* target, BOOL disableIfNoHandler);

    virtual BOOL PreTranslateMessage(MSG* msg);
    // Offered the message a child sent (reflection); TRUE when it handled it.
    virtual BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result);
    // Owner-drawn controls draw here (reached through reflection).
    virtual void DrawItem(LPDRAWITEMSTRUCT);
    virtual void MeasureItem(LPMEASUREITEMSTRUCT);
    virtual HBRUSH CtlColor(CDC*, UINT);

    HWND m_hWnd = nullptr;

    virtual LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam);
    virtual BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result);
    virtual LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam);
    virtual BOOL OnCommand(WPARAM wParam, LPARAM lParam);
    virtual BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result);

    // Default handlers the maps name (each passes the message on to the default procedure).
    void OnPaint();
    void OnDestroy();
    void OnNcDestroy();
    void OnClose();
    int OnCreate(LPCREATESTRUCT cs);
    void OnSize(UINT type, int cx, int cy);
    void OnTimer(UINT_PTR id);
    BOOL OnEraseBkgnd(CDC* dc);
    void OnSetFocus(CWnd* old);
    void OnKillFocus(CWnd* next);
    void OnLButtonDown(UINT flags, CPoint point);
    void OnLButtonUp(UINT flags, CPoint point);
    void OnLButtonDblClk(UINT flags, CPoint point);
    void OnRButtonDown(UINT flags, CPoint point);
    void OnRButtonUp(UINT flags, CPoint point);
    void OnMouseMove(UINT flags, CPoint point);
    BOOL OnMouseWheel(UINT flags, short delta, CPoint point);
    void OnKeyDown(UINT key, UINT repeat, UINT flags);
    void OnKeyUp(UINT key, UINT repeat, UINT flags);
    void OnChar(UINT ch, UINT repeat, UINT flags);
    void OnContextMenu(CWnd* wnd, CPoint point);
    BOOL OnSetCursor(CWnd* wnd, UINT hitTest, UINT message);
    HBRUSH OnCtlColor(CDC* dc, CWnd* wnd, UINT ctlColor);
    void OnShowWindow(BOOL show, UINT status);
    void OnGetMinMaxInfo(MINMAXINFO* info);
    void OnWindowPosChanging(WINDOWPOS* pos);
    void OnWindowPosChanged(WINDOWPOS* pos);
    void OnHScroll(UINT code, UINT pos, CScrollBar* bar);
    void OnVScroll(UINT code, UINT pos, CScrollBar* bar);
    void OnDrawItem(int id, LPDRAWITEMSTRUCT dis);
    void OnMeasureItem(int id, LPMEASUREITEMSTRUCT mis);
    LRESULT OnNcHitTest(CPoint point);
    UINT OnGetDlgCode();
    void OnInitMenuPopup(CMenu* menu, UINT index, BOOL sysMenu);
    void OnSysCommand(UINT id, LPARAM lParam);
    void OnActivate(UINT state, CWnd* other, BOOL minimized);
    void OnMouseLeave();
    void OnEnable(BOOL enable);
    void OnCaptureChanged(CWnd* wnd);

protected:
    virtual void DoDataExchange(CDataExchange* dx);
    // Sends the current message on to the default procedure.
    LRESULT Default();
    // Reflected messages go to the child's own handlers.
    BOOL ReflectChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result);
    static BOOL ReflectLastMsg(HWND child, UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result);

    static LRESULT CALLBACK_Procedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

    WNDPROC m_pfnSuper = nullptr;
    CWnd* m_pOwner = nullptr;
    bool m_temporary = false;

private:
    static CWnd* TemporaryWrapper(HWND hwnd, const std::type_info& type, std::unique_ptr<CWnd> (*make)());

    // The message being handled, for Default().
    MSG m_current{};
    friend class CDialog;
    friend LRESULT AfxWndProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
};

// The one procedure of framework windows, for classes registered with it.
HVN_PLATFORM_API LRESULT AfxWndProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
// The class name of the framework's own windows (registered on first use).
HVN_PLATFORM_API LPCWSTR AfxRegisterWndClass(UINT classStyle, HCURSOR cursor = nullptr, HBRUSH background = nullptr,
                                             HICON icon = nullptr);
