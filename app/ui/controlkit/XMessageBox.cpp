/*
 * Asks a question with custom or platform buttons and can remember the answer for the calling
 * place. XMessageBox first looks for a stored answer, then lets AskXMessageBox choose between the
 * platform box and the prompter, and stores the result if its check-box bit is set. Reading and
 * storing build the registry key and value name with the same functions, so a change to either
 * name loses the answers already stored. The text helpers hold no state.
 */
#include "ui/controlkit/XMessageBox.h"

#include <algorithm>
#include <string>
#include <vector>

#include "common/strings/LoadResourceText.h"
#include "platform/mfc/CWinApp.h"
#include "platform/mfc/CWnd.h"
#include "platform/win/CodePage.h"
#include "platform/win/files/Registry.h"
#include "platform/win/modules/Module.h"
#include "platform/win/window/Prompter.h"

namespace {

void CopyText(wchar_t (&to)[260], const std::wstring& from)
{
    // At most 259 characters are taken, which leaves room for the terminator in the fixed array;
    // longer text is cut.
    const size_t n = std::min(from.size(), size_t(259));
    std::copy_n(from.begin(), n, to);
    to[n] = 0;
}

// Letters and digits the value names are made of.
constexpr wchar_t kNameAlphabet[] = L"Q7mZ2xRkP0aLf9TnW4cYb1HsJ8vEd3GuK6pNi5MrXoBtVhS0gFjAeCwUyDqIlO7z";
// 64 characters and the terminator. XMessageBoxValueName takes its index modulo 64, so a shorter
// alphabet would be read past its end, and a reordered one would change the stored names.
static_assert(sizeof kNameAlphabet / sizeof(wchar_t) == 65);
constexpr size_t kModuleNameUnits = 490;
constexpr size_t kCaptionsOnClipboard = 199;
const std::wstring kDashes(27, L'-');

std::wstring ProgramFileName()
{
    wchar_t path[1024] = {};
    ::GetModuleFileNameW(nullptr, path, 1024);
    const std::wstring full = path;
    const size_t slash = full.find_last_of(L"\\/");
    return slash == std::wstring::npos ? full : full.substr(slash + 1);
}

HKEY OpenAnswers(const XMessageBoxParams& params, bool create)
{
    const std::wstring key = XMessageBoxRegistryKey(params.companyKey, ProgramFileName());
    HKEY handle = nullptr;
    // Reading opens an existing key and creates nothing; storing creates the key when needed. The
    // caller closes the handle, and null stands for any failure.
    const LONG rc = create ? RegCreateKeyExW(HKEY_CURRENT_USER, key.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                                             &handle, nullptr)
                           : RegOpenKeyExW(HKEY_CURRENT_USER, key.c_str(), 0, KEY_READ, &handle);
    return rc == ERROR_SUCCESS ? handle : nullptr;
}

DWORD ReadRemembered(const XMessageBoxParams& params)
{
    HKEY key = OpenAnswers(params, false);
    if (!key)
        return 0;
    DWORD value = 0, type = 0, size = sizeof value;
    const std::wstring name = XMessageBoxValueName(params.moduleName, params.lineNumber);
    const LONG rc = RegQueryValueExW(key, name.c_str(), nullptr, &type, reinterpret_cast<LPBYTE>(&value), &size);
    RegCloseKey(key);
    // Any failure, another value type or another size reads as 0. That has no check-box bit, so
    // XMessageBox goes on to ask.
    return rc == ERROR_SUCCESS && type == REG_DWORD && size == sizeof value ? value : 0;
}

void Remember(const XMessageBoxParams& params, DWORD answer)
{
    // If the key cannot be opened the answer is dropped silently, and the question simply comes up
    // again next time.
    HKEY key = OpenAnswers(params, true);
    if (!key)
        return;
    const std::wstring name = XMessageBoxValueName(params.moduleName, params.lineNumber);
    RegSetValueExW(key, name.c_str(), 0, REG_DWORD, reinterpret_cast<const BYTE*>(&answer), sizeof answer);
    RegCloseKey(key);
}

int AskXMessageBox(HWND parent, LPCWSTR message, LPCWSTR caption, UINT style, XMessageBoxParams* params);

bool RemembersAnswers(UINT style, const XMessageBoxParams* params)
{
    // A module name is required because the stored value is named after it; without one the
    // check-box style alone stores nothing.
    return params && (style & kXMessageBoxCheckBits) && params->moduleName && *params->moduleName;
}

} // namespace

std::vector<std::wstring> XMessageBoxCustomButtons(const wchar_t* text)
{
    std::vector<std::wstring> out;
    std::wstring current;
    // Empty captions between line feeds count, a closing line feed adds none, and text after the
    // fourth caption is ignored: "A\n\nB" gives "A", "" and "B", while "A\nB\n" gives two.
    for (const wchar_t* c = text; c && *c && out.size() < 4; ++c) {
        if (*c == L'\n') {
            out.push_back(current);
            current.clear();
        } else {
            current += *c;
        }
    }
    if (!current.empty() && out.size() < 4)
        out.push_back(current);
    return out;
}

