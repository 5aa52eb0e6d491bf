#include "measure/ui/AngleMode.h"

#include "measure/drawing/MeasurementAngle.h"
#include "measure/features/CoordinateSystem.h"
#include "measure/items/MeasurementKinds.h"
#include "measure/parameters/ParameterSets.h"
#include "model/scene/database/DataSetView.h"
#include "ui/mouse/MouseModeFactory.h"

namespace Measure {

namespace {

// The angle of a pair of feature kinds; false for a pair no angle is measured between.
bool AngleKindOf(int32_t pair, MeasurementKind& kind)
{
    switch (pair) {
    case MMouseMeasureFeatures::KIND_POINT:
        kind = MeasurementKind::Angle3Points;
        return true;
    case MMouseMeasureFeatures::KIND_LINE:
        kind = MeasurementKind::AngleLineToLine;
        return true;
    case MMouseMeasureFeatures::KIND_PLANE:
        kind = MeasurementKind::AnglePlaneToPlane;
        return true;
    case MMouseMeasureFeatures::KIND_LINE | MMouseMeasureFeatures::KIND_PLANE:
        kind = MeasurementKind::AngleLineToPlane;
        return true;
    default:
        return false;
    }
}

} // namespace

MMouseMeasureAngle::MMouseMeasureAngle(CWnd* owner) : MMouseMeasureFeatures(owner, kCursor) {}

MMouseMeasureAngle::~MMouseMeasureAngle() = default;

void MMouseMeasureAngle::Configure(int32_t firstKind, int32_t secondKind, int32_t secondOption,
                                   std::array<bool, 3> components)
{
    m_firstKind = KnownFeatureKind(firstKind);
    m_secondKind = KnownFeatureKind(secondKind);
    m_option = secondOption >= AXIS_X && secondOption <= PLANE_YZ ? secondOption : PICK_SECOND;
    if (ThreePoints()) {
        // No axis or plane makes a leg through three points.
        m_secondKind = KIND_POINT;
        m_option = PICK_SECOND;
    } else if (m_option != PICK_SECOND) {
        m_secondKind = m_option <= AXIS_Z ? KIND_LINE : KIND_PLANE;
    } else if (m_secondKind == KIND_POINT) {
        m_secondKind = KIND_LINE;
    }
    m_components = components;
    Reset();
}

void MMouseMeasureAngle::RebuildPreview()
{
    m_preview.reset();
    if (!m_features[0] || !m_features[1] || (ThreePoints() && !m_features[2]))
        return;
    for (const auto& feature : m_features)
        if (feature && !Measurable(*feature))
            return;
    MeasurementKind kind;
    if (!AngleKindOf(m_firstKind | m_secondKind, kind))
        return;
    m_preview.reset(
        new RPMeasurementAngle(kind, m_features[0].get(), m_features[1].get(), m_features[2].get(),
                               &RPParametersMeasurementDistance::Shared(), m_components[0], m_components[1],
                               m_components[2]));
    MMeasurementAngle* angle = static_cast<RPMeasurementAngle*>(m_preview.get())->GetAngle();
    if (!angle || !angle->IsMeasurable()) {
        m_preview.reset();
        return;
    }
    angle->SetLabelTemplate(L"%v");
    angle->SetHandleState(2);
}

void MMouseMeasureAngle::MoveCorner(POINT at)
{
    CorvanCore::DataSetView* view = GetOwnerView();
    auto* angle = m_preview ? dynamic_cast<MMeasurementAnglePlaneToPlane*>(m_preview->GetDrawing()) : nullptr;
    if (!view || !angle)
        return;
    const RPCoordinateSystem system(view->GetViewPoint());
    angle->SetHandleState(4);
    angle->MoveCorner(at.x, at.y, &system);
}

void MMouseMeasureAngle::OnMove(UINT flags, POINT at)
{
    CorvanCore::DataSetView* view = GetOwnerView();
    if (!view)
        return;
    if (m_state == WAIT_LABEL) {
        DragLabel(at);
    } else if (m_state == WAIT_THIRD && TwoPlanes()) {
        MoveCorner(at);
    } else if (m_state == WAIT_THIRD) {
        MoveHover(KIND_POINT, at, flags);
    } else if (m_state == WAIT_FIRST) {
        MoveHover(m_firstKind, at, flags);
    } else if (m_option == PICK_SECOND) {
        m_features[SecondSlot()] = MoveHover(m_secondKind, at, flags);
        RebuildPreview();
        if (m_preview)
            DragLabel(at);
    }
    view->RequestOverlayRedraw();
}

bool MMouseMeasureAngle::Click(POINT at)
{
    switch (m_state) {
    case WAIT_FIRST: {
        std::unique_ptr<IMeasurementFeature> first = PickFeature(m_firstKind, at);
        if (!first)
            return false;
        m_features = {};
        m_features[FirstSlot()] = std::move(first);
        ResetPicks();
        if (ThreePoints()) {
            m_state = WAIT_THIRD; // the corner comes next
            return false;
        }
        m_state = WAIT_SECOND;
        if (m_option == PICK_SECOND)
            return false;
        m_features[SecondSlot()] = BuiltFeature(m_option);
        RebuildPreview();
        return true;
    }
    case WAIT_THIRD:
        if (TwoPlanes()) {
            MoveCorner(at);
            m_state = WAIT_LABEL;
            DragLabel(at);
            return !ExtensionLinesOn();
        }
        if (std::unique_ptr<IMeasurementFeature> corner = PickFeature(KIND_POINT, at)) {
            m_features[2] = std::move(corner);
            m_state = WAIT_SECOND;
            ResetPicks();
        }
        return false;
    case WAIT_SECOND:
        if (m_option == PICK_SECOND) {
            m_features[SecondSlot()] = PickFeature(m_secondKind, at);
            RebuildPreview();
        }
        if (!m_preview) {
            // The built feature makes no angle with the first: the measurement ends.
            if (m_option != PICK_SECOND)
                Reset();
            return false;
        }
        ResetPicks();
        if (TwoPlanes()) {
            m_state = WAIT_THIRD; // the corner follows the cursor along the planes' line
            MoveCorner(at);
        } else {
            m_state = WAIT_LABEL;
            DragLabel(at);
        }
        return !ExtensionLinesOn();
    case WAIT_LABEL:
        Commit(at);
        return false;
    }
    return false;
}

void MMouseMeasureAngle::CopyLook(const RPMeasurement& preview, RPMeasurement& item, POINT at) const
{
    MMouseMeasureFeatures::CopyLook(preview, item, at);
    const auto* shown = dynamic_cast<const MMeasurementAnglePlaneToPlane*>(preview.GetDrawing());
    if (auto* made = dynamic_cast<MMeasurementAnglePlaneToPlane*>(item.GetDrawing()); made && shown)
        made->SetStoredCorner(shown->GetStoredCorner());
}

void RegisterAngleMode(bool install)
{
    RegisterMouseMode(MMouseMeasureAngle::kIndex,
                      install ? MouseModeMaker([](CWnd* owner) { return std::make_unique<MMouseMeasureAngle>(owner); })
                              : MouseModeMaker());
}

} // namespace Measure
