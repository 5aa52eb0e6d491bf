// The program started in the test process on the tests' X server and pumped as it runs.
#include "AppScreenHarness.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cwchar>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "model/operations/manager/OperationManager.h"
#include "model/scene/core/Application.h"
#include "model/scene/database/DataSet.h"
#include "model/scene/database/Database.h"
#include "model/scene/parts/Part.h"
#include "platform/tests/x11/XServer.h"
#include "platform/win/CodePage.h"
#include "platform/win/files/Registry.h"
#include "platform/win/window/IdleActivity.h"
#include "platform/win/system/Clock.h"
#include "platform/win/window/Display.h"
#include "platform/win/window/Prompter.h"
#include "platform/win/window/Input.h"
#include "platform/win/window/Window.h"
#include "platform/win/controls/Menu.h"
#include "ui/controlkit/docking/CDockToolBox.h"
#include "ui/guiframework/MGuiController.h"
#include "ui/mainframe/windows/ToolSheetManager.h"

// Last: Xlib's macros would rename the program's own names.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

namespace app_screen {

namespace {

constexpr UINT_PTR kStepTimer = 0x5C7E;
AppScreenHarness* g_running = nullptr; // the harness whose steps the timer ticks

// A box open at the top, 20 mm on each side, as binary STL: ten triangles.
void WriteOpenBox(const std::string& path)
{
    const float s = 20;
    const float v[8][3] = {{0, 0, 0}, {s, 0, 0}, {s, s, 0}, {0, s, 0}, {0, 0, s}, {s, 0, s}, {s, s, s}, {0, s, s}};
    const int faces[10][3] = {{0, 2, 1}, {0, 3, 2}, {0, 1, 5}, {0, 5, 4}, {1, 2, 6},
                              {1, 6, 5}, {2, 3, 7}, {2, 7, 6}, {3, 0, 4}, {3, 4, 7}};
    std::ofstream f(path, std::ios::binary);
    const std::string header(80, '\0');
    f.write(header.data(), 80);
    const uint32_t count = 10;
    f.write(reinterpret_cast<const char*>(&count), 4);
    for (const auto& face : faces) {
        const float normal[3] = {0, 0, 0};
        f.write(reinterpret_cast<const char*>(normal), 12);
        for (int i : face)
            f.write(reinterpret_cast<const char*>(v[i]), 12);
        f.write("\0\0", 2);
    }
}

// Where the test program lies: the program's libraries and product definition lie there too.
std::string ProgramFolder()
{
    std::error_code ec;
    return std::filesystem::read_symlink("/proc/self/exe", ec).parent_path().string();
}

void Press(unsigned long sym, bool down)
{
    Display* d = x11_test::Observer();
    XTestFakeKeyEvent(d, XKeysymToKeycode(d, KeySym(sym)), down ? True : False, CurrentTime);
}

} // namespace

AppScreenHarness::AppScreenHarness() = default;

AppScreenHarness::~AppScreenHarness()
{
    EndCleanUp();
    if (app_ && !quit_)
        app_->ExitInstance();
    if (filtering_)
        hvn::win::PopMessageFilter();
    if (g_running == this)
        g_running = nullptr;
    app_.reset();
    // The quit the frame's end posted belongs to this run, not to a program started after it.
    MSG msg;
    while (PeekMessageW(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) {
    }
    hvn::win::SetRegistryFolder("");
    for (auto& [name, value] : savedEnv_) {
        if (value.second)
            ::setenv(name.c_str(), value.first.c_str(), 1);
        else
            ::unsetenv(name.c_str());
    }
}

void AppScreenHarness::WriteBoxes(const std::string& path, const std::vector<std::array<float, 6>>& boxes)
{
    // The corners by bits (x, y, z); each face two triangles turning outwards.
    const int faces[12][3] = {{0, 2, 3}, {0, 3, 1}, {4, 5, 7}, {4, 7, 6}, {0, 1, 5}, {0, 5, 4},
                              {2, 6, 7}, {2, 7, 3}, {0, 4, 6}, {0, 6, 2}, {1, 3, 7}, {1, 7, 5}};
    std::ofstream f(path, std::ios::binary);
    const std::string header(80, '\0');
    f.write(header.data(), 80);
    const auto count = static_cast<uint32_t>(12 * boxes.size());
    f.write(reinterpret_cast<const char*>(&count), 4);
    for (const auto& b : boxes)
        for (const auto& face : faces) {
            const float normal[3] = {0, 0, 0};
            f.write(reinterpret_cast<const char*>(normal), 12);
            for (int corner : face) {
                const float p[3] = {b[(corner & 1) ? 3 : 0], b[(corner & 2) ? 4 : 1], b[(corner & 4) ? 5 : 2]};
                f.write(reinterpret_cast<const char*>(p), 12);
            }
            f.write("\0\0", 2);
        }
}

namespace {

void WatchThePartsOfEveryCase();

// Ends the shared run after the last test, while the tests' X server still runs.
class SharedRunEnd : public ::testing::Environment {
public:
    std::unique_ptr<AppScreenHarness> run;
    void TearDown() override { run.reset(); }
};

} // namespace

AppScreenHarness* AppScreenHarness::Shared(std::string* failure)
{
    static SharedRunEnd* end = nullptr;
    static std::string why;
    if (!end) {
        end = new SharedRunEnd;
        ::testing::AddGlobalTestEnvironment(end); // GoogleTest owns it
        if (std::getenv("CORVAN_SCREEN_STATE"))
            WatchThePartsOfEveryCase();
        end->run = std::make_unique<AppScreenHarness>();
        const std::string block = end->run->Folder() + "/block.stl", cube = end->run->Folder() + "/cube.stl";
        WriteBoxes(block, {{0, 0, 0, 40, 20, 10}});
        WriteBoxes(cube, {{0, 0, 0, 10, 10, 10}});
        why = end->run->Start({block, cube});
        if (!why.empty())
            end->run.reset();
    }
    if (failure)
        *failure = why;
    return end->run && end->run->Running() ? end->run.get() : nullptr;
}

std::string AppScreenHarness::Start(const std::vector<std::string>& parts)
{
    if (!x11_test::Failure().empty())
        return x11_test::Failure();
    if (!temp_.IsValid())
        return "no folder for the run";
    const std::string root = temp_.Path();
    for (const char* d : {"/config", "/registry", "/home", "/recovery"})
        std::filesystem::create_directories(root + d);
    auto set = [&](const char* name, const std::string& value) {
        const char* old = std::getenv(name);
        savedEnv_.push_back({name, {old ? old : "", old != nullptr}});
        ::setenv(name, value.c_str(), 1);
    };
    set("HOME", root + "/home");
    set("CORVAN_SHELL_ROOT", root + "/home");
    set("CORVAN_CONFIG_DIR", root + "/config");
    set("CORVAN_REGISTRY_DIR", root + "/registry");
    hvn::win::SetRegistryFolder(root + "/registry");
    std::vector<std::wstring> arguments;
    for (const std::string& part : parts)
        arguments.push_back(hvn::win::Utf8ToWide(part));
    if (parts.empty() && !empty_) {
        const std::string part = root + "/open-box.stl";
        WriteOpenBox(part);
        arguments.push_back(hvn::win::Utf8ToWide(part));
    }
    app_ = std::make_unique<CCorvanApp>();
    app_->SetProgramFolder(hvn::win::Utf8ToWide(programFolder_.empty() ? ProgramFolder() : programFolder_));
    app_->SetArguments(arguments);
    UINT_PTR startTimer = 0;
    if (startSteps_.empty()) {
        // The questions of a first start (file associations, an earlier session's recovery)
        // take their default answers: the run starts as a settled installation does.
        hvn::win::Prompter::SetResponder([](const hvn::win::Prompt& question) {
            std::fprintf(stderr, "start-up question answered by default: %s\n",
                         hvn::win::WideToUtf8(question.text).c_str());
            return hvn::win::Prompter::DefaultAnswer(question.type);
        });
    } else {
        // The start's questions go to the screen; a thread timer ticks the person's steps in
        // their modal loops, as there is no frame yet to carry the step timer.
        steps_ = std::move(startSteps_);
        startSteps_.clear();
        next_ = 0;
        stuck_.clear();
        deadline_ = static_cast<long long>(GetTickCount64()) + secondsEach_ * 1000LL;
        g_running = this;
        startTimer = SetTimer(nullptr, 0, 20, &AppScreenHarness::OnTimer);
    }
    const bool started = app_->InitInstance() != FALSE;
    hvn::win::Prompter::SetResponder(nullptr);
    EndCleanUp();
    if (startTimer) {
        KillTimer(nullptr, startTimer);
        startStuck_ = !stuck_.empty() ? stuck_ : next_ < steps_.size() ? steps_[next_].what : std::string();
        steps_.clear();
        next_ = 0;
    }
    if (!started) {
        app_->ExitInstance();
        app_.reset();
        return "the program did not start";
    }
    hvn::win::PushMessageFilter([this](MSG& msg) { return app_ && app_->PreTranslateMessage(&msg) != FALSE; });
    filtering_ = true;
    g_running = this;
    if (HWND frame = FrameWindow())
        SetTimer(frame, kStepTimer, 20, &AppScreenHarness::OnTimer);
    if (!PumpUntil([&] { return FrameWindow() && Mapped(FrameWindow()); }))
        return std::string("the main window never showed") + (FrameWindow() ? " (not mapped)" : " (no frame)") + (quit_ ? " quit" : "");
    return {};
}

std::string AppScreenHarness::StartEmpty()
{
    empty_ = true;
    return Start();
}

CMainFrame* AppScreenHarness::Frame() const
{
    return app_ ? dynamic_cast<CMainFrame*>(app_->m_pMainWnd) : nullptr;
}

HWND AppScreenHarness::FrameWindow() const
{
    CMainFrame* frame = Frame();
    return frame && IsWindow(frame->m_hWnd) ? frame->m_hWnd : nullptr;
}

std::string AppScreenHarness::SessionLog() const
{
    std::string text;
    std::error_code ec;
    const std::string folder = temp_.Path() + "/home/.local/share/Harrowgrove/Corvan/Logs";
    for (auto it = std::filesystem::directory_iterator(folder, ec); !ec && it != std::filesystem::end(it); ++it) {
        std::ifstream in(it->path(), std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        for (char b : bytes)
            if (b != 0 && static_cast<unsigned char>(b) < 0x80)
                text += b;
    }
    return text;
}

// As CWinApp::Run: messages first (WM_QUIT ends the run through ExitInstance), then the
// idle passes while nothing waits.
void AppScreenHarness::PumpOnce()
{
    if (!app_ || quit_)
        return;
    MSG msg;
    const unsigned long long activity = hvn::win::IdleResettingMessages();
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE)) {
        if (msg.message == WM_QUIT) {
            PeekMessageW(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE);
            quit_ = true;
            if (filtering_) {
                hvn::win::PopMessageFilter();
                filtering_ = false;
            }
            app_->m_nExitCode = static_cast<int>(msg.wParam);
            exitCode_ = app_->ExitInstance();
            return;
        }
        if (hvn::win::PumpMessages() == 0)
            break;
    }
    // As the program's own loop: the passes begin again only after activity.
    if (hvn::win::IdleResettingMessages() != activity) {
        idle_ = true;
        idleCount_ = 0;
    }
    while (idle_ && !PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE))
        idle_ = app_->OnIdle(idleCount_++) != FALSE;
    Tick();
}

