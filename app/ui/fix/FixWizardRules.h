#pragma once
// The fix wizard's decisions, apart from its windows: what Go does and when it is enabled,
// which part the chooser keeps, where the arrow keys move in the page list, which model
// notifications refresh the wizard, the title, the result rows' icons and the Analysis
// page's choice of the next step. The windows only gather the facts and carry out the
// answer.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace Corvan::Fix {

// Description ids that double as page states.
namespace description {
constexpr unsigned kAskForAnalysis = 36480;
constexpr unsigned kInitial = 36481;
constexpr unsigned kAutomatic = 36482;
constexpr unsigned kNormals = 36483;
constexpr unsigned kNoiseShells = 36484;
constexpr unsigned kBadEdges = 36485;
constexpr unsigned kTriangles = 36487;
constexpr unsigned kHoles = 36488;
constexpr unsigned kNotAllChecked = 36489;
constexpr unsigned kShells = 36527;
constexpr unsigned kAllClean = 36528;
constexpr unsigned kDoubleSurfaces = 36536;
constexpr unsigned kUnify = 36546;
} // namespace description

enum class GoStep {
    Nothing,
    ShowAnalysis, // the first press off the Analysis page
    Update, // the current page measures again
    Fix, // the current page repairs
    ShowRecommended, // the recommended page is shown and its row selected
    Close, // nothing is left to repair
    Unify, // the selected part is unified
};

// What a press of Go does on the page of the key with that description state.
GoStep DecideGo(bool firstGo, int currentKey, unsigned descriptionState, int wizardState);
// Go is enabled until its first press, then except in the three states that offer nothing.
bool IsGoEnabled(bool firstGo, unsigned descriptionState);

// The chooser's selection after a refill with `count` items: the item of the part chosen
// before (`previousItem`, -1 when it is gone), else the index chosen before while valid,
// else the last item; -1 for an empty chooser.
int ChooserSelection(int count, int previousItem, int previousIndex);
// The item the next-part button moves to: the next one, wrapping, or the first without a
// selection; -1 (nothing happens) with fewer than two items.
int NextPartItem(int count, int current);

// The row an arrow key selects: the nearest row above (or below) that is not a separator;
// -1 when there is none, and the selection stays.
int ArrowKeyRow(int rowCount, int current, bool up, const std::function<bool(int)>& isSeparator);

// Document notification codes that make the wizard refill its chooser and refresh its page.
bool IsWizardRefreshingNotification(int code);
// Completed operations with any of these flags do the same.
bool IsWizardRefreshingOperation(uint32_t flags);

// The one process-wide re-entrance guard of the wizard's notification handling: a guard
// that finds it taken does not enter; the flag is given back on every way out.
class FixWizardNotificationGuard {
public:
    FixWizardNotificationGuard();
    ~FixWizardNotificationGuard();
    FixWizardNotificationGuard(const FixWizardNotificationGuard&) = delete;
    FixWizardNotificationGuard& operator=(const FixWizardNotificationGuard&) = delete;
    bool Entered() const { return m_entered; }
    static bool IsBusy();
    // For tests that were left with the guard taken.
    static void Reset();

private:
    bool m_entered;
};

// "<caption> (<part label>: <part's file name>) > <page title>"; without a part its name is
// `noPart`. The part's name counts as a file path: folder and extension are dropped.
std::wstring FixWizardTitle(const std::wstring& caption, const std::wstring& partLabel, const wchar_t* partName,
                            const std::wstring& noPart, const std::wstring& pageTitle);

// A result row's icon: 0 unknown, 1 above its threshold, 2 good.
int AnalysisRowIcon(bool hasValue, bool stale, int threshold, int value);

// The Analysis page's nine rows in display order.
enum AnalysisRowKind {
    kRowNormals,
    kRowBadEdges,
    kRowBadContours,
    kRowNearBadEdges,
    kRowHoles,
    kRowShells,
    kRowNoiseShells,
    kRowDoubleSurfaces,
    kRowIntersecting,
    kAnalysisRows
};

struct AnalysisRowFacts {
    // The row's own box; the two rows without one follow their parent's and ignore it.
    bool checked = false;
    // The number shown, -1 for none.
    int shown = -1;
    // No count held, or never had one.
    bool pending = true;
};

struct AnalysisDecision {
    int recommendedPage = 0;
    int wizardState = 0;
    unsigned description = description::kAskForAnalysis;
    bool operator==(const AnalysisDecision&) const = default;
};

// The next step from the rows. A row counts (its value) only while it is checked, and the
// rows under bad edges only while bad edges is checked too.
AnalysisDecision EvaluateAnalysis(const AnalysisRowFacts (&rows)[kAnalysisRows]);

} // namespace Corvan::Fix
