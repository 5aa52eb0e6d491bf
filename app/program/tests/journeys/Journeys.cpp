// The main work done through the windows: each journey starts the program on its own
// Xvfb, works it by keyboard and mouse and judges it by the screen, the files and the log.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <vector>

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
// Every journey passes now; a row goes here while a step waits for its owner.
const std::vector<Expected> kExpectedToFail = {};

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

// The 3D view's inside, clear of its rulers and the tool boxes beside it.
Rect WholeView(const TopWindow& main)
{
    return {main.rect.x + main.rect.width * 8 / 100, main.rect.y + main.rect.height * 18 / 100,
            main.rect.width * 63 / 100, main.rect.height * 75 / 100};
}

// Opens a menu of the menu bar by its key (Alt+F) and waits for its pop-up: a window of the
// program that was not shown before.
TopWindow OpenMenu(Harness& h, const std::string& chord)
{
    h.FocusMain();
    std::vector<unsigned long> before;
    for (const TopWindow& w : h.Windows())
        before.push_back(w.id);
    h.Key(chord);
    TopWindow popup;
    h.WaitFor("no menu pops up after " + chord, [&] {
        for (const TopWindow& w : h.Windows())
            if (std::find(before.begin(), before.end(), w.id) == before.end()) {
                popup = w;
                return true;
            }
        return false;
    });
    return popup;
}

// Picks the open menu's entry `below` entries under its first (above, when negative, round
// from the last) as the arrow keys do, counting the entries the arrows stop on (separators
// they pass over). The menu opens on its first entry; its pictured entries carry no
// mnemonics.
void ChooseEntry(Harness& h, int below)
{
    for (int i = 0; i < std::abs(below); ++i)
        h.Key(below > 0 ? "Down" : "Up");
    h.Key("Return");
}

// The File menu's entries below New.
constexpr int kOpenProject = 1, kSaveProjectAs = 3, kImportPart = 4;

// The file dialog open over the folder `folder` (typed, then Enter) lists every one of
// `files`; the item of the first.
Described ListsFiles(Harness& h, const std::string& folder, const std::vector<std::string>& files)
{
    h.Type(folder);
    h.Key("Return");
    Described first;
    for (const std::string& f : files) {
        const Described d = h.WaitForThing("the dialog does not list " + f, "item", {{"name", f}});
        if (f == files.front())
            first = d;
    }
    return first;
}

