/*
 * Searches for the point position that gives a remesh edit the lowest target value.
 * OptimiseTargetShape checks the request, builds the target function, has Initialise pick a start
 * and, if asked, lets the minimiser descend from there through Value and Gradient. Sampling,
 * values and differences all go through RatePosition, which truncates to the grid, fills the three
 * terms of m_current and combines them into one number. That record is overwritten by every
 * rating, so after a search it holds the last position tried, while m_bestStart keeps the best
 * sample. Some kinds are rated by a full calculation in the scratch, the others by measuring the
 * triangle fans around the edit's points.
 */
#include "kernel/reduction/MTargetShapeOptimizer.h"
#include <algorithm>
#include <cfloat>
#include <cmath>
#include "kernel/geometry/solvers/MMinimiser.h"
#include "kernel/mesh/core/MStlTriangleWalk.h"
#include "kernel/mesh/elements/MStlEdgeQuery.h"
#include "kernel/reduction/LocalRemeshEdits.h"
#include "kernel/reduction/MEdgeClassification.h"
#include "kernel/reduction/MStlTriangleQuality.h"

namespace {

constexpr unsigned kDescentIterations = 1000;
constexpr double kDescentTolerance = 1e-5;

MMPoint3d<double> Corner(const MStlTriangle* t, int k)
{
    return PointPosition(t->points[k]);
}

// Signed distance when n has unit length; the callers square it, so the side of the plane does not
// matter.
double PlaneDistance(const MMPoint3d<double>& p, const MMPoint3d<double>& on, const double n[3])
{
    return (p.x - on.x) * n[0] + (p.y - on.y) * n[1] + (p.z - on.z) * n[2];
}

// The kinds whose start is sampled along the segment from point B to point A; SearchStartPosition
// treats the rest as edits of a triangle.
bool IsEdgeKind(int32_t kind)
{
    return kind == REMESH_EDGE_SPLIT || kind == REMESH_EDGE_COLLAPSE;
}

} // namespace

// The weight trades error against shape: 0.5 gives 5, 500 and 500, while 1 gives 10, 0 and 0, so
// that shape no longer counts. Both shape weights are equal, so a loss in one triangle can be paid
// for by the same gain in another.
ShapeOptimiserParameters ShapeOptimiserParameters::FromRequest(const LocalRemeshRequest& r)
{
    ShapeOptimiserParameters p;
    p.errorWeight = 10.0 * r.weight;
    p.deteriorationWeight = (1.0 - r.weight) * 1000.0;
    p.improvementWeight = (1.0 - r.weight) * 1000.0;
    // Sampling needs a step; fewer than one subdivision samples the element once. A triangle
    // takes about n²/2 samples, each a local calculation: a request's count is capped.
    p.startSubdivisions = std::clamp<int32_t>(r.startSubdivisions, 1, 256);
    double ideal = 0.0, second = 0.0;
    if (MeasureReference(r.shapeMeasure, ideal, second)) {
        p.shapeMeasure = r.shapeMeasure;
        p.idealShape = ideal;
    } else {
        p.shapeMeasure = 1;
        p.idealShape = 1.0;
    }
    return p;
}

// The caller keeps ownership of a scratch it passes in, which has to outlive this object. The
// record's parameters pointer, and m_scratch when none is given, point into the object itself, so
// it must stay where it was built.
MTargetShapeOptimizer::MTargetShapeOptimizer(MStlBase* mesh, const LocalRemeshRequest& request,
                                             const ShapeOptimiserParameters& parameters, LocalRemeshScratch* scratch)
    : m_mesh(mesh), m_parameters(parameters), m_scratch(scratch ? scratch : &m_ownScratch)
{
    m_current.kind = request.kind;
    m_current.shapeMeasure = m_parameters.shapeMeasure;
    m_current.pointA = request.pointA;
    m_current.triangleA = request.triangleA;
    m_current.pointB = request.pointB;
    for (int i = 0; i < 3; ++i)
        m_current.position[i] = request.target[i];
    m_current.parameters = &m_parameters;
    m_bestStart = m_current;
    m_scratch->context.SetMesh(mesh, 1);
}

// The parameter must be an MParameter3dDouble, since the reference cast throws for another type. A
// point move starts from where the point already is; the sampling search is for edits that create
// or merge points.
void MTargetShapeOptimizer::Initialise(MTargetFunctionParameter& p)
{
    MParameter3dDouble& q = dynamic_cast<MParameter3dDouble&>(p);
    MMPoint3d<double> start;
    if (m_current.kind == REMESH_POINT_MOVE)
        start = m_current.pointA ? PointPosition(m_current.pointA) : MMPoint3d<double>{0, 0, 0};
    else
        start = SearchStartPosition();
    q.x = start.x;
    q.y = start.y;
    q.z = start.z;
}

