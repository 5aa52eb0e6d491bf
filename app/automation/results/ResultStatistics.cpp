/*
 * Measures a mesh and appends each figure to a result list as a named dynamic parameter.
 * AddMeshStatistics drives the work: it adds the counts, bounds, volume, area, mean triangle
 * quality, curve totals and fingerprint, then calls AddMaskStatistics for the value ranges of the
 * named masks. All figures pass through AddStatistic, which keeps names unique in the list, so the
 * caller's prefix has to tell several meshes apart. Triangles and points are visited through small
 * callback helpers, and only the quality mean spreads its work over threads.
 */
#include "automation/results/ResultStatistics.h"

#include "automation/results/MStlFingerprint.h"
#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/core/MStlBaseProperties.h"
#include "kernel/mesh/elements/MStlElements.h"
#include "kernel/mesh/features/MStlCurve.h"
#include "kernel/mesh/features/MStlFeature.h"
#include "kernel/mesh/features/MStlFeatureTriangles.h"
#include "kernel/mesh/features/MStlSurface.h"
#include "kernel/mesh/features/MStlSurfaceBorder.h"
#include "kernel/mesh/regions/MStlNamedMasks.h"
#include "kernel/mesh/regions/MStlShellManager.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <vector>

namespace {

// T becomes the type of the parameter, so the static type at the call decides whether a long, a
// double or a text is stored.
template <class T>
void AddValue(DynamicParameterList& results, const std::wstring& name, const T& value)
{
    // The new parameter is handed on as a raw pointer and nothing here deletes it.
    AddStatistic(results, new MDynamicParameter<T>(name, value));
}

void AddCount(DynamicParameterList& results, const std::wstring& name, int64_t value)
{
    // Where long has 32 bits, as on Windows, a count must not exceed 2147483647 to be stored
    // unchanged.
    AddValue(results, name, static_cast<long>(value));
}

// The running minimum, maximum, sum and count of one mask's values.
struct MaskRange {
    double minimum = std::numeric_limits<double>::max();
    // The negated maximum is needed because min() of a floating type is its smallest positive
    // normal value, which would hide negative maxima.
    double maximum = -std::numeric_limits<double>::max();
    double sum = 0.0;
    double count = 0.0;