void AppScreenHarness::Settle()
{
    if (app_ && !quit_)
        for (LONG count = 0; app_->OnIdle(count); ++count) {
        }
}

bool AppScreenHarness::PumpUntil(const std::function<bool()>& done, int seconds)
{
    const ULONGLONG until = GetTickCount64() + ULONGLONG(seconds) * 1000;
    for (;;) {
        PumpOnce();
        if (done())
            return true;
        if (quit_ || GetTickCount64() > until)
            return false;
        MSG msg;
        if (!PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE))
            WaitMessage(); // the step timer wakes it at the latest
    }
}

std::string AppScreenHarness::Run(std::vector<Step> steps, int secondsEach)
{
    steps_ = std::move(steps);
    next_ = 0;
    stuck_.clear();
    secondsEach_ = secondsEach;
    // A quiet moment comes before a person's first input: what earlier work left to report
    // (the parts loaded and selected, an earlier test's changes) reaches the program now, not
    // at the first idle pass the steps' messages leave, where it would end the mode the steps
    // started (a selection change ends every mouse mode but a few).
    Settle();
    deadline_ = static_cast<long long>(GetTickCount64()) + secondsEach * 1000LL;
    PumpUntil([&] { return next_ >= steps_.size() && !cleaning_; },
              secondsEach * int(steps_.size() + 1) + kCleanUpMilliseconds / 1000 + 1);
    EndCleanUp();
    // Once the run has ended, steps that only wait still see whether what they wait for holds.
    while (quit_ && stuck_.empty() && next_ < steps_.size() && !steps_[next_].act && steps_[next_].ready())
        ++next_;
    if (stuck_.empty() && next_ < steps_.size())
        stuck_ = steps_[next_].what;
    steps_.clear();
    return stuck_;
}

