/*
 * Turns the selected parts together so that a picked plane faces down or up, then settles their
 * height by the chosen placement. The plane's normal is reduced to two angles, about X and about
 * Y, and all parts turn by them about the centre of their common box, so their arrangement
 * survives. Coordinate systems and measurements follow through optional services. The box from
 * before the turn is kept because one placement needs the old bottom.
 */
#include "model/operations/parts/OperationRotateBottomPlane.h"

#include <cmath>
#include <vector>

#include "model/operations/commands/MarkingOperations.h"
#include "model/operations/parts/PartOperationServices.h"
#include "model/scene/items/Group.h"
#include "model/scene/parts/Part.h"
#include "model/scene/parts/StlMarking.h"

using namespace CorvanCore;

namespace {

const wchar_t* const kNoBoundingBoxMeasurements = L"2C8C8180-794B-4D0F-8ABB-2165FA4F7648";
constexpr float kPi = 3.14159265359f;
constexpr float kZero = 0.00001f;

} // namespace

namespace CorvanCore {

void ComputeBottomPlaneAngles(const float normal[3], float& ax, float& ay)
{
    float nx = normal[0], ny = normal[1], nz = normal[2];
    float y = 0.0f;
    // atan covers only half a turn and may leave the normal on the -Z side; the test after it adds
    // the other half. (0, 0, -1) starts at 0 and ends at 180 degrees, (1, 0, 0) starts at 90 and
    // ends at 270. A zero normal leaves both angles at 0.
    if (std::fabs(nx) >= kZero)
        y = std::fabs(nz) < kZero ? kPi / 2.0f : std::atan(-nx / nz);
    if (std::cos(y) * nz - std::sin(y) * nx < 0.0f)
        y += kPi;
    // n turned about Y by y.
    const float tx = std::cos(y) * nx + std::sin(y) * nz;
    const float tz = -std::sin(y) * nx + std::cos(y) * nz;
    nx = tx;
    nz = tz;
    float x = 0.0f;
    if (std::fabs(ny) >= kZero)
        x = std::fabs(nz) < kZero ? kPi / 2.0f : std::atan(ny / nz);
    // nz is no longer negative here, so the half turn is added only when nz counts as zero and ny
    // is negative: (0, -1, 0) gives 270, (0, 1, 0) gives 90.
    if (std::sin(x) * ny + std::cos(x) * nz < 0.0f)
        x += kPi;
    ax = x * 180.0f / kPi;
    ay = y * 180.0f / kPi;
}

} // namespace CorvanCore

bool OperationRotateBottomPlane::TranslatePartInZ(Part* part, std::set<Part*>& handled, int32_t dz)
{
    const PartOperationServices& services = GetPartOperationServices();
    part->Translate(0, 0, dz);
    const double vector[3] = {0.0, 0.0, double(dz)};
    if (services.translateAttachedSystems)
        services.translateAttachedSystems(part, vector);
    if (services.updateMeasurements) {
        MeasurementUpdateRecord record;
        record.values[2] = double(dz);
        services.updateMeasurements(40, part, part->GetDataSet(), record);
    }
    // The part has moved by now whether or not it was in the set; a caller that must move it only
    // once checks the set first.
    return handled.insert(part).second;
}

bool OperationRotateBottomPlane::_PreOperation()
{
    SetContractRequiresNoSupport(m_contract, true);
    SetContractValidatorOverride(m_contract, kNoBoundingBoxMeasurements, true);
    return ValidateOperationContract(m_contract, CollectDataItemsOfUndoScope(m_undoScope));
}

bool OperationRotateBottomPlane::_DoOperation()
{
    const OperationRotateBottomPlaneParameters& p = m_parameters;
    const PartOperationServices& services = GetPartOperationServices();
    std::vector<Part*> parts;
    CollectPartsOfUndoSet(parts, m_undoScope);

    float normal[3] = {float(p.plane.v[0]), float(p.plane.v[1]), float(p.plane.v[2])};
    // ComputeBottomPlaneAngles aims at +Z, so the reversed normal is passed to bring the picked
    // one to -Z. A face pointing up, (0, 0, 1), becomes (0, 0, -1) and the parts turn over by 180
    // degrees.
    if (p.faceDown != 0)
        for (float& v : normal)
            v = -v;
    const IntegerBox before = GetBoundingBoxOfParts(parts);
    const int32_t c[3] = {BoxCentre(before, 0), BoxCentre(before, 1), BoxCentre(before, 2)};
    float ax = 0.0f, ay = 0.0f;
    ComputeBottomPlaneAngles(normal, ax, ay);

    MMTransformMatrix rotation;
    rotation.SetRotationZYX(MMPoint3d<double>(c[0], c[1], c[2]), ax, ay, 0.0);
    for (Part* part : parts) {
        if (StlMarking* marking = part->GetMarking())
            marking->UnmarkAll();
        part->RotateAroundPoint(ax, ay, 0.0, c[0], c[1], c[2]);
        if (services.rotateAttachedSystems)
            services.rotateAttachedSystems(part, ax, ay, 0.0, c);
        if (services.updateMeasurements) {
            MeasurementUpdateRecord record;
            record.transform = rotation;
            services.updateMeasurements(41, part, part->GetDataSet(), record);
        }
    }

    std::set<Part*> handled;
    if (p.placement == 1) {
        // One shift for all, computed before the first part moves, since each move can change the
        // common box. A bottom at 500 before and -200 after the turn gives 700.
        const int32_t dz = before[4] - GetBoundingBoxOfParts(parts)[4];
        for (Part* part : parts)
            TranslatePartInZ(part, handled, dz);
    } else if (p.placement == 3) {
        Application* app = Application::Instance();
        DataSet* active = app && app->GetDatabase() ? app->GetDatabase()->GetActiveDataSet() : nullptr;
        const int32_t h = services.getDefaultPartPositionZ ? services.getDefaultPartPositionZ(active) : 0;
        for (Part* part : parts) {
            // A group moves as a whole by the distance of its own box: bottom 300 and h 1000 give
            // 700 for each member. Members met later in the list are already in the set; without
            // this test they would move twice.
            if (handled.count(part))
                continue;
            if (const std::shared_ptr<Group>& group = part->GetGroup()) {
                IntegerBox box;
                group->GetBoundingBox(box, true);
                const int32_t dz = h - box[4];
                const std::vector<Part*> members = group->GetMembers();
                for (Part* member : members)
                    TranslatePartInZ(member, handled, dz);
            } else {
                TranslatePartInZ(part, handled, h - GetExactPartBox(part)[4]);
            }
        }
    } else if (p.placement == 2 && services.translateCompositeObjects) {
        Application* app = Application::Instance();
        DataSet* active = app && app->GetDatabase() ? app->GetDatabase()->GetActiveDataSet() : nullptr;
        std::vector<Part*> selected;
        for (Part* part : DataSetQuery<Part>(active))
            if (part->IsSelected())
                selected.push_back(part);
        const int32_t offset[3] = {0, 0, 0};
        const uint8_t options[4] = {0, 0, 1, 0};
        services.translateCompositeObjects(selected, offset, options, 0);
    }
    PostDocumentNotification(DocPartsChanged, nullptr);
    RedrawAllViews();
    return true;
}
