/*
 * Turns dialog templates into windows with their controls, runs them, and gives them their
 * keyboard behaviour. A template is parsed into a plain description, from which creation makes a
 * hidden window, its controls and the WM_INITDIALOG call; the window is shown last. From then on
 * messages reach the dialog procedure through DefDlgProcW, which adds the defaults. Ending a
 * dialog only marks its state: the modal loops poll that mark, and their callers destroy the
 * window afterwards. The state of each dialog lies in one map under one mutex, keyed by window,
 * and goes with WM_NCDESTROY.
 */
#include "platform/win/dialogs/Dialog.h"
#include "platform/win/dialogs/DialogSupport.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cwctype>
#include <map>
#include <mutex>

#include "platform/win/Errors.h"
#include "platform/win/system/GlobalMemory.h"
#include "platform/win/window/Input.h"
#include "platform/win/controls/ControlPaint.h"
#include "platform/win/controls/Menu.h"
#include "platform/win/modules/Module.h"
#include "platform/win/window/Prompter.h"
#include "platform/win/gdi/GdiText.h"
#include "platform/win/gdi/RasterDC.h"
#include "platform/win/modules/Resource.h"
#include "platform/win/system/SystemFacts.h"
#include "platform/win/modules/TemplateReader.h"

namespace hvn::win::detail {
// KnownTemplateSize turns to this when GlobalSize gives 0 for the pointer.
std::size_t ResourceSizeOf(const void* data);
}

namespace {

// What is kept for a dialog beyond its window. A window without an entry is read as these
// defaults, so MapDialogRect turns 4 units across into 8 pixels and 8 units down into 16.
struct DialogState {
    // Set by EndDialog and not cleared again while the entry lives; the modal loops wait for it.
    bool ended = false;
    INT_PTR result = 0;
    // The font last given with WM_SETFONT, which may belong to someone else; only ownFont is
    // deleted here.
    HFONT font = nullptr;
    HFONT ownFont = nullptr; // made from the template, deleted with the dialog
    int baseX = 8;
    int baseY = 16;
    // The child that gets the focus back on WM_SETFOCUS. It may have been destroyed since, so it
    // is checked with IsWindow before use.
    HWND lastFocus = nullptr;
    // The id set with DM_SETDEFID; 0 means none was set, and DM_GETDEFID then looks for a child
    // that reports itself as the default button.
    WORD defId = 0;
};

// Guards States(). The mutex is not recursive, and handlers such as WM_SETFONT take it themselves,
// so no message may be sent to a dialog while it is held.
std::mutex& Lock()
{
    static std::mutex lock;
    return lock;
}

// Allocated once and not freed, so the map does not go away with the static objects at exit while
// dialogs may still be torn down.
std::map<HWND, DialogState>& States()
{
    static auto* states = new std::map<HWND, DialogState>;
    return *states;
}

// Gives a copy, so the caller can send messages without holding the lock. Looking up an unknown
// window adds no entry.
DialogState StateOf(HWND dialog)
{
    std::lock_guard<std::mutex> guard(Lock());
    auto it = States().find(dialog);
    return it == States().end() ? DialogState{} : it->second;
}

// Changes a dialog's state under the lock, making the entry when there is none. `change` should
// touch nothing but the state: calling StateOf, Update or SendMessageW in it could take the same
// mutex twice.
template <class F>
void Update(HWND dialog, F change)
{
    std::lock_guard<std::mutex> guard(Lock());
    change(States()[dialog]);
}

// The predefined window classes a template can name by number instead of text. For other numbers
// the result is null: the parser refuses an item with one, but leaves the dialog's own class
// empty.
const wchar_t* OrdinalClass(WORD atom)
{
    switch (atom) {
    case 0x0080:
        return WC_BUTTONW;
    case 0x0081:
        return WC_EDITW;
    case 0x0082:
        return WC_STATICW;
    case 0x0083:
        return WC_LISTBOXW;
    case 0x0084:
        return L"ScrollBar";
    case 0x0085:
        return WC_COMBOBOXW;
    default:
        return nullptr;
    }
}

// The font a template names, in points at the screen's resolution (the value 0x7FFF asks
// for the message font, 8 points here).
HFONT TemplateFont(const hvn::win::DialogTemplateInfo& t)
{
    LOGFONTW f{};
    // A size of 0 is taken like 0x7FFF, so the height below is not 0.
    const int points = t.pointSize == 0x7FFF || t.pointSize == 0 ? 8 : t.pointSize;
    // The negative height asks for the size of the characters without the internal leading. With 8
    // points at 96 dpi, 8 * 96 / 72 is 10.67, rounded to 11, so lfHeight is -11.
    f.lfHeight = -MulDiv(points, hvn::win::ScreenDpi(), 72);
    f.lfWeight = t.weight ? t.weight : FW_NORMAL;
    f.lfItalic = t.italic ? 1 : 0;
    f.lfCharSet = DEFAULT_CHARSET;
    // lfFaceName holds 32 characters. Cutting at 31 leaves the last one zero from the initialiser,
    // so the name stays terminated.
    const std::wstring face = t.faceName.substr(0, 31);
    std::copy(face.begin(), face.end(), f.lfFaceName);
    return CreateFontIndirectW(&f);
}

// The base units of a font as the dialog manager measures them: half the average width of
// the Latin letters (rounded) and the height of a line.
bool FontBaseUnits(HFONT font, int& x, int& y)
{
    HDC dc = GetDC(nullptr);
    if (!dc)
        return false;
    // The previous font goes back into the DC before the release, since the caller may delete the
    // measured font right after.
    HGDIOBJ old = SelectObject(dc, font);
    static const wchar_t letters[] = L"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
    SIZE size{0, 0};
    TEXTMETRICW tm{};
    const bool ok = GetTextExtentPoint32W(dc, letters, 52, &size) && GetTextMetricsW(dc, &tm);
    SelectObject(dc, old);
    ReleaseDC(nullptr, dc);
    if (!ok || size.cx <= 0 || tm.tmHeight <= 0)
        return false;
    // The text has 52 letters, so a 26th of its width is twice the average. A width of 312 gives
    // 12, and (12 + 1) / 2 is 6.
    x = (size.cx / 26 + 1) / 2;
    y = tm.tmHeight;
    return x > 0;
}

// Returns false in every case, so a parse step can leave with one statement; `error` may be null
// when the caller wants no reason.
bool Fail(std::string* error, const char* why)
{
    if (error)
        *error = why;
    return false;
}

// Reads a menu or class field and drops the flag that tells number from text. The callers go by
// the ordinal instead, and 0 counts as none.
bool ReadName(hvn::win::TemplateReader& r, std::wstring& text, WORD& ordinal)
{
    bool isOrdinal = false;
    return r.NameOrOrdinal(text, ordinal, isOrdinal);
}

// The window procedure of the dialog class; the program's own procedure is called from
// DefDlgProcW.
LRESULT CALLBACK_Dialog(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    return DefDlgProcW(hwnd, message, wParam, lParam);
}

// Registers the class once for the process. Threads that arrive together wait until the first has
// finished, so each may create a dialog straight after the call.
void RegisterDialogClass()
{
    static std::once_flag once;
    std::call_once(once, [] {
        WNDCLASSW wc{};
        wc.style = CS_DBLCLKS | CS_SAVEBITS | CS_GLOBALCLASS;
        wc.lpfnWndProc = CALLBACK_Dialog;
        // The extra bytes of each window hold the DWLP_ values, among them the dialog procedure
        // and its message result.
        wc.cbWndExtra = 32;
        // A class takes a system colour as its index plus one, so that index 0 differs from no
        // brush at all.
        wc.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<uintptr_t>(15 + 1)); // COLOR_BTNFACE
        wc.lpszClassName = WC_DIALOG;
        RegisterClassW(&wc);
    });
}

