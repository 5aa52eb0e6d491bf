// The program's end as a person closes the main window (its close box, or the window
// manager, send WM_CLOSE) while an automation client still holds the program: the window
// only hides, and when the client lets go the window goes and the run ends through WM_QUIT
// and the program's own ExitInstance.
#include <gtest/gtest.h>

#include "../x11/AppScreenHarness.h"

#include "platform/com/OleFactory.h"
#include "platform/win/window/Window.h"

using app_screen::AppScreenHarness;

TEST(ProgramEndScreen, ClosedWhileAClientHoldsItTheProgramEndsWhenTheClientLetsGo)
{
    AppScreenHarness run;
    ASSERT_EQ(run.Start(), "");
    const HWND frame = run.FrameWindow();
    ASSERT_NE(frame, nullptr);
    bool client = false;
    const std::string stuck = run.Run({
        {"the main window shown", [&] { return ::IsWindowVisible(frame) != FALSE; },
         [&] {
             AfxOleLockApp(); // as an automation client's object does
             client = true;
             ::PostMessageW(frame, WM_CLOSE, 0, 0);
         }},
        {"the main window hidden for the client",
         [&] { return ::IsWindow(frame) && !::IsWindowVisible(frame); },
         [&] {
             EXPECT_FALSE(run.Ended());
             AfxOleUnlockApp();
             client = false;
         }},
        {"the run ended", [&] { return run.Ended(); }, nullptr},
    });
    if (client)
        AfxOleUnlockApp();
    EXPECT_EQ(stuck, "");
    EXPECT_FALSE(::IsWindow(frame)) << "the main window went";
}