namespace {

// The answer to a question that changes nothing, of those its buttons offer.
int QuietAnswer(const hvn::win::Prompt& question)
{
    if (question.kind == L"Menu")
        return 0; // no entry chosen
    if (question.kind != L"MessageBox")
        return IDCANCEL;
    switch (question.type & MB_TYPEMASK) {
    case MB_OK: return IDOK;
    case MB_ABORTRETRYIGNORE: return IDABORT;
    case MB_YESNO: return IDNO;
    default: return IDCANCEL;
    }
}

std::vector<HWND> ShownWindowsBut(HWND frame)
{
    struct Others {
        HWND frame;
        std::vector<HWND> shown;
    } others{frame, {}};
    EnumWindows(
        [](HWND w, LPARAM l) -> BOOL {
            auto* o = reinterpret_cast<Others*>(l);
            if (w != o->frame && IsWindowVisible(w))
                o->shown.push_back(w);
            return TRUE;
        },
        LPARAM(&others));
    return others.shown;
}

} // namespace

// A timed-out step leaves the program in whatever modal loop it was stuck in; the run must
// come back to report the step by name. The pointer leaves the menus, every shown window but
// the frame hears Cancel, and what a cancel asks in turn (a window asking whether to unload
// what it added) takes the answer that changes nothing instead of waiting on the screen. A
// modal window that takes no Cancel (a question with only Yes and No) still stands on the
// next round: it ends as it would when its owner went, with the quiet answer. A question of
// the start comes before the frame: every shown window is cancelled then.
void AppScreenHarness::BeginCleanUp()
{
    cleaning_ = true;
    cancelled_.clear();
    const long long now = static_cast<long long>(GetTickCount64());
    cleanUpUntil_ = now + kCleanUpMilliseconds;
    nextRound_ = 0;
    hvn::win::Prompter::SetResponder([](const hvn::win::Prompt& question) { return QuietAnswer(question); });
    if (HWND frame = FrameWindow()) {
        SetCapture(frame);
        ReleaseCapture();
    }
    CleanUpRound(now);
}