// Looks at the control's own style bits only, so a visible control in a hidden parent still
// passes.
bool IsTabStop(HWND w)
{
    const LONG style = GetWindowLongW(w, GWL_STYLE);
    return (style & WS_TABSTOP) && (style & WS_VISIBLE) && !(style & WS_DISABLED);
}

// The direct children in z-order. They are collected before any message is sent to them, so a
// handler that adds or removes children does not upset the walk.
std::vector<HWND> Controls(HWND dialog)
{
    std::vector<HWND> out;
    for (HWND c = GetWindow(dialog, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT))
        out.push_back(c);
    return out;
}

// One stop of the keyboard's walk through a dialog. A shown, enabled child that is a control
// parent (WS_EX_CONTROLPARENT: a child dialog meant as part of this one) is no stop itself:
// its own controls follow it in its place, so Tab and the arrows go through them too. It
// stays in the walk, marked, so a search can start from it when it holds the focus itself.
struct Stop {
    HWND window;
    bool container;
};

// Lists the children in z-order, each container followed at once by its own children. A dialog
// with A, a container P holding B and C, and then D gives A, P, B, C, D.
void AddStops(HWND parent, std::vector<Stop>& out, int depth)
{
    for (HWND c = GetWindow(parent, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
        const LONG style = GetWindowLongW(c, GWL_STYLE);
        // A control parent that is hidden, disabled, without children or nested 16 levels deep
        // counts as an ordinary stop and is not entered. The depth limit bounds the recursion.
        const bool container = depth < 16 && (GetWindowLongW(c, GWL_EXSTYLE) & WS_EX_CONTROLPARENT) &&
                               (style & WS_VISIBLE) && !(style & WS_DISABLED) && GetWindow(c, GW_CHILD);
        out.push_back(Stop{c, container});
        if (container)
            AddStops(c, out, depth + 1);
    }
}

std::vector<Stop> KeyboardStops(HWND dialog)
{
    std::vector<Stop> out;
    AddStops(dialog, out, 0);
    return out;
}

// The place in `stops` of the window that holds `w`, or stops.size() when none does.
size_t StopHolding(HWND dialog, const std::vector<Stop>& stops, HWND w)
{
    // Climbs from the window towards the dialog, so an edit field inside a combo box resolves to
    // the combo box. The dialog itself, null and windows outside it give stops.size().
    for (; w && w != dialog; w = GetParent(w)) {
        auto at = std::find_if(stops.begin(), stops.end(), [w](const Stop& s) { return s.window == w; });
        if (at != stops.end())
            return static_cast<size_t>(at - stops.begin());
    }
    return stops.size();
}

// The controls, without the control parents that only hold them.
std::vector<HWND> KeyboardControls(const std::vector<Stop>& stops)
{
    std::vector<HWND> out;
    for (const Stop& s : stops)
        if (!s.container)
            out.push_back(s.window);
    return out;
}

// Moves the focus as Tab does: a control that supports EM_SETSEL gets its whole text selected, so
// typing replaces it. Null is ignored, so a search result can be passed on unchecked.
void FocusControl(HWND control)
{
    if (!control)
        return;
    SetFocus(control);
    if (SendMessageW(control, WM_GETDLGCODE, 0, 0) & DLGC_HASSETSEL)
        SendMessageW(control, EM_SETSEL, 0, -1);
}

// Asks by message, so the dialog procedure can name the button itself. Null when there is no
// default id or no child has it.
HWND DefaultButton(HWND dialog)
{
    const LRESULT def = SendMessageW(dialog, DM_GETDEFID, 0, 0);
    if (HIWORD(def) == DC_HASDEFID)
        return GetDlgItem(dialog, LOWORD(def));
    return nullptr;
}

// Presses button `id` the way a click does: WM_COMMAND with BN_CLICKED to the dialog.
void PressButton(HWND dialog, int id)
{
    HWND button = GetDlgItem(dialog, id);
    // Only a disabled button stops the command. An id without a control is still sent, with a null
    // handle, which is how Escape works in a dialog that has no Cancel button.
    if (button && !IsWindowEnabled(button))
        return;
    SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(id), BN_CLICKED), reinterpret_cast<LPARAM>(button));
}

// The control a mnemonic names acts as a click on it does: a push button is pressed, a check
// box or radio button is focused and clicked, a label or group box hands the focus to the
// next control that takes it. The search starts after the focus, so repeated letters step
// through the controls that share one.
bool ActOnMnemonic(HWND dialog, wchar_t letter)
{
    // The typed letter is lowered before the comparison, so Alt+F and Alt+Shift+F find the same
    // control.
    const wchar_t wanted = static_cast<wchar_t>(std::towlower(static_cast<wint_t>(letter)));
    const std::vector<Stop> stops = KeyboardStops(dialog);
    const std::vector<HWND> all = KeyboardControls(stops);
    if (all.empty())
        return false;
    const size_t held = StopHolding(dialog, stops, GetFocus());
    // When a container itself has the focus it is not among `all`, so the search starts at the
    // first control, as it does with no focus in the dialog.
    const auto at = held < stops.size() ? std::find(all.begin(), all.end(), stops[held].window) : all.end();
    const size_t start = at == all.end() ? 0 : static_cast<size_t>(at - all.begin()) + 1;
    // Goes round once, with the focused control last. With five controls and the focus on index 1
    // the order is 2, 3, 4, 0, 1, so a letter only the focused control has still finds it.
    for (size_t k = 0; k < all.size(); ++k) {
        HWND c = all[(start + k) % all.size()];
        const LONG style = GetWindowLongW(c, GWL_STYLE);
        if (!(style & WS_VISIBLE) || (style & WS_DISABLED))
            continue;
        const LRESULT dlgCode = SendMessageW(c, WM_GETDLGCODE, 0, 0);
        if (dlgCode & DLGC_STATIC) {
            // Group boxes and text labels name what follows them; pictures and frames do not.
            wchar_t cls[16] = {0};
            GetClassNameW(c, cls, 16);
            // A group box is of the button class but answers DLGC_STATIC, so the class name tells
            // it from a static control, whose type bits mean something else.
            const bool button = std::wstring(cls) == WC_BUTTONW;
            const DWORD type = static_cast<DWORD>(style) & SS_TYPEMASK;
            const bool label = type == SS_LEFT || type == SS_CENTER || type == SS_RIGHT || type == SS_SIMPLE ||
                               type == SS_LEFTNOWORDWRAP;
            if (!button && (!label || (style & SS_NOPREFIX)))
                continue;
        }
        wchar_t text[256] = {0};
        GetWindowTextW(c, text, 256);
        if (hvn::win::detail::MnemonicOf(text) != wanted)
            continue;
        if (dlgCode & DLGC_STATIC) {
            // A label: the next control that takes the focus.
            HWND next = GetNextDlgTabItem(dialog, c, FALSE);
            // GetNextDlgTabItem answers the label itself when nothing else can take the focus;
            // then the focus stays, but the letter still counts as used.
            if (next && next != c)
                FocusControl(next);
            return true;
        }
        // Pressing a push button by its letter leaves the focus where it was, unlike the check
        // boxes and radio buttons below.
        if (dlgCode & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON)) {
            PressButton(dialog, GetDlgCtrlID(c));
            return true;
        }
        if (dlgCode & DLGC_BUTTON) {
            SetFocus(c);
            SendMessageW(c, BM_CLICK, 0, 0);
            return true;
        }
        // What is left are controls such as edit fields and lists that carry a mnemonic in their
        // own text; they just get the focus.
        FocusControl(c);
        return true;
    }
    return false;
}

} // namespace

