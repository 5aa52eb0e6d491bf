#pragma once
// Dialogs made from their templates in the English language library, on a host window.
#include <gtest/gtest.h>

#include "platform/mfc/AfxTypes.h"
#include "platform/mfc/CWinApp.h"
#include "platform/mfc/CWnd.h"
#include "platform/win/modules/Module.h"
#include "platform/mfc/CString.h"
#include "platform/win/window/Prompter.h"

#include <string>
#include <vector>

class EnglishDialogHost : public ::testing::Test {
protected:
    EnglishDialogHost()
    {
        english = LoadLibraryW(L"Corvan_English.dll");
        previous = AfxGetResourceHandle();
        if (english)
            AfxSetResourceHandle(english);
        host.CreateEx(0, nullptr, L"host", WS_POPUP | WS_VISIBLE, CRect(0, 0, 600, 400), nullptr, 0);
    }
    ~EnglishDialogHost() override
    {
        host.DestroyWindow();
        AfxSetResourceHandle(previous);
        if (english)
            FreeLibrary(english);
    }
    // The texts of the message boxes asked since the prompter's log was cleared.
    static std::vector<std::wstring> Messages()
    {
        std::vector<std::wstring> texts;
        for (const hvn::win::Prompt& p : hvn::win::Prompter::Log())
            if (p.kind == L"MessageBox")
                texts.push_back(p.text);
        return texts;
    }
    static std::wstring Resource(UINT id)
    {
        CString text;
        text.LoadString(id);
        return static_cast<LPCWSTR>(text);
    }
    HMODULE english = nullptr;
    HINSTANCE previous = nullptr;
    CWnd host;
};
