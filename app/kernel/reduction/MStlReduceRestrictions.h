#pragma once
// The restrictions that protect special edges from the triangle reduction: a check tells
// whether the edge P-Q is special (non-manifold, open, sharp, a surface, colour or texture
// border), and a function then adds constraint planes to P's quadric or freezes P. The
// classes differ per container only in which triangles count as inside. They hold no
// mutable state and only read the mesh.
#include <cmath>
#include <vector>
#include "kernel/geometry/VectorMath.h"
#include "kernel/mesh/core/MStlTriangleHelpers.h"
#include "kernel/mesh/features/MStlTriangleColors.h"
#include "kernel/mesh/textures/MStlTexture.h"
#include "kernel/mesh/textures/MStlTextureFactory.h"
#include "kernel/reduction/MStlBaseOperatorReduceEx.h"

namespace reduce_detail {

using Quadric = MStlBaseOperatorReduceExBase::Quadric;

inline MMPoint3d<double> NormalOf(const MStlTriangle* t)
{
    return {double(t->normal[0]), double(t->normal[1]), double(t->normal[2])};
}

inline MMPoint3d<double> PositionOf(const MStlPoint* p)
{
    return {double(p->x), double(p->y), double(p->z)};
}

// The plane through P with `normal`.
inline void AddPlaneAt(Quadric& quadric, const MStlPoint* p, const MMPoint3d<double>& normal)
{
    const double point[3] = {double(p->x), double(p->y), double(p->z)};
    const double n[3] = {normal.x, normal.y, normal.z};
    quadric.AddPlane(point, n);
}

// The plane that holds the edge (direction d = P - Q) and stands upright on a face with
// normal n: normal n x d, normalised where it is long enough.
inline void AddConstraintPlane(Quadric& quadric, const MStlPoint* p, const MStlTriangle* face,
                               const MMPoint3d<double>& d)
{
    MMPoint3d<double> m = Cross(NormalOf(face), d);
    NormalizeVector(m);
    AddPlaneAt(quadric, p, m);
}

inline MMPoint3d<double> EdgeDirection(const MStlPoint* p, const MStlPoint* q)
{
    return {double(p->x) - q->x, double(p->y) - q->y, double(p->z) - q->z};
}

// The mesh of a container key.
inline MStlBase* KeyMesh(MStlBase* key) { return key; }
inline MStlBase* KeyMesh(MStlSurface* key) { return key ? key->GetMesh() : nullptr; }
inline MStlBase* KeyMesh(MStlFeature* key) { return key ? key->GetMesh() : nullptr; }

} // namespace reduce_detail

// Exactly one triangle on each side, both inside the container.
template <class C>
bool ReduceEdgeIsOneOne(const MStlReduceEdge& e, typename MStlReduceContainer<C>::Key key)
{
    return e.SideA().size() == 1 && e.SideB().size() == 1 && MStlReduceContainer<C>::Holds(key, e.SideA()[0].triangle) &&
           MStlReduceContainer<C>::Holds(key, e.SideB()[0].triangle);
}

// More than one triangle on a side.
template <class C>
struct MStlBaseOperatorReduceExNonManifoldCheck : MStlBaseOperatorReduceEx<C>::IBorderRestrictionCheck {
    bool IsRestricted(const MStlPoint*, const MStlPoint*, const MStlReduceEdge& e,
                      typename MStlReduceContainer<C>::Key) const override
    {
        return e.SideA().size() > 1 || e.SideB().size() > 1;
    }
};

// Exactly one triangle of the container on the edge: an open edge, or the container's edge.
template <class C>
struct MStlBaseOperatorReduceExBadEdgeCheck : MStlBaseOperatorReduceEx<C>::IBorderRestrictionCheck {
    bool IsRestricted(const MStlPoint*, const MStlPoint*, const MStlReduceEdge& e,
                      typename MStlReduceContainer<C>::Key key) const override
    {
        auto count = [key](const std::vector<MStlEdgeRecord>& side) -> size_t {
            if (side.size() == 1)
                return MStlReduceContainer<C>::Holds(key, side[0].triangle) ? 1 : 0;
            return side.size();
        };
        return count(e.SideA()) + count(e.SideB()) == 1;
    }
};

