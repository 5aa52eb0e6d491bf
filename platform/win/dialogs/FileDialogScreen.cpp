// The file dialogs a person answers on the screen. The places beside the list are the user's
// home and desktop, each mapped drive under its letter and the file system's root; the list
// shows the folder's folders and the files the chosen type lets through. A double click on a
// folder opens it, on a file chooses it; a typed name (a path, a folder, or a pattern that
// becomes the filter) and Enter do the same. Opening asks for an existing file where the
// program says so; saving over an existing file asks first. Controls the program offers for
// the dialog show below the dialog's own. A hooked dialog's hook lives in a child dialog
// (the program's template, else an empty one) laid below them, and hears as the person
// works: its template's controls are its own, CDN_INITDONE, CDN_FOLDERCHANGE, CDN_SELCHANGE,
// CDN_TYPECHANGE and CDN_FILEOK (which may keep the dialog open) come with the dialog
// answering CDM_GETSPEC, CDM_GETFILEPATH and CDM_GETFOLDERPATH. The choice comes back in the form a script gives
// ("#<type>|", "@<control>=<value>|" for each control changed, and the full paths), which the
// common dialog's calls turn into the program's structure as they do for scripts.
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cwctype>
#include <string>
#include <vector>

#include "platform/win/CodePage.h"
#include "platform/win/controls/CommCtrl.h"
#include "platform/win/controls/ControlSupport.h"
#include "platform/win/dialogs/CommonDialogs.h"
#include "platform/win/dialogs/DialogSupport.h"
#include "platform/win/files/DriveRoots.h"
#include "platform/win/files/Paths.h"
#include "platform/win/shell/ShellFolders.h"
#include "platform/win/window/Input.h"

namespace {

using hvn::win::Prompt;

enum : WORD { kPath = 100, kUp = 101, kPlaces = 102, kFiles = 103, kName = 104, kTypes = 105 };

struct Filter {
    std::wstring description;
    std::vector<std::wstring> patterns;
};

struct Entry {
    std::wstring name;
    bool folder = false;
    long long size = 0;
};

struct Place {
    std::wstring label;
    std::string folder;
};

struct State {
    OPENFILENAMEW* ofn = nullptr;
    bool save = false;
    bool foldersOnly = false; // the folder choice
    std::string folder; // the file system folder shown
    std::vector<Filter> filters;
    int filter = 0;              // the chosen type (0-based)
    std::wstring customPattern;  // a pattern typed into the name field
    std::vector<Entry> entries;  // what the list shows, in order
    std::vector<Place> places;
    std::vector<std::string> chosen;
    // The program's own controls shown below the dialog's, and what each holds now.
    std::vector<hvn::win::FileDialogControl> offered;
    std::vector<int> values;
    bool hooked = false; // the program follows the dialog through its hook
    HWND hook = nullptr; // the hook's child dialog
    std::wstring confirmedFolder; // while the hook weighs the names: the folder they lie in
};

// The program's controls take ids clear of the dialog's own; a radio list's items follow
// its control's id.
constexpr WORD kOfferedFirst = 0x4000;
constexpr WORD kOfferedStride = 32;

WORD OfferedId(size_t index, size_t item = 0)
{
    return static_cast<WORD>(kOfferedFirst + index * kOfferedStride + std::min<size_t>(item, kOfferedStride - 1));
}

bool Shows(const hvn::win::FileDialogControl& c)
{
    return c.visible && c.kind != hvn::win::FileDialogControl::Group;
}

// Rows of 16 dialog units each control needs below the dialog's own.
short OfferedRows(const std::vector<hvn::win::FileDialogControl>& offered)
{
    size_t rows = 0;
    for (const hvn::win::FileDialogControl& c : offered)
        if (Shows(c))
            rows += c.kind == hvn::win::FileDialogControl::Radio ? std::max<size_t>(c.items.size(), 1) : 1;
    return static_cast<short>(std::min<size_t>(rows, 24));
}

void AddOffered(hvn::win::detail::TemplateBuilder& t, const std::vector<hvn::win::FileDialogControl>& offered, short top)
{
    using Control = hvn::win::FileDialogControl;
    short y = top;
    std::wstring label;
    for (size_t i = 0; i < offered.size() && y < top + 24 * 16; ++i) {
        const Control& c = offered[i];
        if (c.kind == Control::Group) {
            label = c.visible ? c.text : std::wstring();
            continue;
        }
        if (!c.visible)
            continue;
        const DWORD disabled = c.enabled ? 0 : WS_DISABLED;
        const std::wstring caption = label.empty() ? c.text : label;
        label.clear();
        if (c.kind != Control::Check && c.kind != Control::Button && !caption.empty())
            t.Add(L"Static", caption, 0xFFFF, SS_LEFT | disabled, 7, static_cast<short>(y + 2), 100, 8);
        switch (c.kind) {
        case Control::Combo:
            t.Add(L"ComboBox", L"", OfferedId(i), CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP | WS_GROUP | disabled, 110, y,
                  154, 80);
            y += 16;
            break;
        case Control::Radio:
            for (size_t item = 0; item < c.items.size() && item < kOfferedStride; ++item, y += 16)
                t.Add(L"Button", c.items[item], OfferedId(i, item),
                      BS_AUTORADIOBUTTON | disabled | (item == 0 ? WS_GROUP | WS_TABSTOP : 0), 110, y, 154, 12);
            break;
        case Control::Check:
            t.Add(L"Button", c.text, OfferedId(i), BS_AUTOCHECKBOX | WS_TABSTOP | WS_GROUP | disabled, 7, y, 257, 12);
            y += 16;
            break;
        default:
            t.Add(L"Button", c.text, OfferedId(i), BS_PUSHBUTTON | WS_TABSTOP | WS_GROUP | disabled, 110, y, 80, 14);
            y += 16;
            break;
        }
    }
}

void InitOffered(HWND dialog, State& s)
{
    using Control = hvn::win::FileDialogControl;
    s.values.clear();
    for (size_t i = 0; i < s.offered.size(); ++i) {
        const Control& c = s.offered[i];
        s.values.push_back(c.selected);
        if (!Shows(c))
            continue;
        if (c.kind == Control::Combo) {
            for (const std::wstring& item : c.items)
                SendDlgItemMessageW(dialog, OfferedId(i), CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item.c_str()));
            SendDlgItemMessageW(dialog, OfferedId(i), CB_SETCURSEL, static_cast<WPARAM>(c.selected), 0);
        } else if (c.kind == Control::Radio) {
            CheckDlgButton(dialog, OfferedId(i, static_cast<size_t>(c.selected)), BST_CHECKED);
        } else if (c.kind == Control::Check) {
            CheckDlgButton(dialog, OfferedId(i), c.selected ? BST_CHECKED : BST_UNCHECKED);
        }
    }
}

