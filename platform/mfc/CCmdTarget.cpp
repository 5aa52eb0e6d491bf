/*
 * Routes commands through message maps to handlers of many signatures and turns what a handler
 * throws into a log line and a message box. A status request starts in CCmdUI::DoUpdate, goes to
 * OnCmdMsg, which finds a map entry, and then through AfxDispatchCmdMsg to CallCmdHandler, where
 * the entry's signature selects the call. The handler answers through the CCmdUI, which passes the
 * state on to a menu entry or control. Both failure reporters rethrow the current exception to
 * read it, so they must be called while one is being handled. They share one replaceable log, and
 * command texts also use a replaceable namer.
 */
#include "platform/mfc/CCmdTarget.h"
#include "platform/mfc/CommandFailure.h"

#include <cstdio>
#include <cstdlib>
#include <cxxabi.h>
#include <cwchar>
#include <iterator>
#include <new>
#include <set>
#include <typeinfo>

#include "platform/mfc/AfxException.h"
#include "platform/mfc/CDialog.h"
#include "platform/mfc/CMenu.h"
#include "platform/mfc/CWnd.h"
#include "platform/win/gdi/RasterDC.h"
#include "platform/win/window/Input.h"

IMPLEMENT_DYNAMIC(CCmdTarget, CObject)

CCmdTarget::CCmdTarget() = default;
CCmdTarget::~CCmdTarget() = default;

const AFX_MSGMAP* CCmdTarget::GetThisMessageMap()
{
    // The root map holds only the terminator, and its null base getter ends the walk in FindEntry.
    static const AFX_MSGMAP_ENTRY entries[] = {{0, 0, 0, 0, AfxSig_end, nullptr}};
    static const AFX_MSGMAP map = {nullptr, &entries[0]};
    return &map;
}

const AFX_MSGMAP* CCmdTarget::GetMessageMap() const
{
    return GetThisMessageMap();
}

// The first match wins and both range ends count: an entry for 100 to 110 takes id 110. The scan
// stops at AfxSig_end alone, so an entry list without that terminator would be read past its end.
const AFX_MSGMAP_ENTRY* CCmdTarget::FindMessageEntry(const AFX_MSGMAP_ENTRY* entries, UINT message, UINT code, UINT id)
{
    for (const AFX_MSGMAP_ENTRY* e = entries; e->nSig != AfxSig_end; ++e)
        if (e->nMessage == message && e->nCode == code && id >= e->nID && id <= e->nLastID)
            return e;
    return nullptr;
}

const AFX_MSGMAP_ENTRY* CCmdTarget::FindEntry(UINT message, UINT code, UINT id) const
{
    // The virtual GetMessageMap gives the most derived map first, so a class's entry hides a base
    // class's entry for the same message, code and id.
    for (const AFX_MSGMAP* map = GetMessageMap(); map; map = map->pfnGetBaseMap ? map->pfnGetBaseMap() : nullptr)
        if (const AFX_MSGMAP_ENTRY* e = FindMessageEntry(map->lpEntries, message, code, id))
            return e;
    return nullptr;
}

BOOL CCmdTarget::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo)
{
    // The status request keeps its whole code; every other code carries its message in
    // the high word (0: WM_COMMAND).
    UINT message = 0;
    UINT code = static_cast<UINT>(nCode);
    // Splitting CN_UPDATE_COMMAND_UI would give 0xFFFF for both halves and miss the update
    // entries. A notification such as 0x004EFFFE becomes message 0x004E (WM_NOTIFY) and code
    // 0xFFFE, the 16-bit form the ON_NOTIFY macros store.
    if (code != CN_UPDATE_COMMAND_UI) {
        message = HIWORD(code);
        code = LOWORD(code);
    }
    if (message == 0)
        message = WM_COMMAND;
    const AFX_MSGMAP_ENTRY* e = FindEntry(message, code, nID);
    if (!e)
        return FALSE;
    // A caller that passes handler information only learns who would handle the command; nothing
    // runs. DoUpdate relies on this to test a command without carrying it out.
    if (pHandlerInfo) {
        pHandlerInfo->pTarget = this;
        pHandlerInfo->pmf = e->pfn;
        return TRUE;
    }
    return AfxDispatchCmdMsg(this, nID, nCode, e->pfn, pExtra, e->nSig, nullptr);
}

