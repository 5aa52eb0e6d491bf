/*
 * Mirrors changes of an edit control into separately allocated, masked cells and puts asterisks in
 * the window instead. OnUpdate compares the window's length with m_knownLength, works out from the
 * caret what came or went, and changes the cells to match. A cell is masked by its index, so an
 * insertion or removal unmasks all cells, shifts them and masks them again. WindowProc collapses
 * selections after input, since the caret arithmetic needs a plain caret. Outside secure mode the
 * window text is the password and the cells stay empty.
 */
#include "guicontrols/input/CSecureEditEx.h"

#include <sys/random.h>

#include <cstring>
#include <string>

#include "platform/win/window/Input.h"

BEGIN_MESSAGE_MAP(CSecureEditEx, CEdit)
ON_CONTROL_REFLECT(EN_UPDATE, OnUpdate)
END_MESSAGE_MAP()

namespace {

// Wipes in a way the compiler may not drop.
void Wipe(void* memory, size_t bytes)
{
    if (memory && bytes)
        explicit_bzero(memory, bytes);
}

void WipeText(std::wstring& text)
{
    Wipe(text.data(), text.size() * sizeof(wchar_t));
}

} // namespace

CSecureEditEx::CSecureEditEx() : m_mask(new uint16_t[kMaskEntries])
{
    // A mask nobody can predict from the process's pseudo-random sequence.
    size_t got = 0;
    auto* bytes = reinterpret_cast<uint8_t*>(m_mask);
    while (got < kMaskEntries * sizeof(uint16_t)) {
        // getrandom may deliver fewer bytes than asked for, so the next call continues behind
        // those already there.
        const ssize_t n = getrandom(bytes + got, kMaskEntries * sizeof(uint16_t) - got, 0);
        if (n <= 0)
            break;
        got += size_t(n);
    }
}

CSecureEditEx::~CSecureEditEx()
{
    _DeleteAll();
    Wipe(m_mask, kMaskEntries * sizeof(uint16_t));
    delete[] m_mask;
}

// The mask index wraps after 32 entries, so cell 33 uses entry 1. Because the entry depends on the
// position, calls come in pairs round each shift of the cells.
void CSecureEditEx::_EncryptBuffer()
{
    for (size_t i = 0; i < m_cells.size(); ++i)
        if (m_cells[i])
            *m_cells[i] = wchar_t(uint16_t(*m_cells[i]) ^ m_mask[i % kMaskEntries]);
}

void CSecureEditEx::_InsertCharacters(size_t position, const wchar_t* characters, size_t count)
{
    // A position equal to the number of cells is allowed and appends.
    if (!characters || position > m_cells.size())
        return;
    _EncryptBuffer();
    for (size_t k = 0; k < count; ++k)
        m_cells.insert(m_cells.begin() + std::ptrdiff_t(position + k), new wchar_t(characters[k]));
    _EncryptBuffer();
}

void CSecureEditEx::_DeleteCharacters(size_t position, size_t count)
{
    // The count is compared with what is left behind the position, not added to it, so a huge
    // count cannot wrap round. A request out of range changes nothing.
    if (position > m_cells.size() || count > m_cells.size() - position)
        return;
    _EncryptBuffer();
    for (size_t k = position; k < position + count; ++k) {
        Wipe(m_cells[k], sizeof(wchar_t));
        delete m_cells[k];
    }
    m_cells.erase(m_cells.begin() + std::ptrdiff_t(position), m_cells.begin() + std::ptrdiff_t(position + count));
    _EncryptBuffer();
}

void CSecureEditEx::_DeleteAll()
{
    // The cells are wiped in their masked form; as none remains, unmasking would serve nothing.
    for (wchar_t* cell : m_cells) {
        Wipe(cell, sizeof(wchar_t));
        delete cell;
    }
    m_cells.clear();
    m_knownLength = 0;
}

void CSecureEditEx::Clear()
{
    _DeleteAll();
}

void CSecureEditEx::EnableSecureMode(BOOL on)
{
    _DeleteAll();
    m_secure = on;
}

void CSecureEditEx::SetPassword(const wchar_t* password)
{
    const std::wstring text = password ? password : L"";
    if (!m_secure) {
        m_knownLength = int(text.size());
        if (m_hWnd)
            SetWindowText(text.c_str());
        return;
    }
    _DeleteAll();
    _InsertCharacters(0, text.c_str(), text.size());
    std::wstring clear = text;
    WipeText(clear);
    // Set before the window text, because SetWindowText can raise EN_UPDATE: OnUpdate then finds
    // equal lengths and returns, where it would otherwise take the asterisks for typed characters.
    m_knownLength = int(m_cells.size());
    if (m_hWnd)
        SetWindowText(std::wstring(m_cells.size(), L'*').c_str());
}