// A command of one of the program's controls: what it holds now is kept, a push button
// runs the program's action while the dialog stays.
bool OfferedCommand(HWND dialog, State& s, WORD id, WORD code)
{
    using Control = hvn::win::FileDialogControl;
    if (id < kOfferedFirst)
        return false;
    const size_t i = (id - kOfferedFirst) / kOfferedStride;
    if (i >= s.offered.size() || i >= s.values.size())
        return false;
    const Control& c = s.offered[i];
    if (c.kind == Control::Combo && code == CBN_SELCHANGE) {
        const LRESULT chosen = SendDlgItemMessageW(dialog, OfferedId(i), CB_GETCURSEL, 0, 0);
        if (chosen >= 0)
            s.values[i] = static_cast<int>(chosen);
    } else if (c.kind == Control::Radio && code == BN_CLICKED) {
        s.values[i] = static_cast<int>((id - kOfferedFirst) % kOfferedStride);
    } else if (c.kind == Control::Check && code == BN_CLICKED) {
        s.values[i] = IsDlgButtonChecked(dialog, OfferedId(i)) == BST_CHECKED ? 1 : 0;
    } else if (c.kind == Control::Button && code == BN_CLICKED) {
        // The action may ask questions of its own over the dialog.
        const hvn::win::FileDialogControls& current = hvn::win::CurrentFileDialogControls();
        if (current.pressed)
            current.pressed(c.id);
    }
    return true;
}

// What the person changed, as a script names it.
std::wstring OfferedAnswer(const State& s)
{
    std::wstring text;
    for (size_t i = 0; i < s.offered.size() && i < s.values.size(); ++i)
        if (s.offered[i].kind != hvn::win::FileDialogControl::Button && s.values[i] != s.offered[i].selected)
            text += L"@" + std::to_wstring(s.offered[i].id) + L"=" + std::to_wstring(s.values[i]) + L"|";
    return text;
}

std::wstring Wide(const std::string& s)
{
    return hvn::win::Utf8ToWide(s);
}

