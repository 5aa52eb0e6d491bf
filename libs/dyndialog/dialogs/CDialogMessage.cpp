#include "dyndialog/dialogs/CDialogMessage.h"

#include <algorithm>

#include "common/strings/ResStringHooks.h"
#include "platform/mfc/CWinApp.h"
#include "platform/win/Format.h"
#include "platform/win/controls/CommCtrl.h"
#include "platform/win/controls/Menu.h"
#include "platform/win/dialogs/Dialog.h"
#include "platform/win/files/Registry.h"
#include "platform/win/gdi/GdiText.h"
#include "platform/win/shell/HtmlHelp.h"
#include "platform/win/system/SystemFacts.h"

namespace {

constexpr wchar_t kSection[] = L"Questions";
constexpr UINT kHelpCaption = 1835;
constexpr UINT kShowAgainCaption = 1836; // do not show this message again
constexpr UINT kAskAgainCaption = 1837;  // do not ask this question again
constexpr UINT kTextFlags = DT_WORDBREAK | DT_EXPANDTABS | DT_NOCLIP | DT_NOPREFIX;

struct Button {
    UINT caption; // text id
    UINT result;
};

// The button sets by type, left to right.
const std::vector<Button>& ButtonsOf(UINT type)
{
    // OK is 9001: a language library, asked first, names its language with 139.
    static const Button ok{9001, 1}, cancel{303, 2}, abort{141, 3}, retry{142, 4}, ignore{143, 5}, yes{144, 6},
        no{145, 7}, close{156, 8}, yesAll{146, 10}, noAll{147, 11}, ignoreAll{680, 12}, skip{681, 13},
        skipAll{1834, 14}, end{785, 16};
    static const std::vector<Button> sets[16] = {
        {ok},
        {ok, cancel},
        {abort, retry, ignore},
        {yes, no, cancel},
        {yes, no},
        {retry, cancel},
        {yes, yesAll, no, noAll},
        {yes, yesAll, no, noAll, cancel},
        {cancel},
        {ignore, ignoreAll, skip, skipAll},
        {ignore, ignoreAll, skip, skipAll, cancel},
        {skip, skipAll, cancel},
        {yes, no, ignore},
        {close},
        {yes, end},
        {},
    };
    return sets[type & 0x0F];
}

LPCWSTR IconOf(UINT flags)
{
    switch (flags & 0xF0) {
    case 0x10: return IDI_HAND;
    case 0x20: return IDI_QUESTION;
    case 0x30: return IDI_EXCLAMATION;
    case 0x40: return IDI_ASTERISK;
    default: return nullptr;
    }
}

UINT IdOf(const wchar_t* pointer)
{
    return static_cast<UINT>(reinterpret_cast<uintptr_t>(pointer));
}

CString Loaded(UINT id)
{
    CString text;
    text.LoadString(id);
    return text;
}

CString EntryName(UINT id)
{
    return CString(hvn::win::FormatW(L"%u", id).c_str());
}

CRect ScreenTextRect()
{
    const int w = GetSystemMetrics(SM_CXSCREEN), h = GetSystemMetrics(SM_CYSCREEN);
    return CRect(w / 4, h / 2 - 50, 3 * w / 4, h / 2 + 50);
}

} // namespace

bool CDialogMessage::mg_message_was_shown = false;

BEGIN_MESSAGE_MAP(CDialogMessage, CDialogDynamic)
ON_WM_PAINT()
ON_COMMAND_RANGE(1, 16, OnButton)
END_MESSAGE_MAP()

CDialogMessage::CDialogMessage(const wchar_t* caption, CWnd* parent, UINT flags, UINT helpId, const wchar_t* format,
                               ...)
    : CDialogDynamic((flags & kCaptionIsId) ? L"" : caption, parent), m_helpId(helpId)
{
    va_list args;
    va_start(args, format);
    _Init(caption, flags, format, &args);
    va_end(args);
}

CDialogMessage::CDialogMessage(const wchar_t* caption, CWnd* parent, UINT flags, UINT helpId, const wchar_t* format,
                               va_list args)
    : CDialogDynamic((flags & kCaptionIsId) ? L"" : caption, parent), m_helpId(helpId)
{
    va_list copy;
    va_copy(copy, args);
    _Init(caption, flags, format, &copy);
    va_end(copy);
}

void CDialogMessage::_Init(const wchar_t* caption, UINT flags, const wchar_t* format, va_list* args)
{
    if (flags & kCaptionIsId) {
        m_title = Loaded(IdOf(caption));
        flags &= ~kCaptionIsId;
    }
    if (format) {
        const CString loaded = (flags & kFormatIsId) ? Loaded(IdOf(format)) : CString(format);
        _Format(loaded, *args);
    }
    flags &= ~kFormatIsId;
    m_flags = flags;
    m_checkCaption = _DefaultCheckCaption();
    m_textRect = ScreenTextRect();
    _ApplyMessage();
}

