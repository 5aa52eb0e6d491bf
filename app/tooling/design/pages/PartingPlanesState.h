#pragma once
// What the parting-planes page works on: the root field's surface list, which surface is
// current, stepping through them, choosing one by number, the fill type and the display
// switches. Every change of the tooling data is announced first through `snapshot` with its
// undo kind, so that the page's window and the tests share one set of rules.
#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "tooling/kernel/calculation/MtlPartingHeights.h"
#include "tooling/kernel/calculation/MtlPlaneLinking.h"

class M2dField;
class MtlPartingSurface;
class MtlProjectionSplit;
struct MtlBubbleParameters;

namespace ToolingDesign {

class PartingPlanesState {
public:
    // Undo kinds of the page's changes.
    static constexpr int32_t kSelectKind = 1013, kFillKind = 1016;
    // What a fill-type choice came to.
    enum class FillResult { Filled, Failed, NoWidth, NotHere, GridTooFine };
    enum class Step { First, Previous, Next, Last };

    std::function<void(int32_t kind)> snapshot;

    // The current surface is the remembered number's when it still exists, else the first;
    // the field fills every surface not filled yet.
    void Attach(M2dField* field);
    void Detach();
    bool IsAttached() const { return m_field != nullptr; }
    M2dField* Field() const { return m_field; }
    MtlPartingSurface* Current() const;
    int32_t Count() const;
    int32_t CurrentNumber() const { return m_currentNumber; }
    // "# n" with the number of surfaces.
    std::wstring CountText() const;

    // False when the step would not change the surface (only the status is shown then).
    bool Go(Step step);
    // The surface of that number, the first when none has it.
    void SelectNumber(int32_t number);
    // A surface picked in the view becomes current; the picking mode recorded the step
    // already. False when it was current before or does not exist.
    bool SelectPicked(int32_t number);
    // The fill type of the current surface; the combo shows FillTypeIndex afterwards.
    // Types whose picks and dialogs this page does not offer yet answer NotHere unchanged.
    FillResult ChooseFillType(int32_t type);
    int32_t FillTypeIndex() const { return m_fillTypeIndex; }

    // The heights (internal units) of the current surface's range: its start and end
    // points, and whether every point of the run has the start's height. Nothing to show
    // without a current surface or a range; an unjoined surface has no heights to show.
    struct RangeHeights {
        bool shown = false, joined = true, flat = true;
        int32_t start = 0, end = 0;
    };
    RangeHeights Heights() const;

    // 0 surfaces not generated (the field's autoFill off), 1 filled, 2 both sides.
    int32_t SurfaceDisplay() const { return m_surfaceDisplay; }
    void SetSurfaceDisplay(int32_t display);
    int32_t BorderDisplay() const { return m_borderDisplay; }
    void SetBorderDisplay(int32_t display) { m_borderDisplay = display; }

    // ---- the commands of the page's menus and windows ----
    static constexpr int32_t kSearchKind = 1015, kHeightsKind = 1014, kPickKind = 1020;
    // The display switches of the range.
    bool showRange = false, showRangeExtra = false, showRangeAlways = false;
    // A direction pick in progress (1 the projection of the selection range, 2 the current
    // surface's user-direction fill, 3 the range's, 4 and 5 the projection with cuts from
    // the range's end, 5 also filling along the direction) and a height entry (1 the
    // current surface, 2 the range).
    int32_t pendingPick = 0, pendingHeight = 0;
    // The numbered range the ranged fills work on.
    int32_t rangeFrom = 0, rangeTo = 0;

