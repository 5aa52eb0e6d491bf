#pragma once
// The automatic repair of one mesh as a fix profile says: normals, stitching, noise shells,
// holes, unification, the sharp-triangle filter and noise shells again, each step only when
// its flag of the profile's automatic section is set. A step reads its flag when it is
// reached, so it sees the profile as the earlier steps left it; the stitching step writes
// its estimated distance and iteration count into the profile when asked to estimate.
#include <cstdint>
#include <vector>
#include "kernel/repair/profile/MStlBaseOperatorFixerProfile.h"

class MStlBase;
class MStlBaseOperatorFixNormals;
class MStlOperatorSmallTrianglesFilter;
class MStlShellJoiner;

struct AutomaticFixTarget {
    MStlBase* mesh = nullptr;                           // not owned; every step skips a null mesh
    MStlBaseOperatorFixerProfile* profile = &ownProfile; // not owned; read and, by stitching, written;
                                                         // every step skips a null profile
    MStlBaseOperatorFixerProfile ownProfile;             // a default callers may point `profile` at

    AutomaticFixTarget() = default;
    AutomaticFixTarget(const AutomaticFixTarget&) = delete;
    AutomaticFixTarget& operator=(const AutomaticFixTarget&) = delete;
};

// The steps in order. When the union ran and the sharp-triangle filter left triangles
// crossing, the union runs once more after it. Exceptions of the operators pass through.
void RunAutomaticFix(AutomaticFixTarget& target);

void FixNormalsStep(AutomaticFixTarget& target);
void StitchStep(AutomaticFixTarget& target);
void RemoveNoiseShellsStep(AutomaticFixTarget& target);
// True when the union ran (false for a null mesh or one the conditional check skipped).
bool UnifyStep(AutomaticFixTarget& target);
void SharpTrianglesStep(AutomaticFixTarget& target);

// How the steps set their operators up from the profile (the mesh included).
void SetUpNormalsFixer(MStlBaseOperatorFixNormals& fixer, const AutomaticFixTarget& target);
void SetUpSharpTrianglesFilter(MStlOperatorSmallTrianglesFilter& filter, const AutomaticFixTarget& target);
// The stitching pass with divisor 2^k.
void SetUpStitchPass(MStlShellJoiner& joiner, const AutomaticFixTarget& target, int32_t k);
// The distance of every stitching pass in run order (largest divisor first): none for
// iterations of 0 or below. More than 32 iterations run as 32: every earlier pass would
// have the distance 0 of the 32nd, doing its work again.
std::vector<int32_t> StitchPassDistances(int32_t distance, int32_t iterations);
