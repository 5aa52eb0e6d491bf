/*
 * Shows a message box built at run time from a dialog template in memory, with custom buttons, a
 * check box, a timeout, a start delay, and answers kept in the registry. XMessageBox first settles
 * the owner and looks for a remembered answer; only then does it build a CXDialogTemplate, whose
 * constructor loads the texts, measures the buttons and lays out the controls. Display turns that
 * layout into a window and runs it until Finish sets the result. Button presses, the timers and
 * scripted answers share the same members, and the first one to finish the box decides its answer.
 */
#include "ui/controlkit/dialogs/XMessageBox.h"

#include <algorithm>
#include <string>
#include <vector>

#include <cstring>
#include <cwctype>

#include "base/system/ClipboardText.h"
#include "common/strings/LoadResourceText.h"
#include "platform/mfc/CWinApp.h"
#include "platform/mfc/CWnd.h"
#include "platform/win/CodePage.h"
#include "platform/win/controls/CommCtrl.h"
#include "platform/win/controls/Controls.h"
#include "platform/win/controls/Menu.h"
#include "platform/win/dialogs/Dialog.h"
#include "platform/win/files/Registry.h"
#include "platform/win/gdi/GdiText.h"
#include "platform/win/gdi/RasterDC.h"
#include "platform/win/modules/Module.h"
#include "platform/win/modules/Resource.h"
#include "platform/win/shell/HtmlHelp.h"
#include "platform/win/system/GlobalMemory.h"
#include "platform/win/system/SystemFacts.h"
#include "platform/win/window/Input.h"
#include "platform/win/window/Prompter.h"
#include "platform/win/window/Window.h"

namespace {

void CopyText(wchar_t (&to)[260], const std::wstring& from)
{
    // At most 259 characters are copied, which leaves the last place for the terminator; longer
    // text is cut without notice.
    const size_t n = std::min(from.size(), size_t(259));
    std::copy_n(from.begin(), n, to);
    to[n] = 0;
}

// Letters and digits the value names are made of.
constexpr wchar_t kNameAlphabet[] = L"Q7mZ2xRkP0aLf9TnW4cYb1HsJ8vEd3GuK6pNi5MrXoBtVhS0gFjAeCwUyDqIlO7z";
// 64 characters and the terminator: XMessageBoxValueName takes its index modulo 64, so a shorter
// alphabet would let it read past the end.
static_assert(sizeof kNameAlphabet / sizeof(wchar_t) == 65);
// Units of the module name beyond this count do not reach the value name, so names that differ
// only after them share one remembered answer per line number.
constexpr size_t kModuleNameUnits = 490;
constexpr size_t kCaptionsOnClipboard = 199;
const std::wstring kDashes(27, L'-');

std::wstring ProgramFileName()
{
    wchar_t path[1024] = {};
    ::GetModuleFileNameW(nullptr, path, 1024);
    const std::wstring full = path;
    const size_t slash = full.find_last_of(L"\\/");
    // "C:\Tools\app.exe" gives "app.exe". The name becomes part of the registry key, so renaming
    // the program loses sight of its earlier answers.
    return slash == std::wstring::npos ? full : full.substr(slash + 1);
}

// Reading opens the key without creating it, so asking for an answer leaves no trace in the
// registry. The caller closes the returned key; null means it could not be opened.
HKEY OpenAnswers(const XMessageBoxParams& params, bool create)
{
    const std::wstring key = XMessageBoxRegistryKey(params.companyKey, ProgramFileName());
    HKEY handle = nullptr;
    const LONG rc = create ? RegCreateKeyExW(HKEY_CURRENT_USER, key.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                                             &handle, nullptr)
                           : RegOpenKeyExW(HKEY_CURRENT_USER, key.c_str(), 0, KEY_READ, &handle);
    return rc == ERROR_SUCCESS ? handle : nullptr;
}

// Gives 0 for a missing key, a missing value or one that is not a four-byte REG_DWORD. The caller
// tests for a check box bit, so 0 means that the box has to be shown.
DWORD ReadRemembered(const XMessageBoxParams& params)
{
    HKEY key = OpenAnswers(params, false);
    if (!key)
        return 0;
    DWORD value = 0, type = 0, size = sizeof value;
    const std::wstring name = XMessageBoxValueName(params.moduleName, params.lineNumber);
    const LONG rc = RegQueryValueExW(key, name.c_str(), nullptr, &type, reinterpret_cast<LPBYTE>(&value), &size);
    RegCloseKey(key);
    return rc == ERROR_SUCCESS && type == REG_DWORD && size == sizeof value ? value : 0;
}

// Stores the button id together with the check box bit, the form in which the next call returns
// it. A failure is silent: the user is simply asked again.
void Remember(const XMessageBoxParams& params, DWORD answer)
{
    HKEY key = OpenAnswers(params, true);
    if (!key)
        return;
    const std::wstring name = XMessageBoxValueName(params.moduleName, params.lineNumber);
    RegSetValueExW(key, name.c_str(), 0, REG_DWORD, reinterpret_cast<const BYTE*>(&answer), sizeof answer);
    RegCloseKey(key);
}

bool RemembersAnswers(UINT style, const XMessageBoxParams* params)
{
    // A place to store the answer needs a module name, and the style has to ask for one of the
    // check boxes. Without both the registry is not read.
    return params && (style & kXMessageBoxCheckBits) && params->moduleName && *params->moduleName;
}

} // namespace

// Splits the text at line feeds into at most four captions. An empty line in the middle counts as
// a caption, while a trailing line feed adds none: "A\n\nB" gives "A", "" and "B", and "A\n" gives
// just "A". A null text gives none.
std::vector<std::wstring> XMessageBoxCustomButtons(const wchar_t* text)
{
    std::vector<std::wstring> out;
    std::wstring current;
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
    // The default button is held as a zero-based number in the style's bits from 8 up:
    // MB_DEFBUTTON2 is 0x100 and gives 1. A number past the last button falls back to the first.
    const int index = int((style & MB_DEFMASK) >> 8);
    return index < count ? index : 0;
}

// Without a company the program's key sits directly under Software: "app.exe" gives
// "Software\app.exe\XMessageBox".
std::wstring XMessageBoxRegistryKey(const std::wstring& companyKey, const std::wstring& programFile)
{
    std::wstring key = L"Software\\";
    if (!companyKey.empty())
        key += companyKey + L"\\";
    return key + programFile + L"\\XMessageBox";
}

std::wstring XMessageBoxValueName(const std::wstring& moduleName, int32_t line)
{
    // Working on UTF-16 units keeps the name the same whatever the width of wchar_t, so stored
    // answers are found again.
    const std::u16string units = hvn::win::WideToUtf16(moduleName);
    std::wstring name;
    for (size_t i = 0; i < units.size() && i < kModuleNameUnits; ++i)
        name += kNameAlphabet[(5 * i + units[i]) % 64];
    return name + std::to_wstring(line);
}

