/*
 * Holds the parts of the edge-collapse reduction that do not depend on the container type: the
 * quadric arithmetic, the declaration of the named parameters, the collection of an edge's
 * triangles and a process-wide lock. Planes are added to a point's quadric, quadrics of two points
 * are summed, SolveMinimum proposes the merged position and Error prices it. The operator template
 * itself is instantiated at the end for each container type it supports.
 */
#include "kernel/reduction/MStlBaseOperatorReduceEx.h"

#include "kernel/reduction/MStlBaseOperatorReduceExImpl.h"

// ---- quadric ----

void MStlBaseOperatorReduceExBase::Quadric::AddPlane(const double point[3], const double normal[3])
{
    // The plane is a*x + b*y + c*z + d = 0, and the ten products of (a, b, c, d) are summed. For
    // normal (0, 0, 1) through z = 5, d is -5, so zz = 1, zd = -5 and dd = 25; Error at z = 7
    // gives 49 - 70 + 25 = 4, the squared distance. A normal that is not of unit length would
    // scale that distance.
    const double a = normal[0], b = normal[1], c = normal[2];
    const double d = -(a * point[0] + b * point[1] + c * point[2]);
    xx += a * a;
    yy += b * b;
    zz += c * c;
    dd += d * d;
    xy += a * b;
    xz += a * c;
    yz += b * c;
    xd += a * d;
    yd += b * d;
    zd += c * d;
}

// Entry-wise addition makes the error of the sum equal the sum of the errors at every position,
// which is what lets two end points share one quadric.
void MStlBaseOperatorReduceExBase::Quadric::Add(const Quadric& o)
{
    xx += o.xx;
    yy += o.yy;
    zz += o.zz;
    dd += o.dd;
    xy += o.xy;
    xz += o.xz;
    xd += o.xd;
    yz += o.yz;
    yd += o.yd;
    zd += o.zd;
}

// Multiplies the error at every position by the factor, while the position of least error stays
// where it is.
void MStlBaseOperatorReduceExBase::Quadric::Scale(double f)
{
    for (double* v : {&xx, &yy, &zz, &dd, &xy, &xz, &xd, &yz, &yd, &zd})
        *v *= f;
}

bool MStlBaseOperatorReduceExBase::Quadric::SolveMinimum(double out[3]) const
{
    // Rows (xx, xy, xz), (xy, yy, yz), (xz, yz, zz); right-hand side -(xd, yd, zd).
    const double det = xx * (yy * zz - yz * yz) - xy * (xy * zz - yz * xz) + xz * (xy * yz - yy * xz);
    // Zero means the planes fix no single point: with only z = 5 added, xx and yy are 0 and so is
    // the determinant. `out` is then left untouched, so the caller needs another position.
    if (det == 0.0)
        return false;
    // The minimum is where the gradient of Error vanishes. Planes x = 1, y = 2 and z = 3 give a
    // unit matrix and xd, yd, zd of -1, -2, -3, so the solution is (1, 2, 3).
    const double bx = -xd, by = -yd, bz = -zd;
    out[0] = (bx * (yy * zz - yz * yz) - xy * (by * zz - yz * bz) + xz * (by * yz - yy * bz)) / det;
    out[1] = (xx * (by * zz - bz * yz) - bx * (xy * zz - yz * xz) + xz * (xy * bz - by * xz)) / det;
    out[2] = (xx * (yy * bz - yz * by) - xy * (xy * bz - by * xz) + bx * (xy * yz - yy * xz)) / det;
    return true;
}

long double MStlBaseOperatorReduceExBase::Quadric::Error(double x, double y, double z) const
{
    // Close to the planes, large terms of the order of the squared coordinates cancel to a small
    // result; the wider type, where the platform has one, loses fewer digits in that.
    const long double X = x, Y = y, Z = z;
    return (xx * X + xy * Y + xz * Z) * X + (xy * X + yy * Y + yz * Z) * Y + (xz * X + yz * Y + zz * Z) * Z +
           2 * (xd * X + yd * Y + zd * Z) + (long double)dd;
}

// ---- parameter set ----

