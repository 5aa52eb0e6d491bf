#include "guicontrols/input/MEdit.h"

#include <cfloat>
#include <cmath>
#include <cwctype>
#include <limits>
#include <string>
#include <type_traits>

#include "base/system/ClipboardText.h"
#include "common/strings/MString.h"
#include "guicontrols/frame/MessageBox.h"
#include "platform/win/Format.h"
#include "platform/win/system/Locale.h"
#include "platform/win/window/Input.h"

namespace {

constexpr UINT kAskShorterText = 573;
constexpr UINT kAskDecimalNumber = 455;
constexpr UINT kAskPositiveValue = 454;

constexpr wchar_t kCtrlC = 3, kBackspace = 8, kCtrlV = 22, kEnter = 13;

bool IsDigit(wchar_t c)
{
    return c >= L'0' && c <= L'9';
}

bool IsHexDigit(wchar_t c)
{
    return IsDigit(c) || (c >= L'a' && c <= L'f') || (c >= L'A' && c <= L'F');
}

bool Contains(const std::wstring& s, wchar_t c, size_t from = 0, size_t to = std::wstring::npos)
{
    const size_t at = s.find(c, from);
    return at != std::wstring::npos && at < to;
}

// The text holds c outside the selection [start, end).
bool HeldOutside(const std::wstring& s, wchar_t c, int start, int end)
{
    return Contains(s, c, 0, size_t(start)) || Contains(s, c, size_t(end));
}

std::wstring Trimmed(const std::wstring& s)
{
    const wchar_t* blanks = L" \t\r\n";
    const size_t first = s.find_first_not_of(blanks);
    if (first == std::wstring::npos)
        return {};
    return s.substr(first, s.find_last_not_of(blanks) - first + 1);
}

wchar_t UserDecimalSeparator()
{
    wchar_t buffer[4] = {};
    return GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_SDECIMAL, buffer, 4) > 0 && buffer[0] ? buffer[0] : L'.';
}

} // namespace

BEGIN_MESSAGE_MAP(MEdit, CEdit)
ON_WM_CHAR()
ON_WM_KEYDOWN()
ON_WM_GETDLGCODE()
ON_MESSAGE(WM_PASTE, OnPaste)
END_MESSAGE_MAP()

MEdit::MEdit(LONG mode, bool) : m_separator(UserDecimalSeparator()), m_mode(mode) {}

MEdit::~MEdit() = default;

CString MEdit::ReadText() const
{
    CString text;
    if (m_hWnd)
        GetWindowText(text);
    return text;
}

void MEdit::Refuse()
{
    MessageBeep(MB_ICONASTERISK);
}

void MEdit::NotifyParent(UINT code)
{
    if (HWND parent = ::GetParent(m_hWnd))
        ::SendMessageW(parent, WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(), code), reinterpret_cast<LPARAM>(m_hWnd));
}

// ---------------------------------------------------------------- values

void MEdit::SetValue(DWORD value)
{
    if (Kind() != eHex)
        SetKind(eInteger);
    WriteText(hvn::win::FormatW(Kind() == eHex ? L"%X" : L"%u", value).c_str());
}

void MEdit::SetValue(LONG value)
{
    if (Kind() != eHex)
        SetKind(eInteger, eSigned);
    WriteText(Kind() == eHex ? hvn::win::FormatW(L"%X", DWORD(value)).c_str()
                             : hvn::win::FormatW(L"%d", int(value)).c_str());
}

CString MEdit::FormatDecimal(double shown, LONG precision, bool undefined) const
{
    if (undefined)
        return L"?";
    const int decimals = precision < 0 ? 0 : precision > 64 ? 64 : int(precision);
    std::wstring text = hvn::win::FormatW(L"%.*f", decimals, shown);
    for (wchar_t& c : text)
        if (c == L'.')
            c = m_separator;
    if (!m_addTrailingZeroes && text.find(m_separator) != std::wstring::npos) {
        while (!text.empty() && text.back() == L'0')
            text.pop_back();
        if (!text.empty() && text.back() == L'.')
            text.pop_back();
        if (!text.empty() && text.back() == m_separator)
            text.pop_back();
    }
    if (m_suppressMinus && decimals > 0 && std::fabs(shown) < 5.0 / std::pow(10.0, decimals + 1)) {
        const size_t first = text.find_first_not_of(L'-');
        text.erase(0, first == std::wstring::npos ? text.size() : first);
    }
    return text.c_str();
}

