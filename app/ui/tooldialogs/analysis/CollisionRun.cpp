/*
 * Runs a detection as an undoable operation and then works from the triangle marks it leaves on
 * the parts. Control passes from RunCheck to one of the Execute functions, whose FollowUp turns
 * the marks into a list of parts, selects them and reports the count; PostOperations then hides
 * and colours from that list. The marks are the link between the steps, so the operation has to
 * succeed before the marks are read. IsThereIntersect is a separate path that bypasses operations:
 * it sweeps over sorted boxes and tests the remaining pairs with throwaway mark receivers.
 */
#include "ui/tooldialogs/analysis/CollisionRun.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <set>

#include <log4cxx/logger.h>

#include "base/logging/MLogManager.h"
#include "kernel/mesh/queries/M3DTriangleTree.h"
#include "kernel/mesh/queries/TriangleClearance.h"
#include "kernel/mesh/regions/MStlMarkTriangles.h"
#include "model/operations/manager/OperationManager.h"
#include "model/operations/parts/ColorOperations.h"
#include "model/scene/core/Notifications.h"
#include "model/scene/database/DataSet.h"
#include "model/scene/items/Group.h"
#include "model/scene/parts/MarkingTransfer.h"
#include "model/scene/parts/Part.h"
#include "platform/mfc/CWinApp.h"
#include "ui/tooldialogs/analysis/CollisionDetectionDialog.h"

