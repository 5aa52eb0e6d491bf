#pragma once
// A parting surface: the surface that closes the mould between a part's parting line and
// the outside of the tool. Its parting border carries the heights; its two sides, one in
// the lower and one in the upper half-field, carry its triangles. A field's list keeps
// its surfaces numbered 1..n, a current one, the point elements their borders stand on
// and a work surface used while parting lines are built.
#include <cstdint>
#include <list>
#include <memory>
#include "kernel/field2d/M2dField.h"
#include "kernel/field2d/surfaces/MtlPartingBorder.h"
#include "kernel/field2d/surfaces/MtlSinglePartingSurface.h"

// The parameters of the freeform (bubble) fill, read and set as one block.
struct MtlBubbleParameters {
    int32_t bandWidth = 0;
    int32_t bandExtra = 0;
    int32_t gridStepX = 0, gridStepY = 0, bandGridStepX = 0, bandGridStepY = 0; // 1 mm when made
    int32_t bandFillMode = 1;
    uint8_t bandRounding = 0;
    uint8_t separateParts = 0;
    int32_t bandRadius = 0;
    double bandSmoothing = 0.2;
    bool operator==(const MtlBubbleParameters&) const = default;

    static MtlBubbleParameters Defaults();
};

class MtlPartingSurface;

// Where a run of border points starts, ends or stands while it is walked.
struct MtlSelectionPlace {
    MtlPartingSurface* surface = nullptr;
    MtlPartingBorderContour* contour = nullptr;
    MtlPartingBorderPoint* point = nullptr;
};

struct MtlSelectionRange {
    MtlPartingSurface* owner = nullptr;
    MtlSelectionPlace start, end, cursor;
    int32_t visited = 0;
    bool wholeContour = false; // start = end: the run is the whole contour
    bool crossesContours = false; // start and end on different contours
};

class MtlPartingSurface {
public:
    explicit MtlPartingSurface(M2dField* field);
    MtlPartingSurface(const MtlPartingSurface&) = delete;
    // Everything but the border, the search values and the selection; the applied fill
    // type becomes -1. The target's border is emptied first.
    MtlPartingSurface& operator=(const MtlPartingSurface& other);
    ~MtlPartingSurface();

    M2dField* field = nullptr;
    MtlSinglePartingSurface* lowerSide = nullptr;
    MtlSinglePartingSurface* upperSide = nullptr;
    int32_t number = 0;
    double plane[4] = {0, 0, 0, 0}; // a x + b y + c z = d
    double xMin = 0, xMax = 0, yMin = 0, yMax = 0;
    int32_t lowerMinZ = 0, upperMaxZ = 0, upperMinZ = 0, lowerMaxZ = 0;
    bool joined = true;
    MtlBubbleParameters bubble;
    int32_t appliedFillType = -1;
    int32_t fillType = 4;
    float searchAngle = 0;
    float searchDistance = 1.0f;
    double projectionDirection[2] = {0, 0};
    int32_t gap = 0; // always even
    double width = 0;
    double fillFactor = 0.2;
    MtlSelectionRange selection;

    MtlPartingBorder& Border() { return *m_border; }
    const MtlPartingBorder& Border() const { return *m_border; }

    // The box of the border's points; then both sides recompute their own boxes.
    void ComputeBoundsFromBorder();
    // The box and height range from the sides, then the default plane (0, 0, 1, level).
    void ComputeBoundsFromSides();
    // Plane (0, 0, 1, h); with `spread` every border point gets h as its height.
    void SetHorizontalPlane(double h, bool spread);
    // The sides' heights onto the plane, the lower side gap/2 below, the upper above.
    void ProjectSidesOntoPlane();
    // Stores g made even (rounded up), moves the lower side down and the upper side up by
    // the change in half the gap, and returns that change.
    int32_t SetGap(int32_t g);
    // Marks each border contour outer (a trapezoid sum of 0 or more, or no points) or a hole.
    void MarkContourOrientation();

    // ---- the selection range ----
    void ResetSelection();
    // The c-th contour and its p-th point; false when there is none.
    bool SetSelectionPosition(MtlSelectionPlace& place, uint32_t contour, uint32_t point);
    // The cursor at the start of a walk.
    void BeginSelectionWalk();
    // The cursor onto the next point of the run.
    void AdvanceSelectionCursor();
    bool SelectionCursorAtEnd() const;
    double SelectionLength();
    // The shorter of the run and its reverse (the reverse at equal lengths).
    void ChooseShorterDirection();
    bool SelectionIsLevel();
    // Start and end exchanged; when they coincide the run turns between the point alone
    // and the whole contour.
    void ReverseSelection();

private:
    std::unique_ptr<MtlPartingBorder> m_border;
};

class MtlPartingSurfaceList {
public:
    explicit MtlPartingSurfaceList(M2dField* field);
    MtlPartingSurfaceList(const MtlPartingSurfaceList&) = delete;
    MtlPartingSurfaceList& operator=(const MtlPartingSurfaceList&) = delete;

    // A new surface at the end, with an empty border; it becomes the cursor.
    MtlPartingSurface& Append();
    // A copy of s right after it, with a new empty border and new sides in the lower and
    // upper half-fields (those that exist); null when s is not in the list.
    MtlPartingSurface* InsertCopyAfter(const MtlPartingSurface* s);
    // The surface with its sides; the rest renumbered. Nothing when s is not listed.
    void Remove(const MtlPartingSurface* s);
    // The surface numbered n becomes current, else the first one.
    void SelectByNumber(int32_t n);
    int32_t CurrentNumber() const { return m_current ? m_current->number : 0; }
    MtlPartingSurface* Current() const { return m_current; }
    size_t size() const { return m_surfaces.size(); }
    std::list<MtlPartingSurface>& Surfaces() { return m_surfaces; }

    // The other contour that every point of the work border's only contour has its twin
    // on (and whose points all have their twins there); null otherwise.
    MtlPartingBorderContour* TwinContour() const;

    MtlPartingSurface& WorkSurface() { return m_work; }
    MPartingBorderPointElements& PointElements() { return m_elements; }
    M2dField* GetField() const { return m_field; }
    // The list, its surfaces and the work surface now belong to `field`.
    void SetField(M2dField* field);
    bool pairMode = false;

private:
    void Renumber();
    // Before the surfaces: their borders' points stand on these elements.
    MPartingBorderPointElements m_elements;
    M2dField* m_field;
    std::list<MtlPartingSurface> m_surfaces;
    MtlPartingSurface* m_current = nullptr;
    MtlPartingSurface m_work;
};

// Brings a field and its half-fields onto a new mould box: nothing when the field's box
// equals it; otherwise the box is copied, every box side's outline contour is made anew
// on the new outline (the old outline points lose their fixed mark), and the box
// surface's contour along the root work border is rebuilt on the new outline, with the
// box's heights (by the root only). The work border itself, refining and refilling are
// the parting-line steps' own.
void ApplyMouldBox(M2dField& field, const M2dFieldBox& box);
