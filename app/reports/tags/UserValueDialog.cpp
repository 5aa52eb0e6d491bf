/*
 * Asks the user for a value on behalf of a report tag. QuotedPrompt cuts the question out of the
 * tag's text, and AskUserValue passes it to an installed answerer or to the modal dialog. The
 * dialog measures the prompt as it opens and grows to fit, so prompt and caption must be set
 * before DoModal.
 */
#include "reports/tags/UserValueDialog.h"

#include <algorithm>

#include "platform/mfc/AfxGdi.h"
#include "platform/mfc/CWinApp.h"
#include "platform/win/window/Window.h"
#include "platform/win/gdi/GdiText.h"
#include "platform/win/gdi/RasterDC.h"
#include "reports/ReportServices.h"

namespace reports {

namespace {

// The size the prompt needs in the control's font: the widest line, the lines' heights summed.
SIZE MeasurePrompt(CWnd& control, const std::wstring& prompt)
{
    SIZE needed{0, 0};
    HDC dc = ::GetDC(control.m_hWnd);
    // Without a device context the size stays zero, and the dialog simply keeps its template size.
    if (!dc)
        return needed;
    HGDIOBJ previous = nullptr;
    // A fresh device context has the system font, so the control's own font is selected or the
    // measured widths would not match what is drawn.
    if (CFont* font = control.GetFont())
        previous = ::SelectObject(dc, font->GetSafeHandle());
    size_t start = 0;
    for (;;) {
        const size_t end = prompt.find_first_of(L"\r\n", start);
        const std::wstring line = prompt.substr(start, end == std::wstring::npos ? std::wstring::npos : end - start);
        SIZE size{0, 0};
        // An empty line is as high as a blank one.
        ::GetTextExtentPoint32W(dc, line.empty() ? L" " : line.c_str(), int(line.empty() ? 1 : line.size()), &size);
        needed.cx = std::max<LONG>(needed.cx, line.empty() ? 0 : size.cx);
        needed.cy += size.cy;
        if (end == std::wstring::npos)
            break;
        // After a break at the very end, start equals the length; substr still accepts that and
        // gives one last empty line, which adds its height.
        start = end + 1;
    }
    // The context gets its former font back before release, so the control's font is no longer
    // selected in it.
    if (previous)
        ::SelectObject(dc, previous);
    ::ReleaseDC(control.m_hWnd, dc);
    return needed;
}

void MoveBy(CWnd& dialog, UINT id, int dx, int dy, int grow, int growHeight = 0)
{
    CWnd* control = dialog.GetDlgItem(int(id));
    if (!control)
        return;
    RECT r;
    control->GetWindowRect(&r);
    // GetWindowRect answers in screen coordinates, while MoveWindow places a child in its parent's
    // client area.
    dialog.ScreenToClient(&r);
    control->MoveWindow(r.left + dx, r.top + dy, r.right - r.left + grow, r.bottom - r.top + growHeight);
}

} // namespace

std::wstring ExpandLineBreaks(const std::wstring& prompt)
{
    std::wstring expanded;
    expanded.reserve(prompt.size());
    for (size_t i = 0; i < prompt.size(); ++i) {
        // The bounds check keeps a lone backslash at the end as it is. The four characters a\nb
        // become three, with a line feed in the middle.
        if (prompt[i] == L'\\' && i + 1 < prompt.size() && prompt[i + 1] == L'n') {
            expanded += L'\n';
            ++i;
        } else {
            expanded += prompt[i];
        }
    }
    return expanded;
}

CDlgUserDef::CDlgUserDef(CWnd* parent) : CDialog(kTemplate, parent)
{
    // Defaults from the string resources: the caption stays when the caller gives none, while
    // AskUserValueWithDialog always replaces the prompt.
    m_caption.LoadString(kCaptionText);
    m_prompt.LoadString(kPromptText);
}

void CDlgUserDef::DoDataExchange(CDataExchange* dx)
{
    CDialog::DoDataExchange(dx);
    // Works both ways: UpdateData(FALSE) fills the field from m_value, and the OK handling of
    // CDialog stores the typed text in m_value before DoModal returns.
    DDX_Text(dx, int(kValue), m_value);
}

BOOL CDlgUserDef::OnInitDialog()
{
    CDialog::OnInitDialog();
    const std::wstring prompt = ExpandLineBreaks(m_prompt.GetString());
    if (CWnd* control = GetDlgItem(int(kPrompt))) {
        const SIZE needed = MeasurePrompt(*control, prompt);
        RECT client;
        control->GetClientRect(&client);
        // Clamped at zero, so the dialog grows but never shrinks: a prompt 260 wide in a control
        // of 200 adds 60, one of 150 adds nothing.
        const int extraWidth = std::max(0, int(needed.cx - (client.right - client.left)));
        const int extraHeight = std::max(0, int(needed.cy - (client.bottom - client.top)));
        if (extraWidth > 0 || extraHeight > 0) {
            CenterWindow(m_pParentWnd);
            RECT window;
            GetWindowRect(&window);
            // Centred at its old size first, the window then moves left by half the extra width
            // and so stays centred across; the extra height all goes downwards.
            MoveWindow(window.left - extraWidth / 2, window.top, window.right - window.left + extraWidth,
                       window.bottom - window.top + extraHeight);
            MoveBy(*this, kPrompt, 0, 0, extraWidth, extraHeight);
            // The field widens with the prompt and moves below it, while the buttons further down
            // only move.
            MoveBy(*this, kValue, 0, extraHeight, extraWidth);
            if (extraHeight > 0) {
                MoveBy(*this, IDOK, 0, extraHeight, 0);
                MoveBy(*this, IDCANCEL, 0, extraHeight, 0);
            }
        }
        control->SetWindowText(prompt.c_str());
    }
    SetWindowText(m_caption);
    UpdateData(FALSE);
    ::BringWindowToTop(m_hWnd);
    return TRUE;
}

bool AskUserValueWithDialog(const std::wstring& prompt, const std::wstring& caption, std::wstring& value)
{
    CWnd* main = AfxGetMainWnd();
    if (main && main->m_hWnd)
        main->SetForegroundWindow();
    CDlgUserDef dialog(main);
    dialog.m_prompt = prompt.c_str();
    if (!caption.empty())
        dialog.m_caption = caption.c_str();
    // On cancel the caller's value is left untouched.
    if (dialog.DoModal() != IDOK)
        return false;
    value = dialog.m_value.GetString();
    return true;
}

std::wstring AskUserValue(const std::wstring& prompt, const std::wstring& caption)
{
    std::wstring value;
    const auto& ask = GetReportServices().askUserValue;
    const bool answered = ask ? ask(prompt, caption, value) : AskUserValueWithDialog(prompt, caption, value);
    // Whatever an answerer wrote into value is dropped when it reports no answer.
    return answered ? value : std::wstring();
}

std::wstring QuotedPrompt(const std::wstring& text)
{
    const size_t first = text.find(L'"');
    if (first == std::wstring::npos)
        return std::wstring();
    // Stops at the second quote, unlike the formula tag, which runs to the last: x"a"y"b" gives a.
    const size_t second = text.find(L'"', first + 1);
    if (second == std::wstring::npos)
        return std::wstring();
    return text.substr(first + 1, second - first - 1);
}

} // namespace reports