void AppScreenHarness::CleanUpRound(long long now)
{
    if (now < nextRound_)
        return;
    nextRound_ = now + 100;
    bool acted = false;
    HWND active = GetActiveWindow();
    for (HWND w : ShownWindowsBut(FrameWindow())) {
        if (std::find(cancelled_.begin(), cancelled_.end(), w) == cancelled_.end()) {
            cancelled_.push_back(w);
            PostMessageW(w, WM_COMMAND, IDCANCEL, 0);
            acted = true;
            continue;
        }
        HWND owner = GetWindow(w, GW_OWNER);
        if (w == active && (!owner || !IsWindowEnabled(owner))) {
            DestroyWindow(w);
            acted = true;
        }
    }
    if (!acted || now > cleanUpUntil_)
        EndCleanUp();
}

void AppScreenHarness::EndCleanUp()
{
    if (!cleaning_)
        return;
    cleaning_ = false;
    cancelled_.clear();
    hvn::win::Prompter::SetResponder(nullptr);
}

void AppScreenHarness::Tick()
{
    const long long now = static_cast<long long>(GetTickCount64());
    if (cleaning_) {
        CleanUpRound(now);
        return;
    }
    if (next_ >= steps_.size())
        return;
    if (now > deadline_) {
        stuck_ = steps_[next_].what;
        next_ = steps_.size();
        BeginCleanUp();
        return;
    }
    if (!steps_[next_].ready())
        return;
    auto act = steps_[next_].act;
    ++next_;
    deadline_ = now + secondsEach_ * 1000LL;
    if (act) {
        act();
        // A step stands for a person's input, which is activity even where it sends nothing.
        idle_ = true;
        idleCount_ = 0;
    }
}