// Rates the whole-number position p falls on: 10.7 is rated as 10. A position that cannot be
// truncated leaves the previous coordinates in m_current, with failed terms beside them.
double MTargetShapeOptimizer::RatePosition(const MMPoint3d<double>& p)
{
    ++m_ratings;
    int32_t at[3];
    // A position off the integer grid's range has no point to rate: it loses to any other.
    if (!TruncatePosition(p, at)) {
        RateAsFailed();
    } else {
        for (int i = 0; i < 3; ++i)
            m_current.position[i] = at[i];
        RateCandidatePosition();
    }
    CombineTargetValue();
    return m_current.value;
}

double MTargetShapeOptimizer::Value(const MTargetFunctionParameter& p)
{
    const MParameter3dDouble& q = dynamic_cast<const MParameter3dDouble&>(p);
    // The unrounded coordinates are kept with the value, because Gradient compares them exactly
    // with its own argument.
    m_lastValue = RatePosition({q.x, q.y, q.z});
    m_last[0] = q.x;
    m_last[1] = q.y;
    m_last[2] = q.z;
    m_hasLast = true;
    return m_lastValue;
}

// The probes call RatePosition and not Value, so the remembered position and value still belong to
// the last trial when the descent returns to it.
void MTargetShapeOptimizer::Gradient(MTargetFunctionParameter& g, const MTargetFunctionParameter& p)
{
    const MParameter3dDouble& q = dynamic_cast<const MParameter3dDouble&>(p);
    MParameter3dDouble& out = dynamic_cast<MParameter3dDouble&>(g);
    // The descent asks for the gradient where it has just taken a trial.
    const bool known = m_hasLast && m_last[0] == q.x && m_last[1] == q.y && m_last[2] == q.z;
    const double f0 = known ? m_lastValue : RatePosition({q.x, q.y, q.z});
    // The step is one whole unit because ratings see truncated coordinates: from 10.4 a step of
    // 0.1 would land on 10 again and give a difference of zero, while 11.4 is rated as 11.
    const double fx = RatePosition({q.x + 1.0, q.y, q.z});
    const double fy = RatePosition({q.x, q.y + 1.0, q.z});
    const double fz = RatePosition({q.x, q.y, q.z + 1.0});
    out.x = fx - f0;
    out.y = fy - f0;
    out.z = fz - f0;
}

// Needs a subdivision count of at least 1, which FromRequest ensures. The result is interpolated
// again from the winning weights, so it can lie between grid points, whereas m_bestStart holds the
// truncated position that was rated.
MMPoint3d<double> MTargetShapeOptimizer::SearchStartPosition()
{
    const double b = 1.0 / m_parameters.startSubdivisions;
    double best = DBL_MAX;
    // The strict comparison keeps the first of equal samples. An infinite rating is not below
    // DBL_MAX, so when every sample fails the weights stay 0 and the search returns point B of an
    // edge or the third corner of a triangle.
    auto consider = [&](const MMPoint3d<double>& p) {
        const double v = RatePosition(p);
        if (v < best) {
            best = v;
            m_bestStart = m_current;
            return true;
        }
        return false;
    };
    if (IsEdgeKind(m_current.kind)) {
        if (!m_current.pointA || !m_current.pointB)
            return {double(m_current.position[0]), double(m_current.position[1]), double(m_current.position[2])};
        const MMPoint3d<double> A = PointPosition(m_current.pointA), B = PointPosition(m_current.pointB);
        auto at = [&](double e) {
            return MMPoint3d<double>{(1 - e) * B.x + e * A.x, (1 - e) * B.y + e * A.y, (1 - e) * B.z + e * A.z};
        };
        double g = 0.0;
        // The counter grows by repeated addition, so the last sample is where the sum stays
        // at most 1 (0.95 for 20 subdivisions).
        for (double e = 0.0; e <= 1.0; e += b)
            if (consider(at(e)))
                g = e;
        return at(g);
    }
    const MStlTriangle* t = m_current.triangleA;
    if (!t)
        return {double(m_current.position[0]), double(m_current.position[1]), double(m_current.position[2])};
    const MMPoint3d<double> c0 = Corner(t, 0), c1 = Corner(t, 1), c2 = Corner(t, 2);
    // Barycentric weights: e for the first corner, m for the second and the remainder for the
    // third, so the point stays in the triangle while e + m is at most 1.
    auto at = [&](double e, double m) {
        const double r = 1.0 - e - m;
        return MMPoint3d<double>{e * c0.x + m * c1.x + r * c2.x, e * c0.y + m * c1.y + r * c2.y,
                                 e * c0.z + m * c1.z + r * c2.z};
    };
    double g = 0.0, f = 0.0;
    for (double e = 0.0; e <= 1.0; e += b) {
        if (1.0 - e < 0.0)
            continue;
        // The test comes after the sample, so each row is sampled at least at m = 0. Two
        // subdivisions give rows of 3, 2 and 1 samples: the three corners and the three edge
        // midpoints.
        for (double m = 0.0;; m += b) {
            if (consider(at(e, m))) {
                g = e;
                f = m;
            }
            if (!(m + b <= 1.0 - e))
                break;
        }
    }
    return at(g, f);
}

