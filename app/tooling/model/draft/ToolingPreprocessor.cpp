/*
 * Straightens steep walls by walking up and down from each mesh point and putting what it meets on
 * that point's vertical line. Run starts the walks, NextOnWall tries the steep triangles around a
 * point, and StepInTriangle moves a corner or splits the opposite edge. The point a step returns
 * is where the next one starts. It has the same x and y and lies strictly further in the walk's
 * direction, so a walk neither drifts sideways nor turns back. The walks need the point fans that
 * Run sets up first.
 */
#include "tooling/model/draft/ToolingPreprocessor.h"
#include <cmath>
#include <numbers>
#include <vector>
#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/core/MStlTriangleWalk.h"
#include "kernel/mesh/regions/MStlMarkTriangles.h"
#include "common/MInternalUnits.h"

// The sine belongs to the default angleDegrees of 2; the two must change together, as SetAngle
// does.
MtlPreprocessor::MtlPreprocessor(MStlBase* target)
    : mesh(target), tolerance(0.01 * StdBase::MInternalUnits::Get()), sinAngle(std::sin(2.0 * std::numbers::pi / 180.0))
{
}

void MtlPreprocessor::SetAngle(double degrees)
{
    angleDegrees = degrees;
    sinAngle = std::sin(degrees * std::numbers::pi / 180.0);
}

bool MtlPreprocessor::IsSteep(const MStlTriangle* t) const
{
    if (useMarkedTriangles)
        return mesh->GetMarking().IsMarked(t);
    // A vertical wall has a normal with no z part. At 2 degrees the limit is about 0.035, so |nz|
    // of 0.02 is steep and 0.05 is not.
    return std::fabs(double(t->normal[2])) <= sinAngle;
}

namespace {
bool PreprocessorBeyond(int32_t z, int32_t from, MtlPreprocessor::Direction direction)
{
    return direction == MtlPreprocessor::UP ? z > from : z < from;
}

double PreprocessorHorizontalDistance(const MStlPoint* a, const MStlPoint* b)
{
    return std::hypot(double(a->x) - double(b->x), double(a->y) - double(b->y));
}
} // namespace

MStlPoint* MtlPreprocessor::MoveOntoLine(MStlPoint* p, MStlPoint* corner, Direction direction)
{
    if (!PreprocessorBeyond(corner->z, p->z, direction))
        return nullptr;
    // A corner already on the line is no step of this triangle's.
    if (PreprocessorHorizontalDistance(p, corner) == 0)
        return nullptr;
    // Only x and y change; the corner keeps its height. Replacing it moves it for the triangles
    // that share it, so the mesh stays joined.
    MStlPoint* onLine = mesh->AddPoint(p->x, p->y, corner->z);
    mesh->ReplacePoint(corner, onLine);
    return onLine;
}

MStlPoint* MtlPreprocessor::StepInTriangle(MStlPoint* p, MStlTriangle* t, Direction direction)
{
    const int k = t->CornerOf(p);
    if (k < 0)
        return nullptr;
    MStlPoint* a = t->points[(k + 2) % 3]; // before p
    MStlPoint* b = t->points[(k + 1) % 3]; // after p
    // A near corner settles the step: if it lies the wrong way the result is null, and neither the
    // other corner nor the edge is tried.
    if (PreprocessorHorizontalDistance(p, a) < tolerance)
        return MoveOntoLine(p, a, direction);
    if (PreprocessorHorizontalDistance(p, b) < tolerance)
        return MoveOntoLine(p, b, direction);
    // Zero when a and b are above one another; the edge then has no horizontal direction to
    // project on.
    const double length = PreprocessorHorizontalDistance(a, b);
    if (length == 0)
        return nullptr;
    const double ux = (double(a->x) - double(b->x)) / length, uy = (double(a->y) - double(b->y)) / length;
    const double px = double(p->x) - double(b->x), py = double(p->y) - double(b->y);
    // Seen from above, `along` is how far p lies from b towards a, and `off` how far it lies
    // beside the edge.
    const double along = ux * px + uy * py;
    const double off = std::fabs(ux * py - uy * px);
    if (!(along > 0 && along < length && off <= tolerance))
        return nullptr;
    // The edge's height at p. With b at (0, 0, 0), a at (100, 0, 50) and p at (40, 0, -20), along
    // is 40 and z is 20, so an upward walk gets a new point at (40, 0, 20).
    const double z = std::trunc(double(b->z) + along / length * (double(a->z) - double(b->z)));
    if (!PreprocessorBeyond(int32_t(z), p->z, direction))
        return nullptr;
    MStlPoint* onEdge = mesh->AddPoint(p->x, p->y, int32_t(z));
    mesh->SplitEdge(onEdge, b, a);
    return onEdge;
}

MStlPoint* MtlPreprocessor::NextOnWall(MStlPoint* p, Direction direction)
{
    for (uint32_t i = 0; i < p->fanCount; ++i) {
        MStlTriangle* t = p->fan[i];
        if (!IsSteep(t))
            continue;
        if (MStlPoint* next = StepInTriangle(p, t, direction))
            return next;
    }
    return nullptr;
}

bool MtlPreprocessor::Run()
{
    if (!mesh)
        return false;
    MStlFansForWalk fans(mesh);
    // The list as it stands: the walks add points and edit fans, not the points to start from.
    std::vector<MStlPoint*> points;
    points.reserve(size_t(mesh->GetPoints().Container().GetCount()));
    for (MStlPointNode* n = mesh->GetPoints().Container().GetHeadNode(); n; n = n->next)
        points.push_back(&n->value);
    if (!points.empty()) {
        // 64-bit, as the difference of two int32 heights can overflow. With heights from 0 to 200,
        // a point at 50 reports 25.
        const int64_t first = points.front()->z, span = int64_t(points.back()->z) - first;
        for (MStlPoint* p : points) {
            if (progress)
                progress(span == 0 ? 100 : int32_t((int64_t(p->z) - first) * 100 / span));
            for (MStlPoint* q = p; q;)
                q = NextOnWall(q, UP);
            // Starts from p again, not from where the upward walk ended.
            for (MStlPoint* q = p; q;)
                q = NextOnWall(q, DOWN);
        }
    }
    if (rebuildAfter && rebuild)
        rebuild(*mesh);
    else
        mesh->Update(0xffff);
    return true;
}