bool IsFolder(const std::string& path)
{
    struct stat st {};
    return !path.empty() && ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool Exists(const std::string& path)
{
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0;
}

std::string Parent(const std::string& folder)
{
    if (folder.size() <= 1)
        return "/";
    const size_t slash = folder.find_last_of('/', folder.size() - 2);
    return slash == 0 || slash == std::string::npos ? "/" : folder.substr(0, slash);
}

std::string Join(const std::string& folder, const std::string& name)
{
    return folder == "/" ? "/" + name : folder + "/" + name;
}

std::vector<Filter> FiltersOf(const wchar_t* spec)
{
    std::vector<Filter> out;
    if (!spec)
        return out;
    for (const wchar_t* p = spec; *p;) {
        Filter f;
        f.description = p;
        p += f.description.size() + 1;
        if (!*p)
            break;
        std::wstring patterns = p;
        p += patterns.size() + 1;
        size_t start = 0;
        while (start <= patterns.size()) {
            const size_t semi = patterns.find(L';', start);
            std::wstring one = patterns.substr(start, semi == std::wstring::npos ? std::wstring::npos : semi - start);
            one.erase(0, one.find_first_not_of(L' '));
            if (!one.empty())
                f.patterns.push_back(one);
            if (semi == std::wstring::npos)
                break;
            start = semi + 1;
        }
        out.push_back(std::move(f));
    }
    return out;
}

bool Passes(const State& s, const std::wstring& name)
{
    std::vector<std::wstring> patterns;
    if (!s.customPattern.empty())
        patterns.push_back(s.customPattern);
    else if (s.filter >= 0 && static_cast<size_t>(s.filter) < s.filters.size())
        patterns = s.filters[static_cast<size_t>(s.filter)].patterns;
    if (patterns.empty())
        return true;
    return std::any_of(patterns.begin(), patterns.end(), [&](const std::wstring& p) {
        return p == L"*.*" || hvn::win::WildcardMatch(p.c_str(), name.c_str());
    });
}

void Read(State& s)
{
    s.entries.clear();
    if (DIR* dir = ::opendir(s.folder.c_str())) {
        while (const dirent* e = ::readdir(dir)) {
            const std::string name = e->d_name;
            if (name.empty() || name[0] == '.')
                continue; // hidden, and the folder itself and its parent
            struct stat st {};
            if (::stat(Join(s.folder, name).c_str(), &st) != 0)
                continue;
            Entry entry{Wide(name), S_ISDIR(st.st_mode), static_cast<long long>(st.st_size)};
            if (entry.folder || (!s.foldersOnly && Passes(s, entry.name)))
                s.entries.push_back(std::move(entry));
        }
        ::closedir(dir);
    }
    std::sort(s.entries.begin(), s.entries.end(), [](const Entry& a, const Entry& b) {
        if (a.folder != b.folder)
            return a.folder;
        return hvn::win::detail::CompareNoCase(a.name, b.name) < 0;
    });
}

std::wstring SizeText(const Entry& e)
{
    if (e.folder)
        return L"Folder";
    if (e.size < 1024)
        return std::to_wstring(e.size) + L" B";
    if (e.size < 1024 * 1024)
        return std::to_wstring((e.size + 1023) / 1024) + L" KB";
    return std::to_wstring((e.size + 1024 * 1024 - 1) / (1024 * 1024)) + L" MB";
}

void Show(HWND dialog, State& s)
{
    Read(s);
    SetDlgItemTextW(dialog, kPath, Wide(s.folder).c_str());
    HWND list = GetDlgItem(dialog, kFiles);
    SendMessageW(list, LVM_DELETEALLITEMS, 0, 0);
    for (size_t i = 0; i < s.entries.size(); ++i) {
        std::wstring name = s.entries[i].name;
        LVITEMW item{};
        item.mask = LVIF_TEXT | LVIF_PARAM;
        item.iItem = static_cast<int>(i);
        item.pszText = name.data();
        item.lParam = static_cast<LPARAM>(i);
        SendMessageW(list, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item));
        std::wstring size = SizeText(s.entries[i]);
        item.iSubItem = 1;
        item.pszText = size.data();
        SendMessageW(list, LVM_SETITEMTEXTW, i, reinterpret_cast<LPARAM>(&item));
    }
}

// Tells the hook what the person did: true when it refuses (CDN_FILEOK keeps the dialog).
// A hook refuses by its answer or, as dialog procedures answer, by DWLP_MSGRESULT.
bool Notify(HWND dialog, State& s, UINT code, wchar_t* file = nullptr)
{
    if (!s.hook || !IsWindow(s.hook))
        return false;
    OFNOTIFYW notify{};
    notify.hdr.hwndFrom = dialog;
    notify.hdr.code = code;
    notify.lpOFN = s.ofn;
    notify.pszFile = file;
    SetWindowLongPtrW(s.hook, DWLP_MSGRESULT, 0);
    const UINT_PTR answered = s.ofn->lpfnHook(s.hook, WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&notify));
    return answered || (IsWindow(s.hook) && GetWindowLongPtrW(s.hook, DWLP_MSGRESULT) != 0);
}

