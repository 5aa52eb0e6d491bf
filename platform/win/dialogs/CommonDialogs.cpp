/*
 * Answers the Win32 open, save, colour, font, print and page-setup calls by asking questions: each
 * packs the caller's structure into a Prompt, passes it to Ask with cancel as the default, and on
 * OK parses the answer's text back into the structure. File dialogs also run the caller's hook,
 * which can refuse the names and have the question asked again. Their answer may already have been
 * filled in during Ask, through ConfirmFileOnScreen. What passes between these steps is kept per
 * thread, so a dialog's controls must be set, and its options and error read, on the thread that
 * runs it.
 */
#include "platform/win/dialogs/CommonDialogs.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <cwchar>
#include <map>
#include <mutex>
#include <vector>

#include "platform/win/dialogs/DialogSupport.h"
#include "platform/win/dialogs/PrintDialogs.h"
#include "platform/win/gdi/GdiText.h"
#include "platform/win/window/Prompter.h"

namespace {

// What CommDlgExtendedError reports. A cancelled file dialog sets it to 0, which lets the caller
// tell a cancel from a failure.
thread_local DWORD t_lastError = 0;
// The options of the latest file answer parsed on this thread; they stay readable after the dialog
// has returned.
thread_local std::vector<hvn::win::FileDialogOption> t_options;
// Waits here until the next FileDialog call moves it into t_controls.
thread_local hvn::win::FileDialogControls t_nextControls;
thread_local hvn::win::FileDialogControls t_controls;

// The controls offered to one dialog's run; the next dialog starts without them.
class OfferedControls {
public:
    // The set in force is put aside and given back by the destructor, so a file dialog opened from
    // within another one does not lose the outer one's controls.
    OfferedControls() : m_previous(std::move(t_controls))
    {
        t_controls = std::move(t_nextControls);
        // A moved-from object has no promised content, so it is emptied by hand; otherwise
        // leftovers could reach the next dialog.
        t_nextControls = {};
    }
    ~OfferedControls() { t_controls = std::move(m_previous); }
    OfferedControls(const OfferedControls&) = delete;
    OfferedControls& operator=(const OfferedControls&) = delete;

private:
    hvn::win::FileDialogControls m_previous;
};

// Takes the "@<id>[=<value>]|" entries off the front of an answer.
void TakeOptions(std::wstring& answer)
{
    // Cleared even when the answer has no options, so that those of an earlier dialog are not
    // reported for this one.
    t_options.clear();
    // "@7=2|@9|C:\a.stl" yields option 7 with value 2, then option 9 without a value, and leaves
    // "C:\a.stl". An entry with no bar after it uses up the whole answer.
    while (answer.size() > 1 && answer[0] == L'@') {
        const size_t bar = answer.find(L'|');
        const std::wstring token = answer.substr(1, bar == std::wstring::npos ? std::wstring::npos : bar - 1);
        hvn::win::FileDialogOption option;
        option.id = static_cast<int>(std::wcstol(token.c_str(), nullptr, 10));
        const size_t eq = token.find(L'=');
        if (eq != std::wstring::npos) {
            option.hasValue = true;
            option.value = static_cast<int>(std::wcstol(token.c_str() + eq + 1, nullptr, 10));
        }
        t_options.push_back(option);
        answer = bar == std::wstring::npos ? std::wstring() : answer.substr(bar + 1);
    }
}

// Empty parts are kept and there is at least one part, even for empty text; ChooseFontW relies on
// this when it reads parts[0] unchecked. "Arial||Bold" gives three parts, the middle one empty.
std::vector<std::wstring> Split(const std::wstring& text)
{
    std::vector<std::wstring> parts;
    size_t start = 0;
    for (;;) {
        const size_t bar = text.find(L'|', start);
        parts.push_back(text.substr(start, bar == std::wstring::npos ? std::wstring::npos : bar - start));
        if (bar == std::wstring::npos)
            return parts;
        start = bar + 1;
    }
}

// The index just past the last separator of either kind: 5 for "C:\p\a.stl", 0 for a bare name.
// Callers take one off to get the folder's length, so they must handle 0 first.
size_t NameStart(const std::wstring& path)
{
    const size_t sep = path.find_last_of(L"\\/");
    return sep == std::wstring::npos ? 0 : sep + 1;
}

hvn::win::Prompt Question(const wchar_t* kind, HWND owner)
{
    hvn::win::Prompt question;
    question.kind = kind;
    question.owner = owner;
    return question;
}

// The filter is a run of null-ended strings closed by an empty one, so the loop stops at the first
// empty string. "STL\0*.stl\0\0" becomes two lines, "STL" and "*.stl", and the current file name
// follows them.
hvn::win::Prompt AskFile(OPENFILENAMEW* ofn, const wchar_t* kind)
{
    hvn::win::Prompt question = Question(kind, ofn->hwndOwner);
    question.subject = ofn;
    question.caption = ofn->lpstrTitle ? ofn->lpstrTitle : L"";
    // The filter's pairs and the current name show what was offered.
    if (ofn->lpstrFilter)
        for (const wchar_t* p = ofn->lpstrFilter; *p; p += std::wcslen(p) + 1)
            question.text += std::wstring(p) + L"\n";
    if (ofn->lpstrFile)
        question.text += ofn->lpstrFile;
    return hvn::win::Ask(question, IDCANCEL);
}

// What the dialog box of a hooked dialog shows while it runs.
struct DialogBoxState {
    // The answers to CDM_GETSPEC, CDM_GETFOLDERPATH and CDM_GETFILEPATH in turn, written by
    // ShowAnswer. A folder cut from a path has no separator at its end.
    std::wstring field;
    std::wstring folder;
    std::wstring path;
};

// Keyed by window because the boxes share one window procedure and a hook may open a further
// dialog while its own is running.
thread_local std::map<HWND, DialogBoxState> t_boxes;
// The window handed to the hook as its own; the hook reaches the dialog box as its parent. Null
// when no hooked dialog runs.
thread_local HWND t_hookWindow = nullptr;
// The hook's window is a dialog on the screen: a hook may refuse through its DWLP_MSGRESULT.
thread_local bool t_hookOnScreen = false;
// What the dialog call answers when the names were confirmed on the screen, else -1.
thread_local int t_confirmedOnScreen = -1;

// Returns the length with its ending null, also when the buffer is missing or too small and
// nothing is copied, so a caller can ask for the size first. "a.stl" returns 6 and needs room for
// 6; empty text returns 0.
LRESULT CopyAnswer(const std::wstring& text, WPARAM size, LPARAM buffer)
{
    if (text.empty())
        return 0;
    auto* out = reinterpret_cast<wchar_t*>(buffer);
    if (out && size > text.size()) {
        text.copy(out, text.size());
        out[text.size()] = 0;
    }
    return static_cast<LRESULT>(text.size() + 1);
}

LRESULT DialogBoxProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    // The box has no entry while CreateWindowExW is still running, nor once the destructor has
    // erased it; messages at those times get the default handling.
    auto it = t_boxes.find(hwnd);
    if (it != t_boxes.end()) {
        if (message == CDM_GETSPEC)
            return CopyAnswer(it->second.field, wParam, lParam);
        if (message == CDM_GETFOLDERPATH)
            return CopyAnswer(it->second.folder, wParam, lParam);
        if (message == CDM_GETFILEPATH)
            return CopyAnswer(it->second.path, wParam, lParam);
    }
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

// The hidden dialog box and the hook's window inside it, for the dialog's run.
class HookWindows {
public:
    explicit HookWindows(OPENFILENAMEW* ofn)
    {
        if (!(ofn->Flags & OFN_ENABLEHOOK) || !ofn->lpfnHook)
            return;
        // A class name can be registered only once per process, so the static keeps later dialogs
        // from trying again and taking the failure for a real one.
        static const bool registered = [] {
            WNDCLASSW wc{};
            wc.lpfnWndProc = &DialogBoxProc;
            wc.lpszClassName = L"HvnFileDialogBox";
            return RegisterClassW(&wc) != 0;
        }();
        if (!registered)
            return;
        m_box = CreateWindowExW(0, L"HvnFileDialogBox", L"", WS_POPUP, 0, 0, 400, 300, ofn->hwndOwner, nullptr,
                                nullptr, nullptr);
        if (!m_box)
            return;
        t_boxes[m_box] = DialogBoxState{};
        m_hook = CreateWindowExW(0, WC_STATICW, L"", WS_CHILD, 0, 0, 400, 300, m_box, nullptr, nullptr, nullptr);
        // Saved only after the box exists, which matches the destructor's early return: without a
        // box, t_hookWindow is neither changed nor put back.
        m_previous = t_hookWindow;
        t_hookWindow = m_hook;
    }
    ~HookWindows()
    {
        if (!m_box)
            return;
        // The outer dialog's hook window comes back before this one is destroyed, so t_hookWindow
        // is not left naming a dead window. Destroying the box takes its child, the hook window,
        // with it.
        t_hookWindow = m_previous;
        t_boxes.erase(m_box);
        DestroyWindow(m_box);
    }
    HookWindows(const HookWindows&) = delete;
    HookWindows& operator=(const HookWindows&) = delete;
    // Null when the dialog has no hook or its box could not be made; ShowAnswer then does nothing.
    DialogBoxState* State() { return m_box ? &t_boxes[m_box] : nullptr; }

private:
    HWND m_box = nullptr;
    HWND m_hook = nullptr;
    HWND m_previous = nullptr;
};

// The hook's answer: nonzero refuses (CDN_FILEOK keeps the dialog open).
UINT_PTR NotifyHook(OPENFILENAMEW* ofn, UINT code, std::wstring* file)
{
    if (!(ofn->Flags & OFN_ENABLEHOOK) || !ofn->lpfnHook)
        return 0;
    OFNOTIFYW notify{};
    notify.hdr.hwndFrom = t_hookWindow ? GetParent(t_hookWindow) : nullptr;
    notify.hdr.code = code;
    notify.lpOFN = ofn;
    // Points at the string's own characters, not a copy, so what a hook changes there is what
    // FillFile later copies to the caller.
    notify.pszFile = file ? file->data() : nullptr;
    if (!t_hookOnScreen)
        return ofn->lpfnHook(t_hookWindow, WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&notify));
    // Cleared first, or a refusal left from an earlier notification would count as the answer to
    // this one.
    SetWindowLongPtrW(t_hookWindow, DWLP_MSGRESULT, 0);
    const UINT_PTR answered = ofn->lpfnHook(t_hookWindow, WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&notify));
    // The hook may have destroyed its window during the call, so the window is checked before its
    // result is read.
    return answered || (IsWindow(t_hookWindow) && GetWindowLongPtrW(t_hookWindow, DWLP_MSGRESULT) != 0);
}

