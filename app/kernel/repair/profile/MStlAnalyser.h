#pragma once
// The per-mesh cache of repair analysis: inverted normals, bad edges and contours, near bad
// edges, the estimated stitch distance, holes, intersecting triangles, double-surface
// triangles, noise shells and whether the mesh can take part in a boolean. Each result is
// computed on first request and kept until a triangle is added, removed, re-pointed or
// inverted, or the mesh is mirrored; point moves keep it. One analyser per mesh, through
// MStlDependency<MStlAnalyser>, deleted with the mesh.
//
// Clients attach a fix profile before asking; without one the profile-driven counts
// answer 0 and cache nothing. Queries run on the caller's thread; only the hole count is
// parallel inside.
#include <cstdint>
#include <memory>
#include <set>
#include <vector>
#include "kernel/mesh/tracking/MStlCallback.h"
#include "kernel/mesh/tracking/MStlDependency.h"
#include "stdbase/MDataMask.h"

class MStlBase;
class MStlBaseOperatorFixerProfile;
struct MStlTriangle;

class MStlAnalyser : public MStlCallback, public IStlDependency {
public:
    explicit MStlAnalyser(MStlBase* mesh);
    ~MStlAnalyser() override;

    // Events 1, 2, 3, 4 and 10 clear every validity flag; the numbers stay readable.
    void Notify(int event, void* data) override;

    // The triangles the normal fixer would turn, counted (the mask is kept for a repair).
    int32_t GetInvertedNormalsCount();
    // Fills badEdges and badContours from the mesh's properties; needs no profile.
    void UpdateBadEdgeCounts();
    // Fills nearBadEdges: the edges stitching with the profile's tolerances would close.
    void UpdateNearBadEdges();
    // A stitch distance read from the gaps of the mesh (internal units, 0 when none).
    int32_t EstimateStitchDistance();
    // Border contours that a flat fill would close.
    int32_t GetHolesCount();
    // Triangles crossing others plus degenerate ones; -1 (not kept) when the check fails.
    int32_t GetIntersectingTrianglesCount();
    // With mark the found triangles are marked in the mesh too.
    int32_t GetDoubleSurfacesCount(bool mark);
    // Small shells that are open or nearly without volume; the largest never counts. With
    // the profile's noise-mark switch the noise shells are flagged and their triangles marked.
    int32_t GetNoiseShellsCount();
    // True when nothing stops a boolean; the triangles in the way go to problemTriangles.
    bool CanBeBooleaned();
    void InvalidateDoubleSurfaces() { m_doubleSurfacesValid = false; }
    // Every result, as a change of the mesh does.
    void InvalidateAll();

    // Whether the inverted-normals decision in normalsMask is current (the normal fixer
    // reuses it), and the fixer's way to say it has just made it.
    bool IsNormalsValid() const { return m_normalsValid; }
    void SetNormalsValid(bool valid) { m_normalsValid = valid; }
    bool IsDoubleSurfacesValid() const { return m_doubleSurfacesValid; }
    // Which of the other results are held, for readers that show them without measuring.
    bool IsBorderCountsValid() const { return m_borderCountsValid; }
    bool IsNearBadEdgesValid() const { return m_nearBadEdgesValid; }
    bool IsHolesValid() const { return m_holesValid; }
    bool IsIntersectionsValid() const { return m_intersectionsValid; }
    bool IsNoiseShellsValid() const { return m_noiseShellsValid; }

    MStlBase* GetAnalysedMesh() const { return m_mesh; }
    MDataMaskBits<MStlTriangle>& GetNormalsMask() { return *m_normalsMask; }
    MDataMaskBits<MStlTriangle>& GetDoubleSurfacesMask() { return *m_doubleSurfacesMask; }

    // Set by every client before it asks; not owned.
    const MStlBaseOperatorFixerProfile* profile = nullptr;

    int32_t invertedNormals = 0;
    int32_t badEdges = 0;
    int32_t badContours = 0;
    int32_t nearBadEdges = 0;
    int32_t estimatedStitchDistance = 0;
    int32_t holes = 0;
    int32_t intersectingTriangles = -1;
    int32_t doubleSurfaceTriangles = 0;
    int32_t noiseShells = 0;
    bool canBeBooleaned = false;
    std::set<MStlTriangle*> problemTriangles;

    // What the last runs did, for checking them: the distances the stitch estimate tried,
    // how often the hole count classified each contour, the noise-shell size threshold.
    std::vector<int32_t> stitchTrials;
    std::vector<uint32_t> holeVisits;
    uint32_t noiseThreshold = 0;

private:
    MStlBase* m_mesh;
    std::unique_ptr<MDataMaskBits<MStlTriangle>> m_normalsMask;
    std::unique_ptr<MDataMaskBits<MStlTriangle>> m_doubleSurfacesMask;
    bool m_normalsValid = false;
    bool m_borderCountsValid = false;
    bool m_nearBadEdgesValid = false;
    bool m_stitchEstimateValid = false;
    bool m_holesValid = false;
    bool m_intersectionsValid = false;
    bool m_doubleSurfacesValid = false;
    bool m_canBeBooleanedValid = false;
    bool m_noiseShellsValid = false;
};

// The analyser of a mesh, made on first request.
MStlAnalyser& GetMeshAnalyser(MStlBase* mesh);
