#pragma once
// The boolean step over the parts that were selected: up to four combinations, each into a
// new part or into one of the parts, as one undoable step of kind 50. Operation 0 is the
// union of every part, 1 the region common to all of them, 2 the first part minus the
// second and 3 the second minus the first (2 and 3 take exactly two parts). Every result
// is worked out from the parts as they were before any is stored, so the order of the
// requested operations does not matter. A failed combination changes nothing and says why.
// The step runs under a progress window with Cancel: a cancel, however late, changes nothing
// and records no step.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <boost/shared_ptr.hpp>

#include "model/operations/undo/OperationTemplates.h"

class IProgressDelegate;
class MProgress;
class MStlBase;
namespace CorvanCore {
class Part;
}

struct BooleanEntry {
    int32_t operation = 0;
    std::wstring logText;
    std::wstring resultName;
    // Null: the result becomes a new part named by the result name.
    CorvanCore::Part* target = nullptr;
};

struct OperationBooleanParameters {
    virtual ~OperationBooleanParameters() = default;
    std::vector<BooleanEntry> entries;
    bool unloadOriginals = false;
    // In scene order; owned by the database.
    std::vector<CorvanCore::Part*> parts;
    // Millimetres; only the two differences carry one.
    double clearance = 0;
};

namespace BooleanTool {

enum Operation : int32_t { kUnion = 0, kIntersection = 1, kFirstMinusSecond = 2, kSecondMinusFirst = 3 };

// Texts: the operation's caption, and why a run made nothing.
constexpr uint32_t kCaption = 35092, kFailed = 37544, kEmptyResult = 37545, kNoClearance = 37546,
                   kWrongPartCount = 37547;

// The combination of the parts' meshes in world coordinates (each under its placement);
// null with `problem` set (one of the texts above) when the kernel refuses or the result
// holds no triangle. `code` receives the boolean's own result code. `progress` hears the
// boolean's stages and may cancel it (null, no problem set).
std::unique_ptr<MStlBase> Combine(int32_t operation, const std::vector<CorvanCore::Part*>& parts, double clearance,
                                  uint32_t& problem, int& code,
                                  const boost::shared_ptr<IProgressDelegate>& progress = {});

// The listener of combination `index` (from 0) on the step's bar, which runs from 0 to the
// number of combinations: the boolean's stages move it towards index + 1, never back, and
// the process's abort flag (Cancel in the progress window) cancels the boolean.
boost::shared_ptr<IProgressDelegate> CombinationProgress(MProgress& bar, size_t index);

// The main step: every entry combined, then stored, the originals unloaded when asked.
// False (a message shown, nothing changed) when any combination fails; false without a
// message, nothing changed and the abort flag cleared, when Cancel was pressed.
bool RunBooleanStep(const OperationBooleanParameters& p);

} // namespace BooleanTool

class OperationBoolean : public CorvanCore::OperationUndoFile<OperationBooleanParameters> {
public:
    static constexpr int32_t kKind = 50;
    OperationBoolean();
    bool _PreOperation() override { return true; }
    bool _DoOperation() override { return BooleanTool::RunBooleanStep(m_parameters); }
};
