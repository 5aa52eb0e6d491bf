#pragma once
// A result mesh whose faces cross each other once its points sit on whole units, mended by
// the exact boolean's union of the mesh with itself, and kept only where that is better.
#include <limits>
#include <boost/shared_ptr.hpp>

class IProgressDelegate;
class MStlBase;

struct MtlCrossingMendReport {
    enum Outcome {
        Sound,    // no crossing triangles: nothing was done
        Mended,   // the union's result replaced the mesh
        Kept,     // the union failed or left the mesh worse: the mesh stays as it was built
        Cancelled // the delegate cancelled: the mesh stays as it was built
    };
    Outcome outcome = Sound;
    // Crossing triangles by the exact marker and triangles with their corners on one line,
    // before and after (after: of the mesh kept).
    long crossingsBefore = 0, crossingsAfter = 0;
    // Sides without as many triangles running the other way as their own, and sides with
    // more than one triangle each way (solids or sheets touching along them).
    long openBefore = 0, openAfter = 0, sharedBefore = 0, sharedAfter = 0;
    double volumeBefore = 0, volumeAfter = 0;
    // Points round which the triangles make more than one fan (parts touching at a point).
    long pinchedBefore = 0, pinchedAfter = 0;
    // A union gave up at the bound of its rounding's mending, leaving its input.
    bool roundingStopped = false;
};

// The mesh asked exactly for crossing triangles; where it has any, the union of the mesh
// with itself (the few crossings its best round leaves parted by MoveCrossingCorners where
// that leaves fewer; where the union gives up or leaves faults, the built mesh's corners
// moved so first and the unions run again from there) replaces it unless that leaves more
// crossings, more open sides, more sides or points where parts touch, a surface of the
// feature tree without triangles or a volume changed by more than slivers can hold.
MtlCrossingMendReport MendCrossingFaces(MStlBase& mesh, const boost::shared_ptr<IProgressDelegate>& progress = {});

// The corners of the triangles that still cross others (or lie on one line) moved a unit
// or two each, to where their triangles cross the fewest faces near them, fewer than where
// they stood, without turning a triangle over, taking another point's place or sweeping
// more than `mostSwept` cubic units. A mesh with more such corners than a local step
// should handle is left alone, and the work of a pass is bounded by the mesh's size. How
// many moves were made; the mesh's derived data are brought up to date after them.
int MoveCrossingCorners(MStlBase& mesh, double mostSwept = std::numeric_limits<double>::infinity());
