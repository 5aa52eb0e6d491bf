/*
 * Draws and edits the rows whose text is typed in the page's edit box: file names, a folder and a
 * plain text. A press goes to StartTracking, which either runs the dialog behind the button or
 * leaves it to the base class to open the box; _CreateWindow and _PositionWindow set that box up,
 * and StopTracking settles the value when it closes. A file row holds its content twice, as the
 * text and as m_names, so a change to one has to be followed by _FilesToMValue or _MValueToFiles.
 * The page is told of a change only after the value is stored.
 */
#include "dyndialog/topics/MControlTrackWndTextEdits.h"

#include "dyndialog/topics/MControlChoosers.h"
#include "dyndialog/topics/MTopicPageBase.h"
#include "platform/win/gdi/Gdi.h"
#include "platform/win/gdi/GdiText.h"
#include "platform/win/gdi/RasterDC.h"

namespace MControls {

namespace {

// The folder the browser of a folder edit opens at (the folder rows keep their own).
CString g_pathEditPreselect;

CRect Cell(const MControl& control)
{
    CRect cell;
    control.GetParent()->GetRectControl(&control, cell);
    return cell;
}

// The button behind which a row's dialog waits: a rounded light face with three dots below
// its middle. The DC's pen and brush come back after.
void DrawSelector(HDC dc, const CRect& r)
{
    constexpr COLORREF kFace = RGB(238, 238, 238), kInk = RGB(119, 119, 119);
    HPEN pen = ::CreatePen(PS_SOLID, 1, kInk);
    HBRUSH face = ::CreateSolidBrush(kFace);
    HBRUSH ink = ::CreateSolidBrush(kInk);
    // The old pen and brush are selected again before the deletes at the end, because a GDI object
    // must not be deleted while a DC still has it selected.
    HGDIOBJ oldPen = ::SelectObject(dc, pen);
    HGDIOBJ oldBrush = ::SelectObject(dc, face);
    ::RoundRect(dc, r.left, r.top, r.right, r.bottom, 6, 6);
    ::SelectObject(dc, ink);
    const int cx = (r.left + r.right) / 2, cy = (r.top + r.bottom) / 2;
    // For a face from x 0 to 20, cx is 10 and the dots cover 6 to 8, 9 to 11 and 12 to 14.
    for (int dx : {-4, -1, 2})
        ::Rectangle(dc, cx + dx, cy + 2, cx + dx + 2, cy + 4);
    ::SelectObject(dc, oldPen);
    ::SelectObject(dc, oldBrush);
    ::DeleteObject(pen);
    ::DeleteObject(face);
    ::DeleteObject(ink);
}

// Every CR LF as LF, and back.
CString ToLf(CString text)
{
    text.Replace(L"\r\n", L"\n");
    return text;
}
// Going through ToLf first keeps an existing CR LF from growing into CR CR LF; text with mixed
// line ends comes out uniform.
CString ToCrLf(const CString& text)
{
    CString out = ToLf(text);
    out.Replace(L"\n", L"\r\n");
    return out;
}

} // namespace

// ---- file names -------------------------------------------------------------------------

CString MControlTrackWndFileEdit::mg_last_used_path;

MControlTrackWndFileEdit::MControlTrackWndFileEdit(MTopicPageBase* page, bool open, bool multiple)
    : MControlTrackWndEdit(page)
{
    m_dialog.open = open;
    m_dialog.multiple = multiple;
}

int MControlTrackWndFileEdit::GetNumberOfFileNames() const
{
    // A lone empty name stands for an empty row and counts as none; an empty name among several
    // still counts.
    return m_names.size() == 1 && m_names[0].IsEmpty() ? 0 : int(m_names.size());
}

CString MControlTrackWndFileEdit::GetFileName(int index) const
{
    return index >= 0 && size_t(index) < m_names.size() ? m_names[size_t(index)] : CString();
}

void MControlTrackWndFileEdit::SetFileName(const CString& name, int index)
{
    if (index < 0 || size_t(index) >= m_names.size())
        return;
    m_names[size_t(index)] = name;
    // The text follows, so that a later read of the text (stopping, a cancelled dialog)
    // cannot bring the old name back.
    _FilesToMValue();
}

void MControlTrackWndFileEdit::SetFileNames(const std::vector<std::wstring>& names)
{
    CString text;
    for (const std::wstring& name : names)
        text += CString(L"\"") + name.c_str() + L"\"\r\n";
    SetValue(text);
    _MValueToFiles();
}

std::wstring MControlTrackWndFileEdit::_FilesToString() const
{
    std::wstring text;
    for (const CString& name : m_names) {
        if (name.IsEmpty())
            continue;
        // The quotes let names with blanks survive the way back through _MValueToFiles, which
        // parts unquoted text at blanks. A single name is written bare, since there the whole text
        // is the name.
        if (m_dialog.multiple)
            text += L"\"" + std::wstring(LPCWSTR(name)) + L"\"\r\n";
        else
            text += LPCWSTR(name);
    }
    return text;
}

void MControlTrackWndFileEdit::_FilesToMValue()
{
    SetValue(_FilesToString().c_str());
}

void MControlTrackWndFileEdit::_MValueToFiles()
{
    m_names.clear();
    const CString text = GetValue();
    if (!m_dialog.multiple) {
        m_names.push_back(text);
        return;
    }
    // Blanks and control characters part names, except between double quotes.
    CString name;
    bool quoted = false;
    for (int i = 0; i < text.GetLength(); ++i) {
        const wchar_t c = text[i];
        if (c == L'"') {
            // A quote only flips the state and ends no name, so "a"b reads as ab. Without a
            // closing quote the rest of the text, line ends included, becomes one name.
            quoted = !quoted;
        } else if (quoted || c > 32) {
            name += c;
        } else if (!name.IsEmpty()) {
            m_names.push_back(name);
            name.Empty();
        }
    }
    if (!name.IsEmpty())
        m_names.push_back(name);
    // Blank text leaves no name, so an empty one is put in to keep index 0 valid for GetFileName
    // and SetFileName.
    if (m_names.empty())
        m_names.emplace_back();
}

// The button is one default row wide even when the row is several lines high; Draw and
// _PositionWindow leave the same width free.
CRect MControlTrackWndFileEdit::SelectorRect() const
{
    const CRect cell = Cell(*this);
    return CRect(cell.right - GetParent()->GetDefaultItemHeight(), cell.top, cell.right, cell.bottom);
}

void MControlTrackWndFileEdit::_DrawSelector(CDC& dc, const MDrawInfo&, const CRect& rect) const
{
    DrawSelector(dc.m_hDC, rect);
}

void MControlTrackWndFileEdit::Draw(CDC& dc, const MDrawInfo& info) const
{
    const CRect cell = Cell(*this);
    const std::wstring text = _FilesToString();
    RECT r{cell.left + GetParent()->GetLeadingSpace(), cell.top, cell.right - GetParent()->GetDefaultItemHeight() - 4,
           cell.bottom};
    ::DrawTextW(dc.m_hDC, text.c_str(), -1, &r, DT_NOPREFIX);
    _DrawSelector(dc, info, SelectorRect());
}

int MControlTrackWndFileEdit::GetMinHeight() const
{
    const int row = GetParent()->GetDefaultItemHeight();
    // Each name in the text ends with CR LF, so an empty line follows the last one: three names at
    // a row height of 20 ask for 80.
    return m_dialog.multiple && GetNumberOfFileNames() > 0 ? row * (int(m_names.size()) + 1) : row;
}

bool MControlTrackWndFileEdit::StartTracking(UINT message, CPoint point)
{
    const CRect button = SelectorRect();
    // Only x is tested, so the button answers over the row's full height. Otherwise the text is
    // rebuilt from the names before the base class opens the box on it.
    if (point.x >= button.left && point.x < button.right) {
        _OnDoDialog();
        return true;
    }
    _FilesToMValue();
    return MControlTrackWndEdit::StartTracking(message, point);
}

bool MControlTrackWndFileEdit::_OnDoDialog()
{
    if (!RunFileDialog(*this, m_dialog, m_names, mg_last_used_path))
        return false;
    // The text is brought into step before the page is told, so a handler that reads the row finds
    // the new names in both forms.
    _FilesToMValue();
    GetParent()->OnControlValueChanged(IControlNotify::ControlHandle(this));
    Invalidate();
    return true;
}

void MControlTrackWndFileEdit::StopTracking()
{
    const bool hadBox = mgp_window != nullptr;
    // Closing the box may commit its text, which takes the names from it as well.
    MControlTrackWndEdit::StopTracking();
    _MValueToFiles();
    if (hadBox && m_dialog.multiple)
        Invalidate();
}

void MControlTrackWndFileEdit::OnValueChanged(CString text)
{
    SetValue(text);
    _MValueToFiles();
    GetParent()->OnControlValueChanged(IControlNotify::ControlHandle(this));
}

void MControlTrackWndFileEdit::_CreateWindow()
{
    // mgp_window is set only once Create has succeeded; on failure the object is deleted here and
    // _PositionWindow finds no box to move.
    auto* window = new CWndTrackEdit<CString>(this);
    if (!window->Create(GetParent(), MTopicPageBase::kFixedControlId, m_dialog.multiple)) {
        delete window;
        return;
    }
    mgp_window = window;
    window->SetWindowText(GetValue());
}

void MControlTrackWndFileEdit::_PositionWindow()
{
    if (!mgp_window)
        return;
    const CRect cell = Cell(*this);
    const int x = cell.left + GetParent()->GetLeadingSpace() - 1;
    // With a cell from 100 to 300, a leading space of 4 and a row height of 20, x is 103 and the
    // width 177, so the box ends at 280, where the button starts.
    mgp_window->MoveWindow(x, cell.top, cell.right - GetParent()->GetDefaultItemHeight() - x, cell.Height(), TRUE);
}

// ---- a folder ---------------------------------------------------------------------------

CRect MControlTrackWndPathEdit::SelectorRect() const
{
    const CRect cell = Cell(*this);
    return CRect(cell.right - cell.Height(), cell.top, cell.right, cell.bottom);
}

void MControlTrackWndPathEdit::_DrawSelector(CDC& dc, const MDrawInfo&, const CRect& rect) const
{
    DrawSelector(dc.m_hDC, rect);
}

void MControlTrackWndPathEdit::Draw(CDC& dc, const MDrawInfo& info) const
{
    const CRect cell = Cell(*this);
    const CString path = GetValue();
    RECT r{cell.left + GetParent()->GetLeadingSpace(), cell.top, cell.right - cell.Height() - 4, cell.bottom};
    ::DrawTextW(dc.m_hDC, path, -1, &r, DT_SINGLELINE | DT_NOPREFIX);
    _DrawSelector(dc, info, SelectorRect());
}

bool MControlTrackWndPathEdit::StartTracking(UINT message, CPoint point)
{
    const CRect button = SelectorRect();
    if (point.x < button.left || point.x >= button.right)
        return MControlTrackWndEdit::StartTracking(message, point);
    // The browser fills a separate string, and a false result returns before the value is touched
    // or the page told.
    CString chosen;
    if (!BrowseForFolder(GetParent(), GetLabel(), GetValue(), g_pathEditPreselect, chosen))
        return false;
    SetValue(chosen);
    GetParent()->OnControlValueChanged(IControlNotify::ControlHandle(this));
    Invalidate();
    return true;
}

void MControlTrackWndPathEdit::_PositionWindow()
{
    if (!mgp_window)
        return;
    const CRect cell = Cell(*this);
    const int x = cell.left + GetParent()->GetLeadingSpace() - 1;
    mgp_window->MoveWindow(x, cell.top, cell.right - cell.Height() - x, cell.Height(), TRUE);
}

// ---- a text -----------------------------------------------------------------------------

void MControlTrackWndString::Draw(CDC& dc, const MDrawInfo&) const
{
    const CRect cell = Cell(*this);
    CString text = GetValue();
    // DrawText would take a single ampersand as an underline mark; doubled, it is drawn as one
    // plain ampersand.
    text.Replace(L"&", L"&&");
    RECT r{cell.left + GetParent()->GetLeadingSpace(), cell.top, cell.right, cell.bottom};
    ::DrawTextW(dc.m_hDC, text, -1, &r, DT_EXPANDTABS | DT_EDITCONTROL);
}

int MControlTrackWndString::GetMinHeight() const
{
    const int row = GetParent()->GetDefaultItemHeight();
    return m_multiLine ? 4 * row : row;
}

void MControlTrackWndString::_CreateWindow()
{
    // The box's starting text is the CR LF form, so that going back restores that form and
    // stopping then turns it into LF again.
    SetValue(ToCrLf(GetValue()));
    auto* window = new CWndTrackEdit<CString>(this);
    if (!window->Create(GetParent(), MTopicPageBase::kFixedControlId, m_multiLine)) {
        delete window;
        // Without a box there is no editing to end, so the LF form is put back at once.
        SetValue(ToLf(GetValue()));
        return;
    }
    window->SetWindowText(GetValue());
    mgp_window = window;
}

void MControlTrackWndString::OnValueChanged(CString text)
{
    SetValue(ToLf(text));
    GetParent()->OnControlValueChanged(IControlNotify::ControlHandle(this));
    Invalidate();
}

void MControlTrackWndString::StopTracking()
{
    MControlTrackWndEdit::StopTracking();
    // Typing stores the box's text as it is; what stays after editing has LF line ends.
    const CString text = GetValue();
    if (text.Find(L'\r') >= 0)
        SetValue(ToLf(text));
}

} // namespace MControls