void Enter(HWND dialog, State& s, const std::string& folder)
{
    if (!IsFolder(folder))
        return;
    s.folder = folder.size() > 1 && folder.back() == '/' ? folder.substr(0, folder.size() - 1) : folder;
    Show(dialog, s);
    Notify(dialog, s, CDN_FOLDERCHANGE);
}

// The hook's child dialog: the hook answers its messages, WM_INITDIALOG with the record.
INT_PTR ChildProcedure(HWND child, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_INITDIALOG)
        SetWindowLongPtrW(child, DWLP_USER, lParam);
    auto* ofn = reinterpret_cast<OPENFILENAMEW*>(GetWindowLongPtrW(child, DWLP_USER));
    if (!ofn || !ofn->lpfnHook)
        return message == WM_INITDIALOG ? TRUE : FALSE;
    return static_cast<INT_PTR>(ofn->lpfnHook(child, message, wParam, lParam));
}

// The hook's child dialog below the dialog's controls, the dialog grown to hold it.
void MakeHookChild(HWND dialog, State& s)
{
    const OPENFILENAMEW& ofn = *s.ofn;
    const LPARAM record = reinterpret_cast<LPARAM>(s.ofn);
    HWND child = nullptr;
    if ((ofn.Flags & OFN_ENABLETEMPLATE) && ofn.lpTemplateName)
        child = CreateDialogParamW(ofn.hInstance, ofn.lpTemplateName, dialog, &ChildProcedure, record);
    if (!child) {
        // Without a template (or one that cannot be read) the hook still has its window.
        hvn::win::detail::TemplateBuilder empty(WS_CHILD | DS_CONTROL, L"", 8, L"MS Shell Dlg", 0, 0);
        child = CreateDialogIndirectParamW(nullptr, empty.Template(), dialog, &ChildProcedure, record);
    }
    if (!child)
        return;
    // Its controls take part in the dialog's Tab and arrow order, whatever its template says.
    SetWindowLongW(child, GWL_EXSTYLE, GetWindowLongW(child, GWL_EXSTYLE) | WS_EX_CONTROLPARENT);
    s.hook = child;
    RECT client, box, own;
    GetClientRect(dialog, &client);
    GetWindowRect(dialog, &box);
    GetWindowRect(child, &own);
    const int width = own.right - own.left, height = own.bottom - own.top;
    SetWindowPos(child, nullptr, 0, client.bottom, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    const int grow = std::max(0, width - static_cast<int>(client.right));
    // Grown about its middle, kept on the screen.
    const int top = std::max(0, static_cast<int>(box.top) - height / 2);
    const int left = std::max(0, static_cast<int>(box.left) - grow / 2);
    SetWindowPos(dialog, nullptr, left, top, box.right - box.left + grow, box.bottom - box.top + height,
                 SWP_NOZORDER | SWP_NOACTIVATE);
    if (width > 0 && height > 0)
        ShowWindow(child, SW_SHOWNA);
}

// A text asked of the dialog by CDM_: the size it needs with its terminator, copied when
// the buffer holds it.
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

std::vector<Place> PlacesOf()
{
    std::vector<Place> places;
    if (const char* home = std::getenv("HOME"); home && IsFolder(home))
        places.push_back(Place{L"Home", home});
    std::string desktop = hvn::win::SpecialFolderPath(CSIDL_DESKTOPDIRECTORY);
    if (!IsFolder(desktop))
        if (const char* home = std::getenv("HOME"))
            desktop = std::string(home) + "/Desktop";
    if (IsFolder(desktop))
        places.push_back(Place{L"Desktop", desktop});
    for (wchar_t letter = L'A'; letter <= L'Z'; ++letter) {
        const std::string root = hvn::win::GetDriveRoot(letter);
        if (!root.empty() && IsFolder(root))
            places.push_back(Place{std::wstring(1, letter) + L":", root});
    }
    places.push_back(Place{L"/", "/"});
    return places;
}

// The row chosen in the list (-1: none); the list's rows are the state's entries.
int Selected(HWND dialog)
{
    return static_cast<int>(
        SendDlgItemMessageW(dialog, kFiles, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED));
}

std::string PathOf(const State& s, const Entry& e)
{
    return Join(s.folder, hvn::win::WideToUtf8(e.name));
}

// The names typed into the name field: one, or several in quotes.
std::vector<std::wstring> TypedNames(const std::wstring& text)
{
    std::vector<std::wstring> names;
    if (text.find(L'"') == std::wstring::npos) {
        std::wstring one = text;
        one.erase(0, one.find_first_not_of(L' '));
        one.erase(one.find_last_not_of(L' ') + 1);
        if (!one.empty())
            names.push_back(one);
        return names;
    }
    for (size_t at = text.find(L'"'); at != std::wstring::npos; at = text.find(L'"', at)) {
        const size_t end = text.find(L'"', at + 1);
        if (end == std::wstring::npos)
            break;
        if (end > at + 1)
            names.push_back(text.substr(at + 1, end - at - 1));
        at = end + 1;
    }
    return names;
}

std::string PathOf(const State& s, const std::wstring& name)
{
    const bool absolute = name[0] == L'/' || name[0] == L'\\' || (name.size() > 1 && name[1] == L':');
    return absolute ? hvn::win::ToFsPath(std::wstring_view(name)) : Join(s.folder, hvn::win::ToFsPath(std::wstring_view(name)));
}

bool Ask(HWND dialog, const std::wstring& text, UINT type)
{
    wchar_t caption[128] = {0};
    GetWindowTextW(dialog, caption, 128);
    return MessageBoxW(dialog, text.c_str(), caption, type) == IDYES;
}

// The names in the field, checked as the program asked: true when the dialog may end.
bool Accept(HWND dialog, State& s)
{
    if (s.foldersOnly) {
        // The folder chosen in the list, else the one shown.
        const int i = Selected(dialog);
        s.chosen = {i >= 0 ? PathOf(s, s.entries[static_cast<size_t>(i)]) : s.folder};
        return true;
    }
    wchar_t buffer[4096] = {0};
    GetDlgItemTextW(dialog, kName, buffer, 4096);
    const std::vector<std::wstring> names = TypedNames(buffer);
    if (names.empty()) {
        // Nothing typed: the folder chosen in the list opens.
        const int i = Selected(dialog);
        if (i >= 0 && s.entries[static_cast<size_t>(i)].folder)
            Enter(dialog, s, PathOf(s, s.entries[static_cast<size_t>(i)]));
        return false;
    }
    const DWORD flags = s.ofn->Flags;
    if (names.size() == 1) {
        const std::wstring& name = names[0];
        if (name.find_first_of(L"*?") != std::wstring::npos) {
            s.customPattern = name;
            Show(dialog, s);
            return false;
        }
        const std::string path = PathOf(s, name);
        if (IsFolder(path)) {
            SetDlgItemTextW(dialog, kName, L"");
            Enter(dialog, s, path);
            return false;
        }
    }
    std::vector<std::string> paths;
    for (const std::wstring& name : names) {
        std::string path = PathOf(s, name);
        const size_t slash = path.find_last_of('/');
        const size_t dot = path.find_last_of('.');
        if (s.save && s.ofn->lpstrDefExt && *s.ofn->lpstrDefExt && (dot == std::string::npos || dot < slash))
            path += "." + hvn::win::WideToUtf8(s.ofn->lpstrDefExt);
        const std::wstring shown = Wide(path);
        if ((flags & OFN_PATHMUSTEXIST) && !IsFolder(path.substr(0, slash ? slash : 1))) {
            MessageBoxW(dialog, (shown + L"\nThe folder does not exist.").c_str(), nullptr, MB_OK | MB_ICONWARNING);
            return false;
        }
        if (!s.save && (flags & OFN_FILEMUSTEXIST) && !Exists(path)) {
            MessageBoxW(dialog, (shown + L"\nFile not found. Check the file name and try again.").c_str(), nullptr,
                        MB_OK | MB_ICONWARNING);
            return false;
        }
        if (s.save && Exists(path) && (flags & OFN_OVERWRITEPROMPT) &&
            !Ask(dialog, shown + L" already exists.\nDo you want to replace it?", MB_YESNO | MB_ICONWARNING))
            return false;
        if (s.save && !Exists(path) && (flags & OFN_CREATEPROMPT) &&
            !Ask(dialog, shown + L" does not exist.\nDo you want to create it?", MB_YESNO | MB_ICONQUESTION))
            return false;
        paths.push_back(path);
    }
    if (s.hook) {
        // The record is filled and the hook asked while the dialog still shows.
        std::wstring answer = OfferedAnswer(s);
        for (size_t i = 0; i < paths.size(); ++i)
            answer += (i ? L"|" : L"") + Wide(paths[i]);
        // A typed path names its own folder, as the dialog would show it on going there.
        const size_t slash = paths[0].find_last_of('/');
        s.confirmedFolder = Wide(slash == std::string::npos ? s.folder : paths[0].substr(0, slash ? slash : 1));
        const int confirmed = hvn::win::detail::ConfirmFileOnScreen(s.ofn, answer, s.save, s.hook);
        s.confirmedFolder.clear();
        if (confirmed < 0)
            return false;
    }
    s.chosen = paths;
    return true;
}

// The chosen files' names in the name field as a person would type them.
void NameFromSelection(HWND dialog, State& s)
{
    HWND list = GetDlgItem(dialog, kFiles);
    std::vector<std::wstring> names;
    for (int i = -1; (i = static_cast<int>(SendMessageW(list, LVM_GETNEXTITEM, static_cast<WPARAM>(i), LVNI_SELECTED))) >= 0;)
        if (!s.entries[static_cast<size_t>(i)].folder)
            names.push_back(s.entries[static_cast<size_t>(i)].name);
    if (names.empty())
        return;
    std::wstring text = names[0];
    if (names.size() > 1) {
        text.clear();
        for (const std::wstring& n : names)
            text += (text.empty() ? L"\"" : L" \"") + n + L"\"";
    }
    SetDlgItemTextW(dialog, kName, text.c_str());
}

INT_PTR Procedure(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    State* s = reinterpret_cast<State*>(GetWindowLongPtrW(dialog, DWLP_USER));
    switch (message) {
    case WM_INITDIALOG: {
        SetWindowLongPtrW(dialog, DWLP_USER, lParam);
        s = reinterpret_cast<State*>(lParam);
        HWND list = GetDlgItem(dialog, kFiles);
        RECT r;
        GetClientRect(list, &r);
        for (int c = 0; c < 2; ++c) {
            LVCOLUMNW col{};
            col.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_FMT;
            col.fmt = c ? LVCFMT_RIGHT : LVCFMT_LEFT;
            col.cx = c ? 80 : std::max(80, static_cast<int>(r.right) - 80 - 16);
            col.pszText = const_cast<LPWSTR>(c ? L"Size" : L"Name");
            SendMessageW(list, LVM_INSERTCOLUMNW, static_cast<WPARAM>(c), reinterpret_cast<LPARAM>(&col));
        }
        SendMessageW(list, LVM_SETEXTENDEDLISTVIEWSTYLE, LVS_EX_FULLROWSELECT, LVS_EX_FULLROWSELECT);
        for (const Place& p : s->places)
            SendDlgItemMessageW(dialog, kPlaces, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(p.label.c_str()));
        for (const Filter& f : s->filters)
            SendDlgItemMessageW(dialog, kTypes, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(f.description.c_str()));
        SendDlgItemMessageW(dialog, kTypes, CB_SETCURSEL, static_cast<WPARAM>(s->filter), 0);
        InitOffered(dialog, *s);
        if (s->foldersOnly) {
            Show(dialog, *s);
            SetFocus(GetDlgItem(dialog, kFiles));
            return FALSE;
        }
        if (s->ofn->lpstrFile && *s->ofn->lpstrFile) {
            std::wstring name = s->ofn->lpstrFile;
            const size_t sep = name.find_last_of(L"\\/");
            SetDlgItemTextW(dialog, kName, sep == std::wstring::npos ? name.c_str() : name.c_str() + sep + 1);
        }
        Show(dialog, *s);
        if (s->hooked) {
            MakeHookChild(dialog, *s);
            Notify(dialog, *s, CDN_INITDONE);
            Notify(dialog, *s, CDN_FOLDERCHANGE);
        }
        SetFocus(GetDlgItem(dialog, kName));
        SendDlgItemMessageW(dialog, kName, EM_SETSEL, 0, -1);
        return FALSE;
    }
    case CDM_GETSPEC:
    case CDM_GETFILEPATH:
    case CDM_GETFOLDERPATH: {
        if (!s || s->foldersOnly)
            return FALSE;
        std::wstring text;
        if (message == CDM_GETFOLDERPATH) {
            text = s->confirmedFolder.empty() ? Wide(s->folder) : s->confirmedFolder;
        } else {
            wchar_t buffer[4096] = {0};
            GetDlgItemTextW(dialog, kName, buffer, 4096);
            text = buffer;
            // A save dialog's field is the one name, without a folder typed in front of it.
            const size_t sep = text.find_last_of(L"\\/");
            if (s->save && message == CDM_GETSPEC && sep != std::wstring::npos)
                text.erase(0, sep + 1);
            if (message == CDM_GETFILEPATH) {
                const std::vector<std::wstring> names = TypedNames(text);
                text = names.empty() ? std::wstring() : Wide(PathOf(*s, names[0]));
            }
        }
        SetWindowLongPtrW(dialog, DWLP_MSGRESULT, CopyAnswer(text, wParam, lParam));
        return TRUE;
    }
    case WM_COMMAND: {
        if (!s)
            return FALSE;
        const WORD id = LOWORD(wParam), code = HIWORD(wParam);
        if (OfferedCommand(dialog, *s, id, code))
            return TRUE;
        if (id == IDOK && code == BN_CLICKED) {
            // Enter in the list opens the folder chosen there.
            const int i = Selected(dialog);
            if (GetFocus() == GetDlgItem(dialog, kFiles) && i >= 0 && s->entries[static_cast<size_t>(i)].folder &&
                !s->foldersOnly) {
                Enter(dialog, *s, PathOf(*s, s->entries[static_cast<size_t>(i)]));
                return TRUE;
            }
            if (Accept(dialog, *s))
                EndDialog(dialog, IDOK);
            return TRUE;
        }
        if (hvn::win::detail::EndOnOkOrCancel(dialog, wParam))
            return TRUE; // Cancel (OK is weighed above)
        if (id == kUp && code == BN_CLICKED) {
            Enter(dialog, *s, Parent(s->folder));
            return TRUE;
        }
        if (id == kPlaces && code == LBN_SELCHANGE) {
            const LRESULT i = SendDlgItemMessageW(dialog, kPlaces, LB_GETCURSEL, 0, 0);
            if (i >= 0 && static_cast<size_t>(i) < s->places.size())
                Enter(dialog, *s, s->places[static_cast<size_t>(i)].folder);
            return TRUE;
        }
        if (id == kTypes && code == CBN_SELCHANGE) {
            s->filter = static_cast<int>(SendDlgItemMessageW(dialog, kTypes, CB_GETCURSEL, 0, 0));
            s->customPattern.clear();
            Show(dialog, *s);
            if (s->hook) {
                // The hook reads the type from the record as it hears of it.
                s->ofn->nFilterIndex = static_cast<DWORD>(s->filter + 1);
                Notify(dialog, *s, CDN_TYPECHANGE);
            }
            return TRUE;
        }
        return FALSE;
    }
    case WM_NOTIFY: {
        const auto* header = reinterpret_cast<const NMHDR*>(lParam);
        if (!s || header->idFrom != kFiles)
            return FALSE;
        if (header->code == LVN_ITEMCHANGED) {
            const auto* change = reinterpret_cast<const NMLISTVIEW*>(lParam);
            if ((change->uNewState & LVIS_SELECTED) && !(change->uOldState & LVIS_SELECTED)) {
                NameFromSelection(dialog, *s);
                Notify(dialog, *s, CDN_SELCHANGE);
            }
            return FALSE;
        }
        if (header->code == static_cast<UINT>(NM_DBLCLK)) {
            const auto* activate = reinterpret_cast<const NMITEMACTIVATE*>(lParam);
            if (activate->iItem < 0 || static_cast<size_t>(activate->iItem) >= s->entries.size())
                return FALSE;
            const Entry& e = s->entries[static_cast<size_t>(activate->iItem)];
            if (e.folder) {
                Enter(dialog, *s, PathOf(*s, e));
            } else {
                SetDlgItemTextW(dialog, kName, e.name.c_str());
                if (Accept(dialog, *s))
                    EndDialog(dialog, IDOK);
            }
            return TRUE;
        }
        return FALSE;
    }
    default:
        return FALSE;
    }
}

std::string StartFolder(const OPENFILENAMEW& ofn)
{
    if (ofn.lpstrFile && *ofn.lpstrFile) {
        const std::wstring file = ofn.lpstrFile;
        const size_t sep = file.find_last_of(L"\\/");
        if (sep != std::wstring::npos) {
            const std::string folder = hvn::win::ToFsPath(std::wstring_view(file).substr(0, sep ? sep : 1));
            if (IsFolder(folder))
                return folder;
        }
    }
    if (ofn.lpstrInitialDir && *ofn.lpstrInitialDir) {
        const std::string folder = hvn::win::ToFsPath(std::wstring_view(ofn.lpstrInitialDir));
        if (IsFolder(folder))
            return folder;
    }
    char here[4096];
    if (::getcwd(here, sizeof here))
        return here;
    return "/";
}

// The browser's own controls (the folder shown, Up, the places and the list) in a template
// of the given height; the caller adds what its kind of question needs below them.
hvn::win::detail::TemplateBuilder Browser(const std::wstring& caption, short height, DWORD listStyle)
{
    hvn::win::detail::TemplateBuilder t(DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_CENTER, caption, 8,
                                        L"MS Shell Dlg", 330, height);
    t.Add(L"Static", L"Look in:", 0xFFFF, SS_LEFT, 7, 8, 40, 8);
    t.Add(L"Edit", L"", kPath, ES_AUTOHSCROLL | ES_READONLY | WS_BORDER, 50, 6, 230, 12);
    t.Add(L"Button", L"&Up", kUp, BS_PUSHBUTTON | WS_TABSTOP, 285, 5, 38, 14);
    t.Add(L"ListBox", L"", kPlaces, LBS_NOTIFY | WS_VSCROLL | WS_BORDER | WS_TABSTOP, 7, 24, 70, 148);
    t.Add(WC_LISTVIEWW, L"", kFiles, LVS_REPORT | LVS_SHOWSELALWAYS | listStyle | WS_BORDER | WS_TABSTOP, 82, 24, 241,
          148);
    return t;
}

bool AskFile(Prompt& prompt, bool save)
{
    auto* ofn = static_cast<OPENFILENAMEW*>(prompt.subject);
    if (!ofn)
        return false;
    State s;
    s.ofn = ofn;
    s.save = save;
    s.folder = StartFolder(*ofn);
    s.filters = FiltersOf(ofn->lpstrFilter);
    s.filter = ofn->nFilterIndex > 0 ? static_cast<int>(ofn->nFilterIndex) - 1 : 0;
    if (s.filters.empty() || static_cast<size_t>(s.filter) >= s.filters.size())
        s.filter = 0;
    s.places = PlacesOf();
    s.offered = hvn::win::CurrentFileDialogControls().controls;
    s.hooked = (ofn->Flags & OFN_ENABLEHOOK) && ofn->lpfnHook;
    const std::wstring caption = ofn->lpstrTitle && *ofn->lpstrTitle ? ofn->lpstrTitle : (save ? L"Save As" : L"Open");
    const short rows = OfferedRows(s.offered);
    hvn::win::detail::TemplateBuilder t = Browser(caption, static_cast<short>(214 + (rows ? 4 + 16 * rows : 0)),
                                                  (ofn->Flags & OFN_ALLOWMULTISELECT) ? 0 : LVS_SINGLESEL);
    t.Add(L"Static", L"File &name:", 0xFFFF, SS_LEFT, 7, 180, 50, 8);
    t.Add(L"Edit", L"", kName, ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP, 60, 178, 204, 12);
    t.Add(L"Static", L"Files of &type:", 0xFFFF, SS_LEFT, 7, 196, 50, 8);
    t.Add(L"ComboBox", L"", kTypes, CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP, 60, 194, 204, 80);
    t.Add(L"Button", save ? L"&Save" : L"&Open", IDOK, BS_DEFPUSHBUTTON | WS_TABSTOP, 270, 177, 53, 14);
    t.Add(L"Button", L"Cancel", IDCANCEL, BS_PUSHBUTTON | WS_TABSTOP, 270, 193, 53, 14);
    AddOffered(t, s.offered, 214);
    if (!hvn::win::detail::AskOkOrCancelOnScreen(prompt, t, &Procedure, reinterpret_cast<LPARAM>(&s)))
        return false;
    // Choices in the program's controls count as made also when the person cancels.
    if (prompt.answer != IDOK)
        prompt.answerText = OfferedAnswer(s);
    if (prompt.answer == IDOK) {
        // The type goes back only when the person chose another (the program then hears it).
        std::wstring text;
        const int before = ofn->nFilterIndex > 0 ? static_cast<int>(ofn->nFilterIndex) : 1;
        if (!s.filters.empty() && s.filter + 1 != before)
            text = L"#" + std::to_wstring(s.filter + 1) + L"|";
        text += OfferedAnswer(s);
        for (size_t i = 0; i < s.chosen.size(); ++i)
            text += (i ? L"|" : L"") + Wide(s.chosen[i]);
        prompt.answerText = text;
    }
    return true;
}

// The folder choice: the same places and folders, the chosen folder (or the one shown) as
// the answer.
bool AskFolder(Prompt& prompt)
{
    auto* info = static_cast<BROWSEINFOW*>(prompt.subject);
    State s;
    s.foldersOnly = true;
    char here[4096];
    s.folder = ::getcwd(here, sizeof here) ? here : "/";
    s.places = PlacesOf();
    const std::wstring caption = info && info->lpszTitle && *info->lpszTitle ? info->lpszTitle : L"Choose a folder";
    hvn::win::detail::TemplateBuilder t = Browser(caption, 196, LVS_SINGLESEL);
    t.Add(L"Button", L"OK", IDOK, BS_DEFPUSHBUTTON | WS_TABSTOP, 213, 177, 53, 14);
    t.Add(L"Button", L"Cancel", IDCANCEL, BS_PUSHBUTTON | WS_TABSTOP, 270, 177, 53, 14);
    if (!hvn::win::detail::AskOkOrCancelOnScreen(prompt, t, &Procedure, reinterpret_cast<LPARAM>(&s)))
        return false;
    if (prompt.answer == IDOK && !s.chosen.empty())
        prompt.answerText = Wide(s.chosen[0]);
    return true;
}

const bool g_registered = [] {
    hvn::win::SetScreenAsker(L"Folder", &AskFolder);
    hvn::win::SetScreenAsker(L"FileOpen", [](Prompt& p) { return AskFile(p, false); });
    hvn::win::SetScreenAsker(L"FileSave", [](Prompt& p) { return AskFile(p, true); });
    return true;
}();

} // namespace