void MEdit::SetValue(double value, LONG precision)
{
    SetKind(eDecimal);
    const bool undefined = value == DBL_MAX;
    WriteText(FormatDecimal(undefined ? 0.0 : value * m_doubleScale, precision, undefined).GetString());
}

void MEdit::SetValue(float value, LONG precision)
{
    SetKind(eDecimal);
    WriteText(FormatDecimal(double(value * m_floatScale), precision, false).GetString());
}

void MEdit::SetValue(const wchar_t* text)
{
    SetKind(eText);
    WriteText(text);
}

void MEdit::SetValueRange(const wchar_t* text)
{
    SetKind(eRange);
    WriteText(text);
}

bool MEdit::_IsCorrectNumber(const wchar_t* text) const
{
    const int32_t kind = Kind();
    if (kind != eInteger && kind != eDecimal && kind != eHex && kind != eRange)
        return true;
    if (!text || !text[0])
        return false;
    for (const wchar_t* p = text; *p; ++p)
        if (kind == eHex ? IsHexDigit(*p) : IsDigit(*p))
            return true;
    return false;
}

DWORD MEdit::ParseHex(const wchar_t* text)
{
    DWORD value = 0;
    for (const wchar_t* p = text; p && *p; ++p) {
        const wchar_t c = wchar_t(std::towupper(wint_t(*p)));
        if (IsDigit(c))
            value = value * 16 + DWORD(c - L'0');
        else if (c >= L'A' && c <= L'F')
            value = value * 16 + DWORD(c - L'A' + 10);
        else
            break;
    }
    return value;
}

bool MEdit::GetValue(DWORD& value)
{
    const CString text = ReadText();
    if (m_failOnIncorrect && !_IsCorrectNumber(text.GetString()))
        return false;
    value = Kind() == eHex ? ParseHex(text.GetString()) : DWORD(MString(text.GetString()).LONG());
    return true;
}

bool MEdit::GetValue(LONG& value)
{
    const CString text = ReadText();
    value = Kind() == eHex ? LONG(ParseHex(text.GetString())) : LONG(MString(text.GetString()).LONG());
    return true;
}

bool MEdit::ReadDecimal(double& parsed) const
{
    std::wstring text = ReadText().GetString();
    for (wchar_t& c : text)
        if (c == m_separator)
            c = L'.';
    const size_t first = text.find_first_not_of(L" \t");
    text.erase(0, first == std::wstring::npos ? text.size() : first);
    if (m_failOnIncorrect && !_IsCorrectNumber(text.c_str()))
        return false;
    parsed = MString(text.c_str()).DOUBLE();
    return true;
}

bool MEdit::GetValue(double& value, LONG)
{
    double parsed = 0;
    if (!ReadDecimal(parsed))
        return false;
    value = parsed / m_doubleScale;
    return true;
}

bool MEdit::GetValue(float& value, LONG)
{
    double parsed = 0;
    if (!ReadDecimal(parsed))
        return false;
    value = float(parsed) / m_floatScale;
    return true;
}

bool MEdit::GetValue(CString& text, LONG maxLength)
{
    text = ReadText();
    return !(maxLength > 0 && text.GetLength() > maxLength);
}

void MEdit::SetWindowTextW(const wchar_t* text)
{
    if (!text || Kind() != eDecimal) {
        WriteText(text);
        return;
    }
    std::wstring copy = text;
    for (wchar_t& c : copy)
        if (c == L'.' || c == L',')
            c = m_separator;
    WriteText(copy.c_str());
}

// ---------------------------------------------------------------- typing and pasting

void MEdit::InsertSeparator(int start, int end)
{
    std::wstring text = ReadText().GetString();
    text = text.substr(0, size_t(start)) + m_separator + text.substr(size_t(end));
    start = end = start + 1;
    for (wchar_t& c : text)
        if (c == L'.' || c == L',')
            c = m_separator;
    bool seen = false;
    for (size_t i = 0; i < text.size();) {
        if (text[i] != m_separator) {
            ++i;
            continue;
        }
        if (!seen) {
            seen = true;
            ++i;
            continue;
        }
        text.erase(i, 1);
        if (int(i) < start)
            --start;
        if (int(i) < end)
            --end;
    }
    if (!text.empty() && text[0] == m_separator) {
        text.insert(0, L"0");
        ++start;
        ++end;
    }
    WriteText(text.c_str());
    SetSel(start, end);
    SendMessage(EM_SCROLLCARET);
}

