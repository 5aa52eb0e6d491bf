#include "ui/tooldialogs/analysis/CollisionRun.h"

#include <algorithm>
#include <set>

#include <log4cxx/logger.h>

#include "base/logging/MLogManager.h"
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
        if (number == 0)
            AfxMessageBox(kNothingWithinClearance, MB_OK | MB_ICONINFORMATION);
    }
};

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

bool FollowUp(const std::vector<Part*>& parts, std::vector<Part*>* colliding, const UserInterface& ui)
{
    std::vector<Part*> found(parts);
    CorvanCore::KeepPartsWithMarkedTriangles(found);
    for (Part* part : found)
        part->SetSelected(true);
    if (ui)
        ui->CollidedPartsNumber(int32_t(found.size()));
    CorvanCore::PostDocumentNotification(kPartsMarkedNotification, nullptr);
    if (colliding)
        *colliding = std::move(found);
    return true;
}

// The checked parts to hide: those that do not collide, except the group partners of
// colliding parts, which stay with them (their names are logged).
std::set<Part*> PartsToHide(const std::vector<Part*>& colliding, const std::vector<Part*>& all)
{
    const std::set<Part*> collides(colliding.begin(), colliding.end());
    std::set<const CorvanCore::Group*> groupsWithCollisions;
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
    if (colliding.size() >= all.size())
        return;
    const std::set<Part*> checked(all.begin(), all.end());
    std::set<Part*> hide = PartsToHide(colliding, all);
    if (!all.empty() && all.front())
        for (Part* part : CorvanCore::DataSetQuery<Part>(all.front()->GetDataSet()))
            if (!checked.count(part))
                hide.insert(part);
    for (Part* part : hide)
        part->SetVisible(false);
}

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
    for (Part* part : colliding)
        colouring->GetUndoScope().insert(part);
    std::unique_ptr<CorvanCore::IOperation> operation = std::move(colouring);
    return ExecuteOperation(operation);
}

using Execute = bool (*)(const std::vector<Part*>&, std::vector<Part*>*, double, const UserInterface&);

bool RunCheck(Execute execute, const std::vector<Part*>& parts, bool hide, bool colourTriangles, const MColor& colour,
              double clearance, const UserInterface& ui)
{
    std::vector<Part*> colliding;
    if (!execute(parts, &colliding, clearance, ui))
        return false;
    return PostOperations(parts, colliding, hide, colourTriangles, colour);
}

constexpr int32_t kCollisionKind = 53, kClearanceKind = 163;

} // namespace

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

bool ExecuteCollisionDetection(const std::vector<Part*>& parts, std::vector<Part*>* colliding, double clearance,
                               const UserInterface& ui)
{
    auto detection = std::make_unique<OperationCollisionDetection>(kCollisionKind, ui);
    detection->GetParameters().clearance = clearance;
    detection->GetParameters().parts = parts;
    detection->GetParameters().requireNoAssembly = true;
    std::unique_ptr<CorvanCore::IOperation> operation = std::move(detection);
    return ExecuteOperation(operation) && FollowUp(parts, colliding, ui);
}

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
