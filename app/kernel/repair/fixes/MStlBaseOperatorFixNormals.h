#pragma once
// Decides which triangles of a mesh face the wrong way, shell by shell and group by group,
// and unless it only analyses turns them over. The decision is collected in the analyser's
// one-bit inverted-normals mask (a set bit: turn the triangle) by steps that toggle it:
// edge-based agreement between touching shells, an optional ray-cast vote per shell or per
// group, the signed volume of each group of shells, and the signed volume of the mesh.
// A later repair on the unchanged mesh reuses the analysed mask.
#include <cstdint>
#include <map>
#include <vector>
#include "kernel/mesh/containers/MLargeArray.h"
#include "stdbase/MDataMask.h"

class MStlBase;
class MStlShellManager;
struct MStlTriangle;

// One line through a mesh: every crossed triangle with its signed position along the line
// and whether its normal points along the direction, ordered by position.
class IMeshRayCaster {
public:
    struct Hit {
        MStlTriangle* triangle;
        double position;
        bool facing;
    };
    virtual ~IMeshRayCaster() = default;
    virtual void Cast(MStlBase* mesh, const double origin[3], const double direction[3], std::vector<Hit>& hits) = 0;
};

class MStlBaseOperatorFixNormals {
public:
    enum Step : uint32_t {
        EDGE_BASED = 1,
        RAY_VOTE = 2,
        RAY_VOTE_GROUPS = 4,
        GROUP_VOLUME = 8
    };

    MStlBaseOperatorFixNormals() = default;
    MStlBaseOperatorFixNormals(const MStlBaseOperatorFixNormals&) = delete;
    MStlBaseOperatorFixNormals& operator=(const MStlBaseOperatorFixNormals&) = delete;
    virtual ~MStlBaseOperatorFixNormals() = default;

    virtual void Reset();
    void Run();

    MStlBase* mesh = nullptr;
    // The ray-cast steps need one; without it they give no votes.
    IMeshRayCaster* rayCaster = nullptr;
    uint32_t steps = EDGE_BASED;
    bool analysisOnly = false;
    // Set by a caller that has just computed every triangle's normal from its corners: the
    // run reads them (a zero normal for a zero-area triangle) instead of computing them
    // again. It holds for one mesh as it is; Reset clears it.
    bool normalsSet = false;
    // Replaced by Run with the analyser's mask of the mesh.
    MDataMaskBits<MStlTriangle>* marking = nullptr;
    std::map<uint32_t, uint32_t> shellGroups;
    uint32_t raycastSamples = 1;
    std::vector<int32_t> shellVotes;
    static constexpr double kCoincidenceDistance = 1000.0;
    static constexpr double kCoincidenceAngle = 3.14159265358979323846 / 180.0;
    static constexpr double kRayAngleMargin = 2.0 * 3.14159265358979323846 / 180.0;
    int32_t invertedCount = 0;
    // Repair: the shells, as the run found them, of which it turned triangles over.
    int32_t reorientedShellCount = 0;
    int32_t edgeDistance = 0;
    int32_t edgeDelta = 0;
    double edgeAngle = 0.0; // degrees
    int32_t edgeIterations = 1;

    // Sign-only volumes: the sum over the triangles of their prisms above z0, a marked
    // triangle counted turned over.
    // With `marked`, also the number of marked triangles when the pass reads their marks
    // (else -1).
    double MeshSignedVolume(int64_t* marked = nullptr) const;

private:
    void EdgeBasedStep();
    // Votes per shell, or per group of shells.
    void RayVote(bool byGroups);
    void GroupVolumeStep();
    void MeshVolumeStep();
    bool IsMarked(const MStlTriangle* t) const;
    void Toggle(MStlTriangle* t);
    double SignedPrism(const MStlTriangle* t, int32_t z0) const;
    void AddRayVotes(const std::vector<IMeshRayCaster::Hit>& hits, MStlShellManager* manager);
    bool AreHitsCoincident(const IMeshRayCaster::Hit& a, const IMeshRayCaster::Hit& b) const;

    // The voting unit of each shell during a vote.
    std::vector<uint32_t> m_unitOfShell;
    // The mesh's triangles in list order, taken once per run (again after a removal), with
    // their mask indices: passes that only read masks need not visit the triangles.
    MLargeArray<MStlTriangle*> m_triangles;
    MLargeArray<uint32_t> m_indices;
    bool IsMarkedAt(size_t i) const { return marking && marking->GetInfoAt(m_indices[i]) != 0; }
    void TakeTriangles();
    // Each taken triangle's signed volume above the mid height and above zero, measured
    // with its normal: the volume steps read them instead of the corners again. Empty when
    // not measured or no longer true.
    struct Volumes {
        double mid, zero;
    };
    MLargeArray<Volumes> m_volumes;
    int32_t m_volumesMid = 0;
    // Marked triangles after the mesh volume step, when it counted them; else -1.
    int64_t m_markedAfterSteps = -1;
    int32_t MidHeight() const;
};