namespace {

BOOL CallCmdHandler(CCmdTarget* target, UINT nID, int nCode, AFX_PMSG pfn, void* pExtra, UINT_PTR nSig);

CommandFailureLog& FailureLog()
{
    // Built on first use, so a log can be set even during static initialization. While it is
    // empty, the reporters write to stderr.
    static CommandFailureLog log;
    return log;
}

CommandNamer& Namer()
{
    static CommandNamer namer;
    return namer;
}

// The type of the exception being handled, readable ("std::out_of_range").
std::wstring CurrentExceptionType()
{
    const std::type_info* type = abi::__cxa_current_exception_type();
    if (!type)
        return L"unknown type";
    int status = 0;
    // The readable name is allocated with malloc, hence the free below, which also accepts null.
    // If demangling fails, the raw type name is used.
    char* readable = abi::__cxa_demangle(type->name(), nullptr, nullptr, &status);
    std::wstring name;
    for (const char* c = status == 0 && readable ? readable : type->name(); *c; ++c)
        name += wchar_t(static_cast<unsigned char>(*c));
    std::free(readable);
    return name;
}

// Maps each byte to one wide character, going through unsigned char so that 0xE9 becomes U+00E9
// and not a negative value. Null gives an empty string.
std::wstring Widen(const char* text)
{
    std::wstring wide;
    for (const char* c = text; c && *c; ++c)
        wide += wchar_t(static_cast<unsigned char>(*c));
    return wide;
}

// The exception being handled, in words; empty for one that already told the user.
std::wstring CurrentFailure(bool& toldUser)
{
    toldUser = false;
    try {
        // Rethrows the exception being handled so the clauses can sort it by type; with none
        // active this would terminate the program. The first matching clause wins, so bad_alloc
        // has to stand before std::exception.
        throw;
    } catch (const CUserException&) {
        toldUser = true;
    } catch (const std::bad_alloc&) {
        return L"not enough memory";
    } catch (const CException& e) {
        wchar_t message[512] = {};
        if (e.GetErrorMessage(message, UINT(std::size(message))))
            return message;
        return Widen(e.what());
    } catch (const std::exception& e) {
        return Widen(e.what());
    } catch (...) {
        // Nothing to read from it but its type, which the log line carries.
        return L"an internal error";
    }
    // Reached only from the CUserException clause; the other clauses return their own text.
    return {};
}

} // namespace

void AfxSetCommandFailureLog(CommandFailureLog log)
{
    FailureLog() = std::move(log);
}

void AfxSetCommandNamer(CommandNamer namer)
{
    Namer() = std::move(namer);
}

// Words the failure for the message box. With id 101 named "Open" it gives: The command "Open"
// could not be completed: not enough memory. Without a name the number stands there, and id 0 is
// called an action.
std::wstring AfxCommandFailureText(UINT nID, const std::wstring& what)
{
    if (nID == 0)
        return L"The action could not be completed: " + what;
    const std::wstring name = Namer() ? Namer()(nID) : std::wstring();
    if (!name.empty())
        return L"The command \"" + name + L"\" could not be completed: " + what;
    return L"The command " + std::to_wstring(nID) + L" could not be completed: " + what;
}