namespace hvn::win::detail {
// Lets code outside this file have the class registered before it creates a dialog window by other
// means.
void EnsureDialogClass()
{
    RegisterDialogClass();
}
} // namespace hvn::win::detail

namespace hvn::win {

// Reads the head, the optional font and then the items, in the order they lie in the bytes, and
// stops at the first read that fails. `out` is reset first and may be partly filled when the
// result is false.
bool ParseDialogTemplate(const void* bytes, std::size_t size, DialogTemplateInfo& out, std::string* error)
{
    out = DialogTemplateInfo{};
    TemplateReader r(bytes, size);
    WORD version = 0, signature = 0;
    if (!r.Word(version) || !r.Word(signature))
        return Fail(error, "template shorter than its head");
    WORD count = 0;
    // An extended template begins with these two words. A classic one begins with its style, so
    // the same four bytes are then the two halves of the style.
    if (version == 1 && signature == 0xFFFF) {
        out.extended = true;
        if (!r.Dword(out.helpId) || !r.Dword(out.exStyle) || !r.Dword(out.style) || !r.Word(count) ||
            !r.Short(out.x) || !r.Short(out.y) || !r.Short(out.cx) || !r.Short(out.cy))
            return Fail(error, "template shorter than its head");
    } else {
        // The classic head is read again from the start, because the words above already took the
        // style. Its style comes before the extended style; in the extended form it is the other
        // way round.
        TemplateReader head(bytes, size);
        if (!head.Dword(out.style) || !head.Dword(out.exStyle) || !head.Word(count) || !head.Short(out.x) ||
            !head.Short(out.y) || !head.Short(out.cx) || !head.Short(out.cy))
            return Fail(error, "template shorter than its head");
        r = head;
    }
    WORD classOrdinal = 0;
    if (!ReadName(r, out.menu, out.menuOrdinal) || !ReadName(r, out.className, classOrdinal) || !r.String(out.title))
        return Fail(error, "template names run past its end");
    // An unknown class number gives an empty name, which creation takes as the standard dialog
    // class.
    if (classOrdinal)
        out.className = OrdinalClass(classOrdinal) ? OrdinalClass(classOrdinal) : L"";
    if (out.style & DS_SETFONT) {
        if (!r.Word(out.pointSize))
            return Fail(error, "font runs past the end");
        if (out.extended) {
            BYTE italicCharset[2] = {0, 0};
            WORD both = 0;
            if (!r.Word(out.weight) || !r.Word(both))
                return Fail(error, "font runs past the end");
            // The low byte is the italic flag and the high byte the character set: 0x0100 means
            // upright with character set 1. Only the italic flag is kept.
            italicCharset[0] = LOBYTE(both);
            out.italic = italicCharset[0] != 0;
        }
        if (!r.String(out.faceName))
            return Fail(error, "font runs past the end");
    }
    // Every item takes at least its fixed head: a count the bytes cannot hold is refused
    // before anything is allocated.
    const size_t itemHead = out.extended ? 24 : 18;
    // The size of the fixed head is 12 bytes of DWORDs, 8 of coordinates and a 4-byte id in the
    // extended form, or 8, 8 and 2 in the classic one. Ten extended items need 240 bytes and are
    // refused below 210; the 3 bytes of slack per item keep this a rough check, and the reads in
    // the loop find the exact end.
    if (static_cast<size_t>(count) * itemHead > r.Left() + 3 * static_cast<size_t>(count))
        return Fail(error, "item count larger than the template");
    out.items.reserve(count);
    for (WORD i = 0; i < count; ++i) {
        DialogItem item;
        // Each item starts on a multiple of four, whatever the length of the texts before it.
        if (!r.Align(4))
            return Fail(error, "item runs past the end");
        if (out.extended) {
            if (!r.Dword(item.helpId) || !r.Dword(item.exStyle) || !r.Dword(item.style) || !r.Short(item.x) ||
                !r.Short(item.y) || !r.Short(item.cx) || !r.Short(item.cy) || !r.Dword(item.id))
                return Fail(error, "item runs past the end");
        } else {
            WORD id = 0;
            if (!r.Dword(item.style) || !r.Dword(item.exStyle) || !r.Short(item.x) || !r.Short(item.y) ||
                !r.Short(item.cx) || !r.Short(item.cy) || !r.Word(id))
                return Fail(error, "item runs past the end");
            item.id = id;
        }
        WORD ordinal = 0;
        bool isOrdinal = false;
        if (!r.NameOrOrdinal(item.className, ordinal, isOrdinal))
            return Fail(error, "item class runs past the end");
        // Unlike the dialog's own class, an item's class has no fallback: without a known name
        // there is nothing to create.
        if (isOrdinal) {
            const wchar_t* name = OrdinalClass(ordinal);
            if (!name)
                return Fail(error, "unknown item class ordinal");
            item.className = name;
        }
        if (!r.NameOrOrdinal(item.text, item.textOrdinal, item.hasTextOrdinal))
            return Fail(error, "item text runs past the end");
        WORD extra = 0;
        if (!r.Word(extra))
            return Fail(error, "item data runs past the end");
        if (extra) {
            // The creation data's size counts its own WORD in the classic form.
            const size_t bytesOfData = out.extended ? extra : (extra >= 2 ? extra - 2u : 0u);
            // A classic size of 6 means 4 bytes of data, and 0 or 1 means none; an extended size
            // of 6 means 6 bytes.
            if (bytesOfData > r.Left())
                return Fail(error, "item data runs past the end");
            // The data is copied, so the description does not depend on the template's memory.
            item.creationData.assign(r.Here(), r.Here() + bytesOfData);
            r.Skip(bytesOfData);
        }
        out.items.push_back(std::move(item));
    }
    return true;
}

// Gives the size of the memory a template lies in: a global block first, then a resource. 0 means
// the size is not known, and the caller has to choose a limit.
std::size_t KnownTemplateSize(const void* bytes)
{
    if (!bytes)
        return 0;
    if (const SIZE_T global = GlobalSize(const_cast<void*>(bytes)))
        return global;
    return detail::ResourceSizeOf(bytes);
}

// With a state entry, `*result` is written even when the dialog has not ended. Without one it is
// left alone and the answer is whether the window is gone, so callers set the result to IDCANCEL
// beforehand.
bool DialogEnded(HWND dialog, INT_PTR* result)
{
    std::lock_guard<std::mutex> guard(Lock());
    auto it = States().find(dialog);
    if (it == States().end())
        return !IsWindow(dialog);
    if (result)
        *result = it->second.result;
    return it->second.ended;
}

} // namespace hvn::win

