#pragma once
// Plane predicates and element helpers of the 2D field. Two families: floating-point
// measures on positions (turns, distances), and exact predicates on integral field points
// that decide the topology (direction order, crossings, point location). Exact products
// of 64-bit values are taken in 128 bits, so large parts cannot overflow them.
#include <cstdint>
#include <memory>
#include <vector>
#include "kernel/field2d/M2dField.h"

struct M2dXY {
    double x = 0;
    double y = 0;
};

struct M2dDirection {
    int64_t dx = 0;
    int64_t dy = 0;
};

// ---- floating-point measures ----

// The turn at p on the way a -> p -> b, 0..4: 2 straight on, less to the right (down to 0
// for going straight back), more to the left; 0 when either leg has no length.
// Collinear legs give exactly 2 or 0.
double PseudoAngle(const M2dXY& p, const M2dXY& a, const M2dXY& b);
// The same turn from its legs u = p - a and v = b - p and their lengths (std::hypot), for
// a caller that turns many ways off one leg and would otherwise measure it each time.
double PseudoAngleOfLegs(double ux, double uy, double lu, double vx, double vy, double lv);
// The distance of p from the line through a and b; 0 when a and b coincide.
double PointLineDistance(const M2dFieldPointValue& a, const M2dFieldPointValue& b, const M2dFieldPointValue& p);

// ---- exact predicates on integral points ----

// Strictly before in the counter-clockwise order that starts straight down (0, -1).
bool DirectionBefore(const M2dDirection& d1, const M2dDirection& d2);
// The triangles of P leave no angular gap of 180 degrees or more around it; false for a
// point without triangles. Reads the points' integral coordinates.
bool StarIsComplete(const M2dField& field, uint32_t point);
// The exact point a + (b - a) * numerator / denominator on the edge from a to b, reduced
// by the greatest common divisor; a value that does not fit 64 bits becomes a double
// point (w = 0). Integral ends are expected; denominator > 0.
M2dFieldPointValue EdgePositionPoint(const M2dFieldPointValue& a, const M2dFieldPointValue& b, int64_t numerator,
                                     int64_t denominator);
// The same on a field edge (from its first to its second end).
M2dFieldPointValue EdgePositionPoint(const M2dField& field, uint32_t edge, int64_t numerator, int64_t denominator);

// ---- exact predicates on integral and rational points ----
// Coordinates brought to common denominators in 128 bits, products compared in 256. Never
// true for a double point (w = 0) or one whose numerators reach 2^62.

// Point p lies strictly inside the segment from a to b (not at an end, not beyond one).
bool LiesStrictlyInsideSegment(M2dFieldPointValue a, M2dFieldPointValue b, M2dFieldPointValue p);
// The three points lie on one line (two or three of them may coincide).
bool LieExactlyOnOneLine(M2dFieldPointValue a, M2dFieldPointValue b, M2dFieldPointValue c);
// The side of p from the line through a and b: 1 left, -1 right, 0 on it (or where a and b
// coincide). `known` is false, and the answer 0, for a point the exact products cannot take.
int ExactSideOfLine(M2dFieldPointValue a, M2dFieldPointValue b, M2dFieldPointValue p, bool& known);
// The same side, told in extended precision where p lies clearly off the line and exactly
// near it; a double point is judged by its own doubles. 0 also where the exact products
// cannot take the points.
int SideOfLine(M2dFieldPointValue a, M2dFieldPointValue b, M2dFieldPointValue p);

// The record of a crossing test of two segments A and B of integral field points, with a
// reference segment R and a candidate slot for the turn search.
struct M2dSegmentCrossing {
    struct Segment {
        uint32_t edge = M2dField::NONE;
        uint32_t start = M2dField::NONE; // point numbers
        uint32_t end = M2dField::NONE;
        bool reversed = false;
        int sideClass = 0;
        int64_t x = 0, y = 0, dx = 0, dy = 0;
    };
    Segment A, B, R, candidate;
    bool hasCandidate = false;
    __int128 D = 0, sA = 0, sB = 0;
    // The crossing found: on `onEdge` at numerator / denominator (denominator > 0).
    uint32_t onEdge = M2dField::NONE;
    uint32_t otherEdge = M2dField::NONE;
    __int128 numerator = 0, otherNumerator = 0, denominator = 0;

