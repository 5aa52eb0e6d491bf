#pragma once
// A flat (u, v) image of some triangles of a mesh, kept in per-triangle masks so that it
// follows the mesh's edits, and the context that maps between it and the surface: a tree
// over the UV triangles, a box tree over the parameterised 3D triangles and the
// direction along which heights are measured.
#include <memory>
#include "kernel/geometry/trees/M2DTriangleTree.h"
#include "stdbase/MDataMask.h"
#include "kernel/mesh/core/MStlHandle.h"
#include "kernel/mesh/textures/PredicativeConst.h"
#include "kernel/mesh/queries/TriangleBoxTree.h"
#include "kernel/geometry/MMPoint.h"

template <class H>
struct UVTriangle {
    // u, v of corners 0, 1, 2.
    double m_uv[3][2] = {{0, 0}, {0, 0}, {0, 0}};
    typename H::Triangle* m_triangle = nullptr;
};

template <class H>
class UVParameterization {
public:
    using Triangle = typename H::Triangle;
    using Element = UVTriangle<H>;

    // Nothing parameterised yet; both masks registered with the mesh.
    explicit UVParameterization(const H& mesh)
        : m_mesh(mesh), m_parameterised(mesh.GetMaskOwner(), false), m_uv_mask(mesh.GetMaskOwner(), Element())
    {
    }
    UVParameterization(const UVParameterization&) = delete;
    UVParameterization& operator=(const UVParameterization&) = delete;

    bool IsParameterised(const Triangle& t) const { return m_parameterised.GetInfo(t); }
    // Flags the triangle and stores the (u, v) of its corners.
    void SetTriangleUV(Triangle* t, const double uv[3][2])
    {
        Element e;
        for (int i = 0; i < 3; ++i) {
            e.m_uv[i][0] = uv[i][0];
            e.m_uv[i][1] = uv[i][1];
        }
        e.m_triangle = t;
        m_uv_mask.SetInfo(*t, e);
        m_parameterised.SetInfo(*t, true);
    }

    H m_mesh;
    MDataMask<Triangle, bool> m_parameterised;
    // Declared last: unregistered first.
    MDataMask<Triangle, Element> m_uv_mask;
};

template <class H>
class UVParameterizationPredicate : public HvnMesh::Generic::Handle::PredicateBase<H> {
public:
    explicit UVParameterizationPredicate(const UVParameterization<H>* parameterisation)
        : m_parameterisation(parameterisation)
    {
    }
    bool operator()(const typename H::Triangle* t) const { return m_parameterisation->IsParameterised(*t); }
    const UVParameterization<H>* GetParameterization() const { return m_parameterisation; }

private:
    const UVParameterization<H>* m_parameterisation;
};

class IDirection {
public:
    virtual ~IDirection() = default;
    // The direction at the point of the triangle with barycentric weights w0, w1, w2.
    virtual MMPoint3d<double> GetDirection(const MStlTriangle& triangle, const double weights[3]) const = 0;
};

// Interpolates the area-weighted vertex normals; the result is not normalised.
class NormalDirection : public IDirection {
public:
    MMPoint3d<double> GetDirection(const MStlTriangle& triangle, const double weights[3]) const override;
    // Unit sum of (area x unit normal) over the point's triangles; zero for a point without
    // triangles or whose sum vanishes.
    static MMPoint3d<double> VertexNormal(const MStlPoint& point);
};

template <class H>
class UVMappingContext {
public:
    using View = HvnMesh::Generic::Handle::PredicativeConst<H, UVParameterizationPredicate<H>>;
    using Tree = MeshQueries::M2DTriangleTree<UVTriangle<H>>;

    struct Surface {
        std::unique_ptr<View> m_view;
        // Nodes with more triangles are split.
        unsigned m_leaf_size = 10;
        bool m_precompute_boxes = true;
        std::unique_ptr<TriangleBoxTree> m_tree;
    };

    UVMappingContext() = default;
    UVMappingContext(const UVMappingContext&) = delete;
    UVMappingContext& operator=(const UVMappingContext&) = delete;
    ~UVMappingContext()
    {
        m_uv_tree.Clear();
        m_direction.reset();
        m_surface.m_tree.reset();
        m_surface.m_view.reset();
    }

    void SetDirection(std::unique_ptr<IDirection> direction) { m_direction = std::move(direction); }

    // Builds both trees over the triangles flagged now; later flag changes need another
    // set-up. The parameterisation must outlive the context.
    void SetUp(const UVParameterization<H>& parameterisation)
    {
        m_parameterisation = &parameterisation;
        m_mesh = parameterisation.m_mesh;
        m_uv_tree.Clear();
        for (auto it = m_mesh.TrianglesBegin(), end = m_mesh.TrianglesEnd(); it != end; ++it) {
            typename H::Triangle* t = *it;
            if (!parameterisation.m_parameterised.GetInfo(*t))
                continue;
            UVTriangle<H> e = parameterisation.m_uv_mask.GetInfo(*t);
            // The copy names the triangle it was taken from, whatever the mask held.
            e.m_triangle = t;
            m_uv_tree.Append(e);
        }
        m_uv_tree.Build();
        auto view = std::make_unique<View>(m_mesh, UVParameterizationPredicate<H>(&parameterisation));
        m_surface.m_tree.reset();
        m_surface.m_view = std::move(view);
        m_surface.m_tree = std::make_unique<TriangleBoxTree>(m_surface.m_view->TrianglesBegin(),
                                                             m_surface.m_view->TrianglesEnd(), true,
                                                             m_surface.m_precompute_boxes, m_surface.m_leaf_size);
    }

    const UVParameterization<H>* GetParameterization() const { return m_parameterisation; }
    const Tree& GetUVTree() const { return m_uv_tree; }
    const IDirection* GetDirection() const { return m_direction.get(); }
    const Surface& GetSurface() const { return m_surface; }

    H m_mesh;
    const UVParameterization<H>* m_parameterisation = nullptr;
    Tree m_uv_tree;
    std::unique_ptr<IDirection> m_direction;
    Surface m_surface;
};

using StlUVTriangle = UVTriangle<HvnMesh::StlBase::Handle::StlConstHandle>;
using StlUVParameterization = UVParameterization<HvnMesh::StlBase::Handle::StlConstHandle>;
using StlUVMappingContext = UVMappingContext<HvnMesh::StlBase::Handle::StlConstHandle>;

class MStlTexture;

// For every triangle carrying the texture: its flag set and its three (u, v) pairs as
// MStlTexture::GetTriangleUV gives them (`raw` passed on). Null when the texture has no
// mesh; standard storage only (else nothing is flagged).
std::shared_ptr<StlUVParameterization> BuildUVMask(MStlTexture& texture, bool raw);

// A parameterisation of the mesh with nothing flagged.
std::shared_ptr<StlUVParameterization> MakeUVParameterisation(MStlBase& mesh);
