#pragma once
// The angle measuring mode of the 3D view: three points (first point, corner, second
// point), two lines, a line and a plane, or two planes (whose corner then follows the cursor
// along their intersection until a click fixes it). The second line or plane may be an
// axis or plane of the active coordinate system instead of a pick.
#include <array>
#include <cstdint>

#include "measure/ui/FeatureMode.h"

namespace Measure {

class MMouseMeasureAngle : public MMouseMeasureFeatures {
public:
    static constexpr int kIndex = 31;
    static constexpr int kCursor = 185;

    explicit MMouseMeasureAngle(CWnd* owner);
    ~MMouseMeasureAngle() override;

    int GetModeIndex() const override { return kIndex; }
    void OnMove(UINT flags, POINT at) override;

    // The kinds and option the page chose; what was picked so far is dropped. A first point
    // means three points; an unknown kind counts as a point.
    void Configure(int32_t firstKind, int32_t secondKind, int32_t secondOption, std::array<bool, 3> components);

protected:
    bool Click(POINT at) override;
    void CopyLook(const RPMeasurement& preview, RPMeasurement& item, POINT at) const override;

private:
    bool ThreePoints() const { return m_firstKind == KIND_POINT; }
    bool TwoPlanes() const { return m_firstKind == KIND_PLANE && m_secondKind == KIND_PLANE; }
    // Slot 0 holds the line of a line and a plane; three points fill slot 0, then the
    // corner slot 2, then slot 1.
    int32_t FirstSlot() const { return m_firstKind <= m_secondKind ? 0 : 1; }
    int32_t SecondSlot() const { return 1 - FirstSlot(); }
    void RebuildPreview();
    // The corner of two planes slid to the window point.
    void MoveCorner(POINT at);

    int32_t m_firstKind = KIND_POINT, m_secondKind = KIND_POINT, m_option = PICK_SECOND;
};

// Mode 31 in the mouse-mode factory.
void RegisterAngleMode(bool install);

} // namespace Measure