CDialogMessage::~CDialogMessage() = default;

CString CDialogMessage::_DefaultCheckCaption() const
{
    const UINT type = m_flags & 0x0F;
    std::wstring text;
    HvnResLoadStringEx(text, type == 0 || type == 13 ? kShowAgainCaption : kAskAgainCaption);
    return CString(text.c_str());
}

void CDialogMessage::_Format(const wchar_t* format, va_list args)
{
    va_list copy;
    va_copy(copy, args);
    std::wstring text = hvn::win::TryVFormatW(format ? format : L"", copy).value_or(std::wstring());
    va_end(copy);
    if (text.size() > static_cast<size_t>(kMaxMessage))
        text.resize(static_cast<size_t>(kMaxMessage));
    m_message = text.c_str();
}

void CDialogMessage::SetMessage(const wchar_t* format, ...)
{
    va_list args;
    va_start(args, format);
    SetMessage(format, args);
    va_end(args);
}

void CDialogMessage::SetMessage(const wchar_t* format, va_list args)
{
    _Format(format, args);
    _ApplyMessage();
}

void CDialogMessage::_MeasureMessage()
{
    CClientDC dc(this);
    HGDIOBJ old = m_font.GetSafeHandle() ? ::SelectObject(dc, m_font.GetSafeHandle()) : nullptr;
    ::DrawTextW(dc, m_message, -1, &m_textRect, DT_CALCRECT | kTextFlags);
    if (old)
        ::SelectObject(dc, old);
}

void CDialogMessage::_ApplyMessage()
{
    if (!m_hWnd)
        return;
    const int w = GetSystemMetrics(SM_CXSCREEN), h = GetSystemMetrics(SM_CYSCREEN);
    MoveWindow(w / 4, h / 2 - 50, 3 * w / 4 - w / 4, 100, FALSE);
    const RECT before = m_textRect;
    _MeasureMessage();
    const int dx = m_textRect.right - before.right;
    int dy = m_textRect.bottom - before.bottom;
    if (HasDontAskThisQuestionCheckBox() && m_check.GetSafeHwnd()) {
        CRect box;
        m_check.GetWindowRect(&box);
        dy += box.Height() + 10;
    }
    for (auto& button : m_buttons) {
        CRect r;
        button->GetWindowRect(&r);
        ScreenToClient(&r);
        button->SetWindowPos(nullptr, r.left + dx / 2, r.top + dy, 0, 0,
                             SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOREDRAW);
    }
    CRect window;
    GetWindowRect(&window);
    window.InflateRect(dx / 2, dy / 2);
    MoveWindow(&window, TRUE);
    _RepositionDontAskQuestionCheckBox();
    RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
}