// The file-name field and folder the dialog shows for an answer.
void ShowAnswer(OPENFILENAMEW* ofn, bool save, const std::wstring& answer, DialogBoxState* box)
{
    if (!box)
        return;
    std::vector<std::wstring> names = Split(answer);
    names.erase(std::remove(names.begin(), names.end(), std::wstring()), names.end());
    const std::wstring initial = ofn->lpstrInitialDir ? ofn->lpstrInitialDir : L"";
    const std::wstring first = names.empty() ? std::wstring() : names[0];
    const size_t start = NameStart(save ? answer : first);
    // The separator is dropped: "C:\parts\a.stl" has its name at 9, so the folder is the first 8
    // characters, "C:\parts". A bare name falls back on the caller's initial folder.
    box->folder = start ? (save ? answer : first).substr(0, start - 1) : initial;
    if (save) {
        // A save dialog's field holds the one name typed, whatever it contains.
        box->field = answer.substr(start);
    } else if (names.size() > 1 && (ofn->Flags & OFN_ALLOWMULTISELECT)) {
        // Several names are shown quoted and without their folder, as "a.stl" "b.stl"; a single
        // one, below, keeps its whole path.
        box->field.clear();
        for (const std::wstring& n : names)
            box->field += (box->field.empty() ? L"\"" : L" \"") + n.substr(NameStart(n)) + L"\"";
    } else {
        box->field = first;
    }
    box->path = first;
}

