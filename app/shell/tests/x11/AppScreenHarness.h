#pragma once
// The whole program on the screen tests' own X server, in the test process: started as
// `Corvan` starts it (a fresh home, configuration and registry folder of the test's own,
// an open-box part on the command line) and pumped as CWinApp::Run pumps, idle passes
// included. A person's steps come through XTest; each waits for what it needs, also inside
// the modal loops of menus and dialogs (a timer of the frame ticks the steps there).
// Results come from the screen, the X window tree and the program.
#include <array>
#include <cstdint>
#include <functional>

#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

#include "platform/tests/TempFolder.h"
#include "platform/win/Types.h"
#include "shell/CorvanApp.h"
#include "ui/mainframe/MainFrame.h"

namespace app_screen {

// What a person does, each step once what it waits for holds.
struct Step {
    std::string what;
    std::function<bool()> ready;
    std::function<void()> act;
};

class AppScreenHarness {
public:
    AppScreenHarness();
    ~AppScreenHarness();

    // The run the screen tests of this process share, started at the first call with a block
    // of 40 x 20 x 10 mm and a 10 mm cube in its corner: a second start in the same process
    // does not come up as the first does (its frame is not maximised, the information page
    // stays hidden). Null when it did not start; `failure` says why. Ended at the program's end.
    static AppScreenHarness* Shared(std::string* failure);

    // Starts the program with the part files on its command line (an open box of the
    // harness's own when none is given); empty when it runs, else why not.
    std::string Start(const std::vector<std::string>& parts = {});
    // Starts the program as a person does who names no file: an empty scene.
    std::string StartEmpty();
    // A binary STL file of closed boxes, each {x0, y0, z0, x1, y1, z1} in millimetres.
    static void WriteBoxes(const std::string& path, const std::vector<std::array<float, 6>>& boxes);
    CCorvanApp& App() { return *app_; }
    // Before Start: the folder the program is started from (its product definition and
    // libraries); by default the test program's own.
    void SetProgramFolder(const std::string& folder) { programFolder_ = folder; }
    // Before Start: what a person does in the questions the start asks (an earlier
    // session's recovery), which then show on the screen instead of taking their default
    // answers. After Start, the step that was not taken (empty when all were).
    void SetStartSteps(std::vector<Step> steps) { startSteps_ = std::move(steps); }
    const std::string& StartStuck() const { return startStuck_; }
    // The run's own folder, there before the start (for the test's part files).
    std::string Folder() const { return temp_.Path(); }
    CMainFrame* Frame() const;
    HWND FrameWindow() const;
    bool Running() const { return app_ && !quit_; }
    // The run's end: after WM_QUIT, the program's own ExitInstance (its exit code).
    bool Ended() const { return quit_; }
    int ExitCode() const { return exitCode_; }
    std::string SessionLog() const; // every session log as ASCII text

    // One pass of the run loop: the waiting messages, then the idle passes.
    void PumpOnce();
    // The idle passes to their end, as at a quiet moment: the changes the program gathered
    // since the last one are reported (the summary that may end the mouse modes).
    void Settle();
    // Pumps until `done` holds, waiting for messages between passes (a generous limit).
    bool PumpUntil(const std::function<bool()>& done, int seconds = 30);
    // Runs the steps one after the other; empty when all were taken, else the one stuck. A
    // step that waits longer than secondsEach fails by its name: the modal windows it left
    // open are closed without changing anything, and the run goes on for the next test.
    std::string Run(std::vector<Step> steps, int secondsEach = 30);

