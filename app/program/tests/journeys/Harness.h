#pragma once
// The journeys' harness: the program itself (the test build, or CORVAN_JOURNEY_PROGRAM)
// started as a child on a private Xvfb with its own home, registry, preferences and
// temporary folders, worked through XTest as a person would (keys, clicks, drags) and judged
// by what the screen, the files and the session log show. Every wait polls its condition;
// nothing sleeps a fixed time.
#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

typedef struct _XDisplay Display;

namespace journeys {

// Why a journey stopped: the step (counted from 1) and what was seen there.
struct StepFailed {
    int step = 0;
    std::string title;
    std::string why;
};

// A picture of (part of) the screen, one 0x00RRGGBB word a pixel.
struct Image {
    int width = 0, height = 0;
    std::vector<std::uint32_t> pixels;
    bool operator==(const Image&) const = default;
};

// The share of pixels whose colour differs by more than `tolerance` in a channel (images
// of different sizes differ everywhere).
double DifferentShare(const Image& a, const Image& b, int tolerance = 24);
// The share of pixels darker than a faint grey.
double BlackShare(const Image& a);
bool WritePng(const std::string& path, const Image& image);

struct Rect {
    int x = 0, y = 0, width = 0, height = 0;
};

// A mapped top-level window of the program.
struct TopWindow {
    unsigned long id = 0;
    std::string name;
    Rect rect;
};

// One line of the program's window description: its kind ("window", "button", "item",
// "menu-item", "bar-item") and its fields, unquoted.
struct Described {
    std::string kind;
    std::map<std::string, std::string> fields;
    std::string Field(const std::string& key) const
    {
        const auto at = fields.find(key);
        return at == fields.end() ? std::string() : at->second;
    }
    bool Has(const std::string& word) const; // a word of its state
    Rect Place() const;
    int CentreX() const { return Place().x + Place().width / 2; }
    int CentreY() const { return Place().y + Place().height / 2; }
};
std::vector<Described> ParseDescription(const std::string& text);

// The facets of bar.stl whose corners are one point: the import leaves them out and says so.
constexpr int kBarCollapsedFacets = 2;

class Harness {
public:
    // Empties build/test/journeys/<journey>/, writes the fixtures and starts the Xvfb.
    explicit Harness(const std::string& journey);
    ~Harness();
    Harness(const Harness&) = delete;
    Harness& operator=(const Harness&) = delete;

    const std::string& Folder() const { return folder_; }
    std::string Fixtures() const { return folder_ + "/fixtures"; }
    std::string Home() const { return folder_ + "/home"; }
    const std::string& DisplayName() const { return display_; }

    // One step: its time is printed; a failure inside throws StepFailed with its number.
    void Step(const std::string& title, const std::function<void()>& body);
    [[noreturn]] void Fail(const std::string& why);

    // Starts the program and waits for its main window, answering the file-association
    // question with "Do not ask again"; any other question fails.
    // `asked`, when given, is offered every other question of the start and answers it
    // (true) or lets it fail the start (false).
    void StartProgram(const std::vector<std::string>& args = {},
                      const std::function<bool(const TopWindow&)>& asked = {});
    // Kills the program as a crash would (SIGKILL), without its exit.
    void KillProgram();
    // File > Exit from the menu bar, or Alt+F4 on the main window: the program ends within
    // 15 s with code 0, no sanitizer report, and a session log that ends in a normal
    // termination without failures. With `discardChanges` the question whether to save the
    // changed project is answered No once its No button shows. A program that does not end
    // leaves, beside the screenshot, the CPU time it had meanwhile in the failure and, where
    // gdb is installed, its threads' stacks in stacks.txt.
    void ExitProgram(bool discardChanges = false, bool byAltF4 = false);
    // A failure the journey brings about on purpose: session log lines holding `line` (as
    // "|F|56|") do not fail the exit.
    void ExpectFailureLine(const std::string& line) { expectedFailures_.push_back(line); }

    // A click on the main window's status bar: the keys go to the main window again (a
    // closed dialog may hand the activation to another window of the program).
    void FocusMain();

    // Input, all through XTest. Keys are "Alt+F", "Return", "Ctrl+Z", "F6", "x".
    void Key(const std::string& chord);
    void Type(const std::string& text);
    void MoveTo(int x, int y);
    void Click(int x, int y, int button = 1);
    void DoubleClick(int x, int y);
    void Drag(int x0, int y0, int x1, int y1);
    // A mouse button pressed (or released) where the pointer is, for drags watched step by step.
    void Button(int button, bool down);
    void Wheel(int x, int y, int clicks);

    // Seeing.
    Image Shot(const Rect& r);
    Image Screen();
    std::vector<TopWindow> Windows();
    TopWindow Main();
    // Polls `done` every 20 ms up to `seconds`; fails the step with `what` when it never holds.
    void WaitFor(const std::string& what, const std::function<bool()>& done, double seconds = 10);
    bool Poll(const std::function<bool()>& done, double seconds = 10);
    // Waits for two pictures of `r` 100 ms apart to be equal and returns the last.
    Image Settled(const Rect& r, double seconds = 10);
    // A window whose name holds `text` is mapped (waited for).
    TopWindow WaitForWindow(const std::string& text, double seconds = 10);
    void WaitUntilGone(const std::string& text, double seconds = 10);
    // The program's description of its windows (asked of the main window); no answer
    // within 5 s fails the step: "the program does not answer".
    std::string DescriptionText();
    std::vector<Described> Describe() { return ParseDescription(DescriptionText()); }
    // The first thing of the kind whose fields hold every given value ("text" matches a
    // part of the text, "name" the text's first column); waited for. `what` names it in
    // the failure. With `within`, only a thing whose centre lies inside it (a dialog's rectangle).
    Described WaitForThing(const std::string& what, const std::string& kind,
                           const std::map<std::string, std::string>& fields, double seconds = 10,
                           const Rect* within = nullptr);
    // The newest session log, as UTF-8 (empty when there is none).
    std::string SessionLog();
    bool Running() const { return program_ > 0; }

private:
    void KeepEvidence(const std::string& tag);
    bool AskDescription(std::string& text, double seconds);
    void EndChildren();
    void Flush();
    int Keycode(unsigned long keysym, bool& shifted);
    void Press(unsigned long keysym, bool withShift);

    std::string journey_, folder_;
    pid_t xvfbPid_ = -1;
    pid_t program_ = -1;
    std::string display_;
    Display* dpy_ = nullptr;
    int step_ = 0;
    std::string stepTitle_;
    Image stepStart_;
    bool keepAll_ = false;
    int starts_ = 0;
    std::vector<std::string> expectedFailures_;
};

} // namespace journeys
