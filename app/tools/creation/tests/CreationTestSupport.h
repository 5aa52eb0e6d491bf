#pragma once
// What the creation tools' dialog tests share: the application, preferences, operation
// manager and main window a dialog runs with, for a test's length; the prompter's script
// and log and the length unit are put back afterwards.
#include <gtest/gtest.h>

#include "common/MUserUnit.h"
#include "model/operations/manager/OperationManager.h"
#include "model/scene/core/Application.h"
#include "model/scene/database/Database.h"
#include "platform/mfc/CWinApp.h"
#include "platform/mfc/CWnd.h"
#include "platform/win/window/Prompter.h"
#include "ui/preferences/CPreferencesRP.h"

namespace creationtest {

class DialogTest : public ::testing::Test {
protected:
    DialogTest()
    {
        EXPECT_TRUE(main.CreateEx(0, L"STATIC", L"", WS_POPUP | WS_VISIBLE, CRect(0, 0, 800, 600), nullptr, 0));
        app.m_pMainWnd = &main;
    }
    ~DialogTest() override
    {
        hvn::win::Prompter::ClearScript();
        hvn::win::Prompter::ClearLog();
        MUserUnit::GetInstance().SetUnit(MUserUnit::UNIT_MM);
        app.m_pMainWnd = nullptr;
        main.DestroyWindow();
    }

    CWinApp app{L"CreationTools"};
    CorvanCore::Application application;
    CorvanCore::Database& db = *application.GetDatabase();
    CPreferencesRP preferences;
    OperationManager operations;
    CWnd main;
};

} // namespace creationtest