namespace CollisionDetection {

namespace {

using CorvanCore::Part;

constexpr UINT kTooFewCollisionParts = 40683, kTooFewClearanceParts = 38609, kNothingWithinClearance = 1419;
constexpr int32_t kPartsMarkedNotification = 20;

void LogInvalidParameters(const std::wstring& text)
{
    LOG4CXX_ERROR(MLogManager::GetLogger(), L"Invalid parameters: \"" + text + L"\"");
}

// Reports through modal windows. The results dialog opens for a count of zero as well, and
// FollowUp waits inside CollidedPartsNumber until it is closed.
class CollisionDetectionUserInterface : public DetectionUserInterface {
public:
    void ErrNoInputParts() override { AfxMessageBox(kTooFewCollisionParts, MB_OK | MB_ICONWARNING); }
    void ErrInvalidParameters(const std::wstring& text) override { LogInvalidParameters(text); }
    void CollidedPartsNumber(int32_t number) override
    {
        CDlgCollisionDetectionResults report(number, AfxGetMainWnd());
        report.DoModal();
    }
};

class ClearanceDetectionUserInterface : public DetectionUserInterface {
public:
    void ErrNoInputParts() override { AfxMessageBox(kTooFewClearanceParts, MB_OK | MB_ICONWARNING); }
    void ErrInvalidParameters(const std::wstring& text) override { LogInvalidParameters(text); }
    void CollidedPartsNumber(int32_t number) override
    {
        // A positive count brings up no message; by then FollowUp has already selected the parts
        // found.
        if (number == 0)
            AfxMessageBox(kNothingWithinClearance, MB_OK | MB_ICONINFORMATION);
    }
};

// Opens no window, so a caller such as the platform export can run the detection and present the
// count in its own report.
class SilentUserInterface : public DetectionUserInterface {
public:
    void ErrNoInputParts() override
    {
        LOG4CXX_ERROR(MLogManager::GetLogger(), L"No (or not enough) input parts");
    }
    void ErrInvalidParameters(const std::wstring& text) override { LogInvalidParameters(text); }
    void CollidedPartsNumber(int32_t number) override
    {
        LOG4CXX_INFO(MLogManager::GetLogger(), std::to_wstring(number) + L" collisions detected");
    }
};

// Reads the marks the operation has just left, so it must run after a successful execution.
// Selection is only added to: parts without marks keep whatever selection state they had. The
// result is always true, which lets the Execute functions chain it behind the operation with &&.
bool FollowUp(const std::vector<Part*>& parts, std::vector<Part*>* colliding, const UserInterface& ui)
{
    std::vector<Part*> found;
    CollectPartsWithMarkedTriangles(parts.begin(), parts.end(), found);
    for (Part* part : found)
        part->SetSelected(true);
    if (ui)
        ui->CollidedPartsNumber(int32_t(found.size()));
    // Posted even when nothing was found, and after the report, so a modal results dialog delays
    // it.
    CorvanCore::PostDocumentNotification(kPartsMarkedNotification, nullptr);
    // The move comes last because it empties the list that the selection and the count above still
    // need. The caller's previous contents are replaced, not appended to.
    if (colliding)
        *colliding = std::move(found);
    return true;
}

// The checked parts to hide: those that do not collide, except the group partners of
// colliding parts, which stay with them (their names are logged).
std::set<Part*> PartsToHide(const std::vector<Part*>& colliding, const std::vector<Part*>& all)
{
    // Example: A and B share a group, C has none, and only A collides. A is skipped as colliding,
    // B is skipped as A's partner and named in the log, and C alone is returned.
    const std::set<Part*> collides(colliding.begin(), colliding.end());
    std::set<const CorvanCore::Group*> groupsWithCollisions;
    // Groups are compared by object address, so two parts are partners when they refer to the same
    // group object.
    for (Part* part : colliding)
        if (part->GetGroup())
            groupsWithCollisions.insert(part->GetGroup().get());
    std::set<Part*> hide;
    std::wstring partners;
    for (Part* part : all) {
        if (!part || collides.count(part))
            continue;
        if (part->GetGroup() && groupsWithCollisions.count(part->GetGroup().get())) {
            partners += (partners.empty() ? L"\"" : L", \"") + part->GetName() + L"\"";
            continue;
        }
        hide.insert(part);
    }
    if (!partners.empty())
        LOG4CXX_INFO(MLogManager::GetLogger(),
                     L"Not all parts were hidden. Non-colliding parts belong to one group with colliding parts: " +
                         partners);
    return hide;
}

// Only the colliding parts (and their group partners) stay visible among the checked ones
// and the rest of their data set.
void HideNonCollidingParts(const std::vector<Part*>& colliding, const std::vector<Part*>& all)
{
    // The colliding parts are drawn from the checked ones, so equal sizes mean that each checked
    // part collided, and visibility is left as it is.
    if (colliding.size() >= all.size())
        return;
    const std::set<Part*> checked(all.begin(), all.end());
    std::set<Part*> hide = PartsToHide(colliding, all);
    // The first checked part decides which data set is walked. Its unchecked parts join the same
    // set, and visibility changes only after the walk has ended.
    if (!all.empty() && all.front())
        for (Part* part : CorvanCore::DataSetQuery<Part>(all.front()->GetDataSet()))
            if (!checked.count(part))
                hide.insert(part);
    for (Part* part : hide)
        part->SetVisible(false);
}

// Hiding acts directly on the parts, whereas colouring goes through the operation manager. The
// result is false only when the colouring operation fails; having nothing to hide or colour counts
// as success.
bool PostOperations(const std::vector<Part*>& all, const std::vector<Part*>& colliding, bool hide,
                    bool colourTriangles, const MColor& colour)
{
    if (hide) {
        if (colliding.empty())
            LOG4CXX_INFO(MLogManager::GetLogger(),
                         L"Parts are not hidden because no collisions and intersections are detected");
        else
            HideNonCollidingParts(colliding, all);
    }
    if (colliding.empty() || !colourTriangles)
        return true;
    auto colouring = std::make_unique<OperationColorMarkedTriangles>(0);
    colouring->GetParameters().color = ColorToColorref(colour);
    // The undo scope has to be complete before the operation executes, and it holds just the
    // colliding parts because no others are to be coloured.
    for (Part* part : colliding)
        colouring->GetUndoScope().insert(part);
    // ExecuteOperation takes the base pointer, so the parameters are filled in through the
    // concrete type first and ownership is moved over afterwards.
    std::unique_ptr<CorvanCore::IOperation> operation = std::move(colouring);
    return ExecuteOperation(operation);
}

using Execute = bool (*)(const std::vector<Part*>&, std::vector<Part*>*, double, const UserInterface&);

// The two detections differ only in the function passed as `execute`. If that returns false,
// nothing is hidden or coloured.
bool RunCheck(Execute execute, const std::vector<Part*>& parts, bool hide, bool colourTriangles, const MColor& colour,
              double clearance, const UserInterface& ui)
{
    std::vector<Part*> colliding;
    if (!execute(parts, &colliding, clearance, ui))
        return false;
    return PostOperations(parts, colliding, hide, colourTriangles, colour);
}

constexpr int32_t kCollisionKind = 53, kClearanceKind = 163;

// One part of the question: its scene box widened by the distance.
struct Candidate {
    Part* part;
    // Holds a minimum and maximum for each axis in turn: 0 and 1 for x, 2 and 3 for y, 4 and 5 for
    // z. The sweep depends on this layout.
    CorvanCore::IntegerBox box;
};

// Remembers only that something was marked.
class SeenMarks : public IStlMarkTriangles {
public:
    using IStlMarkTriangles::IStlMarkTriangles;
    void Mark(MStlTriangle*) override { any = true; }
    // Withdrawing a mark does not clear `any`: a triangle that was marked even once counts as a
    // hit.
    void Unmark(MStlTriangle*) override {}
    void MarkBit(MStlTriangle*, int) override { any = true; }
    // Nothing is stored per triangle, so the queries answer as if no triangle had ever been
    // marked.
    bool IsMarked(const MStlTriangle*) const override { return false; }
    bool IsMarkedBit(const MStlTriangle*, int) const override { return false; }
    uint8_t GetMarks(const MStlTriangle*) const override { return 0; }
    void SetMarks(MStlTriangle*, uint8_t marks) override { any = any || marks != 0; }
    // Goes from false to true and is never reset, so each pair test needs fresh receivers.
    bool any = false;
};

// Adds in 64 bits and then limits to the 32-bit range. For example, 2147483640 widened by 50
// becomes 2147483647 instead of wrapping to a negative number, which would upset the sort and the
// overlap tests.
int32_t Widened(int32_t value, int64_t by)
{
    return int32_t(std::clamp<int64_t>(int64_t(value) + by, INT32_MIN, INT32_MAX));
}

// Whether the two parts touch, cross or (distance from one unit on) come within the
// distance; scratch marks only, the parts' own stay as they are.
bool PairMeets(Part* a, Part* b, double distance)
{
    // Below one unit the distance itself is ignored: 0 and 0.5 both ask only whether the surfaces
    // intersect. A mesh that yields no triangle tree makes the pair count as not meeting.
    if (distance < 1.0) {
        const auto treeA = MeshQueries::GetTriangleTree(a->GetStl());
        const auto treeB = MeshQueries::GetTriangleTree(b->GetStl());
        return treeA && treeB &&
               MeshQueries::IntersectTrees(a->GetTransformation(), nullptr, *treeA, *treeB, b->GetTransformation());
    }
    // These receivers take the marks in place of the parts' own, which is what keeps the question
    // free of side effects. The answer is read from them after the check, and a mark on either
    // side is enough.
    SeenMarks marksA(a->GetStl()), marksB(b->GetStl());
    ClearanceRequest request;
    request.meshA = a->GetStl();
    request.meshB = b->GetStl();
    request.markingA = &marksA;
    request.markingB = &marksB;
    request.transformA = a->GetTransformation();
    request.transformB = b->GetTransformation();
    request.clearance = distance;
    ClearanceCheckPair(request);
    return marksA.any || marksB.any;
}

} // namespace

// Null entries are passed over, and a part listed twice is appended twice. Returning `out` lets
// the call be used inside an expression.
std::vector<Part*>& CollectPartsWithMarkedTriangles(std::vector<Part*>::const_iterator first,
                                                    std::vector<Part*>::const_iterator last, std::vector<Part*>& out)
{
    for (; first != last; ++first)
        if (*first && CorvanCore::HasMarkedTriangles(*first))
            out.push_back(*first);
    return out;
}

// Validates the whole list first and tests pairs afterwards, so one unusable part makes the answer
// false even if two others collide.
bool IsThereIntersect(const std::vector<Part*>& parts, double distance, const UserInterface& ui)
{
    if (parts.size() < 2) {
        if (ui)
            ui->ErrNoInputParts();
        return false;
    }
    // Written as a negation so that NaN is rejected too; a plain `distance < 0.0` would let it
    // through.
    if (!(distance >= 0.0)) {
        LOG4CXX_ERROR(MLogManager::GetLogger(), L"Clearance is " + std::to_wstring(distance) + L", but must be >= 0");
        return false;
    }
    // Sweep along x over the widened boxes: only pairs whose boxes meet are tested, so
    // far-apart parts cost nothing beyond their boxes.
    const int64_t widen = int64_t(std::ceil(distance / 2.0));
    std::vector<Candidate> candidates;
    candidates.reserve(parts.size());
    for (Part* part : parts) {
        if (!part || !part->GetStl()) {
            if (ui)
                ui->ErrInvalidParameters(L"RC_PART_NOT_SPECIFIED");
            return false;
        }
        CorvanCore::IntegerBox box;
        part->GetBoundingBox(box, true, MMTransformMatrix());
        // A part with an empty box cannot meet anything and is left out without an error.
        if (!box.IsNonEmpty())
            continue;
        // Each side grows by half the distance, rounded up, so two boxes no farther apart than the
        // distance are sure to overlap. With distance 5 the growth is 3: a box ending at 100 and
        // one starting at 105 become 103 and 102 and meet. Rounding can let in a slightly wider
        // gap, which PairMeets then decides exactly.
        for (int axis = 0; axis < 3; ++axis) {
            box[2 * axis] = Widened(box[2 * axis], -widen);
            box[2 * axis + 1] = Widened(box[2 * axis + 1], widen);
        }
        candidates.push_back({part, box});
    }
    // The inner loop below may stop early only because the candidates are in ascending order of
    // their lowest x.
    std::sort(candidates.begin(), candidates.end(),
              [](const Candidate& l, const Candidate& r) { return l.box[0] < r.box[0]; });
    for (size_t i = 0; i < candidates.size(); ++i) {
        const CorvanCore::IntegerBox& a = candidates[i].box;
        // Ends at the first box that starts beyond the end of `a`, since later ones start no
        // earlier. If `a` spans 0 to 10 and the next boxes start at 8 and 11, the first is
        // examined and the second ends the loop. Equality counts as meeting, so touching boxes are
        // still tested.
        for (size_t j = i + 1; j < candidates.size() && candidates[j].box[0] <= a[1]; ++j) {
            const CorvanCore::IntegerBox& b = candidates[j].box;
            // Overlap in x is already established here, leaving y and z to be compared. The strict
            // comparisons keep boxes that just touch.
            if (b[2] > a[3] || a[2] > b[3] || b[4] > a[5] || a[4] > b[5])
                continue;
            if (PairMeets(candidates[i].part, candidates[j].part, distance))
                return true;
        }
    }
    return false;
}

UserInterface MakeCollisionUserInterface()
{
    return std::make_shared<CollisionDetectionUserInterface>();
}

UserInterface MakeClearanceUserInterface()
{
    return std::make_shared<ClearanceDetectionUserInterface>();
}

UserInterface MakeSilentUserInterface()
{
    return std::make_shared<SilentUserInterface>();
}

// The same reporting object serves the operation and FollowUp, so errors and the final count reach
// one place. If the operation fails, && skips FollowUp and `colliding` is left untouched.
bool ExecuteCollisionDetection(const std::vector<Part*>& parts, std::vector<Part*>* colliding, double clearance,
                               const UserInterface& ui)
{
    auto detection = std::make_unique<OperationCollisionDetection>(kCollisionKind, ui);
    detection->GetParameters().clearance = clearance;
    detection->GetParameters().parts = parts;
    // Set for this detection only; ExecuteClearanceDetection leaves the parameter at its default.
    detection->GetParameters().requireNoAssembly = true;
    std::unique_ptr<CorvanCore::IOperation> operation = std::move(detection);
    return ExecuteOperation(operation) && FollowUp(parts, colliding, ui);
}

// Follows the same sequence as ExecuteCollisionDetection, with its own operation type and kind,
// and hands over to the same FollowUp.
bool ExecuteClearanceDetection(const std::vector<Part*>& parts, std::vector<Part*>* colliding, double clearance,
                               const UserInterface& ui)
{
    auto detection = std::make_unique<OperationClearanceDetection>(kClearanceKind, ui);
    detection->GetParameters().clearance = clearance;
    detection->GetParameters().parts = parts;
    std::unique_ptr<CorvanCore::IOperation> operation = std::move(detection);
    return ExecuteOperation(operation) && FollowUp(parts, colliding, ui);
}

bool RunCollisionCheck(const std::vector<Part*>& parts, bool hide, bool colourTriangles, const MColor& colour,
                       double clearance, const UserInterface& ui)
{
    return RunCheck(ExecuteCollisionDetection, parts, hide, colourTriangles, colour, clearance, ui);
}

bool RunClearanceCheck(const std::vector<Part*>& parts, bool hide, bool colourTriangles, const MColor& colour,
                       double clearance, const UserInterface& ui)
{
    return RunCheck(ExecuteClearanceDetection, parts, hide, colourTriangles, colour, clearance, ui);
}

} // namespace CollisionDetection
