#pragma once
// The tooling's recorded operations carried out on the mesh operands' parts: every operation
// whose result is not yet in its operand's mesh combines the feature's body with that mesh,
// kind 1 taking the body away and kind 2 adding it, in the order the operations were
// recorded. An operation keeps `valueA` at 1 once its result is in the mesh, so a refresh
// never applies it twice; it is stored with the operation, so a project read back does not
// either.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <boost/shared_ptr.hpp>

class IProgressDelegate;
class MStlBase;
class MToolingGlobal;
class MToolingOperation;
class MToolingStlData;

namespace ToolingDesign {

constexpr int16_t kOperationSubtracts = 1;
constexpr int16_t kOperationUnites = 2;

// The operations a refresh would apply, in list order: not yet applied, of a known kind,
// with a mesh operand that has a part with a mesh and a feature.
std::vector<MToolingOperation*> PendingOperations(const MToolingGlobal& tooling);

// One operand's new mesh (in its part's own coordinates) and the operations it holds.
struct OperandResult {
    MToolingStlData* operand = nullptr;
    std::unique_ptr<MStlBase> mesh;
    std::vector<MToolingOperation*> operations;
};

// What the computation gave: every result, or why there is none. Nothing in the scene has
// changed either way.
struct FeatureOperationsRun {
    std::vector<OperandResult> results;
    bool cancelled = false;
    // The first operation that could not be carried out, with the boolean's code (0 when the
    // feature has no body or the result would be empty).
    const MToolingOperation* failed = nullptr;
    int code = 0;
    bool noBody = false;
};

// The pending operations' results over copies of the meshes in the scene's coordinates.
// `progressOf` (may be empty) gives the listener of operation i's boolean, whose cancel
// stops the run.
using OperationProgress = std::function<boost::shared_ptr<IProgressDelegate>(size_t)>;
FeatureOperationsRun ComputeFeatureOperations(const std::vector<MToolingOperation*>& pending,
                                              const OperationProgress& progressOf = {});

// The results into the operands' parts and their operations marked applied.
void StoreFeatureOperations(FeatureOperationsRun& run);

// The text that tells why a run stored nothing (empty for a cancelled or successful run).
std::wstring FeatureOperationsFailure(const FeatureOperationsRun& run);

// The pending operations applied as one undoable step, under a progress window whose
// cancel leaves everything as it was; a failure is told and changes nothing. Undo gives
// the parts their meshes back and the operations become pending again. True when
// operations were applied.
bool ApplyFeatureOperations(MToolingGlobal& tooling);

} // namespace ToolingDesign
