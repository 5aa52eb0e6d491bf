#pragma once
// The alignment of a data set: the constraint being assembled, those executed in the
// current batch, the solver that turns them into one rigid motion, and the undo marks that
// let the document's Undo take the alignment back constraint by constraint. It moves one
// part with its group, or one coordinate system. It is kept as the data set's property
// "AlignData" (never copied with the data set) and says every change to the main window as
// message 1425, whose parameter is the view's part of it (the state and the target flag).
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <boost/noncopyable.hpp>

#include "kernel/geometry/alignment/MAlignEntity.h"
#include "kernel/geometry/alignment/MAlignSolver.h"
#include "kernel/geometry/transforms/MMTransform.h"
#include "model/scene/database/AlignData.h"

namespace Corvan {
class CoordinateSystem;
}
namespace CorvanCore {
class DataSet;
class Part;
} // namespace CorvanCore

namespace Alignment {

enum AlignState : int32_t {
    Idle = 0,
    Ready = 1,
    PickFirst = 2,
    FirstPicked = 3,
    PickSecond = 5,
    SecondPicked = 6,
    FullyConstrained = 8,
    Finished = 9,
};
enum AlignTarget : int32_t { TargetParts = 0, TargetCoordinateSystem = 1 };
enum AlignUndoMark : int32_t { MarkStart = 0, MarkConstraint = 1, MarkRestart = 2 };

inline constexpr uint32_t kAlignmentChanged = 1425;
inline constexpr int32_t kAlignmentStartKind = 124;
inline constexpr int32_t kAlignmentBatchKind = 125;
inline constexpr uint32_t kUnsolvable = 34635;

// What the alignment needs of the program around it; the defaults reach the main window,
// the message boxes, the current document and the operation manager. Tests replace them.
struct AlignmentHost {
    std::function<void(CorvanCore::MAlignData* data, bool post)> notify;
    std::function<int(uint32_t textId, uint32_t type)> messageBox;
    // The document marked modified and refreshed; and all its views updated.
    std::function<void()> documentChanged;
    std::function<void()> updateViews;
    // The tooling quotation recomputes after an accepted alignment, and the frame forgets
    // the tool-sheet state it kept for the quotation's analysis pages.
    std::function<void()> invalidateQuotation;
};
AlignmentHost& GetAlignmentHost();

class MAlignData : public CorvanCore::MAlignData, private boost::noncopyable {
public:
    explicit MAlignData(CorvanCore::DataSet* set);
    ~MAlignData();

    AlignState GetState() const { return AlignState(kind); }
    int32_t firstKind = 0;
    int32_t secondKind = 0;
    bool firstPlaneByPoints = false;
    bool secondPlaneByPoints = false;
    const bool acceptPartial = true;

    AlignTarget GetTarget() const { return m_target; }
    void SetTarget(AlignTarget target);
    Corvan::CoordinateSystem* targetSystem = nullptr;
    Corvan::CoordinateSystem* startSystem = nullptr;

    void SetFirstEntityKind(int32_t kind);
    void SetSecondEntityKind(int32_t kind);
    void SetFirstEntity(std::unique_ptr<MAlignEntityBase> entity);
    void SetSecondEntity(std::unique_ptr<MAlignEntityBase> entity);

    void StartInstruction();
    // The current constraint with the operation; false when the solver could not meet it
    // (message 34635, its entities dropped, nothing moved).
    bool ExecuteInstruction(const MAlignOperation& operation);
    void UndoLastInstruction();
    void UndoAllInstructions();
    void Restart();
    bool UndoStep();
    void ResetSolver();
    void ClearInstructions();
    void Accept();
    void Reject();
    // Drops the entities of the constraint being assembled; nothing moves.
    void DiscardPendingEntities();

    CorvanCore::Part* GetPartToTransform() const;
    bool IsFirstKindAvailable(int32_t kind) const;
    bool IsSecondKindAvailable(int32_t kind) const;
    // Whether the operation fits the current pair and the freedom left.
    bool IsOperationAvailable(uint32_t operationKind) const;

    const std::vector<std::unique_ptr<MAlignInstruction>>& GetExecuted() const { return m_executed; }
    const std::vector<AlignUndoMark>& GetUndoMarks() const { return m_marks; }
    const MAlignSolver& GetSolver() const { return *m_solver; }
    MAlignInstruction* GetCurrent() const { return m_current.get(); }
    CorvanCore::DataSet* GetDataSet() const { return m_set; }

private:
    void Notify(bool post = false);
    void RevertLastInstruction();
    // Moves the part's group (or the part) or the target system by the world transform.
    void MoveTarget(CorvanCore::Part* part, const MMTransformMatrix& move);
    void DropCurrentEntities();
    void ResetSolverState();
    // A fresh solver keeping the coordinate-system motion and flag.
    void NewSolver();
    bool UndoNewestOperation();

    CorvanCore::DataSet* m_set;
    AlignTarget m_target = TargetParts;
    std::vector<std::unique_ptr<MAlignInstruction>> m_executed;
    std::vector<AlignUndoMark> m_marks{MarkStart};
    std::unique_ptr<MAlignSolver> m_solver = std::make_unique<MAlignSolver>();
    std::unique_ptr<MAlignInstruction> m_current;
    // The operation manager's sequence counter when the alignment was made: its start step
    // (kind 124) is the newest of that kind numbered above it.
    int32_t m_sequenceAtStart = 0;
};

// The data set's alignment: made (state Idle) and stored, found, removed (deleted).
MAlignData* CreateAlignData(CorvanCore::DataSet* set);
MAlignData* GetAlignData(const CorvanCore::DataSet* set);
void RemoveAlignData(CorvanCore::DataSet* set);

} // namespace Alignment
