/*
 * Turns what lies under the cursor into a measurement record on every move and hands it to the
 * tooling service that shows it. The kind set by Configure chooses the path: for a plane the
 * triangle is read straight from the surface hit, for other kinds the hovered feature fills the
 * record itself. Nothing is committed to the data set, and a click takes the mode off the mouse
 * manager again. The mode is created through the mouse-mode factory once RegisterInfoMode has
 * installed its maker.
 */
#include "measure/ui/InfoMode.h"

#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/elements/MStlElements.h"
#include "kernel/mesh/storage/MStlCompact.h"
#include "kernel/mesh/storage/MStlHybrid.h"
#include "model/scene/database/DataSetView.h"
#include "model/scene/items/MeasureInfo.h"
#include "ui/mouse/MouseManager.h"
#include "ui/mouse/MouseModeFactory.h"
#include "ui/mouse/PickQueries.h"
#include "ui/mouse/TrianglePicker.h"
#include "ui/mouse/tooling/ToolingServices.h"

namespace Measure {

MMouseMeasureInfo::MMouseMeasureInfo(CWnd* owner) : MMouseMeasureFeatures(owner, kCursor) {}

void MMouseMeasureInfo::Configure(int32_t kind)
{
    // Only a single known bit is accepted. A combination such as KIND_LINE | KIND_PLANE (40)
    // matches no case and becomes a point.
    switch (kind) {
    case KIND_ARC:
    case KIND_SPHERE:
    case KIND_LINE:
    case KIND_CYLINDER:
    case KIND_PLANE:
        m_kind = kind;
        break;
    default:
        m_kind = KIND_POINT;
        break;
    }
    Reset();
}

CorvanCore::MeasureInfo MMouseMeasureInfo::InfoAt(POINT at)
{
    CorvanCore::MeasureInfo info;
    if (m_kind != KIND_PLANE) {
        if (std::unique_ptr<IMeasurementFeature> feature = Hover(m_kind, at))
            feature->FillMeasureInfo(info);
        return info;
    }
    // Called for its highlight alone, the answer is dropped. Hover does not convert here, so a
    // compact part stays compact and both storages must be handled below.
    Hover(KIND_PLANE, at);
    MStlPickRPWrapper* picker = _GetPicker();
    MSPicker::MIntersection* hit = picker ? PickQueries::QuerySurface(at.x, at.y, *picker) : nullptr;
    // A hit carries either a full triangle in elements[0] or a compact one in elements[1]. The
    // compact one holds only corner indices, so its mesh is needed to look the points up.
    const auto* triangle = hit ? static_cast<const MStlTriangle*>(hit->elements[0]) : nullptr;
    const auto* compact = hit && !triangle ? static_cast<const MStlCompactTriangle*>(hit->elements[1]) : nullptr;
    MStlBase* mesh = compact && hit->item ? hit->item->GetPickStl() : nullptr;
    if (!triangle && !mesh)
        return info;
    constexpr int32_t kTriangleRecord = 9;
    info.kind = kTriangleRecord;
    int32_t* corners[3] = {info.first, info.second, info.third};
    for (int i = 0; i < 3; ++i) {
        if (triangle) {
            const MStlPoint* p = triangle->points[i];
            // The record already has its kind and perhaps some corners, so a fresh one is returned
            // rather than a half-filled one.
            if (!p)
                return CorvanCore::MeasureInfo();
            corners[i][0] = p->x;
            corners[i][1] = p->y;
            corners[i][2] = p->z;
            // The index serves twice: corner i of the triangle and component i of its one normal.
            info.vector[i] = triangle->normal[i];
        } else {
            // Compact storage keeps each normal component as a signed byte of 127 steps.
            const MStlCompactPoint& p = mesh->GetHybrid().GetCompact().GetPoint(compact->corners[i]);
            corners[i][0] = p.x;
            corners[i][1] = p.y;
            corners[i][2] = p.z;
            // A byte of 127 gives 1.0, -127 gives -1.0 and 64 about 0.504.
            info.vector[i] = float(compact->NormalByte(i) / 127.0);
        }
    }
    info.limitValue = 0;
    info.limitSense = 0;
    return info;
}

void MMouseMeasureInfo::OnMove(UINT, POINT at)
{
    const CorvanCore::MeasureInfo info = InfoAt(at);
    // The record is sent even when nothing was hit, so the default record replaces what was shown
    // for the last feature.
    if (const ToolingModes::Services& services = ToolingModes::GetServices(); services.showMeasurement)
        services.showMeasurement(info);
    if (CorvanCore::DataSetView* view = GetOwnerView())
        view->RequestOverlayRedraw();
}

bool MMouseMeasureInfo::Click(POINT)
{
    // Looking ends with a click: the mode that ran before comes back.
    if (MMouseManager* mouse = MMouseManager::GetInstance(); mouse && mouse->GetActiveMode() == this)
        mouse->PopMode(true);
    return false;
}

void RegisterInfoMode(bool install)
{
    // Without `install` an empty maker is registered under the same index.
    RegisterMouseMode(MMouseMeasureInfo::kIndex,
                      install ? MouseModeMaker([](CWnd* owner) { return std::make_unique<MMouseMeasureInfo>(owner); })
                              : MouseModeMaker());
}

} // namespace Measure