void AppScreenHarness::OnTimer(HWND, UINT, UINT_PTR, DWORD)
{
    if (g_running)
        g_running->Tick();
}

void AppScreenHarness::Key(unsigned long keysym, const std::vector<unsigned long>& modifiers)
{
    for (unsigned long m : modifiers)
        Press(m, true);
    Press(keysym, true);
    Press(keysym, false);
    for (auto it = modifiers.rbegin(); it != modifiers.rend(); ++it)
        Press(*it, false);
    XFlush(x11_test::Observer());
}

void AppScreenHarness::Type(const std::string& text)
{
    static const std::string shifted = "~!@#$%^&*()_+{}|:\"<>?";
    for (const char c : text) {
        // Latin-1 keysyms are the characters' own codes.
        const bool shift = (c >= 'A' && c <= 'Z') || shifted.find(c) != std::string::npos;
        Key(static_cast<unsigned char>(c),
            shift ? std::vector<unsigned long>{XK_Shift_L} : std::vector<unsigned long>{});
    }
}

void AppScreenHarness::MoveTo(POINT screen)
{
    XTestFakeMotionEvent(x11_test::Observer(), -1, screen.x, screen.y, CurrentTime);
    XFlush(x11_test::Observer());
}

void AppScreenHarness::Button(POINT screen, bool down, int button, const std::vector<unsigned long>& modifiers)
{
    Display* d = x11_test::Observer();
    for (unsigned long m : modifiers)
        Press(m, true);
    XTestFakeMotionEvent(d, -1, screen.x, screen.y, CurrentTime);
    XTestFakeButtonEvent(d, unsigned(button), down ? True : False, CurrentTime);
    for (auto it = modifiers.rbegin(); it != modifiers.rend(); ++it)
        Press(*it, false);
    XFlush(d);
}

void AppScreenHarness::Click(POINT screen, int button)
{
    Display* d = x11_test::Observer();
    XTestFakeMotionEvent(d, -1, screen.x, screen.y, CurrentTime);
    XTestFakeButtonEvent(d, unsigned(button), True, CurrentTime);
    XTestFakeButtonEvent(d, unsigned(button), False, CurrentTime);
    XFlush(d);
}

namespace {

// Visits every pixel the screen shows in the rectangle (0xRRGGBB); false when it cannot be
// read. A template: the visit runs for every pixel of a whole view.
template <class Visit>
bool ForEachScreenPixel(const RECT& r, Visit&& visit)
{
    Display* d = x11_test::Observer();
    if (!d || r.right <= r.left || r.bottom <= r.top)
        return false;
    XImage* image = XGetImage(d, DefaultRootWindow(d), r.left, r.top, unsigned(r.right - r.left),
                              unsigned(r.bottom - r.top), AllPlanes, ZPixmap);
    if (!image)
        return false;
    for (int y = 0; y < r.bottom - r.top; ++y)
        for (int x = 0; x < r.right - r.left; ++x)
            visit(XGetPixel(image, x, y) & 0xFFFFFFu);
    XDestroyImage(image);
    return true;
}

} // namespace

int AppScreenHarness::CountPixels(const RECT& r, COLORREF c, int tolerance)
{
    const int want[3] = {GetBValue(c), GetGValue(c), GetRValue(c)};
    int count = 0;
    ForEachScreenPixel(r, [&](unsigned long p) {
        bool near = true;
        for (int k = 0; k < 3 && near; ++k)
            near = std::abs(int((p >> (8 * k)) & 0xFF) - want[k]) <= tolerance;
        count += near;
    });
    return count;
}

