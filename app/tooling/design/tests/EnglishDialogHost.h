#pragma once
// Dialogs made from their templates in the English language library, on a host window.
#include <gtest/gtest.h>

#include "platform/mfc/AfxTypes.h"
#include "platform/mfc/CWinApp.h"
#include "platform/mfc/CWnd.h"
#include "platform/win/modules/Module.h"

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
    HMODULE english = nullptr;
    HINSTANCE previous = nullptr;
    CWnd host;
};
