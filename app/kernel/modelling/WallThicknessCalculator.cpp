/*
 * Measures, for selected triangles, how far the facing wall behind them lies, and hands the result
 * on as a fraction of a thickness band. Run sorts candidate triangles into direction bins, builds
 * the trees in parallel and then searches them in parallel chunks, with one shrinking bound per
 * triangle carried from bin to bin. CWallThickness keeps mesh, result mask and settings between
 * calls. ComputeAll comes first; a refinement then goes through CreateMasks, marking and optional
 * exclusion, and ComputeMarked, since the later steps read what the earlier ones stored.
 */
#include "kernel/modelling/WallThicknessCalculator.h"

#include <algorithm>
#include <cmath>
#include <mutex>
#include "common/progress/IStatusCallback.h"
#include "kernel/geometry/Parallel.h"
#include "kernel/geometry/VectorMath.h"
#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/core/MStlBaseMasks.h"

namespace {

constexpr double kPi = 3.141592653589793;
constexpr size_t kChunk = 100;

MMPoint3d<double> NormalOf(const MStlTriangle& t)
{
    return {t.normal[0], t.normal[1], t.normal[2]};
}

// Clamped because rounding can push the dot product of two unit vectors slightly past 1, where
// acos gives NaN.
double Acos(double c)
{
    return std::acos(std::clamp(c, -1.0, 1.0));
}

// Progress and the cancel question go to the one published callback, which need not be
// safe to call from several threads.
std::mutex g_statusMutex;

} // namespace

std::array<MMPoint3d<double>, 32> WallThicknessCalculator::BinDirections()
{
    const double phi = (1.0 + std::sqrt(5.0)) / 2.0;
    std::array<MMPoint3d<double>, 32> d{};
    int n = 0;
    for (int a = -1; a <= 1; a += 2)
        for (int b = -1; b <= 1; b += 2) {
            d[n++] = {0.0, double(a), b * phi};
            d[n++] = {double(a), b * phi, 0.0};
            d[n++] = {b * phi, 0.0, double(a)};
        }
    // d[0] and d[6] differ by (0, -2, 0), so they span an icosahedron edge of length 2. The next
    // larger vertex distance is about 3.24, far outside the tolerance used below.
    const double e = VectorLength2(d[0] - d[6]);
    auto isEdge = [&](int i, int j) {
        const double l = VectorLength2(d[i] - d[j]);
        return l > e - 0.01 && l < e + 0.01;
    };
    // Three vertices at edge distance from one another form a face, and their sum points through
    // its centre. There are 20 such triples, which with the 12 vertices fill the array.
    for (int i = 0; i < 12; ++i)
        for (int j = i + 1; j < 12; ++j)
            for (int k = j + 1; k < 12; ++k)
                if (isEdge(i, j) && isEdge(j, k) && isEdge(i, k) && n < 32)
                    d[n++] = d[i] + d[j] + d[k];
    for (MMPoint3d<double>& v : d)
        NormalizeVector(v);
    return d;
}

WallThicknessCalculator::WallThicknessCalculator() : m_bins(32)
{
    const auto directions = BinDirections();
    for (size_t i = 0; i < m_bins.size(); ++i)
        m_bins[i].direction = directions[i];
}

// The per-triangle search state; the bound is this triangle's alone.
struct WallThicknessCalculator::Search {
    // maximum2, the squared search radius, doubles as the answer for a rejected candidate: the
    // bound starts there, so a rejection cannot improve on it.
    double maximum2, cosOpposite, cosConnection;