std::wstring XMessageBoxClipboardText(const std::wstring& title, const std::wstring& message,
                                      const std::vector<std::wstring>& captions)
{
    // Title and message are cut to fixed lengths and set between lines of dashes; the captions
    // follow on one line.
    std::wstring text = kDashes + L"\r\n" + title.substr(0, 1000) + L"\r\n" + kDashes + L"\r\n" +
                        message.substr(0, 4000) + L"\r\n" + kDashes + L"\r\n";
    for (const std::wstring& caption : captions) {
        // Each ampersand is dropped, so "&Yes" is copied as "Yes", and a doubled one vanishes
        // completely.
        for (wchar_t c : caption.substr(0, kCaptionsOnClipboard))
            if (c != L'&')
                text += c;
        text += L"   ";
    }
    return text + L"\r\n" + kDashes + L"\r\n";
}

void InitMessageBoxParams(XMessageBoxParams& params)
{
    // Resets the whole structure, so this has to come before the caller sets its own fields. The
    // position -1, -1 asks for a centred box.
    params = XMessageBoxParams{};
    params.x = -1;
    params.y = -1;
}

namespace {

// Language text, default caption; at most this many characters of a caption.
struct CaptionEntry {
    UINT textId;
    const wchar_t* fallback;
};
// The order is that of the kXmb caption indices, by which LoadTexts and Measure look entries up.
// An entry moved here alone would put its text on another button.
constexpr CaptionEntry kCaptions[kXmbCaptionCount] = {
    {9005, L"&Abort"},          {9002, L"Cancel"},           {9009, L"&Continue"}, {9010, L"Don't ask me again"},
    {9011, L"Don't tell me again"}, {9012, L"Don't show again"}, {9006, L"&Help"},     {9003, L"&Ignore"},
    {9017, L"I&gnore All"},     {9008, L"&No"},              {9014, L"N&o to All"}, {9001, L"OK"},
    {9016, L"Re&port"},         {9004, L"&Retry"},           {9018, L"&Skip"},      {9019, L"S&kip All"},
    {9015, L"&Try Again"},      {9007, L"&Yes"},             {9013, L"Y&es to All"}};
constexpr size_t kCaptionChars = 99;
constexpr size_t kTextChars = 65535;
constexpr size_t kTitleChars = 1023;
// Upper limit on controls in one template. A box needs at most ten: seven buttons, the icon, the
// message and the check box.
constexpr int kMaxItems = 20;
constexpr UINT_PTR kTimeoutTimer = 1;
constexpr UINT_PTR kDisabledTimer = 2;
// Class ordinals the dialog template format defines for the built-in button and static controls.
constexpr WORD kButtonClass = 0x0080;
constexpr WORD kStaticClass = 0x0082;

std::wstring Limited(std::wstring text, size_t chars)
{
    if (text.size() > chars)
        text.resize(chars);
    return text;
}

// A language text from the strings module (the program's provider when none); empty when
// it has none.
std::wstring LanguageText(HINSTANCE module, UINT id)
{
    if (!module)
        return LoadResourceText(id);
    wchar_t buffer[1024] = {};
    const int n = ::LoadStringW(module, id, buffer, 1024);
    // LoadStringW returns the length, so the text is built from that count; 0 means the module has
    // no such string.
    return n > 0 ? std::wstring(buffer, size_t(n)) : std::wstring();
}

// A message or caption: a text, or the id of one when the value fits in 16 bits.
std::wstring TextOrId(HINSTANCE module, LPCWSTR text)
{
    if (!text)
        return {};
    // An id made with MAKEINTRESOURCE is a number in the pointer's place, so it must be told apart
    // before the value is read as a text.
    if (IS_INTRESOURCE(text))
        return Limited(LanguageText(module, UINT(reinterpret_cast<ULONG_PTR>(text))), kTextChars);
    return Limited(text, kTextChars);
}

// The count excludes the terminator, for which the buffer has one more place. Longer window texts
// come back cut.
std::wstring WindowText(HWND window, int chars)
{
    std::vector<wchar_t> buffer(size_t(chars) + 1, 0);
    ::GetWindowTextW(window, buffer.data(), chars + 1);
    return buffer.data();
}

// Class names compare without case.
bool IsClass(HWND window, const wchar_t* lowerName)
{
    wchar_t name[64] = {};
    ::GetClassNameW(window, name, 64);
    std::wstring lower = name;
    for (wchar_t& c : lower)
        c = wchar_t(std::towlower(wint_t(c)));
    // Only the window's side is lowered, so the name passed in has to be lower case already.
    return lower == lowerName;
}

bool IsVistaOrLater()
{
    OSVERSIONINFOW info{};
    info.dwOSVersionInfoSize = sizeof info;
    // A failed query counts as an older system.
    return ::GetVersionExW(&info) && info.dwMajorVersion >= 6;
}

// One control of the template, in dialog units once the layout is done.
class CXDialogItem {
public:
    // Takes the rectangle in pixels; Layout converts it for all items in one pass after the last
    // one is placed.
    CXDialogItem(WORD classOrdinal, WORD id, DWORD style, RECT r, std::wstring text)
        : m_class(classOrdinal), m_id(id), m_style(style), m_rect(r), m_text(std::move(text))
    {
    }
    virtual ~CXDialogItem() = default;

    WORD m_class;
    WORD m_id;
    DWORD m_style;
    DWORD m_exStyle = 0;
    RECT m_rect; // pixels until converted
    std::wstring m_text;
};

// One shown box: its texts, layout, the dialog's procedure and its run.
class CXDialogTemplate {
public:
    // Does everything that needs no window: texts, font, brush, icon and layout. Display only has
    // to turn the result into a dialog.
    CXDialogTemplate(LPCWSTR message, LPCWSTR caption, UINT style, const XMessageBoxParams& params);
    virtual ~CXDialogTemplate();
    CXDialogTemplate(const CXDialogTemplate&) = delete;
    CXDialogTemplate& operator=(const CXDialogTemplate&) = delete;

    // The box's answer; -1 when the dialog could not be made, 2 without memory for its
    // template.
    int Display(HWND owner);

private:
    struct Button {
        int id;
        // The caption with its ampersand, kept because the countdown overwrites the window text
        // and StopTimeout has to restore it.
        std::wstring caption;
        // In pixels, with room for the countdown when a timeout is set.
        int width;
    };

    void LoadTexts();
    void Measure(HDC dc);
    void Layout(HDC dc);
    void AddItem(WORD classOrdinal, WORD id, DWORD style, RECT r, std::wstring text);
    HGLOBAL BuildTemplate() const;
    void RunHeadless(HWND owner, const hvn::win::Prompt& question);
    void RunOnScreen(HWND owner);
    bool Filter(MSG& msg);

