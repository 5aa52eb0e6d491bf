#pragma once
// What a repair step did to a part's triangles when it added, removed, turned or re-cornered
// them, and with its points recorded too what it did to the points (added, moved, merged,
// removed): the triangles and points as they were, the removed ones kept aside instead of
// freed, so that the step is taken back (and done again) exactly, without a copy of the
// whole part. The normals step on a part with zero-area triangles (which it removes,
// splitting their neighbours) is a step of triangles only, and so are the duplicate-face step
// where it has no coincident points to merge and the removals of noise and sliver shells;
// stitching, hole filling and the duplicate-face step's merge move, merge and add points.
#include <cstdint>
#include <memory>
#include <vector>
#include "kernel/mesh/elements/MStlElements.h"
#include "kernel/repair/profile/TurnRecord.h"

class MStlBase;
class MStlBasePoints;
class MStlTriangleList;

class EditRecord : public PartChangeListener {
public:
    EditRecord();
    ~EditRecord() override;
    EditRecord(const EditRecord&) = delete;
    EditRecord& operator=(const EditRecord&) = delete;

    // Starts recording; false, with nothing recorded, when the part already keeps its
    // removed triangles or points for someone else, or when `withPoints` and the part keeps
    // no fans, or curves or graph edges of the part hold points (their records follow
    // merged points, which no record of points takes back).
    bool Begin(MStlBase& mesh, bool withPoints = false);
    // Stops recording. True when Swap gives back the part exactly: without points recorded,
    // when no point was added, removed or moved since Begin; with them, when the part was
    // neither cleared nor transformed as a whole and its points keep their order mode.
    bool End();
    // Back to the other side: the first call gives the part as at Begin (its triangles in
    // list order, their corners, normals and attributes bit for bit, and with points
    // recorded its points in list order with their places and flags), the next one the part
    // as the first call found it (as at End, but for what was measured on it since, such as
    // scratch bytes), and so on.
    void Swap();
    // Lets the record go, with the part as it stands: what is parked is freed.
    void Drop();

    void Notify(int event, void* data) override;

private:
    struct Side {
        std::vector<MStlTriangle*> triangles;
        std::vector<MStlTriangleList*> owners;
        std::vector<MStlPoint*> corners;
        std::vector<float> normals;
        std::vector<uint32_t> attributes;
    };
    // A point as a side holds it; its fan is made again by its triangles.
    struct PointState {
        MStlPoint* point;
        MStlBasePoints* owner;
        int32_t x, y, z;
        uint32_t index;
        uint8_t state, flags;
        uint16_t duplicateRank;
    };
    struct PointSide {
        std::vector<PointState> points;
        bool sorted = true;
    };
    void Capture(Side& side);
    void CapturePoints(PointSide& side);
    void SwapPoints(const PointSide& to);
    void Release();
    MStlBase* m_mesh = nullptr;
    int32_t m_points = 0;
    Side m_before;
    Side m_after;
    bool m_haveAfter = false;
    bool m_atBefore = false;
    // The triangles of neither side in the part: those the step removed, or after a Swap
    // those of the side not shown.
    std::unique_ptr<MStlTriangleList> m_parked;
    bool m_exact = true;
    bool m_withPoints = false;
    int m_pointMode = 0;
    PointSide m_pointsBefore;
    PointSide m_pointsAfter;
    // The points of neither side in the list: those the step let go of, or after a Swap
    // those of the side not shown. They go back to the store with the record.
    std::vector<MStlPointNode*> m_parkedPoints;
};