// Two faces whose normals meet at the threshold angle or more.
template <class C>
struct MStlBaseOperatorReduceExSharpEdgeCheck : MStlBaseOperatorReduceEx<C>::IBorderRestrictionCheck {
    explicit MStlBaseOperatorReduceExSharpEdgeCheck(double cosine) : m_cosine(cosine) {}
    bool IsRestricted(const MStlPoint*, const MStlPoint*, const MStlReduceEdge& e,
                      typename MStlReduceContainer<C>::Key key) const override
    {
        if (!ReduceEdgeIsOneOne<C>(e, key))
            return false;
        // A NaN product compares false: no sharp edge.
        return DotProduct(reduce_detail::NormalOf(e.SideA()[0].triangle), reduce_detail::NormalOf(e.SideB()[0].triangle)) <=
               m_cosine;
    }
    double m_cosine;
};

// Two faces of different surfaces (a list without a surface is one value of its own).
template <class C>
struct MStlBaseOperatorReduceExBorderCheck : MStlBaseOperatorReduceEx<C>::IBorderRestrictionCheck {
    bool IsRestricted(const MStlPoint*, const MStlPoint*, const MStlReduceEdge& e,
                      typename MStlReduceContainer<C>::Key key) const override
    {
        return ReduceEdgeIsOneOne<C>(e, key) &&
               SurfaceOfTriangle(e.SideA()[0].triangle) != SurfaceOfTriangle(e.SideB()[0].triangle);
    }
};

// Two faces of different colours (two without colour are alike).
template <class C>
struct MStlBaseOperatorReduceExColorCheck : MStlBaseOperatorReduceEx<C>::IBorderRestrictionCheck {
    bool IsRestricted(const MStlPoint*, const MStlPoint*, const MStlReduceEdge& e,
                      typename MStlReduceContainer<C>::Key key) const override
    {
        return ReduceEdgeIsOneOne<C>(e, key) &&
               !ColorsEqual(*e.SideA()[0].triangle->GetColor(), *e.SideB()[0].triangle->GetColor());
    }
};

// Two faces that carry different textures, or the same texture with different coordinates
// at P or at Q. Only a mesh with a texture store has texture seams.
template <class C>
struct MStlBaseOperatorReduceExTextureCheck : MStlBaseOperatorReduceEx<C>::IBorderRestrictionCheck {
    bool IsRestricted(const MStlPoint* p, const MStlPoint*, const MStlReduceEdge& e,
                      typename MStlReduceContainer<C>::Key key) const override
    {
        MStlBase* mesh = reduce_detail::KeyMesh(key);
        if (!mesh || !mesh->FindTextureFactory() || !ReduceEdgeIsOneOne<C>(e, key))
            return false;
        const MStlTriangle* ta = e.SideA()[0].triangle;
        const MStlTriangle* tb = e.SideB()[0].triangle;
        std::vector<MStlTexture*> textures;
        MStlTextureFactory::GetTexturesOfTriangle(textures, ta);
        if (textures.size() != MStlTextureFactory::CountTexturesOfTriangle(tb))
            return true;
        const int i = ta->CornerOf(p), j = tb->CornerOf(p);
        if (i < 0 || j < 0)
            return true;
        for (MStlTexture* texture : textures) {
            float a[6], b[6];
            if (!texture->IsAppliedTo(tb) || !texture->GetTriangleUV(a, ta, true) || !texture->GetTriangleUV(b, tb, true))
                return true;
            // At P, then at Q: the corner after P in A and the corner before P in B.
            const int cornersA[2] = {i, (i + 1) % 3}, cornersB[2] = {j, (j + 2) % 3};
            for (int k = 0; k < 2; ++k)
                if (std::fabs(double(a[cornersA[k]]) - b[cornersB[k]]) > geo::kEpsilon ||
                    std::fabs(double(a[cornersA[k] + 3]) - b[cornersB[k] + 3]) > geo::kEpsilon)
                    return true;
        }
        return false;
    }
};