namespace hvn::win::detail {

// Writes the head of a classic template: style, extended style, item count, position, size, menu,
// class, title and font. DS_SETFONT is forced because the parser reads a point size and face only
// with it.
TemplateBuilder::TemplateBuilder(DWORD style, const std::wstring& caption, WORD points, const std::wstring& face,
                                 short cx, short cy)
{
    Dword(style | DS_SETFONT);
    Dword(0);
    Word(0); // the item count, set as items come
    Word(0);
    Word(0);
    Word(static_cast<uint16_t>(cx));
    Word(static_cast<uint16_t>(cy));
    Word(0); // no menu
    Word(0); // the dialog class
    Text(caption);
    Word(points);
    Text(face);
}

// Low byte first: 0x1234 becomes 34 12. Dword keeps the same order with its two halves.
void TemplateBuilder::Word(uint16_t v)
{
    bytes_.push_back(static_cast<uint8_t>(v));
    bytes_.push_back(static_cast<uint8_t>(v >> 8));
}

void TemplateBuilder::Dword(uint32_t v)
{
    Word(static_cast<uint16_t>(v));
    Word(static_cast<uint16_t>(v >> 16));
}

void TemplateBuilder::Text(const std::wstring& s)
{
    for (wchar_t c : s) {
        // UTF-16 in the template, as Windows lays it out.
        if (static_cast<uint32_t>(c) > 0xFFFF) {
            // Characters above 0xFFFF become a surrogate pair. For U+1F600, v is 0xF600, which
            // gives 0xD83D and 0xDE00.
            const uint32_t v = static_cast<uint32_t>(c) - 0x10000;
            Word(static_cast<uint16_t>(0xD800 + (v >> 10)));
            Word(static_cast<uint16_t>(0xDC00 + (v & 0x3FF)));
        } else {
            Word(static_cast<uint16_t>(c));
        }
    }
    // The terminator is written for an empty text too, and such a lone zero word is also how a
    // template says it has no menu or class.
    Word(0);
}

// Pads with zeros to a multiple of four from the template's start, matching the alignment the
// parser applies before each item.
void TemplateBuilder::Align()
{
    while (bytes_.size() % 4)
        bytes_.push_back(0);
}

// Appends one item in the classic layout, shown and a child whatever `style` says. The class is
// written as text, so any registered class name works.
void TemplateBuilder::Add(const std::wstring& className, const std::wstring& text, WORD id, DWORD style, short x,
                          short y, short cx, short cy, DWORD exStyle)
{
    Align();
    Dword(style | WS_CHILD | WS_VISIBLE);
    Dword(exStyle);
    for (short v : {x, y, cx, cy})
        Word(static_cast<uint16_t>(v));
    Word(id);
    Text(className);
    Text(text);
    // A size of zero: the item has no creation data.
    Word(0);
    ++count_;
    // The count sits at offset 8, after the two DWORDs of the styles. It is patched with each
    // item, so the template is complete after any Add.
    bytes_[8] = static_cast<uint8_t>(count_);
    bytes_[9] = static_cast<uint8_t>(count_ >> 8);
}

// Hands out a copy, so more items can be added without moving the block given out. The pointer
// holds until the next call or the end of the builder.
const DLGTEMPLATE* TemplateBuilder::Template()
{
    block_ = bytes_;
    block_.resize(block_.size() + 4, 0);
    return reinterpret_cast<const DLGTEMPLATE*>(block_.data());
}

// Runs an existing dialog until it ends or its window is gone, with the owner disabled meanwhile.
// The window is left for the caller to destroy. A null `question` means nothing is logged.
INT_PTR RunDialogOnScreen(HWND dialog, HWND owner, Prompt* question)
{
    // The focus goes back where it was in the owner (the dialog's own controls go with it).
    HWND focus = GetFocus();
    if (focus && (focus == dialog || IsChild(dialog, focus)))
        focus = nullptr;
    // Remembers whether the owner was disabled here. An owner already disabled, say by an outer
    // modal dialog, has to stay so when this one ends.
    const bool disabled = owner && IsWindow(owner) && IsWindowEnabled(owner);
    if (disabled)
        EnableWindow(owner, FALSE);
    if (!(GetWindowLongW(dialog, GWL_STYLE) & WS_VISIBLE))
        ShowWindow(dialog, SW_SHOWNORMAL);
    SetActiveWindow(dialog);
    // Offers messages to the dialog's keyboard handling before normal dispatch. The filter has to
    // be popped as soon as the loop returns, or it would go on handling later loops' messages.
    PushMessageFilter([dialog](MSG& msg) { return IsWindow(dialog) && IsDialogMessageW(dialog, &msg); });
    RunPeopleLoop(dialog, [dialog] { return DialogEnded(dialog); });
    PopMessageFilter();
    // The owner is enabled before it is activated, since a disabled window takes no input, and
    // before the caller destroys the dialog, so activation returns to it and not to another
    // window.
    if (disabled && IsWindow(owner)) {
        EnableWindow(owner, TRUE);
        SetActiveWindow(owner);
    }
    if (focus && IsWindow(focus))
        SetFocus(focus);
    INT_PTR result = IDCANCEL;
    // If the loop stopped although EndDialog was not called, the state has put its initial 0 in
    // the result, so IDCANCEL is set again. If the window is gone, the value above stands.
    if (IsWindow(dialog) && !DialogEnded(dialog, &result))
        result = IDCANCEL;
    if (question) {
        question->answer = static_cast<int>(result);
        LogPrompt(*question);
    }
    return result;
}

// Creates the builder's dialog, runs it and destroys it. -1 means it could not be created; a
// procedure that ends its dialog with -1 would look the same to the caller.
INT_PTR RunOwnDialogOnScreen(const Prompt& prompt, TemplateBuilder& t, DLGPROC procedure, LPARAM param)
{
    // The owner's top-level window is used, so a control given as owner disables its whole window
    // and not just itself.
    HWND owner = prompt.owner && IsWindow(prompt.owner) ? GetAncestor(prompt.owner, GA_ROOT) : nullptr;
    HWND dialog = CreateDialogIndirectParamW(nullptr, t.Template(), owner, procedure, param);
    if (!dialog)
        return -1;
    const INT_PTR answer = RunDialogOnScreen(dialog, owner, nullptr);
    if (IsWindow(dialog))
        DestroyWindow(dialog);
    return answer;
}

// False means the dialog could not be shown, and the prompt's answer is then untouched. Once it
// was shown, anything but IDOK counts as a cancel.
bool AskOkOrCancelOnScreen(Prompt& prompt, TemplateBuilder& t, DLGPROC procedure, LPARAM param)
{
    const INT_PTR answer = RunOwnDialogOnScreen(prompt, t, procedure, param);
    if (answer == -1)
        return false;
    prompt.answer = answer == IDOK ? IDOK : IDCANCEL;
    return true;
}

// For a dialog procedure's WM_COMMAND, with its wParam. False leaves the command to the procedure,
// including other notifications from the same two ids.
bool EndOnOkOrCancel(HWND dialog, WPARAM command)
{
    const WORD id = LOWORD(command);
    if ((id != IDOK && id != IDCANCEL) || HIWORD(command) != BN_CLICKED)
        return false;
    EndDialog(dialog, id);
    return true;
}

} // namespace hvn::win::detail

