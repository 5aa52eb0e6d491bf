// The main work done through the windows: each journey starts the program on its own
// Xvfb, works it by keyboard and mouse and judges it by the screen, the files and the log.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <set>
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
// A row goes here while a step waits for its owner.
const std::vector<Expected> kExpectedToFail = {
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
constexpr int kOpenProject = 1, kSaveProjectAs = 3, kImportPart = 4, kMachineLibraryEntry = 11;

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
        // The bar's file holds facets whose corners coincide: the part has fewer triangles
        // than its file facets, and the log and the status bar say why.
        const std::string leftOut =
            std::to_string(kBarCollapsedFacets) + " facets with coinciding corners were left out";
        h.Step("the log and the status bar tell of the facets left out", [&] {
            h.WaitFor("the log has no \"" + leftOut + "\"",
                      [&] { return h.SessionLog().find("'bar.stl': " + leftOut) != std::string::npos; });
            h.WaitForThing("the status bar does not say \"" + leftOut + "\"", "item",
                           {{"class", "msctls_statusbar32"}, {"text", leftOut}});
        });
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

// The box of the part's pixels in the view: the background is tinted, a part shaded in
// greys, a selected one in the selection's orange (red above green above blue; the axes'
// pure red and yellow are neither).
Rect PartBox(const Image& view)
{
    int x0 = view.width, y0 = view.height, x1 = -1, y1 = -1;
    for (int y = 0; y < view.height; ++y)
        for (int x = 0; x < view.width; ++x) {
            const std::uint32_t p = view.pixels[std::size_t(y) * std::size_t(view.width) + std::size_t(x)];
            const int r = int(p >> 16 & 0xFF), g = int(p >> 8 & 0xFF), b = int(p & 0xFF);
            const bool grey = std::abs(r - g) < 12 && std::abs(g - b) < 12 && r > 40 && r < 235;
            const bool orange = r > g + 20 && g > b + 20;
            if (grey || orange) {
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
constexpr int kAutomaticFix = 1, kTranslate = 3, kRotate = 4;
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

// The entries of the managed menus are drawn by the program: the description gives their
// places and states but neither their texts nor their commands' ids. An entry of the open
// sub-menu (level 1), by its place counted from 0, waited for.
Described SubMenuEntry(Harness& h, const std::string& what, int index)
{
    return h.WaitForThing("the open sub-menu has no " + what, "menu-item",
                          {{"level", "1"}, {"index", std::to_string(index)}});
}

// The rows of the fix wizard's analysis: the label's id; its count's window is the label's
// id + 3.
constexpr int kWizardNormals = 1010, kWizardBadEdges = 1020, kWizardShells = 1080;

// The wizard's Analysis page, every box ticked and Update pressed: each row's count stands in
// its own column left of its label, and shows what is expected.
void AnalysisShowsCounts(Harness& h, const TopWindow& wizard, const std::map<int, std::string>& expected)
{
    const Described analysis =
        h.WaitForThing("the wizard lists no Analysis page", "item", {{"name", "Analysis"}}, 10, &wizard.rect);
    h.Click(analysis.CentreX(), analysis.CentreY());
    const Described all = h.WaitForThing("the Analysis page has no Check all box", "window",
                                         {{"class", "Button"}, {"name", "Check all"}}, 10, &wizard.rect);
    if (!all.Has("checked"))
        h.Click(all.CentreX(), all.CentreY());
    const Described update = DialogButton(h, wizard, "Update");
    h.Click(update.CentreX(), update.CentreY());
    std::string seen;
    if (!h.Poll([&] {
            seen.clear();
            std::map<std::string, Described> byId;
            for (const Described& d : h.Describe())
                if (d.kind == "window")
                    byId[d.Field("id")] = d;
            bool all = true;
            for (const auto& [label, count] : expected) {
                const auto l = byId.find(std::to_string(label));
                const auto v = byId.find(std::to_string(label + 3));
                if (l == byId.end() || v == byId.end()) {
                    seen += " row " + std::to_string(label) + " missing;";
                    all = false;
                    continue;
                }
                const Rect lr = l->second.Place(), vr = v->second.Place();
                seen += " '" + v->second.Field("text") + "' '" + l->second.Field("text") + "';";
                all = all && v->second.Field("text") == count && vr.x + vr.width < lr.x &&
                      std::abs((vr.y + vr.height / 2) - (lr.y + lr.height / 2)) < 4;
            }
            return all;
        }))
        h.Fail("the analysis shows" + seen);
}

// A control of a tool-box page taller than its box, as a person reaches it: the wheel over the
// page's scroll bar turns until the control shows above the bar's end.
Described OnPageInSight(Harness& h, const std::string& what, const std::map<std::string, std::string>& fields)
{
    for (int turn = 0;; ++turn) {
        const Described control = h.WaitForThing(what, "window", fields);
        const Rect place = control.Place();
        const Described* bar = nullptr;
        const std::vector<Described> all = h.Describe();
        // The bar of the box that holds the control: a child of the same tab strip as one of
        // the control's parents (each box has its own bar, and one beside a box below or
        // above would scroll that box's page instead).
        std::map<std::string, std::string> parentOf;
        for (const Described& d : all)
            if (d.kind == "window")
                parentOf[d.Field("hwnd")] = d.Field("parent");
        std::set<std::string> above;
        for (std::string up = control.Field("parent"); !up.empty() && up != "0x0" && above.insert(up).second;)
            up = parentOf.count(up) ? parentOf[up] : std::string();
        for (const Described& d : all)
            if (d.kind == "window" && d.Field("class") == "ScrollBar" && d.Field("id") == "141" &&
                above.count(d.Field("parent")))
                bar = &d;
        if (!bar || place.y + place.height <= bar->Place().y + bar->Place().height || turn == 20)
            return control;
        h.Wheel(bar->CentreX(), bar->CentreY(), -1);
        h.Settled(bar->Place());
    }
}

// The Fix information page's bad-edge count (its Bad edges box ticked and Update pressed
// once before), read until it shows `count`.
constexpr const char* kFixInfoBadEdges = "1191";

void FixInformationShows(Harness& h, const std::string& badEdges)
{
    std::string seen;
    if (!h.Poll([&] {
            for (const Described& d : h.Describe())
                if (d.kind == "window" && d.Field("class") == "Static" && d.Field("id") == kFixInfoBadEdges) {
                    seen = d.Field("text");
                    return seen == badEdges && !d.Has("disabled");
                }
            return false;
        }))
        h.Fail("the Fix information page shows " + std::string(kFixInfoBadEdges) + "='" + seen + "', not '" + badEdges +
               "'");
}

void MeasureOnFixInformation(Harness& h)
{
    const Described tab =
        h.WaitForThing("no Fix information tab", "item", {{"class", "SysTabControl32"}, {"text", "Fix inform"}});
    h.Click(tab.CentreX(), tab.CentreY());
    // The tool boxes lay themselves out again for the page: its controls' places are read
    // once they stand still.
    h.Settled(h.Main().rect);
    const Described box =
        OnPageInSight(h, "the Fix information page has no Bad edges box", {{"class", "Button"}, {"id", "1141"}});
    if (!box.Has("checked")) {
        h.Click(box.CentreX(), box.CentreY());
        // A busy program takes the click a while after the tab's switch: Update counts only
        // what is ticked.
        if (!h.Poll([&] {
                for (const Described& d : h.Describe())
                    if (d.kind == "window" && d.Field("class") == "Button" && d.Field("id") == "1141")
                        return d.Has("checked");
                return false;
            }))
            h.Fail("the Bad edges box does not tick");
    }
    const Described update =
        OnPageInSight(h, "the Fix information page has no Update button", {{"class", "Button"}, {"id", "3255"}});
    h.Click(update.CentreX(), update.CentreY());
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
        // The part's one fault is its hole: the normal fix has nothing to change and says so.
        h.Step("Tools > Automatic fix > Auto fix normal: nothing to repair for this fix", [&] {
            OpenMenu(h, "Alt+T");
            ChooseEntry(h, kAutomaticFix); // its sub-menu opens on Auto fix normal
            SubMenuEntry(h, "Auto fix normal", 0);
            h.Key("Return");
            const std::string nothing = "nothing to repair for this fix";
            h.WaitForThing("the status bar does not say \"" + nothing + "\"", "item",
                           {{"class", "msctls_statusbar32"}, {"text", nothing}});
            h.WaitFor("the log does not say \"" + nothing + "\"",
                      [&] { return h.SessionLog().find(nothing) != std::string::npos; });
            if (DifferentShare(open, h.Shot(area)) > 0.005)
                h.Fail("the view changed");
        });
        h.Step("Fix information, Update: 4 bad edges", [&] {
            MeasureOnFixInformation(h);
            FixInformationShows(h, "4");
        });
        h.Step("the fix wizard (F6) fills the hole", [&] {
            // Tools > Automatic fix > Auto fix holes fills only the borders marked before;
            // the wizard's Holes page fills them all.
            const Image before = h.Screen();
            h.FocusMain();
            h.Key("F6");
            TopWindow wizard = h.WaitForWindow("Fix Wizard");
            WaitUntilDrawn(h, before, wizard);
            AnalysisShowsCounts(h, wizard, {{kWizardNormals, "0"}, {kWizardBadEdges, "4"}, {kWizardShells, "1"}});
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
            // The counts measured before follow the fix by themselves.
            FixInformationShows(h, "0");
        });
        h.Step("Ctrl+Z brings the border back", [&] {
            h.FocusMain();
            h.Key("Ctrl+Z");
            h.WaitFor("the undo does not give back the open cube",
                      [&] { return DifferentShare(open, h.Shot(area)) < 0.005; });
            FixInformationShows(h, "4");
        });
        h.Step("exit without saving", [&] { h.ExitProgram(true); });
    });
}

// The machine of data/, where the program keeps the user's machines, before the start.
void InstallMachine(Harness& h)
{
    const std::filesystem::path folder = h.Home() + "/.local/share/Harrowgrove/MiniCorvan/My Machines";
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
// The step bar's Build.
constexpr const char* kBuildButton = "38845";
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

// data/'s machine, which a journey puts into the user's machine folder.
constexpr const char* kJourneyPrinter = "Journey printer";
constexpr const char* kJourneyMachine = kJourneyPrinter;

// A click on the button opens "Select machine", whose list holds every one of `machines`.
void OpenMachineList(Harness& h, const Described& button, const std::vector<std::string>& machines = {kJourneyPrinter})
{
    const Image screen = h.Screen();
    h.Click(button.CentreX(), button.CentreY());
    const TopWindow dialog = h.WaitForWindow("Select machine");
    WaitUntilDrawn(h, screen, dialog);
    for (const std::string& machine : machines)
        h.WaitForThing("the machine list has no \"" + machine + "\"", "item",
                       {{"class", "ComboBox"}, {"text", machine}});
}

void OpenMachineList(Harness& h, const Described& button, const std::string& machine)
{
    OpenMachineList(h, button, std::vector<std::string>{machine});
}

// The machine picked from the opened list, then OK.
void ChooseListedMachine(Harness& h, const std::string& machine = kJourneyPrinter)
{
    const Described list = h.WaitForThing("no machine list", "window", {{"class", "ComboBox"}});
    h.Click(list.CentreX(), list.CentreY());
    const Described entry = h.WaitForThing("the open list has no \"" + machine + "\"", "item",
                                           {{"class", "ComboLBox"}, {"text", machine}});
    h.Click(entry.CentreX(), entry.CentreY());
    h.WaitForThing("the machine is not chosen", "item",
                   {{"class", "ComboBox"}, {"text", machine}, {"state", "selected"}});
    const Described ok = h.WaitForThing("no OK button", "window", {{"class", "Button"}, {"text", "OK"}});
    h.Click(ok.CentreX(), ok.CentreY());
    h.WaitUntilGone("Select machine");
}

// The Parts step's Import brings `fixture` onto the active platform.
void ImportOntoPlatform(Harness& h, const std::string& fixture)
{
    // A click on the chosen step would put its tools away.
    const Described step = EnabledButton(h, "the step bar's Parts step", kPartsStep);
    if (!step.Has("checked"))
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
        ImportOntoPlatform(h, fixture);
        h.WaitForThing("the platform's part list does not count the part", "window", {{"text", "1 part"}});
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
// The step bar's Analyse step and its dialog's verdict.
constexpr const char* kAnalyseStep = "41513";
constexpr const char* kAnalyseHeadline = "7242";

TEST(Journeys, e_machine)
{
    RunJourney("e", [](Harness& h) {
        Rect area;
        const Image platform = PartOnPlatform(h, area);
        // The part given at the start stays on the first platform: the new one holds one part.
        h.Step("the Analyse step checks the platform's one part", [&] {
            const Described step = EnabledButton(h, "the step bar's Analyse step", kAnalyseStep);
            const Image screen = h.Screen();
            h.Click(step.CentreX(), step.CentreY());
            const TopWindow dialog = h.WaitForWindow("Analyse Parts");
            WaitUntilDrawn(h, screen, dialog);
            std::string seen;
            if (!h.Poll([&] {
                    for (const Described& d : h.Describe())
                        if (d.kind == "window" && d.Field("id") == kAnalyseHeadline)
                            return (seen = d.Field("text")) == "The part needs no fixing.";
                    return false;
                }))
                h.Fail("the verdict reads '" + seen + "'");
            const Described close = DialogButton(h, dialog, "Close");
            h.Click(close.CentreX(), close.CentreY());
            h.WaitUntilGone("Analyse Parts");
        });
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

// What comes with the program is enough for a platform: in a fresh home, with no machine put
// there by hand, New offers the machines Corvan ships, and one of them makes the platform.
TEST(Journeys, k_shipped_machines)
{
    RunJourney("k", [](Harness& h) {
        const std::vector<std::string> shipped{"Filament extrusion printer", "Powder bed printer", "Resin vat printer"};
        StartWith(h, "cube.stl");
        const Rect area = WholeView(h.Main());
        const Image before = h.Settled(area);
        h.Step("the step bar's Platform step shows its tools", [&] {
            const Described step = EnabledButton(h, "the step bar's Platform step", kPlatformStep);
            h.Click(step.CentreX(), step.CentreY());
            EnabledButton(h, "the Platform step's New", kNewPlatform);
        });
        h.Step("New offers the shipped machines", [&] {
            OpenMachineList(h, EnabledButton(h, "New", kNewPlatform), shipped);
        });
        h.Step("the resin vat printer makes the new platform", [&] {
            ChooseListedMachine(h, "Resin vat printer");
            h.WaitForThing("the new platform's part list does not name the machine", "window",
                           {{"text", "Machine: Resin vat printer"}});
            h.WaitFor("the view does not change", [&] { return DifferentShare(before, h.Shot(area)) > 0.05; });
        });
        h.Step("Build is greyed and says why, in the status bar and its tooltip", [&] {
            const Described build = h.WaitForThing("the step bar has no Build", "button", {{"id", kBuildButton}});
            if (!build.Has("disabled"))
                h.Fail("Build is not greyed, though no print-queue server can be reached");
            h.MoveTo(build.CentreX(), build.CentreY());
            const std::string why = "No print-queue server can be reached from this computer";
            h.WaitFor("the status bar does not say why Build is greyed", [&] {
                for (const Described& d : h.Describe())
                    if (d.kind == "window" && d.Field("class") == "msctls_statusbar32" &&
                        d.Field("text").find(why) != std::string::npos)
                        return true;
                return false;
            });
            h.WaitFor("the tooltip does not say why Build is greyed", [&] {
                for (const Described& d : h.Describe())
                    if (d.Field("text").starts_with("Build") && d.Field("text").find(why) != std::string::npos &&
                        d.Field("class") != "msctls_statusbar32")
                        return true;
                return false;
            });
            h.MoveTo(area.x + area.width / 2, area.y + area.height / 2);
        });
        h.Step("File > Machine library lists the shipped machines", [&] {
            const TopWindow setup = OpenDialog(h, "Alt+F", kMachineLibraryEntry, "Machine setup");
            for (const std::string& machine : shipped)
                h.WaitForThing("the machine setup does not list " + machine, "item",
                               {{"class", "ListBox"}, {"text", machine}}, 10, &setup.rect);
        });
        h.Step("its Library... shows them and the user's machine folder as one path", [&] {
            const TopWindow setup = h.WaitForWindow("Machine setup");
            const Described button = DialogButton(h, setup, "Library...");
            h.Click(button.CentreX(), button.CentreY());
            // It opens over the setup, much like it: its own controls tell it is there.
            const TopWindow library = h.WaitForWindow("Machine library");
            h.WaitForThing("the library does not show the user's machine folder", "window",
                           {{"class", "Edit"}, {"text", h.Home() + "/.local/share/Harrowgrove/MiniCorvan/My Machines"}},
                           10, &library.rect);
            for (const std::string& machine : shipped)
                h.WaitForThing("the library does not list " + machine, "item",
                               {{"class", "SysTreeView32"}, {"text", machine}}, 10, &library.rect);
            h.MoveTo(library.rect.x + library.rect.width / 2, library.rect.y + 8);
            h.Key("Escape");
            h.WaitUntilGone("Machine library");
            h.MoveTo(setup.rect.x + setup.rect.width / 2, setup.rect.y + 8);
            h.Key("Escape");
            h.WaitUntilGone("Machine setup");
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
        h.Step("its Information button brings the part's fix information to the front, the view and tool boxes stay",
               [&] {
                   const Rect area = WholeView(h.Main());
                   const Image view = h.Settled(area);
                   const Described information = OnPageInSight(h, "the page has no Information button",
                                                               {{"class", "Button"}, {"name", "Information"}});
                   h.Click(information.CentreX(), information.CentreY());
                   h.WaitForThing("the Fix information tab is not the selected one", "item",
                                  {{"class", "SysTabControl32"}, {"text", "Fix inform"}, {"state", "selected"}});
                   double d = 1;
                   if (!h.Poll([&] { return (d = DifferentShare(view, h.Shot(area))) < 0.005; }))
                       h.Fail(std::to_string(d * 100) + " % of the view changed");
                   h.WaitForThing("the view's tool box went", "item", {{"class", "SysTabControl32"}, {"text", "View"}});
               });
        // Looking changes nothing: no question about saving.
        h.Step("exit", [&] { h.ExitProgram(); });
    });
}

// Modules > Support > Generate supports chosen from the menus; a greyed entry fails.
void ChooseEnterGenerate(Harness& h)
{
    OpenMenu(h, "Alt+M");
    ChooseEntry(h, 0); // Support: its sub-menu opens on Generate supports
    const Described entry = SubMenuEntry(h, "Generate supports", 0);
    if (entry.Has("grayed")) {
        h.Key("Escape");
        h.Key("Escape");
        h.Fail("Generate supports is greyed");
    }
    h.Key("Return");
}

// The support module's File menu ends in its own way back to the main module.
void ExitSupportModule(Harness& h, const std::string& machine = kJourneyMachine)
{
    h.Step("the module's File > Back to the main module goes back to the platform's part list", [&] {
        OpenMenu(h, "Alt+F");
        ChooseEntry(h, -1);
        h.WaitForThing("the platform's part list does not come back", "window", {{"text", "Machine: " + machine}});
    });
}

TEST(Journeys, f_supports)
{
    RunJourney("f", [](Harness& h) {
        // The generation wants a machine: the part goes onto a platform first.
        Rect area, part;
        const Image before = PartOnPlatform(h, area, &part);
        h.Step("Modules > Support > Generate supports draws supports under the part", [&] {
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

void WriteTriangles(const std::string& path, const std::vector<std::array<float, 3>>& triangles);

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
    WriteTriangles(path, triangles);
}

// The triangles (three corners each) as a binary STL.
void WriteTriangles(const std::string& path, const std::vector<std::array<float, 3>>& triangles)
{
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
// The View menu's Tool sheets (its first entry: the frame's bars are its own, so the menu
// offers no Toolbars) and its entry that shows all part sheets, the platforms page among
// them; that page's Export button and the export dialog's project path.
constexpr int kToolSheets = 0, kAllPartSheets = 2;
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

// View > Tool sheets > all part sheets, then the platforms page's tab.
void ShowPlatformsPage(Harness& h)
{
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
            ShowPlatformsPage(h);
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

// File > Save project as, typed `stem` in the journey's folder (the dialog's type, projects,
// gives the extension), waited for until the project file is written.
void SaveProjectAs(Harness& h, const std::string& stem)
{
    const std::string project = h.Folder() + "/" + stem + ".corvan";
    OpenMenu(h, "Alt+F");
    ChooseEntry(h, kSaveProjectAs);
    const TopWindow dialog = h.WaitForWindow("Save As");
    h.MoveTo(dialog.rect.x + dialog.rect.width / 2, dialog.rect.y + dialog.rect.height / 2);
    h.Type(h.Folder() + "/" + stem);
    h.Key("Return");
    h.WaitUntilGone("Save As");
    h.WaitFor("no " + project + " is written", [&] {
        std::error_code ec;
        const auto size = std::filesystem::file_size(project, ec);
        return !ec && size > 0;
    });
}

TEST(Journeys, h_project)
{
    RunJourney("h", [](Harness& h) {
        StartWith(h, "cube.stl");
        // Typed without an extension: the dialog's file type, projects, gives it.
        const std::string project = h.Folder() + "/saved.corvan";
        h.Step("Save As offers projects and writes the file", [&] {
            SaveProjectAs(h, "saved");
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
             guide + "#dialog-fix-wizard", true},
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
        h.Step("a link of the guide's contents, clicked in the help window, shows its section", [&] {
            OpenMenu(h, "Alt+H"), ChooseEntry(h, 0);
            const TopWindow shown = h.WaitForWindow("Corvan manual");
            const Described page = h.WaitForThing("the help window shows no guide", "window",
                                                  {{"class", "Shell.Explorer.2"}, {"text", guide}}, 10, &shown.rect);
            // The first line drawn in the link colour is the contents' first entry.
            const Rect area = page.Place();
            const Image seen = h.Settled(area);
            int linkX = -1, linkY = -1;
            for (int y = 0; y < seen.height && linkY < 0; ++y)
                for (int x = 0; x < seen.width; ++x) {
                    const std::uint32_t p = seen.pixels[size_t(y) * size_t(seen.width) + size_t(x)];
                    if ((p >> 16 & 0xFF) < 90 && (p >> 8 & 0xFF) > 60 && (p >> 8 & 0xFF) < 150 && (p & 0xFF) > 160) {
                        linkX = x, linkY = y;
                        break;
                    }
                }
            if (linkY < 0)
                h.Fail("the help window shows no link");
            h.Click(area.x + linkX + 2, area.y + linkY + 2);
            h.WaitForThing("the link does not lead to its section", "window",
                           {{"class", "Shell.Explorer.2"}, {"text", guide + "#main-window"}}, 10, &shown.rect);
            h.MoveTo(shown.rect.x + shown.rect.width / 2, shown.rect.y + shown.rect.height / 2);
            h.Key("Escape");
            h.WaitUntilGone("Corvan manual");
        });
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

// The first job's machine: one of those Corvan ships, by its name as the machine list shows it.
std::string FirstJobMachine(Harness&)
{
    // Nothing is copied in: the program gives a fresh home its shipped machines itself.
    return "Resin vat printer";
}

// A stool: a seat 20 x 20 x 4 mm on a leg 10 x 10 x 10 mm in its middle. The seat's underside
// hangs over the platform.
void WriteStool(const std::string& path)
{
    std::vector<std::array<float, 3>> triangles;
    const auto box = [&](std::array<float, 3> low, std::array<float, 3> size) {
        std::array<float, 3> p[8];
        for (int i = 0; i < 8; ++i)
            p[i] = {low[0] + ((i & 1) ? size[0] : 0), low[1] + ((i & 2) ? size[1] : 0),
                    low[2] + ((i & 4) ? size[2] : 0)};
        for (const auto& f : {std::array<int, 3>{0, 2, 1}, {1, 2, 3}, {0, 1, 5}, {0, 5, 4}, {1, 3, 7}, {1, 7, 5},
                              {3, 2, 6}, {3, 6, 7}, {2, 0, 4}, {2, 4, 6}, {4, 5, 7}, {4, 7, 6}})
            triangles.insert(triangles.end(), {p[f[0]], p[f[1]], p[f[2]]});
    };
    box({5, 5, 0}, {10, 10, 10});
    box({0, 0, 10}, {20, 20, 4});
    WriteTriangles(path, triangles);
}

// The pixels of the supports' colours.
int SupportPixels(const Image& image)
{
    int count = 0;
    for (std::uint32_t p : image.pixels) {
        const int r = int(p >> 16 & 0xFF), g = int(p >> 8 & 0xFF), b = int(p & 0xFF);
        // Red, or the yellow of the supports of a selected part.
        count += (r >= 140 && g <= 90 && b <= 90) || (r > 180 && g > 180 && b < 100);
    }
    return count;
}

// Into the view's second tab from the tab strip's left, past the information page's tab.
constexpr int kSecondTabFromLeft = 100;
// The Tools menu's entries below Mark that bring parts onto the platform.
constexpr int kAddPartsToPlatform = 8;

// Tools > Add parts to platform, OK with the parts it offers: the platform's part list then
// counts them (`count`, as it words it).
void AddPartsToPlatform(Harness& h, const std::string& count)
{
    const Image screen = h.Screen();
    OpenMenu(h, "Alt+T");
    ChooseEntry(h, kAddPartsToPlatform);
    const TopWindow dialog = h.WaitForWindow("Add Parts to Platform");
    WaitUntilDrawn(h, screen, dialog);
    const Described ok = DialogButton(h, dialog, "OK");
    h.Click(ok.CentreX(), ok.CentreY());
    h.WaitUntilGone("Add Parts to Platform");
    h.WaitForThing("the platform's part list does not count " + count, "window", {{"text", count}});
}

// A new user's first print job: two parts onto a new platform, set out, supported, sliced,
// saved and opened again.
TEST(Journeys, m_first_job)
{
    RunJourney("m", [](Harness& h) {
        WriteStool(h.Fixtures() + "/stool.stl");
        std::string machine;
        h.Step("the machine is where the program finds machines", [&] { machine = FirstJobMachine(h); });
        StartWith(h, "stool.stl");
        Import(h, "bar.stl");
        const Rect area = WholeView(h.Main());
        h.Step("Ctrl+A (Edit > Select all) chooses both parts", [&] {
            h.FocusMain();
            h.Key("Ctrl+A");
        });
        Image empty;
        h.Step("the Platform step's New on the machine draws an empty platform", [&] {
            const Image before = h.Settled(area);
            const Described step = EnabledButton(h, "the step bar's Platform step", kPlatformStep);
            h.Click(step.CentreX(), step.CentreY());
            OpenMachineList(h, EnabledButton(h, "New", kNewPlatform), machine);
            ChooseListedMachine(h, machine);
            h.WaitForThing("the new platform's part list does not name the machine", "window",
                           {{"text", "Machine: " + machine}});
            h.WaitFor("the view does not change", [&] { return DifferentShare(before, h.Shot(area)) > 0.05; });
            empty = h.Settled(area);
        });
        Image placed;
        h.Step("Tools > Add parts to platform with both parts sets them out on it", [&] {
            AddPartsToPlatform(h, "2 parts");
            h.WaitFor("the view does not change", [&] { return DifferentShare(empty, h.Shot(area)) > 0.001; });
            placed = h.Settled(area);
        });
        int bare = 0, supported = 0;
        Image withSupports;
        // The parts rise from the platform to the machine's part height first: both hang.
        // The bar stands on the platform and needs none; the stool's seat hangs over it.
        h.Step("Modules > Support > Enter generate makes the support the stool's seat needs", [&] {
            bare = SupportPixels(placed);
            ChooseEnterGenerate(h);
            h.WaitForThing("the surface list does not count the surface under the seat", "window",
                           {{"text", "1 surfaces"}}, 30);
        });
        ExitSupportModule(h, machine);
        h.Step("Enter generate again says the supports are kept, not that nothing hangs", [&] {
            const unsigned long main = h.Main().id;
            ChooseEnterGenerate(h);
            // The message box: the window of the program beside the main one that holds the
            // text (a tooltip may stand beside it too).
            const Described text =
                h.WaitForThing("the message does not say the supports are kept", "window", {{"text", "are kept"}}, 30);
            TopWindow box;
            h.WaitFor("no message comes", [&] {
                for (const TopWindow& w : h.Windows())
                    if (w.id != main && text.CentreX() >= w.rect.x && text.CentreX() < w.rect.x + w.rect.width &&
                        text.CentreY() >= w.rect.y && text.CentreY() < w.rect.y + w.rect.height) {
                        box = w;
                        return true;
                    }
                return false;
            });
            const Described ok = DialogButton(h, box, "OK");
            h.Click(ok.CentreX(), ok.CentreY());
            h.WaitFor("the message stays", [&] {
                for (const TopWindow& w : h.Windows())
                    if (w.id == box.id)
                        return false;
                return true;
            });
            h.WaitForThing("the surface list does not keep the surface", "window", {{"text", "1 surfaces"}});
        });
        ExitSupportModule(h, machine);
        // Half of what the supports first showed is still there.
        const auto stillDrawn = [&](const std::string& when) {
            int now = 0;
            if (!h.Poll([&] { return (now = SupportPixels(h.Shot(area))) - bare > (supported - bare) / 2; }))
                h.Fail(when + ": " + std::to_string(now - bare) + " pixels of support colour, first " +
                       std::to_string(supported - bare));
        };
        h.Step("the supports are drawn on the platform", [&] {
            if (!h.Poll([&] { return (supported = SupportPixels(h.Settled(area))) - bare > 50; }))
                h.Fail("the view shows " + std::to_string(supported - bare) + " more pixels of support colour");
            withSupports = h.Settled(area);
            supported = SupportPixels(withSupports);
        });
        h.Step("the slice preview steps through the layers and closes", [&] {
            h.FocusMain();
            h.Key("F8");
            const TopWindow preview = h.WaitForWindow("Slice");
            h.Settled(preview.rect);
            for (int i = 0; i < 5; ++i)
                h.Key("Next");
            int contour = 0;
            if (!h.Poll([&] { return (contour = ColourPixels(h.Shot(ViewArea(h.Main())), kOuterContour)) > 40; }))
                h.Fail("the view shows " + std::to_string(contour) + " pixels of the outer contour's colour");
            h.Key("Escape");
            h.WaitUntilGone("Slice");
            stillDrawn("after the preview");
        });
        h.Step("a wheel zoom keeps the supports drawn", [&] {
            const Image before = h.Settled(area);
            h.Wheel(area.x + area.width / 2, area.y + area.height / 2, 1);
            h.WaitFor("the wheel does not zoom", [&] { return DifferentShare(before, h.Shot(area)) > 0.01; });
            h.Settled(area);
            stillDrawn("after the zoom");
        });
        h.Step("Ctrl+Tab to the next scene and the platform's tab back keep the supports drawn", [&] {
            // The platform's part list names its machine; the other scenes' do not.
            const auto onPlatform = [&] {
                for (const Described& d : h.Describe())
                    if (d.kind == "window" && d.Field("text").find("Machine: " + machine) != std::string::npos)
                        return true;
                return false;
            };
            h.FocusMain();
            h.Key("Ctrl+Tab");
            h.WaitFor("Ctrl+Tab shows no other scene", [&] { return !onPlatform(); });
            // The view's tabs are drawn by the program: the platform's is the second, after
            // the information page's.
            const Described strip = h.WaitForThing("the view has no tab strip", "window", {{"text", "TabCtrlView"}});
            h.Click(strip.Place().x + kSecondTabFromLeft, strip.Place().y + strip.Place().height / 2);
            h.WaitFor("the platform's tab does not bring the platform back", onPlatform);
            stillDrawn("after switching scenes");
        });
        const std::string project = h.Folder() + "/first-job.corvan";
        Image saved;
        h.Step("Save As writes the project", [&] {
            saved = h.Settled(area);
            SaveProjectAs(h, "first-job");
        });
        h.Step("exit", [&] { h.ExitProgram(); });
        h.Step("a new start asks nothing", [&] { h.StartProgram(); });
        h.Step("the File menu's recent project brings the platform back, parts in place, supports drawn", [&] {
            OpenMenu(h, "Alt+F");
            ChooseEntry(h, -2);
            h.WaitFor("the log has no \"Load project succeeded\"",
                      [&] { return h.SessionLog().find("Load project succeeded") != std::string::npos; });
            h.WaitForThing("the platform's part list does not come back", "window", {{"text", "Machine: " + machine}});
            h.WaitForThing("the platform's part list does not count both parts", "window", {{"text", "2 parts"}});
            double d = 1;
            if (!h.Poll([&] { return (d = DifferentShare(saved, h.Shot(area))) <= 0.02; }))
                h.Fail("the view differs from the saved one in " + std::to_string(d * 100) + " % of its pixels");
            stillDrawn("after opening the project");
        });
        h.Step("exit", [&] { h.ExitProgram(); });
    });
}

} // namespace
} // namespace journeys

namespace journeys {
namespace {

// The pixels of the first section plane's colour (its default red) in a picture.
// The pixels of a section outline: the plane's red, or the selection's orange in which a
// selected part's outlines are drawn.
int SectionRed(const Image& image)
{
    int n = 0;
    for (const std::uint32_t p : image.pixels) {
        const int r = p >> 16 & 0xFF, g = p >> 8 & 0xFF, b = p & 0xFF;
        n += r > 200 && ((g < 70 && b < 70) || (r > 240 && g > 125 && g < 155 && b < 30));
    }
    return n;
}

// The pixels of a ticked box's green in a picture.
int TickGreen(const Image& image)
{
    int n = 0;
    for (const std::uint32_t p : image.pixels) {
        const int r = int(p >> 16 & 0xFF), g = int(p >> 8 & 0xFF), b = int(p & 0xFF);
        n += g > 100 && g > r + 40 && g > b + 40;
    }
    return n;
}

// The Tools menu's Cut, counted below Mark as the arrows stop.
constexpr int kCutEntry = 11;

// The Multiple sections tab's first plane ticked on and moved to the middle of the part with
// the slider: its On box shows the tick (none before), the view its outline in the plane's red.
void SwitchOnFirstPlane(Harness& h, const Rect& area)
{
    Described row;
    h.Step("the Multiple sections tab shows the five planes, all off", [&] {
        const Described tab = h.WaitForThing("no Multiple sections tab", "item",
                                             {{"class", "SysTabControl32"}, {"text", "Multiple sections"}});
        h.Click(tab.CentreX(), tab.CentreY());
        // The section list is the list of five rows (the part list has one).
        const Described last =
            h.WaitForThing("no list of five section rows", "item", {{"class", "SysListView32"}, {"index", "4"}});
        row = h.WaitForThing("the section list has no first row", "item",
                             {{"class", "SysListView32"}, {"index", "0"}, {"of", last.Field("of")}});
        h.Settled(h.Main().rect);
    });
    // The On box of the first row: its picture sits a little left of the column's middle.
    const Rect box{row.Place().x + 11, row.Place().y, 18, row.Place().height};
    Image before;
    h.Step("the first row's On box shows no tick", [&] {
        before = h.Settled(area);
        if (TickGreen(h.Shot(box)) > 0)
            h.Fail("the On box of a plane that is off shows a tick");
    });
    h.Step("ticking it ticks it and the view draws the plane over the part", [&] {
        h.Click(box.x + 8, row.Place().y + 6);
        h.WaitFor("the On box shows no tick once clicked", [&] { return TickGreen(h.Shot(box)) > 10; });
        const Described slider = OnPageInSight(h, "no section slider", {{"class", "msctls_trackbar32"}});
        h.Drag(slider.Place().x + 6, slider.CentreY(), slider.CentreX(), slider.CentreY());
        int red = 0;
        if (!h.Poll([&] { return (red = SectionRed(h.Shot(area)) - SectionRed(before)) > 200; }))
            h.Fail("the view shows " + std::to_string(red) + " more pixels of the plane's red");
    });
}

// Every part selected, Tools > Cut, its Section tab and Run: the cut window, still open.
TopWindow RunSectionCut(Harness& h)
{
    const Described all = h.WaitForThing("no Select all", "window", {{"class", "Button"}, {"text", "Select all"}});
    h.Click(all.CentreX(), all.CentreY());
    const TopWindow dialog = OpenDialog(h, "Alt+T", kCutEntry, "Cut and Punch");
    const Described section = h.WaitForThing("the cut window has no Section tab", "item",
                                             {{"class", "SysTabControl32"}, {"text", "Section"}}, 10, &dialog.rect);
    h.Click(section.CentreX(), section.CentreY());
    const Described run = DialogButton(h, dialog, "Run");
    h.Click(run.CentreX(), run.CentreY());
    return dialog;
}

void CloseCutWindow(Harness& h, const TopWindow& dialog)
{
    const Described close = DialogButton(h, dialog, "Close");
    h.Click(close.CentreX(), close.CentreY());
    h.WaitUntilGone("Cut and Punch");
}

// The section list switches a plane on with its tick, the view draws the plane over the
// part, the cut along it leaves two pieces in the part list, and an undo makes them one.
TEST(Journeys, n_section_cut)
{
    RunJourney("n", [](Harness& h) {
        StartWith(h, "cube.stl");
        SwitchOnFirstPlane(h, WholeView(h.Main()));
        h.Step("Cut along the section: two pieces in the part list", [&] {
            const TopWindow dialog = RunSectionCut(h);
            h.WaitForThing("the part list does not count two parts", "window", {{"text", "2 parts"}}, 30);
            h.WaitFor("the log has no \"Cut and Punch\" followed by \"Succeeded\"", [&] {
                const std::string log = h.SessionLog();
                const std::size_t cut = log.find("Cut and Punch");
                return cut != std::string::npos && log.find("Succeeded", cut) != std::string::npos;
            });
            CloseCutWindow(h, dialog);
        });
        h.Step("Ctrl+Z makes the pieces one part again", [&] {
            h.FocusMain();
            h.Key("Ctrl+Z");
            h.WaitForThing("the part list does not count one part again", "window", {{"text", "1 part"}});
        });
        h.Step("exit without saving", [&] { h.ExitProgram(true); });
    });
}

// A cut across the open top of a cube says why it cannot close the cut faces and what to
// do, changes nothing and is logged as failed.
TEST(Journeys, l_failed_cut)
{
    RunJourney("l", [](Harness& h) {
        StartWith(h, "open-cube.stl");
        SwitchOnFirstPlane(h, WholeView(h.Main()));
        h.Step("Cut across the open top says why and what to do", [&] {
            const TopWindow dialog = RunSectionCut(h);
            const Described why = h.WaitForThing("no message says the part is open where the plane meets it", "window",
                                                 {{"text", "open where the plane meets it"}}, 30);
            if (why.Field("text").find("Repair the part first") == std::string::npos ||
                why.Field("text").find("move the plane") == std::string::npos)
                h.Fail("the message does not say what to do: " + why.Field("text"));
            const Described ok =
                h.WaitForThing("the message has no OK", "window", {{"class", "Button"}, {"text", "OK"}});
            h.Click(ok.CentreX(), ok.CentreY());
            h.WaitForThing("the part list does not count the one part", "window", {{"text", "1 part"}});
            h.WaitFor("the log has no \"Cut and Punch\" followed by \"Failed\"", [&] {
                const std::string log = h.SessionLog();
                const std::size_t cut = log.find("Cut and Punch");
                return cut != std::string::npos && log.find("Failed", cut) != std::string::npos;
            });
            const std::string log = h.SessionLog();
            if (log.find("Succeeded", log.find("Cut and Punch")) != std::string::npos)
                h.Fail("the log tells of a success after the failed cut");
            h.ExpectFailureLine("|F|56|");
            CloseCutWindow(h, dialog);
        });
        h.Step("exit without saving", [&] { h.ExitProgram(true); });
    });
}

} // namespace
} // namespace journeys
namespace journeys {
namespace {

// The view's tab strip: its Information tab first, the part scene's tab beside it; the tabs
// are drawn by the program, so they are found by their place on the strip.
void ClickSceneTab(Harness& h, bool information)
{
    const Described strip = h.WaitForThing("the view has no tab strip", "window", {{"text", "TabCtrlView"}});
    const Rect r = strip.Place();
    h.Click(r.x + (information ? 40 : 140), r.y + r.height / 2);
}

// One press of the fix wizard's Holes page's Fix; waits for its run in the log (the
// `run`-th "Hole Filling" there) to have succeeded.
void PressHolesFix(Harness& h, const TopWindow& wizard, int run)
{
    const Described fix = DialogButton(h, wizard, "Fix");
    h.Click(fix.CentreX(), fix.CentreY());
    h.WaitFor("the log tells of no hole filling number " + std::to_string(run), [&] {
        const std::string log = h.SessionLog();
        std::size_t at = std::string::npos;
        for (int i = 0; i < run; ++i)
            if ((at = log.find("Hole Filling", at == std::string::npos ? 0 : at + 1)) == std::string::npos)
                return false;
        return log.find("Succeeded", at) != std::string::npos;
    });
}

// The fix wizard opened (F6) on its Holes page, Fix pressed `presses` times, the wizard
// closed; `runs` counts the hole fillings of the session.
void FixHolesInWizard(Harness& h, int& runs, int presses)
{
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
    for (int i = 0; i < presses; ++i)
        PressHolesFix(h, wizard, ++runs);
    const Described close = DialogButton(h, wizard, "Close");
    h.Click(close.CentreX(), close.CentreY());
    h.WaitUntilGone("Fix Wizard");
}

// The view shows the open cube (its yellow border) or the mended one.
void ViewShows(Harness& h, const Rect& area, const Image& expected, bool open, const std::string& after)
{
    double d = 1;
    int yellow = -1;
    if (!h.Poll([&] {
            const Image now = h.Shot(area);
            yellow = YellowPixels(now);
            d = DifferentShare(expected, now);
            return d < 0.005 && (open ? yellow >= 100 : yellow == 0);
        }))
        h.Fail("after " + after + " the view shows " + std::to_string(yellow) + " yellow pixels, " +
               std::to_string(d * 100) + " % differ from the " + (open ? "open" : "mended") + " cube");
}

// The Edit menu's entries from Undo on.
constexpr int kUndoList = 2;

// Undo as the person did it: each command is one step, looking around is none, and the Edit
// menu's list takes back several steps at once. Every row starts from the mended cube, looks
// around or not, and Ctrl+Z must give back the open cube.
TEST(Journeys, p_undo)
{
    RunJourney("p", [](Harness& h) {
        StartWith(h, "open-cube.stl");
        const Rect area = WholeView(h.Main());
        const Image open = h.Settled(area);
        Image mended;
        int runs = 0;
        h.Step("two presses of the fix wizard's Holes Fix: the hole is filled, then nothing more", [&] {
            FixHolesInWizard(h, runs, 2);
            int left = 0;
            if (!h.Poll([&] { return (left = YellowPixels(h.Shot(area))) == 0; }))
                h.Fail(std::to_string(left) + " yellow pixels of the open border stay");
            mended = h.Settled(area);
        });
        h.Step("Ctrl+Z takes back the second Fix only: the cube stays mended", [&] {
            h.FocusMain();
            h.Key("Ctrl+Z");
            // The undone step is logged under the page's words; the picture must not change with it.
            h.WaitFor("the log tells of no undo", [&] { return h.SessionLog().find("|Undo - ") != std::string::npos; });
            if (h.SessionLog().find("|Undo - Fill holes") == std::string::npos)
                h.Fail("the undo is not logged as Fill holes: " + h.SessionLog());
            ViewShows(h, area, mended, false, "one undo");
        });
        h.Step("a second Ctrl+Z takes back the first: the hole is back", [&] {
            h.Key("Ctrl+Z");
            ViewShows(h, area, open, true, "two undos");
        });
        h.Step("Ctrl+Y twice brings both Fix presses back, each logged as done", [&] {
            const std::size_t logged = h.SessionLog().size();
            const auto count = [&](const char* what) {
                const std::string log = h.SessionLog();
                int n = 0;
                for (std::size_t at = log.find(what, logged); at != std::string::npos; at = log.find(what, at + 1))
                    ++n;
                return n;
            };
            h.Key("Ctrl+Y");
            ViewShows(h, area, mended, false, "one redo");
            h.Key("Ctrl+Y");
            h.WaitFor("the log tells of no two redos", [&] { return count("|Redo - ") >= 2; });
            if (count("|Redo - Fill holes") < 2)
                h.Fail("the redos are not logged as Fill holes:\n" + h.SessionLog().substr(logged));
            ViewShows(h, area, mended, false, "two redos");
            if (const int failed = count("Failed"))
                h.Fail(std::to_string(failed) + " redo(s) logged as failed:\n" + h.SessionLog().substr(logged));
            h.Key("Ctrl+Z");
            h.Key("Ctrl+Z");
            ViewShows(h, area, open, true, "the redone presses undone again");
        });

        struct Row {
            const char* what;
            std::function<void()> look;
        };
        const Row rows[] = {
            {"the Information tab and back to the part's scene",
             [&] {
                 ClickSceneTab(h, true);
                 // The page covers the view while its tab is the active one.
                 h.WaitFor("the Information tab does not show its page",
                           [&] { return DifferentShare(mended, h.Shot(area)) > 0.5; });
                 ClickSceneTab(h, false);
                 ViewShows(h, area, mended, false, "the scene's tab");
             }},
            {"a drag that turns the view and one that turns it back",
             [&] {
                 const int x = area.x + area.width / 10, y = area.y + area.height / 2;
                 h.Drag(x, y, x + 80, y);
                 h.Settled(area);
                 h.Drag(x + 80, y, x, y);
             }},
        };
        for (const Row& row : rows) {
            h.Step(std::string("Fix, ") + row.what + ", then Ctrl+Z: the hole is back", [&] {
                FixHolesInWizard(h, runs, 1);
                ViewShows(h, area, mended, false, "the Fix");
                row.look();
                h.Settled(area);
                h.FocusMain();
                h.Key("Ctrl+Z");
                ViewShows(h, area, open, true, std::string(row.what) + " and an undo");
            });
        }
        h.Step("two Fix presses again: the cube is mended", [&] {
            FixHolesInWizard(h, runs, 2);
            ViewShows(h, area, mended, false, "the two presses");
        });
        h.Step("Edit > Undo list, two steps down, Enter: both Fix presses are taken back", [&] {
            std::vector<unsigned long> before;
            for (const TopWindow& w : h.Windows())
                before.push_back(w.id);
            const TopWindow menu = OpenMenu(h, "Alt+E");
            ChooseEntry(h, kUndoList);
            // The list opens where the entry was chosen, under the pointer, which it leaves
            // outside its lines: the arrow keys choose them.
            TopWindow list;
            h.WaitFor("no list of steps opens", [&] {
                for (const TopWindow& w : h.Windows())
                    if (w.id != menu.id && std::find(before.begin(), before.end(), w.id) == before.end()) {
                        list = w;
                        return true;
                    }
                return false;
            });
            h.Settled(list.rect);
            h.Key("Down");
            h.Key("Down");
            h.Key("Return");
            ViewShows(h, area, open, true, "the list's two steps");
            if (!h.Poll([&] {
                    for (const TopWindow& w : h.Windows())
                        if (w.id == list.id)
                            return false;
                    return true;
                }))
                h.Fail("the list of steps stays open");
        });
        h.Step("exit without saving", [&] { h.ExitProgram(true); });
    });
}

// A cell of the part list's row by its place from the row's left end (the row number, the
// selection box, the eye, the shading picture, the name).
void ClickPartListCell(Harness& h, int row, int fromLeft)
{
    const Described line = h.WaitForThing("the part list has no row " + std::to_string(row), "item",
                                          {{"class", "SysListView32"}, {"index", std::to_string(row)}});
    const Rect r = line.Place();
    h.Click(r.x + fromLeft, r.y + r.height / 2);
}

constexpr int kSelectionBox = 36, kEye = 60;

// The pixels of the open cube's red inside in the view.
int RedPixels(const Image& view)
{
    int n = 0;
    for (const std::uint32_t p : view.pixels)
        n += (p >> 16 & 0xFF) > 100 && (p >> 8 & 0xFF) < 60 && (p & 0xFF) < 60;
    return n;
}

// Ticking the selection box of a hidden part shows and selects it, without any message. The
// two cubes lie in one place: the closed one hides the open one's red inside.
TEST(Journeys, q_part_list)
{
    RunJourney("q", [](Harness& h) {
        h.Step("start with cube.stl and open-cube.stl", [&] {
            h.StartProgram({h.Fixtures() + "/cube.stl", h.Fixtures() + "/open-cube.stl"});
            h.WaitForThing("the part list has no second row", "item", {{"class", "SysListView32"}, {"index", "1"}});
        });
        const Rect area = WholeView(h.Main());
        h.Step("the eye of the closed cube's row hides it: the open cube's inside shows", [&] {
            h.Settled(area);
            ClickPartListCell(h, 0, kEye);
            h.WaitFor("the closed cube stays in the view", [&] { return RedPixels(h.Shot(area)) > 1000; });
        });
        h.Step("ticking its selection box shows it again, with no message", [&] {
            h.Settled(h.Main().rect);
            std::vector<unsigned long> before;
            for (const TopWindow& w : h.Windows())
                before.push_back(w.id);
            ClickPartListCell(h, 0, kSelectionBox);
            h.WaitFor("the closed cube does not come back", [&] { return RedPixels(h.Shot(area)) < 100; });
            h.Settled(h.Main().rect);
            for (const TopWindow& w : h.Windows())
                if (std::find(before.begin(), before.end(), w.id) == before.end())
                    h.Fail("a window \"" + w.name + "\" opened");
            if (h.SessionLog().find("could not be completed") != std::string::npos)
                h.Fail("the log tells of a command that could not be completed");
        });
        h.Step("Ctrl+Z takes the tick back, a second one the eye's click: each cell edit is a step", [&] {
            h.FocusMain();
            h.Key("Ctrl+Z");
            h.WaitFor("the closed cube is not hidden again", [&] { return RedPixels(h.Shot(area)) > 1000; });
            h.Key("Ctrl+Z");
            h.WaitFor("the closed cube does not come back", [&] { return RedPixels(h.Shot(area)) < 100; });
        });
        h.Step("exit", [&] { h.ExitProgram(true); });
    });
}

// The recovery notes of the session's recovery points: the path of the project the work
// was saved as, beside each point.
bool RecoveryNoteNames(Harness& h, const std::string& project)
{
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator(h.Folder() + "/config/recovery", ec))
        if (e.path().extension() == ".project") {
            std::ifstream in(e.path());
            std::string named;
            std::getline(in, named);
            if (named == project)
                return true;
        }
    return false;
}

// The File menu's entry Save (below New).
constexpr int kSaveProject = 2;

// Work saved as a project, then the program killed: the next start asks whether to recover,
// over the painted main window, with Mail Log greyed for want of a mail program; Recover
// brings the work back under the project's name (the question on leaving names it), and
// Save writes the project again.
TEST(Journeys, r_recovery)
{
    RunJourney("r", [](Harness& h) {
        StartWith(h, "cube.stl");
        const std::string project = h.Folder() + "/work.corvan";
        h.Step("Save As writes work.corvan", [&] {
            SaveProjectAs(h, "work");
        });
        h.Step("Translate dX 10, Apply: the recovery point names the project", [&] {
            const TopWindow dialog = OpenDialog(h, "Alt+T", kTranslate, "Translate");
            h.Type("10");
            ApplyAndClose(h, dialog, "Translate");
            h.WaitFor("no recovery point names " + project, [&] { return RecoveryNoteNames(h, project); });
        });
        const std::filesystem::file_time_type saved = std::filesystem::last_write_time(project);
        h.Step("the program is killed", [&] { h.KillProgram(); });
        bool recovered = false;
        h.Step("the next start asks over the painted main window, Mail Log greyed; Recover", [&] {
            h.StartProgram({}, [&](const TopWindow& question) {
                if (question.name != "Auto-Recovery" || recovered)
                    return false;
                h.Settled(question.rect);
                TopWindow main;
                h.WaitFor("no main window stands behind the question", [&] {
                    for (const TopWindow& w : h.Windows())
                        if (w.name.starts_with("Corvan") && w.rect.width > 400)
                            main = w;
                    return main.id != 0;
                });
                // The main window's upper left quarter lies beside the centred question.
                const Rect beside{main.rect.x, main.rect.y, main.rect.width / 4, main.rect.height / 4};
                h.WaitFor("the main window stays black behind the question",
                          [&] { return BlackShare(h.Shot(beside)) < 0.5; });
                const Described mail = h.WaitForThing("the question has no Mail Log button", "window",
                                                       {{"class", "Button"}, {"name", "Mail Log..."}}, 10,
                                                       &question.rect);
                if (!mail.Has("disabled"))
                    h.Fail("Mail Log is offered though no mail program is set up");
                h.WaitForThing("the question does not say why Mail Log is greyed", "window",
                               {{"text", "needs a mail program"}}, 10, &question.rect);
                const Described recover = DialogButton(h, question, "Recover");
                h.Click(recover.CentreX(), recover.CentreY());
                h.WaitUntilGone("Auto-Recovery");
                recovered = true;
                return true;
            });
            if (!recovered)
                h.Fail("the start asks no recovery question");
        });
        h.Step("File > Exit asks to save the changes to work; Cancel", [&] {
            std::vector<unsigned long> before;
            for (const TopWindow& w : h.Windows())
                before.push_back(w.id);
            OpenMenu(h, "Alt+F");
            ChooseEntry(h, -1);
            TopWindow question;
            h.WaitFor("Exit asks nothing", [&] {
                for (const TopWindow& w : h.Windows())
                    if (!w.name.empty() && std::find(before.begin(), before.end(), w.id) == before.end()) {
                        question = w;
                        return true;
                    }
                return false;
            });
            const Described text = h.WaitForThing("the question does not name the project work", "window",
                                                  {{"class", "Static"}, {"text", "work"}}, 10, &question.rect);
            if (text.Field("text").find("Untitled") != std::string::npos)
                h.Fail("the question is about " + text.Field("text"));
            const Described cancel = DialogButton(h, question, "Cancel");
            h.Click(cancel.CentreX(), cancel.CentreY());
            // The question bears the program's name, as the main window does.
            h.WaitFor("the question stays", [&] {
                for (const TopWindow& w : h.Windows())
                    if (w.id == question.id)
                        return false;
                return true;
            });
        });
        h.Step("File > Save writes work.corvan again, asking nothing", [&] {
            OpenMenu(h, "Alt+F");
            ChooseEntry(h, kSaveProject);
            h.WaitFor("work.corvan is not written again",
                      [&] { return std::filesystem::last_write_time(project) != saved; });
            h.Settled(h.Main().rect);
            for (const TopWindow& w : h.Windows())
                if (w.name == "Save As")
                    h.Fail("Save asks where to save");
        });
        h.Step("exit, asking nothing", [&] { h.ExitProgram(); });
    });
}

} // namespace
} // namespace journeys
namespace journeys {
namespace {

// A smooth ball of 20 mm radius, 32 slices by 16 stacks: no two neighbouring faces meet at
// a sharp angle, so the sharp edges alone draw nothing of it.
void WriteBall(const std::string& path)
{
    constexpr int kSlices = 32, kStacks = 16;
    constexpr double kPi = 3.14159265358979323846, kRadius = 20;
    const auto at = [&](int stack, int slice) {
        const double theta = kPi * stack / kStacks, phi = 2 * kPi * slice / kSlices;
        return std::array<float, 3>{float(kRadius + kRadius * std::sin(theta) * std::cos(phi)),
                                    float(kRadius + kRadius * std::sin(theta) * std::sin(phi)),
                                    float(kRadius + kRadius * std::cos(theta))};
    };
    std::vector<std::array<float, 3>> triangles;
    for (int i = 0; i < kStacks; ++i)
        for (int j = 0; j < kSlices; ++j) {
            const auto a = at(i, j), b = at(i + 1, j), c = at(i + 1, j + 1), d = at(i, j + 1);
            if (i > 0)
                triangles.insert(triangles.end(), {a, b, d});
            if (i < kStacks - 1)
                triangles.insert(triangles.end(), {d, b, c});
        }
    WriteTriangles(path, triangles);
}

// The pixels of `r` (a place in `view`) that differ from the view's background on their
// row, sampled left of `r`: what is drawn there.
int DrawnPixels(const Image& view, const Rect& r)
{
    int drawn = 0;
    const int sampleX = std::max(0, r.x - 8);
    for (int y = r.y; y < r.y + r.height && y < view.height; ++y) {
        const std::uint32_t background = view.pixels[std::size_t(y) * std::size_t(view.width) + std::size_t(sampleX)];
        for (int x = r.x; x < r.x + r.width && x < view.width; ++x) {
            const std::uint32_t p = view.pixels[std::size_t(y) * std::size_t(view.width) + std::size_t(x)];
            bool differs = false;
            for (int shift : {16, 8, 0})
                differs = differs || std::abs(int(p >> shift & 0xFF) - int(background >> shift & 0xFF)) > 24;
            drawn += differs;
        }
    }
    return drawn;
}

// The box of the rows and columns of `view` with more than 60 pixels that differ from the
// background (its top left pixel): a part of any colour, without the thin axes beside it.
Rect SolidBox(const Image& view)
{
    const std::uint32_t background = view.pixels.empty() ? 0 : view.pixels[0];
    std::vector<int> rows(std::size_t(view.height), 0), columns(std::size_t(view.width), 0);
    for (int y = 0; y < view.height; ++y)
        for (int x = 0; x < view.width; ++x) {
            const std::uint32_t p = view.pixels[std::size_t(y) * std::size_t(view.width) + std::size_t(x)];
            bool differs = false;
            for (int shift : {16, 8, 0})
                differs = differs || std::abs(int(p >> shift & 0xFF) - int(background >> shift & 0xFF)) > 24;
            rows[std::size_t(y)] += differs;
            columns[std::size_t(x)] += differs;
        }
    const auto span = [](const std::vector<int>& counts, int& first, int& last) {
        first = -1;
        last = -1;
        for (int i = 0; i < int(counts.size()); ++i)
            if (counts[std::size_t(i)] > 60) {
                first = first < 0 ? i : first;
                last = i;
            }
    };
    int x0, x1, y0, y1;
    span(columns, x0, x1);
    span(rows, y0, y1);
    return x0 < 0 || y0 < 0 ? Rect{} : Rect{x0, y0, x1 - x0 + 1, y1 - y0 + 1};
}

// The pixels that differ between two pictures of the same place.
int ChangedPixels(const Image& a, const Image& b)
{
    if (a.width != b.width || a.height != b.height)
        return a.width * a.height;
    int n = 0;
    for (std::size_t i = 0; i < a.pixels.size(); ++i) {
        bool differs = false;
        for (int shift : {16, 8, 0})
            differs = differs || std::abs(int(a.pixels[i] >> shift & 0xFF) - int(b.pixels[i] >> shift & 0xFF)) > 24;
        n += differs;
    }
    return n;
}

// The view page's button that drops its display modes, and the modes' places in that menu.
constexpr const char* kViewToolBox = "61440", *kShadingButton = "2939";
constexpr int kShadedSharpEdges = 2, kWireframe = 1;
// The part list's button that inverts the selection.
constexpr const char* kInvertSelection = "Invert";

// A pop-up that the right click at (x, y) opens: a window of the program not shown before.
TopWindow RightClickMenu(Harness& h, int x, int y)
{
    std::vector<unsigned long> before;
    for (const TopWindow& w : h.Windows())
        before.push_back(w.id);
    h.Click(x, y, 3);
    TopWindow popup;
    h.WaitFor("no menu pops up at the right click", [&] {
        for (const TopWindow& w : h.Windows())
            if (std::find(before.begin(), before.end(), w.id) == before.end()) {
                popup = w;
                return true;
            }
        return false;
    });
    return popup;
}

// The open pop-up's entry (counted from 0) clicked; a greyed one fails.
void ClickPopupEntry(Harness& h, const std::string& what, int index)
{
    const Described entry =
        h.WaitForThing("the menu has no " + what, "menu-item", {{"level", "0"}, {"index", std::to_string(index)}});
    if (entry.Has("grayed")) {
        h.Key("Escape");
        h.Fail(what + " is greyed");
    }
    h.Click(entry.CentreX(), entry.CentreY());
}

// What a user sees of the part being worked on: the selection over the whole part, the
// wireframe of a smooth part, and the menus of a right click in the select mode.
TEST(Journeys, s_seeing)
{
    RunJourney("s", [](Harness& h) {
        WriteBall(h.Fixtures() + "/ball.stl");
        StartWith(h, "ball.stl");
        const Rect area = WholeView(h.Main());
        const Image first = h.Settled(area);
        const Rect ball = SolidBox(first);
        h.Step("the ball shows in the view", [&] {
            if (ball.width < 60 || ball.height < 60)
                h.Fail("the ball's box is " + std::to_string(ball.width) + "x" + std::to_string(ball.height));
        });
        const auto chooseDisplay = [&](const std::string& what, int entry) {
            const Rect page = h.WaitForThing("there is no View tool box", "window", {{"id", kViewToolBox}}).Place();
            const Described button = h.WaitForThing("the view page has no display button", "window",
                                                    {{"class", "Button"}, {"id", kShadingButton}}, 10, &page);
            h.Click(button.CentreX(), button.CentreY());
            ClickPopupEntry(h, what, entry);
        };
        h.Step("the wireframe of the smooth ball draws its triangle edges all over it", [&] {
            chooseDisplay("Wireframe", kWireframe);
            h.WaitFor("the view does not change", [&] { return ChangedPixels(first, h.Shot(area)) > 1000; });
            const Image wire = h.Settled(area);
            const Rect inner{ball.x + ball.width / 4, ball.y + ball.height / 4, ball.width / 2, ball.height / 2};
            const int drawn = DrawnPixels(wire, inner), all = inner.width * inner.height;
            // Edges some pixels apart, not faces: more than a few, fewer than all.
            if (drawn < all / 20 || drawn > all * 9 / 10)
                h.Fail(std::to_string(drawn) + " of the ball's middle " + std::to_string(all) + " pixels are drawn");
            chooseDisplay("Shaded, sharp edges", kShadedSharpEdges);
            h.WaitFor("the shaded ball does not come back", [&] { return ChangedPixels(first, h.Shot(area)) < 100; });
        });
        // The measure page open at the start measures until Done.
        h.Step("the measure page's Done gives the select mode", [&] {
            const Described done = h.WaitForThing("the measure page has no Done", "window",
                                                  {{"class", "Button"}, {"text", "Done"}});
            h.Click(done.CentreX(), done.CentreY());
        });
        // A lone part is always the selection: a second one comes.
        Import(h, "cube.stl");
        const Image two = h.Settled(area);
        h.Step("inverting the selection changes the parts all over, not a dot", [&] {
            const Described invert = h.WaitForThing("the part list has no Invert button", "window",
                                                    {{"class", "Button"}, {"text", kInvertSelection}});
            h.Click(invert.CentreX(), invert.CentreY());
            h.WaitFor("the view does not change", [&] { return ChangedPixels(two, h.Shot(area)) > 0; });
            const int changed = ChangedPixels(two, h.Settled(area));
            // The ball alone covers some hundred thousand pixels, the centre dots some fifty.
            if (changed < ball.width * ball.height / 4)
                h.Fail("only " + std::to_string(changed) + " pixels change, of the ball's " +
                       std::to_string(ball.width * ball.height));
            // A click elsewhere between, so that the second is no double click.
            h.Click(invert.CentreX(), invert.Place().y - 30);
            h.Click(invert.CentreX(), invert.CentreY());
            h.WaitFor("the second inversion does not give the first picture back",
                      [&] { return ChangedPixels(two, h.Shot(area)) < 100; });
        });
        h.Step("a click on empty space selects nothing; a right click there shows the view's menu, "
               "whose Zoom to fit fits the zoomed view",
               [&] {
                   // The view's upper right, clear of the tool boxes' edge.
                   const int x = area.x + area.width - 60, y = area.y + 12;
                   h.Wheel(area.x + ball.x + ball.width / 2, area.y + ball.y + ball.height / 2, 3);
                   h.WaitFor("the wheel does not zoom", [&] { return ChangedPixels(two, h.Shot(area)) > 1000; });
                   const Image zoomed = h.Settled(area);
                   h.Click(x, y);
                   h.Settled(area);
                   RightClickMenu(h, x, y);
                   ClickPopupEntry(h, "Zoom to fit", 0);
                   h.WaitFor("Zoom to fit does not change the zoomed view",
                             [&] { return ChangedPixels(zoomed, h.Shot(area)) > 1000; });
               });
        h.Step("a right click on a part shows the selection's menu; Move opens the interactive move", [&] {
            // A part's pixel: along the middle row of what is drawn, a little inside its first.
            const Image fitted = h.Settled(area);
            const Rect parts = SolidBox(fitted);
            const int row = parts.y + parts.height / 2;
            int x = parts.x;
            while (x < parts.x + parts.width &&
                   DrawnPixels(fitted, Rect{x, row, 1, 1}) == 0)
                ++x;
            RightClickMenu(h, area.x + x + 10, area.y + row);
            ClickPopupEntry(h, "Move", 0);
            h.WaitForWindow("Translate");
        });
        h.Step("a right click on the part list's row shows the selection's menu; Rotate opens the interactive turn",
               [&] {
                   const Described row = h.WaitForThing("the part list has no first row", "item",
                                                         {{"class", "SysListView32"}, {"index", "0"}});
                   RightClickMenu(h, row.CentreX(), row.CentreY());
                   ClickPopupEntry(h, "Rotate", 1);
                   h.WaitForWindow("Rotate");
               });
        h.Step("exit without saving", [&] { h.ExitProgram(true); });
    });
}

// The measure pages' text of the last measurement.
constexpr const char* kMeasureInfo = "4242";

// A distance measured on the cube with the measure page: its label gives the length with the
// display's unit, and it stays drawn and listed with its value when another measuring tab is
// chosen before its label was placed.
TEST(Journeys, t_measure)
{
    RunJourney("t", [](Harness& h) {
        StartWith(h, "cube.stl");
        const Rect area = WholeView(h.Main());
        const Image first = h.Settled(area);
        const Rect cube = SolidBox(first);
        const auto measureTab = [&](const std::string& what, int index) {
            // The measure box's first tabs: the distance and the radius.
            const Described tab = h.WaitForThing("the measure box has no " + what + " tab", "item",
                                                 {{"class", "SysTabControl32"},
                                                  {"text", index == 0 ? "Distance" : "Radius"},
                                                  {"index", std::to_string(index)}});
            h.Click(tab.CentreX(), tab.CentreY());
            h.Settled(area);
        };
        h.Step("two points of the cube on the distance tab: the distance follows the pointer", [&] {
            // The box's pages are made while the window is hidden: a tab chosen starts measuring.
            measureTab("second", 1);
            measureTab("distance", 0);
            const int y = area.y + cube.y + cube.height * 2 / 3;
            for (const int x : {area.x + cube.x + cube.width / 6, area.x + cube.x + cube.width * 5 / 6}) {
                h.MoveTo(x, y);
                h.Settled(area);
                h.Click(x, y);
                h.Settled(area);
            }
            h.MoveTo(area.x + cube.x + cube.width / 2, area.y + cube.y + cube.height + 20);
            if (!h.Poll([&] { return YellowPixels(h.Shot(area)) > 100; }))
                h.Fail("no distance is drawn");
        });
        h.Step("another measuring tab: the distance stays drawn and listed with its unit", [&] {
            measureTab("second", 1);
            h.WaitForThing("no measure page lists the distance in mm", "window",
                           {{"class", "Edit"}, {"id", kMeasureInfo}, {"text", "mm"}});
            const int yellow = YellowPixels(h.Settled(area));
            if (yellow <= 100)
                h.Fail("the distance is gone from the view (" + std::to_string(yellow) + " yellow pixels)");
        });
        h.Step("exit without saving", [&] { h.ExitProgram(true); });
    });
}

} // namespace
} // namespace journeys

namespace journeys {
namespace {

// The things a person rests the pointer on say what they are and, greyed, why: a menu entry
// its reason in the status bar, a toolbar button its tip, which leaves with the pointer.
TEST(Journeys, u_words)
{
    RunJourney("u", [](Harness& h) {
        StartWith(h, "cube.stl");
        h.Step("Modules > Support > Generate supports, greyed without a machine, says why", [&] {
            OpenMenu(h, "Alt+M");
            ChooseEntry(h, 0); // Support: its sub-menu opens on Generate supports, highlighted
            if (!SubMenuEntry(h, "Generate supports", 0).Has("grayed"))
                h.Fail("Generate supports is not greyed on the part list, which has no machine");
            h.WaitForThing("the status bar does not say what the entry needs", "window",
                           {{"class", "msctls_statusbar32"}, {"text", "Needs a machine: "}});
            h.Key("Escape");
            h.Key("Escape");
            h.WaitForThing("the status bar does not come back to Ready", "window",
                           {{"class", "msctls_statusbar32"}, {"text", "Ready"}});
        });
        h.Step("the view toolbar's Rotate shows its tip, which leaves with the pointer", [&] {
            const Described rotate = EnabledButton(h, "the view toolbar's Rotate", "32810");
            h.MoveTo(rotate.CentreX(), rotate.CentreY());
            h.WaitForThing("no tip over the button", "window", {{"class", "tooltips_class32"}, {"text", "Rotate the view"}});
            const Rect view = WholeView(h.Main());
            h.MoveTo(view.x + view.width / 2, view.y + view.height / 2);
            h.WaitFor("the tip stays after the pointer left its button", [&] {
                for (const Described& d : h.Describe())
                    if (d.kind == "window" && d.Field("class") == "tooltips_class32")
                        return false;
                return true;
            }, 2);
        });
        // The tabs of each tab strip, by the strip's handle.
        const auto strips = [&] {
            std::map<std::string, std::vector<Described>> tabs;
            for (const Described& d : h.Describe())
                if (d.kind == "item" && d.Field("class") == "SysTabControl32")
                    tabs[d.Field("of")].push_back(d);
            return tabs;
        };
        h.Step("the tool boxes' tabs keep their places when one is chosen", [&] {
            std::map<std::string, std::vector<Described>> before;
            h.WaitFor("no tab strip with two tabs or more", [&] {
                before = strips();
                for (const auto& [of, tabs] : before)
                    if (tabs.size() >= 2)
                        return true;
                return false;
            });
            // A click on each strip's last tab that is not chosen: no tab of that strip moves.
            for (const auto& strip : before) {
                const std::string& of = strip.first;
                if (strip.second.size() < 2 || strip.second.back().Has("selected"))
                    continue;
                // Where the strip is now: opening a folded box earlier moves the boxes below it.
                const std::vector<Described> tabs = strips()[of];
                if (tabs.size() != strip.second.size())
                    h.Fail("a strip lost tabs when another box's tab was chosen");
                const Described& last = tabs.back();
                h.Click(last.CentreX(), last.CentreY());
                h.WaitFor("the clicked tab is not chosen", [&] {
                    const auto now = strips();
                    const auto at = now.find(of);
                    return at != now.end() && at->second.size() == tabs.size() && at->second.back().Has("selected");
                });
                // Along the strip (a folded box that a click opens moves up whole).
                const std::vector<Described> after = strips()[of];
                for (size_t i = 0; i < tabs.size(); ++i)
                    if (after[i].Place().x != tabs[i].Place().x || after[i].Place().width != tabs[i].Place().width)
                        h.Fail("the tab \"" + tabs[i].Field("text") + "\" moved from " + tabs[i].Field("rect") + " to " +
                               after[i].Field("rect"));
            }
        });
        h.Step("choosing each tab of every tool box moves, resizes and folds no box of the column", [&] {
            // The boxes are the strips' parents; the part list's box is among them.
            const auto boxes = [&] {
                std::set<std::string> parents;
                for (const Described& d : h.Describe())
                    if (d.kind == "window" && d.Field("class") == "SysTabControl32")
                        parents.insert(d.Field("parent"));
                std::map<std::string, std::string> rects;
                for (const Described& d : h.Describe())
                    if (d.kind == "window" && parents.count(d.Field("hwnd")))
                        rects[d.Field("hwnd")] = d.Field("rect");
                return rects;
            };
            const std::map<std::string, std::string> before = boxes();
            if (before.size() < 2)
                h.Fail("fewer than two tool boxes to watch");
            for (const auto& strip : strips()) {
                const std::string of = strip.first;
                const std::vector<Described>& first = strip.second;
                if (first.size() < 2)
                    continue;
                for (size_t i = 0; i <= first.size(); ++i) {
                    // Each tab in turn, then the one chosen at the start again.
                    size_t pick = i;
                    if (i == first.size())
                        for (size_t j = 0; j < first.size(); ++j)
                            if (first[j].Has("selected"))
                                pick = j;
                    if (pick == first.size())
                        continue;
                    const auto now = strips();
                    const auto at = now.find(of);
                    if (at == now.end() || at->second.size() != first.size())
                        h.Fail("the strip of \"" + first[pick].Field("text") + "\" lost tabs");
                    const Described& tab = at->second[pick];
                    h.Click(tab.CentreX(), tab.CentreY());
                    h.WaitFor("the tab \"" + tab.Field("text") + "\" is not chosen", [&] {
                        const auto later = strips();
                        const auto it = later.find(of);
                        return it != later.end() && it->second.size() > pick && it->second[pick].Has("selected");
                    });
                    const std::map<std::string, std::string> after = boxes();
                    for (const auto& [box, rect] : before) {
                        const auto it = after.find(box);
                        const std::string moved = it == after.end() ? "gone" : it->second;
                        if (moved != rect)
                            h.Fail("choosing \"" + tab.Field("text") + "\" took a box from " + rect + " to " + moved);
                    }
                }
            }
        });
        h.Step("the tool boxes' tabs show readable titles", [&] {
            std::string cut;
            for (const auto& [of, tabs] : strips())
                for (const Described& tab : tabs) {
                    const std::string text = tab.Field("text");
                    const size_t dots = text.rfind("..");
                    if (dots != std::string::npos && dots + 2 == text.size() && dots < 4)
                        cut += " \"" + text + "\"";
                }
            if (!cut.empty())
                h.Fail("tabs cut to a letter or two:" + cut);
        });
        h.Step("the View menu's entries that open a sub-menu show their arrow, the others none", [&] {
            OpenMenu(h, "Alt+V");
            std::vector<Described> entries;
            h.WaitFor("the View menu shows no entries", [&] {
                entries.clear();
                for (const Described& d : h.Describe())
                    if (d.kind == "menu-item" && d.Field("level") == "0")
                        entries.push_back(d);
                return entries.size() > 4;
            });
            const Image screen = h.Settled(h.Main().rect);
            std::string wrong;
            for (const Described& entry : entries) {
                // The right end of the row, where the arrow stands: its dark pixels.
                const Rect r = entry.Place();
                int dark = 0;
                for (int y = r.y + 2; y < r.y + r.height - 2; ++y)
                    for (int x = r.x + r.width - 14; x < r.x + r.width - 2; ++x) {
                        const std::uint32_t p = screen.pixels[std::size_t(y) * std::size_t(screen.width) + std::size_t(x)];
                        dark += (p >> 16 & 0xFF) + (p >> 8 & 0xFF) + (p & 0xFF) < 3 * 110;
                    }
                if ((dark > 3) != entry.Has("popup"))
                    wrong += " " + entry.Field("index") + (entry.Has("popup") ? " (no arrow)" : " (an arrow)");
            }
            h.Key("Escape");
            h.Key("Escape");
            if (!wrong.empty())
                h.Fail("View menu entries:" + wrong);
        });
        h.Step("a greyed button's reason names the way to what it needs", [&] {
            const Described zoom = h.WaitForThing("the view toolbar has no Zoom to the platform", "button",
                                                  {{"id", "32932"}});
            if (!zoom.Has("disabled"))
                h.Fail("Zoom to the platform is offered on the part list, which has no machine");
            h.MoveTo(zoom.CentreX(), zoom.CentreY());
            h.WaitForThing("the status bar does not say where a machine is chosen", "window",
                           {{"class", "msctls_statusbar32"}, {"text", "New on the Platform step"}});
        });
        h.Step("every tool of the Platform step has a caption", [&] {
            const Described step = h.WaitForThing("the step bar has no Platform step", "button", {{"id", "41516"}});
            h.Click(step.CentreX(), step.CentreY());
            // The step's tools: the buttons of the bar that opens inside the step bar.
            const auto tools = [&] {
                std::string flow, bar;
                std::vector<Described> all = h.Describe(), buttons;
                for (const Described& d : all)
                    if (d.kind == "button" && d.Field("id") == "41516")
                        flow = d.Field("of");
                for (const Described& d : all)
                    if (d.kind == "window" && d.Field("class") == "ToolbarWindow32" && d.Field("parent") == flow)
                        bar = d.Field("hwnd");
                for (const Described& d : all)
                    if (d.kind == "button" && !bar.empty() && d.Field("of") == bar)
                        buttons.push_back(d);
                return buttons;
            };
            std::vector<Described> shown;
            h.WaitFor("the Platform step shows no tools", [&] { return (shown = tools()).size() >= 6; });
            std::string wordless;
            for (const Described& b : shown)
                if (b.Field("text").empty())
                    wordless += " " + b.Field("id");
            if (!wordless.empty())
                h.Fail("tools without a caption:" + wordless);
            h.Click(step.CentreX(), step.CentreY());
            h.WaitFor("the Platform step's tools stay", [&] { return tools().empty(); });
        });
        h.Step("the about box names this system", [&] {
            OpenMenu(h, "Alt+H");
            ChooseEntry(h, -1);
            h.WaitForWindow("About Corvan");
            const Described system = h.WaitForThing("the about box shows no system", "window",
                                                    {{"class", "Static"}, {"id", "1269"}});
            if (system.Field("text").rfind("Linux", 0) != 0)
                h.Fail("the about box's system is \"" + system.Field("text") + "\"");
            h.Key("Return");
            h.WaitUntilGone("About Corvan");
        });
        h.Step("a preferences folder's page names its chapters inside the dialog", [&] {
            OpenMenu(h, "Alt+O");
            ChooseEntry(h, 1);
            h.WaitForWindow("Preferences");
            const Rect dialog = h.WaitForThing("there is no Preferences dialog", "window",
                                               {{"class", "#32770"}, {"text", "Preferences"}})
                                    .Place();
            const Described chapters = h.WaitForThing("the folder's page names no chapters", "window",
                                                      {{"class", "Static"}, {"text", "This folder holds"}});
            const Rect text = chapters.Place();
            if (text.x + text.width > dialog.x + dialog.width || text.y + text.height > dialog.y + dialog.height)
                h.Fail("the folder's text " + chapters.Field("rect") + " runs past the dialog's edge");
            h.Key("Escape");
            h.WaitUntilGone("Preferences");
        });
        h.Step("a step's tool and a menu entry say what they do in the status bar", [&] {
            const Described parts = EnabledButton(h, "the step bar's Parts step", "41517");
            h.Click(parts.CentreX(), parts.CentreY());
            EnabledButton(h, "the Parts step's Import", "32925");
            h.Settled(h.Main().rect);
            // Its place once the bar has laid out the opened step.
            const Described import = EnabledButton(h, "the Parts step's Import", "32925");
            h.MoveTo(import.CentreX(), import.CentreY() - 2);
            h.MoveTo(import.CentreX(), import.CentreY());
            h.WaitForThing("the status bar does not say what Import does", "window",
                           {{"class", "msctls_statusbar32"}, {"text", "Imports part files"}});
            OpenMenu(h, "Alt+F");
            for (int i = 0; i < kImportPart; ++i)
                h.Key("Down");
            h.WaitForThing("the status bar does not say what File > Import part does", "window",
                           {{"class", "msctls_statusbar32"}, {"text", "Imports part files"}});
            h.Key("Escape");
            h.Key("Escape");
        });
        h.Step("exit", [&] { h.ExitProgram(); });
    });
}
} // namespace
} // namespace journeys

namespace journeys {
namespace {

// The platform tree's menu of a part: Copy takes the part of one platform, Paste puts it on
// the platform of the part pointed at, and Edit > Undo names the paste and takes it back.
// The tree's items from the top: the platforms, each followed by its parts.
std::vector<Described> TreeItems(Harness& h)
{
    std::vector<Described> items;
    for (const Described& d : h.Describe())
        if (d.kind == "item" && d.Field("class") == "SysTreeView32")
            items.push_back(d);
    std::sort(items.begin(), items.end(), [](const Described& a, const Described& b) { return a.Place().y < b.Place().y; });
    return items;
}

std::string TreeText(const std::vector<Described>& items)
{
    std::string text;
    for (const Described& d : items)
        text += " \"" + d.Field("text") + "\"";
    return text;
}

// The platforms page's New platform, and the Copy and Paste of its part menu.
constexpr const char* kNewPlatformOnPage = "1039";
constexpr int kTreeCopy = 1, kTreePaste = 2, kPlatformPaste = 0;

TEST(Journeys, v_platform_paste)
{
    RunJourney("v", [](Harness& h) {
        Rect area;
        PartOnPlatform(h, area);
        h.Step("View > Tool sheets > all part sheets show the platform tree", [&] {
            ShowPlatformsPage(h);
            h.WaitForThing("the platform tree does not list the part", "item", {{"class", "SysTreeView32"}, {"text", "cube"}});
        });
        h.Step("the tree's New platform makes a second, empty platform of the machine", [&] {
            OpenMachineList(h, PageButton(h, "the platforms page's New platform", kNewPlatformOnPage));
            ChooseListedMachine(h);
            h.WaitFor("the tree does not show two platforms", [&] { return TreeItems(h).size() == 2; });
        });
        h.Step("the Parts step's Import puts a part on the second platform", [&] {
            ImportOntoPlatform(h, "cube.stl");
            h.WaitFor("the tree does not list the part under the second platform", [&] { return TreeItems(h).size() == 3; });
        });
        h.Step("the first platform, chosen and opened, lists its part", [&] {
            const Described first = TreeItems(h).front();
            h.Click(first.CentreX(), first.CentreY());
            h.Key("Right");
            h.WaitFor("the tree does not list both platforms' parts", [&] { return TreeItems(h).size() == 4; });
        });
        h.Step("Copy from the menu of the first platform's part", [&] {
            const Described part = TreeItems(h)[1];
            RightClickMenu(h, part.CentreX(), part.CentreY());
            ClickPopupEntry(h, "Copy", kTreeCopy);
        });
        h.Step("Paste from the menu of the second platform's part puts the copy on the second platform", [&] {
            const std::size_t logged = h.SessionLog().size();
            const Described part = TreeItems(h)[3];
            RightClickMenu(h, part.CentreX(), part.CentreY());
            ClickPopupEntry(h, "Paste", kTreePaste);
            std::vector<Described> items;
            h.WaitFor("the tree does not list the copy under the second platform", [&] {
                return (items = TreeItems(h)).size() == 5;
            });
            // Below the second platform, after its own part; the first keeps its part.
            if (items[0].Field("text") != "Journey printer (1)" || items[2].Field("text") != "Journey printer (2)" ||
                items[1].Field("text") != "cube_1" || items[4].Field("text").rfind("cube_1", 0) != 0)
                h.Fail("the tree lists" + TreeText(items));
            const std::string log = h.SessionLog().substr(logged);
            const std::size_t load = log.find("Load project");
            if (load == std::string::npos || log.find("Succeeded", load) == std::string::npos)
                h.Fail("the log tells of no paste that succeeded: " + log);
        });
        h.Step("Edit > Undo takes the paste back", [&] {
            const std::size_t logged = h.SessionLog().size();
            OpenMenu(h, "Alt+E");
            ChooseEntry(h, 0);
            h.WaitFor("the copy stays in the tree", [&] { return TreeItems(h).size() == 4; });
            if (TreeText(TreeItems(h)) != " \"Journey printer (1)\" \"cube_1\" \"Journey printer (2)\" \"cube_2\"")
                h.Fail("the tree lists" + TreeText(TreeItems(h)));
            if (h.SessionLog().find("|Undo - Paste", logged) == std::string::npos)
                h.Fail("the log names no undo of the paste: " + h.SessionLog().substr(logged));
        });
        h.Step("a third, empty platform's own entry offers Paste and takes the copy", [&] {
            const std::size_t logged = h.SessionLog().size();
            OpenMachineList(h, PageButton(h, "the platforms page's New platform", kNewPlatformOnPage));
            ChooseListedMachine(h);
            const auto third = [&](std::vector<Described>& items) {
                items = TreeItems(h);
                for (size_t i = 0; i < items.size(); ++i)
                    if (items[i].Field("text") == "Journey printer (3)")
                        return i;
                return items.size();
            };
            std::vector<Described> items;
            h.WaitFor("the tree does not show a third platform", [&] { return third(items) < items.size(); });
            const Described empty = items[third(items)];
            RightClickMenu(h, empty.CentreX(), empty.CentreY());
            ClickPopupEntry(h, "Paste", kPlatformPaste);
            // Opened, the third platform lists the copy.
            h.WaitFor("the tree does not list the copy under the third platform", [&] {
                const size_t at = third(items);
                if (at >= items.size())
                    return false;
                if (at + 1 < items.size() && items[at + 1].Field("text").rfind("cube_1", 0) == 0)
                    return true;
                h.Click(items[at].CentreX(), items[at].CentreY());
                h.Key("Right");
                return false;
            });
            // The step is named as the person gave it, not by the loading it ran.
            const std::string log = h.SessionLog().substr(logged);
            if (log.find("|Paste") == std::string::npos || log.find("Import Parts") != std::string::npos)
                h.Fail("the paste's step is not logged as Paste: " + log);
        });
        h.Step("exit without saving", [&] { h.ExitProgram(true); });
    });
}
} // namespace
} // namespace journeys

namespace journeys {
namespace {

// The support module's Tools menu: Regenerate supports is offered and keeps the supports;
// Delete a range of supports is greyed (its reason tells how surfaces are deleted). The slice
// preview cuts the supports too, unless its Show supports box is cleared.
constexpr int kRegenerate = 4, kDeleteRange = 5;
// The slice viewer's default colour of support slices.
constexpr std::uint32_t kSupportSlice = 0xFF16F6;

TEST(Journeys, x_support_tools)
{
    RunJourney("x", [](Harness& h) {
        Rect area, part;
        PartOnPlatform(h, area, &part);
        h.Step("Modules > Support > Generate supports lists the surface under the cube", [&] {
            ChooseEnterGenerate(h);
            h.WaitForThing("the surface list does not count the surface under the cube", "window",
                           {{"text", "1 surfaces"}}, 30);
        });
        h.Step("Tools offers Regenerate supports and greys Delete a range of supports", [&] {
            OpenMenu(h, "Alt+T");
            // The entries' places: Mark, a line, Add cone support, a line, then these two.
            const Described range = h.WaitForThing("the Tools menu has no Delete a range of supports", "menu-item",
                                                   {{"level", "0"}, {"index", std::to_string(kDeleteRange)}});
            if (!range.Has("grayed"))
                h.Fail("Delete a range of supports is offered, though it deletes nothing");
            const Described regenerate = h.WaitForThing("the Tools menu has no Regenerate supports", "menu-item",
                                                        {{"level", "0"}, {"index", std::to_string(kRegenerate)}});
            if (regenerate.Has("grayed"))
                h.Fail("Regenerate supports is greyed");
            h.Click(regenerate.CentreX(), regenerate.CentreY());
            h.WaitFor("the menu stays open", [&] {
                for (const Described& d : h.Describe())
                    if (d.kind == "menu-item")
                        return false;
                return true;
            });
            h.WaitForThing("the supports went with the regeneration", "window", {{"text", "1 surfaces"}});
        });
        ExitSupportModule(h);
        h.Step("the slice preview cuts the supports in their colour until Show supports is cleared", [&] {
            h.FocusMain();
            h.Key("F8");
            const TopWindow preview = h.WaitForWindow("Slice");
            h.Settled(preview.rect);
            // The slider has the focus: up from the supports' foot, layer by layer, to one
            // where they stand.
            h.Key("Home");
            const auto cut = [&] { return ColourPixels(h.Shot(ViewArea(h.Main())), kSupportSlice); };
            int pixels = 0;
            for (int i = 0; i < 20 && !h.Poll([&] { return (pixels = cut()) > 40; }, 1); ++i)
                h.Key("Right");
            if (pixels <= 40)
                h.Fail("no height up the supports shows more than " + std::to_string(pixels) +
                       " pixels of the support colour");
            const Described box = h.WaitForThing("the preview has no Show supports box", "window",
                                                 {{"text", "Show supports"}}, 10, &preview.rect);
            h.Click(box.CentreX(), box.CentreY());
            if (!h.Poll([&] { return (pixels = cut()) < 5; }))
                h.Fail("with Show supports cleared the view still shows " + std::to_string(pixels) +
                       " pixels of the support colour");
            // Checked again for the next opening.
            h.Click(box.CentreX(), box.CentreY());
            if (!h.Poll([&] { return cut() > 40; }))
                h.Fail("checked again, the supports' cut does not come back");
            h.Key("Escape");
            h.WaitUntilGone("Slice");
        });
        h.Step("exit without saving", [&] { h.ExitProgram(true); });
    });
}

} // namespace
} // namespace journeys

namespace journeys {
namespace {

// The fixture module's Modules menu: its base-plates page is the fourth entry.
constexpr int kFixtureBasePlatesEntry = 3;

// Modules > Fixture design (the menu's last entry): the menu bar becomes the module's, whose
// Modules menu is the third.
void EnterFixtureModule(Harness& h)
{
    h.Step("Modules > Fixture design enters the fixture module", [&] {
        OpenMenu(h, "Alt+M");
        ChooseEntry(h, -1);
        h.WaitForThing("the menu bar is not the fixture module's", "bar-item", {{"index", "2"}, {"text", "&Modules"}});
    });
}

// The rows of the list view `id`.
std::vector<Described> ListRows(Harness& h, const std::string& id)
{
    std::string of;
    std::vector<Described> rows;
    for (const Described& d : h.Describe()) {
        if (d.kind == "window" && d.Field("class") == "SysListView32" && d.Field("id") == id)
            of = d.Field("hwnd");
        else if (!of.empty() && d.kind == "item" && d.Field("of") == of)
            rows.push_back(d);
    }
    return rows;
}

// A fresh home finds the shipped base-plate types: New... on the base-plates page lists them,
// and the plate made stands in the page's list and in the view under the part.
TEST(Journeys, za_fixtures)
{
    RunJourney("za", [](Harness& h) {
        StartWith(h, "cube.stl");
        EnterFixtureModule(h);
        h.Step("Modules > Base plates shows the base-plates page", [&] {
            OpenMenu(h, "Alt+M");
            ChooseEntry(h, kFixtureBasePlatesEntry);
            h.WaitForThing("the page has no New... button", "window", {{"class", "Button"}, {"id", "3805"}});
        });
        const Rect area = WholeView(h.Main());
        const Image before = h.Settled(area);
        h.Step("New... lists the shipped base-plate types; OK makes a plate", [&] {
            const Described button = h.WaitForThing("no New... button", "window", {{"class", "Button"}, {"id", "3805"}});
            h.Click(button.CentreX(), button.CentreY());
            const TopWindow dialog = h.WaitForWindow("Base plate");
            h.WaitForThing("the dialog lists no shipped type", "item",
                           {{"class", "ComboBox"}, {"text", "Plate 650 x 325 mm, grid 25 mm"}}, 10, &dialog.rect);
            const Described ok = DialogButton(h, dialog, "OK");
            h.Click(ok.CentreX(), ok.CentreY());
            h.WaitUntilGone("Base plate");
        });
        h.Step("the plate stands in the page's list and in the view", [&] {
            h.WaitFor("the base-plates page lists no plate", [&] { return !ListRows(h, "1340").empty(); });
            h.WaitFor("the view does not change", [&] { return DifferentShare(before, h.Shot(area)) > 0.01; });
        });
        h.Step("Fit to the parts... offers the shipped types; Next, Automatic, Finish add plates", [&] {
            const std::size_t plates = ListRows(h, "1340").size();
            const Described fit = h.WaitForThing("no Fit to the parts... button", "window", {{"class", "Button"}, {"id", "4630"}});
            h.Click(fit.CentreX(), fit.CentreY());
            const TopWindow wizard = h.WaitForWindow("Base-plate set-up");
            h.WaitForThing("the wizard lists no shipped type", "item",
                           {{"class", "ComboBox"}, {"text", "Plate 650 x 325 mm, grid 25 mm"}}, 10, &wizard.rect);
            // The sheet's Next and Finish (ID_WIZNEXT, ID_WIZFINISH).
            const auto press = [&](const std::string& what, const std::string& id) {
                const Described button = EnabledThing(h, "the wizard's " + what, [&](const Described& d) {
                    return d.kind == "window" && d.Field("class") == "Button" && d.Field("id") == id &&
                           d.Field("state").find("hidden") == std::string::npos;
                });
                h.Click(button.CentreX(), button.CentreY());
            };
            press("Next", "12324");
            const Described automatic = h.WaitForThing("the wizard shows no fit page", "window",
                                                       {{"class", "Button"}, {"id", "4630"}, {"name", "Automatic"}}, 10,
                                                       &wizard.rect);
            h.Click(automatic.CentreX(), automatic.CentreY());
            press("Finish", "12325");
            h.WaitUntilGone("Base-plate set-up");
            h.WaitFor("the page lists no more plates than before", [&] { return ListRows(h, "1340").size() > plates; });
        });
        h.Step("exit", [&] { h.ExitProgram(); });
    });
}


// Tools > User coordinate systems (the menu's last entry but one) shows its window, drawn.
TopWindow OpenCoordinateSystems(Harness& h)
{
    return OpenDialog(h, "Alt+T", -2, "User coordinate systems");
}

// The view bar's Top view and Fit buttons.
constexpr const char* kTopViewButton = "32790";
constexpr const char* kFitViewButton = "32813";

// The box of the selection's orange in the picture: a selected part seen flat on.
Rect OrangeBox(const Image& shot)
{
    int x0 = shot.width, y0 = shot.height, x1 = -1, y1 = -1;
    for (int y = 0; y < shot.height; ++y)
        for (int x = 0; x < shot.width; ++x) {
            const std::uint32_t p = shot.pixels[std::size_t(y) * std::size_t(shot.width) + std::size_t(x)];
            const int r = int(p >> 16 & 0xFF), g = int(p >> 8 & 0xFF), b = int(p & 0xFF);
            if (r > g + 20 && g > b + 20)
                x0 = std::min(x0, x), x1 = std::max(x1, x), y0 = std::min(y0, y), y1 = std::max(y1, y);
        }
    return x1 < 0 ? Rect{} : Rect{x0, y0, x1 - x0 + 1, y1 - y0 + 1};
}

// The part information page's box of the shown part, in millimetres: for x, y and z in turn
// the lowest, the highest and the size.
std::array<double, 9> PartInformationBox(Harness& h)
{
    static constexpr const char* kBoxFields[9] = {"1193", "1194", "1195", "1172", "1173", "1174", "1178", "1180", "1182"};
    const Described tab = h.WaitForThing("no Part information tab", "item",
                                         {{"class", "SysTabControl32"}, {"text", "Part inform"}});
    h.Click(tab.CentreX(), tab.CentreY());
    const Described triangles = h.WaitForThing("the Part information page has no triangle count", "window",
                                               {{"class", "Static"}, {"id", kTriangles}});
    std::array<double, 9> box{};
    for (int k = 0; k < 9; ++k) {
        const Described field = h.WaitForThing("the page has no box field " + std::string(kBoxFields[k]), "window",
                                               {{"id", kBoxFields[k]}, {"parent", triangles.Field("parent")}});
        box[std::size_t(k)] = std::strtod(field.Field("text").c_str(), nullptr);
    }
    return box;
}

// The alignment window's constraints fix where the part is (it may still turn); OK applies
// them.
void AcceptFixedAlignment(Harness& h, const TopWindow& window)
{
    h.WaitFor("the constraints do not fix where the part is", [&] {
        for (const Described& d : h.Describe())
            if (d.kind == "window" && d.Field("text").rfind("Free to move: 0,", 0) == 0)
                return true;
        return false;
    });
    const Described apply = DialogButton(h, window, "OK");
    h.Click(apply.CentreX(), apply.CentreY());
    h.WaitUntilGone("Alignment");
}

// The part information's box becomes `box` moved by `move` (mm along x, y, z), sizes kept,
// each figure within `tolerance`.
void PartInformationMovedBy(Harness& h, const std::array<double, 9>& box, const std::array<double, 3>& move,
                            double tolerance)
{
    std::string seen;
    if (!h.Poll([&] {
            const std::array<double, 9> after = PartInformationBox(h);
            seen.clear();
            bool near = true;
            for (std::size_t k = 0; k < 9; ++k) {
                // Per axis x, y, z: the lowest, the highest, the size.
                const double expected = box[k] + (k % 3 < 2 ? move[k / 3] : 0);
                seen += " " + std::to_string(after[k]) + " (" + std::to_string(expected) + ")";
                near = near && std::abs(after[k] - expected) <= tolerance;
            }
            return near;
        }))
        h.Fail("the part's box after the alignment is, against the expected in brackets," + seen);
}

// In the alignment window: Add constraint..., a point picked on the part at (x, y), the
// reference given by `reference` (handed the window's menu button pressing at a share of its
// width), the offered operation, OK; the window lists one constraint more.
void AddConstraint(Harness& h, const TopWindow& window, int x, int y,
                   const std::function<void(const std::function<void(const std::string&, const std::string&, int)>&)>&
                       reference)
{
    const std::size_t constraints = ListRows(h, "1004").size();
    const Described add = DialogButton(h, window, "Add constraint...");
    h.Click(add.CentreX(), add.CentreY());
    const TopWindow constraint = h.WaitForWindow("Add constraint");
    // The window's own handle: its menu buttons are its children.
    const std::string parent =
        h.WaitForThing("no Add constraint window", "window", {{"class", "#32770"}, {"text", "Add constraint"}})
            .Field("hwnd");
    // A press on a menu button's face runs its current entry (a point, for both entities);
    // one at its right end opens its menu.
    const auto press = [&](const std::string& what, const std::string& id, int eighths) {
        const Described button = EnabledThing(h, "the window's " + what + " button", [&](const Described& d) {
            return d.kind == "window" && d.Field("parent") == parent && d.Field("id") == id;
        });
        const Rect r = button.Place();
        h.Click(r.x + r.width * eighths / 8 - (eighths == 8 ? 5 : 0), r.y + r.height / 2);
    };
    press("Entity", "1000", 2);
    h.Click(x, y);
    reference(press);
    press("Operation", "1001", 2);
    const Described ok = EnabledThing(h, "the window's OK", [&](const Described& d) {
        const Rect& r = constraint.rect;
        return d.kind == "window" && d.Field("class") == "Button" && d.Field("id") == "1" && d.CentreX() >= r.x &&
               d.CentreX() < r.x + r.width && d.CentreY() >= r.y && d.CentreY() < r.y + r.height;
    });
    h.Click(ok.CentreX(), ok.CentreY());
    h.WaitUntilGone("Add constraint");
    h.WaitFor("the alignment window lists no new constraint", [&] { return ListRows(h, "1004").size() > constraints; });
}

// A point picked on the part at (x, y) made to meet the point picked at (rx, ry).
void AddPointConstraint(Harness& h, const TopWindow& window, int x, int y, int rx, int ry)
{
    AddConstraint(h, window, x, y, [&](const auto& press) {
        press("Reference", "1002", 2);
        h.Click(rx, ry);
    });
}

// A point picked on the part at (x, y) made to lie on a plane of the coordinate system (0 the
// XY plane, 1 XZ, 2 YZ), chosen from the reference's menu: the last entry opens the
// coordinate system's references, whose last three are its planes. The entries are drawn by
// the program, so they are told by their places.
void AddPointOnPlaneConstraint(Harness& h, const TopWindow& window, int x, int y, int plane)
{
    AddConstraint(h, window, x, y, [&](const auto& press) {
        press("Reference", "1002", 8);
        const Described system =
            h.WaitForThing("the reference's menu has no sub-menu", "menu-item", {{"level", "0"}, {"state", "popup"}});
        h.Click(system.CentreX(), system.CentreY());
        h.WaitForThing("the coordinate system's references do not open", "menu-item", {{"level", "1"}});
        std::size_t entries = 0;
        for (const Described& d : h.Describe())
            entries += d.kind == "menu-item" && d.Field("level") == "1";
        if (entries < 3)
            h.Fail("the coordinate system offers " + std::to_string(entries) + " references, not its three planes");
        const Described entry = SubMenuEntry(h, "plane " + std::to_string(plane), int(entries) - 3 + plane);
        h.Click(entry.CentreX(), entry.CentreY());
    });
}

// A user coordinate system made in its window is drawn in the view, goes with the saved
// project and comes back with it; a point constraint picked on the cube moves it, seen from
// the top as far as its two picks lie apart; three points of its top put on the coordinate
// system's three planes move it there (figures from the part information, checked against
// the picks at the view's scale).
TEST(Journeys, zb_alignment)
{
    RunJourney("zb", [](Harness& h) {
        StartWith(h, "cube.stl");
        const Rect area = WholeView(h.Main());
        // The window's rows: the world's system, then the user's.
        std::size_t made = 0;
        h.Step("Tools > User coordinate systems, New: the list and the view show the new system", [&] {
            const Image before = h.Settled(area);
            const TopWindow window = OpenCoordinateSystems(h);
            const std::size_t systems = ListRows(h, "1340").size();
            const Described create = DialogButton(h, window, "New");
            h.Click(create.CentreX(), create.CentreY());
            h.WaitFor("the window lists no new system", [&] { return ListRows(h, "1340").size() > systems; });
            made = ListRows(h, "1340").size();
            const Described ok = DialogButton(h, window, "OK");
            h.Click(ok.CentreX(), ok.CentreY());
            h.WaitUntilGone("User coordinate systems");
            h.WaitFor("the view does not show the new system", [&] { return DifferentShare(before, h.Shot(area)) > 0.001; });
        });
        h.Step("Modules > Alignment opens the alignment window for the selected part; Cancel closes it", [&] {
            // The desktop Modules menu's last entry but one.
            const TopWindow window = OpenDialog(h, "Alt+M", -2, "Alignment");
            DialogButton(h, window, "Add constraint...");
            const Described cancel = DialogButton(h, window, "Cancel");
            h.Click(cancel.CentreX(), cancel.CentreY());
            h.WaitUntilGone("Alignment");
            h.WaitForThing("the menu bar is not the whole program's", "bar-item", {{"index", "3"}, {"text", "&Tools"}});
        });
        h.Step("Add constraint: a point picked on the cube's face made to meet another point moves the part", [&] {
            const Image before = h.Settled(area);
            const TopWindow window = OpenDialog(h, "Alt+M", -2, "Alignment");
            const int x = area.x + area.width / 2, y = area.y + area.height / 2;
            AddPointConstraint(h, window, x, y, x + 12, y + 12);
            const Described apply = DialogButton(h, window, "OK");
            h.Click(apply.CentreX(), apply.CentreY());
            h.WaitUntilGone("Alignment");
            h.WaitFor("the part does not move in the view", [&] { return DifferentShare(before, h.Shot(area)) > 0.001; });
        });
        h.Step("a point constraint picked on the cube's top, seen from the top, moves it as far as the picks", [&] {
            const Described top = EnabledButton(h, "the Top view button", kTopViewButton);
            h.Click(top.CentreX(), top.CentreY());
            h.Settled(area);
            const Described fit = EnabledButton(h, "the Fit button", kFitViewButton);
            h.Click(fit.CentreX(), fit.CentreY());
            // The selected cube's top as the view shows it, in the selection's orange: 20 mm
            // across. Read until two pictures in a row show the same square: the fit may
            // still be drawing.
            const auto orange = [&] { return OrangeBox(h.Settled(area)); };
            Rect square, last = orange();
            if (!h.Poll([&] {
                    square = orange();
                    const bool same = square.x == last.x && square.y == last.y && square.width == last.width &&
                                      square.height == last.height;
                    last = square;
                    return same && square.width >= 40 && std::abs(square.width - square.height) <= 2;
                }))
                h.Fail("the cube's top is not a steady square of 40 pixels or more in the top view: " +
                       std::to_string(square.width) + " x " + std::to_string(square.height));
            const double mmPerPixel = 20.0 / square.width;
            const std::array<double, 9> box = PartInformationBox(h);
            const TopWindow window = OpenDialog(h, "Alt+M", -2, "Alignment");
            // A point of the top made to meet the point 12 pixels right of it and 9 below, on
            // the top too: the part moves along the top by that much, unturned.
            const int x = area.x + square.x + square.width / 3, y = area.y + square.y + square.height / 3;
            const int right = 12, down = 9;
            AddPointConstraint(h, window, x, y, x + right, y + down);
            AcceptFixedAlignment(h, window);
            // Computed from the view's scale: x grows to the right, y upwards on the screen.
            PartInformationMovedBy(h, box, {right * mmPerPixel, -down * mmPerPixel, 0}, 1.5 * mmPerPixel);
        });
        h.Step("three points of the cube's top made to lie on the XY, YZ and XZ planes move it there", [&] {
            // The top as the previous step left the view: seen from the top, fitted.
            const std::array<double, 9> box = PartInformationBox(h);
            const Rect top = OrangeBox(h.Settled(area));
            if (top.width < 40)
                h.Fail("the cube's top is not seen from the top");
            const double mmPerPixel = (box[1] - box[0]) / top.width;
            const TopWindow window = OpenDialog(h, "Alt+M", -2, "Alignment");
            // The three picks in the view's pixels, and where they lie on the top. The second
            // moves the cube along x, so the third is taken where the cube then is; only its
            // y counts.
            std::array<std::array<int, 2>, 3> picks{{{top.x + top.width / 2, top.y + top.height / 4},
                                                     {top.x + top.width / 4, top.y + top.height / 3},
                                                     {0, top.y + top.height * 3 / 4}}};
            const auto modelX = [&](int u) { return box[0] + (u - top.x + 0.5) * mmPerPixel; };
            const auto modelY = [&](int v) { return box[4] - (v - top.y + 0.5) * mmPerPixel; };
            constexpr int kXY = 0, kXZ = 1, kYZ = 2;
            const int planes[3] = {kXY, kYZ, kXZ};
            for (std::size_t k = 0; k < 3; ++k) {
                if (k == 2) {
                    const Rect moved = OrangeBox(h.Settled(area));
                    picks[k][0] = moved.x + moved.width / 2;
                }
                AddPointOnPlaneConstraint(h, window, area.x + picks[k][0], area.y + picks[k][1], planes[k]);
            }
            AcceptFixedAlignment(h, window);
            // Each point is moved straight onto its plane: the top down to z = 0, the second
            // pick to x = 0, the third to y = 0; nothing turns.
            PartInformationMovedBy(h, box, {-modelX(picks[1][0]), -modelY(picks[2][1]), -box[7]}, 1.5 * mmPerPixel);
        });
        h.Step("Save As writes the project", [&] { SaveProjectAs(h, "systems"); });
        h.Step("exit", [&] { h.ExitProgram(); });
        h.Step("the saved project opened again lists the system", [&] {
            h.StartProgram({h.Folder() + "/systems.corvan"});
            h.WaitFor("the log has no \"Load project succeeded\"", [&] {
                return h.SessionLog().find("Load project succeeded") != std::string::npos;
            });
            OpenCoordinateSystems(h);
            h.WaitFor("the window does not list the " + std::to_string(made) + " systems it had", [&] {
                return ListRows(h, "1340").size() == made;
            });
            h.Key("Escape");
        });
        h.Step("exit again", [&] { h.ExitProgram(); });
    });
}

// The command line's -mod: a module named there is entered at the start and left for the
// whole program as usual; a name the program does not know is told in the status bar.
TEST(Journeys, zc_front_end)
{
    RunJourney("zc", [](Harness& h) {
        h.Step("-mod hj starts in the fixture module", [&] {
            h.StartProgram({h.Fixtures() + "/cube.stl", "-mod", "hj"});
            h.WaitForThing("the menu bar is not the fixture module's", "bar-item", {{"index", "2"}, {"text", "&Modules"}});
        });
        h.Step("Modules > Leave returns to the whole program", [&] {
            OpenMenu(h, "Alt+M");
            ChooseEntry(h, -1);
            h.WaitForThing("the menu bar is not the whole program's", "bar-item", {{"index", "3"}, {"text", "&Tools"}});
        });
        h.Step("exit", [&] { h.ExitProgram(); });
        h.Step("-mod with an unknown name starts the whole program and says why in the status bar", [&] {
            h.StartProgram({h.Fixtures() + "/cube.stl", "-mod", "xy"});
            h.WaitForThing("the menu bar is not the whole program's", "bar-item", {{"index", "3"}, {"text", "&Tools"}});
            h.WaitForThing("the status bar does not name the unknown module", "item",
                           {{"class", "msctls_statusbar32"}, {"index", "0"}, {"text", "unknown module (-mod xy)"}});
            if (h.SessionLog().find("unknown module (-mod xy)") == std::string::npos)
                h.Fail("the log does not name the unknown module");
        });
        h.Step("exit again", [&] { h.ExitProgram(); });
        h.Step("-mod pq without a machine stays in the whole program and says why", [&] {
            h.StartProgram({h.Fixtures() + "/cube.stl", "-mod", "pq"});
            h.WaitForThing("the menu bar is not the whole program's", "bar-item", {{"index", "3"}, {"text", "&Tools"}});
            h.WaitForThing("the status bar does not say why the quotation is not entered", "item",
                           {{"class", "msctls_statusbar32"}, {"index", "0"}, {"text", "(-mod pq) cannot be entered: "}});
        });
        h.Step("exit a third time", [&] { h.ExitProgram(); });
    });
}
} // namespace
} // namespace journeys
namespace journeys {
namespace {

// The main edition's Modules entries below Support, and the tooling's own Modules menu.
constexpr int kMouldSetup = 5, kToolingEndStep = 3;
constexpr const char* kFillType = "3079";
constexpr const char* kLowerCavity = "3027";
constexpr const char* kUpperCavity = "3026";
constexpr const char* kPartCount = "5638";

// Whether the menu bar offers the main module's Tools menu, which the tooling's has not.
bool MainMenuBar(Harness& h)
{
    for (const Described& d : h.Describe())
        if (d.kind == "bar-item" && d.Field("text").find("Tools") != std::string::npos)
            return true;
    return false;
}

// The rows of the part list (its cells are drawn by the program: the rows have no texts).
std::vector<Described> PartRows(Harness& h)
{
    std::vector<Described> rows;
    for (const Described& d : h.Describe())
        if (d.kind == "item" && d.Field("class") == "SysListView32")
            rows.push_back(d);
    return rows;
}

// An imported part taken through the mould tooling from the menus: the set-up searches its
// parting line, a height dialog shows over the program's window, the end of the step makes
// the cavities, which the part list shows, and leaving says what it does and gives the main
// module back.
TEST(Journeys, y_tooling)
{
    RunJourney("y", [](Harness& h) {
        h.Step("start", [&] { h.StartProgram(); });
        Import(h, "cube.stl");
        TopWindow setup;
        h.Step("Modules > Mould set-up opens the set-up of the part", [&] {
            if (!MainMenuBar(h))
                h.Fail("the main module's menu bar has no Tools menu");
            OpenMenu(h, "Alt+M");
            ChooseEntry(h, kMouldSetup);
            setup = h.WaitForWindow("Mould Set-up");
            h.MoveTo(setup.rect.x + setup.rect.width / 2, setup.rect.y + 8);
        });
        h.Step("OK with both cavities searched enters the tooling on the parting planes page", [&] {
            for (const char* side : {kLowerCavity, kUpperCavity}) {
                const Described box = h.WaitForThing("the set-up has no cavity box " + std::string(side), "window",
                                                     {{"class", "Button"}, {"id", side}}, 10, &setup.rect);
                if (!box.Has("checked"))
                    h.Click(box.CentreX(), box.CentreY());
            }
            const Described ok = DialogButton(h, setup, "OK");
            h.Click(ok.CentreX(), ok.CentreY());
            h.WaitUntilGone("Mould Set-up", 20);
            h.WaitForThing("no parting planes page with its fill choice", "window",
                           {{"class", "ComboBox"}, {"id", kFillType}}, 20);
            if (MainMenuBar(h))
                h.Fail("the tooling keeps the main module's Tools menu");
        });
        h.Step("the horizontal fill's height dialog stands centred over the program's window, on the screen", [&] {
            // The found plane may be horizontal already: it is filled along X first, so that
            // choosing Horizontal is a change.
            for (const char* type : {"X", "Horizontal"}) {
                const Described fill =
                    h.WaitForThing("no fill choice", "window", {{"class", "ComboBox"}, {"id", kFillType}});
                h.Click(fill.CentreX(), fill.CentreY());
                const Described item = h.WaitForThing("the fill choice does not drop its list", "item",
                                                      {{"class", "ComboLBox"}, {"name", type}});
                h.Click(item.CentreX(), item.CentreY());
                h.WaitFor("the fill choice does not take " + std::string(type), [&] {
                    return h.WaitForThing("no fill choice", "window", {{"class", "ComboBox"}, {"id", kFillType}})
                               .Field("text") == type;
                });
            }
            const TopWindow dialog = h.WaitForWindow("Horizontal Parting Plane");
            const TopWindow main = h.Main();
            const Image screen = h.Screen();
            const auto centred = [](int from, int size, int inside, int span) {
                return std::max(0, std::min(from + (size - inside) / 2, span - inside));
            };
            const int x = centred(main.rect.x, main.rect.width, dialog.rect.width, screen.width);
            const int y = centred(main.rect.y, main.rect.height, dialog.rect.height, screen.height);
            if (std::abs(dialog.rect.x - x) > 2 || std::abs(dialog.rect.y - y) > 2)
                h.Fail("the dialog stands at " + std::to_string(dialog.rect.x) + "," + std::to_string(dialog.rect.y) +
                       ", not centred over the window at " + std::to_string(x) + "," + std::to_string(y));
            const Described cancel = DialogButton(h, dialog, "Cancel");
            h.Click(cancel.CentreX(), cancel.CentreY());
            h.WaitUntilGone("Horizontal Parting Plane");
        });
        h.Step("Modules > End step makes the cavities: the part list shows them and the log tells", [&] {
            OpenMenu(h, "Alt+M");
            ChooseEntry(h, kToolingEndStep);
            // Each cavity is a part of its own beside the moulded cube: three rows, and the
            // list's count says so.
            h.WaitFor(
                "the part list does not show the two cavities beside the cube", [&] { return PartRows(h).size() == 3; },
                20);
            h.WaitForThing("the part list's count does not say 3 parts", "window",
                           {{"class", "Static"}, {"id", kPartCount}, {"text", "3 parts"}});
            h.WaitFor("the log does not tell of the cavities",
                      [&] { return h.SessionLog().find("Cavities created") != std::string::npos; });
        });
        h.Step("Modules > Leave asks what leaving does; Yes gives the main module back", [&] {
            OpenMenu(h, "Alt+M");
            ChooseEntry(h, -1);
            const Described asked = h.WaitForThing("leaving asks nothing", "window",
                                                   {{"class", "Static"}, {"text", "Leave the mould tooling?"}});
            for (const char* words : {"cleared", "the project stays open", "undo list is emptied"})
                if (asked.Field("text").find(words) == std::string::npos)
                    h.Fail("the question \"" + asked.Field("text") + "\" does not say \"" + words + "\"");
            const Described yes =
                h.WaitForThing("the question has no Yes", "window", {{"class", "Button"}, {"name", "&Yes"}});
            h.Click(yes.CentreX(), yes.CentreY());
            h.WaitFor("the main module's menu bar does not come back", [&] { return MainMenuBar(h); });
            h.WaitFor("the parting planes page stays", [&] {
                for (const Described& d : h.Describe())
                    if (d.kind == "window" && d.Field("id") == kFillType)
                        return false;
                return true;
            });
        });
        h.Step("exit without saving", [&] { h.ExitProgram(true); });
    });
}

} // namespace
} // namespace journeys

namespace journeys {
namespace {

// A torus of `u` x `v` quads, two triangles each, as a binary STL in millimetres.
void WriteTorus(const std::string& path, int u, int v)
{
    constexpr double kPi = 3.14159265358979323846, kR = 40, kr = 15;
    const auto at = [&](int i, int j) {
        const double a = 2 * kPi * (i % u) / u, b = 2 * kPi * (j % v) / v;
        return std::array<float, 3>{float(60 + (kR + kr * std::cos(b)) * std::cos(a)),
                                    float(60 + (kR + kr * std::cos(b)) * std::sin(a)), float(kr + kr * std::sin(b))};
    };
    std::ofstream out(path, std::ios::binary);
    char header[80] = "Corvan journey torus";
    out.write(header, 80);
    const std::uint32_t n = std::uint32_t(2 * u * v);
    out.write(reinterpret_cast<const char*>(&n), 4);
    const float normal[3] = {0, 0, 0};
    const auto facet = [&](const std::array<float, 3>& a, const std::array<float, 3>& b, const std::array<float, 3>& c) {
        out.write(reinterpret_cast<const char*>(normal), 12);
        for (const auto* p : {&a, &b, &c})
            out.write(reinterpret_cast<const char*>(p->data()), 12);
        out.write("\0\0", 2);
    };
    for (int i = 0; i < u; ++i)
        for (int j = 0; j < v; ++j) {
            const auto p = at(i, j), q = at(i + 1, j), r = at(i + 1, j + 1), s = at(i, j + 1);
            facet(p, q, r);
            facet(p, r, s);
        }
}

// A right-drag over a large part turns the view while the mouse moves: the screen shows
// several different pictures during the drag, not one at its end.
TEST(Journeys, o_big_part)
{
    RunJourney("o", [](Harness& h) {
        WriteTorus(h.Fixtures() + "/torus.stl", 400, 250);
        StartWith(h, "torus.stl");
        const Rect area = WholeView(h.Main());
        const Image start = h.Settled(area, 30);
        h.Step("the large part shows in the view", [&] {
            if (SolidBox(start).width < 60)
                h.Fail("the torus's box is " + std::to_string(SolidBox(start).width) + " pixels wide");
        });
        h.Step("a right-drag turns the view in several pictures while the mouse moves", [&] {
            const int x = area.x + area.width / 2, y = area.y + area.height / 2;
            const auto pause = [&](double seconds) { h.Poll([] { return false; }, seconds); };
            h.MoveTo(x, y);
            pause(0.2);
            h.Button(3, true);
            pause(0.05);
            // The pointer goes on moving, the button held, until a few pictures came or a
            // generous time passed: a slow build draws fewer frames, never only the last.
            constexpr int kPictures = 4;
            std::vector<Image> seen{start};
            const auto begun = std::chrono::steady_clock::now();
            for (int i = 1; int(seen.size()) < kPictures &&
                            std::chrono::steady_clock::now() - begun < std::chrono::seconds(40);
                 ++i) {
                const int along = i % 120 < 60 ? i % 60 : 60 - i % 60;
                h.MoveTo(x + along * 5, y + along * 2);
                pause(0.03);
                const Image now = h.Shot(area);
                if (ChangedPixels(seen.back(), now) > 500)
                    seen.push_back(now);
            }
            h.Button(3, false);
            if (int(seen.size()) < kPictures)
                h.Fail("only " + std::to_string(seen.size() - 1) +
                       " different pictures showed while the mouse moved with the button held");
            h.Settled(area, 30);
        });
        h.Step("exit", [&] { h.ExitProgram(); });
    });
}

} // namespace
} // namespace journeys

namespace journeys {
namespace {

// The main edition's Modules entry that enters the quotation, and the quotation's own Modules
// entries.
constexpr int kEnterQuotation = 9, kQuotationLeave = 0, kQuotationPricing = 1;
// The pricing window's part geometry page: the part's length, width and height.
constexpr const char* kQuotedSizes[3] = {"43700", "43701", "43702"};
// Its cost page's estimate and quotation.
constexpr const char* kQuotedEstimate = "44138";
constexpr const char* kQuotedPrice = "44139";

// From a fresh home: a platform on a shipped machine, the cube on it, the quotation entered
// for it; its pricing window shows the part measured (the cube's 20 mm each way) and the
// tool priced, and leaving asks about the changed quotation and gives the main module back.
TEST(Journeys, ze_quotation)
{
    RunJourney("ze", [](Harness& h) {
        StartWith(h, "cube.stl");
        h.Step("the Platform step's New on the shipped resin vat printer makes the platform", [&] {
            const Described step = EnabledButton(h, "the step bar's Platform step", kPlatformStep);
            h.Click(step.CentreX(), step.CentreY());
            OpenMachineList(h, EnabledButton(h, "New", kNewPlatform),
                            {"Filament extrusion printer", "Powder bed printer", "Resin vat printer"});
            ChooseListedMachine(h, "Resin vat printer");
            h.WaitForThing("the new platform's part list does not name the machine", "window",
                           {{"text", "Machine: Resin vat printer"}});
        });
        h.Step("Tools > Add parts to platform puts the cube on it", [&] { AddPartsToPlatform(h, "1 part"); });
        h.Step("Modules > Enter quotation gives the quotation's menus", [&] {
            OpenMenu(h, "Alt+M");
            ChooseEntry(h, kEnterQuotation);
            h.WaitFor("the menu bar is not the quotation's", [&] { return !MainMenuBar(h); }, 20);
        });
        h.Step("Modules > Pricing shows the cube measured: 20 mm each way", [&] {
            OpenMenu(h, "Alt+M");
            ChooseEntry(h, kQuotationPricing);
            const Described page = h.WaitForThing("the pricing window has no Part geometry page", "item",
                                                  {{"class", "SysTreeView32"}, {"text", "Part geometry"}});
            h.Click(page.CentreX(), page.CentreY());
            for (const char* id : kQuotedSizes) {
                std::string text;
                h.WaitFor("the part geometry page does not show the cube's 20 mm in field " + std::string(id), [&] {
                    for (const Described& d : h.Describe())
                        if (d.kind == "window" && d.Field("id") == id)
                            return std::abs(std::strtod((text = d.Field("text")).c_str(), nullptr) - 20.0) < 1e-3;
                    return false;
                });
            }
        });
        h.Step("its Cost page prices the tool: an estimate, and a quotation not below it", [&] {
            const Described page = h.WaitForThing("the pricing window has no Cost page", "item",
                                                  {{"class", "SysTreeView32"}, {"name", "Cost"}});
            h.Click(page.CentreX(), page.CentreY());
            double estimate = 0, quotation = 0;
            h.WaitFor("the Cost page shows no estimate and quotation above 0", [&] {
                estimate = quotation = 0;
                for (const Described& d : h.Describe())
                    if (d.kind == "window" && (d.Field("id") == kQuotedEstimate || d.Field("id") == kQuotedPrice)) {
                        std::string digits;
                        for (char c : d.Field("text"))
                            if (std::isdigit(static_cast<unsigned char>(c)) || c == '.')
                                digits += c;
                        (d.Field("id") == kQuotedEstimate ? estimate : quotation) = std::strtod(digits.c_str(), nullptr);
                    }
                return estimate > 0 && quotation > 0;
            });
            if (quotation < estimate)
                h.Fail("the quotation " + std::to_string(quotation) + " is below the estimate " +
                       std::to_string(estimate));
        });
        h.Step("Modules > Leave asks about the changed quotation; No gives the main module back", [&] {
            OpenMenu(h, "Alt+M");
            ChooseEntry(h, kQuotationLeave);
            h.WaitForThing("leaving asks nothing", "window", {{"class", "Static"}, {"text", "The quotation has changed"}});
            const Described no = h.WaitForThing("the question has no No", "window", {{"class", "Button"}, {"name", "&No"}});
            h.Click(no.CentreX(), no.CentreY());
            h.WaitFor("the main module's menu bar does not come back", [&] { return MainMenuBar(h); }, 20);
        });
        h.Step("exit without saving", [&] { h.ExitProgram(true); });
    });
}

} // namespace
} // namespace journeys
