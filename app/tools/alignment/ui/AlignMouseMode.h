#pragma once
// The mouse mode of an open alignment (index 24): while the alignment waits for its first
// or second entity it highlights geometry of the chosen kind under the cursor and turns a
// left click into an entity of the constraint being assembled.
#include <cstdint>
#include <map>
#include <memory>

#include "alignment/model/AlignEntities.h"
#include "alignment/model/AlignmentData.h"
#include "ui/mouse/picking/MousePick.h"

namespace Alignment {

inline constexpr uint32_t kPointsCoincide = 36272;
inline constexpr uint32_t kSameGroup = 40571;
inline constexpr uint32_t kGridPointName = 36117;

// Hands a picked entity to the alignment as the first (PickFirst) or second (PickSecond)
// entity; refused with message 40571 when it lies on another member of the group the
// other entity's part belongs to. False when refused or in any other state.
bool OfferEntity(MAlignData& data, std::unique_ptr<MAlignEntity> entity);

// The three points of a plane: collects them, refusing a point equal to one collected
// (message 36272); the third gives the plane on the part, and the count starts again.
class PlaneByPoints {
public:
    std::unique_ptr<MAlignEntity> Add(const MMPoint3d<double>& p, CorvanCore::Part* part);
    int Count() const { return m_count; }
    void Clear() { m_count = 0; }

private:
    int m_count = 0;
    MMPoint3d<double> m_points[2];
};

class MMouseAlign : public MMousePick {
public:
    explicit MMouseAlign(CWnd* owner);
    int GetModeIndex() const override { return CorvanCore::MouseModes::Align; }
    void OnActivate(bool active) override;
    void OnLButtonUp(UINT flags, POINT point) override;
    void OnMove(UINT flags, POINT point) override;
    void UpdateCursor(UINT flags, const POINT* point) override;

    // The kind the mode looks for: the alignment's first or second kind by its state, 0 in
    // other states; `byPoints` the matching plane-by-points flag.
    static int32_t CurrentKind(const MAlignData& data, bool& byPoints);
    // The cursor resource that tells what the next click picks (0: the arrow): a plane by
    // three points shows the points collected so far.
    static UINT CursorIdOf(int32_t kind, bool byPoints, int collected);
    // The one shown now: the arrow outside PickFirst and PickSecond or without a point.
    UINT CurrentCursorId(const POINT* point) const;
    // The point entity of a click that found `kind` (a PickDetails kind) at `item`: on a
    // part it is the part's; a grid point is named 36117 and only serves as the second
    // entity; null when refused.
    static std::unique_ptr<MAlignEntity> PointEntityOf(bool first, const MMPoint3d<double>& p, int32_t kind,
                                                       CorvanCore::IPickable* item);

private:
    MAlignData* Data() const;
    CorvanCore::Part* PartAt(POINT at);

    CorvanCore::Part* m_hovered = nullptr;
    PlaneByPoints m_plane;
    std::map<UINT, HCURSOR> m_cursors;
};

// Fills the mouse-mode factory's row of the mode; false clears it.
void RegisterAlignMouseMode(bool install);

} // namespace Alignment
