#pragma once
// What an item's mesh looks like in the six section planes of its data set: per section the
// cut contours, the loose triangle segments and the triangulated cut faces, and over all
// sections the points where one section's contours cross another section's plane. All of
// it is computed on the first request after the mesh, the placement or the sections change.
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "kernel/mesh/containers/M3dBorder.h"
#include "kernel/mesh/tracking/MChangeTracker.h"
#include "kernel/mesh/queries/MNewSlicer.h"
#include "kernel/geometry/MMPoint.h"
#include "kernel/geometry/transforms/MMTransform.h"

class MStlBase;

namespace CorvanCore {

class DataSet;
class SectionData;

// The item's slice contour layer, in internal units; handed to the slice preview.
using MStlSlicedLayerPoint = M3dBorderPoint<int32_t, int32_t>;
using MStlSlicedLayerContour = M3dBorderContour<int32_t, int32_t, MStlSlicedLayerPoint>;
class MStlSlicedLayer : public M3dBorder<int32_t, int32_t, MStlSlicedLayerContour> {};

class MStlSectionInfo {
public:
    static constexpr int SECTIONS = 6;

    struct Segment {
        float first[3];
        float second[3];
    };
    // Three corners per triangle.
    using FaceList = std::vector<MMPoint3d<double>>;

    // The section data may be null: the item then has no planes to be cut with.
    explicit MStlSectionInfo(MStlBase* mesh = nullptr, SectionData* sections = nullptr);
    MStlSectionInfo(const MStlSectionInfo&) = delete;
    MStlSectionInfo& operator=(const MStlSectionInfo&) = delete;
    virtual ~MStlSectionInfo();

    virtual MStlBase* GetStl() const = 0;
    virtual MMTransformMatrix GetTransformation() const = 0;

    // Rebinds the change watch to the mesh (null: unbinds it).
    void SetStl(MStlBase* mesh);
    void SetSectionData(SectionData* sections) { m_sectionData = sections; }
    SectionData* GetSectionData() const { return m_sectionData; }

    // With `update`, a stale section is cut again first (contours, crossings, segments,
    // faces, in that order).
    MSliceContourSet& GetSectionContours(int section, bool update);
    const FaceList& GetSectionFaces(int section);
    const std::vector<Segment>& GetSectionSegments(int section) const { return m_segments[Index(section)]; }
    const std::vector<MMPoint3d<double>>& GetCrossingPoints() const { return m_crossings; }
    // The active section's contours in user units, placed in the scene: the points of each
    // contour (a closed one repeats its first point) and the point count of each contour.
    bool GetActiveSectionPoints(std::vector<MMPoint3d<float>>& points, std::vector<uint32_t>& counts);
    void ClearContourMarks();

    void InvalidateCrossings() { m_crossingsValid = false; }
    void InvalidateAllSections();
    // Only that section's results; an index outside 0..5 changes nothing.
    void InvalidateSection(int section);
    // The section's switch in the data set's section definitions (false without them).
    bool IsSectionActive(int section) const;

    bool IsSectionCurrent(int section);
    // The section's plane a x + b y + c z + d = 0, unit normal, in the mesh's coordinates;
    // a longer stored normal is written back as a unit vector.
    void GetSectionPlane(int section, double plane[4]);
    void ComputeSectionContours(int section);
    void ComputeSectionSegments(int section);
    void ComputeSectionCrossings();
    void ComputeSectionFaces(int section);

    MStlSlicedLayer& GetSlicedLayer() { return m_slicedLayer; }

private:
    static int Index(int section) { return section < 0 ? 0 : section >= SECTIONS ? SECTIONS - 1 : section; }
    void Recompute(int section);

    std::array<std::unique_ptr<MNewSlicer>, SECTIONS> m_slicers;
    MCacheSlot m_changeSlot;
    MStlBase* m_boundMesh = nullptr;
    bool m_contoursValid[SECTIONS] = {};
    bool m_crossingsValid = false;
    std::vector<Segment> m_segments[SECTIONS];
    SectionData* m_sectionData;
    std::vector<MMPoint3d<double>> m_crossings;
    FaceList m_faces[SECTIONS];
    bool m_facesValid[SECTIONS] = {};
    MStlSlicedLayer m_slicedLayer;
    MMTransformMatrix m_cachedPlacement;
};

// Drops every contour of fewer than three points.
void RemoveShortContours(MSliceContourSet& contours);
// In every contour of more than one point, a point cut from the same source as its
// predecessor goes (a run shrinks to its first point, the contour keeps its first point and
// no contour falls below one point).
void RemoveRepeatedContourPoints(MSliceContourSet& contours);

// The sliceable items of a data set; a part with sub-parts stands for its sub-parts,
// depth first.
void CollectSliceableSectionInfos(DataSet& set, std::vector<MStlSectionInfo*>& out);
void InvalidateSectionCrossingsOfDataSet(DataSet& set);
void ResetSectionsOfDataSet(DataSet& set);
void InvalidateAllSectionsOfDataSet(DataSet& set);
void InvalidateSectionOfDataSet(int section, DataSet& set);
// Moves every axis-normal section to the parts' centre and makes the last of them active.
void CentreSectionsOnParts(DataSet& set);

} // namespace CorvanCore
