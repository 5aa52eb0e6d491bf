#pragma once
// Two short-lived modes that take a direction from the model for a dialog: a straight edge
// or line of a part, or a triangle's normal. Hovering highlights what a click would take;
// the click delivers it (nothing when nothing is picked) and returns to the mode before.
#include <cstdint>

#include "ui/mouse/marking/MarkBase.h"

namespace DirectionPurpose {
enum : int16_t { FixTools = 0, Extrude = 3 };
}

class MMouseSelectLine : public MMouseMarkBase {
public:
    static constexpr int kIndex = 43;
    explicit MMouseSelectLine(CWnd* owner);
    // Set by the starting command before it activates the mode.
    void SetPurpose(int16_t purpose) { m_purpose = purpose; }
    void OnMove(UINT flags, POINT point) override;
    void OnLButtonUp(UINT flags, POINT point) override;
    void UpdateCursor(UINT flags, const POINT* point) override;
    int GetModeIndex() const override { return kIndex; }

    // The edge direction as the extrude dialog takes it: unit length, and reversed when it
    // points more than a quarter turn away from the current direction.
    static MMPoint3d<double> AlignedWith(const MMPoint3d<double>& current, MMPoint3d<double> direction);

private:
    HCURSOR m_pickCursor = nullptr;
    int16_t m_purpose = DirectionPurpose::FixTools;
    bool m_picked = false;
    int32_t m_start[3] = {0, 0, 0};
    int32_t m_end[3] = {0, 0, 0};
};

class MMouseSelectTriangle : public MMouseMarkBase {
public:
    static constexpr int kIndex = 44;
    explicit MMouseSelectTriangle(CWnd* owner);
    void SetPurpose(int16_t purpose) { m_purpose = purpose; }
    void OnMove(UINT flags, POINT point) override;
    void OnLButtonUp(UINT flags, POINT point) override;
    void UpdateCursor(UINT flags, const POINT* point) override;
    int GetModeIndex() const override { return kIndex; }

private:
    HCURSOR m_pickCursor = nullptr;
    int16_t m_purpose = DirectionPurpose::FixTools;
    bool m_picked = false;
    int32_t m_corners[9] = {};
    MMPoint3d<double> m_normal{0, 0, 0};
};