// Fills the structure from the chosen names; false with the error set when it cannot, -1
// when the hook keeps the dialog open. `selectionTold`: the hook heard the selection while
// the dialog ran.
int FillFile(OPENFILENAMEW* ofn, const std::wstring& answer, bool save, bool selectionTold = false)
{
    std::vector<std::wstring> names = Split(answer);
    names.erase(std::remove(names.begin(), names.end(), std::wstring()), names.end());
    if (names.empty()) {
        t_lastError = FNERR_INVALIDFILENAME;
        return FALSE;
    }
    // Without OFN_ALLOWMULTISELECT, names after the first are ignored.
    const bool multi = names.size() > 1 && (ofn->Flags & OFN_ALLOWMULTISELECT);
    std::wstring block;
    if (multi) {
        // The folder, then each name, each ended by a null, and one null more.
        const std::wstring folder = names[0].substr(0, NameStart(names[0]) ? NameStart(names[0]) - 1 : 0);
        // "C:\p\a.stl|C:\p\b.stl" becomes "C:\p", "a.stl" and "b.stl", each null-ended, plus the
        // closing null. The folder is taken from the first name alone, so the names are expected
        // to share it.
        block = folder + L'\0';
        for (const std::wstring& n : names)
            block += n.substr(NameStart(n)) + L'\0';
        block += L'\0';
    } else {
        std::wstring path = names[0];
        // A save without an extension takes the default one.
        const size_t dot = path.find_last_of(L'.');
        // A dot before the name belongs to a folder: "C:\v1.2\cube" still gets its extension. The
        // test does not look at `save`, so open dialogs take the default one too.
        if (ofn->lpstrDefExt && *ofn->lpstrDefExt && (dot == std::wstring::npos || dot < NameStart(path)))
            path += std::wstring(L".") + ofn->lpstrDefExt;
        // The offsets, the extension flag and the title below are worked out from names[0], so it
        // must include the added extension.
        names[0] = path;
        block = path + L'\0';
    }
    // The block's size already counts its ending nulls, so an exact fit is allowed. The names are
    // copied before the hook is told, so that it finds them in lpstrFile.
    const bool fits = ofn->lpstrFile && block.size() <= ofn->nMaxFile;
    if (fits)
        std::copy(block.begin(), block.end(), ofn->lpstrFile);
    // Names chosen in an open dialog are a selection; a save dialog's name is typed.
    if (!save && !selectionTold)
        NotifyHook(ofn, CDN_SELCHANGE, nullptr);
    // Asked before the size is judged: a refusal returns -1 with no error, even when the buffer is
    // too small.
    if (NotifyHook(ofn, CDN_FILEOK, &block)) {
        t_lastError = 0;
        return -1;
    }
    if (!fits) {
        // The first two bytes of the buffer take the size needed, in characters.
        if (ofn->lpstrFile && ofn->nMaxFile >= 1) {
            const WORD need = static_cast<WORD>(std::min<size_t>(block.size(), 0xFFFF));
            std::memcpy(ofn->lpstrFile, &need, sizeof need);
        }
        t_lastError = FNERR_BUFFERTOOSMALL;
        return FALSE;
    }
    // Copied a second time because the hook was given the block itself and may have changed it.
    std::copy(block.begin(), block.end(), ofn->lpstrFile);
    const std::wstring& first = names[0];
    if (multi) {
        // The offset found in the full path also holds in the block, where the null after the
        // folder stands in the separator's place: 5 for "C:\p\a.stl" either way.
        ofn->nFileOffset = static_cast<WORD>(NameStart(first));
        ofn->nFileExtension = 0;
    } else {
        ofn->nFileOffset = static_cast<WORD>(NameStart(first));
        const size_t dot = first.find_last_of(L'.');
        // In "C:\p\a.stl" the dot is at 6, so the extension starts at 7.
        ofn->nFileExtension = static_cast<WORD>(dot == std::wstring::npos || dot < ofn->nFileOffset ? first.size() : dot + 1);
        const bool defaultExt = ofn->lpstrDefExt && dot != std::wstring::npos &&
                                std::wcscmp(first.c_str() + dot + 1, ofn->lpstrDefExt) != 0;
        ofn->Flags = defaultExt ? (ofn->Flags | OFN_EXTENSIONDIFFERENT) : (ofn->Flags & ~static_cast<DWORD>(OFN_EXTENSIONDIFFERENT));
    }
    if (ofn->lpstrFileTitle && ofn->nMaxFileTitle > 0) {
        const std::wstring title = first.substr(NameStart(first));
        // One place is kept for the ending null; a longer title is cut.
        const size_t n = std::min<size_t>(title.size(), ofn->nMaxFileTitle - 1);
        std::copy_n(title.data(), n, ofn->lpstrFileTitle);
        ofn->lpstrFileTitle[n] = 0;
    }
    if (ofn->nFilterIndex == 0 && ofn->lpstrFilter)
        ofn->nFilterIndex = 1;
    t_lastError = 0;
    return TRUE;
}