    static INT_PTR Procedure(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
    BOOL OnInitDialog();
    void OnCommand(WORD id, WORD code);
    void OnTimer(UINT_PTR id);
    bool OnEraseBackground(HDC dc);
    INT_PTR OnStaticColour(HDC dc, HWND control);
    void StopTimeout();
    void EnableButtons(bool enable);
    void EnableClose(bool enable);
    void Finish(int result);
    // A scripted or responder's answer: ticks the check box for its bit, presses the button.
    void Answer(int answer);
    HWND DefaultButton() const { return ::GetDlgItem(m_dialog, m_defaultId); }
    std::wstring DefaultCaption() const;

    XMessageBoxParams m_params;
    UINT m_style;
    std::wstring m_message, m_caption, m_customButtons, m_reportCaption, m_companyKey, m_moduleName;
    std::wstring m_captions[kXmbCaptionCount];
    int m_captionWidths[kXmbCaptionCount] = {};
    UINT m_checkBit = 0;     // the style's check box, 0 for none
    int m_checkCaption = -1; // its caption
    // Decide what Cancel, Escape and the close box do: m_cancellable answers IDCANCEL, m_okOnly
    // answers IDOK. With neither set they do nothing and the close box is greyed.
    bool m_cancellable = false, m_okOnly = false;
    bool m_rightJustify = false, m_vista = false, m_narrow = false;
    int m_defaultButton = 1; // 1 to 6, place in the row
    int m_defaultId = IDOK;
    int m_buttonWidth = 0, m_buttonHeight = 0, m_countdownWidth = 0, m_checkBoxHeight = 0;
    int m_timeout = 0, m_disabled = 0; // seconds left
    // Set while the timeout runs. Once StopTimeout clears it, it is not set again for this box.
    bool m_counting = false;
    bool m_locked = false; // the disabled time runs
    // In pixels, also after the items have been converted; the message item holds its own copy.
    RECT m_messageRect{};
    int m_dialogWidth = 0, m_dialogHeight = 0;
    std::vector<Button> m_buttons;
    HICON m_icon = nullptr;
    bool m_ownIcon = false;
    int m_iconWidth = 0, m_iconHeight = 0;
    HFONT m_font = nullptr;
    // Null leaves the background to the dialog's default painting.
    HBRUSH m_backgroundBrush = nullptr;
    std::vector<CXDialogItem*> m_items;
    DWORD m_dialogStyle = 0;
    HWND m_dialog = nullptr;
    // Ends the loops; the window itself stays until Display destroys it.
    bool m_finished = false;
    int m_result = IDCANCEL;
};

CXDialogTemplate::CXDialogTemplate(LPCWSTR message, LPCWSTR caption, UINT style, const XMessageBoxParams& params)
    : m_params(params), m_style(style)
{
    // 1000 or more becomes 10 seconds and a negative value becomes 0, which switches the feature
    // off: 30 stays 30, 5000 gives 10.
    m_timeout = m_params.timeoutSeconds >= 1000 ? 10 : std::max(0, m_params.timeoutSeconds);
    m_disabled = m_params.disabledSeconds >= 1000 ? 10 : std::max(0, m_params.disabledSeconds);
    if (IsVistaOrLater())
        m_params.options |= kXmbVista;
    m_vista = (m_params.options & kXmbVista) != 0;
    m_rightJustify = m_vista || (m_params.options & kXmbRightJustify);
    m_narrow = (m_params.options & kXmbNarrow) != 0;
    // Colour -1 stands for "not set". This has to run before the brush is made, because it is what
    // gives the newer look its brush when the caller chose no colour.
    if (m_vista && m_params.backgroundColour == COLORREF(-1))
        m_params.backgroundColour = ::GetSysColor(COLOR_WINDOW);
    if (m_params.backgroundColour != COLORREF(-1))
        m_backgroundBrush = ::CreateSolidBrush(m_params.backgroundColour);
    // A box has one check box. If the style carries several of the bits, the first in this chain
    // wins and the others have no effect.
    if (style & MB_DONOTASKAGAIN) {
        m_checkBit = MB_DONOTASKAGAIN;
        m_checkCaption = kXmbDontAskAgain;
    } else if (style & MB_DONOTTELLAGAIN) {
        m_checkBit = MB_DONOTTELLAGAIN;
        m_checkCaption = kXmbDontTellAgain;
    } else if (style & MB_DONOTSHOWAGAIN) {
        m_checkBit = MB_DONOTSHOWAGAIN;
        m_checkCaption = kXmbDontShowAgain;
    }
    m_message = TextOrId(m_params.stringsModule, message);
    m_caption = TextOrId(m_params.stringsModule, caption);
    // Only a null caption becomes "Error"; an empty text, or an id without a text, leaves the
    // title empty.
    if (m_caption.empty() && !caption)
        m_caption = L"Error";
    m_companyKey = m_params.companyKey;
    m_moduleName = m_params.moduleName ? m_params.moduleName : L"";
    LoadTexts();

    NONCLIENTMETRICSW metrics{};
    metrics.cbSize = sizeof metrics;
    if (::SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0))
        m_font = ::CreateFontIndirectW(&metrics.lfMessageFont);
    HDC dc = ::GetDC(nullptr);
    // The texts are measured in the font the controls get in OnInitDialog; with another font they
    // could be cut or wrap differently. Measure has to come before Layout, which uses its button
    // list and sizes.
    HGDIOBJ old = m_font ? ::SelectObject(dc, m_font) : nullptr;
    Measure(dc);
    Layout(dc);
    // The font must leave the device context before the context is released and before the
    // destructor deletes the font.
    if (old)
        ::SelectObject(dc, old);
    ::ReleaseDC(nullptr, dc);
}

CXDialogTemplate::~CXDialogTemplate()
{
    for (CXDialogItem* item : m_items)
        delete item;
    if (m_icon && m_ownIcon)
        ::DestroyIcon(m_icon);
    if (m_font)
        ::DeleteObject(m_font);
    if (m_backgroundBrush)
        ::DeleteObject(m_backgroundBrush);
}

void CXDialogTemplate::LoadTexts()
{
    const HINSTANCE module = m_params.stringsModule;
    m_customButtons = m_params.customButtonsId ? LanguageText(module, m_params.customButtonsId)
                                               : std::wstring(m_params.customButtons);
    m_customButtons = Limited(m_customButtons, 259);
    m_reportCaption = m_params.reportCaptionId ? LanguageText(module, m_params.reportCaptionId)
                                               : std::wstring(m_params.reportCaption);
    for (int i = 0; i < kXmbCaptionCount; ++i) {
        m_captions[i] = kCaptions[i].fallback;
        if (m_params.useCallerCaptions) {
            // With the caller's captions in use, an empty entry falls back to the built-in English
            // one, not to the language text.
            if (m_params.callerCaptions[i][0])
                m_captions[i] = m_params.callerCaptions[i];
        } else if (!(m_style & MB_NORESOURCE)) {
            if (std::wstring text = LanguageText(module, kCaptions[i].textId); !text.empty())
                m_captions[i] = text;
        }
        m_captions[i] = Limited(m_captions[i], kCaptionChars);
    }
    // The caption table must be filled first, as its report entry stands in for a missing report
    // caption.
    if (m_reportCaption.empty())
        m_reportCaption = m_captions[kXmbReport];
    m_reportCaption = Limited(m_reportCaption, kCaptionChars);
}

// Width of the text on one line plus 20 pixels of padding, never below the minimum. The extra
// comes on top: a 50 pixel text with minimum 76 and extra 26 gives 102.
int CaptionWidth(HDC dc, const std::wstring& caption, int minimum, int extra)
{
    RECT r{0, 0, 0, 0};
    ::DrawTextW(dc, caption.c_str(), int(caption.size()), &r, DT_CALCRECT | DT_SINGLELINE);
    return std::max(int(r.right - r.left) + 20, minimum) + extra;
}

void CXDialogTemplate::Measure(HDC dc)
{
    const LONG units = ::GetDialogBaseUnits();
    const int bx = std::max(1, int(LOWORD(units))), by = std::max(1, int(HIWORD(units)));
    // Sizes are given in dialog units and turned into pixels. With base units of 8 by 16 a button
    // is 38 * 8 / 4 = 76 by 12 * 16 / 8 = 24 pixels, in the newer look 88 by 26.
    m_buttonWidth = (38 + (m_vista ? 6 : 0)) * bx / 4;
    m_buttonHeight = (12 + (m_vista ? 1 : 0)) * by / 8;
    m_countdownWidth = 13 * bx / 4;
    m_checkBoxHeight = 10 * by / 8;
    // Room for the " = 10" that OnTimer adds to the default caption. Each button gets it, so the
    // row stays even.
    const int extra = m_timeout ? m_countdownWidth : 0;
    for (int i = 0; i < kXmbCaptionCount; ++i)
        m_captionWidths[i] = CaptionWidth(dc, m_captions[i], m_buttonWidth, extra);

    // The buttons in their row, left to right.
    const auto add = [&](int id, int captionIndex) {
        m_buttons.push_back(Button{id, m_captions[captionIndex], m_captionWidths[captionIndex]});
    };
    // Custom captions replace the style's button set. Their ids count up from IDCUSTOM1, and since
    // both cancel flags stay false, Escape and the close box cannot dismiss such a box.
    for (const std::wstring& custom : XMessageBoxCustomButtons(m_customButtons.c_str()))
        m_buttons.push_back(Button{IDCUSTOM1 + int(m_buttons.size()), Limited(custom, kCaptionChars),
                                   CaptionWidth(dc, Limited(custom, kCaptionChars), m_buttonWidth, extra)});
    if (m_buttons.empty()) {
        const UINT set = m_style & MB_TYPEMASK;
        // Has to agree with the switch below: a set that offers IDCANCEL is cancellable, so that
        // Escape and the close box act like that button.
        m_cancellable = set == 1 || set == 3 || set == 5 || set == 6 || set == 8 || set == 9;
        m_okOnly = set == 0;
        switch (set) {
        case MB_OKCANCEL: add(IDOK, kXmbOk); add(IDCANCEL, kXmbCancel); break;
        case MB_ABORTRETRYIGNORE: add(IDABORT, kXmbAbort); add(IDRETRY, kXmbRetry); add(IDIGNORE, kXmbIgnore); break;
        case MB_YESNOCANCEL:
        case MB_YESNO:
            add(IDYES, kXmbYes);
            if (m_style & MB_YESTOALL)
                add(IDYESTOALL, kXmbYesToAll);
            add(IDNO, kXmbNo);
            if (m_style & MB_NOTOALL)
                add(IDNOTOALL, kXmbNoToAll);
            if (set == MB_YESNOCANCEL)
                add(IDCANCEL, kXmbCancel);
            break;
        case MB_RETRYCANCEL: add(IDRETRY, kXmbRetry); add(IDCANCEL, kXmbCancel); break;
        case MB_CANCELTRYCONTINUE: add(IDCANCEL, kXmbCancel); add(IDTRYAGAIN, kXmbTryAgain); add(IDCONTINUE, kXmbContinue); break;
        case MB_CONTINUEABORT: add(IDCONTINUE, kXmbContinue); add(IDABORT, kXmbAbort); break;
        case MB_SKIPSKIPALLCANCEL: add(IDSKIP, kXmbSkip); add(IDSKIPALL, kXmbSkipAll); add(IDCANCEL, kXmbCancel); break;
        case MB_IGNOREIGNOREALLCANCEL: add(IDIGNORE, kXmbIgnore); add(IDIGNOREALL, kXmbIgnoreAll); add(IDCANCEL, kXmbCancel); break;
        default: add(IDOK, kXmbOk); break;
        }
    }
    // Help and Report come after the answer buttons and count as places in the row, so the style's
    // default number can select them too.
    if (m_style & MB_HELP)
        add(IDXMBHELP, kXmbHelp);
    if (m_params.reportFunction)
        m_buttons.push_back(Button{IDXMBREPORT, m_reportCaption, CaptionWidth(dc, m_reportCaption, m_buttonWidth, extra)});
    // One-based here. A number beyond the row falls back to the first button; the row is not empty
    // at this point, since even an unknown set adds OK.
    m_defaultButton = int((m_style & MB_DEFMASK) >> 8) + 1;
    if (m_defaultButton > int(m_buttons.size()))
        m_defaultButton = 1;
    m_defaultId = m_buttons[size_t(m_defaultButton - 1)].id;
}

void CXDialogTemplate::AddItem(WORD classOrdinal, WORD id, DWORD style, RECT r, std::wstring text)
{
    // Items past the limit are dropped silently. The list owns the items, and the destructor
    // deletes them.
    if (int(m_items.size()) < kMaxItems)
        m_items.push_back(new CXDialogItem(classOrdinal, id, style, r, std::move(text)));
}

void CXDialogTemplate::Layout(HDC dc)
{
    const int screen = ::GetSystemMetrics(SM_CXSCREEN);
    const UINT iconType = m_style & MB_ICONMASK;
    // The message wraps at a share of the screen width: 1920 pixels give 640 narrow, 950 in the
    // newer look and 1040 otherwise, less the room for an icon.
    int maxWidth = m_narrow ? screen / 3 : m_vista ? screen / 2 - 10 : screen / 2 + 80;
    if (iconType)
        maxWidth -= ::GetSystemMetrics(SM_CXICON) + 16;
    maxWidth = std::max(maxWidth, 40);
    RECT text{0, 0, maxWidth, 0};
    ::DrawTextW(dc, m_message.c_str(), int(m_message.size()), &text,
                DT_CALCRECT | DT_WORDBREAK | DT_EXPANDTABS | DT_NOPREFIX);
    const int textWidth = int(text.right - text.left), textHeight = int(text.bottom - text.top);
    TEXTMETRICW tm{};
    ::GetTextMetricsW(dc, &tm);
    const bool severalLines = tm.tmHeight > 0 && textHeight > int(tm.tmHeight);

    // The rectangle is larger than the measured text so that the static control does not wrap it
    // again. Text of 200 by 16 gives 16, 16, 228, 45 in the older look.
    m_messageRect = RECT{16, m_vista ? 32 : 16, textWidth + 28, textHeight + (m_vista ? 61 : 29)};
    m_dialogWidth = textWidth + 28 + (m_vista ? 16 : 0);
    // DS_SETFONT is left out, so the template carries no font data. Adding it would also require
    // BuildTemplate to write the font after the title.
    m_dialogStyle = WS_POPUP | WS_VISIBLE | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_CENTER;
    if (m_style & MB_SYSTEMMODAL)
        m_dialogStyle |= DS_SYSMODAL;

    // The caller's icon, else the system's of the style's type.
    const HINSTANCE iconModule = m_params.iconModule ? m_params.iconModule : ::GetModuleHandleW(nullptr);
    if (m_params.iconId)
        m_icon = ::LoadIconW(iconModule, MAKEINTRESOURCEW(m_params.iconId & 0xFFFF));
    // The name is tried only when the id gave no icon, and the system icon only when both failed.
    if (!m_icon && m_params.iconName[0])
        m_icon = ::LoadIconW(iconModule, m_params.iconName);
    m_ownIcon = m_icon != nullptr;
    if (!m_icon && iconType) {
        LPCWSTR name = iconType == MB_ICONERROR      ? IDI_ERROR
                       : iconType == MB_ICONQUESTION ? IDI_QUESTION
                       : iconType == MB_ICONINFORMATION ? IDI_INFORMATION
                                                        : IDI_WARNING;
        m_icon = ::LoadIconW(nullptr, name);
    }
    int iconBottom = 0;
    if (m_icon) {
        m_iconWidth = ::GetSystemMetrics(SM_CXICON);
        m_iconHeight = ::GetSystemMetrics(SM_CYICON);
        const int margin = m_vista ? 24 : 8;
        ::OffsetRect(&m_messageRect, margin + m_iconWidth, 0);
        // Makes the box wide enough for icon and text: in the older look a 32 pixel icon and 200
        // pixels of text give 8 + 32 + 200 + 36 = 276.
        m_dialogWidth = margin + m_iconWidth + textWidth + 36 + (m_vista ? 16 : 0);
        const RECT icon{margin, margin, margin + m_iconWidth + 2, margin + m_iconHeight + 2};
        AddItem(kStaticClass, IDXMBICON, WS_CHILD | WS_VISIBLE | SS_ICON, icon, L"");
        iconBottom = int(icon.bottom);
        // Text of several lines starts level with the top of the icon, while a single line keeps
        // its lower place beside it.
        if (m_vista && severalLines)
            ::OffsetRect(&m_messageRect, 0, icon.top - m_messageRect.top);
    }
    // The message is drawn as it was measured: an "&" in it is a character.
    AddItem(kStaticClass, IDXMBMESSAGE, WS_CHILD | WS_VISIBLE | SS_LEFT | SS_NOPREFIX, m_messageRect, m_message);

    const int n = int(m_buttons.size());
    // Six pixels between neighbours: three buttons of 76 take 12 + 228 = 240.
    int rowWidth = 6 * (n - 1);
    for (const Button& b : m_buttons)
        rowWidth += b.width;
    // The row starts below whichever ends lower, text or icon. With the text ending at 45 and the
    // icon at 42, the row starts at 45 + 14 = 59.
    const int rowTop = std::max(int(m_messageRect.bottom), iconBottom) + (m_icon || m_backgroundBrush ? 14 : 5);
    const int rowBottom = rowTop + m_buttonHeight;
    const int checkWidth = m_checkBit ? m_captionWidths[m_checkCaption] + m_checkBoxHeight : 0;
    m_dialogHeight = rowBottom + 12;
    // A short message must not make the box narrower than its buttons; 16 pixels remain on either
    // side.
    m_dialogWidth = std::max(m_dialogWidth, rowWidth + 32);
    if (m_dialogWidth < checkWidth)
        m_dialogWidth = checkWidth + 16;

    // Right-justified rows end 16 pixels from the edge, others are centred: a 76 pixel row in a
    // 276 pixel box starts at 184 or at 100.
    int x = m_rightJustify ? m_dialogWidth - rowWidth - 16 : (m_dialogWidth - rowWidth) / 2;
    for (int i = 0; i < n; ++i) {
        const Button& b = m_buttons[size_t(i)];
        const bool isDefault = i + 1 == m_defaultButton;
        AddItem(kButtonClass, WORD(b.id),
                WS_CHILD | WS_VISIBLE | WS_TABSTOP | (isDefault ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON),
                RECT{x, rowTop, x + b.width, rowBottom}, b.caption);
        x += b.width + 6;
    }
    // The loop leaves x one gap past the last button, so the gap is taken off again.
    const int rowRight = x - 6;
    if (m_checkBit) {
        // The check box gets its own line under the buttons, and the height is set anew to end
        // below it.
        const RECT check{17, rowBottom + 12, 17 + checkWidth, rowBottom + 12 + m_checkBoxHeight};
        AddItem(kButtonClass, IDXMBCHECKBOX, WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX, check,
                m_captions[m_checkCaption]);
        m_dialogHeight = int(check.bottom) + 8;
        m_dialogWidth = std::max(m_dialogWidth, checkWidth + 17);
    }
    m_dialogWidth = std::max(m_dialogWidth, rowRight + 16);
    if (rowBottom >= m_dialogHeight)
        m_dialogHeight = rowBottom + 16;

    // A template without a font is scaled by the system font's base units, which is what
    // GetDialogBaseUnits returns. With 8 by 16, a button from 100 to 176 becomes 50 to 88. Edges
    // are converted rather than sizes, and integer division rounds them down.
    const LONG units = ::GetDialogBaseUnits();
    const int bx = std::max(1, int(LOWORD(units))), by = std::max(1, int(HIWORD(units)));
    for (CXDialogItem* item : m_items) {
        RECT& r = item->m_rect;
        r = RECT{r.left * 4 / bx, r.top * 8 / by, r.right * 4 / bx, r.bottom * 8 / by};
    }
    m_dialogWidth = m_dialogWidth * 4 / bx;
    m_dialogHeight = m_dialogHeight * 8 / by;
}

// The standard template: its head, no menu, the default class, the title; each item on a
// four-byte boundary with its class by ordinal. In a global block, which tells its size.
HGLOBAL CXDialogTemplate::BuildTemplate() const
{
    std::vector<uint8_t> bytes;
    // Writes the low byte first, the order the template has in memory on Windows.
    const auto word = [&](uint16_t v) {
        bytes.push_back(uint8_t(v));
        bytes.push_back(uint8_t(v >> 8));
    };
    const auto dword = [&](uint32_t v) {
        word(uint16_t(v));
        word(uint16_t(v >> 16));
    };
    const auto text = [&](const std::wstring& t) {
        for (char16_t c : hvn::win::WideToUtf16(t))
            word(uint16_t(c));
        word(0);
    };
    const auto align = [&] {
        while (bytes.size() % 4)
            bytes.push_back(0);
    };
    // The fields follow the order of DLGTEMPLATE and then DLGITEMTEMPLATE; the system reads them
    // by position, so none may be moved or left out.
    dword(m_dialogStyle);
    dword(0);
    // Must equal the number of items written below, since the system reads exactly that many.
    word(uint16_t(m_items.size()));
    // Position 0, 0 is provisional; OnInitDialog moves the box.
    word(0);
    word(0);
    // The fields are signed 16-bit numbers, so a larger size would turn negative.
    word(uint16_t(std::min(m_dialogWidth, 0x7FFF)));
    word(uint16_t(std::min(m_dialogHeight, 0x7FFF)));
    word(0); // no menu
    word(0); // the dialog class
    text(Limited(m_caption, kTitleChars));
    for (const CXDialogItem* item : m_items) {
        align();
        dword(item->m_style);
        dword(item->m_exStyle);
        word(uint16_t(item->m_rect.left));
        word(uint16_t(item->m_rect.top));
        word(uint16_t(item->m_rect.right - item->m_rect.left));
        word(uint16_t(item->m_rect.bottom - item->m_rect.top));
        word(item->m_id);
        // 0xFFFF announces that the class follows as an ordinal and not as a name.
        word(0xFFFF);
        word(item->m_class);
        text(item->m_text);
        word(0); // no creation data
    }
    HGLOBAL block = ::GlobalAlloc(GMEM_FIXED | GMEM_ZEROINIT, bytes.size() + 4);
    if (!block)
        return nullptr;
    // On success the block goes to the caller, who frees it; on failure it is freed here and null
    // is returned.
    if (void* p = ::GlobalLock(block)) {
        std::memcpy(p, bytes.data(), bytes.size());
        ::GlobalUnlock(block);
        return block;
    }
    ::GlobalFree(block);
    return nullptr;
}

int CXDialogTemplate::Display(HWND owner)
{
    HGLOBAL block = BuildTemplate();
    if (!block)
        return IDCANCEL;
    const auto* bytes = static_cast<const DLGTEMPLATE*>(::GlobalLock(block));
    // The dialog is modeless, so the loop can be chosen below. The pointer to this box reaches
    // Procedure with WM_INITDIALOG, which sets m_dialog before the call returns.
    m_dialog = bytes ? ::CreateDialogIndirectParamW(::GetModuleHandleW(nullptr), bytes, owner, Procedure,
                                                     reinterpret_cast<LPARAM>(this))
                     : nullptr;
    ::GlobalUnlock(block);
    ::GlobalFree(block);
    if (!m_dialog)
        return -1;

    hvn::win::Prompt question;
    question.kind = L"XMessageBox";
    question.text = m_message;
    question.caption = m_caption;
    question.type = m_style;
    question.icon = m_style & MB_ICONMASK;
    question.buttons = m_style & MB_TYPEMASK;
    question.owner = owner;
    question.subject = &m_params;
    // The filter holds a pointer to this box, so it has to be popped before Display returns. It
    // sees messages before the controls do.
    hvn::win::PushMessageFilter([this](MSG& msg) { return Filter(msg); });
    if (hvn::win::PeopleAnswer())
        RunOnScreen(owner);
    else
        RunHeadless(owner, question);
    hvn::win::PopMessageFilter();
    // Finish only sets a flag, so the window is destroyed here, after the loop has stopped using
    // it.
    if (::IsWindow(m_dialog))
        ::DestroyWindow(m_dialog);
    m_dialog = nullptr;
    // The loop can also stop without an answer, such as on a quit message or when the window was
    // destroyed; that counts as Cancel.
    if (!m_finished)
        m_result = IDCANCEL;
    question.answer = m_result;
    hvn::win::LogPrompt(question);
    return m_result;
}

void CXDialogTemplate::RunHeadless(HWND owner, const hvn::win::Prompt& question)
{
    hvn::win::RunModalLoop(
        owner, m_dialog, question, [this] { return m_finished || !::IsWindow(m_dialog); },
        [this](int answer) { Answer(answer); },
        [this, &question] {
            // The responder gets the default button's id as the suggested answer. Its reply goes
            // through the same command path as a click, with check box, lock and registry
            // included.
            Answer(hvn::win::Prompter::Respond(question, m_defaultId));
            hvn::win::PumpMessages();
            // An answer the box has no button for ends it as a closed dialog ends.
            if (!m_finished)
                Finish(IDCANCEL);
        });
}

void CXDialogTemplate::RunOnScreen(HWND owner)
{
    // Only an owner that was enabled is disabled and later enabled again. One that an outer modal
    // box had already disabled stays as it was.
    const bool disabled = owner && ::IsWindow(owner) && ::IsWindowEnabled(owner);
    if (disabled)
        ::EnableWindow(owner, FALSE);
    ::SetActiveWindow(m_dialog);
    // Waits when idle; a quit message ends the box and is posted again for the outer loop.
    hvn::win::RunPeopleLoop(m_dialog, [this] { return m_finished; });
    // The owner is enabled while the box still exists; otherwise destroying the active box could
    // hand activation to another program's window. The owner may have gone meanwhile, hence the
    // second test.
    if (disabled && ::IsWindow(owner)) {
        ::EnableWindow(owner, TRUE);
        ::SetActiveWindow(owner);
    }
}

bool CXDialogTemplate::Filter(MSG& msg)
{
    // Messages for other windows pass through untouched.
    if (!::IsWindow(m_dialog) || (msg.hwnd != m_dialog && !::IsChild(m_dialog, msg.hwnd)))
        return false;
    switch (msg.message) {
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
    case WM_NCLBUTTONDOWN:
    case WM_NCRBUTTONDOWN:
        // A click on a button goes to the button's window and not to the dialog's procedure, so
        // the countdown is stopped here. The message then continues on its way.
        StopTimeout();
        break;
    case WM_KEYDOWN:
        // Ctrl+C copies the whole box as text. The message comes from the member and the captions
        // from the windows, so a running countdown is copied with them.
        if (msg.wParam == 'C' && (::GetKeyState(VK_CONTROL) & 0x8000)) {
            std::vector<std::wstring> captions;
            for (HWND child = ::GetWindow(m_dialog, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT))
                if (IsClass(child, L"button"))
                    captions.push_back(WindowText(child, 199));
            const std::wstring text =
                XMessageBoxClipboardText(WindowText(m_dialog, 1000), m_message.substr(0, 4000), captions);
            CopyStringToClipboard(text.c_str());
            return true;
        }
        break;
    default: break;
    }
    // Gives Tab, Enter, Escape and the mnemonics their dialog meaning; true tells that the message
    // has been dealt with.
    return ::IsDialogMessageW(m_dialog, &msg) != FALSE;
}

void CXDialogTemplate::Answer(int answer)
{
    if (m_finished || !::IsWindow(m_dialog))
        return;
    // Ticked before the command is sent, because OnCommand reads the check box while it handles
    // the press.
    if (m_checkBit && (UINT(answer) & kXMessageBoxCheckBits))
        ::CheckDlgButton(m_dialog, IDXMBCHECKBOX, BST_CHECKED);
    // The low 16 bits name the button; the bits above can carry the check box flag.
    const int id = answer & 0xFFFF;
    HWND button = ::GetDlgItem(m_dialog, id);
    // A disabled button cannot be pressed by a script either. An id without a control is still
    // sent, and OnCommand decides whether it means anything.
    if (button && !::IsWindowEnabled(button))
        return;
    ::SendMessageW(m_dialog, WM_COMMAND, MAKEWPARAM(WORD(id), BN_CLICKED), reinterpret_cast<LPARAM>(button));
}

INT_PTR CXDialogTemplate::Procedure(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_INITDIALOG) {
        auto* self = reinterpret_cast<CXDialogTemplate*>(lParam);
        ::SetWindowLongPtrW(dialog, DWLP_USER, LONG_PTR(lParam));
        self->m_dialog = dialog;
        return self->OnInitDialog();
    }
    auto* self = reinterpret_cast<CXDialogTemplate*>(::GetWindowLongPtrW(dialog, DWLP_USER));
    if (!self)
        return FALSE;
    switch (message) {
    case WM_COMMAND: self->OnCommand(LOWORD(wParam), HIWORD(wParam)); return TRUE;
    case WM_TIMER: self->OnTimer(wParam); return TRUE;
    case WM_LBUTTONDOWN:
    case WM_NCLBUTTONDOWN: self->StopTimeout(); return FALSE;
    case WM_ERASEBKGND:
        if (self->OnEraseBackground(reinterpret_cast<HDC>(wParam))) {
            ::SetWindowLongPtrW(dialog, DWLP_MSGRESULT, TRUE);
            return TRUE;
        }
        return FALSE;
    // An exception to that rule: for the colour messages the brush is returned directly.
    case WM_CTLCOLORSTATIC: return self->OnStaticColour(reinterpret_cast<HDC>(wParam), reinterpret_cast<HWND>(lParam));
    case WM_CLOSE:
        // The close box is Cancel.
        self->OnCommand(IDCANCEL, BN_CLICKED);
        return TRUE;
    default: return FALSE;
    }
}