namespace hvn::win {

// Runs the dialog for a person when people answer, else by script or default, and logs the
// question with the result. The caller keeps the window and destroys it.
INT_PTR RunDialogModal(HWND dialog, HWND owner)
{
    Prompt question;
    question.kind = L"Dialog";
    question.owner = owner;
    question.caption = [&] {
        wchar_t title[256] = {0};
        GetWindowTextW(dialog, title, 256);
        return std::wstring(title);
    }();
    if (PeopleAnswer())
        return detail::RunDialogOnScreen(dialog, owner, &question);
    if (!(GetWindowLongW(dialog, GWL_STYLE) & WS_VISIBLE))
        ShowWindow(dialog, SW_SHOWNORMAL);
    PushMessageFilter([dialog](MSG& msg) { return IsWindow(dialog) && IsDialogMessageW(dialog, &msg); });
    bool scripted = false;
    RunModalLoop(
        owner, dialog, question, [dialog] { return DialogEnded(dialog); },
        [dialog, &scripted](int answer) {
            scripted = true;
            // A scripted answer is pressed like a button and not taken as the result: the dialog
            // procedure runs its own checks and decides what EndDialog gets.
            PressButton(dialog, answer);
        },
        [dialog] {
            // No script: the default button, then Cancel for a dialog that refuses to end.
            if (HWND def = DefaultButton(dialog))
                PressButton(dialog, GetDlgCtrlID(def));
            else
                PressButton(dialog, IDOK);
            // Lets messages the press has posted take effect before the dialog is judged to have
            // refused.
            PumpMessages();
            if (!DialogEnded(dialog))
                EndDialog(dialog, IDCANCEL);
        });
    PopMessageFilter();
    INT_PTR result = IDCANCEL;
    DialogEnded(dialog, &result);
    // Logged after the loop, so the answer is what the dialog really ended with, which can differ
    // from the button pressed.
    question.answer = static_cast<int>(result);
    question.scripted = scripted;
    LogPrompt(question);
    return result;
}

} // namespace hvn::win