void MTargetShapeOptimizer::RateAsFailed()
{
    m_current.errorTerm = FLT_MAX;
    m_current.deteriorationTerm = FLT_MAX;
    m_current.improvementTerm = FLT_MAX;
}

// Performs the edit as a calculation in the scratch at the candidate position, then reads the
// error from its result and the shape change from its records. It overwrites the scratch's request
// and records, so nothing there survives from one rating to the next.
void MTargetShapeOptimizer::RateByCalculation()
{
    // Fresh defaults for every rating, whatever the outer request holds; kind 3 is always
    // the split into three.
    LocalRemeshRequest& r = m_scratch->context.request;
    r = LocalRemeshRequest{};
    r.kind = m_current.kind;
    r.shapeMeasure = m_current.shapeMeasure;
    r.pointA = m_current.pointA;
    r.triangleA = m_current.triangleA;
    if (m_current.kind == REMESH_EDGE_SPLIT)
        r.pointB = m_current.pointB;
    for (int i = 0; i < 3; ++i)
        r.target[i] = m_current.position[i];
    r.edgeIndex = 255;
    // The position is the thing being rated, so the calculation has to take it as given and not
    // look for another.
    r.optimisePosition = false;
    r.weight = 0.5;
    r.aggregation = 0;
    r.updateMesh = true;
    r.useDescent = true;
    r.startSubdivisions = 20;
    m_scratch->context.accumulator.SetMode(0);
    // Whether the apex may move at all does not depend on where it goes: tested once for the
    // whole search.
    if (m_current.kind == REMESH_APEX_TO_LONGEST_EDGE) {
        if (m_apexMayMove < 0)
            m_apexMayMove = m_current.triangleA && ApexMayMoveToLongestEdge(m_current.triangleA) ? 1 : 0;
        if (!m_apexMayMove) {
            RateAsFailed();
            return;
        }
    }
    // Kind 7 gets here only after passing the apex test above, so the calculation need not repeat
    // it.
    m_scratch->context.topologyChecked = m_current.kind == REMESH_APEX_TO_LONGEST_EDGE;
    m_scratch->context.edgeQuery = &m_scratch->edgeQuery;
    LocalRemeshRecords& records = m_scratch->records;
    // The minima below run over all records present, so those of the previous rating have to go
    // before the calculation adds its own.
    records.Recycle();
    LocalRemeshResult result;
    if (!m_scratch->context.Calculate(&records, result)) {
        RateAsFailed();
        return;
    }
    // Compares the worst triangle after the edit with the worst one it removes: minima of 0.5 and
    // 0.75 give a term of 0.25.
    double replacementMin = DBL_MAX, removedMin = DBL_MAX;
    for (const auto& rec : records.replacements) {
        replacementMin = std::min(replacementMin, rec->value);
        if (rec->removed)
            removedMin = std::min(removedMin, rec->removed->value);
    }
    m_current.errorTerm = float(result.error);
    m_current.deteriorationTerm =
        records.replacements.empty() ? 0.0f : float(std::fabs(replacementMin - removedMin));
    m_current.improvementTerm = 0.0f;
}

