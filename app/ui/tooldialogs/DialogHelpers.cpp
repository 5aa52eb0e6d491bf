/*
 * Keeps small pieces of dialog state in step with what they mirror. The parts combo stores part
 * pointers as item data, refills itself from the current selection and checks a pointer against
 * that selection before handing it out. The optimiser cache marks its entries invalid only when a
 * setting really changes, and the picture switch holds every bitmap it has loaded until it is
 * destroyed. Typed numbers go through one strict parser; the user's decimal separator is exchanged
 * for a point before it and put back when a number is shown.
 */
#include "ui/tooldialogs/DialogHelpers.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cwchar>
#include <cwctype>
#include <sstream>

#include "model/operations/parts/PartCollection.h"
#include "platform/win/system/Locale.h"
#include "platform/win/window/Input.h"
#include "model/scene/core/Application.h"
#include "model/scene/database/Database.h"
#include "model/scene/parts/Part.h"
#include "ui/controlkit/toolbars/SimpleToolbar.h"

namespace {

// Collected anew at each call, so callers see the selection as it is now; empty without an
// application or a database.
std::vector<CorvanCore::Part*> ComboSelectedParts()
{
    std::vector<CorvanCore::Part*> parts;
    CorvanCore::Application* application = CorvanCore::Application::Instance();
    if (application && application->GetDatabase())
        CorvanCore::CollectSelectedPartsOfDataSet(parts, application->GetDatabase()->GetActiveDataSet());
    return parts;
}

} // namespace

// ---- the parts combo

CComboBoxParts::~CComboBoxParts()
{
    if (m_toolTip.m_hWnd)
        m_toolTip.DestroyWindow();
}

void CComboBoxParts::EnableCompanion(bool on)
{
    // The companion belongs to someone else and may be destroyed before the combo, so its handle
    // is checked at each use.
    if (m_companion && ::IsWindow(m_companion))
        ::EnableWindow(m_companion, on ? TRUE : FALSE);
}

void CComboBoxParts::SetActive(bool active)
{
    if (active == m_active)
        return;
    // Set before UpdateParts, which returns at once while the combo is inactive. Without a window
    // only the flag is kept.
    m_active = active;
    if (!m_hWnd)
        return;
    if (!active) {
        ResetContent();
        if (m_toolTip.m_hWnd)
            m_toolTip.DelTool(this);
        EnableCompanion(false);
    }
    EnableWindow(active ? TRUE : FALSE);
    if (active)
        UpdateParts();
}

bool CComboBoxParts::UpdateParts()
{
    if (!m_active)
        return false;
    const bool changed = FillFromSelectedParts();
    // SelectNextPart does nothing with fewer than two entries, so the companion is off then too.
    EnableCompanion(GetCount() > 1);
    if (m_toolTip.m_hWnd) {
        // Removed first, so that repeated refills do not register the combo twice. The callback
        // text makes the tip ask for the name each time it is shown, and AnswerToolTip then gives
        // the current choice.
        m_toolTip.DelTool(this);
        if (GetCount() > 0)
            m_toolTip.AddTool(this, LPSTR_TEXTCALLBACKW);
    }
    return changed;
}

bool CComboBoxParts::FillFromSelectedParts()
{
    const int before = GetCurSel();
    // Read before ResetContent, which drops the item data; 0 stands for no choice.
    const DWORD_PTR remembered = before >= 0 ? GetItemData(before) : 0;
    ResetContent();
    int chosen = 0;
    for (CorvanCore::Part* part : ComboSelectedParts()) {
        const int index = AddString(part->GetName().c_str());
        SetItemData(index, reinterpret_cast<DWORD_PTR>(part));
        if (remembered && reinterpret_cast<DWORD_PTR>(part) == remembered)
            chosen = index;
    }
    SetCurSel(GetCount() > 0 ? chosen : -1);
    AdjustDroppedWidth();
    const int after = GetCurSel();
    // Compares parts, not positions. With A and B listed and B chosen, deselecting A moves B from
    // 1 to 0 and gives false; deselecting B falls back to A and gives true.
    return (after >= 0 ? GetItemData(after) : 0) != remembered;
}

CorvanCore::Part* CComboBoxParts::GetSelectedPart() const
{
    if (!m_active || !m_hWnd)
        return nullptr;
    const int index = GetCurSel();
    if (index < 0)
        return nullptr;
    const DWORD_PTR data = GetItemData(index);
    // The stored pointer may outlive its part, so it is only compared, never followed; what is
    // returned comes from the fresh list.
    for (CorvanCore::Part* part : ComboSelectedParts())
        if (reinterpret_cast<DWORD_PTR>(part) == data)
            return part;
    return nullptr;
}