    // The current surface's values read again (after an edit elsewhere).
    void Reread() { Refresh(); }
    // Whether the attached field still belongs to a part the application's database holds.
    // The field lives in its part, and a part deleted elsewhere takes it along: nothing of
    // the field may be read before this says so. Parts are compared by address only.
    bool FieldStillHeld() const;
    // After a change elsewhere in the document: the current surface read again and the
    // surface display's autoFill applied again (filling what is not filled while it shows).
    void DocumentChanged();
    // The range, its last number clamped to the count; the surface of the remembered
    // current number becomes current.
    void SetRange(int32_t from, int32_t to);
    // The fill type on the range, each surface refilled (one undo step of the fill kind).
    void FillRange(int32_t type);
    // The pending height entry ends: the plane at the height (internal units), every
    // border point at it with `spread`, fill type 4, refilled.
    void FinishHeight(int32_t height, bool spread);
    // The pending direction pick ends: the user-direction fill along (x, y), or the
    // projection the pick was for; the projection's code (0 otherwise).
    int32_t FinishPick(double x, double y, MtlNearLineTable* nearLine = nullptr);
    // The current surface's selection range carried across it along (x, y), refilled, one
    // step of the pick kind; the projection's code. Without a range, nothing.
    int32_t ProjectRange(double x, double y);
    // From the range's end point along (x, y), the surface cut along the ray; with
    // `fill` the piece keeps the user-direction fill along it. One step of the pick kind.
    int32_t ProjectAndCutFromRangeEnd(double x, double y, bool fill, MtlNearLineTable* nearLine = nullptr);
    // The freeform block on the current surface or the range, fill type 7. A grid with a
    // step that is not positive or with too many points, or a negative band, on any joined
    // surface it would reach changes nothing and records no step (GridTooFine).
    FillResult SetFreeform(const MtlBubbleParameters& parameters, bool range);
    // The search values of the planes from..to, searched anew; one step of the search kind.
    void SetSearch(int32_t from, int32_t to, float distance, float angle, MtlNearLineTable& nearLine);
    // The surfaces of the part the parting lines may be taken from: -2 (the flattest one, as
    // the program chooses it), then the part's top-level features 0, 1, ...; empty without
    // a part or without features.
    std::vector<int32_t> FeatureChoices() const;
    // The parting lines and planes made anew from the feature of the index (one of
    // FeatureChoices), as one search step; false when none can be taken from it.
    bool PartFromFeature(int32_t index, MtlNearLineTable& nearLine);
    // The shared recompute values, then every border point of the planes from..to.
    void RecomputeHeights(int32_t from, int32_t to, double distance, double angle);
    // The automatic projection's split of its surface with the cut flags (first and second
    // of each corner in turn; a corner with neither gets its first), one step of the pick
    // kind. False when the split reports a code.
    bool RunAutomaticSplit(MtlProjectionSplit& split, const std::array<uint8_t, 8>& cuts,
                           MtlNearLineTable* nearLine = nullptr);
    // The offset cut of the current surface at `distance` from the contour of its range's
    // start (internal units, corner radius too), one step of the split kind; with
    // `offsetFill` the surface then takes the offset fill. The cut's code.
    int32_t OffsetCutCurrent(int32_t distance, bool rounding, int32_t radius, double smoothing, bool offsetFill,
                             MtlNearLineTable* nearLine = nullptr);
    // Whether the current surface is the list's first one with exactly two border contours.
    bool CanProjectAutomatically() const;
    // The current surface's gap (made even), one step of the split kind.
    void SetGap(int32_t gap);
    // Whether every border point of the current surface is linked.
    bool AllPointsLinked() const;

    // ---- edits of the current surface's selection range ----
    static constexpr int32_t kRangeHeightKind = 1017, kRangePointsKind = 1018, kRangeSmoothKind = 1019,
                             kRangeLinkKind = 1021, kRangeInterpolateKind = 1022;
    // False (nothing done, no step) without a current surface or a range.
    bool HasRange() const;
    // Whether the range is a single point.
    bool RangeIsSinglePoint() const;
    // One step of `kind`, the edit on the current surface's range, the surface refilled
    // (as the field's autoFill allows). False without a range.
    bool EditRange(int32_t kind, const std::function<void(MtlPartingSurface&)>& edit);
    // ---- the range's heights typed on the page, its ends and its shape ----
    static constexpr int32_t kWholeContourKind = 1009, kSinglePointKind = 1010, kReverseKind = 1011;
    enum class Typed { Start, End, Range };
    // The typed height (internal units) on the range's start point, its end point or
    // every point of the run, linked points following; one step of the range-height kind.
    // False, nothing recorded, without a range or on an unjoined surface.
    bool SetTypedHeight(Typed which, int32_t height);
    enum class RangeStep { StartBack, StartForward, EndBack, EndForward };
    // One end of the range a point back or on along its contour. No undo step: the range
    // only says where the next edit acts. A start that moves back onto the end of a longer
    // run makes it the whole contour, one that moves on onto it the point alone. False
    // without a range or on an unjoined surface.
    bool StepRange(RangeStep step);
    enum class RangeShape { Reverse, WholeContour, SinglePoint };
    // The run reversed, made the whole contour from its start, or its start alone; one step
    // of the shape's kind. False, nothing recorded, without a range.
    bool ShapeRange(RangeShape shape);

    // Every surface's default plane made anew from its sides, the sides laid onto it; one
    // step of the fill kind. False, nothing recorded, when detached or without surfaces.
    bool FlattenAll();

    // ---- cutting and joining the current surface ----
    static constexpr int32_t kSplitKind = 1012, kJoinKind = 10121;
    // Whether the range's ends lie on two contours, one of them an outline: a split then
    // bridges the other contour into it.
    bool RangeBridges() const;
    // The current surface cut along the chord from the range's start to its end and
    // refilled, one step; the chord split's code (0 done). A refused chord records nothing.
    // The near-line records of both pieces are searched anew into `nearLine`.
    int32_t SplitAtRange(MtlNearLineTable* nearLine = nullptr);
    // The current surface joined with its neighbour across the seam at the range's start,
    // one step; false, nothing recorded, when no seam runs there.
    bool JoinAtRangeStart(MtlNearLineTable* nearLine = nullptr);

    // What finds the range's heights from the part again: the root's box and half-fields.
    MtlHeightSearch RangeHeightSearch(double distance, double angle) const;

private:
    void Refresh();
    void Snapshot(int32_t kind) const;

    M2dField* m_field = nullptr;
    int32_t m_currentNumber = 0;
    int32_t m_fillTypeIndex = 4;
    int32_t m_surfaceDisplay = -1, m_borderDisplay = -1;
};

} // namespace ToolingDesign