uint64_t AppScreenHarness::PixelHash(const RECT& r)
{
    uint64_t hash = 1469598103934665603ull;
    return ForEachScreenPixel(r, [&](unsigned long p) { hash = (hash ^ p) * 1099511628211ull; }) ? hash : 0;
}

std::vector<unsigned long> AppScreenHarness::ScreenPixels(const RECT& r)
{
    std::vector<unsigned long> pixels;
    ForEachScreenPixel(r, [&](unsigned long p) { pixels.push_back(p); });
    return pixels;
}

bool AppScreenHarness::Mapped(HWND top)
{
    return x11_test::Mapped(top);
}

HWND AppScreenHarness::MenuPopup()
{
    HWND menu = FindWindowW(L"#32768", nullptr);
    return menu && Mapped(menu) ? menu : nullptr;
}

int AppScreenHarness::MenuPosition(CMainFrame* frame, HMENU popup, const wchar_t* command)
{
    MGuiController* controller = frame ? frame->GetController() : nullptr;
    const int32_t id = controller ? controller->GetCommandId(command) : -1;
    for (int i = 0; i < GetMenuItemCount(popup); ++i)
        if (id > 0 && GetMenuItemID(popup, i) == UINT(id))
            return i;
    return -1;
}

HMENU AppScreenHarness::OpenMenuHolding(CMainFrame* frame, const wchar_t* command)
{
    HWND window = frame ? frame->GetSafeHwnd() : nullptr;
    HMENU bar = window ? ::GetMenu(window) : nullptr;
    for (int i = 0; bar && i < ::GetMenuItemCount(bar); ++i)
        if (MenuPosition(frame, ::GetSubMenu(bar, i), command) >= 0) {
            RECT item{};
            ::GetMenuItemRect(window, bar, UINT(i), &item);
            Click(Centre(item));
            return ::GetSubMenu(bar, i);
        }
    return nullptr;
}

void AppScreenHarness::FocusOnScreen(HWND top)
{
    XSetInputFocus(x11_test::Observer(), ::Window(hvn::win::DisplayWindowOf(top)), RevertToParent, CurrentTime);
    XFlush(x11_test::Observer());
}

RECT AppScreenHarness::ScreenRect(HWND window)
{
    RECT r{};
    GetWindowRect(window, &r);
    return r;
}

BOOL CommandRecorder::OnCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* info)
{
    if (code != static_cast<int>(CN_COMMAND) || extra || info)
        return FALSE;
    heard.push_back(id);
    return claim ? TRUE : FALSE;
}

bool CommandRecorder::Heard(UINT id) const
{
    for (UINT h : heard)
        if (h == id)
            return true;
    return false;
}

POINT Centre(const RECT& r)
{
    return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
}

namespace {
std::vector<CorvanCore::Part*> ActiveParts()
{
    std::vector<CorvanCore::Part*> parts;
    CorvanCore::Application* application = CorvanCore::Application::Instance();
    if (CorvanCore::DataSet* set =
            application && application->GetDatabase() ? application->GetDatabase()->GetActiveDataSet() : nullptr)
        for (CorvanCore::Part* part : CorvanCore::DataSetQuery<CorvanCore::Part>(set))
            parts.push_back(part);
    return parts;
}
// Every case of the run, also those without the shared fixture: the parts of the main set
// it left, when it took some away or left some of its own.
class PartsWatch : public ::testing::EmptyTestEventListener {
public:
    void OnTestStart(const ::testing::TestInfo&) override { atStart_ = MainParts(); }
    void OnTestEnd(const ::testing::TestInfo& info) override
    {
        const std::string now = MainParts();
        if (now != atStart_)
            std::fprintf(stderr, "case left the main set's parts changed: %s.%s: %s -> %s\n", info.test_suite_name(),
                         info.name(), atStart_.c_str(), now.c_str());
    }

private:
    static std::string MainParts()
    {
        CorvanCore::Application* application = CorvanCore::Application::Instance();
        CorvanCore::Database* db = application ? application->GetDatabase() : nullptr;
        std::string names;
        if (db && db->GetMainDataSet())
            for (CorvanCore::Part* part : CorvanCore::DataSetQuery<CorvanCore::Part>(db->GetMainDataSet())) {
                const std::wstring name = part->GetName();
                names += std::string(name.begin(), name.end()) + (part->IsSelected() ? "* " : " ");
            }
        return "[" + names + "]";
    }
    std::string atStart_;
};

void WatchThePartsOfEveryCase()
{
    ::testing::UnitTest::GetInstance()->listeners().Append(new PartsWatch); // GoogleTest owns it
}

} // namespace

