#pragma once
// Numbered triangle groups over the feature trees of meshes, for the repair, analysis and
// boolean operators: a set that remembers the grouped meshes, the highest group number and
// the features the groups stand on; and a cursor over every feature curve of a mesh.
#include <cstdint>
#include <set>
#include <unordered_map>

class MStlBase;
class MStlFeature;
class MStlFeatureItemCurve;
class MStlFeatureItemCurveSet;
class MStlSurface;

namespace Corvan {

struct FeatureGroupSet {
    std::set<MStlBase*> meshes;
    // The highest group number given so far (signed 8-bit, as the triangles keep it).
    int8_t highestGroup = 0;
    // No feature in here lies below another one of the same mesh.
    std::set<MStlFeature*> features;
    // Each grouped surface's group feature.
    std::unordered_map<const MStlSurface*, MStlFeature*> groupFeatures;
};

// The group number a triangle carries, and its flag bits (bit 0 and 1 the caller's flags).
constexpr int kTriangleGroupByte = 2;
constexpr int kTriangleFlagByte = 1;

// The mesh's root feature: the parent chain of every feature of the mesh ends there.
MStlFeature* GetRootFeature(MStlBase& mesh);

// Adds the mesh; the first time, every triangle's group number becomes 0.
void RegisterFeatureGroupMesh(FeatureGroupSet& set, MStlBase& mesh);
// Every triangle of the mesh into group `group` (-1: the next number above the highest)
// with flags A and B. Numbers beyond 127, or below -1, do not fit the triangles' byte: the
// call is refused (false) and nothing changes; so is -1 once 127 is taken.
bool AssignMeshToFeatureGroup(FeatureGroupSet& set, MStlBase& mesh, bool flagA, bool flagB, int group);
// The triangles of one surface into group `group` (0..127) with flags A and B; refused as
// above.
bool AssignTrianglesToFeatureGroup(FeatureGroupSet& set, MStlSurface& surface, int group, bool flagA, bool flagB);
// Keeps the set's features free of features nested in one another, taking `feature` in
// unless one of its ancestors is there; every surface at or below it gets it as group feature.
void NormaliseFeatureGroupSet(FeatureGroupSet& set, MStlFeature& feature);
// The surface's group feature; null when it was never grouped.
MStlFeature* GetGroupFeature(const FeatureGroupSet& set, const MStlSurface* surface);

// A walk over every feature curve of a mesh: the contours of each non-empty curve set in
// their linked order, then the single curves of the curve list.
struct FeatureCurveCursor {
    MStlBase* mesh = nullptr;
    MStlFeatureItemCurve* current = nullptr; // none at the end
    int32_t groupIndex = -1;                 // within the current curve set or curve list
    int32_t curveSetIndex = -1;              // -1 once the curve sets are done
};

void BeginFeatureCurves(MStlBase& mesh, FeatureCurveCursor& cursor);
void NextFeatureCurve(FeatureCurveCursor& cursor);
// From the cursor's curve-set index on, the first curve set with contours; its index is
// stored in the cursor. Null when there is none.
MStlFeatureItemCurveSet* FindNextCurveSet(MStlFeature& container, FeatureCurveCursor& cursor);
// The next curve of the current group; false (and the cursor unchanged) at its end.
bool AdvanceWithinCurveGroup(FeatureCurveCursor& cursor);

} // namespace Corvan