    void Add(double v)
    {
        sum += v;
        count += 1.0;
        // Two separate tests, since the first value has to set both ends. A NaN changes neither
        // end but does enter the sum.
        if (v < minimum)
            minimum = v;
        if (v > maximum)
            maximum = v;
    }
};

// Each term divided by n, as the running mean is defined; summed in blocks of a fixed size
// on all threads and the blocks added in order, so that the mean is the same on any number
// of threads and, for a mesh of one block, that of the single running sum.
double MeanTriangleQuality(MStlFeature& surfaceList, int triangles)
{
    constexpr int64_t kQualityBlock = 8192;
    // Without triangles there are no blocks either, so a zero n is never used as a divisor and the
    // mean is 0.
    const double n = double(static_cast<uint32_t>(triangles));
    std::vector<const MStlTriangle*> all;
    // The triangles are linked, not indexed; collecting their pointers first lets the blocks start
    // anywhere.
    ForEachFeatureTriangle(&surfaceList, [&all](MStlTriangle* t, MStlSurface*) { all.push_back(t); });
    const int64_t count = int64_t(all.size());
    // Rounded up, so a partly filled last block counts: 8192 triangles make 1 block, 8193 make 2,
    // the second holding a single triangle.
    const int64_t blocks = (count + kQualityBlock - 1) / kQualityBlock;
    std::vector<double> sums(static_cast<size_t>(blocks), 0.0);
#pragma omp parallel for schedule(dynamic, 4) if (blocks > 1)
    for (int64_t b = 0; b < blocks; ++b) {
        double sum = 0.0;
        const int64_t end = std::min(count, (b + 1) * kQualityBlock);
        for (int64_t i = b * kQualityBlock; i < end; ++i) {
            const MStlTriangle* t = all[size_t(i)];
            MMPoint3d<double> p[3];
            for (int k = 0; k < 3; ++k)
                p[k] = MMPoint3d<double>(t->points[k]->x, t->points[k]->y, t->points[k]->z);
            sum += TriangleQualityRinRout(p[0], p[1], p[2]) / n;
        }
        // Each block writes only its own element, so the threads need no lock.
        sums[size_t(b)] = sum;
    }
    double quality = 0.0;
    for (const double sum : sums)
        quality += sum;
    return quality;
}

template <class F>
void ForEachMeshPoint(MStlBase& mesh, F&& f)
{
    // The link is read after f returns, so f must leave the current point in the list.
    for (MStlPoint* p = mesh.GetPointContainer().GetHead(); p; p = p->Next())
        f(p);
}

// Every mask of class Mask in the sequence, its values taken by `visit`.
template <class Mask, class Visit>
void AddMasksOf(DynamicParameterList& results, const std::list<IAmANamedStlMask*>& masks, const std::wstring& prefix,
                Visit&& visit)
{
    for (IAmANamedStlMask* named : masks) {
        const auto* mask = dynamic_cast<const Mask*>(named);
        // The cast alone would also accept classes derived from Mask; the typeid test limits the
        // match to Mask itself. The null test has to come first, because typeid of a dereferenced
        // null pointer throws.
        if (!mask || typeid(*named) != typeid(Mask))
            continue;
        MaskRange range;
        visit(*mask, range);
        const std::wstring& name = named->GetMaskId();
        AddValue(results, prefix + L"MaskMin::" + name, range.minimum);
        // Values 2, 4 and 9 give minimum 2, average 5 and maximum 9. If nothing was visited, the
        // average is 0/0, a NaN, and the two ends still hold their start values.
        AddValue(results, prefix + L"MaskAverage::" + name, range.sum / range.count);
        AddValue(results, prefix + L"MaskMax::" + name, range.maximum);
    }
}

// Drops the top byte of a 32-bit value: 0xFF000010 counts as 16.
constexpr uint32_t kLow24 = 0x00FFFFFFu;

} // namespace

void AddStatistic(DynamicParameterList& results, IDynamicParameter* statistic)
{
    AppendUniqueParameter(results, statistic);
}

// Twice the inscribed radius over the circumscribed radius, computed from the side lengths alone.
// Equal sides give 1; sides 3, 4 and 5 give s = 6 and 8 * 3 * 2 * 1 / 60 = 0.8; a flat triangle
// tends to 0.
double TriangleQualityRinRout(const MMPoint3d<double>& p0, const MMPoint3d<double>& p1, const MMPoint3d<double>& p2)
{
    const double a = p0.Distance(p1), b = p0.Distance(p2), c = p2.Distance(p1);
    // A side shorter than one unit counts as degenerate, which also keeps the divisor below from
    // being zero.
    if (a < 1.0 || b < 1.0 || c < 1.0)
        return 0.0;
    const double s = (a + b + c) * 0.5;
    const double q = 8.0 * (s - a) * (s - b) * (s - c) / (a * b * c);
    // Rounding can push the result of a nearly flat or nearly equilateral triangle just outside
    // the range.
    return std::clamp(q, 0.0, 1.0);
}