BOOL FileDialog(OPENFILENAMEW* ofn, const wchar_t* kind)
{
    // Made before the structure is checked, so a call refused there also uses up the waiting
    // controls and they do not turn up in a later dialog.
    OfferedControls offered;
    // 88 is the whole record as 32-bit callers size it; the layout in memory is ours either way.
    if (!ofn || (ofn->lStructSize != 88 && ofn->lStructSize < sizeof(OPENFILENAMEW) - 12)) {
        t_lastError = 0x0001; // CDERR_STRUCTSIZE
        return FALSE;
    }
    HookWindows windows(ofn);
    const bool save = std::wcscmp(kind, L"FileSave") == 0;
    // Runs again only after the hook has refused; every other outcome returns.
    for (;;) {
        t_confirmedOnScreen = -1;
        const hvn::win::Prompt asked = AskFile(ofn, kind);
        // Read and reset at once, so that the result of this question cannot be taken for that of
        // another.
        const int confirmed = t_confirmedOnScreen;
        t_confirmedOnScreen = -1;
        // A scripted filter index comes as "#<n>|" in front of the names, then the options.
        std::wstring answer = asked.answerText;
        if (answer.size() > 1 && answer[0] == L'#') {
            const size_t bar = answer.find(L'|');
            const DWORD before = ofn->nFilterIndex;
            // "#2|C:\a.stl" picks filter 2. A cancelled answer leaves the index alone, and the
            // hook hears of a type change only when the number differs.
            if (asked.answer == IDOK)
                ofn->nFilterIndex = static_cast<DWORD>(std::wcstoul(answer.c_str() + 1, nullptr, 10));
            answer = bar == std::wstring::npos ? std::wstring() : answer.substr(bar + 1);
            if (ofn->nFilterIndex != before)
                NotifyHook(ofn, CDN_TYPECHANGE, nullptr);
        }
        TakeOptions(answer);
        if (asked.answer != IDOK) {
            t_lastError = 0;
            return FALSE;
        }
        if (confirmed >= 0)
            return confirmed; // filled, and the hook told, while the dialog ran
        // Must come before FillFile, whose notifications may lead the hook to ask the box for
        // these texts.
        ShowAnswer(ofn, save, answer, windows.State());
        const int filled = FillFile(ofn, answer, save);
        // Kept open by the hook: the user types again (past a script, the default cancels).
        if (filled >= 0)
            return filled;
    }
}

} // namespace