int XMessageBoxDefaultIndex(UINT style, int count)
{
    // MB_DEFBUTTON3 is 0x200 and gives index 2; with two buttons that is out of range and the
    // first becomes the default.
    const int index = int((style & MB_DEFMASK) >> 8);
    return index < count ? index : 0;
}

std::wstring XMessageBoxRegistryKey(const std::wstring& companyKey, const std::wstring& programFile)
{
    std::wstring key = L"Software\\";
    // An empty company key leaves out its level instead of producing a double backslash. With
    // "Firm" and "app.exe" the key is Software\Firm\app.exe\XMessageBox.
    if (!companyKey.empty())
        key += companyKey + L"\\";
    return key + programFile + L"\\XMessageBox";
}

std::wstring XMessageBoxValueName(const std::wstring& moduleName, int32_t line)
{
    const std::u16string units = hvn::win::WideToUtf16(moduleName);
    std::wstring name;
    for (size_t i = 0; i < units.size() && i < kModuleNameUnits; ++i)
        name += kNameAlphabet[(5 * i + units[i]) % 64];
    return name + std::to_wstring(line);
}

std::wstring XMessageBoxClipboardText(const std::wstring& title, const std::wstring& message,
                                      const std::vector<std::wstring>& captions)
{
    std::wstring text = kDashes + L"\r\n" + title.substr(0, 1000) + L"\r\n" + kDashes + L"\r\n" +
                        message.substr(0, 4000) + L"\r\n" + kDashes + L"\r\n";
    for (const std::wstring& caption : captions) {
        // The limit of 199 counts the mnemonic marks too, since the caption is cut before they are
        // dropped: "&Yes" is copied as "Yes" and three spaces.
        for (wchar_t c : caption.substr(0, kCaptionsOnClipboard))
            if (c != L'&')
                text += c;
        text += L"   ";
    }
    return text + L"\r\n" + kDashes + L"\r\n";
}

void InitMessageBoxParams(XMessageBoxParams& params)
{
    params = XMessageBoxParams{};
    // The struct's own defaults put the box at 0, 0, so centring has to be set after the reset.
    params.x = -1;
    params.y = -1;
}

int XMessageBox(HWND parent, LPCWSTR message, LPCWSTR caption, UINT style, XMessageBoxParams* params)
{
    // A stored answer is returned with its check-box bit, just as when it was given: button 23
    // with MB_DONOTASKAGAIN is 0x01000017. Callers that use a check box must mask the bits off
    // before comparing with a button id.
    if (RemembersAnswers(style, params))
        if (const DWORD remembered = ReadRemembered(*params); remembered & kXMessageBoxCheckBits)
            return int(remembered);
    const int answer = AskXMessageBox(parent, message, caption, style, params);
    // The prompter's answer carries the ticked check box as its bit.
    if (RemembersAnswers(style, params) && (DWORD(answer) & style & kXMessageBoxCheckBits))
        Remember(*params, DWORD(answer));
    return answer;
}

namespace {

int AskXMessageBox(HWND parent, LPCWSTR message, LPCWSTR caption, UINT style, XMessageBoxParams* params)
{
    std::vector<std::wstring> buttons;
    if (params) {
        // The text by id is loaded only when no captions are given, and it is written into the
        // caller's struct, so a second call with the same params uses it from there.
        if (!params->customButtons[0] && params->customButtonsId)
            CopyText(params->customButtons, LoadResourceText(params->customButtonsId));
        buttons = XMessageBoxCustomButtons(params->customButtons);
    }
    if (buttons.empty())
        return MessageBoxW(parent, message, caption, style & ~kXMessageBoxCheckBits);
    if (hvn::win::PeopleAnswer()) {
        // A person sees the platform box: OK stands for the first button, Cancel for the
        // second (or, with one button, for none).
        const int answer = MessageBoxW(parent, message, caption, MB_OKCANCEL | (style & MB_ICONMASK));
        return answer == IDOK ? IDCUSTOM1 : buttons.size() > 1 ? IDCUSTOM2 : IDCANCEL;
    }
    hvn::win::Prompt question;
    question.kind = L"XMessageBox";
    question.text = message ? message : L"";
    question.caption = caption ? caption : L"";
    question.type = style;
    question.icon = style & MB_ICONMASK;
    question.owner = parent;
    question.subject = params;
    // The custom ids are consecutive, so the index is added to the first: index 1 stands for 24.
    const int defaultButton = XMessageBoxDefaultIndex(style, int(buttons.size()));
    return hvn::win::Ask(question, IDCUSTOM1 + defaultButton).answer;
}

} // namespace

bool AskAssemblyConversion(const std::wstring& message)
{
    XMessageBoxParams params;
    InitMessageBoxParams(params);
    // Both captions share the one array, so together with the line feed they are cut at 259
    // characters.
    CopyText(params.customButtons, LoadResourceText(2164) + L"\n" + LoadResourceText(33821));
    CWnd* main = AfxGetMainWnd();
    // No check-box style and no module name are given, so nothing is remembered and the answer can
    // be compared directly with IDCUSTOM1. Without a main window the box has no owner.
    return XMessageBox(main ? main->m_hWnd : nullptr, message.c_str(), LoadResourceText(57344).c_str(), MB_ICONWARNING,
                       &params) == IDCUSTOM1;
}