void AfxReportCommandFailure(UINT nID, int nCode, void* pExtra)
{
    bool toldUser = false;
    const std::wstring what = CurrentFailure(toldUser);
    const bool status = UINT(nCode) == CN_UPDATE_COMMAND_UI;
    // Done before the early returns, so the entry is greyed on every failure, logged or not.
    // Enable also sets m_bEnableChanged, which DoUpdate checks before it decides the state itself.
    if (status && pExtra)
        static_cast<CCmdUI*>(pExtra)->Enable(FALSE);
    if (toldUser)
        return;
    if (status) {
        // Status requests recur, so a failing one is logged once per command id for the life of
        // the process. Failed commands are logged each time.
        static std::set<UINT> written;
        if (!written.insert(nID).second)
            return;
    }
    // The log names the command by its number and its name, and what was thrown by its type.
    const std::wstring name = Namer() && nID != 0 ? Namer()(nID) : std::wstring();
    // A control's notification comes without a command number: it is the action there.
    const std::wstring subject = nID == 0 ? std::wstring(status ? L"The status of an action" : L"The action")
                                          : (status ? L"The status of command " : L"The command ") + std::to_wstring(nID);
    // For id 101 named "Open" this gives: The command 101 could not be completed: bad index
    // ["Open", std::out_of_range].
    const std::wstring line = subject + (status ? L" failed (greyed): " : L" could not be completed: ") + what + L" [" +
                              (name.empty() ? std::wstring() : L"\"" + name + L"\", ") + CurrentExceptionType() +
                              L"]";
    if (FailureLog())
        FailureLog()(line);
    else
        std::fwprintf(stderr, L"%ls\n", line.c_str());
    // A status request was not asked for by the user and may repeat, so it gets no message box.
    if (!status)
        AfxMessageBox(AfxCommandFailureText(nID, what).c_str(), MB_OK | MB_ICONEXCLAMATION);
}

LRESULT AfxReportWindowMessageFailure(HWND hwnd, UINT message)
{
    bool toldUser = false;
    const std::wstring what = CurrentFailure(toldUser);
    // Until BeginPaint validates the update region, the system keeps sending WM_PAINT, and a
    // failing paint handler would be called without end.
    if (message == WM_PAINT) {
        // As the default painting does: the window counts as painted, frame included.
        PAINTSTRUCT paint{};
        if (::BeginPaint(hwnd, &paint))
            ::EndPaint(hwnd, &paint);
    }
    // An answer of -1 to WM_CREATE makes the window's creation fail; for the other messages 0 is
    // returned.
    const LRESULT answer = message == WM_CREATE ? -1 : 0;
    if (toldUser)
        return answer;
    // Keyed by message number alone, so a second window failing on the same message adds no line.
    // The message box below is not limited this way.
    static std::set<UINT> written;
    if (written.insert(message).second) {
        wchar_t code[16];
        std::swprintf(code, std::size(code), L"0x%04X", message);
        const std::wstring line = L"The window message " + std::wstring(code) + L" could not be handled: " + what;
        if (FailureLog())
            FailureLog()(line);
        else
            std::fwprintf(stderr, L"%ls\n", line.c_str());
    }
    // Only messages that usually follow from something the user did bring up a box. Painting,
    // timers and the like are just logged, since a box there could itself cause more such
    // messages.
    const bool personsAction = message == WM_CREATE || message == WM_INITDIALOG || message == WM_CLOSE ||
                               message == WM_KEYDOWN || message == WM_SYSKEYDOWN || message == WM_CHAR ||
                               message == WM_LBUTTONDOWN || message == WM_LBUTTONUP || message == WM_LBUTTONDBLCLK ||
                               message == WM_RBUTTONDOWN || message == WM_RBUTTONUP || message == WM_RBUTTONDBLCLK ||
                               message == WM_MBUTTONDOWN || message == WM_MBUTTONUP || message == WM_MOUSEWHEEL;
    if (personsAction)
        AfxMessageBox((L"The program could not complete what was asked: " + what).c_str(), MB_OK | MB_ICONEXCLAMATION);
    return answer;
}