    // A or B from a field edge (started at its second end when asked).
    void SetA(const M2dField& f, uint32_t edge, bool startAtSecond = false);
    void SetB(const M2dField& f, uint32_t edge, bool startAtSecond = false);
    // The same from an edge's number and ends, for a caller that holds its edges apart
    // from the field's list.
    void SetA(const M2dField& f, uint32_t edge, uint32_t first, uint32_t second);
    void SetB(const M2dField& f, uint32_t edge, uint32_t first, uint32_t second);
    void SetReference(const M2dField& f, uint32_t edge, bool startAtSecond);
    // Keeps the edge that turns furthest to the right of R (class 1 right, 2 straight
    // on, 3 left, 4 back), of equal classes the one whose end lies further right.
    void OfferCandidate(const M2dField& f, uint32_t edge, bool startAtSecond);
    // A and B cross, ends included; false when they share an end point or are parallel.
    bool EdgesCross();
    // B crosses the inside of A (its ends excluded, B's included); the crossing on A.
    bool CrossesInside();
};

// The class of the turn between two field edges (from first to second end), in doubles.
int TurnClass(const M2dField& f, uint32_t firstEdge, uint32_t secondEdge);

// An exact point given as a position on a field edge, against a triangle: 0 outside, 8,
// 16 or 32 on edge 0, 1 or 2, 64 strictly inside.
int ClassifyInTriangle(const M2dField& f, uint32_t edge, int64_t numerator, int64_t denominator, uint32_t triangle);
// The same on the segment from point `first` to point `second`.
int ClassifyInTriangle(const M2dField& f, uint32_t first, uint32_t second, int64_t numerator, int64_t denominator,
                       uint32_t triangle);
// The same point against each side's line: -1 on the triangle's side of it, 0 on it, 1
// beyond it (clockwise triangles).
void SidesOfEdgePosition(const M2dField& f, uint32_t edge, int64_t numerator, int64_t denominator, uint32_t triangle,
                         int sides[3]);

// ---- element helpers ----

// The first triangle of r whose corners read p then q after r; NONE otherwise.
uint32_t FindTriangleAt(const M2dField& f, uint32_t r, uint32_t p, uint32_t q);
// The first corner that is neither p nor q; NONE otherwise.
uint32_t ThirdCorner(const M2dFieldTriangle& t, uint32_t p, uint32_t q);
// How many triangles of p have q right after p; the last of them and its corner after q.
uint32_t TrianglesAfter(const M2dField& f, uint32_t p, uint32_t q, uint32_t* lastTriangle = nullptr,
                        uint32_t* cornerAfterQ = nullptr);
// 1, 2 or 4 at corner 0, 1 or 2 (by number); 0 outside; 8, 16, 32 on side 0, 1, 2;
// 64 inside; 1, 2, 4 also where two sides' lines meet. Integral points.
int LocatePointInTriangle(const M2dField& f, uint32_t point, uint32_t triangle);
// 1 when (y1 - y0)(x2 - x0) - (x1 - x0)(y2 - y0) < 0, 2 when it is 0, else 0.
int TriangleOrientation(const M2dField& f, uint32_t triangle);
double TriangleSignedArea(const M2dField& f, uint32_t triangle);
// The signed volume between record k and Z = 0; 0 for no such record or a surface's.
double ZRecordVolume(const M2dField& f, uint32_t triangle, uint32_t k);
// The plane a x + b y + c z = d of record k; false for a vertical record (c = 0).
bool ZRecordPlane(const M2dField& f, uint32_t triangle, uint32_t k, double plane[4]);
// Every triangle of the source into the target (its corners looked up there by value,
// which must exist; degenerate ones skipped), each record raised by zOffset.
void CopyTrianglesFrom(M2dField& target, const M2dField& source, int32_t zOffset, bool clearFirst);

// ---- the edge-intersection pool ----

struct M2dFieldEdgeIntersection {
    uint32_t edge = M2dField::NONE;
    int64_t numerator = 0;
    int64_t denominator = 0;
    uint8_t status = 0;
    std::vector<uint32_t> items;
};

// Records are made 100 at a time and reused; single-threaded like the fields that use it.
class MtlEdgeIntersectionBuffer {
public:
    static MtlEdgeIntersectionBuffer& Instance();
    M2dFieldEdgeIntersection* Acquire();
    void Release(M2dFieldEdgeIntersection* r);
    // Deletes every free record.
    void FreeAll();
    size_t FreeCount() const { return m_free.size(); }
    size_t MadeCount() const { return m_made; }

private:
    std::vector<std::unique_ptr<M2dFieldEdgeIntersection>> m_free;
    size_t m_made = 0;
};
