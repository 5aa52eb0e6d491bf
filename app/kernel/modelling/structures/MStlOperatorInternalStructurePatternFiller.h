#pragma once
// Fills a part (the master mesh) with a pattern: a unit cell (the basic mesh) is stretched,
// snapped to its box and repeated over a grid of cells covering the part (all cells, those
// the part's surface reaches or encloses, or only those strictly inside), each cell placed
// as the variant built for its neighbourhood, so that joined cells meet edge to edge; the
// result is optionally stitched and intersected with or subtracted from the part, or only
// the cell placements are produced. The result mesh receives the pattern.
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "kernel/geometry/transforms/MMTransform.h"
#include "kernel/mesh/core/MStlHandle.h"
#include "kernel/modelling/structures/PatternCellSelection.h"
#include "kernel/repair/MOperatorCreator.h"

class MStlBase;
class MStlBaseOperatorFixerProfile;

using PatternMeshHandle = HvnMesh::StlBase::Handle::StlImpl<HvnMesh::StlBase::Handle::StlBasePolicy>;

namespace PatternFillerParamNames {
inline constexpr const wchar_t* kBasic = L"Basic mesh";
inline constexpr const wchar_t* kMaster = L"Master mesh";
inline constexpr const wchar_t* kResult = L"Resulting mesh";
inline constexpr const wchar_t* kStretchedX = L"Basic Mesh Stretched Size X";
inline constexpr const wchar_t* kStretchedY = L"Basic Mesh Stretched Size Y";
inline constexpr const wchar_t* kStretchedZ = L"Basic Mesh Stretched Size Z";
inline constexpr const wchar_t* kCellX = L"Cell Size X";
inline constexpr const wchar_t* kCellY = L"Cell Size Y";
inline constexpr const wchar_t* kCellZ = L"Cell Size Z";
inline constexpr const wchar_t* kPostBoolean = L"Post Boolean";
inline constexpr const wchar_t* kUnify = L"Peform Unify Of Unit Cells";
inline constexpr const wchar_t* kStitch = L"Peform Stitching Of Result";
inline constexpr const wchar_t* kOffsetX = L"Grid offset X";
inline constexpr const wchar_t* kOffsetY = L"Grid offset Y";
inline constexpr const wchar_t* kOffsetZ = L"Grid offset Z";
inline constexpr const wchar_t* kFillMode = L"Select cells fill mode";
inline constexpr const wchar_t* kFillModeText =
    L"Specifies one of three fill modes (all unit cells | only where master mesh present | only strictly inside "
    L"of master mesh)";
} // namespace PatternFillerParamNames

class MStlOperatorInternalStructurePatternFillerBase : public IOperator {
public:
    enum ReturnCode : int32_t {
        RC_OK = 0,
        RC_CANNOT_POST_SUBTRACT_IF_UNIT_CELL_CONTAINS_GRAPHS = 1,
        RC_CANNOT_POST_SUBTRACT_WITHOUT_UNIFYING_UNIT_CELLS = 2,
    };
    // "RC_OK" and the others; empty for another value.
    static const wchar_t* ReturnCodeText(int32_t code);

    // The grid offset that means "none given": the master's minimum is used.
    static constexpr int32_t kUnsetOffset = 619925130;

    struct MParams {
        int32_t stretched[3] = {0, 0, 0}; // 0 keeps the unit cell's extent
        int32_t cell[3] = {0, 0, 0};      // all 0: the prepared cell's extents
        int32_t postBoolean = 0;          // 0 none, 1 intersect, 2 subtract from the master, 3 placements only
        bool unify = true;
        bool stitch = true;
        int32_t fillMode = 0; // 0 all cells, 1 where the master is, 2 strictly inside (low byte)
        bool mergeElements = true;
        int32_t offset[3] = {kUnsetOffset, kUnsetOffset, kUnsetOffset};

        static const wchar_t* ParameterSetName() { return L"MStlOperatorInternalStructurePatternFiller"; }
        static void DeclareParameters(MDynamicParams<MParams>& set);
    };

    // The name of the centre surface of a variant under construction.
    static constexpr const wchar_t* kCentreSurfaceName = L"Middle Surface 1416461239469281348912389461238943689";

    int32_t m_returnCode = RC_OK;
    // One per filled cell in post-boolean mode 3: basic-mesh points to their place.
    std::vector<MMTransformMatrix> m_placements;
};

using MStlPatternFillerParams = MDynamicParams<MStlOperatorInternalStructurePatternFillerBase::MParams>;

// The profile the filler stitches its result with: the defaults with bad edges and holes
// on, normals, union and the sharp-triangle filter off, no self estimate, planar holes
// checked for planarity, new triangles unmarked, no tangent fill, grid size 0, no
// conditional union.
void SetPatternStitchProfile(MStlBaseOperatorFixerProfile& profile);

template <class Basic, class Master, class Result>
class MStlOperatorInternalStructurePatternFiller;

template <>
class MStlOperatorInternalStructurePatternFiller<PatternMeshHandle, PatternMeshHandle, PatternMeshHandle>
    : public MStlOperatorInternalStructurePatternFillerBase {
public:
    // Copies the numbers and takes the three handles (boost::bad_any_cast for another
    // type); unset grid offsets become the master's minimum.
    explicit MStlOperatorInternalStructurePatternFiller(const IDynamicParams& params);
    ~MStlOperatorInternalStructurePatternFiller() override;

    // False with code 1 or 2 for a post subtraction it cannot make, and false with code 0,
    // every mesh unchanged, for input it cannot fill: no mesh, an empty unit cell or master,
    // a pitch below 1, a unit cell flat on an axis it should stretch, a grid beyond the
    // cell map's bound, or a selection that finds no cell. False, too, when the final
    // boolean fails (the result then holds what the boolean left).
    bool Operate() override;

    const MParams& GetParams() const { return m_params; }
    const PatternGrid& GetGrid() const { return m_grid; }
    // Codes built in the last run (bit c: the variant of code c).
    uint64_t GetBuiltCodes() const { return m_builtCodes; }
    // The prepared unit cell of the last run.
    MStlBase* GetWorkingMesh() const { return m_working.get(); }

private:
    bool PrepareUnitCell();
    bool BuildGrid();
    void BuildVariant(int code, MStlBase& variant) const;
    void PlaceCells(const std::vector<std::unique_ptr<MStlBase>>& variants);
    int NeighbourCode(int64_t i, int64_t j, int64_t k) const;

    PatternMeshHandle m_basic, m_master, m_result;
    MParams m_params;
    std::unique_ptr<MStlBase> m_working;
    PatternGrid m_grid;
    PatternCellMap m_cells;
    uint64_t m_builtCodes = 0;
};

using MStlPatternFiller = MStlOperatorInternalStructurePatternFiller<PatternMeshHandle, PatternMeshHandle, PatternMeshHandle>;

// The creator registered for "MStlOperatorInternalStructurePatternFiller".
struct MStlPatternFillerCreatorTag {
    using Handle = PatternMeshHandle;
    using Operator = MStlPatternFiller;
    using Params = MStlPatternFillerParams;
    static std::array<const wchar_t*, 3> InputNames()
    {
        return {PatternFillerParamNames::kBasic, PatternFillerParamNames::kMaster, PatternFillerParamNames::kResult};
    }
};
using MStlPatternFillerCreator = MOperatorCreator3<MStlPatternFillerCreatorTag>;