BOOL AfxDispatchCmdMsg(CCmdTarget* target, UINT nID, int nCode, AFX_PMSG pfn, void* pExtra, UINT_PTR nSig,
                       AFX_CMDHANDLERINFO*)
{
    // The closure holds its arguments by reference, so it is valid only during this call. The
    // handler information parameter is ignored; OnCmdMsg has already dealt with such queries.
    return AfxRunCommandHandler(nID, nCode, pExtra, [&] { return CallCmdHandler(target, nID, nCode, pfn, pExtra, nSig); });
}

namespace {

// Casts the handler back to the type it had before the map stored it, because calling through
// another member type is undefined. A void handler counts as having handled the command; a BOOL
// handler decides by its result.
BOOL CallCmdHandler(CCmdTarget* target, UINT nID, int nCode, AFX_PMSG pfn, void* pExtra, UINT_PTR nSig)
{
    // Meaningful only in the NMHDR cases; for status requests the same pointer is a CCmdUI.
    auto* notify = static_cast<AFX_NOTIFY*>(pExtra);
    switch (nSig) {
    case AfxSig_vv:
        (target->*pfn)();
        return TRUE;
    case AfxSig_bv:
        return (target->*AfxMemberCast<BOOL (CCmdTarget::*)()>(pfn))();
    case AfxSig_vw:
        (target->*AfxMemberCast<void (CCmdTarget::*)(UINT)>(pfn))(nID);
        return TRUE;
    case AfxSig_bw:
        return (target->*AfxMemberCast<BOOL (CCmdTarget::*)(UINT)>(pfn))(nID);
    case AfxSig_cmdui:
    case AfxSig_cmduiw: {
        auto* ui = static_cast<CCmdUI*>(pExtra);
        if (!ui)
            return FALSE;
        if (nSig == AfxSig_cmdui)
            (target->*AfxMemberCast<void (CCmdTarget::*)(CCmdUI*)>(pfn))(ui);
        else
            (target->*AfxMemberCast<void (CCmdTarget::*)(CCmdUI*, UINT)>(pfn))(ui, nID);
        // A handler that asks for the routing to go on leaves the request unsettled.
        const BOOL settled = !ui->m_bContinueRouting;
        // Cleared after it is read, so the next target starts without an earlier handler's request
        // to continue.
        ui->m_bContinueRouting = FALSE;
        return settled;
    }
    case AfxSig_vNMHDRpl:
        if (!notify)
            return FALSE;
        (target->*AfxMemberCast<void (CCmdTarget::*)(NMHDR*, LRESULT*)>(pfn))(notify->pNMHDR, notify->pResult);
        return TRUE;
    case AfxSig_bNMHDRpl:
        if (!notify)
            return FALSE;
        return (target->*AfxMemberCast<BOOL (CCmdTarget::*)(NMHDR*, LRESULT*)>(pfn))(notify->pNMHDR, notify->pResult);
    case AfxSig_vwNMHDRpl:
        if (!notify)
            return FALSE;
        (target->*AfxMemberCast<void (CCmdTarget::*)(UINT, NMHDR*, LRESULT*)>(pfn))(nID, notify->pNMHDR,
                                                                                       notify->pResult);
        return TRUE;
    case AfxSig_bwNMHDRpl:
        if (!notify)
            return FALSE;
        return (target->*AfxMemberCast<BOOL (CCmdTarget::*)(UINT, NMHDR*, LRESULT*)>(pfn))(nID, notify->pNMHDR,
                                                                                              notify->pResult);
    // Signatures used only for window messages have no case here and count as not handled.
    default:
        (void)nCode;
        return FALSE;
    }
}

} // namespace

void CCmdTarget::BeginWaitCursor()
{
    SetCursor(LoadCursorW(nullptr, IDC_WAIT));
}

// Sets the arrow, not the cursor shown before, and keeps no count: with nested scopes, the inner
// one's end already removes the wait cursor.
void CCmdTarget::EndWaitCursor()
{
    SetCursor(LoadCursorW(nullptr, IDC_ARROW));
}

void CCmdTarget::RestoreWaitCursor()
{
    BeginWaitCursor();
}

