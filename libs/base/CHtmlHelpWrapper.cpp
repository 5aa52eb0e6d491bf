#include "base/system/CHtmlHelpWrapper.h"

#include <algorithm>

#include "platform/win/files/AppProfile.h"
#include "platform/win/Format.h"
#include "platform/win/window/Prompter.h"

CHtmlHelpWrapper CHtmlHelpWrapper::mg_htmlhelpwrapper(false);

namespace {
constexpr DWORD kFirstTip = 0x8000;
const wchar_t* const kTip = L"Tip";

hvn::win::AppProfile& App()
{
    return hvn::win::AppProfile::Instance();
}
} // namespace

CHtmlHelpWrapper::CHtmlHelpWrapper(bool subtractHids) : m_subtractHids(subtractHids) {}

CHtmlHelpWrapper& CHtmlHelpWrapper::Instance()
{
    return mg_htmlhelpwrapper;
}

void CHtmlHelpWrapper::SetHelperRegistryPaths(const wchar_t* registryKey, const wchar_t* profileName,
                                              const wchar_t* helpPath)
{
    if (registryKey)
        m_registryKey = registryKey;
    if (profileName)
        m_profileName = profileName;
    if (helpPath)
        m_helpPath = helpPath;
}

void CHtmlHelpWrapper::AddToTextOnly(const int& controlId)
{
    m_textOnly.push_back(controlId);
}

bool CHtmlHelpWrapper::IsTextOnlyHelp(const int& controlId) const
{
    return std::find(m_textOnly.begin(), m_textOnly.end(), controlId) != m_textOnly.end();
}

std::wstring CHtmlHelpWrapper::_HelpFolder()
{
    const std::wstring& path = App().helpFilePath;
    const size_t slash = path.find_last_of(L"\\/");
    return slash == std::wstring::npos ? std::wstring() : path.substr(0, slash + 1);
}

int CHtmlHelpWrapper::ShowHelp(DWORD data, UINT command)
{
    const std::wstring& file = App().helpFilePath;
    if (command != HH_HELP_CONTEXT) {
        HtmlHelpW(nullptr, file.c_str(), HH_DISPLAY_TOPIC, data);
        return 1;
    }
    int kind;
    DWORD id = data;
    if (data <= 0x1FFFF) {
        // Identifiers below the menu range are not reduced: they would wrap around.
        if (m_subtractHids && id >= 0x10000)
            id -= 0x10000;
        kind = KIND_MENU;
    } else if (data <= 0x2FFFF) {
        if (m_subtractHids)
            id -= 0x20000;
        kind = KIND_DIALOG;
    } else if (data >= 0x50000) {
        kind = KIND_CONTROL;
    } else {
        return 0;
    }
    HtmlHelpW(nullptr, file.c_str(), HH_HELP_CONTEXT, id);
    _ShowID(kind, static_cast<int>(id));
    return 1;
}

int CHtmlHelpWrapper::ShowHelp(const HELPINFO* info)
{
    if (!info)
        return 0;
    const std::wstring& file = App().helpFilePath;
    const DWORD context = static_cast<DWORD>(info->dwContextId);
    if (IsTextOnlyHelp(info->iCtrlId)) {
        if (info->iCtrlId == 0xFFFF)
            return 1;
        HH_POPUP popup{};
        popup.cbStruct = static_cast<int>(sizeof(popup));
        popup.hinst = nullptr;
        popup.idString = context;
        popup.pszText = nullptr;
        popup.pt = info->MousePos;
        popup.clrForeground = 0xFFFFFFFFu;
        popup.clrBackground = 0xD0FFFF;
        popup.rcMargins = {-1, 0, -1, -1};
        popup.pszFont = nullptr;
        const std::wstring topics = file + L"::\\Help.txt";
        HtmlHelpW(nullptr, topics.c_str(), HH_DISPLAY_TEXT_POPUP, reinterpret_cast<DWORD_PTR>(&popup));
        _ShowID(KIND_CONTEXT_TEXT, static_cast<int>(context));
        return 1;
    }
    HtmlHelpW(nullptr, file.c_str(), HH_HELP_CONTEXT, context);
    int kind = KIND_CONTEXT_HTML;
    if (context < 0x20000)
        kind = KIND_MENU;
    else if (context < 0x30000)
        kind = KIND_DIALOG;
    else if (context >= 0x50000)
        kind = KIND_CONTROL;
    _ShowID(kind, static_cast<int>(context));
    return 1;
}

int CHtmlHelpWrapper::ShowTopic(const wchar_t* topic, const wchar_t* window)
{
    std::wstring path = App().helpFilePath;
    if (topic && *topic)
        path += std::wstring(L"::/") + topic;
    if (window && *window)
        path += std::wstring(L">") + window;
    HtmlHelpW(nullptr, path.c_str(), HH_DISPLAY_TOPIC, 0);
    return 1;
}

bool CHtmlHelpWrapper::ShowTutorial()
{
    const std::wstring path = _HelpFolder() + L"tutorial.chm";
    return HtmlHelpW(nullptr, path.c_str(), HH_DISPLAY_TOPIC, 0) != nullptr;
}

bool CHtmlHelpWrapper::ShowGettingStarted()
{
    const std::wstring path = _HelpFolder() + L"GettingStarted.chm";
    const UINT current = App().GetProfileInt(kTip, L"current", static_cast<int>(kFirstTip));
    if (HtmlHelpW(nullptr, path.c_str(), HH_HELP_CONTEXT, current)) {
        App().WriteProfileInt(kTip, L"current", static_cast<int>(current + 1));
        return true;
    }
    const bool shown = HtmlHelpW(nullptr, path.c_str(), HH_HELP_CONTEXT, kFirstTip) != nullptr;
    App().WriteProfileInt(kTip, L"current", static_cast<int>(shown ? kFirstTip + 1 : kFirstTip));
    return shown;
}

bool CHtmlHelpWrapper::ShowGettingStartedAtStartup()
{
    return App().GetProfileInt(kTip, L"StartUp", 1) == 1;
}

void CHtmlHelpWrapper::SetShowGettingStartedAtStartup(const bool& show)
{
    App().WriteProfileInt(kTip, L"StartUp", show ? 1 : 0);
}

void CHtmlHelpWrapper::_ShowID(const int& kind, const int& id)
{
    hvn::win::AppProfile& app = App();
    const std::wstring savedKey = app.registryKey, savedProfile = app.profileName, savedHelp = app.helpFilePath;
    if (!m_registryKey.empty())
        app.registryKey = m_registryKey;
    if (!m_profileName.empty())
        app.profileName = m_profileName;
    if (!m_helpPath.empty())
        app.helpFilePath = m_helpPath;
    const UINT showId = app.GetProfileInt(kTip, L"showid", 0);
    app.registryKey = savedKey;
    app.profileName = savedProfile;
    app.helpFilePath = savedHelp;
    if (showId == 0)
        return;
    static const wchar_t* const names[] = {L"Context HTML", L"Context Text", L"Normal dialog", L"Normal control",
                                           L"Normal menuitem"};
    const wchar_t* name = kind >= 0 && kind <= 4 ? names[kind] : L"";
    const std::wstring text = hvn::win::FormatW(L"%s: 0x%X", name, static_cast<unsigned>(id));
    MessageBoxW(nullptr, text.c_str(), nullptr, MB_OK);
}
