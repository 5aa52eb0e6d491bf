#include "platform/win/shell/AutoComplete.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cwctype>
#include <map>
#include <mutex>

#include "platform/win/CodePage.h"
#include "platform/win/controls/Controls.h"
#include "platform/win/window/Input.h"

namespace {

constexpr int kListId = 1;
constexpr int kVisibleRows = 8;

struct Completion {
    DWORD flags = 0;
    WNDPROC previous = nullptr;
    HWND dropdown = nullptr;
    bool choosing = false; // the edit's text is being set from the list
};

std::mutex& Lock()
{
    static std::mutex lock;
    return lock;
}

std::map<HWND, Completion>& Completions()
{
    static auto* map = new std::map<HWND, Completion>;
    return *map;
}

bool Find(HWND edit, Completion& out)
{
    std::lock_guard<std::mutex> guard(Lock());
    auto it = Completions().find(edit);
    if (it == Completions().end())
        return false;
    out = it->second;
    return true;
}

bool IsSeparator(wchar_t c) { return c == L'/' || c == L'\\'; }

bool StartsWithFolded(const std::wstring& name, const std::wstring& prefix)
{
    if (prefix.size() > name.size())
        return false;
    for (size_t i = 0; i < prefix.size(); ++i)
        if (std::towlower(wint_t(name[i])) != std::towlower(wint_t(prefix[i])))
            return false;
    return true;
}

std::wstring EditText(HWND edit)
{
    const int n = GetWindowTextLengthW(edit);
    std::wstring text(size_t(std::max(n, 0)) + 1, L'\0');
    GetWindowTextW(edit, text.data(), n + 1);
    text.resize(wcslen(text.c_str()));
    return text;
}

HWND ListOf(HWND dropdown) { return dropdown ? GetDlgItem(dropdown, kListId) : nullptr; }

void Hide(HWND dropdown)
{
    if (dropdown && IsWindow(dropdown) && IsWindowVisible(dropdown))
        ShowWindow(dropdown, SW_HIDE);
}

// The edit takes the list's entry as if typed, without offering again.
void Choose(HWND edit, const std::wstring& text)
{
    {
        std::lock_guard<std::mutex> guard(Lock());
        Completions()[edit].choosing = true;
    }
    SetWindowTextW(edit, text.c_str());
    SendMessageW(edit, EM_SETSEL, text.size(), text.size());
    std::lock_guard<std::mutex> guard(Lock());
    Completions()[edit].choosing = false;
}

LRESULT DropdownProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_COMMAND && LOWORD(wParam) == kListId && HIWORD(wParam) == LBN_SELCHANGE) {
        HWND list = reinterpret_cast<HWND>(lParam);
        const auto row = int(SendMessageW(list, LB_GETCURSEL, 0, 0));
        HWND edit = reinterpret_cast<HWND>(GetWindowLongPtrW(window, GWLP_USERDATA));
        if (row >= 0 && edit && IsWindow(edit)) {
            const auto n = int(SendMessageW(list, LB_GETTEXTLEN, WPARAM(row), 0));
            std::wstring text(size_t(std::max(n, 0)) + 1, L'\0');
            SendMessageW(list, LB_GETTEXT, WPARAM(row), reinterpret_cast<LPARAM>(text.data()));
            text.resize(wcslen(text.c_str()));
            Choose(edit, text);
            Hide(window);
        }
        return 0;
    }
    if (message == WM_MOUSEACTIVATE)
        return MA_NOACTIVATE;
    return DefWindowProcW(window, message, wParam, lParam);
}

