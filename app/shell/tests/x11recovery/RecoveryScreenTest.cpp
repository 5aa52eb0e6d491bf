// The start after a killed run, on the screen: the real program is started on the tests' X
// server with a part, killed by SIGKILL once it has written its recovery point, and the
// program is started again with the same folders. The recovery question shows with its texts
// and its four buttons drawn, every control uncovered, Mail Log greyed with its reason; a
// click on Recover brings the part back into the scene, one on Discard leaves it out.
#include <gtest/gtest.h>

#include "../x11/AppScreenHarness.h"
#include "../x11/DialogOnScreen.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/elements/MStlElements.h"
#include "model/operations/parts/PartCollection.h"
#include "model/scene/core/Application.h"
#include "model/scene/database/Database.h"
#include "model/scene/parts/Part.h"
#include "platform/tests/x11/XServer.h"
#include "platform/win/CodePage.h"
#include "platform/win/window/Input.h"
#include "platform/win/window/Prompter.h"
#include "platform/win/window/Window.h"

// Last: it brings Xlib, whose macros would rename the program's own names.
#include "StartQuestions.h"

using app_screen::AppScreenHarness;
using app_screen::AssociationsSettler;
using app_screen::Step;

namespace {

namespace fs = std::filesystem;

constexpr int kQuestionText = 1000, kNoMail = 1001, kMailLog = 3, kSaveLog = 4;

std::string TestProgramFolder()
{
    std::error_code ec;
    return fs::read_symlink("/proc/self/exe", ec).parent_path().string();
}

// The recovery points in the folder (not their lock files, nor the run's undo files).
std::vector<fs::path> RecoveryPoints(const std::string& folder)
{
    std::vector<fs::path> points;
    std::error_code ec;
    for (auto it = fs::directory_iterator(folder, ec); !ec && it != fs::end(it); ++it) {
        const std::string name = it->path().filename().string();
        std::error_code sizeError;
        if (name.rfind("CorvanRecoveryFile_", 0) == 0 && fs::file_size(it->path(), sizeError) > 0 && !sizeError)
            points.push_back(it->path());
    }
    return points;
}

// The real program, started with the run's folders and the part, killed once its recovery
// point is there; empty when it got that far, else why not.
std::string RunAndKill(const std::string& root, const std::string& part)
{
    const std::string program = TestProgramFolder() + "/Corvan";
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::setenv("HOME", (root + "/home").c_str(), 1);
        ::setenv("CORVAN_SHELL_ROOT", (root + "/home").c_str(), 1);
        ::setenv("CORVAN_CONFIG_DIR", (root + "/config").c_str(), 1);
        ::setenv("CORVAN_REGISTRY_DIR", (root + "/registry").c_str(), 1);
        ::setenv("DISPLAY", x11_test::ServerName().c_str(), 1);
        ::unsetenv("CORVAN_HEADLESS");
        ::unsetenv("CORVAN_INPUT_SCRIPT");
        ::execl(program.c_str(), "Corvan", part.c_str(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
    if (pid < 0)
        return "no child process";
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(90);
    std::string why;
    for (;;) {
        int status = 0;
        if (::waitpid(pid, &status, WNOHANG) == pid)
            return "the program ended by itself (status " + std::to_string(status) + ")";
        if (!RecoveryPoints(root + "/config/recovery").empty())
            break;
        if (std::chrono::steady_clock::now() > until) {
            why = "no recovery point was written";
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    // The point of the import comes first; a moment more lets any later one settle.
    if (why.empty())
        std::this_thread::sleep_for(std::chrono::seconds(2));
    ::kill(pid, SIGKILL);
    int status = 0;
    ::waitpid(pid, &status, 0);
    return why;
}

// Whether the control shows dark (text) pixels inside its border.
bool TextDrawn(HWND control)
{
    if (!control || !IsWindowVisible(control))
        return false;
    RECT r = AppScreenHarness::ScreenRect(control);
    r.left += 3, r.top += 3, r.right -= 3, r.bottom -= 3;
    return AppScreenHarness::CountPixels(r, RGB(0, 0, 0), 80) > 0;
}

std::wstring Text(HWND control)
{
    wchar_t text[512] = {0};
    if (control)
        GetWindowTextW(control, text, 512);
    return text;
}

// The parts of the scene as "name triangles points", in the order of the data set.
std::vector<std::string> Parts()
{
    std::vector<CorvanCore::Part*> parts;
    if (CorvanCore::Application* model = CorvanCore::Application::Instance())
        CorvanCore::CollectPartsOfDataSet(parts, model->GetDatabase()->GetActiveDataSet());
    std::vector<std::string> described;
    for (CorvanCore::Part* part : parts) {
        MStlBase* mesh = part->GetStl();
        described.push_back(hvn::win::WideToUtf8(part->GetName()) + " " +
                            std::to_string(mesh ? mesh->CountTriangles() : 0) + " " +
                            std::to_string(mesh ? mesh->CountPoints() : 0));
    }
    return described;
}

TEST(RecoveryScreen, TheQuestionOfAKilledRunShowsEveryControlAndItsButtonsRecoverOrDiscardThePart)
{
    ASSERT_TRUE(x11_test::Failure().empty()) << x11_test::Failure();
    const struct {
        const char* name;
        int button;
        long blocks; // the killed run's part in the scene after the start
    } cases[] = {
        {"Recover", IDOK, 1},
        {"Discard", IDCANCEL, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        AppScreenHarness harness;
        const std::string root = harness.Folder();
        for (const char* d : {"/config", "/registry", "/home"})
            fs::create_directories(root + d);
        const std::string block = root + "/block.stl";
        AppScreenHarness::WriteBoxes(block, {{0, 0, 0, 40, 20, 10}});
        const std::string killed = RunAndKill(root, block);
        ASSERT_TRUE(killed.empty()) << killed;

        HWND question = nullptr;
        std::wstring texts[6];
        std::vector<std::string> faults;
        harness.SetStartSteps({
            {"the recovery question shows, its texts and buttons drawn, Mail Log greyed",
             [&] {
                 question = FindWindowW(nullptr, L"Auto-Recovery");
                 if (!question || !AppScreenHarness::Mapped(question))
                     return false;
                 // No mail program takes the log here: Mail Log is greyed, the line below
                 // the question says why.
                 for (int id : {kQuestionText, kNoMail, IDOK, IDCANCEL, kSaveLog})
                     if (!TextDrawn(GetDlgItem(question, id)))
                         return false;
                 const HWND mail = GetDlgItem(question, kMailLog);
                 if (!mail || !IsWindowVisible(mail) || IsWindowEnabled(mail))
                     return false;
                 return (faults = app_screen::CoveredOrBlank(question)).empty();
             },
             [&] {
                 int k = 0;
                 for (int id : {kQuestionText, IDOK, IDCANCEL, kMailLog, kSaveLog, kNoMail})
                     texts[k++] = Text(GetDlgItem(question, id));
                 AppScreenHarness::Click(app_screen::Centre(AppScreenHarness::ScreenRect(GetDlgItem(question, c.button))));
             }},
        });
        // Started with the harness's open box on the command line: the block is the recovered part.
        std::string started;
        {
            AssociationsSettler settler;
            started = harness.Start();
        }
        EXPECT_EQ(harness.StartStuck(), "") << ::testing::PrintToString(faults);
        ASSERT_TRUE(started.empty()) << started;

        EXPECT_EQ(hvn::win::WideToUtf8(texts[0]),
                  "Corvan did not end normally the last time. Recover the work of that session?");
        EXPECT_EQ(hvn::win::WideToUtf8(texts[1]), "Recover");
        EXPECT_EQ(hvn::win::WideToUtf8(texts[2]), "Discard");
        EXPECT_EQ(hvn::win::WideToUtf8(texts[3]), "Mail Log...");
        EXPECT_EQ(hvn::win::WideToUtf8(texts[4]), "Save Log...");
        EXPECT_EQ(hvn::win::WideToUtf8(texts[5]), "Mail Log needs a mail program, and none is set up here.");
        // The click ended the question (its modal loop ended with it): Recover brought the
        // block back beside the part of the command line, Discard left that part alone.
        EXPECT_FALSE(IsWindow(question));
        bool answered = false;
        for (const hvn::win::Prompt& p : hvn::win::Prompter::Log())
            answered = answered || (p.caption == L"Auto-Recovery" && p.answer == c.button);
        EXPECT_TRUE(answered);
        const std::vector<std::string> parts = Parts();
        EXPECT_EQ(std::count(parts.begin(), parts.end(), "block 12 8"), c.blocks) << ::testing::PrintToString(parts);
        EXPECT_EQ(parts.size(), size_t(c.blocks + 1)) << ::testing::PrintToString(parts);
    }
}

} // namespace