// ---------------------------------------------------------------- CCmdUI

void CCmdUI::Enable(BOOL on)
{
    // Recorded even when there is no menu or control, so an owner can read the result from the
    // members.
    m_bEnabled = on;
    m_bEnableChanged = TRUE;
    if (m_pMenu && !m_pSubMenu)
        m_pMenu->EnableMenuItem(m_nIndex, MF_BYPOSITION | (on ? MF_ENABLED : (MF_DISABLED | MF_GRAYED)));
    else if (m_pOther) {
        // A control that loses its enabling while it has the focus hands the focus on.
        if (!on && ::GetFocus() == m_pOther->m_hWnd)
            if (HWND parent = ::GetParent(m_pOther->m_hWnd))
                SendMessageW(parent, WM_NEXTDLGCTL, 0, FALSE);
        // Comes after the focus has moved, since a disabled window takes no keyboard input.
        m_pOther->EnableWindow(on);
    }
}

void CCmdUI::SetCheck(int check)
{
    m_nCheck = check;
    m_bCheckSet = true;
    // A menu entry shows any nonzero value as checked, while a button receives the value itself,
    // so 2 can show its third state. Controls that do not report DLGC_BUTTON only have the value
    // recorded.
    if (m_pMenu && !m_pSubMenu)
        m_pMenu->CheckMenuItem(m_nIndex, MF_BYPOSITION | (check ? MF_CHECKED : MF_UNCHECKED));
    else if (m_pOther && (m_pOther->SendMessage(WM_GETDLGCODE) & DLGC_BUTTON))
        m_pOther->SendMessage(BM_SETCHECK, static_cast<WPARAM>(check));
}

// Sets or clears this item alone; other members of the group need their own call.
void CCmdUI::SetRadio(BOOL on)
{
    SetCheck(on ? 1 : 0);
}

void CCmdUI::SetText(LPCWSTR text)
{
    m_strText = text;
    m_bTextSet = true;
    if (m_pMenu && !m_pSubMenu) {
        // Read before ModifyMenu, which replaces the entry's flags; without it a greyed or checked
        // entry would lose that state with its new text.
        const UINT state = m_pMenu->GetMenuState(m_nIndex, MF_BYPOSITION);
        // Only the text changes: an entry routed to another command for its state (a
        // module's own Undo answered by the document's) keeps the command it sends.
        const UINT own = m_pMenu->GetMenuItemID(int(m_nIndex));
        // GetMenuItemID gives -1 for an entry that opens a submenu; m_nID is used then.
        m_pMenu->ModifyMenu(m_nIndex, MF_BYPOSITION | MF_STRING | (state & (MF_GRAYED | MF_DISABLED | MF_CHECKED)),
                            own != UINT(-1) ? own : m_nID, text);
    } else if (m_pOther) {
        m_pOther->SetWindowText(text);
    }
}

BOOL CCmdUI::DoUpdate(CCmdTarget* target, BOOL disableIfNoHandler)
{
    // Id 0, as separators have, leaves nothing to route and counts as settled.
    if (m_nID == 0 || !target)
        return TRUE;
    // Must be reset before routing, as the test below takes a set flag to mean that this round's
    // handler chose the state.
    m_bEnableChanged = FALSE;
    BOOL handled = target->OnCmdMsg(m_nID, static_cast<int>(CN_UPDATE_COMMAND_UI), this, nullptr);
    // A status handler that leaves the state alone does not keep an entry greyed from before
    // (by a blocker that has gone since): the command's own handler decides.
    if (disableIfNoHandler && !m_bEnableChanged) {
        // Enabled only when some target handles the command itself.
        AFX_CMDHANDLERINFO info{nullptr, nullptr};
        // With handler information passed, this is only a query: the entry is enabled if a command
        // handler is found and greyed if not. The returned value still tells only whether the
        // status request was handled.
        Enable(target->OnCmdMsg(m_nID, CN_COMMAND, this, &info));
    }
    return handled;
}