double ContourLength(const MStlSurfaceBorderContour& contour)
{
    // Coordinate differences in 64 bits: two 32-bit coordinates can differ by more than
    // a 32-bit number holds.
    const auto distance = [](const MStlPoint* a, const MStlPoint* b) {
        // A segment with a missing end adds nothing, and the walk goes on.
        if (!a || !b)
            return 0.0;
        const double dx = double(int64_t(b->x) - int64_t(a->x));
        const double dy = double(int64_t(b->y) - int64_t(a->y));
        const double dz = double(int64_t(b->z) - int64_t(a->z));
        return std::sqrt(dx * dx + dy * dy + dz * dz);
    };
    const MStlContourPoint* first = contour.GetFirst();
    if (!first)
        return 0.0;
    double length = 0.0;
    const int32_t n = contour.GetCount();
    const MStlContourPoint* r = first;
    // n points take n - 1 steps. The count also ends the walk when the last point links back to
    // the first, and r stays on the last point reached for the closing segment.
    for (int32_t i = 0; i + 1 < n && r->next; ++i, r = r->next)
        length += distance(r->point, r->next->point);
    // A square of side 10 has 30 from the loop; closed, it gains the side back to the first point
    // and has 40.
    if (contour.IsClosed() && n > 1)
        length += distance(r->point, first->point);
    return length;
}

void AddMeshStatistics(DynamicParameterList& results, MStlBase& mesh, const std::wstring& prefix)
{
    MStlShellManager* shells = MStlShellManager::Get(&mesh);
    MStlFeature& surfaceList = mesh.GetSurfaceList();
    MStlFeature* curveList = mesh.GetCurveList();

    AddCount(results, prefix + L"Points", mesh.CountPoints());
    // Kept because the quality mean further down divides by the same count.
    const int triangles = surfaceList.CountTriangles();
    AddCount(results, prefix + L"Triangles", triangles);

    // The segments of all bad contours together: contours of 3 and 5 segments give 8.
    int64_t badSegments = 0;
    const MStlSurfaceBorderBadEdges& badEdges = mesh.GetSurfaceBorder(true);
    for (const MStlSurfaceBorderContour* c = badEdges.GetFirst(); c; c = c->next)
        badSegments += c->GetSegmentCount();
    AddCount(results, prefix + L"Bad Edges", badSegments);
    AddCount(results, prefix + L"Bad Contours", mesh.GetSurfaceBorder(true).GetCount());
    AddCount(results, prefix + L"Shells", MStlShellManager::GetShellCount(shells));

    int32_t box[6] = {};
    mesh.GetProperties().GetBoundingBox(box, nullptr, nullptr);
    // Names and box values are matched by index alone, so both must keep minimum before maximum,
    // for x, y and z in turn.
    const wchar_t* const bounds[6] = {L"XMin", L"XMax", L"YMin", L"YMax", L"ZMin", L"ZMax"};
    for (int i = 0; i < 6; ++i)
        AddCount(results, prefix + bounds[i], box[i]);

    AddCount(results, prefix + L"Surfaces", surfaceList.CountSurfaces(true));
    AddCount(results, prefix + L"Features", surfaceList.CountFeatures(true));
    AddValue(results, prefix + L"Volume", mesh.GetProperties().GetMeshVolume(1));
    AddValue(results, prefix + L"SurfaceArea", mesh.GetProperties().GetMeshSurfaceArea(1));
    // Curves under the Surface List count here but not in the length and segment totals below. The
    // Curve List can be null, hence the test at each use.
    AddCount(results, prefix + L"Curves", surfaceList.CountCurves(true) + (curveList ? curveList->CountCurves(true) : 0));
    AddCount(results, prefix + L"CurveSets", curveList ? curveList->CountCurveSets(true) : 0);

    // Only the curves the Curve List holds itself: its curve sets' contours, then its own.
    double length = 0.0;
    int64_t segments = 0;
    const auto walk = [&length, &segments](const MStlSurfaceBorderContour& c) {
        length += ContourLength(c);
        segments += c.GetSegmentCount();
    };
    if (curveList) {
        for (size_t i = 0; i < curveList->CurveSets().Count(); ++i)
            for (const MStlSurfaceBorderContour* c = curveList->CurveSets().Get(i)->GetFirst(); c; c = c->next)
                walk(*c);
        // A curve is itself a contour and is walked directly, whereas a curve set holds a chain of
        // them.
        for (size_t i = 0; i < curveList->Curves().Count(); ++i)
            walk(*curveList->Curves().Get(i));
    }
    AddValue(results, prefix + L"CurvesTotalLength", length);
    AddCount(results, prefix + L"CurvesTotalNumberOfSegments", segments);

    AddValue(results, prefix + L"QualityRinRout", MeanTriangleQuality(surfaceList, triangles));

    MStlFingerprint fingerprint;
    // With names included, renaming the mesh, a feature or a surface changes the hash even if no
    // triangle does.
    fingerprint.FingerprintIncludesNames = true;
    AddValue(results, prefix + L"Hash", GetMeshHashText(mesh, fingerprint));

    AddMaskStatistics(results, mesh, prefix);
}

