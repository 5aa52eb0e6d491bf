#pragma once
// The distance measuring mode of the 3D view: the user picks a first feature, then a second
// (or the mode builds it from the active coordinate system), a preview follows the cursor,
// and the last click places the label and adds the measurement with copies of its features
// as one undo step. Points, straight edges, circle edges, spheres, cylinders and triangle
// planes are measured here; two circles, or a circle and a straight edge, also as a caliper
// takes them.
#include <array>
#include <cstdint>
#include <memory>

#include "measure/ui/FeatureMode.h"

namespace Measure {

class MMouseMeasureDistance : public MMouseMeasureFeatures {
public:
    static constexpr int kIndex = 33;
    static constexpr int kCursor = 185;
    // Besides the axes and planes, the second feature may be the point where a ray from the
    // first point into the material meets the part again (the wall thickness).
    enum : int32_t { THROUGH_PART = 7 };

    explicit MMouseMeasureDistance(CWnd* owner);
    ~MMouseMeasureDistance() override;

    int GetModeIndex() const override { return kIndex; }
    void OnMove(UINT flags, POINT at) override;

    // The kinds and option the page chose; what was picked so far is dropped. An unknown
    // kind counts as a point. `caliper` 0 measures circles from their centres; 1 between
    // the nearest points of two circles or a circle and a line, any other between the
    // farthest.
    void Configure(int32_t firstKind, int32_t secondKind, int32_t secondOption, std::array<bool, 3> components,
                   int32_t caliper = 0);
    int32_t GetCaliper() const { return m_caliper; }
    // The second kind or option changed while the first feature stays fixed.
    void SetSecond(int32_t secondKind, int32_t secondOption);
    // Back to the first feature; the distance page shows its first button pressed again.
    void Reset() override;
    // Left, the page's buttons show no feature being picked; back (also from under a view
    // mode), the button of the feature picked now.
    void OnActivate(bool active) override;

protected:
    bool Click(POINT at) override;
    void AdjustInfo(CorvanCore::MeasureInfo& info) const override;
    void CopyLook(const RPMeasurement& preview, RPMeasurement& item, POINT at) const override;

private:
    // The wall's other side behind the first point, clicked at `at`; null when the ray
    // from it meets no wall (an open mesh, nothing under the click).
    std::unique_ptr<IMeasurementFeature> ThroughPart(POINT at);
    // The preview over the features held now; null while one is missing or the pair does
    // not make a measurable distance.
    void RebuildPreview();
    // Slot 0 holds the feature of the lower kind bit; of two of one kind the first.
    int32_t FirstSlot() const;
    int32_t SecondSlot() const;

    int32_t m_firstKind = KIND_POINT, m_secondKind = KIND_POINT, m_option = PICK_SECOND, m_caliper = 0;
};

// The item kind of a pair of feature kinds (their bits or'ed); false for a pair this mode
// does not measure. Two circles, or a circle and a line, make a caliper distance unless
// `caliper` is 0; otherwise a circle or sphere counts as its centre, a cylinder as its axis.
bool DistanceItemKind(int32_t pair, int32_t caliper, MeasurementKind& kind);

// Mode 33 in the mouse-mode factory.
void RegisterDistanceMode(bool install);

} // namespace Measure
