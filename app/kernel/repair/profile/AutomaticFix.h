#pragma once
// The automatic repair of one mesh as a fix profile says: duplicate faces, normals,
// stitching, noise shells, holes, unification, the sharp-triangle filter and noise shells
// again, each step only when its flag of the profile's automatic section is set (the
// duplicate faces go whenever normals, stitching or holes are asked for: copies of faces
// mislead all three). A step reads its flag when it is reached, so it sees the profile as
// the earlier steps left it; the stitching step writes its estimated distance and iteration
// count into the profile when asked to estimate.
//
// Every step is judged: the mesh is measured before and after it (open, non-manifold and
// misoriented edges, crossing triangles, signed volume), and a step whose result is worse on
// any count, or that changed the enclosed volume of a sound input by more than 1 %, is taken
// back and named in the report. A repair never returns a part worse than it was given.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>
#include "kernel/repair/profile/MStlBaseOperatorFixerProfile.h"
#include "kernel/repair/profile/MeshSoundness.h"

class MStlBase;
class MStlBaseOperatorFixNormals;
class MStlOperatorSmallTrianglesFilter;
class MStlShellJoiner;

// The judged steps of the sequence, in run order.
enum class AutomaticFixStep : int32_t {
    DuplicateFaces = 0,
    Normals,
    Stitching,
    NoiseShells,
    HoleFilling,
    Unification,
    SharpTriangles,
    NoiseShellsAfterFilter,
};
constexpr int32_t kAutomaticFixStepCount = 8;

// The step's name as the report's line starts it ("Hole filling"), in English.
const wchar_t* AutomaticFixStepName(AutomaticFixStep step);

// A step taken back, and the count it made worse.
struct UndoneFixStep {
    AutomaticFixStep step;
    SoundnessLoss loss;
    bool operator==(const UndoneFixStep& o) const { return step == o.step && loss == o.loss; }
};

// What the repair did to the shells of a part, for the fix runner to log and the user to see.
// A step taken back leaves nothing of its own here but its entry in undoneSteps.
struct AutomaticFixReport {
    // Exact copies and turned-over copies of faces removed before anything else.
    int32_t removedDuplicateFaces = 0;
    // Shells the normals step turned over.
    int32_t reorientedShells = 0;
    // Shells the union merged into others or took in: those before it less those after it.
    int32_t unitedShells = 0;
    // Closed shells without volume (thinner than one grid unit) that the union left beside
    // the body, removed.
    int32_t removedSliverShells = 0;
    // Shells the noise-shell steps removed.
    int32_t removedNoiseShells = 0;
    // The sharp-triangle filter's moves made triangles cross that a further union could not
    // cut: the mesh went back to what the union had left before the filter.
    bool sharpFilterUndone = false;
    // The steps whose results were worse than their inputs, in run order.
    std::vector<UndoneFixStep> undoneSteps;
    // The mesh as the sequence was given it and as it left it (measured only when the steps
    // are judged).
    MeshSoundness input;
    MeshSoundness result;
};

// "<step> made the part worse and was undone", in English.
std::wstring DescribeUndoneStep(const UndoneFixStep& undone);

struct AutomaticFixTarget {
    MStlBase* mesh = nullptr;                           // not owned; every step skips a null mesh
    MStlBaseOperatorFixerProfile* profile = &ownProfile; // not owned; read and, by stitching, written;
                                                         // every step skips a null profile
    MStlBaseOperatorFixerProfile ownProfile;             // a default callers may point `profile` at
    AutomaticFixReport report;                           // added to by every step that runs
    bool judgeSteps = true;                              // false: every step stands as it ran
    // Told the measure of each judged step's result that changed the part, before it is
    // compared, and whether it was measured from what the step changed alone: for checks
    // of the judge against a measure of the whole part.
    std::function<void(AutomaticFixStep, const MeshSoundness&, bool local)> judged;

    AutomaticFixTarget() = default;
    AutomaticFixTarget(const AutomaticFixTarget&) = delete;
    AutomaticFixTarget& operator=(const AutomaticFixTarget&) = delete;
};

// The steps in order. When the union ran and the sharp-triangle filter left triangles
// crossing, the union runs once more after it; when triangles still cross and fewer did
// before the filter, the mesh goes back to the union's result. Exceptions of the operators
// pass through.
// The target's report starts empty; it is returned as the steps left it.
AutomaticFixReport RunAutomaticFix(AutomaticFixTarget& target);

// Exact and turned-over copies of faces (see DuplicateFaceRemoval.h).
void RemoveDuplicateFacesStep(AutomaticFixTarget& target);
void FixNormalsStep(AutomaticFixTarget& target);
void StitchStep(AutomaticFixTarget& target);
void RemoveNoiseShellsStep(AutomaticFixTarget& target);
// The indices of the mesh's noise shells (small loose shells beside the largest), as the
// shell manager numbers them; their shells are flagged and their triangles marked.
std::vector<uint32_t> FindNoiseShells(MStlBase* mesh);
// True when the union ran (false for a null mesh or one the conditional check skipped).
// The union leaves no shell without volume beside the body. With `measured`, a union that
// measured its own result in full leaves that measure there (else it is left empty). `now`,
// when given, is the measure of the mesh as it stands.
bool UnifyStep(AutomaticFixTarget& target, std::optional<MeshSoundness>* measured = nullptr,
               const MeshSoundness* now = nullptr);
void SharpTrianglesStep(AutomaticFixTarget& target);

// True when the step would leave the mesh as it is, found without changing it: a judged
// step that would change nothing needs no copy of the mesh to go back to.
bool HoleFillingFindsNothing(const AutomaticFixTarget& target);
bool SharpTrianglesFindNothing(const AutomaticFixTarget& target);

// How the steps set their operators up from the profile (the mesh included).
void SetUpNormalsFixer(MStlBaseOperatorFixNormals& fixer, const AutomaticFixTarget& target);
void SetUpSharpTrianglesFilter(MStlOperatorSmallTrianglesFilter& filter, const AutomaticFixTarget& target);
// The stitching pass with divisor 2^k.
void SetUpStitchPass(MStlShellJoiner& joiner, const AutomaticFixTarget& target, int32_t k);
// The distance of every stitching pass in run order (largest divisor first): none for
// iterations of 0 or below. More than 32 iterations run as 32: every earlier pass would
// have the distance 0 of the 32nd, doing its work again.
std::vector<int32_t> StitchPassDistances(int32_t distance, int32_t iterations);
// Removes the closed shells thinner than one grid unit (twice the volume below the area),
// unless no other shell would be left; returns how many went.
int32_t RemoveSliverShells(MStlBase* mesh);
