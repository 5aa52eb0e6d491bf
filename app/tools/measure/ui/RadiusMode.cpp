/*
 * Lets the user measure a radius or diameter with the mouse, from an arc, a sphere or three
 * points. Click collects picks in m_features, RebuildPreview turns a complete set into a preview
 * measurement, and further moves drag its label until the next click commits it. Configure chooses
 * the kind and starts over.
 */
#include "measure/ui/RadiusMode.h"

#include "measure/drawing/MeasurementRadius.h"
#include "measure/parameters/ParameterSets.h"
#include "model/scene/database/DataSetView.h"
#include "ui/mouse/MouseModeFactory.h"

namespace Measure {

MMouseMeasureRadius::MMouseMeasureRadius(CWnd* owner) : MMouseMeasureFeatures(owner, kCursor) {}

MMouseMeasureRadius::~MMouseMeasureRadius() = default;

void MMouseMeasureRadius::Configure(int32_t kind, bool diameter)
{
    // Anything but points or a sphere counts as an arc.
    m_kind = kind == KIND_POINT || kind == KIND_SPHERE ? kind : int32_t(KIND_ARC);
    m_diameter = diameter;
    Reset();
}

// Picks fill the array from the front, so this count is also the index of the next free place.
size_t MMouseMeasureRadius::PointCount() const
{
    size_t n = 0;
    for (const auto& feature : m_features)
        n += feature ? 1 : 0;
    return n;
}

void MMouseMeasureRadius::RebuildPreview()
{
    m_preview.reset();
    const MeasurementKind kind = m_kind == KIND_POINT    ? MeasurementKind::Radius3Points
                                 : m_kind == KIND_SPHERE ? MeasurementKind::RadiusSphere
                                                         : MeasurementKind::RadiusArc;
    if (!m_features[0] || (kind == MeasurementKind::Radius3Points && PointCount() < 3))
        return;
    auto* item = new RPMeasurementRadius(kind, m_features[0].get(), m_features[1].get(), m_features[2].get(),
                                         &RPParametersMeasurementDistance::Shared());
    m_preview.reset(item);
    MMeasurementRadius* radius = item->GetRadius();
    // The negated comparison refuses a NaN radius as well as zero and negative ones.
    if (!radius || !radius->IsMeasurable() || !(radius->GetRadius() > 0.0)) {
        m_preview.reset();
        return;
    }
    radius->showAsDiameter = radius->useExtensionLines = m_diameter;
    radius->SetLabelTemplate(L"%v");
    radius->SetHandleState(2);
}

void MMouseMeasureRadius::OnMove(UINT flags, POINT at)
{
    CorvanCore::DataSetView* view = GetOwnerView();
    if (!view)
        return;
    if (m_state == WAIT_LABEL)
        DragLabel(at);
    else
        MoveHover(m_kind, at, flags);
    view->RequestOverlayRedraw();
}

bool MMouseMeasureRadius::Click(POINT at)
{
    if (m_state == WAIT_LABEL) {
        Commit(at);
        return false;
    }
    std::unique_ptr<IMeasurementFeature> picked = PickFeature(m_kind, at);
    if (!picked)
        return false;
    ResetPicks();
    if (m_kind == KIND_POINT) {
        // First, second, third point in that order along the circle.
        m_features[PointCount()] = std::move(picked);
        // After the first point the state is WAIT_SECOND, after the second WAIT_THIRD; the third
        // goes on to the preview.
        if (PointCount() < 3) {
            m_state = PointCount() == 1 ? WAIT_SECOND : WAIT_THIRD;
            return false;
        }
    } else {
        m_features = {};
        m_features[0] = std::move(picked);
    }
    RebuildPreview();
    if (!m_preview) {
        // Points on one line or a circle without radius: start again.
        Reset();
        return false;
    }
    m_state = WAIT_LABEL;
    DragLabel(at);
    // True only when this pick has just completed a measurement and extension lines are off;
    // waiting, failed and committing clicks give false.
    return !ExtensionLinesOn();
}

void MMouseMeasureRadius::CopyLook(const RPMeasurement& preview, RPMeasurement& item, POINT at) const
{
    // The base class's copying runs first. The two flags belong to MMeasurementRadius drawings, so
    // they are carried over only when both sides have one.
    MMouseMeasureFeatures::CopyLook(preview, item, at);
    const auto* shown = dynamic_cast<const MMeasurementRadius*>(preview.GetDrawing());
    if (auto* made = dynamic_cast<MMeasurementRadius*>(item.GetDrawing()); made && shown) {
        made->showAsDiameter = shown->showAsDiameter;
        made->useExtensionLines = shown->useExtensionLines;
    }
}

void RegisterRadiusMode(bool install)
{
    // Removal registers an empty maker under the same index.
    RegisterMouseMode(MMouseMeasureRadius::kIndex,
                      install ? MouseModeMaker([](CWnd* owner) { return std::make_unique<MMouseMeasureRadius>(owner); })
                              : MouseModeMaker());
}

} // namespace Measure