void CComboBoxParts::SelectNextPart()
{
    const int count = GetCount();
    if (count < 2)
        return;
    // Wraps from the last entry to the first: with three entries, 2 gives (2 + 1) % 3 = 0. No
    // choice, -1, also gives 0.
    SetCurSel((GetCurSel() + 1) % count);
}

bool CComboBoxParts::GetToolTipText(NMTTDISPINFOW& request) const
{
    CString text;
    if (const int index = GetCurSel(); index >= 0)
        GetLBText(index, text);
    const size_t room = std::size(request.szText) - 1;
    const size_t length = std::min<size_t>(size_t(text.GetLength()), room);
    // Copied into the request's own buffer, since `text` is gone once this returns.
    std::wmemcpy(request.szText, text.GetString(), length);
    request.szText[length] = L'\0';
    request.lpszText = request.szText;
    return true;
}

void CComboBoxParts::CreateToolTip(CWnd* owner)
{
    if (!m_toolTip.m_hWnd && m_toolTip.Create(owner))
        m_toolTip.Activate(TRUE);
}

bool CComboBoxParts::AnswerToolTip(NMHDR* header) const
{
    if (!header || header->code != UINT(TTN_NEEDTEXTW))
        return false;
    auto* request = reinterpret_cast<NMTTDISPINFOW*>(header);
    return (request->uFlags & TTF_IDISHWND) != 0 && GetToolTipText(*request);
}

void CComboBoxParts::AdjustDroppedWidth()
{
    if (!m_hWnd)
        return;
    // Measured once, before any widening, and kept as the lower limit. With 120 at first, a widest
    // name of 180 gives 180, and a later one of 90 goes back to 120.
    if (m_initialDroppedWidth < 0)
        m_initialDroppedWidth = int(SendMessage(CB_GETDROPPEDWIDTH));
    HDC dc = ::GetDC(m_hWnd);
    if (!dc)
        return;
    // A fresh device context has the system font, so the combo's own font is selected for
    // measuring and the old one put back before the release.
    HGDIOBJ previous = ::SelectObject(dc, reinterpret_cast<HGDIOBJ>(SendMessage(WM_GETFONT)));
    TEXTMETRICW metrics{};
    ::GetTextMetricsW(dc, &metrics);
    int widest = 0;
    for (int i = 0; i < GetCount(); ++i) {
        CString text;
        GetLBText(i, text);
        SIZE size{};
        ::GetTextExtentPoint32W(dc, text.GetString(), text.GetLength(), &size);
        widest = std::max(widest, int(size.cx + metrics.tmAveCharWidth));
    }
    ::SelectObject(dc, previous);
    ::ReleaseDC(m_hWnd, dc);
    SetDroppedWidth(UINT(std::max(m_initialDroppedWidth, widest)));
}

void EnableDialogControl(CWnd& dialog, UINT id, bool on)
{
    if (CWnd* control = dialog.GetDlgItem(int(id)))
        control->EnableWindow(on ? TRUE : FALSE);
}

void ShowDialogControl(CWnd& dialog, UINT id, bool on)
{
    if (CWnd* control = dialog.GetDlgItem(int(id)))
        control->ShowWindow(on ? SW_SHOW : SW_HIDE);
}

// ---- the optimiser's state

OrientationOptimizerCache::OrientationOptimizerCache()
{
    for (int number = 1; number <= 4; ++number)
        m_criteria[number] = Criterion{};
}

void OrientationOptimizerCache::InvalidateAll()
{
    // Entries stay in the list with their old values and results; only the flag tells that they no
    // longer hold.
    for (auto& entry : m_entries)
        entry->valid = false;
}

void OrientationOptimizerCache::SetCalculationValue(double supportAngle)
{
    if (supportAngle == m_supportAngle)
        return;
    InvalidateAll();
    m_supportAngle = supportAngle;
}

void OrientationOptimizerCache::SetAlgorithmOption(bool option)
{
    if (option == m_algorithmOption)
        return;
    InvalidateAll();
    m_algorithmOption = option;
}

void OrientationOptimizerCache::SetCriterionEnabled(int number, bool enabled)
{
    Criterion& criterion = m_criteria[number];
    if (criterion.enabled == enabled)
        return;
    InvalidateAll();
    criterion.enabled = enabled;
}

// ---- the picture switch

CStaticBitmapSwitch::~CStaticBitmapSwitch()
{
    for (auto& [id, bitmap] : m_cache)
        ::DeleteObject(bitmap);
}

