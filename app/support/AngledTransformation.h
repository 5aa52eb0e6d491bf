#pragma once
// The leaning of angled supports: between two heights a support shifts sideways and
// scales about a centre, reaching the full shift and draft at and below the lower height.
// At the reference height the transformation is the identity.

struct AngledTransformation {
    bool Active = false;
    // Not stored in files; 0 stands for "at Top" (see SetAngledTransformation).
    double ReferenceHeight = 0.0;
    double Top = 0.0;
    double Bottom = 0.0;
    double Shift[2] = {0.0, 0.0};
    double ScaleCenter[2] = {0.0, 0.0};
    // Full draft per internal unit scale, reached at and below Bottom.
    double DraftShift[2] = {0.0, 0.0};

    bool operator==(const AngledTransformation&) const = default;
};

// Where a height lies: 0 at or above Top, 2 at or below Bottom, else 1.
int AngulationZone(const AngledTransformation& t, double height);

// The shift (s) and draft (k) differences between a height and the reference height, per
// axis. `region` -1 takes the zone from the height and clamps; 1 uses the zone formula
// without clamping (also above Top and below Bottom); 0 and 2 are the zones' own values.
struct AngledOffsets {
    double shiftX = 0.0, shiftY = 0.0;
    double draftX = 0.0, draftY = 0.0;
};
AngledOffsets AngledShiftAndDraft(const AngledTransformation& t, double height, int region);

// The point (x, y) at the height with the transformation applied; unchanged when inactive.
void AngulationApply(double x, double y, double height, int region, const AngledTransformation& t, double& outX,
                     double& outY);

// The same for the support editing code: the point transformed at height h, with the zone
// from the height (-1, clamped) or the unclamped zone formula (+1).
void PointAtHeight(double x, double y, const AngledTransformation& t, double height, int region, double& outX,
                   double& outY);