void MTargetShapeOptimizer::RateCandidatePosition()
{
    switch (m_current.kind) {
    case REMESH_TRIANGLE_SPLIT:
    case REMESH_EDGE_SPLIT:
    case REMESH_TRIANGLE_COLLAPSE:
    case REMESH_APEX_TO_LONGEST_EDGE:
        RateByCalculation();
        return;
    // Measured directly on the fans. Once the displacement is over its limit the shape is not
    // measured, and both shape terms are cleared because m_current still holds those of the
    // previous position.
    default:
        if (MeasureDisplacementError()) {
            MeasureShapeChange();
        } else {
            m_current.deteriorationTerm = 0.0f;
            m_current.improvementTerm = 0.0f;
        }
    }
}

// Lower is better. With weight 0.5, an error of 2 and a deterioration of 0.25 give 2 * 5 + 0.25 *
// 500 = 135; a triangle collapse then subtracts 500 and gets -365. The kind is fixed during one
// search, so the offset shifts the values of all positions alike.
void MTargetShapeOptimizer::CombineTargetValue()
{
    const ShapeOptimiserParameters& p = m_parameters;
    const double plain = double(m_current.deteriorationTerm) * p.deteriorationWeight +
                         double(m_current.errorTerm) * p.errorWeight -
                         double(m_current.improvementTerm) * p.improvementWeight;
    switch (m_current.kind) {
    case REMESH_EDGE_FLIP:
    case REMESH_POINT_MOVE:
    case REMESH_TRIANGLE_SPLIT:
    case REMESH_EDGE_SPLIT:
    case REMESH_CAP_REMOVAL:
        m_current.value = float(plain);
        break;
    case REMESH_TRIANGLE_COLLAPSE:
    case REMESH_EDGE_COLLAPSE:
    case REMESH_APEX_TO_LONGEST_EDGE:
        m_current.value = float(plain - p.collapseOffset);
        break;
    default:
        break;
    }
}

// The error is the root of the summed squared distances from the position to the planes of the
// triangles around A and B: 3 off one plane and 4 off another give 5. Returns false as soon as the
// sum passes the limit, with the error of the part summed so far.
bool MTargetShapeOptimizer::MeasureDisplacementError()
{
    const ShapeOptimiserParameters& par = m_parameters;
    double limit2 = par.maximumDisplacementError * par.maximumDisplacementError;
    MStlPoint* a = m_current.pointA;
    MStlPoint* b = m_current.kind == REMESH_POINT_MOVE ? nullptr : m_current.pointB;
    bool special = false;
    if (b) {
        MStlEdgeQuery& query = m_scratch->edgeQuery;
        FillEdgeQuery(query, a, b);
        if (!CollectEdgeTriangles(query)) {
            special = true;
            // Tightens the limit by the factor that finish multiplies the error by. With the
            // defaults a distance of 100 reaches the limit and is reported as 500, the same figure
            // at which an ordinary edit stops.
            limit2 /= par.edgeErrorFactor * par.edgeErrorFactor;
        }
    }
    const MMPoint3d<double> P{double(m_current.position[0]), double(m_current.position[1]),
                              double(m_current.position[2])};
    auto finish = [&](double s) {
        m_current.errorTerm = float(std::sqrt(s) * (special ? par.edgeErrorFactor : 1.0));
    };
    double S = 0.0;
    for (MStlPoint* x : {a, b}) {
        if (!x)
            continue;
        for (uint32_t i = 0; i < x->fanCount; ++i) {
            const MStlTriangle* t = x->fan[i];
            if (t->HasCoincidentCorners())
                continue;
            // A triangle holding both points is in both fans and was already counted with A.
            if (x == b && t->CornerOf(a) >= 0)
                continue;
            const double n[3] = {t->normal[0], t->normal[1], t->normal[2]};
            const double d0 = PlaneDistance(P, Corner(t, 0), n);
            S += d0 * d0;
            for (int k = 0; k < 3; ++k) {
                // An edge without a neighbour is a border. Moving along the triangle's plane costs
                // nothing in the plane term, so a second plane through the edge, at right angles
                // to the triangle, holds the border in place.
                if (t->GetNeighbourAcrossEdge(k, false))
                    continue;
                const MMPoint3d<double> ck = Corner(t, k), cn = Corner(t, (k + 1) % 3);
                double d[3] = {ck.x - cn.x, ck.y - cn.y, ck.z - cn.z};
                const double len = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
                // An edge of no length keeps a zero direction, which makes m zero and adds
                // nothing, where dividing would spread undefined values into the sum.
                if (len > 0)
                    for (double& v : d)
                        v /= len;
                const double m[3] = {n[1] * d[2] - n[2] * d[1], n[2] * d[0] - n[0] * d[2], n[0] * d[1] - n[1] * d[0]};
                const double dk = PlaneDistance(P, ck, m);
                S += par.borderPlaneWeight * dk * dk;
            }
            if (S > limit2) {
                finish(S);
                return false;
            }
        }
    }
    finish(S);
    return true;
}

