// The annotation text dialog run modally on a real screen (a private Xvfb): the dialog is
// mapped with OK greyed, text typed through XTest enables OK, and a click on OK ends the
// run with the typed text read back.
#include <gtest/gtest.h>

#include <string>

#include "measure/ui/AnnotationTextDialog.h"
#include "platform/tests/x11/XServer.h"
#include "platform/win/window/Input.h"
#include "platform/win/window/Prompter.h"
#include "platform/win/window/Window.h"
#include "ui/preferences/tests/PreferenceTestRoot.h"
// Last: Xlib's macros (None, Absolute...) would break the headers above.
#include "platform/tests/x11/XTestInput.h"

namespace {

using Measure::CDlgAnnotationText;

// What the script saw, inside the dialog's own loop.
struct Seen {
    bool mapped = false, greyedAtFirst = false, enabledAfterTyping = false, clicked = false;
} g_seen;

void ClickOn(HWND control)
{
    RECT r{};
    ::GetWindowRect(control, &r);
    x11_test::Click((r.left + r.right) / 2, (r.top + r.bottom) / 2);
}

void TypeAndConfirm(HWND, UINT, UINT_PTR timer, DWORD)
{
    ::KillTimer(nullptr, timer);
    HWND dialog = ::FindWindowW(nullptr, L"Annotation text");
    if (!dialog)
        return;
    g_seen.mapped = x11_test::PumpUntil([&] { return x11_test::Mapped(dialog); });
    HWND ok = ::GetDlgItem(dialog, IDOK);
    g_seen.greyedAtFirst = !::IsWindowEnabled(ok);
    ClickOn(::GetDlgItem(dialog, int(CDlgAnnotationText::kText)));
    x11_test::Key(XK_h);
    x11_test::Key(XK_i);
    g_seen.enabledAfterTyping = x11_test::PumpUntil([&] { return ::IsWindowEnabled(ok) != FALSE; });
    if (!g_seen.enabledAfterTyping) {
        ::PostMessageW(dialog, WM_COMMAND, IDCANCEL, 0);
        return;
    }
    ClickOn(ok);
    g_seen.clicked = true;
}

TEST(AnnotationTextDialogScreen, TypedTextEnablesOkAndAClickEndsTheRunWithIt)
{
    ASSERT_TRUE(x11_test::Failure().empty()) << x11_test::Failure();
    preferencestest::TestRoot test{"corvan-annotation-text-screen-"};
    ASSERT_NE(test.english, nullptr);
    hvn::win::ResetInputState();
    ASSERT_TRUE(hvn::win::PeopleAnswer());
    CDlgAnnotationText dialog(1);
    ::SetTimer(nullptr, 0, 50, TypeAndConfirm);
    EXPECT_EQ(dialog.DoModal(), IDOK);
    EXPECT_TRUE(g_seen.mapped);
    EXPECT_TRUE(g_seen.greyedAtFirst);
    EXPECT_TRUE(g_seen.enabledAfterTyping);
    EXPECT_TRUE(g_seen.clicked);
    EXPECT_EQ(dialog.text, L"hi");
    EXPECT_TRUE(dialog.fixedPosition) << "mode 1 starts with a fixed position";
}

} // namespace