void MEdit::OnChar(UINT ch, UINT repeat, UINT flags)
{
    const wchar_t c = wchar_t(ch);
    if ((m_mode & eEnterReportsChange) && c == kEnter)
        return;
    const int32_t kind = Kind();
    if (kind != eInteger && kind != eDecimal && kind != eHex && kind != eRange) {
        CEdit::OnChar(ch, repeat, flags);
        return;
    }
    int start = 0, end = 0;
    GetSel(start, end);
    const std::wstring text = ReadText().GetString();
    const bool control = c == kCtrlC || c == kBackspace || c == kCtrlV;
    bool pass = false;
    switch (kind) {
    case eInteger:
        if (control || IsDigit(c))
            pass = true;
        else if (c == L'+' || c == L'-')
            pass = start == 0 && !HeldOutside(text, c, start, end);
        break;
    case eRange: pass = control || IsDigit(c) || c == L',' || c == L'-'; break;
    case eDecimal:
        if (control || IsDigit(c)) {
            pass = true;
        } else if (c == L'+' || c == L'-') {
            pass = start == 0 && !HeldOutside(text, L'+', start, end) && !HeldOutside(text, L'-', start, end);
        } else if (c == L'.' || c == L',') {
            if (HeldOutside(text, m_separator, start, end)) {
                Refuse();
                return;
            }
            InsertSeparator(start, end);
            return;
        } else if (c == m_separator) {
            pass = !HeldOutside(text, m_separator, start, end);
        }
        break;
    case eHex: {
        if (std::iswalnum(wint_t(c)) && !IsHexDigit(c)) {
            Refuse();
            return;
        }
        CEdit::OnChar(ch, repeat, flags);
        int s = 0, e = 0;
        GetSel(s, e);
        std::wstring upper = ReadText().GetString();
        for (wchar_t& u : upper)
            u = wchar_t(std::towupper(wint_t(u)));
        WriteText(upper.c_str());
        SetSel(s, e);
        SendMessage(EM_SCROLLCARET);
        return;
    }
    default: break;
    }
    if (!pass) {
        Refuse();
        return;
    }
    CEdit::OnChar(ch, repeat, flags);
}

void MEdit::OnKeyDown(UINT key, UINT repeat, UINT flags)
{
    if (key == VK_RETURN && (m_mode & eEnterReportsCommand)) {
        NotifyParent(kEnterCommand);
        return;
    }
    if (key == VK_RETURN && (m_mode & eEnterReportsChange)) {
        NotifyParent(EN_CHANGE);
        return;
    }
    if (key == L'A' && GetKeyState(VK_CONTROL) < 0) {
        SetSel(0, -1);
        SendMessage(EM_SCROLLCARET);
        return;
    }
    CEdit::OnKeyDown(key, repeat, flags);
}

UINT MEdit::OnGetDlgCode()
{
    const UINT code = CEdit::OnGetDlgCode();
    return (m_mode & eEnterReportsChange) ? code | DLGC_WANTALLKEYS : code;
}

LRESULT MEdit::OnPaste(WPARAM, LPARAM)
{
    const std::wstring old = ReadText().GetString();
    int start = 0, end = 0;
    GetSel(start, end);
    std::wstring clip;
    if (!GetTextFromClipboard(clip))
        return 0;
    std::wstring text = old.substr(0, size_t(start)) + clip + old.substr(size_t(std::min<size_t>(size_t(end), old.size())));
    const int32_t kind = Kind();
    bool accepted = kind == eText;
    if (kind == eInteger || kind == eDecimal || kind == eHex) {
        text = Trimmed(text);
        const wchar_t* allowed = kind == eInteger ? L"-0123456789" : kind == eDecimal ? L"-.,0123456789"
                                                                                     : L"-0123456789ABCDEFabcdef";
        accepted = text.find_first_not_of(allowed) == std::wstring::npos && text.find(L'-', 1) == std::wstring::npos;
        if (kind == eDecimal && text.find(L'.') != text.rfind(L'.'))
            accepted = false;
    }
    if (!accepted) {
        Refuse();
        WriteText(old.c_str());
        SetSel(start, end);
        SendMessage(EM_SCROLLCARET);
        return 0;
    }
    if (kind == eDecimal)
        for (wchar_t& c : text)
            if (c == L'.' || c == L',')
                c = m_separator;
    WriteText(text.c_str());
    const int caret = start + int(clip.size());
    SetSel(caret, caret);
    SendMessage(EM_SCROLLCARET);
    UpdateWindow();
    return 0;
}