PartSelectionKept::PartSelectionKept()
{
    for (CorvanCore::Part* part : ActiveParts())
        if (part->IsSelected())
            selected_.push_back(part);
}

PartSelectionKept::~PartSelectionKept()
{
    for (CorvanCore::Part* part : ActiveParts())
        part->SetSelected(std::find(selected_.begin(), selected_.end(), part) != selected_.end());
}

void SharedRunTest::SetUp()
{
    std::string failure;
    harness = AppScreenHarness::Shared(&failure);
    ASSERT_TRUE(failure.empty()) << failure;
    ASSERT_TRUE(harness && harness->Running()) << "the run ended before this test";
    frame = harness->FrameWindow();
    ASSERT_NE(frame, nullptr);
    AppScreenHarness::FocusOnScreen(frame);
    KeepBoxes();
    if (std::getenv("CORVAN_SCREEN_STATE"))
        stateAtStart_ = RunState();
}

namespace {
std::wstring CaptionOf(CDockToolBox* box)
{
    wchar_t caption[128] = {};
    ::GetWindowTextW(box->m_hWnd, caption, 128);
    return caption;
}

bool ShownBox(CDockToolBox* box)
{
    return box && box->m_hWnd && ::IsWindowVisible(box->m_hWnd);
}

template <typename List, typename Item> bool Holds(const List& list, const Item& item)
{
    return std::find(list.begin(), list.end(), item) != list.end();
}

std::vector<std::wstring> TabsOf(CDockToolBox* box)
{
    std::vector<std::wstring> tabs;
    for (CDockToolPage* page : box->GetTabs())
        tabs.push_back(page->GetCaption());
    return tabs;
}
} // namespace

void SharedRunTest::KeepBoxes()
{
    boxesAtStart_.clear();
    CToolSheetManager* sheets = harness->Frame() ? harness->Frame()->GetToolSheetManager() : nullptr;
    if (!sheets)
        return;
    for (CDockToolBox* box : sheets->GetToolBoxes())
        if (ShownBox(box)) {
            CDockToolPage* front = box->GetActivePage();
            boxesAtStart_.push_back({CaptionOf(box), TabsOf(box), front ? front->GetCaption() : std::wstring(),
                                     box->IsMinimized()});
        }
}

void SharedRunTest::GiveBoxesBack()
{
    CToolSheetManager* sheets = harness && harness->Running() && harness->Frame()
                                    ? harness->Frame()->GetToolSheetManager()
                                    : nullptr;
    if (!sheets || boxesAtStart_.empty())
        return;
    const auto keptTab = [&](const std::wstring& page) {
        return std::any_of(boxesAtStart_.begin(), boxesAtStart_.end(),
                           [&](const BoxKept& kept) { return Holds(kept.tabs, page); });
    };
    bool changed = false;
    // Pages the case brought go first, so that the boxes made for them close.
    for (CDockToolBox* box : std::vector<CDockToolBox*>(sheets->GetToolBoxes()))
        if (ShownBox(box))
            for (CDockToolPage* page : std::vector<CDockToolPage*>(box->GetTabs()))
                if (!keptTab(page->GetCaption())) {
                    sheets->HideToolPage(page);
                    changed = true;
                }
    const auto boxCalled = [&](const std::wstring& caption) -> CDockToolBox* {
        for (CDockToolBox* box : sheets->GetToolBoxes())
            if (box && box->m_hWnd && CaptionOf(box) == caption)
                return box;
        return nullptr;
    };
    const auto pageCalled = [&](const std::wstring& caption) -> CDockToolPage* {
        for (CDockToolBox* box : sheets->GetToolBoxes())
            if (box)
                for (CDockToolPage* page : box->GetAllPages())
                    if (page && page->GetCaption() == caption)
                        return page;
        return nullptr;
    };
    for (const BoxKept& kept : boxesAtStart_) {
        CDockToolBox* box = boxCalled(kept.caption);
        if (!box)
            continue;
        for (const std::wstring& tab : kept.tabs) {
            CDockToolPage* page = Holds(TabsOf(box), tab) ? nullptr : pageCalled(tab);
            if (!page)
                continue;
            if (page->GetParentToolBox() != box)
                sheets->MovePageToToolBox(page, box);
            if (!sheets->IsShown(page))
                sheets->SetToolPageVisible(true, page, false);
            changed = true;
        }
        if (!ShownBox(box))
            continue;
        CDockToolPage* front = box->GetActivePage();
        if (!kept.front.empty() && (!front || front->GetCaption() != kept.front))
            for (CDockToolPage* page : box->GetTabs())
                if (page->GetCaption() == kept.front) {
                    box->Activate(page);
                    changed = true;
                    break;
                }
        if (box->IsMinimized() != kept.folded) {
            box->SetMinimized(kept.folded);
            changed = true;
        }
    }
    if (changed)
        harness->PumpOnce();
}

