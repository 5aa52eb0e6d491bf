/*
 * Answers HTML Help calls from one process-wide record that the viewer's methods and HtmlHelpW
 * share under a mutex. A request is first judged against the script of its file and recorded; on
 * an X11 display a topic or context request is then resolved to a page and opened, and the
 * recorded answer is corrected. Scripts, anchors and the fallback page affect only requests made
 * after they are set. Opening runs with the mutex released, so it works on copies or on methods
 * that lock for themselves.
 */
#include "platform/win/shell/HtmlHelp.h"

#include <cwctype>
#include <filesystem>
#include <map>
#include <mutex>
#include <set>
#include <system_error>

#include "platform/win/CodePage.h"
#include "platform/win/modules/Module.h"
#include "platform/win/shell/Shell.h"
#include "platform/win/shell/WebBrowser.h"
#include "platform/win/window/Display.h"
#include "platform/win/window/Prompter.h"

namespace hvn::win {

namespace {
std::wstring FileKey(const std::wstring& file)
{
    // The file part before any "::" or ">" suffix, compared without letter case.
    std::wstring f = file.substr(0, std::min(file.find(L"::"), file.find(L'>')));
    // Letter case and slash style are folded so that one file has one key:
    // "Docs/Guide.chm::/a.htm" gives "docs\guide.chm".
    for (auto& c : f) {
        c = static_cast<wchar_t>(std::towlower(c));
        if (c == L'/')
            c = L'\\';
    }
    return f;
}
std::wstring Lower(std::wstring s)
{
    for (auto& c : s)
        c = static_cast<wchar_t>(std::towlower(c));
    return s;
}

// The entry of a folder whose name equals `name` ignoring letter case (the exact one first).
std::filesystem::path MatchIgnoringCase(const std::filesystem::path& folder, const std::wstring& name)
{
    std::error_code error;
    if (std::filesystem::exists(folder / name, error))
        return folder / name;
    const std::wstring want = Lower(name);
    // A folder that cannot be opened sets the error and yields no entries, so it ends in the same
    // empty path as a name without a match.
    for (const auto& entry : std::filesystem::directory_iterator(folder, error))
        if (Lower(entry.path().filename().wstring()) == want)
            return entry.path();
    return {};
}
} // namespace

// The lock guards the other fields. A file absent from scripts accepts any context number, while
// one present with an empty set accepts none.
struct HelpViewer::Impl {
    mutable std::mutex lock;
    std::map<std::wstring, std::set<DWORD>> scripts;
    std::vector<HelpRequest> requests;
    std::wstring fallbackPage, missingMessage;
    std::map<DWORD, std::wstring> anchors;
};

std::wstring HelpViewer::PageFor(const std::wstring& file)
{
    std::wstring name = file.substr(0, std::min(file.find(L"::"), file.find(L'>')));
    // This must come before the path is built: on POSIX a backslash is an ordinary character of a
    // name and would not split folders.
    for (auto& c : name)
        if (c == L'\\')
            c = L'/';
    if (name.empty())
        return {};
    std::filesystem::path path(name);
    if (path.is_relative())
        path = std::filesystem::path(Utf8ToWide(ProgramFolder())) / path;
    // With the program in /opt/app, "Docs\Guide.chm::/a.htm" is /opt/app/Docs/Guide.chm by now and
    // becomes /opt/app/Docs/Guide.html.
    path.replace_extension(L".html");
    // From the root down, each folder and the page found whatever their letter case.
    std::filesystem::path found = path.root_path();
    for (const auto& part : path.relative_path()) {
        found = MatchIgnoringCase(found.empty() ? std::filesystem::path(L".") : found, part.wstring());
        if (found.empty())
            return {};
    }
    std::error_code error;
    // A folder that bears the page's name does not count as a page.
    return std::filesystem::is_regular_file(found, error) ? found.wstring() : std::wstring();
}

void HelpViewer::SetContextAnchors(const std::map<DWORD, std::wstring>& anchors)
{
    Impl& impl = _Impl();
    std::lock_guard<std::mutex> guard(impl.lock);
    impl.anchors = anchors;
}

std::wstring HelpViewer::AnchorOf(DWORD context) const
{
    Impl& impl = _Impl();
    std::lock_guard<std::mutex> guard(impl.lock);
    const auto it = impl.anchors.find(context);
    return it == impl.anchors.end() ? std::wstring() : it->second;
}

void HelpViewer::SetFallbackPage(const std::wstring& page, const std::wstring& missingMessage)
{
    Impl& impl = _Impl();
    std::lock_guard<std::mutex> guard(impl.lock);
    impl.fallbackPage = page;
    impl.missingMessage = missingMessage;
}

std::pair<std::wstring, std::wstring> HelpViewer::FallbackPage() const
{
    Impl& impl = _Impl();
    std::lock_guard<std::mutex> guard(impl.lock);
    return {impl.fallbackPage, impl.missingMessage};
}

HelpViewer::Impl& HelpViewer::_Impl() const
{
    // Allocated once and never freed, so a help call made while static objects are being destroyed
    // still finds a live mutex and maps.
    static auto* impl = new Impl;
    return *impl;
}

HelpViewer& HelpViewer::Instance()
{
    static HelpViewer viewer;
    return viewer;
}

void HelpViewer::ScriptContexts(const std::wstring& file, const std::vector<DWORD>& contexts)
{
    Impl& impl = _Impl();
    std::lock_guard<std::mutex> guard(impl.lock);
    // A new script replaces the file's earlier one instead of adding to it, and repeated numbers
    // collapse in the set.
    impl.scripts[FileKey(file)] = std::set<DWORD>(contexts.begin(), contexts.end());
}

void HelpViewer::Reset()
{
    Impl& impl = _Impl();
    std::lock_guard<std::mutex> guard(impl.lock);
    impl.scripts.clear();
    impl.requests.clear();
    impl.fallbackPage.clear();
    impl.missingMessage.clear();
    impl.anchors.clear();
}

std::vector<HelpRequest> HelpViewer::Requests() const
{
    Impl& impl = _Impl();
    std::lock_guard<std::mutex> guard(impl.lock);
    return impl.requests;
}

} // namespace hvn::win