BOOL CDialogMessage::_InitControls()
{
    m_shown = true;
    _ApplyMessage();

    NONCLIENTMETRICSW metrics{};
    metrics.cbSize = sizeof metrics;
    if (SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0)) {
        m_font.DeleteObject();
        m_font.CreateFontIndirect(&metrics.lfMessageFont);
    }

    CRect inner;
    GetClientRect(&inner);
    inner.DeflateRect(14, 14);

    std::vector<Button> buttons = ButtonsOf(m_flags);
    if (m_helpId != 0)
        buttons.push_back(Button{kHelpCaption, kHelpButton});
    std::vector<CString> captions;
    for (const Button& b : buttons) {
        std::wstring text;
        HvnResLoadStringEx(text, b.caption);
        captions.emplace_back(text.c_str());
    }

    const int buttonHeight = GetSystemMetrics(SM_CYMENU) + 4;
    int buttonWidth = 75;
    {
        CClientDC dc(this);
        for (const CString& caption : captions) {
            SIZE size{};
            ::GetTextExtentPoint32W(dc, caption, caption.GetLength(), &size);
            buttonWidth = std::max<int>(buttonWidth, size.cx);
        }
    }
    m_buttons.clear();
    for (size_t i = 0; i < buttons.size(); ++i) {
        if (captions[i].IsEmpty())
            continue;
        auto button = std::make_unique<CButton>();
        button->Create(captions[i], WS_CHILD | WS_VISIBLE | WS_TABSTOP, CRect(0, 0, buttonWidth, buttonHeight), this,
                       buttons[i].result);
        m_buttons.push_back(std::move(button));
    }
    const int count = static_cast<int>(m_buttons.size());
    const int rowWidth = count * (buttonWidth + 7) - 7;
    int extra = 0;
    if (rowWidth > inner.Width()) {
        extra = rowWidth - inner.Width();
        inner.right += extra;
    }

    CRect text = inner;
    m_icon = nullptr;
    m_iconRect = RECT{0, 0, 0, 0};
    if (LPCWSTR icon = IconOf(m_flags)) {
        m_icon = LoadIconW(nullptr, icon);
        ICONINFO info{};
        if (m_icon && GetIconInfo(m_icon, &info)) {
            BITMAP bitmap{};
            ::GetObjectW(info.hbmColor, sizeof bitmap, &bitmap);
            m_iconRect = RECT{inner.left, inner.top, inner.left + bitmap.bmWidth, inner.top + bitmap.bmHeight};
            text.left += bitmap.bmWidth + 14;
            ::DeleteObject(info.hbmColor);
            ::DeleteObject(info.hbmMask);
        }
    }

    if (m_checkCaption.IsEmpty())
        m_checkCaption = L"Title failed to load";
    SIZE captionSize{};
    {
        CClientDC dc(this);
        HGDIOBJ old = ::SelectObject(dc, m_font.GetSafeHandle());
        m_textRect = text;
        ::DrawTextW(dc, m_message, -1, &m_textRect, DT_CALCRECT | kTextFlags);
        ::GetTextExtentPoint32W(dc, m_checkCaption, m_checkCaption.GetLength(), &captionSize);
        ::SelectObject(dc, old);
    }
    const int lineHeight = captionSize.cy;

    int checkLine = 0;
    if (HasDontAskThisQuestionCheckBox()) {
        m_check.Create(m_checkCaption, WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX,
                       CRect(0, 0, GetSystemMetrics(SM_CXICON) + captionSize.cx + 10, buttonHeight), this,
                       kCheckBoxId);
        m_check.SetFont(&m_font, FALSE);
        CRect box;
        m_check.GetWindowRect(&box);
        checkLine = box.Height() + 10;
    }

    if (m_textRect.right > inner.right) {
        extra += m_textRect.right - inner.right;
        inner.right = m_textRect.right;
    }

    CRect window;
    GetWindowRect(&window);
    const int grow = (m_textRect.bottom - inner.bottom) + buttonHeight + checkLine + 30 +
                     (HasDontAskThisQuestionCheckBox() ? 5 : 0);
    SetWindowPos(nullptr, 0, 0, window.Width() + extra, window.Height() + grow,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOREDRAW);

    int x = inner.left + (inner.Width() - rowWidth) / 2;
    const int top = m_textRect.bottom + checkLine + 18;
    bool hasCancel = false;
    for (auto& button : m_buttons) {
        button->SetFont(&m_font, FALSE);
        button->SetWindowPos(nullptr, x, top, buttonWidth, lineHeight + 8, SWP_NOZORDER | SWP_NOACTIVATE);
        x += buttonWidth + 7;
        hasCancel = hasCancel || button->GetDlgCtrlID() == IDCANCEL;
    }
    _RepositionDontAskQuestionCheckBox();

    // Without a Cancel button the close box would end the dialog with a result no button
    // gives; Escape still does.
    if (!hasCancel) {
        if (HMENU menu = ::GetSystemMenu(m_hWnd, FALSE))
            ::EnableMenuItem(menu, SC_CLOSE, MF_BYCOMMAND | MF_GRAYED);
        else
            ModifyStyle(WS_SYSMENU, 0);
    }

    const UINT bits = (m_flags & 0xF00) >> 8;
    const size_t index = bits <= 4 ? bits : 0;
    if (index < m_buttons.size()) {
        m_buttons[index]->SetFocus();
        SendMessage(DM_SETDEFID, static_cast<WPARAM>(m_buttons[index]->GetDlgCtrlID()));
        // Showing the dialog moves the focus to its first control: take it back then.
        PostMessage(WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(m_buttons[index]->GetSafeHwnd()), TRUE);
    }
    if (HasDontAskThisQuestionCheckBox())
        m_check.SetCheck((m_flags & kCheckBoxTicked) ? BST_CHECKED : BST_UNCHECKED);
    return FALSE;
}