// Each call pairs one exact mask class with the elements that carry its values, so a mask of any
// other class adds no figures.
void AddMaskStatistics(DynamicParameterList& results, MStlBase& mesh, const std::wstring& prefix)
{
    const MStlNamedMaskList& list = mesh.GetNamedMaskList();
    MStlFeature* surfaceList = &mesh.GetSurfaceList();
    const auto& others = list.GetOtherMasks();
    const auto& colors = list.GetColorMasks();

    AddMasksOf<MStlScalarMaskPoints>(results, others, prefix, [&mesh](const auto& mask, MaskRange& r) {
        ForEachMeshPoint(mesh, [&](MStlPoint* p) { r.Add(mask.GetInfo(*p)); });
    });
    AddMasksOf<MStlScalarMaskTriangles>(results, others, prefix, [surfaceList](const auto& mask, MaskRange& r) {
        ForEachFeatureTriangle(surfaceList, [&](MStlTriangle* t, MStlSurface*) { r.Add(mask.GetInfo(*t)); });
    });
    AddMasksOf<MStlColorMaskPoints>(results, colors, prefix, [&mesh](const auto& mask, MaskRange& r) {
        // The three low bytes are compared as one number, so the highest of them weighs most:
        // 0x010000 ranks above 0x00FFFF.
        ForEachMeshPoint(mesh, [&](MStlPoint* p) { r.Add(double(mask.GetInfo(*p) & kLow24)); });
    });
    AddMasksOf<MStlColorMaskTriangles>(results, colors, prefix, [surfaceList](const auto& mask, MaskRange& r) {
        ForEachFeatureTriangle(surfaceList, [&](MStlTriangle* t, MStlSurface*) { r.Add(double(mask.GetInfo(*t) & kLow24)); });
    });
    AddMasksOf<MStlColorMaskTrianglePoints>(results, colors, prefix, [surfaceList](const auto& mask, MaskRange& r) {
        ForEachFeatureTriangle(surfaceList, [&](MStlTriangle* t, MStlSurface*) {
            const MStlColorTrianglePoints& c = mask.GetInfo(*t);
            // Three 24-bit values add up to at most 50331645, which fits 32 bits. The triangle
            // then counts as one value, their mean: 1, 2 and 4 give 7 / 3.
            const uint32_t sum = (c.colors[0] & kLow24) + (c.colors[1] & kLow24) + (c.colors[2] & kLow24);
            r.Add(double(sum) / 3.0);
        });
    });
    AddMasksOf<MStlColorMaskSurfaces>(results, colors, prefix, [surfaceList](const auto& mask, MaskRange& r) {
        // One value per visited surface, so the average is not weighted by triangle count or area.
        surfaceList->VisitSurfaces([&](MStlSurface* s) { r.Add(double(mask.GetInfo(*s) & kLow24)); });
    });
    AddMasksOf<MStlVectorMaskPoints>(results, others, prefix, [&mesh](const auto& mask, MaskRange& r) {
        ForEachMeshPoint(mesh, [&](MStlPoint* p) {
            const MMPoint3d<float>& v = mask.GetInfo(*p);
            // A vector counts by its length: (3, 4, 0) gives 5. Widening one factor makes each
            // product a double, so large components do not overflow a float.
            r.Add(std::sqrt(double(v.x) * v.x + double(v.y) * v.y + double(v.z) * v.z));
        });
    });
}