void CStaticBitmapSwitch::ShowBitmap(UINT pngId)
{
    if (pngId == 0 || pngId == m_shown)
        return;
    HBITMAP bitmap = nullptr;
    if (auto cached = m_cache.find(pngId); cached != m_cache.end()) {
        bitmap = cached->second;
    } else {
        // When loading fails, the old picture and `m_shown` stay as they were, so a later call
        // with the same id tries again.
        bitmap = ToolbarImages::LoadPngBitmap(pngId, nullptr);
        if (!bitmap)
            return;
        ++m_loads;
        m_cache[pngId] = bitmap;
    }
    if (m_control.m_hWnd) {
        BITMAP info{};
        ::GetObjectW(bitmap, sizeof(info), &info);
        m_control.SetWindowPos(nullptr, 0, 0, info.bmWidth, std::abs(info.bmHeight),
                               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        m_control.SendMessage(STM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(bitmap));
    }
    m_shown = pngId;
}

// ---- log lines and conversions

std::wstring FormatBoolLine(const std::wstring& name, bool value)
{
    std::wstring line;
    return CorvanCore::FormatParameterLine(line, name, value ? L"true" : L"false");
}

std::wstring FormatValueWithUnitLine(const std::wstring& name, double value, const std::wstring& unit)
{
    std::wostringstream text;
    text << value << L" " << unit;
    std::wstring line;
    return CorvanCore::FormatParameterLine(line, name, text.str());
}

void EmbedTabPage(CWnd& owner, CTabCtrl& tabs, CDialog& page, UINT pageTemplate, int tab)
{
    page.Create(pageTemplate, &owner);
    if (tab >= 0) {
        CString caption;
        page.GetWindowText(caption);
        tabs.InsertItem(tab, caption.Left(127));
    }
    page.ModifyStyle(WS_CAPTION, 0);
    CRect area;
    tabs.GetClientRect(&area);
    CRect header;
    // The header height is taken from tab 0, so a tab must exist by now, inserted above or by the
    // caller.
    tabs.GetItemRect(0, &header);
    area.DeflateRect(3, 0, 3, 3);
    // For a client area of 300 by 200 and headers 20 high, the page gets left 3, top 25, right 297
    // and bottom 197, still in the coordinates of `tabs`.
    area.top += header.Height() + 5;
    tabs.MapWindowPoints(&owner, &area);
    page.MoveWindow(area);
    page.SetWindowPos(&tabs, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOREDRAW | SWP_NOACTIVATE);
}

bool WideStringToDouble(const std::wstring& text, double& value)
{
    // The whole text is the number, blanks around it allowed; a text with anything else in
    // it, or a value that is not finite, is refused.
    const wchar_t* const last = text.c_str() + text.size();
    const wchar_t* begin = text.c_str();
    while (begin != last && std::iswspace(wint_t(*begin)))
        ++begin;
    wchar_t* end = nullptr;
    // wcstod also reads words such as "inf" and gives infinity for "1e999"; the finite check turns
    // both away. An empty or blank text leaves `end` at `begin`.
    const double parsed = std::wcstod(begin, &end);
    if (end == begin || !std::isfinite(parsed))
        return false;
    const wchar_t* rest = end;
    while (rest != last && std::iswspace(wint_t(*rest)))
        ++rest;
    // " 2.5 " passes and "2.5mm" does not. As `last` comes from the string's size, a null
    // character inside the text is refused too.
    if (rest != last)
        return false;
    value = parsed;
    return true;
}

wchar_t UserDecimalSeparator()
{
    wchar_t buffer[8] = {};
    return GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_SDECIMAL, buffer, 8) > 0 && buffer[0] ? buffer[0] : L'.';
}

std::wstring FormatUserDecimal(double value, int decimals)
{
    wchar_t buffer[64] = {};
    std::swprintf(buffer, 64, L"%.*f", decimals, value);
    std::wstring text = buffer;
    const wchar_t separator = UserDecimalSeparator();
    for (wchar_t& c : text)
        if (c == L'.')
            c = separator;
    return text;
}

bool ParseUserDecimal(const std::wstring& text, double& value)
{
    std::wstring plain = text;
    const wchar_t separator = UserDecimalSeparator();
    // With a comma as separator, "1,5" and "1.5" both give 1.5, while "1.234,5" becomes "1.234.5"
    // and is refused: digit grouping is not read.
    for (wchar_t& c : plain)
        if (c == separator)
            c = L'.';
    return WideStringToDouble(plain, value);
}
