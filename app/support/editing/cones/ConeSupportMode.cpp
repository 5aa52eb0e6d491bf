#include "support/editing/cones/ConeSupportMode.h"

#include "kernel/geometry/MMPoint.h"
#include "model/scene/parts/Part.h"
#include "support/MSupport.h"
#include "support/SupportServices.h"
#include "support/editing/cones/ConeSupportDialog.h"
#include "ui/mouse/MouseModeFactory.h"

namespace {

using PartPickDetails = MMousePick::PickDataItem<CorvanCore::Part>;

// A scene point in the part's mesh coordinates.
void ToMesh(const CorvanCore::Part& part, const double scene[3], double mesh[3])
{
    MMPoint3d<double> local{scene[0], scene[1], scene[2]};
    part.GetTransformation().InverseTransform(local, MMPoint3d<double>{scene[0], scene[1], scene[2]}, false);
    mesh[0] = local.x;
    mesh[1] = local.y;
    mesh[2] = local.z;
}

} // namespace

MMouseConeSupportPlace::MMouseConeSupportPlace(CWnd* owner) : MMousePick(owner, 0) {}

void MMouseConeSupportPlace::ResetPlacement()
{
    m_waitingForFirst = true;
    m_part = nullptr;
    m_triangle = nullptr;
    m_parametersRead = false;
}

bool MMouseConeSupportPlace::ReadParameters()
{
    if (!m_parametersRead) {
        CDlgConeSupport* dialog = CDlgConeSupport::GetInstance();
        m_parametersRead = dialog && dialog->FillPlacementParameters(m_parameters);
    }
    return m_parametersRead;
}

bool MMouseConeSupportPlace::PickUpper(CorvanCore::Part* part, MStlTriangle* triangle, const double point[3],
                                       const double normal[3])
{
    if (!part || !triangle || !SupportGeneration::FacesDownForCone(normal))
        return false;
    m_part = part;
    m_triangle = triangle;
    ToMesh(*part, point, m_upper);
    return true;
}

void MMouseConeSupportPlace::Click(CorvanCore::Part* part, MStlTriangle* triangle, const double point[3],
                                   const double normal[3])
{
    if (!ReadParameters())
        return;
    if (m_parameters.vertical) {
        if (PickUpper(part, triangle, point, normal)) {
            MSupport* support = SupportGeneration::GetPartSupport(part);
            const double platform = support ? support->platformHeight : MSupport::kDefaultPlatformHeight;
            double lower[3] = {m_upper[0], m_upper[1], 0.0};
            lower[2] = SupportGeneration::DropToSupportBase(part->GetStl(), m_upper, platform);
            if (SupportGeneration::CommitConeSupport(part, triangle, m_upper, lower, m_parameters))
                if (CDlgConeSupport* dialog = CDlgConeSupport::GetInstance())
                    dialog->SaveSettings();
        }
        m_waitingForFirst = true;
        m_triangle = nullptr;
        return;
    }
    if (m_waitingForFirst) {
        if (PickUpper(part, triangle, point, normal))
            m_waitingForFirst = false;
        return;
    }
    // The lower end: a point on any part or on the machine, in the upper part's coordinates.
    if (!triangle || !m_part)
        return;
    double lower[3];
    ToMesh(*m_part, point, lower);
    SupportGeneration::CommitConeSupport(m_part, m_triangle, m_upper, lower, m_parameters);
    ResetPlacement();
    m_parametersRead = true;
    if (CDlgConeSupport* dialog = CDlgConeSupport::GetInstance())
        dialog->SaveSettings();
}

void MMouseConeSupportPlace::OnLButtonUp(UINT, POINT point)
{
    if (!ReadParameters())
        return;
    // The upper contact is on parts only; the lower end of an angled cone on anything picked.
    const bool upper = m_parameters.vertical || m_waitingForFirst;
    PartPickDetails partsOnly;
    MMPoint3d<double> at;
    if (PickPoint(at, point, upper ? static_cast<PickDetails*>(&partsOnly) : nullptr) == PICK_NOTHING)
        return Click(nullptr, nullptr, nullptr, nullptr);
    MMPlane plane;
    float corners[12] = {};
    MStlTriangle* triangle = nullptr;
    PickPlane(plane, corners, point, &triangle);
    const double scene[3] = {at.x, at.y, at.z};
    const double normal[3] = {corners[9], corners[10], corners[11]};
    Click(dynamic_cast<CorvanCore::Part*>(partsOnly.item), triangle, scene, normal);
}

void RegisterConeSupportMode(bool install)
{
    if (install)
        RegisterMouseMode(MMouseConeSupportPlace::kModeIndex, [](CWnd* owner) -> std::unique_ptr<MMOUSE> {
            return std::make_unique<MMouseConeSupportPlace>(owner);
        });
    else
        RegisterMouseMode(MMouseConeSupportPlace::kModeIndex, {});
}