void MStlBaseOperatorReduceExBase::MParams::DeclareParameters(MDynamicParams<MParams>& set)
{
    using namespace ReduceParamNames;
    // By-reference parameters are bound to fields of the set's own MParams and take their defaults
    // from there; by-value ones have no field, and their default is the one written here.
    MParams& p = set.Params();
    // Each call makes a new constraint object, so no two parameters share one.
    auto lower = [] { return new MParamConstraintRay<double>(0.0, false); };
    auto degrees = [] { return new MParamConstraintRange(0.0, 180.0); };
    set.AddGroup(L"Main");
    set.AddParam(new MParamByRef<double>(kEps, L"geometric error", p.m_eps, lower()));
    set.AddParam(new MParamByRef<uint32_t>(kIterations, L"number of iterations", p.m_iterations_count,
                                           new MParamConstraintRay<uint32_t>(0, false)));
    set.AddParam(new MParamByRef<bool>(kStoreQuadrics,
                                       L"If true caching quadric matrices, to increase speed.\nCAUTION: Require additional memory.",
                                       p.m_fl_store_quadrics));
    set.AddParam(new MParamByRef<double>(kThresholdAngle, L"minimal allowed angle between old and new normals",
                                         p.m_threshold_angle, degrees()));
    set.AddParam(new MParamByRef<double>(
        kSpecialEdgePenalty,
        L"penalty of sharp edge or bad edge \nmetric distance when calculating geometric error for sharp edge or bad edge "
        L"will be multipled on this penalty",
        p.m_special_edge_penalty, lower()));
    set.AddParam(new MParamByRef<double>(kThresholdNormalDif,
                                         L"maximum allowed angle between normals of adjacent triangles after collapse",
                                         p.m_threshold_normal_dif, degrees()));
    set.AddParam(new MParamByRef<bool>(kParallel, L"parallel mode", p.dpgn_fl_parallel_mode));
    set.AddParam(new MParamByVal<bool>(kNonManifoldEdges, L"Is it allowed to collapse non-manifold edges?", true));
    set.AddParam(new MParamByVal<bool>(kBadEdges, L"Is it allowed to collapse bad edges?", true));
    set.AddParam(new MParamByVal<bool>(kSharpEdges, L"allows to preserve sharp edges", true));
    set.AddParam(new MParamByVal<double>(kSharpEdgeAngle,
                                         L"minimal angle between normals when edge is considered to be sharp", 70.0,
                                         degrees()));
    set.AddParam(new MParamByVal<bool>(kSurfaceBorder, L"allows to preserve edges lying on surface borders", false));
    set.AddParam(new MParamByVal<bool>(kColorBorder, L"allows to preserve edges lying on color borders", false));
    set.AddParam(new MParamByVal<bool>(kTextureBorder, L"allows to preserve edges lying on texture borders", false));
    // Declared without a value: the type stored here later decides which instance of the operator
    // fits.
    set.AddParam(new MParamVariableType(kInput, L"input container"));
}

boost::any MakeReduceInput(MStlBase* mesh)
{
    // The mesh is wrapped first because boost::any matches the exact type: a stored MStlBase
    // pointer would not be found as an MStlBaseContainer.
    return MStlBaseContainer(mesh);
}

boost::any MakeReduceInput(const MStlMarkedTrianglesContainer& marked)
{
    return marked;
}

// ---- edges ----

void MStlReduceEdge::Collect(MStlPoint* p, MStlPoint* q)
{
    // The point with fewer triangles is walked; on a tie the lower registered index, which
    // does not depend on where the points happen to lie in memory.
    const bool swap = q->fanCount < p->fanCount || (q->fanCount == p->fanCount && q->index < p->index);
    // With 6 triangles at p and 4 at q, q is walked and walkedIsSecond is set, which keeps side A
    // running from p to q whichever point is walked.
    query.walked = swap ? q : p;
    query.other = swap ? p : q;
    query.walkedIsSecond = swap;
    query.collectBackward = true;
    CollectEdgeTriangles(query);
}

void MStlReduceEdge::CollectAround(MStlPoint* p, MStlPoint* q)
{
    // Any triangle on the edge is also in p's fan, so walking p alone finds them all, and not even
    // q's triangle count is read.
    query.walked = p;
    query.other = q;
    query.walkedIsSecond = false;
    query.collectBackward = true;
    CollectEdgeTriangles(query);
}

namespace reduce_detail {

MSpinLock& ReplacePointLock()
{
    // Because this function is not a template, the operators of all container types share this one
    // lock.
    static MSpinLock lock;
    return lock;
}

} // namespace reduce_detail

// A further container type needs its own line here as well as an entry in the creator's container
// list.
template class MStlBaseOperatorReduceEx<MStlBaseContainer>;
template class MStlBaseOperatorReduceEx<MStlSurfaceContainer>;
template class MStlBaseOperatorReduceEx<MStlFeatureContainer>;
template class MStlBaseOperatorReduceEx<MStlMarkedTrianglesContainer>;