void SharedRunTest::TearDown()
{
    GiveBoxesBack();
    if (stateAtStart_.empty())
        return;
    const std::string after = RunState();
    if (after != stateAtStart_)
        std::fprintf(stderr, "case left the run changed: %s\n  before %s\n  after  %s\n",
                     ::testing::UnitTest::GetInstance()->current_test_info()->name(), stateAtStart_.c_str(),
                     after.c_str());
}

std::string SharedRunTest::RunState() const
{
    if (!harness || !harness->Frame())
        return {};
    // Per part of the active set: S selected or -, V visible or h.
    std::string s = "parts ";
    for (CorvanCore::Part* part : ActiveParts()) {
        s += part->IsSelected() ? 'S' : '-';
        s += part->IsVisible() ? 'V' : 'h';
    }
    int shown = 0;
    EnumWindows(
        [](HWND w, LPARAM l) -> BOOL {
            if (IsWindowVisible(w))
                ++*reinterpret_cast<int*>(l);
            return TRUE;
        },
        LPARAM(&shown));
    s += " menu " + std::to_string(reinterpret_cast<uintptr_t>(::GetMenu(frame)));
    s += " windows " + std::to_string(shown);
    s += " focus " + std::to_string(reinterpret_cast<uintptr_t>(::GetFocus()));
    s += " frame active " + std::to_string(GetActiveWindow() == frame);
    s += " undo " + std::to_string(UndoSteps());
    // Per shown tool box: its caption, tabs, the tab in front, folded or pinned, its height.
    if (CToolSheetManager* sheets = harness->Frame()->GetToolSheetManager())
        for (CDockToolBox* box : sheets->GetToolBoxes())
            if (box && box->m_hWnd && ::IsWindowVisible(box->m_hWnd)) {
                wchar_t caption[64] = {};
                ::GetWindowTextW(box->m_hWnd, caption, 64);
                const RECT r = AppScreenHarness::ScreenRect(box->m_hWnd);
                s += " [" + std::string(caption, caption + std::wcslen(caption)) + " " +
                     std::to_string(box->GetTabCount()) + "/" + std::to_string(box->GetActiveIndex()) +
                     (box->IsMinimized() ? " folded" : "") + (box->IsPushpined() ? " pinned" : "") + " h" +
                     std::to_string(r.bottom - r.top) + "]";
            }
    return s;
}

size_t UndoSteps()
{
    // A step is listed before its pass runs, and an undone one leaves the list before its
    // restore: while either still runs it does not count, as a person waits for its end.
    OperationManager* manager = GetGlobalOperationManager();
    if (!manager)
        return 0;
    const size_t listed = manager->GetUndoList().size();
    return manager->CanStepForward() || listed == 0 ? listed : listed - 1;
}

int32_t LastKind()
{
    OperationManager* manager = GetGlobalOperationManager();
    return manager && !manager->GetUndoList().empty() ? manager->GetUndoList().back()->GetOperation()->GetKind() : -1;
}

} // namespace app_screen
