// The program Corvan: one application object brought up, run and brought down. On a
// desktop (an X display opens, and CORVAN_HEADLESS is not 1) its windows show there and the
// run lasts until the program quits. Without a display the message loop replays the input
// script named by CORVAN_INPUT_SCRIPT (if any) and ends when the script is done and nothing
// is left to do.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/win/CodePage.h"
#include "platform/win/window/Display.h"
#include "platform/win/window/Prompter.h"
#include "shell/CorvanApp.h"

namespace {

bool LoadInputScript(CWinApp& app)
{
    const char* path = std::getenv("CORVAN_INPUT_SCRIPT");
    if (!path || !*path)
        return true;
    std::ifstream in(path, std::ios::binary);
    if (!in) {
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

} // namespace

int main(int argc, char** argv)
{
    // Before the first window: where they show is chosen once.
    hvn::win::StartDisplay();
    // Nobody sits before a headless run: every question shows on the error stream and
    // takes its default answer (unless the input script answers it).
    hvn::win::Prompter::SetResponder([](const hvn::win::Prompt& question) {
        const int answer = hvn::win::Prompter::DefaultAnswer(question.type);
        std::fprintf(stderr, "Corvan: %s: %s [answer %d]\n", hvn::win::WideToUtf8(question.caption).c_str(),
                     hvn::win::WideToUtf8(question.text).c_str(), answer);
        return answer;
    });
    CCorvanApp app;
    std::vector<std::wstring> arguments;
    for (int i = 1; i < argc; ++i)
        arguments.push_back(hvn::win::Utf8ToWide(argv[i]));
    app.SetArguments(std::move(arguments));
    if (!LoadInputScript(app))
        return 2;
    if (app.InitInstance())
        return app.Run();
    app.ExitInstance();
    return app.WasRegistrationRun() ? 0 : 1;
}
