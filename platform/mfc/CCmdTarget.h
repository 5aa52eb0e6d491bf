#pragma once
// Command targets and message maps. A map entry carries the message, the notification
// code, an id range and the handler's signature, as the framework lays them out; the
// macros cast each handler to its signature's member type and back, so a handler is
// always called through its own type. OnCmdMsg keeps the framework's encoding of nCode:
// 0 a command (menu, accelerator, button click), CN_UPDATE_COMMAND_UI (-1) a status
// request whose extra pointer is the CCmdUI, else the low word a notification code and the
// high word the message carrying it (WM_NOTIFY: the extra pointer is an AFX_NOTIFY
// {result pointer, NMHDR*}); with handler information it only reports the handler.
#include <bit>

#include "platform/mfc/CObject.h"
#include "platform/mfc/CString.h"
#include "platform/win/controls/CommCtrl.h"
#include "platform/win/Geometry.h"
#include "platform/win/controls/Menu.h"
#include "platform/win/window/Window.h"

class CCmdTarget;
class CCmdUI;
class CWnd;
class CDC;
class CMenu;
class CScrollBar;

using AFX_PMSG = void (CCmdTarget::*)();

#define CN_COMMAND 0
#define CN_UPDATE_COMMAND_UI (static_cast<UINT>(-1))
#define WM_REFLECT_BASE 0xBC00
// The idle update of control bars and dialogs (wParam: disable commands without handler).
#define WM_IDLEUPDATECMDUI 0x0363
#define WM_INITIALUPDATE 0x0364
#define WM_SIZEPARENT 0x0361
#define WM_SETMESSAGESTRING 0x0362
// The framework's context-help request: lParam names the help topic.
#define WM_COMMANDHELP 0x0365
#define WM_KICKIDLE 0x036A

// Handler signatures.
enum AfxSig : UINT_PTR {
    AfxSig_end = 0,
    AfxSig_vv,          // void ()
    AfxSig_bv,          // BOOL ()
    AfxSig_vw,          // void (UINT)                 command ranges
    AfxSig_bw,          // BOOL (UINT)                 ON_COMMAND_EX
    AfxSig_cmdui,       // void (CCmdUI*)
    AfxSig_cmduiw,      // void (CCmdUI*, UINT)        update ranges with the id
    AfxSig_vNMHDRpl,    // void (NMHDR*, LRESULT*)
    AfxSig_bNMHDRpl,    // BOOL (NMHDR*, LRESULT*)
    AfxSig_vwNMHDRpl,   // void (UINT, NMHDR*, LRESULT*)
    AfxSig_bwNMHDRpl,   // BOOL (UINT, NMHDR*, LRESULT*)
    AfxSig_lwl,         // LRESULT (WPARAM, LPARAM)
    AfxSig_is,          // int (LPCREATESTRUCT)
    AfxSig_vwii,        // void (UINT, int, int)
    AfxSig_vii,         // void (int, int)
    AfxSig_vwp,         // void (UINT, CPoint)
    AfxSig_bwsp,        // BOOL (UINT, short, CPoint)
    AfxSig_vwww,        // void (UINT, UINT, UINT)
    AfxSig_vW,          // void (CWnd*)
    AfxSig_vWp,         // void (CWnd*, CPoint)
    AfxSig_bWww,        // BOOL (CWnd*, UINT, UINT)
    AfxSig_bD,          // BOOL (CDC*)
    AfxSig_hDWw,        // HBRUSH (CDC*, CWnd*, UINT)
    AfxSig_hDw,         // HBRUSH (CDC*, UINT)        reflected colours
    AfxSig_vbw,         // void (BOOL, UINT)
    AfxSig_vb,          // void (BOOL)
    AfxSig_vt,          // void (UINT_PTR)
    AfxSig_vMINMAX,     // void (MINMAXINFO*)
    AfxSig_vPOS,        // void (WINDOWPOS*)
    AfxSig_vwwSB,       // void (UINT, UINT, CScrollBar*)
    AfxSig_vDRAW,       // void (int, LPDRAWITEMSTRUCT)
    AfxSig_vMEASURE,    // void (int, LPMEASUREITEMSTRUCT)
    AfxSig_vDRAWr,      // void (LPDRAWITEMSTRUCT)     reflected
    AfxSig_vMEASUREr,   // void (LPMEASUREITEMSTRUCT)  reflected
    AfxSig_lp,          // LRESULT (CPoint)
    AfxSig_wv,          // UINT ()
    AfxSig_vMwb,        // void (CMenu*, UINT, BOOL)
    AfxSig_vwl,         // void (UINT, LPARAM)
    AfxSig_vwWb,        // void (UINT, CWnd*, BOOL)
    AfxSig_vh,          // void (HANDLE)               WM_DROPFILES
    AfxSig_vbNC,        // void (BOOL, NCCALCSIZE_PARAMS*)
    AfxSig_bb,          // BOOL (BOOL)                 WM_NCACTIVATE
    AfxSig_bCREATE,     // BOOL (LPCREATESTRUCT)       WM_NCCREATE
    AfxSig_vSTYLE,      // void (int, LPSTYLESTRUCT)
    AfxSig_iwWw,        // int (CWnd*, UINT, UINT)     WM_MOUSEACTIVATE
    AfxSig_vwwx,        // void (UINT, UINT)           WM_HOTKEY-like pairs
};