HWND MakeDropdown(HWND edit)
{
    static const bool registered = [] {
        WNDCLASSW c{};
        c.lpfnWndProc = DropdownProc;
        c.lpszClassName = hvn::win::kAutoSuggestClass;
        return RegisterClassW(&c) != 0;
    }();
    if (!registered)
        return nullptr;
    HWND dropdown = CreateWindowExW(WS_EX_TOOLWINDOW | WS_EX_TOPMOST, hvn::win::kAutoSuggestClass, L"",
                                    WS_POPUP | WS_BORDER, 0, 0, 100, 100, GetAncestor(edit, GA_ROOT), nullptr,
                                    nullptr, nullptr);
    if (!dropdown)
        return nullptr;
    SetWindowLongPtrW(dropdown, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(edit));
    CreateWindowExW(0, WC_LISTBOXW, L"", WS_CHILD | WS_VISIBLE | WS_VSCROLL | LBS_NOTIFY | LBS_NOINTEGRALHEIGHT, 0,
                    0, 100, 100, dropdown, reinterpret_cast<HMENU>(UINT_PTR(kListId)), nullptr, nullptr);
    return dropdown;
}

// Offers what the edit's text now names: fills and places the list, or hides it.
void Offer(HWND edit)
{
    Completion c;
    if (!Find(edit, c) || c.choosing)
        return;
    const bool foldersOnly = (c.flags & SHACF_FILESYS_DIRS) != 0;
    const std::vector<std::wstring> found = hvn::win::FileSystemSuggestions(EditText(edit), foldersOnly);
    if (found.empty()) {
        Hide(c.dropdown);
        return;
    }
    if (!c.dropdown || !IsWindow(c.dropdown)) {
        c.dropdown = MakeDropdown(edit);
        if (!c.dropdown)
            return;
        std::lock_guard<std::mutex> guard(Lock());
        Completions()[edit].dropdown = c.dropdown;
    }
    HWND list = ListOf(c.dropdown);
    SendMessageW(list, LB_RESETCONTENT, 0, 0);
    for (const std::wstring& entry : found)
        SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(entry.c_str()));
    RECT r{};
    GetWindowRect(edit, &r);
    const auto row = int(SendMessageW(list, LB_GETITEMHEIGHT, 0, 0));
    const int rows = std::min(int(found.size()), kVisibleRows);
    const int height = std::max(row, 1) * rows + 2;
    const int width = std::max(int(r.right - r.left), 120);
    SetWindowPos(c.dropdown, HWND_TOPMOST, r.left, r.bottom, width, height, SWP_NOACTIVATE | SWP_SHOWWINDOW);
    MoveWindow(list, 0, 0, width - 2, height - 2, TRUE);
}

// Up and Down walk the open list; true when the key was the list's.
bool Walk(HWND edit, WPARAM key)
{
    Completion c;
    if (!Find(edit, c) || !c.dropdown || !IsWindowVisible(c.dropdown))
        return false;
    if (key == VK_ESCAPE) {
        Hide(c.dropdown);
        return true;
    }
    if (key != VK_DOWN && key != VK_UP)
        return false;
    HWND list = ListOf(c.dropdown);
    const auto count = int(SendMessageW(list, LB_GETCOUNT, 0, 0));
    const auto current = int(SendMessageW(list, LB_GETCURSEL, 0, 0));
    int next = key == VK_DOWN ? current + 1 : (current < 0 ? count - 1 : current - 1);
    next = std::clamp(next, 0, std::max(count - 1, 0));
    SendMessageW(list, LB_SETCURSEL, WPARAM(next), 0);
    const auto n = int(SendMessageW(list, LB_GETTEXTLEN, WPARAM(next), 0));
    std::wstring text(size_t(std::max(n, 0)) + 1, L'\0');
    SendMessageW(list, LB_GETTEXT, WPARAM(next), reinterpret_cast<LPARAM>(text.data()));
    text.resize(wcslen(text.c_str()));
    Choose(edit, text);
    return true;
}