// Compares each surrounding triangle's shape before and after its corner moves to the position,
// summing losses in D and gains in G. Returns false once D passes the limit, leaving both sums
// partial; the terms are stored either way.
bool MTargetShapeOptimizer::MeasureShapeChange()
{
    const ShapeOptimiserParameters& par = m_parameters;
    MStlPoint* a = m_current.pointA;
    MStlPoint* b = m_current.kind == REMESH_POINT_MOVE ? nullptr : m_current.pointB;
    const MMPoint3d<double> P{double(m_current.position[0]), double(m_current.position[1]),
                              double(m_current.position[2])};
    double D = 0.0, G = 0.0;
    for (MStlPoint* x : {a, b}) {
        if (!x)
            continue;
        MStlPoint* other = x == a ? b : a;
        for (uint32_t i = 0; i < x->fanCount; ++i) {
            const MStlTriangle* t = x->fan[i];
            const int k = t->CornerOf(x);
            if (k < 0 || (x == b && t->CornerOf(a) >= 0))
                continue;
            const MMPoint3d<double> u = Corner(t, (k + 1) % 3), v = Corner(t, (k + 2) % 3);
            const double h = CornerShape(m_current.shapeMeasure, u, v, Corner(t, k));
            if (other && t->CornerOf(other) >= 0) {
                // The triangle disappears with the collapse.
                G += par.idealShape - h;
            } else {
                const double o = CornerShape(m_current.shapeMeasure, u, v, P);
                const double delta = h - o;
                if (delta > 0)
                    D += o < par.badShapeLimit ? 4.0 * delta : delta;
                else
                    G += -delta;
            }
            if (D > par.deteriorationLimit) {
                m_current.deteriorationTerm = float(D);
                m_current.improvementTerm = float(G);
                return false;
            }
        }
    }
    m_current.deteriorationTerm = float(D);
    m_current.improvementTerm = float(G);
    return true;
}

MMPoint3d<double> OptimiseTargetShape(const LocalRemeshContext& context)
{
    LocalRemeshScratch scratch;
    return OptimiseTargetShape(context, scratch);
}

// The context must not be the scratch's own, since ratings overwrite the request in there while
// this one is still being read.
MMPoint3d<double> OptimiseTargetShape(const LocalRemeshContext& context, LocalRemeshScratch& scratch)
{
    const LocalRemeshRequest& r = context.request;
    const MMPoint3d<double> target{double(r.target[0]), double(r.target[1]), double(r.target[2])};
    MStlBase* mesh = context.GetMesh();
    if (r.kind < REMESH_POINT_MOVE || r.kind > REMESH_APEX_TO_LONGEST_EDGE || !mesh)
        return target;
    // Triangle edits need their triangle, a point move needs point A and edge edits need both
    // points; otherwise the request's target goes back unchanged.
    if (r.kind == REMESH_TRIANGLE_SPLIT || r.kind == REMESH_TRIANGLE_COLLAPSE || r.kind == REMESH_APEX_TO_LONGEST_EDGE
            ? !r.triangleA
            : (!r.pointA || (r.kind != REMESH_POINT_MOVE && !r.pointB)))
        return target;
    // The measures read the points' fans, so this object is declared first and outlives the target
    // function and the minimiser.
    MStlFansForWalk fans(mesh);
    MTargetShapeOptimizer target_function(mesh, r, ShapeOptimiserParameters::FromRequest(r), &scratch);
    MParameter3dDouble parameter;
    MMinimiserGradient minimiser(target_function, kDescentIterations);
    // Has to come before the descent, which starts from this parameter and writes its result back
    // into it. Without descent this start is the answer.
    target_function.Initialise(parameter);
    if (r.useDescent) {
        // Where every rating fails the values are infinite and their differences undefined:
        // the descent would wander off to no position at all, so the start stands.
        const MParameter3dDouble start = parameter;
        minimiser.Minimise(parameter, parameter, kDescentTolerance);
        if (!std::isfinite(parameter.x) || !std::isfinite(parameter.y) || !std::isfinite(parameter.z))
            parameter = start;
    }
    // Not truncated: the ratings saw whole units, but the caller receives the fractional position.
    return {parameter.x, parameter.y, parameter.z};
}
