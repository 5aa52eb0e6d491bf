#pragma once
// The fix runner: a fix profile applied to parts of the scene as one logged, undoable step,
// and what every repair command shares around it: which parts a command works on, the
// repair contract, the preparation of shared meshes and the log lines of the parameters.
// The wizard, the fix pages, the document's repair commands and the import and machine
// modules all repair through FixParts. Main thread only; nothing is kept between calls.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class MStlBaseOperatorFixerProfile;
struct AutomaticFixTarget;
struct UndoneFixStep;

namespace CorvanCore {
class Part;
namespace LogUtilities {
class ScopedLogOperation;
}
}

namespace Corvan::Fix {

enum class OperationResult : int32_t {
    Failed = 0,    // nothing was done: the parts were refused, or memory ran out
    Cancelled = 1, // the user cancelled between parts
    Succeeded = 2, // every part was processed
};

// The kind of the preparation of parts for a fix (the unify command uses it too).
constexpr int32_t kPrepareFixKind = 2000;
// The product whose repairs take every part of the active data set, not its selection.
constexpr int kProductCodeAllParts = 72;

// Each replaces `parts` and answers whether it holds at least one part.
// Every part of the active data set for product code 72, else its selected parts.
bool GetSelectedPartsForFix(std::vector<CorvanCore::Part*>& parts);
// While a fix wizard is open: its chosen part, when that is still among the parts above
// (else false); without a wizard the parts above.
bool GetPartsToFix(std::vector<CorvanCore::Part*>& parts);

// The repair contract (no supports, meshes in memory) over the parts; the validators tell
// the user what they refuse. False for no parts.
bool ValidateFixParts(const std::vector<CorvanCore::Part*>& parts);

// The parts to fix, checked and resolved so that changing their meshes changes no other
// part; with `registerUndo` the resolution is an undoable action of kind 2000 merged into
// the step before it. True when the resolved list is not empty.
bool CollectPartsForFix(std::vector<CorvanCore::Part*>& parts, bool registerUndo);

// One parameter line in the log for each automatic step the profile enables; lengths in
// the user unit.
void DescribeFixProfile(const MStlBaseOperatorFixerProfile& profile);

// Repairs the parts one by one in scene coordinates, each with its own marks, by the
// profile's automatic steps. A kind other than 0 makes the run an undoable action of that
// kind, its own undo step unless a JoinedFixRuns is alive: then it merges with an earlier
// run of the same kind when only merged entries lie between them. The profile may be changed by the run (the stitch estimate). Between parts a
// cancel ends the run (parts done stay repaired) and the cancel is taken: the flag is
// cleared. Memory running out ends the run with Failed after telling the user.
// A step the repair took back because it made a part worse is logged as an information line
// "<part>: <step> made the part worse and was undone." and kept for GetLastRepairNotes.
OperationResult FixParts(MStlBaseOperatorFixerProfile& profile, const std::vector<CorvanCore::Part*>& parts,
                         int32_t operationKind, bool showStatus);

// The undone-step lines of the last FixParts run, in order (empty when every step stood).
const std::vector<std::wstring>& GetLastRepairNotes();
// Forgets them (before a step that may not reach FixParts).
void ClearLastRepairNotes();
// The line of one undone step, from text 36850 with the step's name (texts 36851 on, in
// step order); the built-in English texts stand in for missing or unusable ones.
std::wstring DescribeUndoneRepairStep(const UndoneFixStep& undone);

// "[stitch distance] = <length in the user unit> <unit name>\r\n": 3 decimals in
// millimetres, 4 in any other unit.
void FormatStitchDistanceLine(std::wstring& out, int32_t length);
// The distance line of the stitch tolerance, then "[stitch iterations] = <n>\r\n"; `out`
// is also returned.
const std::wstring& FormatStitchParameterLines(std::wstring& out, const MStlBaseOperatorFixerProfile& profile);

// While alive, the FixParts runs of one command that repeats a kind become one undo step
// with the first of them; without it two runs are two steps, as two commands are.
class JoinedFixRuns {
public:
    JoinedFixRuns();
    ~JoinedFixRuns();
    JoinedFixRuns(const JoinedFixRuns&) = delete;
    JoinedFixRuns& operator=(const JoinedFixRuns&) = delete;
    static bool Active();
};

// Registers the undoable action of the kind and begins the scope's log; with `merge` its
// entry becomes one undo step with the entry before it (only an entry this registration
// added is merged, never an older one).
void RegisterFixAction(int32_t kind, CorvanCore::LogUtilities::ScopedLogOperation& scope, bool merge);

// The repair of one part's mesh inside FixParts: RunAutomaticFix unless a test puts
// another in (empty restores it).
using PartRepair = std::function<void(AutomaticFixTarget& target)>;
void SetPartRepair(PartRepair repair);

} // namespace Corvan::Fix