extern "C" {

// Computes number * numerator / denominator in 64 bits, so the product cannot overflow. -1 stands
// for a zero denominator and for a result outside int, and is also an ordinary result.
int MulDiv(int number, int numerator, int denominator)
{
    if (denominator == 0)
        return -1;
    const long long product = static_cast<long long>(number) * numerator;
    long long q = product / denominator;
    // The remainder has the product's sign, so it is compared by size. 7 * 6 / 4 is 10 with 2
    // left, and 2 * 2 >= 4 makes it 11; -7 * 6 / 4 becomes -11.
    const long long rem = product % denominator;
    // Half away from zero.
    if (2 * std::llabs(rem) >= std::llabs(static_cast<long long>(denominator)))
        q += ((product < 0) != (denominator < 0)) ? -1 : 1;
    if (q > INT_MAX || q < INT_MIN)
        return -1;
    return static_cast<int>(q);
}

// Creates the window, records its state, sets the procedure and the font, creates the controls and
// sends WM_INITDIALOG, in that order, as each step uses the one before. It does not wait for an
// answer; null means failure or that the dialog was destroyed on the way.
HWND CreateDialogIndirectParamW(HINSTANCE instance, LPCDLGTEMPLATEW dialogTemplate, HWND parent, DLGPROC proc,
                                LPARAM param)
{
    RegisterDialogClass();
    hvn::win::DialogTemplateInfo t;
    size_t size = hvn::win::KnownTemplateSize(dialogTemplate);
    if (!size && dialogTemplate)
        size = 1u << 16; // a caller's own buffer: trusted as far as its counts go
    if (!dialogTemplate || !hvn::win::ParseDialogTemplate(dialogTemplate, size, t)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    // A template's font gives the dialog units; without one, the system font's.
    const LONG units = GetDialogBaseUnits();
    // Neither unit may start at 0, or the sizes scaled by it would collapse.
    int bx = std::max(1, static_cast<int>(LOWORD(units))), by = std::max(1, static_cast<int>(HIWORD(units)));
    HFONT font = (t.style & DS_SETFONT) ? TemplateFont(t) : nullptr;
    if (font && !FontBaseUnits(font, bx, by)) {
        DeleteObject(font);
        font = nullptr;
    }
    // The window stays hidden until its controls exist and WM_INITDIALOG has run.
    const DWORD style = t.style & ~static_cast<DWORD>(WS_VISIBLE);
    // DS_CONTROL marks a child dialog as part of its parent; the extended style set for it is what
    // AddStops looks for when it enters a container.
    const DWORD exStyle = t.exStyle | ((t.style & DS_MODALFRAME) ? WS_EX_DLGMODALFRAME : 0) |
                          ((t.style & DS_CONTROL) ? WS_EX_CONTROLPARENT : 0);
    HMENU menu = nullptr;
    if (!t.menu.empty() || t.menuOrdinal)
        menu = LoadMenuW(instance, t.menuOrdinal ? MAKEINTRESOURCEW(t.menuOrdinal) : t.menu.c_str());
    // The template gives the client area in quarters of the base width and eighths of the base
    // height. With base units 6 and 13, 200 by 100 becomes 300 by 163 pixels, and a top-level
    // dialog then grows by its frame and menu.
    RECT r{0, 0, MulDiv(t.cx, bx, 4), MulDiv(t.cy, by, 8)};
    if (!(style & WS_CHILD))
        AdjustWindowRectEx(&r, style, menu != nullptr, exStyle);
    int x = MulDiv(t.x, bx, 4), y = MulDiv(t.y, by, 8);
    // A top-level dialog's position counts from the parent's client area, so it is moved to screen
    // coordinates; DS_ABSALIGN says it already is in them. A child's position stays relative to
    // its parent.
    if (parent && !(style & WS_CHILD) && !(t.style & DS_ABSALIGN)) {
        POINT origin{0, 0};
        ClientToScreen(parent, &origin);
        x += origin.x;
        y += origin.y;
    }
    const int width = r.right - r.left, height = r.bottom - r.top;
    // Centres over the parent's top-level window, or over the screen without one. With an owner
    // from 100 to 900 and a dialog 300 wide, x is 100 + (800 - 300) / 2 = 350.
    if (t.style & (DS_CENTER | DS_CENTERMOUSE)) {
        RECT area{0, 0, GetSystemMetrics(0), GetSystemMetrics(1)};
        if (parent && !(style & WS_CHILD))
            GetWindowRect(GetAncestor(parent, GA_ROOT), &area);
        x = area.left + (area.right - area.left - width) / 2;
        y = area.top + (area.bottom - area.top - height) / 2;
    }
    const std::wstring className = t.className.empty() ? std::wstring(WC_DIALOG) : t.className;
    // A top-level dialog is owned by a top-level window, while a child dialog keeps the very
    // parent it was given.
    HWND owner = parent && !(style & WS_CHILD) ? GetAncestor(parent, GA_ROOT) : parent;
    // For a child window the menu argument would be read as its control id, so no menu is passed
    // there.
    HWND dialog = CreateWindowExW(exStyle, className.c_str(), t.title.c_str(), style, x, y, width, height, owner,
                                  (style & WS_CHILD) ? nullptr : menu, instance, reinterpret_cast<void*>(param));
    // The font has no entry in the state yet, so it is deleted here. Once it is stored as ownFont,
    // WM_NCDESTROY deletes it, also when creation fails later.
    if (!dialog) {
        if (font)
            DeleteObject(font);
        return nullptr;
    }
    if (menu)
        SetMenu(dialog, menu);
    {
        std::lock_guard<std::mutex> guard(Lock());
        DialogState& s = States()[dialog];
        s.baseX = bx;
        s.baseY = by;
        s.ownFont = font;
    }
    // Set after the window exists, so the messages of its creation do not reach the dialog
    // procedure. A class of the program's own named in the template needs window bytes for the
    // DWLP_ values.
    SetWindowLongPtrW(dialog, DWLP_DLGPROC, reinterpret_cast<LONG_PTR>(proc));
    // Has to come before the controls: the default handler stores the font, and each control is
    // then given the stored one.
    if (t.style & DS_SETFONT)
        SendMessageW(dialog, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    for (const hvn::win::DialogItem& item : t.items) {
        std::wstring text = item.text;
        // A text given as a number is passed in the "#123" form, which names a resource by its id.
        if (item.hasTextOrdinal)
            text = L"#" + std::to_wstring(item.textOrdinal);
        const void* data = item.creationData.empty() ? nullptr : item.creationData.data();
        // WS_EX_NOPARENTNOTIFY keeps the dialog from getting WM_PARENTNOTIFY for its controls.
        // Only the low 16 bits of the id are used, as WM_COMMAND carries no more.
        HWND control = CreateWindowExW(item.exStyle | WS_EX_NOPARENTNOTIFY, item.className.c_str(), text.c_str(),
                                       item.style | WS_CHILD, MulDiv(item.x, bx, 4), MulDiv(item.y, by, 8),
                                       MulDiv(item.cx, bx, 4), MulDiv(item.cy, by, 8), dialog,
                                       reinterpret_cast<HMENU>(static_cast<uintptr_t>(item.id & 0xFFFF)), instance,
                                       const_cast<void*>(data));
        // One control that cannot be created fails the whole dialog, unless the template has
        // DS_NOFAILCREATE. Destroying the dialog takes the controls made so far and the font with
        // it.
        if (!control && !(t.style & DS_NOFAILCREATE)) {
            DestroyWindow(dialog);
            SetLastError(ERROR_CANNOT_FIND_WND_CLASS);
            return nullptr;
        }
        if (control)
            SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(StateOf(dialog).font), FALSE);
    }
    // The messages sent while controls are made can run the program's code, which may have
    // destroyed the dialog.
    if (!IsWindow(dialog))
        return nullptr;
    HWND first = GetNextDlgTabItem(dialog, nullptr, FALSE);
    if (SendMessageW(dialog, WM_INITDIALOG, reinterpret_cast<WPARAM>(first), param) && IsWindow(dialog)) {
        // Searched again, because WM_INITDIALOG may have hidden, disabled or added controls. When
        // the procedure answered FALSE, it has chosen the focus itself and nothing is moved.
        first = GetNextDlgTabItem(dialog, nullptr, FALSE);
        if (first)
            FocusControl(first);
    }
    if (!IsWindow(dialog))
        return nullptr;
    // The control that has the focus now gets it back when the dialog is activated.
    if (HWND focus = GetFocus(); focus && IsChild(dialog, focus))
        Update(dialog, [focus](DialogState& s) { s.lastFocus = focus; });
    // A dialog that called EndDialog in WM_INITDIALOG is not shown, so it does not flash up.
    if ((t.style & WS_VISIBLE) && !hvn::win::DialogEnded(dialog))
        ShowWindow(dialog, SW_SHOWNORMAL);
    return dialog;
}

// Finds the template among the module's resources and creates the dialog from it; null when there
// is no such resource.
HWND CreateDialogParamW(HINSTANCE instance, LPCWSTR name, HWND parent, DLGPROC proc, LPARAM param)
{
    HRSRC found = FindResourceW(instance, name, RT_DIALOG);
    if (!found)
        return nullptr;
    return CreateDialogIndirectParamW(instance, static_cast<LPCDLGTEMPLATEW>(LockResource(LoadResource(instance, found))),
                                      parent, proc, param);
}

// Creates the dialog, runs it modally and destroys it. -1 reports that creation failed.
INT_PTR DialogBoxIndirectParamW(HINSTANCE instance, LPCDLGTEMPLATEW dialogTemplate, HWND parent, DLGPROC proc,
                                LPARAM param)
{
    HWND owner = parent ? GetAncestor(parent, GA_ROOT) : nullptr;
    HWND dialog = CreateDialogIndirectParamW(instance, dialogTemplate, owner, proc, param);
    if (!dialog)
        return -1;
    const INT_PTR result = hvn::win::RunDialogModal(dialog, owner);
    // The procedure may have destroyed the window itself, so it is checked first.
    if (IsWindow(dialog))
        DestroyWindow(dialog);
    return result;
}

// As DialogBoxIndirectParamW, with the template taken from the resources; a missing one also gives
// -1.
INT_PTR DialogBoxParamW(HINSTANCE instance, LPCWSTR name, HWND parent, DLGPROC proc, LPARAM param)
{
    HRSRC found = FindResourceW(instance, name, RT_DIALOG);
    if (!found)
        return -1;
    return DialogBoxIndirectParamW(instance, static_cast<LPCDLGTEMPLATEW>(LockResource(LoadResource(instance, found))),
                                   parent, proc, param);
}

// Only records the end and the result, which the modal loop picks up; the window stays until its
// creator destroys it. This works from WM_INITDIALOG on, and a second call replaces the first
// result.
BOOL EndDialog(HWND dialog, INT_PTR result)
{
    if (!IsWindow(dialog)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    Update(dialog, [result](DialogState& s) {
        s.ended = true;
        s.result = result;
    });
    return TRUE;
}

// Offers each message to the dialog procedure first and applies the default only when that answers
// FALSE.
LRESULT DefDlgProcW(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    auto proc = reinterpret_cast<DLGPROC>(GetWindowLongPtrW(dialog, DWLP_DLGPROC));
    if (proc) {
        // Cleared for each message, so a procedure that returns TRUE without setting a result
        // answers 0. A message sent to the same dialog clears it too, so a procedure should set
        // DWLP_MSGRESULT last, just before it returns.
        SetWindowLongPtrW(dialog, DWLP_MSGRESULT, 0);
        const INT_PTR handled = proc(dialog, message, wParam, lParam);
        // The procedure may have destroyed the dialog, and nothing after this may use the window.
        if (!IsWindow(dialog))
            return 0;
        // FALSE from WM_INITDIALOG says the procedure set the focus itself.
        if (message == WM_INITDIALOG)
            return handled;
        if (handled) {
            // For the colour, compare and list key messages the procedure's own return value is
            // the answer, such as a brush. For the others it only says "handled", and the answer
            // is in DWLP_MSGRESULT.
            switch (message) {
            case WM_CTLCOLORMSGBOX:
            case WM_CTLCOLOREDIT:
            case WM_CTLCOLORLISTBOX:
            case WM_CTLCOLORBTN:
            case WM_CTLCOLORDLG:
            case WM_CTLCOLORSCROLLBAR:
            case WM_CTLCOLORSTATIC:
            case WM_COMPAREITEM:
            case WM_VKEYTOITEM:
            case WM_CHARTOITEM:
            case WM_INITDIALOG:
                return handled;
            default:
                return GetWindowLongPtrW(dialog, DWLP_MSGRESULT);
            }
        }
    }
    switch (message) {
    case WM_INITDIALOG:
        return TRUE;
    // Closing the window acts as Cancel, and the procedure decides whether the dialog ends. A
    // disabled Cancel button blocks it; a dialog without one still gets the command.
    case WM_CLOSE: {
        HWND cancel = GetDlgItem(dialog, IDCANCEL);
        if (!cancel || IsWindowEnabled(cancel))
            PressButton(dialog, IDCANCEL);
        return 0;
    }
    case WM_SETFONT:
        Update(dialog, [wParam](DialogState& s) { s.font = reinterpret_cast<HFONT>(wParam); });
        return 0;
    case WM_GETFONT:
        return reinterpret_cast<LRESULT>(StateOf(dialog).font);
    case DM_GETDEFID: {
        const WORD id = StateOf(dialog).defId;
        if (id)
            return MAKELRESULT(id, DC_HASDEFID);
        // No id was set, so the first child that draws itself as the default button counts.
        for (HWND c : Controls(dialog))
            if (SendMessageW(c, WM_GETDLGCODE, 0, 0) & DLGC_DEFPUSHBUTTON)
                return MAKELRESULT(GetDlgCtrlID(c), DC_HASDEFID);
        return 0;
    }
    case DM_SETDEFID: {
        // The old default has to be asked for before the new id is stored, or its button would
        // keep the default look.
        const LRESULT old = SendMessageW(dialog, DM_GETDEFID, 0, 0);
        if (HIWORD(old) == DC_HASDEFID)
            if (HWND before = GetDlgItem(dialog, LOWORD(old)))
                if (SendMessageW(before, WM_GETDLGCODE, 0, 0) & DLGC_DEFPUSHBUTTON)
                    SendMessageW(before, BM_SETSTYLE, BS_PUSHBUTTON, TRUE);
        if (HWND now = GetDlgItem(dialog, static_cast<int>(wParam)))
            if (SendMessageW(now, WM_GETDLGCODE, 0, 0) & DLGC_UNDEFPUSHBUTTON)
                SendMessageW(now, BM_SETSTYLE, BS_DEFPUSHBUTTON, TRUE);
        Update(dialog, [wParam](DialogState& s) { s.defId = static_cast<WORD>(wParam); });
        return TRUE;
    }
    case DM_REPOSITION:
        return 0;
    // A nonzero low word of lParam means wParam is the control to focus. Otherwise wParam gives
    // the direction from the present focus: 0 for the next, anything else for the previous.
    case WM_NEXTDLGCTL: {
        HWND target = nullptr;
        if (LOWORD(lParam))
            target = reinterpret_cast<HWND>(wParam);
        else
            target = GetNextDlgTabItem(dialog, GetFocus(), wParam != 0);
        FocusControl(target);
        return 0;
    }
    // Remembers the focused control when the dialog loses activation, for WM_SETFOCUS to give it
    // back.
    case WM_ACTIVATE:
        if (LOWORD(wParam) == WA_INACTIVE) {
            HWND focus = GetFocus();
            if (focus && IsChild(dialog, focus))
                Update(dialog, [focus](DialogState& s) { s.lastFocus = focus; });
        }
        return DefWindowProcW(dialog, message, wParam, lParam);
    case WM_SETFOCUS: {
        HWND last = StateOf(dialog).lastFocus;
        // Falls back to the first tab stop when nothing is remembered or the control is gone.
        FocusControl(last && IsWindow(last) ? last : GetNextDlgTabItem(dialog, nullptr, FALSE));
        return 0;
    }
    // The end of the dialog's state. The entry is removed under the lock and the font deleted
    // outside it; the dialog procedure has already seen this message.
    case WM_NCDESTROY: {
        HFONT own = nullptr;
        {
            std::lock_guard<std::mutex> guard(Lock());
            auto it = States().find(dialog);
            if (it != States().end()) {
                own = it->second.ownFont;
                States().erase(it);
            }
        }
        if (own)
            DeleteObject(own);
        break;
    }
    default:
        break;
    }
    return DefWindowProcW(dialog, message, wParam, lParam);
}

// Finds the next or previous tab stop, wrapping at the ends and passing through containers.
// `control` may be null, a control or a window inside one.
HWND GetNextDlgTabItem(HWND dialog, HWND control, BOOL previous)
{
    const std::vector<Stop> stops = KeyboardStops(dialog);
    if (stops.empty())
        return nullptr;
    const size_t n = stops.size();
    const size_t at = StopHolding(dialog, stops, control);
    // Without a starting control the index is chosen so that the first step lands on an end. With
    // five stops, forward starts at 4 and goes to 0, backward starts at 0 and goes to 4.
    const size_t start = at == n ? (previous ? 0 : n - 1) : at;
    for (size_t k = 1; k <= n; ++k) {
        const Stop& s = stops[previous ? (start + n - k) % n : (start + k) % n];
        if (!s.container && IsTabStop(s.window))
            return s.window;
    }
    // When nothing is a tab stop the starting control comes back, even if it is none itself.
    // Callers that need a different one have to compare.
    return at == n || stops[at].container ? nullptr : stops[at].window;
}

// Walks within one group, wrapping round, and skips hidden or disabled controls; WS_TABSTOP does
// not matter here. With no other candidate the control itself is returned.
HWND GetNextDlgGroupItem(HWND dialog, HWND control, BOOL previous)
{
    const std::vector<Stop> stops = KeyboardStops(dialog);
    const std::vector<HWND> all = KeyboardControls(stops);
    const size_t held = StopHolding(dialog, stops, control);
    if (held == stops.size() || stops[held].container)
        return nullptr;
    control = stops[held].window;
    auto at = std::find(all.begin(), all.end(), control);
    // The group runs from the WS_GROUP control at or before `control` to before the next one.
    auto first = at;
    while (first != all.begin() && !(GetWindowLongW(*first, GWL_STYLE) & WS_GROUP))
        --first;
    // Starts one past the control, so its own WS_GROUP does not end the group. In A(group), B, C,
    // D(group), the group of B is A to C, and next after C is A.
    auto last = at + 1;
    while (last != all.end() && !(GetWindowLongW(*last, GWL_STYLE) & WS_GROUP))
        ++last;
    const std::vector<HWND> group(first, last);
    const size_t n = group.size(), pos = static_cast<size_t>(at - first);
    for (size_t k = 1; k < n; ++k) {
        HWND w = group[previous ? (pos + n - k) % n : (pos + k) % n];
        const LONG style = GetWindowLongW(w, GWL_STYLE);
        if ((style & WS_VISIBLE) && !(style & WS_DISABLED))
            return w;
    }
    return control;
}

// Handles one message for the dialog, its keys included. TRUE means it has been used or dispatched
// here and the caller must not dispatch it again; FALSE means it belongs to another window.
BOOL IsDialogMessageW(HWND dialog, LPMSG msg)
{
    if (!msg || !dialog || (msg->hwnd != dialog && !IsChild(dialog, msg->hwnd)))
        return FALSE;
    // The message goes along with the question, so a control can claim this one key with
    // DLGC_WANTMESSAGE.
    const LRESULT code = SendMessageW(msg->hwnd, WM_GETDLGCODE, msg->wParam, reinterpret_cast<LPARAM>(msg));
    // Alt+letter, or a letter where the focus takes no characters: the control that letter
    // marks with "&" acts.
    if (msg->message == WM_SYSCHAR || (msg->message == WM_CHAR && !(code & (DLGC_WANTCHARS | DLGC_WANTALLKEYS)) &&
                                       msg->wParam > L' ')) {
        if (ActOnMnemonic(dialog, static_cast<wchar_t>(msg->wParam)))
            return TRUE;
        // A child dialog (a page of a window) leaves an Alt+letter none of its controls takes
        // to its top-level window, whose menu bar may have it.
        if (msg->message == WM_SYSCHAR && !GetMenu(dialog) && !(GetWindowLongW(dialog, GWL_STYLE) & WS_CHILD)) {
            MessageBeep(MB_OK);
            return TRUE;
        }
    }
    // Keys the control claims skip the navigation and are dispatched to it below, like any other
    // message.
    if (msg->message == WM_KEYDOWN && !(code & (DLGC_WANTMESSAGE | DLGC_WANTALLKEYS))) {
        switch (msg->wParam) {
        case VK_TAB:
            if (code & DLGC_WANTTAB)
                break;
            // GetKeyState is negative while the key is down, so Shift+Tab walks backwards.
            FocusControl(GetNextDlgTabItem(dialog, GetFocus(), GetKeyState(VK_SHIFT) < 0));
            return TRUE;
        case VK_RETURN: {
            HWND focus = GetFocus();
            const LRESULT focusCode = focus ? SendMessageW(focus, WM_GETDLGCODE, 0, 0) : 0;
            // A focused push button wins over the default button; otherwise the default is
            // pressed, and IDOK when there is none.
            if (focus && (focusCode & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON)) && IsChild(dialog, focus)) {
                PressButton(dialog, GetDlgCtrlID(focus));
                return TRUE;
            }
            const LRESULT def = SendMessageW(dialog, DM_GETDEFID, 0, 0);
            PressButton(dialog, HIWORD(def) == DC_HASDEFID ? LOWORD(def) : IDOK);
            return TRUE;
        }
        case VK_ESCAPE:
            PressButton(dialog, IDCANCEL);
            return TRUE;
        case VK_LEFT:
        case VK_RIGHT:
        case VK_UP:
        case VK_DOWN: {
            if (code & DLGC_WANTARROWS)
                break;
            const bool back = msg->wParam == VK_LEFT || msg->wParam == VK_UP;
            HWND next = GetNextDlgGroupItem(dialog, GetFocus(), back);
            if (next) {
                // Plain SetFocus here, so moving by arrow does not select a text as Tab does.
                SetFocus(next);
                const LRESULT nextCode = SendMessageW(next, WM_GETDLGCODE, 0, 0);
                // An automatic radio button is clicked as well, so the arrows move the choice
                // along with the focus; other controls only get the focus.
                if ((nextCode & DLGC_RADIOBUTTON) &&
                    (static_cast<UINT>(GetWindowLongW(next, GWL_STYLE)) & BS_TYPEMASK) == BS_AUTORADIOBUTTON)
                    SendMessageW(next, BM_CLICK, 0, 0);
            }
            return TRUE;
        }
        default:
            break;
        }
    }
    // The characters of Tab, Enter and Escape stop here unless the control asked for characters or
    // keys, so an unprepared control does not see them.
    if (msg->message == WM_CHAR && (msg->wParam == L'\t' || msg->wParam == L'\r' || msg->wParam == 0x1B) &&
        !(code & (DLGC_WANTCHARS | DLGC_WANTALLKEYS | DLGC_WANTMESSAGE)))
        return TRUE;
    TranslateMessage(msg);
    DispatchMessageW(msg);
    return TRUE;
}

// Converts dialog units to pixels in place, with the base units stored at creation. With 6 and 13,
// the rectangle 4, 8, 40, 80 becomes 6, 13, 60, 130.
BOOL MapDialogRect(HWND dialog, LPRECT rect)
{
    if (!rect || !IsWindow(dialog))
        return FALSE;
    const DialogState s = StateOf(dialog);
    rect->left = MulDiv(rect->left, s.baseX, 4);
    rect->right = MulDiv(rect->right, s.baseX, 4);
    rect->top = MulDiv(rect->top, s.baseY, 8);
    rect->bottom = MulDiv(rect->bottom, s.baseY, 8);
    return TRUE;
}

UINT GetDlgItemTextW(HWND dialog, int id, LPWSTR buffer, int bufferChars)
{
    HWND control = GetDlgItem(dialog, id);
    if (!control) {
        // A missing control leaves an empty text in the buffer, so the caller does not read old
        // contents.
        if (buffer && bufferChars > 0)
            buffer[0] = 0;
        return 0;
    }
    return static_cast<UINT>(GetWindowTextW(control, buffer, bufferChars));
}

BOOL SetDlgItemTextW(HWND dialog, int id, LPCWSTR text)
{
    HWND control = GetDlgItem(dialog, id);
    return control ? SetWindowTextW(control, text) : FALSE;
}

// Reads a decimal number with spaces allowed around it. " 42 " gives 42 and "12a" fails; 0 is
// returned on failure too, so only `translated` tells the two apart.
UINT GetDlgItemInt(HWND dialog, int id, BOOL* translated, BOOL isSigned)
{
    if (translated)
        *translated = FALSE;
    wchar_t text[64] = {0};
    if (!GetDlgItemTextW(dialog, id, text, 64))
        return 0;
    const wchar_t* p = text;
    while (*p == L' ')
        ++p;
    wchar_t* end = nullptr;
    // A number too long for 64 bits comes back as the nearest limit, which the range checks below
    // refuse as well.
    const long long value = std::wcstoll(p, &end, 10);
    while (end && *end == L' ')
        ++end;
    if (end == p || (end && *end) || (!isSigned && (*p == L'-' || value > 0xFFFFFFFFLL)) ||
        (isSigned && (value > INT_MAX || value < INT_MIN)))
        return 0;
    if (translated)
        *translated = TRUE;
    // A negative number is returned as its 32-bit pattern: -5 comes back as 4294967291, and a
    // caller that asked for signed values casts it to int.
    return static_cast<UINT>(value);
}

// The same bits are written in two ways: 0xFFFFFFFF shows as -1 when signed and as 4294967295 when
// not.
BOOL SetDlgItemInt(HWND dialog, int id, UINT value, BOOL isSigned)
{
    const std::wstring text = isSigned ? std::to_wstring(static_cast<int>(value)) : std::to_wstring(value);
    return SetDlgItemTextW(dialog, id, text.c_str());
}

// The answer is also 0 when the control does not exist, which looks the same as a control
// answering 0.
LRESULT SendDlgItemMessageW(HWND dialog, int id, UINT message, WPARAM wParam, LPARAM lParam)
{
    HWND control = GetDlgItem(dialog, id);
    return control ? SendMessageW(control, message, wParam, lParam) : 0;
}

} // extern "C"