namespace hvn::win::detail {
// For a dialog on the screen, whose names are checked while it is still open. A result of -1 means
// the hook refused; any other is left in t_confirmedOnScreen, and FileDialog returns it without
// telling the hook a second time.
int ConfirmFileOnScreen(OPENFILENAMEW* ofn, const std::wstring& answer, bool save, HWND hookWindow)
{
    std::wstring names = answer;
    TakeOptions(names);
    // Both hook settings are put back afterwards, because this runs inside Ask, while FileDialog's
    // own hook window is still in use.
    const HWND previous = t_hookWindow;
    const bool previousOnScreen = t_hookOnScreen;
    t_hookWindow = hookWindow;
    t_hookOnScreen = hookWindow != nullptr;
    const int filled = FillFile(ofn, names, save, true);
    t_hookWindow = previous;
    t_hookOnScreen = previousOnScreen;
    if (filled >= 0)
        t_confirmedOnScreen = filled;
    return filled;
}
} // namespace hvn::win::detail

namespace hvn::win {
std::vector<FileDialogOption> LastFileDialogOptions()
{
    return t_options;
}

// Replaces a set still waiting; `pressed` is kept along with the controls for that one dialog.
void SetNextFileDialogControls(std::vector<FileDialogControl> controls, std::function<void(int)> pressed)
{
    t_nextControls = FileDialogControls{std::move(controls), std::move(pressed)};
}

// A reference to the thread's own set, whose content changes when a file dialog starts or ends;
// copy it to keep it longer.
const FileDialogControls& CurrentFileDialogControls()
{
    return t_controls;
}
} // namespace hvn::win