    // Gives the squared distance from t to c if c can be the opposite wall.
    double Rate(const MStlTriangle& t, const MStlTriangle& c) const
    {
        const MMPoint3d<double> nT = NormalOf(t), nC = NormalOf(c);
        // With 120 degrees the limit is -0.5: normals with a dot product of -0.9 pass, those with
        // -0.2 do not. This also stops t from finding itself.
        if (DotProduct(nT, nC) > cosOpposite)
            return maximum2;
        MMPoint3d<double> pT, pC;
        const double s = TriangleDistance(&t, &c, &pT, &pC);
        if (s != 0.0) {
            MMPoint3d<double> v = pC - pT;
            NormalizeVector(v);
            const double onC = DotProduct(nC, v), onT = DotProduct(nT, v);
            // The joining line must enter the material at t, against its normal, and leave it at
            // c, along its normal. Otherwise the gap measured is air rather than wall.
            if (onC < 0.0 || onT > 0.0)
                return maximum2;
            // At 70 degrees both absolute cosines must reach about 0.342. A connection angle above
            // 90 makes the limit negative and turns the test off.
            if (cosConnection > 0.0 && (std::fabs(onC) < cosConnection || std::fabs(onT) < cosConnection))
                return maximum2;
            return s;
        }
        // Touching triangles have no joining line to judge. If a corner of t lies behind the plane
        // of c the walls run through each other and the thickness is 0; mere contact from the
        // front does not count.
        for (int k = 0; k < 3; ++k) {
            const MStlPoint* x = t.points[k];
            const MMPoint3d<double> corner{double(x->x), double(x->y), double(x->z)};
            if (DotProduct(corner - pC, nC) < -geo::kZeroLength)
                return 0.0;
        }
        return maximum2;
    }
};

int WallThicknessCalculator::Run()
{
    m_cancelled = false;
    if (!mesh)
        return NO_MESH;
    if (!resultMask)
        return NO_RESULT_MASK;

    mesh->ForEachTriangle([&](MStlTriangle* t) {
        if (candidateMask && !candidateMask->GetInfo(*t))
            return;
        const MMPoint3d<double> n = NormalOf(*t);
        // Below any dot product of unit vectors, so the first bin is taken at once. A zero normal
        // ties everywhere, stays in bin 0 and widens that bin to 90 degrees.
        double best = -2.0;
        size_t chosen = 0;
        for (size_t i = 0; i < m_bins.size(); ++i) {
            const double d = DotProduct(n, m_bins[i].direction);
            if (d > best) {
                best = d;
                chosen = i;
            }
        }
        WallThicknessBin& bin = m_bins[chosen];
        bin.triangles.push_back(t);
        bin.maximumAngle = std::max(bin.maximumAngle, Acos(best));
    });

    const int threads = ProcessorCount();
    const int binCount = int(m_bins.size());
#pragma omp parallel for schedule(dynamic, 1) num_threads(threads)
    for (int i = 0; i < binCount; ++i) {
        WallThicknessBin& bin = m_bins[size_t(i)];
        bin.tree = std::make_unique<TriangleBoxTree>(bin.triangles.begin(), bin.triangles.end(), false, true, 3u);
        // The swap frees the list's memory, which clear would keep, and leaves the bin empty for
        // another Run.
        std::vector<MStlTriangle*>().swap(bin.triangles);
    }

    std::vector<MStlTriangle*> todo;
    mesh->ForEachTriangle([&](MStlTriangle* t) {
        if (!computeMask || computeMask->GetInfo(*t))
            todo.push_back(t);
    });

    const double oppositeRadians = oppositeAngle * kPi / 180.0;
    const Search search{maximum * maximum, std::cos(oppositeRadians), std::cos(connectionAngle * kPi / 180.0)};
    const bool status = IStatusCallback::HasInstance();
    if (status)
        IStatusCallback::STATUS_BEGIN(0.0, double(todo.size()), L"");

    // Rounds up: 250 triangles make three chunks, the last holding 50.
    const long long chunks = (long long)((todo.size() + kChunk - 1) / kChunk);
#pragma omp parallel for schedule(dynamic, 1) num_threads(threads)
    for (long long chunk = 0; chunk < chunks; ++chunk) {
        const size_t begin = size_t(chunk) * kChunk, end = std::min(todo.size(), begin + kChunk);
        size_t done = 0;
        // An OpenMP loop cannot be left early, so after a cancel the remaining chunks still start
        // but do no work and report no progress.
        for (size_t i = begin; i < end && !m_cancelled.load(std::memory_order_relaxed); ++i, ++done) {
            const MStlTriangle& t = *todo[i];
            double box[6];
            TriangleBoxTree::TriangleQueryBox(t, box);
            const MMPoint3d<double> inward = NormalOf(t) * -1.0;
            double d = maximum;
            for (const WallThicknessBin& bin : m_bins) {
                // The smallest angle that a normal in this bin can have to the inward direction.
                // With 120 degrees the limit is 60: a bin 95 degrees away with a spread of 20
                // could come as close as 75 and is skipped, while one at 75 could reach 55 and is
                // searched.
                const double a = std::max(0.0, Acos(DotProduct(bin.direction, inward)) - bin.maximumAngle);
                if (!(a <= kPi - oppositeRadians) || !bin.tree)
                    continue;
                // Starts from the best distance of the earlier bins, so later trees are cut off
                // sooner. An infinite maximum passes through until something is found.
                double bound2 = std::isfinite(d) ? d * d : d;
                MStlTriangle* nearest = nullptr;
                bin.tree->SearchNearestFirst(box, bound2, nearest,
                                             [&](MStlTriangle* c) { return search.Rate(t, *c); });
                if (std::isfinite(bound2))
                    d = std::sqrt(bound2);
            }
            if (d < minimum)
                d = minimum;
            if (d > maximum)
                d = maximum;
            resultMask->SetInfo(t, float(d));
        }
        if (status && done) {
            std::lock_guard<std::mutex> lock(g_statusMutex);
            IStatusCallback::STATUS_INC(double(done));
            if (IStatusCallback::STATUS_GET_ABORT())
                m_cancelled = true;
        }
    }
    if (status)
        IStatusCallback::STATUS_END();
    return m_cancelled ? CANCELLED : DONE;
}

