#include "platform/win/shell/HtmlHelp.h"

#include <cwctype>
#include <map>
#include <mutex>
#include <set>

namespace hvn::win {

namespace {
std::wstring FileKey(const std::wstring& file)
{
    // The file part before any "::" or ">" suffix, compared without letter case.
    std::wstring f = file.substr(0, std::min(file.find(L"::"), file.find(L'>')));
    for (auto& c : f) {
        c = static_cast<wchar_t>(std::towlower(c));
        if (c == L'/')
            c = L'\\';
    }
    return f;
}
} // namespace

struct HelpViewer::Impl {
    mutable std::mutex lock;
    std::map<std::wstring, std::set<DWORD>> scripts;
    std::vector<HelpRequest> requests;
};

HelpViewer::Impl& HelpViewer::_Impl() const
{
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
    impl.scripts[FileKey(file)] = std::set<DWORD>(contexts.begin(), contexts.end());
}

void HelpViewer::Reset()
{
    Impl& impl = _Impl();
    std::lock_guard<std::mutex> guard(impl.lock);
    impl.scripts.clear();
    impl.requests.clear();
}

std::vector<HelpRequest> HelpViewer::Requests() const
{
    Impl& impl = _Impl();
    std::lock_guard<std::mutex> guard(impl.lock);
    return impl.requests;
}

} // namespace hvn::win

extern "C" HWND HtmlHelpW(HWND, LPCWSTR file, UINT command, DWORD_PTR data)
{
    auto& impl = hvn::win::HelpViewer::Instance()._Impl();
    std::lock_guard<std::mutex> guard(impl.lock);
    hvn::win::HelpRequest request{file ? file : L"", command, 0, false};
    bool shown = file != nullptr;
    if (command == HH_HELP_CONTEXT) {
        request.data = data;
        auto it = impl.scripts.find(hvn::win::FileKey(request.file));
        if (it != impl.scripts.end())
            shown = shown && it->second.count(static_cast<DWORD>(data)) > 0;
    } else if (command == HH_DISPLAY_TEXT_POPUP) {
        const auto* popup = reinterpret_cast<const HH_POPUP*>(data);
        shown = popup != nullptr;
        if (popup) {
            request.popupStringId = popup->idString;
            request.popupAt = popup->pt;
            request.popupForeground = popup->clrForeground;
            request.popupBackground = popup->clrBackground;
        }
    }
    request.shown = shown;
    impl.requests.push_back(request);
    // Any non-null window stands for the viewer.
    static int viewerWindow;
    return shown ? reinterpret_cast<HWND>(&viewerWindow) : nullptr;
}