extern "C" {

BOOL GetOpenFileNameW(OPENFILENAMEW* ofn)
{
    return FileDialog(ofn, L"FileOpen");
}

BOOL GetSaveFileNameW(OPENFILENAMEW* ofn)
{
    return FileDialog(ofn, L"FileSave");
}

DWORD CommDlgExtendedError()
{
    return t_lastError;
}

BOOL ChooseColorW(CHOOSECOLORW* cc)
{
    if (!cc)
        return FALSE;
    hvn::win::Prompt question = Question(L"Color", cc->hwndOwner);
    question.subject = cc;
    question.text = std::to_wstring(cc->rgbResult);
    const hvn::win::Prompt asked = hvn::win::Ask(question, IDCANCEL);
    if (asked.answer != IDOK)
        return FALSE;
    // An empty answer keeps the caller's colour. Base 0 accepts both "255" and "0xFF", which mean
    // pure red, as red is the lowest byte.
    if (!asked.answerText.empty())
        cc->rgbResult = static_cast<COLORREF>(std::wcstoul(asked.answerText.c_str(), nullptr, 0));
    return TRUE;
}

BOOL ChooseFontW(CHOOSEFONTW* cf)
{
    if (!cf || !cf->lpLogFont)
        return FALSE;
    hvn::win::Prompt question = Question(L"Font", cf->hwndOwner);
    question.subject = cf;
    question.text = cf->lpLogFont->lfFaceName;
    const hvn::win::Prompt asked = hvn::win::Ask(question, IDCANCEL);
    if (asked.answer != IDOK)
        return FALSE;
    // The parts are face, points, style and colour, as in "Arial|12|Bold|255". Parts missing from
    // the end leave their fields as they were.
    const std::vector<std::wstring> parts = Split(asked.answerText);
    if (!parts[0].empty()) {
        // lfFaceName holds 32 characters, the last kept for the null.
        const size_t n = std::min<size_t>(parts[0].size(), 31);
        std::copy_n(parts[0].data(), n, cf->lpLogFont->lfFaceName);
        cf->lpLogFont->lfFaceName[n] = 0;
    }
    if (parts.size() > 1) {
        // iPointSize is in tenths of a point. The height is negative to mean character height, and
        // the 36 rounds to the nearest pixel: 12 points give 120 and -16, 10 points give 100 and
        // -13.
        const int points = static_cast<int>(std::wcstol(parts[1].c_str(), nullptr, 10));
        cf->iPointSize = points * 10;
        // At 96 pixels per inch, as the screen's device context reports.
        cf->lpLogFont->lfHeight = -((points * 96 + 36) / 72);
    }
    // The style, when the answer names one ("Regular", "Italic", "Bold", "Bold Italic").
    if (parts.size() > 2 && !parts[2].empty()) {
        cf->lpLogFont->lfWeight = parts[2].find(L"Bold") != std::wstring::npos ? FW_BOLD : FW_NORMAL;
        cf->lpLogFont->lfItalic = parts[2].find(L"Italic") != std::wstring::npos ? 1 : 0;
    }
    // Only the dialog with effects offers a text colour.
    if (parts.size() > 3 && !parts[3].empty() && (cf->Flags & CF_EFFECTS))
        cf->rgbColors = static_cast<COLORREF>(std::wcstoul(parts[3].c_str(), nullptr, 0));
    return TRUE;
}


} // extern "C"