// Freezes P.
template <class C>
struct MStlBaseOperatorReduceExSkipFunction : MStlBaseOperatorReduceEx<C>::IBorderRestrictionFunction {
    bool Restrict(const MStlPoint*, const MStlPoint*, const MStlReduceEdge&, typename MStlReduceContainer<C>::Key,
                  reduce_detail::Quadric&) const override
    {
        return false;
    }
};

// A constraint plane for every face of the container on the edge.
template <class C>
struct MStlBaseOperatorReduceExNonManifoldFunction : MStlBaseOperatorReduceEx<C>::IBorderRestrictionFunction {
    bool Restrict(const MStlPoint* p, const MStlPoint* q, const MStlReduceEdge& e,
                  typename MStlReduceContainer<C>::Key key, reduce_detail::Quadric& quadric) const override
    {
        const MMPoint3d<double> d = reduce_detail::EdgeDirection(p, q);
        for (const auto* side : {&e.SideA(), &e.SideB()})
            for (const MStlEdgeRecord& r : *side)
                if (MStlReduceContainer<C>::Holds(key, r.triangle) && r.triangle->HasNormal())
                    reduce_detail::AddConstraintPlane(quadric, p, r.triangle, d);
        return true;
    }
};

// The constraint plane of the container's one face on the edge.
template <class C>
struct MStlBaseOperatorReduceExBadEdgeFunction : MStlBaseOperatorReduceEx<C>::IBorderRestrictionFunction {
    bool Restrict(const MStlPoint* p, const MStlPoint* q, const MStlReduceEdge& e,
                  typename MStlReduceContainer<C>::Key key, reduce_detail::Quadric& quadric) const override
    {
        const MStlTriangle* face = nullptr;
        if (e.SideA().size() == 1 && MStlReduceContainer<C>::Holds(key, e.SideA()[0].triangle))
            face = e.SideA()[0].triangle;
        else if (!e.SideB().empty())
            face = e.SideB()[0].triangle;
        if (face && face->HasNormal())
            reduce_detail::AddConstraintPlane(quadric, p, face, reduce_detail::EdgeDirection(p, q));
        return true;
    }
};

// One plane through the crease, halfway between the two faces; for opposite faces the
// plane upright on the first one.
template <class C>
struct MStlBaseOperatorReduceExSharpEdgeFunction : MStlBaseOperatorReduceEx<C>::IBorderRestrictionFunction {
    bool Restrict(const MStlPoint* p, const MStlPoint* q, const MStlReduceEdge& e, typename MStlReduceContainer<C>::Key,
                  reduce_detail::Quadric& quadric) const override
    {
        if (e.SideA().empty() || e.SideB().empty())
            return true;
        const MMPoint3d<double> na = reduce_detail::NormalOf(e.SideA()[0].triangle);
        MMPoint3d<double> s = na + reduce_detail::NormalOf(e.SideB()[0].triangle);
        const double length = VectorLength(s);
        if (length < geo::kZeroLength) {
            s = Cross(na, reduce_detail::EdgeDirection(p, q));
            NormalizeVector(s);
        } else {
            s = s / length;
        }
        reduce_detail::AddPlaneAt(quadric, p, s);
        return true;
    }
};

// The constraint planes of the first face of each side.
template <class C>
struct MStlBaseOperatorReduceExBorderFunction : MStlBaseOperatorReduceEx<C>::IBorderRestrictionFunction {
    bool Restrict(const MStlPoint* p, const MStlPoint* q, const MStlReduceEdge& e, typename MStlReduceContainer<C>::Key,
                  reduce_detail::Quadric& quadric) const override
    {
        const MMPoint3d<double> d = reduce_detail::EdgeDirection(p, q);
        for (const auto* side : {&e.SideA(), &e.SideB()})
            if (!side->empty() && (*side)[0].triangle->HasNormal())
                reduce_detail::AddConstraintPlane(quadric, p, (*side)[0].triangle, d);
        return true;
    }
};