// Registered messages keep their variable's address in nSig.
#define AFX_REGISTERED_MESSAGE 0xC000

struct AFX_MSGMAP_ENTRY {
    UINT nMessage;
    UINT nCode;
    UINT nID;
    UINT nLastID;
    UINT_PTR nSig;
    AFX_PMSG pfn;
};

struct AFX_MSGMAP {
    const AFX_MSGMAP* (*pfnGetBaseMap)();
    const AFX_MSGMAP_ENTRY* lpEntries;
};

// The extra data of a WM_NOTIFY command message.
struct AFX_NOTIFY {
    LRESULT* pResult;
    NMHDR* pNMHDR;
};

// Filled in, instead of running the handler, when a caller only asks who handles a command.
struct AFX_CMDHANDLERINFO {
    CCmdTarget* pTarget;
    AFX_PMSG pmf;
};

// Between member-function pointer types of the same size, keeping the representation: a
// handler stored under the common type is always called through its own type again.
template <class To, class From>
To AfxMemberCast(From from)
{
    static_assert(sizeof(To) == sizeof(From));
    return std::bit_cast<To>(from);
}

// Casts a handler to its signature's member type, then to the entry's common type.
template <class Target, class Member>
AFX_PMSG AfxSigCast(Member member)
{
    return AfxMemberCast<AFX_PMSG>(static_cast<Target>(member));
}

#define DECLARE_MESSAGE_MAP()                          \
protected:                                             \
    static const AFX_MSGMAP* GetThisMessageMap();      \
    const AFX_MSGMAP* GetMessageMap() const override;