CWallThickness::~CWallThickness() = default;

// Copies the current settings, so changing the public fields afterwards has no effect on a
// calculator that already exists.
void CWallThickness::NewCalculator()
{
    m_calculator = std::make_unique<WallThicknessCalculator>();
    m_calculator->mesh = m_mesh;
    m_calculator->resultMask = m_result;
    m_calculator->minimum = minimum;
    m_calculator->maximum = maximum;
    m_calculator->oppositeAngle = oppositeAngle;
    m_calculator->connectionAngle = connectionAngle;
}

float CWallThickness::Fraction(float value) const
{
    // An empty band has only its end.
    if (!(maximum > minimum))
        return 1.0f;
    // For the band 5000 to 15000, a thickness of 7500 becomes 0.25.
    return float((value - minimum) / (maximum - minimum));
}

// Stores its arguments for the refinement passes; connectionAngle is no argument and keeps the
// member's value. If Run does not finish, the result mask is not converted to fractions.
int CWallThickness::ComputeAll(MDataMask<MStlTriangle, float>* result, MStlBase* mesh, int maximumValue,
                               float angle, int minimumValue)
{
    m_mesh = mesh;
    m_result = result;
    minimum = minimumValue;
    maximum = maximumValue;
    oppositeAngle = angle;
    NewCalculator();
    const int code = m_calculator->Run();
    if (code != WallThicknessCalculator::DONE)
        return code;
    m_mesh->ForEachTriangle([&](MStlTriangle* t) { m_result->SetInfo(*t, Fraction(m_result->GetInfo(*t))); });
    return code;
}

void CWallThickness::CreateMasks()
{
    if (!m_mesh)
        return;
    // The previous calculator may still point at these masks, so it has to be replaced before
    // anything runs again.
    m_candidates.reset();
    m_compute.reset();
    m_candidates = std::make_unique<MDataMask<MStlTriangle, bool>>(&m_mesh->GetMasks(), true);
    m_compute = std::make_unique<MDataMask<MStlTriangle, bool>>(&m_mesh->GetMasks(), false);
    NewCalculator();
    m_calculator->candidateMask = m_candidates.get();
    m_calculator->computeMask = m_compute.get();
}

// Expects fractions, not distances, so it belongs after ComputeAll. It also has to follow
// CreateMasks, which sets all candidates back to true.
void CWallThickness::ExcludeThick()
{
    if (!m_mesh || !m_result || !m_candidates)
        return;
    m_mesh->ForEachTriangle([&](MStlTriangle* t) {
        if (m_result->GetInfo(*t) >= 0.9999998807907104f)
            m_candidates->SetInfo(*t, false);
    });
}

int CWallThickness::ComputeMarked()
{
    if (!m_calculator || !m_compute)
        return WallThicknessCalculator::NO_MESH;
    const int code = m_calculator->Run();
    // After a cancel the triangles not reached keep older values, which must not be
    // converted a second time.
    if (code != WallThicknessCalculator::DONE)
        return code;
    m_mesh->ForEachTriangle([&](MStlTriangle* t) {
        // Unmarked triangles already hold fractions. Converting one again would turn 0.25 into
        // (0.25 - 5000) / 10000, about -0.5.
        if (m_compute->GetInfo(*t))
            m_result->SetInfo(*t, Fraction(m_result->GetInfo(*t)));
    });
    return code;
}
