/*
 * Computes the box of a mesh under a target placement from bounds known for a reference placement.
 * Equal placements reuse the cached box; otherwise the relative transform is applied to the mesh
 * or, more cheaply, to the eight corners of that box. Results are clamped to 32 bits, and an empty
 * mesh yields the model's empty box.
 */
#include "model/scene/ItemPlacement.h"

#include <cfloat>
#include <cmath>

#include "kernel/MStlBase.h"
#include "kernel/geometry/MMPoint.h"

namespace CorvanCore {

namespace {

int32_t RoundAway(double v)
{
    const double r = std::round(v); // std::round rounds halves away from zero
    // Written as a negated comparison so that NaN, which fails every comparison, also ends here
    // and never reaches the integer cast.
    if (!(r >= -2147483648.0))
        return INT32_MIN;
    return r > 2147483647.0 ? INT32_MAX : int32_t(r);
}

// Drops the fraction, so 2.7 becomes 2 and -2.7 becomes -2, with the same limits as above.
int32_t Truncate(double v)
{
    const double t = std::trunc(v);
    if (!(t >= -2147483648.0))
        return INT32_MIN;
    return t > 2147483647.0 ? INT32_MAX : int32_t(t);
}

} // namespace

void TransformDoubleBox(double box[6], const MMTransform& transform)
{
    double out[6] = {DBL_MAX, -DBL_MAX, DBL_MAX, -DBL_MAX, DBL_MAX, -DBL_MAX};
    for (int k = 0; k < 8; ++k) {
        // The bits of k pick minimum or maximum per axis: k = 5 takes maximum x, minimum y and
        // maximum z.
        const MMPoint3d<double> corner(box[(k & 1) ? 1 : 0], box[(k & 2) ? 3 : 2], box[(k & 4) ? 5 : 4]);
        MMPoint3d<double> q;
        // A corner that can't be transformed is left out. If none remains, the box comes back
        // inverted.
        if (!transform.Transform(q, corner, false))
            continue;
        const double c[3] = {q.x, q.y, q.z};
        for (int a = 0; a < 3; ++a) {
            out[2 * a] = std::min(out[2 * a], c[a]);
            out[2 * a + 1] = std::max(out[2 * a + 1], c[a]);
        }
    }
    for (int i = 0; i < 6; ++i)
        box[i] = out[i];
}

namespace {

IntegerBox MeshBox(bool exact, MStlBase& mesh, const MMTransformMatrix& target, const MMTransformMatrix& reference,
                   bool secondKind)
{
    IntegerBox result;
    MStlBaseProperties& props = mesh.GetProperties();
    if (AreTransformsEqual(target, reference)) {
        props.UpdateBoundingBox(false);
        const int32_t* cached = secondKind ? props.extendedBox : props.box;
        for (int i = 0; i < 6; ++i)
            result[i] = RoundAway(double(cached[i]));
        return result;
    }
    MMTransformMatrix r(reference);
    // Undoes the reference, then applies the target. With shifts of 5 and 20 the remaining shift
    // is 15.
    r.Invert();
    r.PreMultiply(target);
    if (exact) {
        int32_t box[6], extended[6];
        props.CalculateBoundingBox(box, extended, &r);
        for (int i = 0; i < 6; ++i)
            result[i] = extended[i];
        return result;
    }
    props.UpdateBoundingBox(false);
    const int32_t* cached = secondKind ? props.extendedBox : props.box;
    // Checked before transforming, since taking minima and maxima over the corners would turn an
    // inverted box into a huge valid one.
    if (!(cached[0] <= cached[1] && cached[2] <= cached[3] && cached[4] <= cached[5]))
        return result; // an empty mesh stays empty under any placement
    double box[6];
    for (int i = 0; i < 6; ++i)
        box[i] = cached[i];
    // Boxing turned corners can overshoot the mesh: a 10 by 10 square turned by 45 degrees gives
    // about 14.1, even around a cylinder.
    TransformDoubleBox(box, r);
    for (int i = 0; i < 6; ++i)
        result[i] = Truncate(box[i]);
    return result;
}

} // namespace

IntegerBox GetTransformedMeshBoundingBox(bool exact, MStlBase& mesh, const MMTransformMatrix& target,
                                         const MMTransformMatrix& reference, bool secondKind)
{
    // The mesh's own empty box (INT_MIN maxima) becomes the model's.
    IntegerBox box = MeshBox(exact, mesh, target, reference, secondKind);
    if (!box.IsNonEmpty())
        box.SetEmpty();
    return box;
}

} // namespace CorvanCore