// File > Import, the fixture folder typed into the dialog, which lists the three parts;
// a double-click on `file` brings it: the part shows in the view.
void Import(Harness& h, const std::string& file)
{
    const TopWindow main = h.Main();
    const Image before = h.Settled(ViewArea(main));
    h.Step("Alt+F shows the File menu", [&] {
        OpenMenu(h, "Alt+F");
    });
    h.Step("Import opens the file dialog", [&] {
        ChooseEntry(h, kImportPart);
        h.WaitForWindow("Import");
    });
    h.Step("the part shows in the view", [&] {
        const TopWindow dialog = h.WaitForWindow("Import");
        h.MoveTo(dialog.rect.x + dialog.rect.width / 2, dialog.rect.y + dialog.rect.height / 2);
        std::vector<std::string> files = {file, "open-cube.stl", "bar.stl", "cube.stl"};
        files.erase(std::find(files.begin() + 1, files.end(), file));
        const Described item = ListsFiles(h, h.Fixtures(), files);
        h.DoubleClick(item.CentreX(), item.CentreY());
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
    // The import is one operation of the log: "Import Parts", then its outcome.
    h.Step("the log tells of the import", [&] {
        h.WaitFor("the log has no \"Import Parts\" followed by \"Succeeded\"", [&] {
            const std::string log = h.SessionLog();
            const std::size_t import = log.find("Import Parts");
            return import != std::string::npos && log.find("Succeeded", import) != std::string::npos;
        });
    });
}

// An empty start shows the information page: the first part comes by File > Load project,
// its path typed into the open dialog; the second is imported.
TEST(Journeys, a_import)
{
    RunJourney("a", [](Harness& h) {
        h.Step("start", [&] { h.StartProgram(); });
        const TopWindow main = h.Main();
        const Image page = h.Settled(ViewArea(main));
        h.Step("Load project opens the file dialog", [&] {
            OpenMenu(h, "Alt+F");
            ChooseEntry(h, kOpenProject);
            h.WaitForWindow("Open");
        });
        h.Step("cube.stl typed into it shows in the view", [&] {
            const TopWindow dialog = h.WaitForWindow("Open");
            h.MoveTo(dialog.rect.x + dialog.rect.width / 2, dialog.rect.y + dialog.rect.height / 2);
            h.Type(h.Fixtures() + "/cube.stl");
            h.Key("Return");
            h.WaitUntilGone("Open");
            h.WaitFor("the log has no \"Loading STL\" followed by \"Succeeded\"", [&] {
                const std::string log = h.SessionLog();
                const std::size_t load = log.find("Loading STL");
                return load != std::string::npos && log.find("Succeeded", load) != std::string::npos;
            });
            h.WaitFor("the view still shows the information page",
                      [&] { return DifferentShare(page, h.Shot(ViewArea(main))) > 0.01; });
        });
        Import(h, "bar.stl");
        h.Step("exit without saving", [&] { h.ExitProgram(true); });
    });
}

// A part given on the command line, as the file manager opens one: the journeys after a
// start from the part itself, whatever the state of File > Import.
void StartWith(Harness& h, const std::string& fixture)
{
    h.Step("start with " + fixture, [&] {
        h.StartProgram({h.Fixtures() + "/" + fixture});
        h.WaitFor("the log has no \"Succeeded\" for the part", [&] {
            const std::string log = h.SessionLog();
            return log.find("Loading STL") != std::string::npos && log.find("Succeeded") != std::string::npos;
        });
        h.Settled(ViewArea(h.Main()));
    });
}

// A window is mapped a moment before its first paint, showing what lay under it: waits
// until it is drawn over `before` (the screen before it came) and holds still.
void WaitUntilDrawn(Harness& h, const Image& before, const TopWindow& window)
{
    const Rect r = window.rect;
    Image under{r.width, r.height, {}};
    for (int y = r.y; y < r.y + r.height; ++y)
        for (int x = r.x; x < r.x + r.width; ++x)
            under.pixels.push_back(before.pixels[std::size_t(y) * std::size_t(before.width) + std::size_t(x)]);
    h.WaitFor("the window \"" + window.name + "\" is not drawn", [&] { return DifferentShare(under, h.Shot(r)) > 0.2; });
    h.Settled(r);
}

// The menu's entry opens a dialog, drawn.
TopWindow OpenDialog(Harness& h, const std::string& menu, int below, const std::string& title)
{
    const Image before = h.Screen();
    OpenMenu(h, menu);
    ChooseEntry(h, below);
    const TopWindow dialog = h.WaitForWindow(title);
    WaitUntilDrawn(h, before, dialog);
    // Without a window manager the keys go to the window under the pointer: the pointer is
    // left wherever the menu was, which may be over the main window.
    h.MoveTo(dialog.rect.x + dialog.rect.width / 2, dialog.rect.y + 8);
    return dialog;
}

// The box of the part's grey pixels in the view (the background is tinted, the part shaded
// in greys).
Rect PartBox(const Image& view)
{
    int x0 = view.width, y0 = view.height, x1 = -1, y1 = -1;
    for (int y = 0; y < view.height; ++y)
        for (int x = 0; x < view.width; ++x) {
            const std::uint32_t p = view.pixels[std::size_t(y) * std::size_t(view.width) + std::size_t(x)];
            const int r = int(p >> 16 & 0xFF), g = int(p >> 8 & 0xFF), b = int(p & 0xFF);
            if (std::abs(r - g) < 12 && std::abs(g - b) < 12 && r > 40 && r < 235) {
                x0 = std::min(x0, x), x1 = std::max(x1, x);
                y0 = std::min(y0, y), y1 = std::max(y1, y);
            }
        }
    return x1 < 0 ? Rect{} : Rect{x0, y0, x1 - x0 + 1, y1 - y0 + 1};
}

// The box of the pixels that differ between two pictures of the same place.
Rect ChangedBox(const Image& a, const Image& b)
{
    int x0 = a.width, y0 = a.height, x1 = -1, y1 = -1;
    if (a.width != b.width || a.height != b.height)
        return {};
    for (int y = 0; y < a.height; ++y)
        for (int x = 0; x < a.width; ++x) {
            const std::size_t i = std::size_t(y) * std::size_t(a.width) + std::size_t(x);
            bool differs = false;
            for (int shift = 0; shift < 24; shift += 8)
                differs = differs || std::abs(int(a.pixels[i] >> shift & 0xFF) - int(b.pixels[i] >> shift & 0xFF)) > 24;
            if (differs) {
                x0 = std::min(x0, x), x1 = std::max(x1, x);
                y0 = std::min(y0, y), y1 = std::max(y1, y);
            }
        }
    return x1 < 0 ? Rect{} : Rect{x0, y0, x1 - x0 + 1, y1 - y0 + 1};
}

// The Tools menu's entries below Mark.
constexpr int kTranslate = 3, kRotate = 4;
// The Edit menu's entries below Undo.
constexpr int kRedo = 1;

// A button of the dialog by its caption, where the program says it lies; waited for until
// it is enabled.
Described DialogButton(Harness& h, const TopWindow& dialog, const std::string& caption)
{
    Described button;
    h.WaitFor("the dialog \"" + dialog.name + "\" shows no enabled " + caption + " button", [&] {
        button = h.WaitForThing("the dialog \"" + dialog.name + "\" has no " + caption + " button", "window",
                                {{"class", "Button"}, {"name", caption}}, 10, &dialog.rect);
        return !button.Has("disabled");
    });
    return button;
}

// Apply, then Escape closes the dialog: the view shows the change.
void ApplyAndClose(Harness& h, const TopWindow& dialog, const std::string& title)
{
    const Described apply = DialogButton(h, dialog, "Apply");
    h.Click(apply.CentreX(), apply.CentreY());
    h.Key("Escape");
    h.WaitUntilGone(title);
}

TEST(Journeys, d_move_and_rotate)
{
    RunJourney("d", [](Harness& h) {
        StartWith(h, "bar.stl");
        const Rect area = WholeView(h.Main());
        const Image imported = h.Settled(area);
        const Rect start = PartBox(imported);
        Image moved;
        h.Step("Translate dX 10, Apply: the bar moves right", [&] {
            const TopWindow dialog = OpenDialog(h, "Alt+T", kTranslate, "Translate");
            h.Type("10"); // dX has the focus, its text selected
            ApplyAndClose(h, dialog, "Translate");
            h.WaitFor("the bar's box does not move right of x " + std::to_string(start.x), [&] {
                moved = h.Shot(area);
                return PartBox(moved).x > start.x + 20;
            });
            moved = h.Settled(area);
        });
        Image rotated;
        h.Step("Rotate 90 degrees about Z, Apply: the bar turns", [&] {
            const TopWindow dialog = OpenDialog(h, "Alt+T", kRotate, "Rotate");
            h.Key("Tab"); // from the angle about X to that about Z
            h.Key("Tab");
            h.Type("90");
            ApplyAndClose(h, dialog, "Rotate");
            // The closed dialog's place is drawn again before the turned bar is: the box
            // itself is waited for, not just a change of the view.
            const Rect a = PartBox(moved);
            Rect b;
            if (!h.Poll([&] {
                    b = PartBox(h.Shot(area));
                    return std::abs(a.width - b.width) >= 10 || std::abs(a.height - b.height) >= 10;
                }))
                h.Fail("the bar's box keeps its size (" + std::to_string(b.width) + "x" + std::to_string(b.height) + ")");
            rotated = h.Settled(area);
        });
        h.Step("Ctrl+Z twice gives back the imported picture", [&] {
            h.FocusMain();
            h.Key("Ctrl+Z");
            h.WaitFor("the first undo does not give back the moved picture",
                      [&] { return DifferentShare(moved, h.Shot(area)) < 0.005; });
            h.Key("Ctrl+Z");
            double d = 1;
            if (!h.Poll([&] { return (d = DifferentShare(imported, h.Shot(area))) < 0.005; }))
                h.Fail(std::to_string(d * 100) + " % of the view differ from the imported picture");
        });
        h.Step("Edit > Redo redoes the move", [&] {
            OpenMenu(h, "Alt+E");
            ChooseEntry(h, kRedo);
            double d = 1;
            if (!h.Poll([&] { return (d = DifferentShare(moved, h.Shot(area))) < 0.005; }))
                h.Fail(std::to_string(d * 100) + " % of the view differ from the moved picture");
        });
        // Alt+F4 asks about the moved part as File > Exit does.
        h.Step("Alt+F4, without saving", [&] { h.ExitProgram(true, true); });
    });
}

// The pixels of the open edges' yellow border in the view.
int YellowPixels(const Image& view)
{
    int n = 0;
    for (const std::uint32_t p : view.pixels)
        n += (p >> 16 & 0xFF) > 180 && (p >> 8 & 0xFF) > 180 && (p & 0xFF) < 100;
    return n;
}

TEST(Journeys, c_repair)
{
    RunJourney("c", [](Harness& h) {
        StartWith(h, "open-cube.stl");
        const Rect area = WholeView(h.Main());
        const Image open = h.Settled(area);
        h.Step("the open edges show a yellow border", [&] {
            if (YellowPixels(open) < 100)
                h.Fail("only " + std::to_string(YellowPixels(open)) + " yellow pixels in the view");
        });
        h.Step("the fix wizard (F6) fills the hole", [&] {
            // Tools > Automatic fix > Auto fix holes fills only the borders marked before;
            // the wizard's Holes page fills them all.
            const Image before = h.Screen();
            h.FocusMain();
            h.Key("F6");
            TopWindow wizard = h.WaitForWindow("Fix Wizard");
            WaitUntilDrawn(h, before, wizard);
            const Described holes = h.WaitForThing("the wizard lists no Holes page", "item", {{"name", "Holes"}}, 10,
                                                   &wizard.rect);
            h.Click(holes.CentreX(), holes.CentreY());
            wizard = h.WaitForWindow("> Holes");
            h.Settled(h.Main().rect);
            const Described fix = DialogButton(h, wizard, "Fix");
            h.Click(fix.CentreX(), fix.CentreY());
            h.WaitFor("the log tells of no hole filling", [&] {
                const std::string log = h.SessionLog();
                const std::size_t at = log.find("Hole Filling");
                return at != std::string::npos && log.find("Succeeded", at) != std::string::npos;
            });
            const Described close = DialogButton(h, wizard, "Close");
            h.Click(close.CentreX(), close.CentreY());
            h.WaitUntilGone("Fix Wizard");
            int left = 0;
            if (!h.Poll([&] { return (left = YellowPixels(h.Shot(area))) == 0; }))
                h.Fail(std::to_string(left) + " yellow pixels of the open border stay");
        });
        h.Step("Ctrl+Z brings the border back", [&] {
            h.FocusMain();
            h.Key("Ctrl+Z");
            h.WaitFor("the undo does not give back the open cube",
                      [&] { return DifferentShare(open, h.Shot(area)) < 0.005; });
        });
        h.Step("exit without saving", [&] { h.ExitProgram(true); });
    });
}

// The machine of data/, where the program keeps the user's machines, before the start.
void InstallMachine(Harness& h)
{
    const std::filesystem::path folder = h.Home() + "/ProgramData/Harrowgrove/MiniCorvan/My Machines";
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    std::filesystem::copy_file(CORVAN_JOURNEY_DATA "/Journey printer.mdf", folder / "Journey printer.mdf",
                               std::filesystem::copy_options::overwrite_existing, ec);
    if (ec)
        h.Fail("cannot copy the machine into " + folder.string() + ": " + ec.message());
}

// The step bar's Platform step, and the new platform and machine change in its tools.
constexpr const char* kPlatformStep = "41516";
constexpr const char* kNewPlatform = "38574";
constexpr const char* kChangeMachine = "33387";
// The Parts step, and the import in its tools.
constexpr const char* kPartsStep = "41517";
constexpr const char* kImportButton = "32925";

// The first described thing that `picked` takes, waited for until it is enabled.
Described EnabledThing(Harness& h, const std::string& what, const std::function<bool(const Described&)>& picked)
{
    Described thing;
    h.WaitFor(what + " is not shown enabled", [&] {
        for (const Described& d : h.Describe())
            if (picked(d)) {
                thing = d;
                return !d.Has("disabled");
            }
        return false;
    });
    return thing;
}

// A button of the bar, waited for until it is enabled.
Described EnabledButton(Harness& h, const std::string& what, const std::string& id)
{
    return EnabledThing(h, what, [&](const Described& d) { return d.kind == "button" && d.Field("id") == id; });
}

// A click on the button opens "Select machine", whose list holds data/'s machine.
void OpenMachineList(Harness& h, const Described& button)
{
    const Image screen = h.Screen();
    h.Click(button.CentreX(), button.CentreY());
    const TopWindow dialog = h.WaitForWindow("Select machine");
    WaitUntilDrawn(h, screen, dialog);
    h.WaitForThing("the machine list has no \"Journey printer\"", "item",
                   {{"class", "ComboBox"}, {"text", "Journey printer"}});
}

// The machine picked from the opened list, then OK.
void ChooseListedMachine(Harness& h)
{
    const Described list = h.WaitForThing("no machine list", "window", {{"class", "ComboBox"}});
    h.Click(list.CentreX(), list.CentreY());
    const Described entry = h.WaitForThing("the open list has no \"Journey printer\"", "item",
                                           {{"class", "ComboLBox"}, {"text", "Journey printer"}});
    h.Click(entry.CentreX(), entry.CentreY());
    h.WaitForThing("the machine is not chosen", "item",
                   {{"class", "ComboBox"}, {"text", "Journey printer"}, {"state", "selected"}});
    const Described ok = h.WaitForThing("no OK button", "window", {{"class", "Button"}, {"text", "OK"}});
    h.Click(ok.CentreX(), ok.CentreY());
    h.WaitUntilGone("Select machine");
}

// The part brought onto a new platform of data/'s machine: the machine installed, the
// program started with the part (it lies on the part list, which has no machine), the
// Platform step's New with the machine, then the Parts step's Import. Gives the picture of
// the platform with the part, where the view lies in `area` and the part's box in it in `partBox`.
Image PartOnPlatform(Harness& h, Rect& area, Rect* partBox = nullptr, const std::string& fixture = "cube.stl")
{
    h.Step("the machine is in the user's machine folder", [&] { InstallMachine(h); });
    StartWith(h, fixture);
    area = WholeView(h.Main());
    const Image before = h.Settled(area);
    h.Step("the step bar's Platform step shows its tools", [&] {
        const Described step = EnabledButton(h, "the step bar's Platform step", kPlatformStep);
        h.Click(step.CentreX(), step.CentreY());
        EnabledButton(h, "the Platform step's New", kNewPlatform);
    });
    h.Step("New lists the machine", [&] { OpenMachineList(h, EnabledButton(h, "New", kNewPlatform)); });
    Image platform;
    h.Step("choosing it and OK draw the new platform", [&] {
        ChooseListedMachine(h);
        h.WaitForThing("the new platform's part list does not name the machine", "window",
                       {{"text", "Machine: Journey printer"}});
        h.WaitFor("the view does not change", [&] { return DifferentShare(before, h.Shot(area)) > 0.05; });
        platform = h.Settled(area);
    });
    h.Step("the Parts step's Import puts the part on the platform", [&] {
        const Described step = EnabledButton(h, "the step bar's Parts step", kPartsStep);
        h.Click(step.CentreX(), step.CentreY());
        const Described import = EnabledButton(h, "the Parts step's Import", kImportButton);
        const Image screen = h.Screen();
        h.Click(import.CentreX(), import.CentreY());
        const TopWindow dialog = h.WaitForWindow("Import");
        WaitUntilDrawn(h, screen, dialog);
        h.MoveTo(dialog.rect.x + dialog.rect.width / 2, dialog.rect.y + dialog.rect.height / 2);
        const Described item = ListsFiles(h, h.Fixtures(), {fixture});
        h.DoubleClick(item.CentreX(), item.CentreY());
        h.WaitUntilGone("Import");
        h.WaitForThing("the platform's part list does not count the part", "window", {{"text", "1 parts"}});
        h.WaitFor("the view does not change", [&] { return DifferentShare(platform, h.Shot(area)) > 0.001; });
        const Image withPart = h.Settled(area);
        // The part on a platform takes the platform's part colour: what changed is it.
        const Rect part = ChangedBox(platform, withPart);
        if (part.width < 10 || part.height < 10)
            h.Fail("the part is not drawn on the platform");
        if (partBox)
            *partBox = part;
        platform = withPart;
    });
    return platform;
}

// The machine changes on a platform, not on the part list (the main data set): a new
// platform takes the machine first, then Change machine works on it.
TEST(Journeys, e_machine)
{
    RunJourney("e", [](Harness& h) {
        Rect area;
        const Image platform = PartOnPlatform(h, area);
        h.Step("Change machine on the platform lists the machine", [&] {
            OpenMachineList(h, EnabledButton(h, "Change machine", kChangeMachine));
        });
        h.Step("choosing it again and OK keep the platform and the part drawn", [&] {
            ChooseListedMachine(h);
            const Image now = h.Settled(area);
            if (DifferentShare(platform, now) > 0.02)
                h.Fail(std::to_string(DifferentShare(platform, now) * 100) + " % of the view differ from the platform");
        });
        h.Step("exit without saving", [&] { h.ExitProgram(true); });
    });
}

// The Part information page's figures, by control id.
constexpr const char* kTriangles = "1181";
constexpr const char* kVolume = "1187";
constexpr const char* kBadEdges = "1141";

// The tool box's Part information tab chosen: its page's figures, read until they show
// what is expected (the page fills after the part is measured).
void PartInformationShows(Harness& h, const std::map<std::string, std::string>& expected)
{
    // An unchosen tab may show its caption shortened ("Part inform..").
    const Described tab = h.WaitForThing("no Part information tab", "item",
                                         {{"class", "SysTabControl32"}, {"text", "Part inform"}});
    h.Click(tab.CentreX(), tab.CentreY());
    const Described triangles = h.WaitForThing("the Part information page has no triangle count", "window",
                                               {{"class", "Static"}, {"id", kTriangles}});
    const std::string page = triangles.Field("parent");
    std::string seen;
    if (!h.Poll([&] {
            seen.clear();
            bool all = true;
            for (const Described& d : h.Describe()) {
                if (d.kind != "window" || d.Field("parent") != page)
                    continue;
                const auto want = expected.find(d.Field("id"));
                if (want == expected.end())
                    continue;
                seen += " " + want->first + "='" + d.Field("text") + "'";
                all = all && d.Field("text") == want->second;
            }
            return all && !seen.empty();
        }))
        h.Fail("the page shows" + seen);
}

// The page's part chosen from its list (the list of the Part information page).
void ChoosePart(Harness& h, const std::string& name)
{
    const Described tab = h.WaitForThing("no Part information tab", "item",
                                         {{"class", "SysTabControl32"}, {"text", "Part inform"}});
    h.Click(tab.CentreX(), tab.CentreY());
    const Described triangles = h.WaitForThing("the Part information page has no triangle count", "window",
                                               {{"class", "Static"}, {"id", kTriangles}});
    const Described list = h.WaitForThing("the page has no part list", "window",
                                          {{"class", "ComboBox"}, {"parent", triangles.Field("parent")}});
    if (list.Field("text") == name)
        return;
    h.Click(list.CentreX(), list.CentreY());
    const Described entry = h.WaitForThing("the open list has no " + name, "item",
                                           {{"class", "ComboLBox"}, {"name", name}});
    h.Click(entry.CentreX(), entry.CentreY());
    h.WaitForThing(name + " is not chosen", "window",
                   {{"class", "ComboBox"}, {"parent", triangles.Field("parent")}, {"name", name}});
}

TEST(Journeys, b_information)
{
    RunJourney("b", [](Harness& h) {
        h.Step("start with cube.stl and open-cube.stl", [&] {
            h.StartProgram({h.Fixtures() + "/cube.stl", h.Fixtures() + "/open-cube.stl"});
            h.WaitFor("the log has no two \"Loading STL\" followed by \"Succeeded\"", [&] {
                const std::string log = h.SessionLog();
                const std::size_t first = log.find("Loading STL");
                const std::size_t second = first == std::string::npos ? first : log.find("Loading STL", first + 1);
                return second != std::string::npos && log.find("Succeeded", second) != std::string::npos;
            });
        });
        h.Step("Part information of the cube: 12 triangles, 8000 mm3, 0 bad edges", [&] {
            ChoosePart(h, "cube");
            PartInformationShows(h, {{kTriangles, "12"}, {kVolume, "8000.000"}, {kBadEdges, "0"}});
        });
        h.Step("Part information of the open cube: 10 triangles, 4 bad edges", [&] {
            ChoosePart(h, "open-cube");
            PartInformationShows(h, {{kTriangles, "10"}, {kBadEdges, "4"}});
        });
        // Looking changes nothing: no question about saving.
        h.Step("exit", [&] { h.ExitProgram(); });
    });
}

// The entries of the managed menus are drawn by the program: the description gives their
// places and states but neither their texts nor their commands' ids. An entry of the open
// sub-menu (level 1), by its place counted from 0, waited for.
Described SubMenuEntry(Harness& h, const std::string& what, int index)
{
    return h.WaitForThing("the open sub-menu has no " + what, "menu-item",
                          {{"level", "1"}, {"index", std::to_string(index)}});
}

// Modules > Support > Enter generate chosen from the menus; a greyed entry fails.
void ChooseEnterGenerate(Harness& h)
{
    OpenMenu(h, "Alt+M");
    ChooseEntry(h, 0); // Support: its sub-menu opens on Enter generate
    const Described entry = SubMenuEntry(h, "Enter generate", 0);
    if (entry.Has("grayed")) {
        h.Key("Escape");
        h.Key("Escape");
        h.Fail("Enter generate is greyed");
    }
    h.Key("Return");
}

// The support module's File menu ends in its own Exit, back to the main module.
void ExitSupportModule(Harness& h)
{
    h.Step("the module's File > Exit goes back to the platform's part list", [&] {
        OpenMenu(h, "Alt+F");
        ChooseEntry(h, -1);
        h.WaitForThing("the platform's part list does not come back", "window",
                       {{"text", "Machine: Journey printer"}});
    });
}

TEST(Journeys, f_supports)
{
    RunJourney("f", [](Harness& h) {
        // The generation wants a machine: the part goes onto a platform first.
        Rect area, part;
        const Image before = PartOnPlatform(h, area, &part);
        h.Step("Modules > Support > Enter generate draws supports under the part", [&] {
            ChooseEnterGenerate(h);
            // Entering the module builds its pages before anything is drawn: under load that
            // has taken over 10 s.
            h.WaitFor("the view does not change", [&] { return DifferentShare(before, h.Shot(area)) > 0.01; }, 30);
            // The module's bars and the supports come after the menu has gone: a busy
            // program looks settled while it works.
            const auto below = [&](const Image& shot) {
                const Rect now = ChangedBox(before, shot);
                return now.y + now.height > part.y + part.height;
            };
            h.Poll([&] { return below(h.Shot(area)); }, 30);
            if (!below(h.Settled(area)))
                h.Fail("nothing is drawn under the part");
            // One block under the cube's bottom, listed by the module.
            h.WaitForThing("the surface list does not count the surface under the cube", "window",
                           {{"text", "1 surfaces"}});
        });
        ExitSupportModule(h);
        h.Step("exit without saving", [&] { h.ExitProgram(true); });
    });
}

// A plate 40 x 40 x 4 mm whose bottom is one face of 204,800 triangles (a grid of 0.125 mm
// squares): its support is a single surface, enough triangles for the progress window.
void WritePlate(const std::string& path)
{
    constexpr int kCells = 320;
    constexpr float kSide = 40, kHeight = 4, kStep = kSide / kCells;
    std::vector<std::array<float, 3>> triangles;
    const auto add = [&](std::array<float, 3> a, std::array<float, 3> b, std::array<float, 3> c) {
        triangles.insert(triangles.end(), {a, b, c});
    };
    for (int i = 0; i < kCells; ++i)
        for (int j = 0; j < kCells; ++j) {
            const float x0 = i * kStep, y0 = j * kStep, x1 = x0 + kStep, y1 = y0 + kStep;
            // Clockwise from above: the bottom faces down.
            add({x0, y0, 0}, {x0, y1, 0}, {x1, y0, 0});
            add({x1, y0, 0}, {x0, y1, 0}, {x1, y1, 0});
        }
    std::array<float, 3> p[8];
    for (int i = 0; i < 8; ++i)
        p[i] = {(i & 1) ? kSide : 0, (i & 2) ? kSide : 0, (i & 4) ? kHeight : 0};
    for (const auto& f : {std::array<int, 3>{0, 1, 5}, {0, 5, 4}, {1, 3, 7}, {1, 7, 5}, {3, 2, 6}, {3, 6, 7},
                          {2, 0, 4}, {2, 4, 6}, {4, 5, 7}, {4, 7, 6}})
        add(p[f[0]], p[f[1]], p[f[2]]);
    std::ofstream out(path, std::ios::binary);
    char header[80] = "Corvan journey plate";
    out.write(header, 80);
    const std::uint32_t n = std::uint32_t(triangles.size() / 3);
    out.write(reinterpret_cast<const char*>(&n), 4);
    const float normal[3] = {0, 0, 0};
    for (std::size_t t = 0; t < triangles.size(); t += 3) {
        out.write(reinterpret_cast<const char*>(normal), 12);
        for (std::size_t k = 0; k < 3; ++k)
            out.write(reinterpret_cast<const char*>(triangles[t + k].data()), 12);
        out.write("\0\0", 2);
    }
}

// The progress window's Cancel (its control id).
constexpr const char* kProgressCancel = "1026";

TEST(Journeys, j_support_cancel)
{
    RunJourney("j", [](Harness& h) {
        WritePlate(h.Fixtures() + "/plate.stl");
        Rect area;
        PartOnPlatform(h, area, nullptr, "plate.stl");
        h.Step("Enter generate on a part of one large face shows the progress window; its Cancel is heard", [&] {
            ChooseEnterGenerate(h);
            const TopWindow progress = h.WaitForWindow("Generating supports", 30);
            // Found and clicked only while the program takes messages inside the one surface.
            const Described cancel = h.WaitForThing("the progress window's Cancel does not answer", "window",
                                                    {{"class", "Button"}, {"id", kProgressCancel}}, 10,
                                                    &progress.rect);
            h.Click(cancel.CentreX(), cancel.CentreY());
            h.WaitUntilGone("Generating supports", 30);
        });
        h.Step("the cancelled generation leaves no surface", [&] {
            if (h.Poll([&] {
                    for (const Described& d : h.Describe())
                        if (d.Field("text").find("1 surfaces") != std::string::npos)
                            return true;
                    return false;
                }, 3))
                h.Fail("the surface list counts the surface the Cancel should have stopped");
        });
        ExitSupportModule(h);
        h.Step("exit without saving", [&] { h.ExitProgram(true); });
    });
}

// The pixels within a few steps of a colour (0xRRGGBB) in each channel.
int ColourPixels(const Image& image, std::uint32_t colour)
{
    int count = 0;
    for (std::uint32_t p : image.pixels) {
        bool near = true;
        for (int shift : {16, 8, 0})
            near = near && std::abs(int(p >> shift & 0xFF) - int(colour >> shift & 0xFF)) <= 12;
        count += near;
    }
    return count;
}

// The slice preview's default colour of outer contours.
constexpr std::uint32_t kOuterContour = 0xD1D100;

// The command that opens the slice viewer.
constexpr const char* kSlicePreview = "32973";
// The command of the top bar's Help: the manual.
constexpr const char* kManual = "38828";
// The View menu's Tool sheets (counted from Toolbars) and its entry that shows all part
// sheets, the platforms page among them; that page's Export button and the export dialog's
// project path.
constexpr int kToolSheets = 1, kAllPartSheets = 2;
constexpr const char* kPlatformsPageExport = "1381";
constexpr const char* kExportPath = "1376";

// A push button of a shown page by its control id, waited for until it is enabled.
Described PageButton(Harness& h, const std::string& what, const std::string& id)
{
    return EnabledThing(h, what, [&](const Described& d) {
        return d.kind == "window" && d.Field("class") == "Button" && d.Field("id") == id;
    });
}

// A command reached by a button of the shown bars, clicked; false when none offers it
// enabled. (The menus' entries cannot be told by their command, see SubMenuEntry.)
bool ClickBarButton(Harness& h, const std::string& id)
{
    for (const Described& d : h.Describe())
        if (d.kind == "button" && d.Field("id") == id && !d.Has("disabled")) {
            h.Click(d.CentreX(), d.CentreY());
            return true;
        }
    return false;
}

TEST(Journeys, g_slices)
{
    RunJourney("g", [](Harness& h) {
        Rect area;
        PartOnPlatform(h, area);
        h.Step("the slice preview cuts the part and shows the layer's contour", [&] {
            // The default profile puts the preview on no bar or menu but on F8.
            if (!ClickBarButton(h, kSlicePreview))
                h.Key("F8");
            const TopWindow preview = h.WaitForWindow("Slice");
            h.Settled(preview.rect);
            // The slider has the focus: half way up the parts.
            for (int i = 0; i < 5; ++i)
                h.Key("Next");
            int contour = 0;
            if (!h.Poll([&] { return (contour = ColourPixels(h.Shot(ViewArea(h.Main())), kOuterContour)) > 40; }))
                h.Fail("the view shows " + std::to_string(contour) + " pixels of the outer contour's colour");
            h.Key("Escape");
        });
        h.Step("View > Tool sheets > all part sheets show the platforms page", [&] {
            OpenMenu(h, "Alt+V");
            for (int i = 0; i < kToolSheets; ++i)
                h.Key("Down");
            h.Key("Right");
            SubMenuEntry(h, "all part sheets", kAllPartSheets);
            ChooseEntry(h, kAllPartSheets);
            // Its tab is named as the menus name it, and brings it to the front.
            const Described tab = h.WaitForThing("no Multi platform tab", "item",
                                                 {{"class", "SysTabControl32"}, {"text", "Multi platform"}});
            h.Click(tab.CentreX(), tab.CentreY());
            PageButton(h, "the platforms page's Export", kPlatformsPageExport);
        });
        const std::string project = h.Folder() + "/platform.corvan";
        h.Step("the page's Export shows the export dialog, which writes the platform's project", [&] {
            const Described button = PageButton(h, "the platforms page's Export", kPlatformsPageExport);
            const Image screen = h.Screen();
            h.Click(button.CentreX(), button.CentreY());
            const TopWindow dialog = h.WaitForWindow("Export Platform: Journey printer");
            WaitUntilDrawn(h, screen, dialog);
            h.MoveTo(dialog.rect.x + dialog.rect.width / 2, dialog.rect.y + dialog.rect.height / 2);
            // The proposed path is chosen whole in its edit: typing replaces it. Typed
            // without an extension: the dialog gives the project's.
            const std::string typed = h.Folder() + "/platform";
            h.Type(typed);
            h.WaitForThing("the project path does not read " + typed, "window",
                           {{"class", "Edit"}, {"id", kExportPath}, {"text", typed}}, 10, &dialog.rect);
            h.Key("Return");
            // The cube stands on the plate through its bottom, below the platform's top:
            // the check before the export counts it out of bounds, and the export goes on.
            bool asked = false;
            h.WaitFor("no " + project + " is written", [&] {
                std::error_code ec;
                if (std::filesystem::file_size(project, ec) > 0 && !ec)
                    return true;
                if (!asked)
                    for (const TopWindow& w : h.Windows())
                        if (w.name == "Build Analysis") {
                            const Described go = DialogButton(h, w, "Continue");
                            h.Click(go.CentreX(), go.CentreY());
                            asked = true;
                        }
                return false;
            }, 30);
            h.WaitUntilGone("Export Platform");
            h.WaitFor("the log has no \"Export Platform\" followed by \"Succeeded\"", [&] {
                const std::string log = h.SessionLog();
                const std::size_t run = log.find("Export Platform");
                return run != std::string::npos && log.find("Succeeded", run) != std::string::npos;
            });
        });
        h.Step("exit without saving", [&] { h.ExitProgram(true); });
    });
}

TEST(Journeys, h_project)
{
    RunJourney("h", [](Harness& h) {
        StartWith(h, "cube.stl");
        // Typed without an extension: the dialog's file type, projects, gives it.
        const std::string project = h.Folder() + "/saved.corvan";
        h.Step("Save As offers projects and writes the file", [&] {
            OpenMenu(h, "Alt+F");
            ChooseEntry(h, kSaveProjectAs);
            const TopWindow dialog = h.WaitForWindow("Save As");
            h.MoveTo(dialog.rect.x + dialog.rect.width / 2, dialog.rect.y + dialog.rect.height / 2);
            h.Type(h.Folder() + "/saved");
            h.Key("Return");
            h.WaitUntilGone("Save As");
            h.WaitFor("no " + project + " is written", [&] {
                std::error_code ec;
                const auto size = std::filesystem::file_size(project, ec);
                return !ec && size > 0;
            });
        });
        const Image saved = h.Settled(ViewArea(h.Main()));
        h.Step("exit", [&] { h.ExitProgram(); });
        h.Step("a new start asks nothing", [&] { h.StartProgram(); });
        h.Step("the File menu's recent project brings the part back", [&] {
            const TopWindow main = h.Main();
            OpenMenu(h, "Alt+F");
            // Up from New: Exit, then the newest project.
            ChooseEntry(h, -2);
            h.WaitFor("the log has no \"Load project succeeded: 1 parts, 12 triangles\"", [&] {
                return h.SessionLog().find("Load project succeeded: 1 parts, 12 triangles") != std::string::npos;
            });
            double d = 1;
            if (!h.Poll([&] { return (d = DifferentShare(saved, h.Shot(ViewArea(main)))) <= 0.01; }))
                h.Fail("the view differs from the saved one in " + std::to_string(d * 100) + " % of its pixels");
        });
        h.Step("the open dialog lists the project", [&] {
            OpenMenu(h, "Alt+F");
            ChooseEntry(h, kOpenProject);
            const TopWindow dialog = h.WaitForWindow("Open");
            h.MoveTo(dialog.rect.x + dialog.rect.width / 2, dialog.rect.y + dialog.rect.height / 2);
            ListsFiles(h, h.Folder(), {"saved.corvan"});
            h.Key("Escape");
            h.WaitUntilGone("Open");
        });
        h.Step("exit again, by Alt+F4", [&] { h.ExitProgram(false, true); });
    });
}

// The colours of a picture.
std::size_t Colours(const Image& image)
{
    std::vector<std::uint32_t> pixels = image.pixels;
    std::sort(pixels.begin(), pixels.end());
    return std::size_t(std::unique(pixels.begin(), pixels.end()) - pixels.begin());
}

// The desktop's opener of HTML pages, as the journey's own settings name it: a script that
// writes what it was given to `record` instead of starting a browser on the journey's screen.
void RecordOpenedPages(Harness& h, const std::string& record)
{
    const std::string script = h.Folder() + "/open-page";
    {
        std::ofstream out(script);
        out << "#!/bin/sh\nprintf '%s' \"$1\" > '" << record << "'\n";
    }
    std::filesystem::permissions(script, std::filesystem::perms::owner_all);
    std::filesystem::create_directories(h.Folder() + "/xdg/data/applications");
    std::ofstream(h.Folder() + "/xdg/data/applications/journey-page.desktop")
        << "[Desktop Entry]\nType=Application\nName=Journey page\nExec=" << script
        << " %f\nMimeType=text/html;\n";
    std::ofstream(h.Folder() + "/xdg/config/mimeapps.list")
        << "[Default Applications]\ntext/html=journey-page.desktop\n";
}

// The top bar's Help opens the manual beside the program with the desktop's opener; on a
// desktop without a browser each help entry shows the guide or the address itself. The
// about box, the Help menu's last entry, tells which program this is and shows its picture;
// OK closes it. (The information page of an empty start leaves only a few commands open,
// the about box not among them: the journey starts from a part.)
TEST(Journeys, i_help)
{
    RunJourney("i", [](Harness& h) {
        const std::string opened = h.Folder() + "/opened-page";
        RecordOpenedPages(h, opened);
        StartWith(h, "cube.stl");
        h.Step("the top bar's Help opens the manual", [&] {
            h.WaitFor("the top bar offers no Help", [&] { return ClickBarButton(h, kManual); });
            std::string page;
            h.WaitFor("the desktop is asked to open no manual", [&] {
                std::ifstream in(opened);
                std::getline(in, page);
                return page.ends_with("/help/Manual.html");
            });
            if (!std::filesystem::exists(page))
                h.Fail("the manual " + page + " is not there");
        });
        h.Step("the desktop loses its browser", [&] {
            std::filesystem::remove(h.Folder() + "/xdg/config/mimeapps.list");
            std::filesystem::remove(h.Folder() + "/xdg/data/applications/journey-page.desktop");
        });
        // Without a browser every help entry still shows something: the guide in the
        // program's own window (at the entry's place), or the web address to copy.
        struct Entry {
            const char* name;
            std::function<void()> open;
            std::string shows; // the guide's address in the help window, or the message's text
            bool window;
        };
        TopWindow wizard;
        const std::string guide = "/help/Manual.html";
        const Entry entries[] = {
            {"Help > Manual", [&] { OpenMenu(h, "Alt+H"), ChooseEntry(h, 0); }, guide, true},
            {"F1", [&] { h.FocusMain(), h.Key("F1"); }, guide, true},
            {"Help > Tutorial", [&] { OpenMenu(h, "Alt+H"), ChooseEntry(h, 1); }, guide + "#first-session", true},
            {"the fix wizard's Help",
             [&] {
                 h.FocusMain();
                 h.Key("F6");
                 wizard = h.WaitForWindow("Fix Wizard");
                 const Described help = DialogButton(h, wizard, "Help");
                 h.Click(help.CentreX(), help.CentreY());
             },
             guide, true},
            {"Help > Online help", [&] { OpenMenu(h, "Alt+H"), ChooseEntry(h, 3); }, "https://www.mendora.com", false},
        };
        for (const Entry& entry : entries) {
            h.Step(std::string(entry.name) + " without a browser", [&] {
                entry.open();
                if (entry.window) {
                    const TopWindow shown = h.WaitForWindow("Corvan manual");
                    const Described page = h.WaitForThing(
                        "the help window does not show " + entry.shows, "window",
                        {{"class", "Shell.Explorer.2"}, {"text", entry.shows}}, 10, &shown.rect);
                    if (!page.Field("text").ends_with(entry.shows))
                        h.Fail("the help window shows " + page.Field("text"));
                    h.MoveTo(shown.rect.x + shown.rect.width / 2, shown.rect.y + shown.rect.height / 2);
                    h.Key("Escape");
                    h.WaitUntilGone("Corvan manual");
                } else {
                    const Described message =
                        h.WaitForThing("no message gives the address " + entry.shows, "window", {{"text", entry.shows}});
                    h.MoveTo(message.CentreX(), message.CentreY());
                    h.Key("Return");
                    h.WaitFor("the message stays", [&] {
                        for (const Described& d : h.Describe())
                            if (d.Field("text").find(entry.shows) != std::string::npos)
                                return false;
                        return true;
                    });
                }
                if (wizard.id) {
                    const Described close = DialogButton(h, wizard, "Close");
                    h.Click(close.CentreX(), close.CentreY());
                    h.WaitUntilGone("Fix Wizard");
                    wizard = {};
                }
            });
        }
        TopWindow about;
        h.Step("Help > About shows the about box", [&] {
            about = OpenDialog(h, "Alt+H", -1, "About Corvan");
        });
        h.Step("its picture is a picture, its text names the program and its version", [&] {
            const Described picture = h.WaitForThing("the about box has no picture", "window",
                                                     {{"class", "Static"}, {"id", "5581"}}, 10, &about.rect);
            const Rect place = picture.Place();
            std::size_t colours = 0;
            if (place.width <= 0 || place.height <= 0 ||
                !h.Poll([&] { return (colours = Colours(h.Shot(place))) >= 8; }))
                h.Fail("the picture shows " + std::to_string(colours) + " colours");
            h.WaitForThing("the about box does not name Corvan", "window", {{"text", "Corvan"}}, 10, &about.rect);
            h.WaitForThing("the about box gives no version", "window", {{"text", "V1.0.0.0"}}, 10, &about.rect);
        });
        h.Step("OK closes it", [&] {
            const Described ok = DialogButton(h, about, "OK");
            h.Click(ok.CentreX(), ok.CentreY());
            h.WaitUntilGone("About Corvan");
        });
        h.Step("exit", [&] { h.ExitProgram(); });
    });
}

} // namespace
} // namespace journeys