namespace {

// Frees a block the caller handed over when the dialog gives another back.
void Replace(HGLOBAL& slot, HGLOBAL block)
{
    // The comparison keeps a block from being freed just before it is stored back in its own slot.
    if (slot && slot != block)
        GlobalFree(slot);
    slot = block;
}

// Thousandths of an inch or hundredths of a millimetre per inch.
int UnitsPerInch(DWORD flags)
{
    return (flags & PSD_INTHOUSANDTHSOFINCHES) ? 1000 : 2540;
}

LONG ToUnits(LONG pixels, int dpi, int perInch)
{
    // 4960 pixels at 600 per inch are 8267 thousandths of an inch or 20997 hundredths of a
    // millimetre. The test avoids a division by zero.
    return dpi > 0 ? LONG(std::lround(double(pixels) * perInch / dpi)) : 0;
}

} // namespace

extern "C" {

BOOL PrintDlgW(PRINTDLGW* pd)
{
    t_lastError = 0;
    if (!pd)
        return FALSE;
    std::wstring device = hvn::win::DeviceOfDevNames(pd->hDevNames);
    // PD_RETURNDEFAULT asks nobody: the default printer is taken, or the call fails when there is
    // none.
    if (pd->Flags & PD_RETURNDEFAULT) {
        device = hvn::win::DefaultPrinterName();
        if (device.empty()) {
            t_lastError = PDERR_NODEFAULTPRN;
            return FALSE;
        }
    } else {
        const std::vector<std::wstring> names = hvn::win::PrinterNames();
        hvn::win::Prompt question = Question(L"Print", pd->hwndOwner);
        question.subject = pd;
        for (const std::wstring& name : names)
            question.text += name + L"\n";
        question.text += device;
        const hvn::win::Prompt asked = hvn::win::Ask(question, IDCANCEL);
        if (asked.answer != IDOK)
            return FALSE;
        if (!asked.answerText.empty())
            device = asked.answerText;
        // The name must match a listed printer exactly, whether it was answered or came from the
        // caller's own block.
        if (device.empty() || std::find(names.begin(), names.end(), device) == names.end()) {
            t_lastError = PDERR_PRINTERNOTFOUND;
            return FALSE;
        }
    }
    // The printer chosen keeps the orientation and paper of the mode it came with.
    short orientation = DMORIENT_PORTRAIT, paper = DMPAPER_A4;
    if (const auto* mode = pd->hDevMode ? static_cast<const DEVMODEW*>(GlobalLock(pd->hDevMode)) : nullptr) {
        if (mode->dmOrientation == DMORIENT_LANDSCAPE)
            orientation = DMORIENT_LANDSCAPE;
        if (mode->dmPaperSize > 0)
            paper = mode->dmPaperSize;
        GlobalUnlock(pd->hDevMode);
    }
    HGLOBAL names = hvn::win::CreateDevNames(L"winspool", device, L"");
    HGLOBAL mode = hvn::win::CreateDevMode(device, orientation, paper, DMCOLOR_COLOR);
    if (!names || !mode) {
        // Either handle may be null here; GlobalFree accepts that.
        GlobalFree(names);
        GlobalFree(mode);
        return FALSE;
    }
    // The device context is made before the caller's blocks are replaced, so a failure here leaves
    // those as they were and frees only the new ones.
    if (pd->Flags & PD_RETURNDC) {
        pd->hDC = hvn::win::CreatePrinterDCFromBlocks(names, mode);
        if (!pd->hDC) {
            GlobalFree(names);
            GlobalFree(mode);
            t_lastError = PDERR_PRINTERNOTFOUND;
            return FALSE;
        }
    }
    // From here the new blocks belong to the caller.
    Replace(pd->hDevNames, names);
    Replace(pd->hDevMode, mode);
    if (!pd->nCopies)
        pd->nCopies = 1;
    return TRUE;
}

BOOL PageSetupDlgW(PAGESETUPDLGW* psd)
{
    t_lastError = 0;
    if (!psd)
        return FALSE;
    // Opened only to measure the paper. The printer must be named in hDevNames, or the call fails
    // before asking anything.
    HDC printer = hvn::win::CreatePrinterDCFromBlocks(psd->hDevNames, psd->hDevMode);
    if (!printer) {
        t_lastError = PDERR_NODEFAULTPRN;
        return FALSE;
    }
    const int perInch = UnitsPerInch(psd->Flags);
    const int dx = GetDeviceCaps(printer, LOGPIXELSX), dy = GetDeviceCaps(printer, LOGPIXELSY);
    const POINT paper{ToUnits(GetDeviceCaps(printer, PHYSICALWIDTH), dx, perInch),
                      ToUnits(GetDeviceCaps(printer, PHYSICALHEIGHT), dy, perInch)};
    DeleteDC(printer);
    RECT margins = (psd->Flags & PSD_MARGINS) ? psd->rtMargin : RECT{0, 0, 0, 0};
    hvn::win::Prompt question = Question(L"PageSetup", psd->hwndOwner);
    question.subject = psd;
    question.text = std::to_wstring(margins.left) + L" " + std::to_wstring(margins.top) + L" " +
                    std::to_wstring(margins.right) + L" " + std::to_wstring(margins.bottom);
    const hvn::win::Prompt asked = hvn::win::Ask(question, IDCANCEL);
    if (asked.answer != IDOK)
        return FALSE;
    if (!asked.answerText.empty()) {
        long l = 0, t = 0, r = 0, b = 0;
        // The four margins are taken together or not at all, and each pair must leave some paper
        // between them. On paper 8267 wide, 4200 left and right make 8400, so the earlier margins
        // stay.
        if (std::swscanf(asked.answerText.c_str(), L"%ld %ld %ld %ld", &l, &t, &r, &b) == 4 && l >= 0 && t >= 0 &&
            r >= 0 && b >= 0 && l + r < paper.x && t + b < paper.y)
            margins = RECT{LONG(l), LONG(t), LONG(r), LONG(b)};
    }
    // Applied whether or not the answer changed the margins, so those the caller passed in are
    // raised to the minimum too.
    if (psd->Flags & PSD_MINMARGINS) {
        margins.left = std::max(margins.left, psd->rtMinMargin.left);
        margins.top = std::max(margins.top, psd->rtMinMargin.top);
        margins.right = std::max(margins.right, psd->rtMinMargin.right);
        margins.bottom = std::max(margins.bottom, psd->rtMinMargin.bottom);
    }
    psd->rtMargin = margins;
    psd->ptPaperSize = paper;
    return TRUE;
}

} // extern "C"

namespace hvn::win {

std::wstring DeviceOfDevNames(HGLOBAL names)
{
    if (!names)
        return {};
    const auto* block = static_cast<const DEVNAMES*>(GlobalLock(names));
    if (!block)
        return {};
    // The name is copied into a string while the block is locked; the pointer must not be used
    // after the unlock.
    const std::wstring device = DevNamesString(block, GlobalSize(names), block->wDeviceOffset);
    GlobalUnlock(names);
    return device;
}

HDC CreatePrinterDCFromBlocks(HGLOBAL names, HGLOBAL mode)
{
    const std::wstring device = DeviceOfDevNames(names);
    if (device.empty())
        return nullptr;
    // The mode is optional: a null one makes CreateDCW use the device's defaults. The block stays
    // locked until that call is done reading it, and whoever receives the context must delete it.
    const auto* devMode = mode ? static_cast<const DEVMODEW*>(GlobalLock(mode)) : nullptr;
    HDC dc = CreateDCW(nullptr, device.c_str(), nullptr, devMode);
    if (devMode)
        GlobalUnlock(mode);
    return dc;
}

} // namespace hvn::win