BOOL CXDialogTemplate::OnInitDialog()
{
    for (HWND child = ::GetWindow(m_dialog, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT))
        ::SendMessageW(child, WM_SETFONT, reinterpret_cast<WPARAM>(m_font), FALSE);
    // Holds the box for the disabled time. m_locked is needed as well, since Escape and Enter can
    // send commands without an enabled button.
    if (m_disabled) {
        EnableButtons(false);
        EnableClose(false);
        m_locked = true;
    }
    ::CheckDlgButton(m_dialog, IDXMBCHECKBOX, BST_UNCHECKED);
    ::SendMessageW(m_dialog, DM_SETDEFID, WPARAM(m_defaultId), 0);
    // A set such as Yes and No demands an answer, so the close box is greyed for good.
    if (!m_cancellable && !m_okOnly)
        EnableClose(false);
    if (m_icon)
        ::SendDlgItemMessageW(m_dialog, IDXMBICON, STM_SETICON, reinterpret_cast<WPARAM>(m_icon), 0);
    if (m_style & MB_TOPMOST)
        ::SetWindowPos(m_dialog, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    if (m_style & MB_SETFOREGROUND)
        ::SetForegroundWindow(m_dialog);
    RECT frame{};
    ::GetWindowRect(m_dialog, &frame);
    // Both 0, 0 and -1, -1 mean centred, so a box cannot be placed exactly in the screen's top
    // left corner.
    const bool centred = (m_params.x == 0 && m_params.y == 0) || (m_params.x == -1 && m_params.y == -1);
    if (!centred) {
        ::SetWindowPos(m_dialog, nullptr, m_params.x, m_params.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    } else {
        RECT area{0, 0, ::GetSystemMetrics(SM_CXSCREEN), ::GetSystemMetrics(SM_CYSCREEN)};
        if (HWND owner = ::GetWindow(m_dialog, GW_OWNER))
            ::GetWindowRect(owner, &area);
        const int w = int(frame.right - frame.left), h = int(frame.bottom - frame.top);
        // Centres over the owner, or over the screen without one: an owner from 100 to 900 and a
        // box 300 wide give 100 + (800 - 300) / 2 = 350. Negative results are raised to 0 below.
        const int x = int(area.left + (area.right - area.left - w) / 2);
        const int y = int(area.top + (area.bottom - area.top - h) / 2);
        ::SetWindowPos(m_dialog, nullptr, std::max(0, x), std::max(0, y), 0, 0,
                       SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    if (m_timeout)
        m_counting = ::SetTimer(m_dialog, kTimeoutTimer, 1000, nullptr) != 0;
    if (m_disabled)
        ::SetTimer(m_dialog, kDisabledTimer, 1000, nullptr);
    ::SetForegroundWindow(m_dialog);
    // A held box has its default button disabled; OnTimer sets the focus when the hold ends.
    if (HWND button = DefaultButton(); button && ::IsWindowEnabled(button))
        ::SetFocus(button);
    // FALSE keeps the focus set above; TRUE would let the dialog manager give it to the first
    // control that takes it.
    return FALSE;
}

void CXDialogTemplate::StopTimeout()
{
    // Can be called any number of times; only the first call during a countdown kills the timer
    // and restores the caption.
    if (!m_counting || !m_dialog)
        return;
    m_counting = false;
    ::KillTimer(m_dialog, kTimeoutTimer);
    ::SetWindowTextW(DefaultButton(), DefaultCaption().c_str());
}

std::wstring CXDialogTemplate::DefaultCaption() const
{
    for (const Button& b : m_buttons)
        if (b.id == m_defaultId)
            return b.caption;
    return {};
}

void CXDialogTemplate::EnableButtons(bool enable)
{
    for (HWND child = ::GetWindow(m_dialog, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT)) {
        const int id = ::GetDlgCtrlID(child);
        // The class test leaves out static controls whose id falls within the range.
        if (id >= 1 && id <= IDCUSTOM4 && IsClass(child, L"button"))
            ::EnableWindow(child, enable);
    }
}

void CXDialogTemplate::EnableClose(bool enable)
{
    // Greying the system menu's Close entry also disables the close box in the title bar.
    if (HMENU menu = ::GetSystemMenu(m_dialog, FALSE))
        ::EnableMenuItem(menu, SC_CLOSE, MF_BYCOMMAND | (enable ? MF_ENABLED : MF_GRAYED));
}

void CXDialogTemplate::Finish(int result)
{
    // Only records the answer and stops both timers. OnCommand and Answer check m_finished, so
    // later presses cannot replace it.
    m_result = result;
    m_finished = true;
    ::KillTimer(m_dialog, kTimeoutTimer);
    ::KillTimer(m_dialog, kDisabledTimer);
}

void CXDialogTemplate::OnCommand(WORD id, WORD code)
{
    if (m_finished)
        return;
    // Any command ends the countdown, even one that is refused below: whoever uses the box is no
    // longer hurried.
    StopTimeout();
    // 0 is a click and 1 an accelerator; other notifications are not answers.
    if (code != BN_CLICKED && code != 1)
        return;
    // While the buttons are held disabled nothing ends the box, Escape and Enter included.
    if (m_locked && id != IDXMBHELP && id != IDXMBREPORT)
        return;
    switch (id) {
    case IDCANCEL:
        // The check box is not asked: a cancelled box remembers nothing.
        if (m_cancellable)
            Finish(IDCANCEL);
        else if (m_okOnly)
            Finish(IDOK);
        return;
    case 8: // IDCLOSE
    case IDXMBCHECKBOX: return;
    case IDXMBHELP: {
        wchar_t path[1024] = {};
        ::GetModuleFileNameW(nullptr, path, 1024);
        std::wstring file = path;
        const size_t slash = file.find_last_of(L"\\/"), dot = file.rfind(L'.');
        // Only a dot after the last slash starts an extension: "C:\a.b\tool" keeps its name, while
        // "C:\a.b\tool.exe" loses ".exe".
        if (dot != std::wstring::npos && (slash == std::wstring::npos || dot > slash))
            file.resize(dot);
        file += L".hlp";
        ::HtmlHelpW(m_dialog, file.c_str(), m_params.helpContextId ? HH_HELP_CONTEXT : HH_DISPLAY_TOPIC,
                    m_params.helpContextId);
        return;
    }
    case IDXMBREPORT:
        // Hands the message to the caller's function and leaves the box open, as Help does.
        if (m_params.reportFunction)
            m_params.reportFunction(m_message.c_str(), m_params.reportData);
        return;
    default: break;
    }
    // Only the box's own buttons answer.
    bool known = false;
    for (const Button& b : m_buttons)
        known = known || b.id == id;
    if (!known)
        return;
    int result = id;
    if (m_checkBit && ::IsDlgButtonChecked(m_dialog, IDXMBCHECKBOX) == BST_CHECKED) {
        // The caller gets the id and the check box bit in one number and must separate them before
        // comparing ids. The same number is stored, so a remembered answer looks like a fresh one.
        result += int(m_checkBit);
        if (!m_moduleName.empty())
            Remember(m_params, DWORD(result));
    }
    Finish(result);
}

void CXDialogTemplate::OnTimer(UINT_PTR id)
{
    if (id == kTimeoutTimer) {
        if (!m_counting)
            return;
        // The number is shown before it is lowered: 3 shows 3, 2 and 1 on the first three ticks,
        // and the fourth tick ends the box.
        if (m_timeout > 0) {
            ::SetWindowTextW(DefaultButton(), (DefaultCaption() + L" = " + std::to_wstring(m_timeout)).c_str());
            --m_timeout;
            return;
        }
        m_counting = false;
        ::KillTimer(m_dialog, kTimeoutTimer);
        // Answers with the default button and marks the result as timed out. The check box bit is
        // added, but nothing is stored, since no one pressed a button.
        int result = m_defaultId;
        if (m_checkBit && ::IsDlgButtonChecked(m_dialog, IDXMBCHECKBOX) == BST_CHECKED)
            result += int(m_checkBit);
        Finish(int(UINT(result) | kXMessageBoxTimedOut));
        return;
    }
    if (id == kDisabledTimer) {
        if (m_disabled > 0) {
            ::SetWindowTextW(m_dialog, (m_caption + L" " + std::to_wstring(m_disabled)).c_str());
            --m_disabled;
            return;
        }
        ::KillTimer(m_dialog, kDisabledTimer);
        // The lock is lifted together with the buttons. The close box returns only for sets that
        // have a meaning for it, the same test as in OnInitDialog.
        m_locked = false;
        EnableButtons(true);
        if (m_cancellable || m_okOnly)
            EnableClose(true);
        ::SetWindowTextW(m_dialog, m_caption.c_str());
        ::InvalidateRect(m_dialog, nullptr, TRUE);
        if (HWND button = DefaultButton())
            ::SetFocus(button);
    }
}

bool CXDialogTemplate::OnEraseBackground(HDC dc)
{
    if (!m_backgroundBrush)
        return false;
    RECT client{};
    ::GetClientRect(m_dialog, &client);
    ::FillRect(dc, &client, ::GetSysColorBrush(COLOR_BTNFACE));
    RECT message{};
    ::GetWindowRect(::GetDlgItem(m_dialog, IDXMBMESSAGE), &message);
    ::MapWindowPoints(nullptr, m_dialog, reinterpret_cast<POINT*>(&message), 2);
    RECT band = client;
    band.bottom = message.bottom;
    ::FillRect(dc, &band, m_backgroundBrush);
    return true;
}

INT_PTR CXDialogTemplate::OnStaticColour(HDC dc, HWND control)
{
    // Check boxes ask for their colours with the same message; they keep the default ones.
    if (!IsClass(control, L"static"))
        return FALSE;
    const COLORREF text = m_params.textColour == COLORREF(-1) ? ::GetSysColor(COLOR_WINDOWTEXT) : m_params.textColour;
    const COLORREF back =
        m_params.backgroundColour == COLORREF(-1) ? ::GetSysColor(COLOR_WINDOW) : m_params.backgroundColour;
    ::SetTextColor(dc, text);
    ::SetBkColor(dc, back);
    // The brush still belongs to this box. The destructor deletes it, after Display has destroyed
    // the window that paints with it.
    if (m_backgroundBrush)
        return reinterpret_cast<INT_PTR>(m_backgroundBrush);
    return reinterpret_cast<INT_PTR>(::GetSysColorBrush(COLOR_BTNFACE));
}

} // namespace

int XMessageBox(HWND parent, LPCWSTR message, LPCWSTR caption, UINT style, XMessageBoxParams* params)
{
    // A stale handle is treated like none, and then the active window's last popup becomes the
    // owner, so the box lands above an open dialog.
    if (parent && !::IsWindow(parent))
        parent = nullptr;
    if (!parent) {
        if (HWND active = ::GetActiveWindow())
            parent = ::GetLastActivePopup(active);
    }
    // The window disabled while the box runs is the owner's top level.
    if (parent)
        parent = ::GetAncestor(parent, GA_ROOT);
    // A system-modal error is the system's own box.
    if ((style & MB_ICONMASK) == MB_ICONERROR && (style & MB_SYSTEMMODAL)) {
        HINSTANCE strings = params ? params->stringsModule : nullptr;
        const std::wstring text = TextOrId(strings, message), title = TextOrId(strings, caption);
        // This path ignores the custom buttons, check box and timers, and its answer is not
        // remembered.
        return ::MessageBoxW(parent, text.c_str(), caption ? title.c_str() : L"Error", style);
    }
    // Works on a copy, so the caller's structure keeps its values and null can stand for the
    // defaults.
    XMessageBoxParams copy;
    if (params)
        copy = *params;
    else
        InitMessageBoxParams(copy);
    // Looked up before anything is built or sounded, so a remembered question passes without a
    // trace on the screen.
    if (RemembersAnswers(style, &copy))
        if (const DWORD remembered = ReadRemembered(copy); remembered & kXMessageBoxCheckBits)
            return int(remembered);
    CXDialogTemplate box(message, caption, style, copy);
    // The icon bits of the style also select the system sound.
    if (!(style & MB_NOSOUND))
        ::MessageBeep(style & MB_ICONMASK);
    return box.Display(parent);
}

// True only for the first custom button. The second one, and a box that could not be shown, both
// give false. No module name or check box is set, so the question is asked on each call.
bool AskAssemblyConversion(const std::wstring& message)
{
    XMessageBoxParams params;
    InitMessageBoxParams(params);
    CopyText(params.customButtons, LoadResourceText(2164) + L"\n" + LoadResourceText(33821));
    CWnd* main = AfxGetMainWnd();
    return XMessageBox(main ? main->m_hWnd : nullptr, message.c_str(), LoadResourceText(57344).c_str(), MB_ICONWARNING,
                       &params) == IDCUSTOM1;
}
