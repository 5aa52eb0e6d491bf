#pragma once
// The framework's window object, headless: a CWnd owns a window of the in-process window
// system, whose messages reach the class's message map (the entries a class declares,
// then its base classes'), else the default procedure. The client area is a raster
// surface that painting draws into.
#include "platform/mfc/CObject.h"
#include "platform/win/Export.h"
#include "platform/win/RasterDC.h"
#include "platform/win/Window.h"

class CWnd;

// Handler signatures of the entries.
enum AfxSig : int { AfxSig_end = 0, AfxSig_vv = 1 };

struct AFX_MSGMAP_ENTRY {
    UINT nMessage;
    int nSig;
    void (CWnd::*pfn)();
};

struct AFX_MSGMAP {
    const AFX_MSGMAP* (*pfnGetBaseMap)();
    const AFX_MSGMAP_ENTRY* lpEntries;
};

#define DECLARE_MESSAGE_MAP()                          \
protected:                                             \
    static const AFX_MSGMAP* GetThisMessageMap();      \
    const AFX_MSGMAP* GetMessageMap() const override;

#define BEGIN_MESSAGE_MAP(theClass, baseClass)                                     \
    const AFX_MSGMAP* theClass::GetMessageMap() const { return GetThisMessageMap(); } \
    const AFX_MSGMAP* theClass::GetThisMessageMap()                                \
    {                                                                              \
        using ThisClass = theClass;                                                \
        using TheBaseClass = baseClass;                                            \
        static const AFX_MSGMAP_ENTRY entries[] = {

#define END_MESSAGE_MAP()                                                            \
    {0, AfxSig_end, nullptr}                                                         \
    }                                                                                \
    ;                                                                                \
    static const AFX_MSGMAP map = {&TheBaseClass::GetThisMessageMap, &entries[0]};  \
    return &map;                                                                     \
    }

#define ON_WM_PAINT() {WM_PAINT, AfxSig_vv, static_cast<void (CWnd::*)()>(&ThisClass::OnPaint)},

class HVN_PLATFORM_API CWnd : public CObject {
public:
    CWnd();
    ~CWnd() override;
    CWnd(const CWnd&) = delete;
    CWnd& operator=(const CWnd&) = delete;

    // A child (or, without parent, top-level) window with a client area of rect's size.
    virtual BOOL Create(LPCWSTR className, LPCWSTR windowName, DWORD style, const RECT& rect, CWnd* parent,
                        UINT id);
    virtual BOOL DestroyWindow();

    HWND GetSafeHwnd() const { return m_hWnd; }
    static CWnd* FromHandlePermanent(HWND hwnd);

    void GetClientRect(LPRECT rect) const;
    // The window rectangle in the parent's client coordinates (screen for top-level windows).
    BOOL MoveWindow(int x, int y, int width, int height, BOOL repaint = TRUE);
    void Invalidate(BOOL erase = TRUE);
    void InvalidateRect(LPCRECT rect, BOOL erase = TRUE);
    void UpdateWindow();

    LRESULT SendMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0);

    HWND m_hWnd = nullptr;

protected:
    virtual LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam);
    virtual LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam);
    // The handler of the message in the map chain, or null.
    const AFX_MSGMAP_ENTRY* FindEntry(UINT message) const;

    static const AFX_MSGMAP* GetThisMessageMap();
    virtual const AFX_MSGMAP* GetMessageMap() const;

    // Painting without a handler in the map validates the area.
    void OnPaint();

private:
    static LRESULT Procedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
};

// A context over a window's client area for the length of one WM_PAINT.
class HVN_PLATFORM_API CPaintDC {
public:
    explicit CPaintDC(CWnd* wnd);
    ~CPaintDC();
    CPaintDC(const CPaintDC&) = delete;
    CPaintDC& operator=(const CPaintDC&) = delete;

    HDC GetSafeHdc() const { return m_hDC; }
    operator HDC() const { return m_hDC; }
    int IntersectClipRect(LPCRECT rect);
    void FillRect(LPCRECT rect, HBRUSH brush);
    HGDIOBJ SelectStockObject(int index);
    BOOL Rectangle(LPCRECT rect);

    HDC m_hDC = nullptr;
    PAINTSTRUCT m_ps{};

private:
    HWND m_hWnd = nullptr;
};