// ---------------------------------------------------------------- private messages

namespace {

// A setting read into (get) or written from (set) the value lParam points at.
template <class T>
void Exchange(T& setting, LPARAM lParam, bool set)
{
    if (auto* value = reinterpret_cast<T*>(lParam))
        set ? setting = *value : *value = setting;
}

} // namespace

LRESULT MEdit::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case kGetMode:
    case kSetMode: Exchange(m_mode, lParam, message == kSetMode); return 0;
    case kGetFloatScale:
    case kSetFloatScale: Exchange(m_floatScale, lParam, message == kSetFloatScale); return 0;
    case kGetDoubleScale:
    case kSetDoubleScale: Exchange(m_doubleScale, lParam, message == kSetDoubleScale); return 0;
    default: return CEdit::WindowProc(message, wParam, lParam);
    }
}

// ---------------------------------------------------------------- dialog data exchange

namespace {

MEdit& EditOf(CDataExchange* dx, int id)
{
    const HWND window = dx->PrepareEditCtrl(id);
    return *CWnd::FromHandleAs<MEdit>(window);
}

[[noreturn]] void FailWith(CDataExchange* dx, UINT textId, int value = 0)
{
    MESSAGE_BOX(MB_OK, textId, value);
    dx->Fail();
}

// Loading writes the text only when it differs, so that an edit whose value did not
// change sends no EN_CHANGE: pages that push shared values on EN_CHANGE would otherwise
// answer each other's loads without end.
bool ShowsText(MEdit& edit, const CString& text, int32_t kind)
{
    if (edit.ReadText() != text)
        return false;
    edit.SetMode((edit.GetMode() & ~0xFF) | kind);
    return true;
}

template <class T>
void ExchangeDecimal(CDataExchange* dx, int id, T& value, LONG precision)
{
    MEdit& edit = EditOf(dx, id);
    if (!dx->m_bSaveAndValidate) {
        double shown = 0.0;
        if constexpr (std::is_same_v<T, float>) {
            float scale = 1.0f;
            edit.SendMessage(MEdit::kGetFloatScale, 0, reinterpret_cast<LPARAM>(&scale));
            shown = double(value * scale);
        } else {
            double scale = 1.0;
            edit.SendMessage(MEdit::kGetDoubleScale, 0, reinterpret_cast<LPARAM>(&scale));
            shown = value == DBL_MAX ? 0.0 : value * scale;
        }
        const bool undefined = std::is_same_v<T, double> && value == DBL_MAX;
        if (!ShowsText(edit, edit.FormatDecimal(shown, precision, undefined), MEdit::eDecimal))
            edit.SetValue(value, precision);
        return;
    }
    T read{};
    if (!edit.GetValue(read, precision))
        FailWith(dx, kAskDecimalNumber);
    value = read;
}

} // namespace

void DDX(CDataExchange* dx, int id, CString& text, LONG maxLength)
{
    MEdit& edit = EditOf(dx, id);
    if (!dx->m_bSaveAndValidate) {
        edit.SetValue(text.GetString());
        return;
    }
    if (!edit.GetValue(text, maxLength))
        FailWith(dx, kAskShorterText, int(maxLength));
}

void DDX(CDataExchange* dx, int id, double& value, LONG precision)
{
    ExchangeDecimal(dx, id, value, precision);
}

void DDX(CDataExchange* dx, int id, float& value, LONG precision)
{
    ExchangeDecimal(dx, id, value, precision);
}

void DDX(CDataExchange* dx, int id, DWORD& value)
{
    MEdit& edit = EditOf(dx, id);
    if (!dx->m_bSaveAndValidate) {
        edit.SetValue(value);
        return;
    }
    // An unsigned variable takes no negative text (it would wrap to a huge value).
    const std::wstring text = Trimmed(edit.ReadText().GetString());
    DWORD read = 0;
    if ((!text.empty() && text[0] == L'-') || !edit.GetValue(read))
        FailWith(dx, kAskPositiveValue);
    value = read;
}

void DDX(CDataExchange* dx, int id, LONG& value)
{
    MEdit& edit = EditOf(dx, id);
    if (!dx->m_bSaveAndValidate) {
        if ((edit.GetMode() & 0xFF) != MEdit::eHex &&
            ShowsText(edit, hvn::win::FormatW(L"%d", int(value)).c_str(), MEdit::eInteger | MEdit::eSigned))
            return;
        edit.SetValue(value);
        return;
    }
    edit.GetValue(value);
}