extern "C" HWND HtmlHelpW(HWND caller, LPCWSTR file, UINT command, DWORD_PTR data)
{
    auto& impl = hvn::win::HelpViewer::Instance()._Impl();
    std::unique_lock<std::mutex> guard(impl.lock);
    hvn::win::HelpRequest request{file ? file : L"", command, 0, false};
    bool shown = file != nullptr;
    if (command == HH_HELP_CONTEXT) {
        request.data = data;
        auto it = impl.scripts.find(hvn::win::FileKey(request.file));
        // The script can only turn the answer down; a null file stays unshown whatever the set
        // holds.
        if (it != impl.scripts.end())
            shown = shown && it->second.count(static_cast<DWORD>(data)) > 0;
    } else if (command == HH_DISPLAY_TEXT_POPUP) {
        // For this command data is the address of a record, so its fields are copied into the
        // request rather than the pointer kept.
        const auto* popup = reinterpret_cast<const HH_POPUP*>(data);
        shown = popup != nullptr;
        if (popup) {
            request.popupStringId = popup->idString;
            request.popupAt = popup->pt;
            request.popupForeground = popup->clrForeground;
            request.popupBackground = popup->clrBackground;
        }
    }
    // An index is kept, not a reference: a nested request can grow the vector and move its
    // elements while the lock is released.
    const size_t index = impl.requests.size();
    impl.requests.push_back(request);
    const std::wstring fallback = impl.fallbackPage, missing = impl.missingMessage;
    guard.unlock(); // the opener and the message box may run a while, and may ask for help

    // On a display the page itself opens, and the answer says whether it did.
    if (hvn::win::CurrentDisplay() == hvn::win::DisplayKind::X11 &&
        (command == HH_DISPLAY_TOPIC || command == HH_HELP_CONTEXT)) {
        std::wstring page = hvn::win::HelpViewer::PageFor(request.file);
        std::error_code error;
        if (page.empty() && !fallback.empty() && std::filesystem::is_regular_file(fallback, error))
            page = fallback;
        // From here the answer depends on what opens, not on the script. OpenWithDesktop returns
        // true once the opener has started; if that opener gives up later, the callback shows the
        // program's own window.
        shown = false;
        if (!page.empty()) {
            // The place that belongs to the asking dialog, for the program's own window (a
            // desktop's opener drops what follows a file's name).
            std::wstring place = page;
            // AnchorOf takes the same non-recursive mutex, so this works only because the guard
            // was unlocked above.
            if (command == HH_HELP_CONTEXT)
                if (const std::wstring anchor = hvn::win::HelpViewer::Instance().AnchorOf(static_cast<DWORD>(data));
                    !anchor.empty())
                    place += L"#" + anchor;
            // A desktop that opens no page still has the program's own window for it.
            shown = hvn::win::OpenWithDesktop(page, [place] { hvn::win::ShowHelpPageWindow(place); }) ||
                    hvn::win::ShowHelpPageWindow(place) != nullptr;
        } else if (!missing.empty())
            MessageBoxW(caller, missing.c_str(), nullptr, MB_OK | MB_ICONINFORMATION);
    }
    guard.lock();
    // Reset may have emptied the list while the lock was released.
    if (index < impl.requests.size())
        impl.requests[index].shown = shown;
    // Any non-null window stands for the viewer.
    static int viewerWindow;
    return shown ? reinterpret_cast<HWND>(&viewerWindow) : nullptr;
}