wchar_t* CSecureEditEx::GetPassword() const
{
    std::wstring window;
    size_t length = m_cells.size();
    if (!m_secure) {
        const int n = m_hWnd ? GetWindowTextLength() : 0;
        // One more than the text, for the zero that GetWindowTextW writes.
        window.resize(size_t(n) + 1);
        if (n > 0)
            ::GetWindowTextW(m_hWnd, window.data(), n + 1);
        length = size_t(n);
    }
    auto* out = new (std::nothrow) wchar_t[length + 1];
    if (!out) {
        WipeText(window);
        return nullptr;
    }
    // Unmasks into the copy alone; the cells stay masked throughout.
    for (size_t i = 0; i < length; ++i)
        out[i] = m_secure ? wchar_t(uint16_t(*m_cells[i]) ^ m_mask[i % kMaskEntries]) : window[i];
    out[length] = 0;
    WipeText(window);
    return out;
}

void CSecureEditEx::DeletePassword(wchar_t* password)
{
    if (!password)
        return;
    // The length is found by the terminating zero, so the caller must leave it in place. Wiping
    // comes before the memory returns to the heap.
    Wipe(password, std::wcslen(password) * sizeof(wchar_t));
    delete[] password;
}

void CSecureEditEx::_ClearSelection()
{
    if (!m_hWnd)
        return;
    int start = 0, end = 0;
    GetSel(start, end);
    if (start != end) {
        SetSel(start, start);
        SendMessage(EM_SCROLLCARET);
    }
}

// Finds the change from the length and the caret. An insertion leaves the caret behind it: with
// known length 3 and a window of "**ab*", the caret is at 4 and d is 2, so the two characters from
// index 2 go in at 2. A removal leaves the caret at the gap: from 5 characters to 3 with the caret
// at 1, cells 1 and 2 go.
void CSecureEditEx::OnUpdate()
{
    const int length = GetWindowTextLength();
    if (!m_secure) {
        m_knownLength = length;
        return;
    }
    if (length == m_knownLength)
        return;
    std::wstring text(size_t(length) + 1, L'\0');
    ::GetWindowTextW(m_hWnd, text.data(), length + 1);
    text.resize(size_t(length));
    int start = 0, end = 0;
    GetSel(start, end);
    const int d = length - m_knownLength;
    if (d < 0) {
        _DeleteCharacters(size_t(start), size_t(-d));
    } else if (start >= d) {
        _InsertCharacters(size_t(start - d), text.c_str() + (start - d), size_t(d));
    }
    // Must precede SetWindowText, whose own notification then finds equal lengths and does not
    // recurse.
    m_knownLength = int(m_cells.size());
    WipeText(text);
    SetWindowText(std::wstring(m_cells.size(), L'*').c_str());
    // Replacing the text moves the caret, so it goes back to where the typing left it.
    SetSel(start, start);
    SendMessage(EM_SCROLLCARET);
}

LRESULT CSecureEditEx::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // Shift+Home or Shift+End would select: the password goes instead.
    if (message == WM_KEYDOWN && (wParam == VK_HOME || wParam == VK_END) && (::GetKeyState(VK_SHIFT) & 0x8000)) {
        // This also sets m_knownLength to 0, so the update caused by the empty text finds nothing
        // to do.
        _DeleteAll();
        SetWindowText(L"");
        SetSel(0, 0);
    }
    // The control handles the message first, because the selection to collapse arises from that.
    const LRESULT result = CEdit::WindowProc(message, wParam, lParam);
    if (!m_secure)
        return result;
    switch (message) {
    case WM_KEYDOWN:
    case WM_KEYUP:
    case WM_CHAR:
    case WM_DEADCHAR:
    case WM_MOUSEMOVE:
    case WM_LBUTTONUP:
    case WM_MBUTTONUP:
    case WM_RBUTTONUP:
    case WM_LBUTTONDBLCLK:
    case WM_MBUTTONDBLCLK:
    case WM_RBUTTONDBLCLK:
    case WM_SETFOCUS: _ClearSelection(); break;
    default: break;
    }
    return result;
}