void CDialogMessage::_RepositionDontAskQuestionCheckBox()
{
    if (!HasDontAskThisQuestionCheckBox() || !m_check.GetSafeHwnd() || m_buttons.empty())
        return;
    CRect box, window, client, first;
    m_check.GetWindowRect(&box);
    GetWindowRect(&window);
    GetClientRect(&client);
    m_buttons.front()->GetWindowRect(&first);
    ScreenToClient(&first);
    int x = (window.Width() - box.Width()) / 2;
    if (x < m_textRect.left)
        x = std::min<int>(m_textRect.left, client.Width() - box.Width());
    x = std::max(0, x);
    const int y = first.top - box.Height() - 17;
    m_check.SetWindowPos(nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void CDialogMessage::OnPaint()
{
    CPaintDC dc(this);
    if (m_icon)
        DrawIcon(dc, m_iconRect.left, m_iconRect.top, m_icon);
    HGDIOBJ old = m_font.GetSafeHandle() ? ::SelectObject(dc, m_font.GetSafeHandle()) : nullptr;
    const int mode = ::SetBkMode(dc, TRANSPARENT);
    RECT text = m_textRect;
    ::DrawTextW(dc, m_message, -1, &text, kTextFlags);
    ::SetBkMode(dc, mode);
    if (old)
        ::SelectObject(dc, old);
}

void CDialogMessage::OnButton(UINT id)
{
    if (id == kHelpButton) {
        if (CWinApp* app = AfxGetApp())
            app->WinHelp(m_helpId + 0x20000, HH_HELP_CONTEXT);
        return;
    }
    if (id != IDCANCEL && HasDontAskThisQuestionCheckBox() && m_check.GetSafeHwnd() &&
        m_check.GetCheck() == BST_CHECKED)
        id |= kTicked;
    EndDialog(static_cast<int>(id));
}

// ---- the static entry points and the remembered answers -----------------------------------

UINT CDialogMessage::ShowMessage(const wchar_t* caption, CWnd* parent, UINT flags, UINT helpId, const wchar_t* format,
                                 ...)
{
    const UINT type = flags & 0x0F;
    std::wstring check;
    HvnResLoadStringEx(check, type == 0 || type == 13 ? kShowAgainCaption : kAskAgainCaption);
    va_list args;
    va_start(args, format);
    const UINT result = _ShowMessage(caption, parent, flags, helpId, CString(check.c_str()), format, args);
    va_end(args);
    return result;
}

UINT CDialogMessage::ShowMessageEx(const wchar_t* caption, CWnd* parent, UINT flags, UINT helpId,
                                   CString checkCaption, const wchar_t* format, ...)
{
    va_list args;
    va_start(args, format);
    const UINT result = _ShowMessage(caption, parent, flags, helpId, checkCaption, format, args);
    va_end(args);
    return result;
}

UINT CDialogMessage::_ShowMessage(const wchar_t* caption, CWnd* parent, UINT flags, UINT helpId, CString checkCaption,
                                  const wchar_t* format, va_list args)
{
    mg_message_was_shown = false;
    const bool remember = (flags & kRemember) != 0;
    const UINT id = IdOf(format);
    if (remember) {
        if (flags & kFormatIsId) {
            if (!ShouldAsk(id)) {
                const UINT answer = LoadAnswer(id);
                // Only answers that go on with the work are given without asking.
                if (answer == 1 || answer == 4 || answer == 6 || answer == 8 || answer == 10 || answer == 11)
                    return answer;
            }
        } else {
            flags &= ~kRemember; // nothing to key the answer by
        }
    }
    const bool store = (flags & kRemember) != 0;
    CDialogMessage dialog(caption, parent, flags & ~kRemember, helpId, format, args);
    dialog.SetCheckboxCaption(checkCaption);
    UINT result = static_cast<UINT>(dialog.DoModal());
    mg_message_was_shown = dialog.m_shown;
    if (store)
        StoreAnswer(id, result);
    if (remember)
        result &= ~kTicked;
    return result;
}

bool CDialogMessage::ShouldAsk(UINT id)
{
    CWinApp* app = AfxGetApp();
    if (!app)
        return true;
    return (static_cast<UINT>(app->GetProfileInt(kSection, EntryName(id), 0)) & kTicked) == 0;
}

UINT CDialogMessage::LoadAnswer(UINT id)
{
    CWinApp* app = AfxGetApp();
    if (!app)
        return 0;
    return static_cast<UINT>(app->GetProfileInt(kSection, EntryName(id), 0)) & ~kTicked;
}

UINT CDialogMessage::StoreAnswer(UINT id, UINT answer)
{
    if (CWinApp* app = AfxGetApp())
        app->WriteProfileInt(kSection, EntryName(id), (answer & kTicked) ? static_cast<int>(answer) : 0);
    return answer & ~kTicked;
}

void CDialogMessage::ClearAllAnswers()
{
    CWinApp* app = AfxGetApp();
    if (!app)
        return;
    if (HKEY key = app->GetAppRegistryKey()) {
        app->DelRegTree(key, kSection);
        RegCloseKey(key);
    }
}
