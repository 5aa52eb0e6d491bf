#pragma once
// Places axis-aligned boxes (the bounding boxes of parts) on a build platform without
// overlap: a spacing between boxes, a margin to the platform edge, optional turns by 90°
// about Z and optional stacking. A depth-first branch and bound over candidate positions
// runs in windows of a few boxes; each window's best solution is kept before the next
// window starts, so earlier boxes never move again.
//
// The search is exponential in the window. `nodeBudget` bounds the positions tried per
// window (the window then keeps the best it found), `cancel` ends the run at once with the
// best solution so far; neither changes the result of a search that stays under the budget.
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

// One box to place, or a fixed one (already placed part, obstacle).
class MNestBox {
public:
    virtual ~MNestBox() = default;

    int32_t sizeX = 0, sizeY = 0, sizeZ = 0;
    // Minimum corner: a fixed box's position, for the others the position before nesting.
    int32_t x = 0, y = 0, z = 0;
    int32_t priority = 0; // higher first
    bool fixed = false;
    int32_t reserved = INT32_MIN; // free for the owner
    int32_t order = 0;            // index in the placing order, set by Nest
};

// The order of the nester's box list, for its sorted insertion: -1 when `box` goes before
// `listed`, +1 after it; never 0, so every box is listed and a full tie goes after the boxes
// already there. Higher priority first, then fixed boxes, then the larger footprint.
template <class T>
struct SLIST_ELEMENT;
int CompareNestBoxes(MNestBox* const* box, const SLIST_ELEMENT<MNestBox*>* listed);

// Where one box went; sizes are after a possible turn.
struct MNestPlacement {
    int32_t x = 0, y = 0, z = 0;
    int32_t sizeX = 0, sizeY = 0, sizeZ = 0;
    bool rotated = false;
    bool fixed = false;
    bool placed = false;
};

// A (partial) solution: one record per box in placing order, and the box around the
// placed ones.
struct MNestSolution {
    int32_t count = 0; // boxes placed
    int32_t last = -1; // index of the box placed last
    int32_t minX = INT32_MAX, maxX = INT32_MIN;
    int32_t minY = INT32_MAX, maxY = INT32_MIN;
    int32_t minZ = INT32_MAX, maxZ = INT32_MIN;
    // Sums of the placed boxes' positions; 64-bit, since many boxes far out add past 2^31.
    int64_t sumX = 0, sumY = 0, sumZ = 0;
    std::vector<MNestPlacement> records;

    int64_t Height() const { return count ? int64_t(maxZ) - minZ : 0; }
    int64_t FootprintArea() const { return count ? (int64_t(maxX) - minX) * (int64_t(maxY) - minY) : 0; }
};

// One candidate position: box `box` placed by `kind` against the placed box `reference`.
struct MNestCandidate {
    int32_t box = 0;
    int32_t reference = -1;
    int32_t kind = 0; // 0: no more candidates
    bool rotated = false;
};

class MNesterBoundingBox {
public:
    enum Shape : int32_t { Rectangle = 0, Circle = 1 };
    enum ZAlign : int32_t { AlignBase = 0, AlignCentred = 1, AlignTops = 2, AlignOwn = 3 };

    MNesterBoundingBox();
    virtual ~MNesterBoundingBox();
    MNesterBoundingBox(const MNesterBoundingBox&) = delete;
    MNesterBoundingBox& operator=(const MNesterBoundingBox&) = delete;

    // A new box with sizes and position 0; subclasses return their own box type.
    virtual std::unique_ptr<MNestBox> CreateBox();
    // A fixed box that moves placed boxes aside; the number of obstacles.
    int32_t AddObstacle(int32_t sizeX, int32_t sizeY, int32_t sizeZ, int32_t x, int32_t y, int32_t z);

    // Platform set-up, before Nest.
    void SetRectangle(int32_t minX, int32_t minY, int32_t maxX, int32_t maxY, int32_t maxZ);
    void SetCircle(int32_t centreX, int32_t centreY, int32_t radius, int32_t maxZ);

    // Runs the search afresh; the number of boxes in `boxes`. Afterwards `best.records[b->order]`
    // says for every box whether and where it was placed.
    int32_t Nest();

    // Settings (lengths in internal units).
    bool optimise = true;
    int32_t platformShape = Rectangle;
    int32_t spacingXY, spacingZ, edgeMargin, baseZ;
    bool allowStacking = false;
    bool allowRotation = false;
    int32_t windowSize = 6;
    int32_t platformMinX = 0, platformMinY = 0, platformMaxX, platformMaxY, platformMaxZ;
    int32_t platformCentreX = 0, platformCentreY = 0, platformRadius = 0;
    int32_t zAlignment = AlignBase;
    // True when a is better than b; unset: the smaller XY footprint is better.
    std::function<bool(const MNestSolution& a, const MNestSolution& b)> isBetter;
    // Positions tried per window before it keeps what it found; 0 for no bound.
    int64_t nodeBudget = 200'000;
    // Set from any thread to end the run with the best solution so far.
    const std::atomic<bool>* cancel = nullptr;
    // Told on the running thread how far the run is (0 to 1) at each window and every few
    // hundred positions, just before `cancel` is read: a caller on the window thread shows
    // its progress and hears its Cancel button here.
    std::function<void(double done)> progress;

    // The owner's boxes; owned by the nester.
    std::vector<std::unique_ptr<MNestBox>> boxes;
    std::vector<std::unique_ptr<MNestBox>> obstacles;

    // Result of the last run.
    MNestSolution best;
    std::vector<MNestBox*> sortedBoxes;
    int64_t nodesSearched = 0;   // positions tried over the run
    bool budgetReached = false;  // some window stopped at the node budget
    bool cancelled = false;

private:
    enum State { Extend = 0, Search = 1, Done = 2 };

    void Start();
    void ComputeState();
    void ExtendWindow();
    void SearchStep();
    bool WindowComplete(const MNestSolution& s) const { return s.count == windowCount; }
    bool Better(const MNestSolution& a, const MNestSolution& b) const;
    bool IsBetter(const MNestSolution& a, const MNestSolution& b) const;
    bool Place(const MNestCandidate& c, MNestSolution& s) const;
    void PlaceRecord(int32_t i, MNestSolution& s) const;
    bool Valid(const MNestSolution& s) const;
    int32_t Aligned(int32_t from, const MNestPlacement& r) const;
    void ResetCandidate(MNestCandidate& c, const MNestSolution& s) const;
    void NextCandidate(MNestCandidate& c, const MNestSolution& s) const;
    int32_t FirstFree(const MNestSolution& s, int32_t from) const;
    int32_t FirstPlaced(const MNestSolution& s, int32_t from) const;
    // Reports progress and reads `cancel`; true when the run is to end.
    bool Poll();

    int32_t tallestBox = 0;
    int32_t fixedCount = 0;
    int32_t windowCount = 0;
    int32_t extensions = 0; // windows opened in this run
    std::vector<MNestSolution> levels;
    std::vector<MNestCandidate> candidates;
    int32_t depth = -1;
    int64_t windowNodes = 0;
    int32_t windowFirst = 0; // boxes settled before the current window
    State state = Done;
};
