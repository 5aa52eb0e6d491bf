#include "automation/results/MStlFingerprint.h"

#include "kernel/mesh/containers/MLittleEndian.h"
#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/elements/MStlElements.h"
#include "kernel/mesh/features/MStlFeature.h"
#include "kernel/mesh/features/MStlSurface.h"
#include "platform/win/CodePage.h"
#include "stdbase/HvnCryptography.h"

#include <algorithm>
#include <cstddef>
#include <memory>
#include <thread>
#include <vector>

namespace {

// One SHA-1 message: a fresh calculator, fed, then finalised.
class FingerprintMessage {
public:
    FingerprintMessage() { m_sha.Reset(); }

    void Feed(const uint8_t* data, size_t length)
    {
        // The calculator takes 32-bit lengths: larger blocks go in pieces.
        constexpr size_t kPiece = size_t(1) << 30;
        while (length > 0) {
            const size_t n = std::min(length, kPiece);
            m_sha.Update(data, static_cast<unsigned int>(n));
            data += n;
            length -= n;
        }
    }
    void Feed(const MStlFingerprint::Digest& d) { Feed(d.data(), d.size()); }
    // A name as UTF-16LE code units without a terminator.
    void FeedName(const wchar_t* name)
    {
        const std::string bytes = hvn::win::WideToUtf16LE(name ? name : L"");
        Feed(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    }
    MStlFingerprint::Digest Finish()
    {
        m_sha.Final();
        MStlFingerprint::Digest d{};
        m_sha.GetHash(d.data());
        return d;
    }

private:
    HvnCryptography::SHA1Calculator m_sha;
};

// Corners compare by x, then y, then z, as signed numbers.
bool CornerBelow(const int32_t* a, const int32_t* b)
{
    return std::lexicographical_compare(a, a + 3, b, b + 3);
}

// Surfaces of fewer triangles are fingerprinted on one thread.
constexpr int64_t kFingerprintParallelFrom = 32768;

// Sorted in runs, one per thread, which are then merged pairwise; the records order
// totally, so the result is the same for any number of runs.
void SortFingerprintRecords(MStlFingerprint::TriangleRecord* records, size_t n)
{
    const size_t runs = std::min<size_t>(std::max(1u, std::thread::hardware_concurrency()), 64);
    if (int64_t(n) < kFingerprintParallelFrom || runs < 2) {
        std::sort(records, records + n);
        return;
    }
    std::vector<size_t> bounds(runs + 1);
    for (size_t r = 0; r <= runs; ++r)
        bounds[r] = n * r / runs;
    const auto at = [records, &bounds](size_t r) { return records + bounds[r]; };
#pragma omp parallel for schedule(dynamic, 1)
    for (int64_t r = 0; r < int64_t(runs); ++r)
        std::sort(at(size_t(r)), at(size_t(r) + 1));
    for (size_t width = 1; width < runs; width *= 2) {
        const int64_t pairs = int64_t((runs + 2 * width - 1) / (2 * width));
#pragma omp parallel for schedule(dynamic, 1)
        for (int64_t p = 0; p < pairs; ++p) {
            const size_t first = size_t(p) * 2 * width;
            const size_t middle = std::min(first + width, runs), last = std::min(first + 2 * width, runs);
            if (middle < last)
                std::inplace_merge(at(first), at(middle), at(last));
        }
    }
}

} // namespace

MStlFingerprint::TriangleRecord MStlFingerprint::MakeTriangleRecord(const MStlTriangle& triangle)
{
    int32_t corners[3][3] = {};
    for (int i = 0; i < 3; ++i) {
        const MStlPoint* p = triangle.points[i];
        if (p) {
            corners[i][0] = p->x;
            corners[i][1] = p->y;
            corners[i][2] = p->z;
        }
    }
    // The first corner, in stored order, that no other corner is below; equal corners
    // count as neither, so a triangle of three equal corners keeps its order.
    int first = 0;
    for (int i = 0; i < 3; ++i) {
        bool smallest = true;
        for (int j = 0; j < 3; ++j)
            if (j != i && CornerBelow(corners[j], corners[i]))
                smallest = false;
        if (smallest) {
            first = i;
            break;
        }
    }
    TriangleRecord r{};
    for (int k = 0; k < 3; ++k)
        for (int c = 0; c < 3; ++c)
            r[size_t(k * 3 + c)] = corners[(first + k) % 3][c];
    return r;
}

MStlFingerprint::Digest MStlFingerprint::HashSurface(MStlSurface& surface) const
{
    MStlTriangleList& triangles = surface.GetTriangles();
    std::vector<const MStlTriangle*> order;
    order.reserve(triangles.GetCount());
    for (const MStlTriangle* t = triangles.GetHead(); t; t = t->Next())
        order.push_back(t);
    const int64_t n = int64_t(order.size());
    // Left unset here, so that the threads that make the records touch their pages first.
    const std::unique_ptr<TriangleRecord[]> records = std::make_unique_for_overwrite<TriangleRecord[]>(order.size());
#pragma omp parallel for schedule(static) if (n >= kFingerprintParallelFrom)
    for (int64_t i = 0; i < n; ++i)
        records[size_t(i)] = MakeTriangleRecord(*order[size_t(i)]);
    SortFingerprintRecords(records.get(), order.size());

    // Each record becomes its own nine little-endian numbers in place.
    static_assert(sizeof(TriangleRecord) == 36, "a record is nine packed 32-bit numbers");
    uint8_t* const bytes = reinterpret_cast<uint8_t*>(records.get());
#pragma omp parallel for schedule(static) if (n >= kFingerprintParallelFrom)
    for (int64_t i = 0; i < n; ++i)
        for (size_t k = 0; k < 9; ++k) {
            const uint32_t v = static_cast<uint32_t>(records[size_t(i)][k]);
            PutLE(bytes + size_t(i) * 36 + k * 4, v);
        }
    FingerprintMessage message;
    message.Feed(bytes, order.size() * 36);
    if (FingerprintIncludesNames)
        message.FeedName(surface.GetName());
    return message.Finish();
}

MStlFingerprint::Digest MStlFingerprint::HashFeature(MStlFeature& feature) const
{
    const size_t features = feature.Features().Count(), surfaces = feature.Surfaces().Count();
    std::vector<Digest> digests;
    digests.reserve(features + surfaces);
    for (size_t i = 0; i < features; ++i)
        digests.push_back(HashFeature(*feature.Features().Get(i)));
    for (size_t i = 0; i < surfaces; ++i)
        digests.push_back(HashSurface(*feature.Surfaces().Get(i)));
    // Each group sorted on its own, by unsigned bytes.
    std::sort(digests.begin(), digests.begin() + std::ptrdiff_t(features));
    std::sort(digests.begin() + std::ptrdiff_t(features), digests.end());

    FingerprintMessage message;
    for (const Digest& d : digests)
        message.Feed(d);
    if (FingerprintIncludesNames)
        message.FeedName(feature.GetName());
    return message.Finish();
}

MStlFingerprint::Digest MStlFingerprint::HashMesh(MStlBase& mesh) const
{
    FingerprintMessage message;
    message.Feed(HashFeature(mesh.GetSurfaceList()));
    if (FingerprintIncludesNames)
        message.FeedName(mesh.GetName());
    return message.Finish();
}

std::wstring HashToHexText(const MStlFingerprint::Digest& digest)
{
    static const wchar_t kHex[] = L"0123456789ABCDEF";
    std::wstring text;
    text.reserve(40);
    for (uint8_t b : digest) {
        text.push_back(kHex[b >> 4]);
        text.push_back(kHex[b & 0x0F]);
    }
    return text;
}

std::wstring GetMeshHashText(MStlBase& mesh, const MStlFingerprint& settings)
{
    return HashToHexText(settings.HashMesh(mesh));
}