LRESULT EditProc(HWND edit, UINT message, WPARAM wParam, LPARAM lParam)
{
    Completion c;
    if (!Find(edit, c))
        return DefWindowProcW(edit, message, wParam, lParam);
    if (message == WM_KEYDOWN && Walk(edit, wParam))
        return 0;
    const std::wstring before = message == WM_CHAR || message == WM_KEYDOWN || message == WM_PASTE ? EditText(edit)
                                                                                                  : std::wstring();
    const LRESULT result = CallWindowProcW(c.previous, edit, message, wParam, lParam);
    switch (message) {
    case WM_CHAR:
    case WM_KEYDOWN:
    case WM_PASTE:
        if (IsWindow(edit) && EditText(edit) != before)
            Offer(edit);
        break;
    case WM_KILLFOCUS: {
        // A click on the list keeps it until it has taken the entry.
        HWND to = reinterpret_cast<HWND>(wParam);
        if (!(c.dropdown && to && (to == c.dropdown || IsChild(c.dropdown, to))))
            Hide(c.dropdown);
        break;
    }
    case WM_NCDESTROY: {
        std::lock_guard<std::mutex> guard(Lock());
        Completions().erase(edit);
        if (c.dropdown && IsWindow(c.dropdown))
            PostMessageW(c.dropdown, WM_CLOSE, 0, 0);
        break;
    }
    default: break;
    }
    return result;
}

} // namespace

extern "C" HRESULT SHAutoComplete(HWND edit, DWORD flags)
{
    wchar_t cls[32] = {};
    if (!edit || !IsWindow(edit) || !GetClassNameW(edit, cls, 32) || std::wstring(cls) != WC_EDITW)
        return E_INVALIDARG;
    std::lock_guard<std::mutex> guard(Lock());
    auto it = Completions().find(edit);
    if (it != Completions().end()) {
        it->second.flags = flags;
        return S_OK;
    }
    Completion c;
    c.flags = flags;
    c.previous = reinterpret_cast<WNDPROC>(GetWindowLongPtrW(edit, GWLP_WNDPROC));
    Completions()[edit] = c;
    SetWindowLongPtrW(edit, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(EditProc));
    return S_OK;
}

namespace hvn::win {

std::vector<std::wstring> FileSystemSuggestions(const std::wstring& typed, bool foldersOnly, size_t limit)
{
    std::vector<std::wstring> out;
    const auto slash = std::find_if(typed.rbegin(), typed.rend(), IsSeparator);
    if (slash == typed.rend())
        return out;
    const size_t split = size_t(typed.rend() - slash); // just past the separator
    const std::wstring folder = typed.substr(0, split), prefix = typed.substr(split);
    std::wstring native = folder;
    std::replace(native.begin(), native.end(), L'\\', L'/');
    // A trailing slash would make the kernel resolve a link in the folder's place, past
    // O_NOFOLLOW.
    while (native.size() > 1 && native.back() == L'/')
        native.pop_back();
    const int fd = open(WideToUtf8(native).c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return out;
    DIR* dir = fdopendir(fd);
    if (!dir) {
        close(fd);
        return out;
    }
    const bool hidden = !prefix.empty() && prefix[0] == L'.';
    while (const dirent* entry = readdir(dir)) {
        const std::string name = entry->d_name;
        if (name == "." || name == ".." || (name[0] == '.' && !hidden))
            continue;
        const std::wstring wide = Utf8ToWide(name);
        if (!StartsWithFolded(wide, prefix))
            continue;
        struct stat st{};
        if (fstatat(fd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0)
            continue;
        if (S_ISLNK(st.st_mode) || !(S_ISDIR(st.st_mode) || (!foldersOnly && S_ISREG(st.st_mode))))
            continue;
        out.push_back(folder + wide);
    }
    closedir(dir);
    std::sort(out.begin(), out.end());
    if (out.size() > limit)
        out.resize(limit);
    return out;
}

HWND AutoSuggestList(HWND edit)
{
    Completion c;
    return Find(edit, c) && c.dropdown && IsWindow(c.dropdown) ? c.dropdown : nullptr;
}

} // namespace hvn::win
