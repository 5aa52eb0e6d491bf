#pragma once
// What the tool dialogs' tests share: a part of one triangle in the active data set, the
// application's main window the dialogs are owned by, the script of one modal dialog and a
// modal run that ends with OK.
#include <cstdint>
#include <functional>

#include <gtest/gtest.h>

#include "kernel/mesh/core/MStlBase.h"
#include "model/scene/database/Database.h"
#include "model/scene/parts/Part.h"
#include "platform/mfc/AfxTypes.h"
#include "platform/mfc/CWinApp.h"
#include "platform/mfc/CDialog.h"
#include "platform/mfc/CWnd.h"
#include "platform/win/window/Prompter.h"
#include "platform/win/window/Window.h"

namespace tooldialogstest {

// A part of one triangle from the origin to `size` along X and Y (internal units).
inline CorvanCore::Part* AddTrianglePart(CorvanCore::Database& database, bool selected, int32_t size = 100)
{
    auto* mesh = new MStlBase();
    const int32_t a[3] = {0, 0, 0}, b[3] = {size, 0, 0}, c[3] = {0, size, 0};
    mesh->AddTriangle(a, b, c);
    auto* part = new CorvanCore::Part(mesh);
    database.MoveItemToDataSet(database.GetActiveDataSet(), part, false);
    part->SetSelected(selected);
    return part;
}

// The application's main window for the test's length.
class MainWindow {
public:
    explicit MainWindow(CWinApp& app) : m_app(app)
    {
        EXPECT_TRUE(window.CreateEx(0, L"STATIC", L"", WS_POPUP | WS_VISIBLE, CRect(0, 0, 800, 600), nullptr, 0));
        m_app.m_pMainWnd = &window;
    }
    ~MainWindow()
    {
        m_app.m_pMainWnd = nullptr;
        window.DestroyWindow();
    }
    MainWindow(const MainWindow&) = delete;
    MainWindow& operator=(const MainWindow&) = delete;

    CWnd window;

private:
    CWinApp& m_app;
};

// The next modal dialog: `act` sees it open, then `button` is pressed; a message box it
// shows is confirmed and the dialog, when a refused value kept it open, cancelled.
inline void ScriptDialog(const std::function<void(HWND)>& act, int button = IDOK)
{
    hvn::win::Prompter::ScriptSteps({{0,
                                      [act, button](HWND d) {
                                          act(d);
                                          ::SendMessageW(d, WM_COMMAND, WPARAM(button), 0);
                                      },
                                      {}},
                                     {IDOK, nullptr, {}},
                                     {IDCANCEL, nullptr, {}}});
}

// Runs a modal dialog: `act` sees it open, then OK; an OK the dialog refuses leaves it to
// Cancel.
inline INT_PTR RunThenOk(CDialog& dialog, const std::function<void(HWND)>& act)
{
    hvn::win::Prompter::ScriptSteps({{0,
                                      [&](HWND d) {
                                          act(d);
                                          ::SendMessageW(d, WM_COMMAND, IDOK, 0);
                                      },
                                      {}},
                                     {IDCANCEL, nullptr, {}}});
    const INT_PTR result = dialog.DoModal();
    hvn::win::Prompter::ClearScript();
    return result;
}

} // namespace tooldialogstest
