#pragma once
// A box filled with a closed tetrahedral strut lattice: nodes on a face-centred cubic point
// lattice and on the centroids of its upward cells, each centroid joined to the four corners
// of its cell by antiprism legs that meet in small node tetrahedra. The calling thread
// generates the lattice in slabs of layers while one worker thread moves each finished slab
// into the target mesh. Lengths are internal units; vertices are truncated toward zero.
#include <array>
#include <cstdint>
#include <functional>
#include <vector>

#include <boost/shared_ptr.hpp>

#include "kernel/mesh/regions/MStlTriangleContainers.h"
#include "kernel/repair/MOperatorCreator.h"

class IProgressDelegate;
class MStlBase;

namespace TetraLatticeParamNames {
inline constexpr const wchar_t* kResult = L"Resulting mesh";
inline constexpr const wchar_t* kBoxX = L"Bounding Box X";
inline constexpr const wchar_t* kBoxY = L"Bounding Box Y";
inline constexpr const wchar_t* kBoxZ = L"Bounding Box Z";
inline constexpr const wchar_t* kLegLength = L"Leg Length";
inline constexpr const wchar_t* kLegWidth = L"Leg Width";
} // namespace TetraLatticeParamNames

// The lattice's geometry for one parameter record, and the cells a run emits. A record that
// gives no sound lattice (a cell edge not above 0, a negative or non-finite number, more
// than kMaxCells cells, or vertices beyond the mesh's 32-bit coordinates) is not valid.
class TetraLatticeLayout {
public:
    static constexpr int64_t kMaxCells = int64_t(1) << 26;
    static constexpr double kEpsilon = 1.4901161193847656e-08; // 2^-26

    TetraLatticeLayout(double boxX, double boxY, double boxZ, double legLength, double legWidth);

    bool IsValid() const { return m_valid; }
    double CellEdge() const { return m_a; }
    double LayerHeight() const { return m_hz; }
    double RowHeight() const { return m_hy; }
    double NodeSize() const { return m_m; }
    // Node layers nz (cells lie in layers 0 to nz - 1); 0 when not valid.
    int32_t LayerCount() const { return m_nz; }
    int64_t CellCount() const { return m_cells; }

    // Lattice coordinates to space.
    std::array<double, 3> Map(double u, double v, double w) const;
    // Vertex t of the node tetrahedron at lattice node n, and of the centroid tetrahedron of
    // cell c, truncated to mesh coordinates.
    std::array<int32_t, 3> NodeVertex(const std::array<int32_t, 3>& n, int t) const;
    std::array<int32_t, 3> CentroidVertex(const std::array<int32_t, 3>& c, int t) const;

    // Whether the run emits cell (i, j, k).
    bool HasCell(int64_t i, int64_t j, int64_t k) const;
    // The cells of layers [k0, k1) in emission order: layer, row, column ascending.
    void ForEachCell(int32_t k0, int32_t k1, const std::function<void(int32_t, int32_t, int32_t)>& f) const;

private:
    struct Row {
        int32_t iStart, iEnd; // cells iStart..iEnd-1
    };
    struct Layer {
        int32_t jStart = 0;
        std::vector<Row> rows;
    };
    bool Plan(double boxX, double boxY, double boxZ);

    bool m_valid = false;
    double m_a = 0, m_hz = 0, m_hy = 0, m_m = 0, m_q = 0;
    int32_t m_nz = 0;
    int64_t m_cells = 0;
    std::vector<Layer> m_layers;
};

class MStlOperatorTetraLatticeBase : public IOperator {
public:
    struct MParams {
        double boxX = 0;
        double boxY = 0;
        double boxZ = 0;
        double legLength = 0;
        double legWidth = 0;

        static const wchar_t* ParameterSetName() { return L"MStlOperatorTetraLattice"; }
        static void DeclareParameters(MDynamicParams<MParams>& set);
    };

    // Progress "TetraShellProgress", with "TetraShellAssemble" nested in it; empty: none.
    void SetProgressDelegate(boost::shared_ptr<IProgressDelegate> delegate) { m_delegate = std::move(delegate); }

protected:
    boost::shared_ptr<IProgressDelegate> m_delegate;
};

using MStlTetraLatticeParams = MDynamicParams<MStlOperatorTetraLatticeBase::MParams>;

template <class C>
class MStlOperatorTetraLattice;

template <>
class MStlOperatorTetraLattice<MStlBaseContainer> : public MStlOperatorTetraLatticeBase {
public:
    // Copies the numbers; "Resulting mesh" must hold an MStlBaseContainer (else
    // boost::bad_any_cast).
    explicit MStlOperatorTetraLattice(const IDynamicParams& params);

    // Appends the lattice to the target mesh. False, with nothing appended, when the
    // parameters give no sound lattice or the container holds no mesh. Memory exhaustion
    // propagates as an exception, after the worker has stopped.
    bool Operate() override;

    const MParams& GetParams() const { return m_params; }
    const TetraLatticeLayout& GetLayout() const { return m_layout; }

private:
    MStlBaseContainer m_target;
    MParams m_params;
    TetraLatticeLayout m_layout;
};

// The creator registered for "MStlOperatorTetraLattice": the whole-mesh container only.
struct MStlTetraLatticeCreatorTag {
    template <class C>
    using Operator = MStlOperatorTetraLattice<C>;
    using Containers = MContainerTypes<MStlBaseContainer>;
    using Params = MStlTetraLatticeParams;
    static const wchar_t* InputName() { return TetraLatticeParamNames::kResult; }
};
using MStlTetraLatticeCreator = MOperatorCreator1<MStlTetraLatticeCreatorTag>;
