#pragma once
// What a repair step did to a part's triangles when it added, removed, turned or re-cornered
// them but left every point where it was: the triangles as they were, the removed ones kept
// aside instead of freed, so that the step is taken back (and done again) exactly, without a
// copy of the whole part. The normals step on a part with zero-area triangles (which it
// removes, splitting their neighbours) is such a step, and so is the duplicate-face step
// where it has no coincident points to merge.
#include <cstdint>
#include <memory>
#include <vector>
#include "kernel/repair/profile/TurnRecord.h"

class MStlBase;
class MStlTriangleList;
struct MStlPoint;
struct MStlTriangle;

class EditRecord : public PartChangeListener {
public:
    EditRecord();
    ~EditRecord() override;
    EditRecord(const EditRecord&) = delete;
    EditRecord& operator=(const EditRecord&) = delete;

    // Starts recording; false, with nothing recorded, when the part already keeps its
    // removed triangles for someone else.
    bool Begin(MStlBase& mesh);
    // Stops recording. True when no point was added, removed or moved since Begin, so that
    // Swap gives back the part exactly.
    bool End();
    // Back to the other side: the first call gives the part as at Begin (its triangles in
    // list order, their corners, normals and attributes bit for bit), the next one the part
    // as at End, and so on.
    void Swap();

    void Notify(int event, void* data) override;

private:
    struct Side {
        std::vector<MStlTriangle*> triangles;
        std::vector<MStlTriangleList*> owners;
        std::vector<MStlPoint*> corners;
        std::vector<float> normals;
        std::vector<uint32_t> attributes;
    };
    void Capture(Side& side);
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
};
