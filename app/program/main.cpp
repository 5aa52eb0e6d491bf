// The program Corvan: one application object brought up, run and brought down. On a
// desktop (an X display opens, and CORVAN_HEADLESS is not 1) its windows show there and the
// run lasts until the program quits. Without a display the message loop replays the input
// script named by CORVAN_INPUT_SCRIPT (if any) and ends when the script is done and nothing
// is left to do.
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "common/memory/HvnMemory.h"
#include "platform/win/CodePage.h"
#include "platform/win/window/Display.h"
#include "platform/win/window/Prompter.h"
#include "shell/CorvanApp.h"
#include "shell/startup/CorvanCommandLineInfo.h"

namespace {

bool LoadInputScript(CWinApp& app)
{
    const char* path = std::getenv("CORVAN_INPUT_SCRIPT");
    if (!path || !*path)
        return true;
    // A pipe may feed the script (a shell's process substitution gives one); a folder
    // would read as an empty script.
    struct stat st {};
    std::ifstream in(path, std::ios::binary);
    if (!in || ::stat(path, &st) != 0 || S_ISDIR(st.st_mode)) {
        std::fprintf(stderr, "Corvan: cannot read the input script %s\n", path);
        return false;
    }
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<AfxInputStep> steps;
    int badLine = 0;
    if (!hvn::mfc::ParseInputScript(hvn::win::Utf8ToWide(bytes), steps, badLine)) {
        std::fprintf(stderr, "Corvan: line %d of the input script %s is not understood\n", badLine, path);
        return false;
    }
    app.SetInputScript(std::move(steps));
    return true;
}

// A question on one line of the error stream: "Corvan: <text>", the caption between the two
// when it says more than the program's name (a message box without one shows the name).
std::string HeadlessMessageLine(const std::wstring& caption, const std::wstring& text)
{
    std::string line = "Corvan: ";
    if (!caption.empty() && caption != L"Corvan")
        line += hvn::win::WideToUtf8(caption) + ": ";
    std::string body = hvn::win::WideToUtf8(text);
    std::replace(body.begin(), body.end(), '\n', ' ');
    return line + body;
}

} // namespace

int main(int argc, char** argv)
{
    hvnmemory::UseMappedLargeBlocks();
    std::vector<std::wstring> arguments;
    for (int i = 1; i < argc; ++i)
        arguments.push_back(hvn::win::Utf8ToWide(argv[i]));
    // The help and a wrong command line end the run before any display, setting or log is
    // touched.
    {
        CorvanCommandLineInfo line;
        hvn::mfc::ParseCommandLine(line, arguments);
        if (line.m_helpAsked) {
            std::fputs(CorvanCommandLineInfo::Usage(), stdout);
            return 0;
        }
        if (!line.m_unknownOption.IsEmpty()) {
            std::fprintf(stderr, "Corvan: unknown option '%s' (no option and no file)\n\n",
                         hvn::win::WideToUtf8(line.m_unknownOption.GetString()).c_str());
            std::fputs(CorvanCommandLineInfo::Usage(), stderr);
            return 2;
        }
    }
    // Before the first window: where they show is chosen once. On a display a person
    // answers the questions.
    if (hvn::win::StartDisplay() == hvn::win::DisplayKind::Headless) {
        // Nobody sits before a headless run: every question shows on the error stream and
        // takes its default answer (unless the input script answers it).
        hvn::win::Prompter::SetResponder([](const hvn::win::Prompt& question) {
            const int answer = hvn::win::Prompter::DefaultAnswer(question.type);
            std::fprintf(stderr, "%s [answer %d]\n", HeadlessMessageLine(question.caption, question.text).c_str(),
                         answer);
            return answer;
        });
    }
    CCorvanApp app;
    app.SetArguments(std::move(arguments));
    if (!LoadInputScript(app))
        return 2;
    // 0 done; 1 the program did not start; 2 the command line or the input script is wrong; 3 the program ran,
    // but a file it was given or a command of its command file failed.
    constexpr int kWorkFailed = 3;
    if (app.InitInstance()) {
        const int code = app.Run();
        return code != 0 ? code : app.HasFailedWork() ? kWorkFailed : 0;
    }
    app.ExitInstance();
    if (app.WasRegistrationRun())
        return 0;
    return app.HasFailedWork() ? kWorkFailed : 1;
}
