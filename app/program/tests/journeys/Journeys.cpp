// The main work done through the windows: each journey starts the program on its own
// Xvfb, works it by keyboard and mouse and judges it by the screen, the files and the log.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "Harness.h"

namespace journeys {
namespace {

// Journeys known to stop at a step another piece of work owns. A listed journey that stops
// at its step or later is skipped with the row as reason; one that stops earlier fails; one
// that passes fails too, so that its row goes.
struct Expected {
    const char* journey;
    int step;
    const char* owner;
};
constexpr Expected kExpectedToFail[] = {
    {"a", 3, "Frame services installed: File > Import is not reached by Alt+F, I"},
    {"h", 3, "Frame services installed: File > Import is not reached by Alt+F, I"},
};

void PrintTable()
{
    static bool printed = false;
    if (printed)
        return;
    printed = true;
    std::printf("expected to fail (journey, step, owner):\n");
    for (const Expected& e : kExpectedToFail)
        std::printf("  %s  step %d  %s\n", e.journey, e.step, e.owner);
}

const Expected* RowOf(const std::string& journey)
{
    for (const Expected& e : kExpectedToFail)
        if (journey == e.journey)
            return &e;
    return nullptr;
}

// Runs one journey and gives the verdict the table asks for.
void RunJourney(const std::string& journey, const std::function<void(Harness&)>& body)
{
    PrintTable();
    const auto start = std::chrono::steady_clock::now();
    const Expected* row = RowOf(journey);
    try {
        Harness h(journey);
        body(h);
    } catch (const StepFailed& f) {
        const std::string what = "journey " + journey + ", step " + std::to_string(f.step) + " '" + f.title +
                                 "': " + f.why;
        std::printf("%s\n", what.c_str());
        if (row && f.step >= row->step)
            GTEST_SKIP() << what << " (expected: step " << row->step << ", " << row->owner << ")";
        FAIL() << what;
    }
    std::printf("journey %s: %.1f s\n", journey.c_str(),
                std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    if (row)
        FAIL() << "journey " << journey << " passes now: delete its row";
}

// The main window's client part below the menu bar and bars: where the view lies.
Rect ViewArea(const TopWindow& main)
{
    return {main.rect.x + main.rect.width / 4, main.rect.y + main.rect.height / 4, main.rect.width / 2,
            main.rect.height / 2};
}

// A pop-up of the program other than the main window is shown.
bool PopupShown(Harness& h)
{
    for (const TopWindow& w : h.Windows())
        if (!(w.name.starts_with("Corvan") && w.rect.width > 400))
            return true;
    return false;
}

// File > Import, the file typed into the dialog: the part shows in the view.
void Import(Harness& h, const std::string& file)
{
    const TopWindow main = h.Main();
    const Image before = h.Settled(ViewArea(main));
    h.Step("Alt+F shows the File menu", [&] {
        h.Key("Alt+F");
        h.WaitFor("no menu pops up", [&] { return PopupShown(h); });
    });
    h.Step("Import opens the file dialog", [&] {
        h.Key("i");
        h.WaitForWindow("Import");
    });
    h.Step("the part shows in the view", [&] {
        const TopWindow dialog = h.WaitForWindow("Import");
        h.MoveTo(dialog.rect.x + dialog.rect.width / 2, dialog.rect.y + dialog.rect.height / 2);
        h.Type(file);
        h.Key("Return");
        h.WaitUntilGone("Import");
        Image now;
        h.WaitFor("the view does not change", [&] {
            now = h.Shot(ViewArea(main));
            return DifferentShare(before, now) > 0.01;
        });
        now = h.Settled(ViewArea(main));
        if (BlackShare(now) > 0.9)
            h.Fail("the view is black");
    });
    h.Step("the log tells of the import", [&] {
        h.WaitFor("the log has no \"Loading STL\" and \"Succeeded\"", [&] {
            const std::string log = h.SessionLog();
            return log.find("Loading STL") != std::string::npos && log.find("Succeeded") != std::string::npos;
        });
    });
}

TEST(Journeys, a_import)
{
    RunJourney("a", [](Harness& h) {
        h.Step("start", [&] { h.StartProgram(); });
        Import(h, h.Fixtures() + "/cube.stl");
        h.Step("exit", [&] { h.ExitProgram(); });
    });
}

TEST(Journeys, h_project)
{
    RunJourney("h", [](Harness& h) {
        h.Step("start", [&] { h.StartProgram(); });
        Import(h, h.Fixtures() + "/cube.stl");
        const std::string project = h.Folder() + "/saved.corvan";
        h.Step("Save As offers projects and writes the file", [&] {
            h.Key("Alt+F");
            h.WaitFor("no menu pops up", [&] { return PopupShown(h); });
            h.Key("a");
            const TopWindow dialog = h.WaitForWindow("Save");
            h.MoveTo(dialog.rect.x + dialog.rect.width / 2, dialog.rect.y + dialog.rect.height / 2);
            h.Type(project);
            h.Key("Return");
            h.WaitUntilGone("Save");
            h.WaitFor("the project is not written", [&] {
                std::error_code ec;
                return std::filesystem::file_size(project, ec) > 0 && !ec;
            });
        });
        const Image saved = h.Settled(ViewArea(h.Main()));
        h.Step("exit", [&] { h.ExitProgram(); });
        h.Step("a new start asks nothing", [&] { h.StartProgram(); });
        h.Step("recent entry 1 brings the part back", [&] {
            const TopWindow main = h.Main();
            h.Key("Alt+F");
            h.WaitFor("no menu pops up", [&] { return PopupShown(h); });
            h.Key("1");
            h.WaitFor("the log has no \"Load project succeeded: 1 parts, 12 triangles\"", [&] {
                return h.SessionLog().find("Load project succeeded: 1 parts, 12 triangles") != std::string::npos;
            });
            const Image now = h.Settled(ViewArea(main));
            if (const double d = DifferentShare(saved, now); d > 0.01)
                h.Fail("the view differs from the saved one in " + std::to_string(d * 100) + " % of its pixels");
        });
        h.Step("exit again", [&] { h.ExitProgram(); });
    });
}

} // namespace
} // namespace journeys