#define BEGIN_MESSAGE_MAP(theClass, baseClass)                                        \
    const AFX_MSGMAP* theClass::GetMessageMap() const { return GetThisMessageMap(); } \
    const AFX_MSGMAP* theClass::GetThisMessageMap()                                   \
    {                                                                                 \
        using ThisClass = theClass;                                                   \
        using TheBaseClass = baseClass;                                               \
        static const AFX_MSGMAP_ENTRY _messageEntries[] = {

#define BEGIN_TEMPLATE_MESSAGE_MAP(theClass, type_name, baseClass)                     \
    template <typename type_name>                                                      \
    const AFX_MSGMAP* theClass<type_name>::GetMessageMap() const { return GetThisMessageMap(); } \
    template <typename type_name>                                                      \
    const AFX_MSGMAP* theClass<type_name>::GetThisMessageMap()                         \
    {                                                                                  \
        using ThisClass = theClass<type_name>;                                         \
        using TheBaseClass = baseClass;                                                \
        static const AFX_MSGMAP_ENTRY _messageEntries[] = {

#define END_MESSAGE_MAP()                                                                \
    {0, 0, 0, 0, AfxSig_end, nullptr}                                                    \
    }                                                                                    \
    ;                                                                                    \
    static const AFX_MSGMAP messageMap = {&TheBaseClass::GetThisMessageMap, &_messageEntries[0]}; \
    return &messageMap;                                                                  \
    }

// Commands and their status.
#define ON_COMMAND(id, fn) {WM_COMMAND, CN_COMMAND, (UINT)(id), (UINT)(id), AfxSig_vv, AfxSigCast<void (CCmdTarget::*)()>(&ThisClass::fn)},
#define ON_COMMAND_EX(id, fn) {WM_COMMAND, CN_COMMAND, (UINT)(id), (UINT)(id), AfxSig_bw, AfxSigCast<BOOL (CCmdTarget::*)(UINT)>(&ThisClass::fn)},
#define ON_COMMAND_RANGE(id, idLast, fn) {WM_COMMAND, CN_COMMAND, (UINT)(id), (UINT)(idLast), AfxSig_vw, AfxSigCast<void (CCmdTarget::*)(UINT)>(&ThisClass::fn)},
#define ON_COMMAND_EX_RANGE(id, idLast, fn) {WM_COMMAND, CN_COMMAND, (UINT)(id), (UINT)(idLast), AfxSig_bw, AfxSigCast<BOOL (CCmdTarget::*)(UINT)>(&ThisClass::fn)},
#define ON_UPDATE_COMMAND_UI(id, fn) {WM_COMMAND, CN_UPDATE_COMMAND_UI, (UINT)(id), (UINT)(id), AfxSig_cmdui, AfxSigCast<void (CCmdTarget::*)(CCmdUI*)>(&ThisClass::fn)},
#define ON_UPDATE_COMMAND_UI_RANGE(id, idLast, fn) {WM_COMMAND, CN_UPDATE_COMMAND_UI, (UINT)(id), (UINT)(idLast), AfxSig_cmdui, AfxSigCast<void (CCmdTarget::*)(CCmdUI*)>(&ThisClass::fn)},
// Control notifications through WM_COMMAND.
#define ON_CONTROL(code, id, fn) {WM_COMMAND, (UINT)(WORD)(code), (UINT)(id), (UINT)(id), AfxSig_vv, AfxSigCast<void (CCmdTarget::*)()>(&ThisClass::fn)},
#define ON_CONTROL_RANGE(code, id, idLast, fn) {WM_COMMAND, (UINT)(WORD)(code), (UINT)(id), (UINT)(idLast), AfxSig_vw, AfxSigCast<void (CCmdTarget::*)(UINT)>(&ThisClass::fn)},
#define ON_BN_CLICKED(id, fn) ON_CONTROL(BN_CLICKED, id, fn)
#define ON_BN_DOUBLECLICKED(id, fn) ON_CONTROL(BN_DOUBLECLICKED, id, fn)
#define ON_BN_SETFOCUS(id, fn) ON_CONTROL(BN_SETFOCUS, id, fn)
#define ON_BN_KILLFOCUS(id, fn) ON_CONTROL(BN_KILLFOCUS, id, fn)
#define ON_EN_CHANGE(id, fn) ON_CONTROL(EN_CHANGE, id, fn)
#define ON_EN_UPDATE(id, fn) ON_CONTROL(EN_UPDATE, id, fn)
#define ON_EN_SETFOCUS(id, fn) ON_CONTROL(EN_SETFOCUS, id, fn)
#define ON_EN_KILLFOCUS(id, fn) ON_CONTROL(EN_KILLFOCUS, id, fn)
#define ON_EN_MAXTEXT(id, fn) ON_CONTROL(EN_MAXTEXT, id, fn)
#define ON_STN_CLICKED(id, fn) ON_CONTROL(STN_CLICKED, id, fn)
#define ON_STN_DBLCLK(id, fn) ON_CONTROL(STN_DBLCLK, id, fn)
#define ON_LBN_SELCHANGE(id, fn) ON_CONTROL(LBN_SELCHANGE, id, fn)
#define ON_LBN_DBLCLK(id, fn) ON_CONTROL(LBN_DBLCLK, id, fn)
#define ON_CBN_SELCHANGE(id, fn) ON_CONTROL(CBN_SELCHANGE, id, fn)
#define ON_CBN_DBLCLK(id, fn) ON_CONTROL(CBN_DBLCLK, id, fn)
#define ON_CBN_EDITCHANGE(id, fn) ON_CONTROL(CBN_EDITCHANGE, id, fn)
#define ON_CBN_EDITUPDATE(id, fn) ON_CONTROL(CBN_EDITUPDATE, id, fn)
#define ON_CBN_DROPDOWN(id, fn) ON_CONTROL(CBN_DROPDOWN, id, fn)
#define ON_CBN_CLOSEUP(id, fn) ON_CONTROL(CBN_CLOSEUP, id, fn)
#define ON_CBN_SELENDOK(id, fn) ON_CONTROL(CBN_SELENDOK, id, fn)
#define ON_CBN_SELENDCANCEL(id, fn) ON_CONTROL(CBN_SELENDCANCEL, id, fn)
#define ON_CBN_SETFOCUS(id, fn) ON_CONTROL(CBN_SETFOCUS, id, fn)
#define ON_CBN_KILLFOCUS(id, fn) ON_CONTROL(CBN_KILLFOCUS, id, fn)
// Notifications through WM_NOTIFY (the code's low word, as the framework keeps it).
#define ON_NOTIFY(code, id, fn) {WM_NOTIFY, (UINT)(WORD)(code), (UINT)(id), (UINT)(id), AfxSig_vNMHDRpl, AfxSigCast<void (CCmdTarget::*)(NMHDR*, LRESULT*)>(&ThisClass::fn)},
#define ON_NOTIFY_RANGE(code, id, idLast, fn) {WM_NOTIFY, (UINT)(WORD)(code), (UINT)(id), (UINT)(idLast), AfxSig_vwNMHDRpl, AfxSigCast<void (CCmdTarget::*)(UINT, NMHDR*, LRESULT*)>(&ThisClass::fn)},
#define ON_NOTIFY_EX(code, id, fn) {WM_NOTIFY, (UINT)(WORD)(code), (UINT)(id), (UINT)(id), AfxSig_bwNMHDRpl, AfxSigCast<BOOL (CCmdTarget::*)(UINT, NMHDR*, LRESULT*)>(&ThisClass::fn)},
#define ON_NOTIFY_EX_RANGE(code, id, idLast, fn) {WM_NOTIFY, (UINT)(WORD)(code), (UINT)(id), (UINT)(idLast), AfxSig_bwNMHDRpl, AfxSigCast<BOOL (CCmdTarget::*)(UINT, NMHDR*, LRESULT*)>(&ThisClass::fn)},
// Reflected to the control that sent them, before its parent sees them.
#define ON_NOTIFY_REFLECT(code, fn) {WM_NOTIFY + WM_REFLECT_BASE, (UINT)(WORD)(code), 0, 0, AfxSig_vNMHDRpl, AfxSigCast<void (CCmdTarget::*)(NMHDR*, LRESULT*)>(&ThisClass::fn)},
#define ON_NOTIFY_REFLECT_EX(code, fn) {WM_NOTIFY + WM_REFLECT_BASE, (UINT)(WORD)(code), 0, 0, AfxSig_bNMHDRpl, AfxSigCast<BOOL (CCmdTarget::*)(NMHDR*, LRESULT*)>(&ThisClass::fn)},
#define ON_CONTROL_REFLECT(code, fn) {WM_COMMAND + WM_REFLECT_BASE, (UINT)(WORD)(code), 0, 0, AfxSig_vv, AfxSigCast<void (CCmdTarget::*)()>(&ThisClass::fn)},
#define ON_CONTROL_REFLECT_EX(code, fn) {WM_COMMAND + WM_REFLECT_BASE, (UINT)(WORD)(code), 0, 0, AfxSig_bv, AfxSigCast<BOOL (CCmdTarget::*)()>(&ThisClass::fn)},
#define ON_WM_DRAWITEM_REFLECT() {WM_DRAWITEM + WM_REFLECT_BASE, 0, 0, 0, AfxSig_vDRAWr, AfxSigCast<void (CWnd::*)(LPDRAWITEMSTRUCT)>(&ThisClass::DrawItem)},
#define ON_WM_MEASUREITEM_REFLECT() {WM_MEASUREITEM + WM_REFLECT_BASE, 0, 0, 0, AfxSig_vMEASUREr, AfxSigCast<void (CWnd::*)(LPMEASUREITEMSTRUCT)>(&ThisClass::MeasureItem)},
#define ON_WM_CTLCOLOR_REFLECT() {WM_CTLCOLORSTATIC + WM_REFLECT_BASE, 0, 0, 0, AfxSig_hDw, AfxSigCast<HBRUSH (CWnd::*)(CDC*, UINT)>(&ThisClass::CtlColor)},
// Any message.
#define ON_MESSAGE(message, fn) {(UINT)(message), 0, 0, 0, AfxSig_lwl, AfxSigCast<LRESULT (CWnd::*)(WPARAM, LPARAM)>(&ThisClass::fn)},
#define ON_REGISTERED_MESSAGE(variable, fn) {AFX_REGISTERED_MESSAGE, 0, 0, 0, (UINT_PTR)(const UINT*)(&variable), AfxSigCast<LRESULT (CWnd::*)(WPARAM, LPARAM)>(&ThisClass::fn)},
#define ON_THREAD_MESSAGE(message, fn) {(UINT)(message), 0, 0, 0, AfxSig_vwl, AfxSigCast<void (CCmdTarget::*)(WPARAM, LPARAM)>(&ThisClass::fn)},

// The window messages.
#define AFX_WM_(msg, sig, type, fn) {msg, 0, 0, 0, sig, AfxSigCast<type>(&ThisClass::fn)},
#define ON_WM_CREATE() AFX_WM_(WM_CREATE, AfxSig_is, int (CWnd::*)(LPCREATESTRUCT), OnCreate)
#define ON_WM_NCCREATE() AFX_WM_(WM_NCCREATE, AfxSig_bCREATE, BOOL (CWnd::*)(LPCREATESTRUCT), OnNcCreate)
#define ON_WM_DESTROY() AFX_WM_(WM_DESTROY, AfxSig_vv, void (CWnd::*)(), OnDestroy)
#define ON_WM_NCDESTROY() AFX_WM_(WM_NCDESTROY, AfxSig_vv, void (CWnd::*)(), OnNcDestroy)
#define ON_WM_CLOSE() AFX_WM_(WM_CLOSE, AfxSig_vv, void (CWnd::*)(), OnClose)
#define ON_WM_PAINT() AFX_WM_(WM_PAINT, AfxSig_vv, void (CWnd::*)(), OnPaint)
#define ON_WM_NCPAINT() AFX_WM_(WM_NCPAINT, AfxSig_vv, void (CWnd::*)(), OnNcPaint)
#define ON_WM_ERASEBKGND() AFX_WM_(WM_ERASEBKGND, AfxSig_bD, BOOL (CWnd::*)(CDC*), OnEraseBkgnd)
#define ON_WM_SIZE() AFX_WM_(WM_SIZE, AfxSig_vwii, void (CWnd::*)(UINT, int, int), OnSize)
#define ON_WM_MOVE() AFX_WM_(WM_MOVE, AfxSig_vii, void (CWnd::*)(int, int), OnMove)
#define ON_WM_TIMER() AFX_WM_(WM_TIMER, AfxSig_vt, void (CWnd::*)(UINT_PTR), OnTimer)
#define ON_WM_SETFOCUS() AFX_WM_(WM_SETFOCUS, AfxSig_vW, void (CWnd::*)(CWnd*), OnSetFocus)
#define ON_WM_KILLFOCUS() AFX_WM_(WM_KILLFOCUS, AfxSig_vW, void (CWnd::*)(CWnd*), OnKillFocus)
#define ON_WM_CAPTURECHANGED() AFX_WM_(WM_CAPTURECHANGED, AfxSig_vW, void (CWnd::*)(CWnd*), OnCaptureChanged)
#define ON_WM_LBUTTONDOWN() AFX_WM_(WM_LBUTTONDOWN, AfxSig_vwp, void (CWnd::*)(UINT, CPoint), OnLButtonDown)
#define ON_WM_LBUTTONUP() AFX_WM_(WM_LBUTTONUP, AfxSig_vwp, void (CWnd::*)(UINT, CPoint), OnLButtonUp)
#define ON_WM_LBUTTONDBLCLK() AFX_WM_(WM_LBUTTONDBLCLK, AfxSig_vwp, void (CWnd::*)(UINT, CPoint), OnLButtonDblClk)
#define ON_WM_RBUTTONDOWN() AFX_WM_(WM_RBUTTONDOWN, AfxSig_vwp, void (CWnd::*)(UINT, CPoint), OnRButtonDown)
#define ON_WM_RBUTTONUP() AFX_WM_(WM_RBUTTONUP, AfxSig_vwp, void (CWnd::*)(UINT, CPoint), OnRButtonUp)
#define ON_WM_RBUTTONDBLCLK() AFX_WM_(WM_RBUTTONDBLCLK, AfxSig_vwp, void (CWnd::*)(UINT, CPoint), OnRButtonDblClk)
#define ON_WM_MBUTTONDOWN() AFX_WM_(WM_MBUTTONDOWN, AfxSig_vwp, void (CWnd::*)(UINT, CPoint), OnMButtonDown)
#define ON_WM_MBUTTONUP() AFX_WM_(WM_MBUTTONUP, AfxSig_vwp, void (CWnd::*)(UINT, CPoint), OnMButtonUp)
#define ON_WM_MBUTTONDBLCLK() AFX_WM_(WM_MBUTTONDBLCLK, AfxSig_vwp, void (CWnd::*)(UINT, CPoint), OnMButtonDblClk)
#define ON_WM_MOUSEMOVE() AFX_WM_(WM_MOUSEMOVE, AfxSig_vwp, void (CWnd::*)(UINT, CPoint), OnMouseMove)
#define ON_WM_MOUSEHOVER() AFX_WM_(WM_MOUSEHOVER, AfxSig_vwp, void (CWnd::*)(UINT, CPoint), OnMouseHover)
#define ON_WM_MOUSELEAVE() AFX_WM_(WM_MOUSELEAVE, AfxSig_vv, void (CWnd::*)(), OnMouseLeave)
#define ON_WM_MOUSEWHEEL() AFX_WM_(WM_MOUSEWHEEL, AfxSig_bwsp, BOOL (CWnd::*)(UINT, short, CPoint), OnMouseWheel)
#define ON_WM_NCLBUTTONDOWN() AFX_WM_(WM_NCLBUTTONDOWN, AfxSig_vwp, void (CWnd::*)(UINT, CPoint), OnNcLButtonDown)
#define ON_WM_NCMOUSEMOVE() AFX_WM_(WM_NCMOUSEMOVE, AfxSig_vwp, void (CWnd::*)(UINT, CPoint), OnNcMouseMove)
#define ON_WM_KEYDOWN() AFX_WM_(WM_KEYDOWN, AfxSig_vwww, void (CWnd::*)(UINT, UINT, UINT), OnKeyDown)
#define ON_WM_KEYUP() AFX_WM_(WM_KEYUP, AfxSig_vwww, void (CWnd::*)(UINT, UINT, UINT), OnKeyUp)
#define ON_WM_CHAR() AFX_WM_(WM_CHAR, AfxSig_vwww, void (CWnd::*)(UINT, UINT, UINT), OnChar)
#define ON_WM_SYSKEYDOWN() AFX_WM_(WM_SYSKEYDOWN, AfxSig_vwww, void (CWnd::*)(UINT, UINT, UINT), OnSysKeyDown)
#define ON_WM_SYSKEYUP() AFX_WM_(WM_SYSKEYUP, AfxSig_vwww, void (CWnd::*)(UINT, UINT, UINT), OnSysKeyUp)
#define ON_WM_SYSCHAR() AFX_WM_(WM_SYSCHAR, AfxSig_vwww, void (CWnd::*)(UINT, UINT, UINT), OnSysChar)
#define ON_WM_CONTEXTMENU() AFX_WM_(WM_CONTEXTMENU, AfxSig_vWp, void (CWnd::*)(CWnd*, CPoint), OnContextMenu)
#define ON_WM_SETCURSOR() AFX_WM_(WM_SETCURSOR, AfxSig_bWww, BOOL (CWnd::*)(CWnd*, UINT, UINT), OnSetCursor)
#define ON_WM_MOUSEACTIVATE() AFX_WM_(WM_MOUSEACTIVATE, AfxSig_iwWw, int (CWnd::*)(CWnd*, UINT, UINT), OnMouseActivate)
#define ON_WM_CTLCOLOR() AFX_WM_(WM_CTLCOLORSTATIC, AfxSig_hDWw, HBRUSH (CWnd::*)(CDC*, CWnd*, UINT), OnCtlColor)
#define ON_WM_SHOWWINDOW() AFX_WM_(WM_SHOWWINDOW, AfxSig_vbw, void (CWnd::*)(BOOL, UINT), OnShowWindow)
#define ON_WM_ENABLE() AFX_WM_(WM_ENABLE, AfxSig_vb, void (CWnd::*)(BOOL), OnEnable)
#define ON_WM_GETMINMAXINFO() AFX_WM_(WM_GETMINMAXINFO, AfxSig_vMINMAX, void (CWnd::*)(MINMAXINFO*), OnGetMinMaxInfo)
#define ON_WM_WINDOWPOSCHANGING() AFX_WM_(WM_WINDOWPOSCHANGING, AfxSig_vPOS, void (CWnd::*)(WINDOWPOS*), OnWindowPosChanging)
#define ON_WM_WINDOWPOSCHANGED() AFX_WM_(WM_WINDOWPOSCHANGED, AfxSig_vPOS, void (CWnd::*)(WINDOWPOS*), OnWindowPosChanged)
#define ON_WM_HSCROLL() AFX_WM_(WM_HSCROLL, AfxSig_vwwSB, void (CWnd::*)(UINT, UINT, CScrollBar*), OnHScroll)
#define ON_WM_VSCROLL() AFX_WM_(WM_VSCROLL, AfxSig_vwwSB, void (CWnd::*)(UINT, UINT, CScrollBar*), OnVScroll)
#define ON_WM_DRAWITEM() AFX_WM_(WM_DRAWITEM, AfxSig_vDRAW, void (CWnd::*)(int, LPDRAWITEMSTRUCT), OnDrawItem)
#define ON_WM_MEASUREITEM() AFX_WM_(WM_MEASUREITEM, AfxSig_vMEASURE, void (CWnd::*)(int, LPMEASUREITEMSTRUCT), OnMeasureItem)
#define ON_WM_NCHITTEST() AFX_WM_(WM_NCHITTEST, AfxSig_lp, LRESULT (CWnd::*)(CPoint), OnNcHitTest)
#define ON_WM_GETDLGCODE() AFX_WM_(WM_GETDLGCODE, AfxSig_wv, UINT (CWnd::*)(), OnGetDlgCode)
#define ON_WM_INITMENUPOPUP() AFX_WM_(WM_INITMENUPOPUP, AfxSig_vMwb, void (CWnd::*)(CMenu*, UINT, BOOL), OnInitMenuPopup)
#define ON_WM_SYSCOMMAND() AFX_WM_(WM_SYSCOMMAND, AfxSig_vwl, void (CWnd::*)(UINT, LPARAM), OnSysCommand)
#define ON_WM_ACTIVATE() AFX_WM_(WM_ACTIVATE, AfxSig_vwWb, void (CWnd::*)(UINT, CWnd*, BOOL), OnActivate)
#define ON_WM_DROPFILES() AFX_WM_(WM_DROPFILES, AfxSig_vh, void (CWnd::*)(HANDLE), OnDropFiles)
#define ON_WM_NCCALCSIZE() AFX_WM_(WM_NCCALCSIZE, AfxSig_vbNC, void (CWnd::*)(BOOL, NCCALCSIZE_PARAMS*), OnNcCalcSize)
#define ON_WM_NCACTIVATE() AFX_WM_(WM_NCACTIVATE, AfxSig_bb, BOOL (CWnd::*)(BOOL), OnNcActivate)
#define ON_WM_STYLECHANGED() AFX_WM_(WM_STYLECHANGED, AfxSig_vSTYLE, void (CWnd::*)(int, LPSTYLESTRUCT), OnStyleChanged)
#define ON_WM_SYSCOLORCHANGE() AFX_WM_(WM_SYSCOLORCHANGE, AfxSig_vv, void (CWnd::*)(), OnSysColorChange)
#define ON_WM_CANCELMODE() AFX_WM_(WM_CANCELMODE, AfxSig_vv, void (CWnd::*)(), OnCancelMode)
#define ON_WM_HOTKEY() AFX_WM_(WM_HOTKEY, AfxSig_vwww, void (CWnd::*)(UINT, UINT, UINT), OnHotKey)

using LPCREATESTRUCT = CREATESTRUCTW*;
using CREATESTRUCT = CREATESTRUCTW;
using LPSTYLESTRUCT = STYLESTRUCT*;

// The user-interface state of one command, for the status (update) handlers.
class HVN_PLATFORM_API CCmdUI {
public:
    CCmdUI() = default;
    virtual ~CCmdUI() = default;

    UINT m_nID = 0;
    UINT m_nIndex = 0;
    CMenu* m_pMenu = nullptr;
    CMenu* m_pSubMenu = nullptr;
    CWnd* m_pOther = nullptr;
    CMenu* m_pParentMenu = nullptr;
    UINT m_nIndexMax = 0;
    BOOL m_bEnableChanged = FALSE;
    BOOL m_bContinueRouting = FALSE;

    virtual void Enable(BOOL on = TRUE);
    virtual void SetCheck(int check = 1);
    virtual void SetRadio(BOOL on = TRUE);
    virtual void SetText(LPCWSTR text);
    // Lets the routing go on to the next target after this handler.
    void ContinueRouting() { m_bContinueRouting = TRUE; }
    // Routes the request to `target`; without any handler and with `disableIfNoHandler`,
    // the command is disabled (unless a handler merely exists for the command itself).
    BOOL DoUpdate(CCmdTarget* target, BOOL disableIfNoHandler);

    // What the handlers set, for the owner of the user interface to read.
    BOOL m_bEnabled = TRUE;
    int m_nCheck = 0;
    CString m_strText;
    bool m_bTextSet = false;
    bool m_bCheckSet = false;
};

class HVN_PLATFORM_API CCmdTarget : public CObject {
    DECLARE_DYNAMIC(CCmdTarget)
public:
    CCmdTarget();
    ~CCmdTarget() override;

    // Routes a command message through this target's message map (see above).
    virtual BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo);

    // The wait cursor for a long command.
    void BeginWaitCursor();
    void EndWaitCursor();
    void RestoreWaitCursor();

    static const AFX_MSGMAP* GetThisMessageMap();
    virtual const AFX_MSGMAP* GetMessageMap() const;

protected:
    // The map entry for (message, code, id), searched through the base maps.
    static const AFX_MSGMAP_ENTRY* FindMessageEntry(const AFX_MSGMAP_ENTRY* entries, UINT message, UINT code, UINT id);
    const AFX_MSGMAP_ENTRY* FindEntry(UINT message, UINT code, UINT id) const;
};

// The target's wait cursor for a scope, ended however the scope ends.
class CWaitCursorScope {
public:
    explicit CWaitCursorScope(CCmdTarget& target) : m_target(target) { m_target.BeginWaitCursor(); }
    ~CWaitCursorScope() { m_target.EndWaitCursor(); }
    CWaitCursorScope(const CWaitCursorScope&) = delete;
    CWaitCursorScope& operator=(const CWaitCursorScope&) = delete;

private:
    CCmdTarget& m_target;
};

// Calls a command handler of the given signature; the answer is whether it handled.
HVN_PLATFORM_API BOOL AfxDispatchCmdMsg(CCmdTarget* target, UINT nID, int nCode, AFX_PMSG pfn, void* pExtra,
                                        UINT_PTR nSig, AFX_CMDHANDLERINFO* pHandlerInfo);
