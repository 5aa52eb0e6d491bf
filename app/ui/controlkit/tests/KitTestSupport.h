#pragma once
// What the kit's tests share: a GUI manager whose mode name the test sets, over a profile
// with the modes "Main" and "Edit"; a tool-sheet manager that records the help it is asked
// for; dialogs made from a captioned template with child controls placed in pixels.
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "platform/win/shell/HtmlHelp.h"
#include "platform/win/window/Window.h"
#include "ui/controlkit/dialogs/CDialogXPStyle.h"
#include "ui/guiframework/IToolsheetManager.h"
#include "ui/guiframework/MGuiManagedWnd.h"
#include "ui/guiframework/MGuiProfile.h"
#include "ui/guiframework/MGuiProfileRecords.h"

namespace kittest {

class TestGui : public MGuiManagedWnd {
public:
    TestGui() : m_profile(MSAXProductInfo(), MSAXApplicationInfo())
    {
        m_profile.AddMode(new MGuiProfileMode(L"Main"));
        m_profile.AddMode(new MGuiProfileMode(L"Edit"));
        SetProfile(&m_profile);
    }
    ~TestGui() override { SetProfile(nullptr); }
    std::wstring GetCurrentModeName() const override { return m_mode; }
    MGuiProfileMode* Mode(const std::wstring& name) const { return m_profile.FindMode(name); }

    std::wstring m_mode;
    MGuiProfile m_profile;
};

// The frame's GUI manager installed in the dialog manager for a test's life.
struct InstalledGui {
    InstalledGui() { CXPDialogManager::GetInstance()->SetGuiManagedWnd(&gui); }
    ~InstalledGui() { CXPDialogManager::DestroyInstance(); }
    TestGui gui;
};

class RecordingSheets : public IToolsheetManager {
public:
    RecordingSheets() { mp_this = this; }
    ~RecordingSheets() override { mp_this = nullptr; }
    void RegisterPage(CDockToolPage* page) override { pages.push_back(page); }
    void UpdateMinMaxStates() override { ++minMaxUpdates; }
    CDockToolBox* GetFreeToolBox() override { return nullptr; }
    void RefreshToolBox(CDockToolBox*) override {}
    void MovePageToToolBox(CDockToolPage*, CDockToolBox*) override {}
    bool SetHelpFile(const std::wstring& path) override
    {
        helpFile = path;
        return true;
    }
    int ShowContextHelp(const HELPINFO* info) override
    {
        contexts.push_back(info ? info->dwContextId : 0);
        controls.push_back(info ? info->iCtrlId : 0);
        return TRUE;
    }

    std::vector<CDockToolPage*> pages;
    int minMaxUpdates = 0;
    std::wstring helpFile;
    std::vector<DWORD_PTR> contexts;
    std::vector<int> controls;
};

// A captioned pop-up template without controls (the tests add them in pixels).
inline std::vector<WORD> PlainTemplate(DWORD style = WS_POPUP | WS_CAPTION | WS_THICKFRAME)
{
    DLGTEMPLATE head{};
    head.style = style;
    head.cx = 100;
    head.cy = 80;
    std::vector<WORD> words(sizeof head / 2 + 3, 0);
    std::memcpy(words.data(), &head, sizeof head);
    return words;
}

inline const DLGTEMPLATE* Bytes(const std::vector<WORD>& words)
{
    return reinterpret_cast<const DLGTEMPLATE*>(words.data());
}

inline HWND AddChild(CWnd& parent, const wchar_t* cls, UINT id, CRect r, DWORD style = WS_VISIBLE)
{
    return ::CreateWindowExW(0, cls, L"", WS_CHILD | style, r.left, r.top, r.Width(), r.Height(), parent.m_hWnd,
                             reinterpret_cast<HMENU>(UINT_PTR(id)), nullptr, nullptr);
}

inline CRect RectIn(HWND child, const CWnd& parent)
{
    RECT r{};
    ::GetWindowRect(child, &r);
    ::MapWindowPoints(nullptr, parent.m_hWnd, reinterpret_cast<POINT*>(&r), 2);
    return r;
}

inline CRect WindowRect(const CWnd& wnd)
{
    CRect r;
    wnd.GetWindowRect(&r);
    return r;
}

} // namespace kittest