    // The person's hands (XTest) and eyes (the screen).
    static void Key(unsigned long keysym, const std::vector<unsigned long>& modifiers = {});
    // Printable ASCII as a person types it on a US keyboard, Shift held where it needs one
    // (capitals, '_', '~' ...): any path of the test's own folder can be typed.
    static void Type(const std::string& text);
    static void Click(POINT screen, int button = 1);
    static void MoveTo(POINT screen);
    // One button pressed or released at the point, for drags taken step by step; the
    // modifier keys are held while it goes.
    static void Button(POINT screen, bool down, int button = 1, const std::vector<unsigned long>& modifiers = {});
    static int CountPixels(const RECT& screen, COLORREF colour, int tolerance = 0);
    // A hash of what the screen shows in the rectangle; 0 when it cannot be read.
    static uint64_t PixelHash(const RECT& screen);
    // What the screen shows in the rectangle as 0x00RRGGBB, row by row; empty when it cannot
    // be read.
    static std::vector<unsigned long> ScreenPixels(const RECT& screen);
    static bool Mapped(HWND top);
    static HWND MenuPopup(); // the open pop-up level of a menu, null when none
    // The position of a registered command in a pop-up, -1 when it holds none. The managed
    // menus give their entries the registry's ids, which the frame turns into the commands' own.
    static int MenuPosition(CMainFrame* frame, HMENU popup, const wchar_t* command);
    // Clicks the menu bar's pop-up that holds the command open and returns it; null when no
    // pop-up holds it.
    static HMENU OpenMenuHolding(CMainFrame* frame, const wchar_t* command);
    static void FocusOnScreen(HWND top); // the X server's keyboard focus
    static RECT ScreenRect(HWND window);

private:
    void Tick();
    static void OnTimer(HWND, UINT, UINT_PTR, DWORD);
    void BeginCleanUp();
    void CleanUpRound(long long now);
    void EndCleanUp();
    static constexpr int kCleanUpMilliseconds = 5000;

    testsupport::TempFolder temp_{"corvan-screen-"};
    std::string programFolder_;
    std::unique_ptr<CCorvanApp> app_;
    std::vector<std::pair<std::string, std::pair<std::string, bool>>> savedEnv_;
    bool filtering_ = false;
    bool quit_ = false;
    // Where the idle passes stand between pumps.
    LONG idleCount_ = 0;
    bool idle_ = true;
    int exitCode_ = 0;
    std::vector<Step> steps_;
    size_t next_ = 0;
    long long deadline_ = 0;
    int secondsEach_ = 30;
    std::string stuck_;
    // After a step timed out: the windows already told to cancel, until when and the next round.
    bool cleaning_ = false;
    std::vector<HWND> cancelled_;
    long long cleanUpUntil_ = 0;
    long long nextRound_ = 0;
    std::vector<Step> startSteps_;
    std::string startStuck_;
    bool empty_ = false;
};

// A test fixture on the shared run: each case finds it running, its frame shown and given
// the server's keyboard focus.
class SharedRunTest : public ::testing::Test {
protected:
    void SetUp() override;
    // With CORVAN_SCREEN_STATE set, names what the case left changed of the shared run (the
    // parts' selection and visibility, the menu bar, the windows shown, the focus, the undo
    // list): what the cases after it meet.
    void TearDown() override;

    AppScreenHarness* harness = nullptr;
    HWND frame = nullptr;

private:
    std::string RunState() const;
    std::string stateAtStart_;
    // The tool boxes as the case found them, given back at its end: a page the case brought
    // or took away, a tab it chose or a box it folded would otherwise greet the cases after it.
    // By the words a person reads, since a module's round trip makes the boxes and pages anew.
    struct BoxKept {
        std::wstring caption;
        std::vector<std::wstring> tabs;
        std::wstring front;
        bool folded;
    };
    std::vector<BoxKept> boxesAtStart_;
    void KeepBoxes();
    void GiveBoxesBack();
};

// The parts of the active set selected when a case starts, and only they, selected again when
// it ends: the cases after it in the run meet the selection the run had (File > Save part,
// for one, is offered only with a part selected), whatever the case clicked or chose.
class PartSelectionKept {
public:
    PartSelectionKept();
    ~PartSelectionKept();
    PartSelectionKept(const PartSelectionKept&) = delete;
    PartSelectionKept& operator=(const PartSelectionKept&) = delete;

private:
    std::vector<const void*> selected_;
};

// The middle of a window rectangle, where a person clicks a button.
POINT Centre(const RECT& r);
// The steps on the program's undo list, and the kind of its last one (-1 with none).
size_t UndoSteps();
int32_t LastKind();

// Hears the commands the frame routes before the GUI does (its temporary command target):
// each command id, claimed so that nothing runs; update requests pass on.
class CommandRecorder : public CCmdTarget {
public:
    BOOL OnCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* info) override;
    bool Heard(UINT id) const;
    std::vector<UINT> heard;
    bool claim = true;
};

} // namespace app_screen
