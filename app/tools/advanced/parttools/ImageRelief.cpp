/*
 * Turns a picture into a closed, framed relief mesh. The file is read whole and decoded, its
 * pixels become a grid of grey values turned to column order with the bottom row first, and
 * BuildImageRelief makes one vertex per grid value. CheckRelief runs before the first point is
 * added, and the integer casts in the builder depend on the limits it enforces. The builder then
 * works from the inside outwards: relief, border strips, pocket walls, frame top, and last the
 * floor and outer walls, each step reusing the points of the one before so that the surfaces join
 * without gaps.
 */
#include "tools/advanced/parttools/ImageRelief.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>
#include <limits>

#include "kernel/mesh/core/MStlBase.h"
#include "platform/gdiplus/ImageDecode.h"
#include "platform/win/CodePage.h"

namespace ImageRelief {

namespace {

// An empty file counts as a failure, so the decoder is not handed zero bytes.
bool ReadFile(const std::wstring& path, std::vector<uint8_t>& bytes)
{
    std::ifstream in(hvn::win::WideToUtf8(path), std::ios::binary);
    if (!in)
        return false;
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad() && !bytes.empty();
}

// The conditions run from left to right, each relying on the one before. A decoded picture without
// width or height is refused too.
bool Decode(const std::wstring& path, hvn::gdiplus::DecodedImage& image)
{
    std::vector<uint8_t> bytes;
    return !path.empty() && ReadFile(path, bytes) && hvn::gdiplus::DecodeImage(bytes.data(), bytes.size(), image) &&
           image.width > 0 && image.height > 0;
}

// Cuts towards zero, so 2.9 gives 2 and -2.9 gives -2. The value must already fit 32 bits.
int32_t Trunc(double v)
{
    return int32_t(std::trunc(v));
}

// Four corners of a rectangle at one height, counter-clockwise from (x0, y0) seen from above.
struct Ring {
    MStlPoint* p[4];
};

// The corner order matters: the walls and the frame step from corner to corner by index and take
// their facing from it.
Ring MakeRing(MStlBase& mesh, int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t z)
{
    return {{mesh.AddPoint(x0, y0, z, true), mesh.AddPoint(x1, y0, z, true), mesh.AddPoint(x1, y1, z, true),
             mesh.AddPoint(x0, y1, z, true)}};
}

} // namespace

// Each channel is masked to its low byte, so a caller may pass a shifted pixel with higher bits
// still set. Pure red gives 76.245, hence 76.
uint16_t GreyOf(uint32_t red, uint32_t green, uint32_t blue)
{
    const double g = 0.299 * double(red & 0xFF) + 0.589 * double(green & 0xFF) + 0.114 * double(blue & 0xFF);
    return uint16_t(std::fmin(std::trunc(g), 255.0));
}

GreyGrid GreyGridFromPixels(uint32_t width, uint32_t height, const std::vector<uint32_t>& pixels)
{
    GreyGrid grid;
    // The product is taken in 64 bits, as two 32-bit sizes could wrap and let a short pixel array
    // through. Surplus pixels are ignored.
    if (uint64_t(width) * height == 0 || pixels.size() < uint64_t(width) * height)
        return grid;
    grid.width = width;
    grid.height = height;
    grid.grey.resize(size_t(width) * height);
    for (uint32_t k = 0; k < height; ++k) {
        // Row 0 of the grid is the picture's bottom row.
        const uint32_t* row = pixels.data() + size_t(height - 1 - k) * width;
        for (uint32_t i = 0; i < width; ++i) {
            const uint32_t p = row[i];
            // In a picture 3 wide and 2 high, the second pixel of the top row has i = 1 and k = 1
            // and lands at index 1 * 2 + 1 = 3.
            grid.grey[size_t(i) * height + k] = GreyOf(p >> 16, p >> 8, p);
        }
    }
    return grid;
}

bool ReadGreyGrid(const std::wstring& path, GreyGrid& out)
{
    // Cleared first, so a failure leaves no values of an earlier picture behind.
    out = GreyGrid();
    hvn::gdiplus::DecodedImage image;
    if (!Decode(path, image))
        return false;
    out = GreyGridFromPixels(image.width, image.height, image.pixels);
    return out.width > 0;
}

bool ReadPictureSize(const std::wstring& path, uint32_t& width, uint32_t& height)
{
    hvn::gdiplus::DecodedImage image;
    if (!Decode(path, image)) {
        width = height = 0;
        return false;
    }
    width = image.width;
    height = image.height;
    return true;
}

// Reports the first rule that is broken, in the order tested. The comparisons are negated so that
// NaN fails them too.
ReliefCheck CheckRelief(uint32_t width, uint32_t height, const ReliefSizes& s)
{
    if (width == 0 || height == 0)
        return ReliefCheck::NoPixels;
    if (!(s.pixelX >= kMinPixelUnits) || !(s.pixelY >= kMinPixelUnits))
        return ReliefCheck::PixelTooSmall;
    if (!(std::trunc(s.reliefHeight) >= 1.0))
        return ReliefCheck::ReliefTooLow;
    // Compares the truncated values, since those are what the builder uses: a depth of 5.9 over a
    // relief of 5.2 is 5 against 5 and is refused.
    if (!(std::trunc(s.frameDepth) - std::trunc(s.reliefHeight) >= 1.0))
        return ReliefCheck::FrameNotDeeper;
    for (double f : s.frame)
        if (!(std::trunc(f) >= 1.0))
            return ReliefCheck::FrameTooNarrow;
    // Every coordinate, frames included, within the mesh's 32-bit range.
    const double limit = double(std::numeric_limits<int32_t>::max()) / 2;
    const double x = double(width) * s.pixelX + s.frame[0] + s.frame[1];
    const double y = double(height) * s.pixelY + s.frame[2] + s.frame[3];
    if (!(x < limit) || !(y < limit) || !(s.frameDepth < limit))
        return ReliefCheck::TooLarge;
    return ReliefCheck::Ok;
}

// Cells, border strips and pocket walls add up to 2WH + 4W + 4H + 2; frame top, floor and outer
// walls add the fixed 18. A single pixel gives 2 + 4 + 4 + 20 = 30. A change to the builder's
// triangles must be carried over here.
uint64_t PlaqueTriangleCount(uint32_t width, uint32_t height)
{
    const uint64_t w = width, h = height;
    return 2 * w * h + 4 * w + 4 * h + 20;
}

ReliefCheck BuildImageRelief(const GreyGrid& grid, const ReliefSizes& s, MStlBase& mesh,
                             const std::function<bool(double)>& going)
{
    const uint32_t W = grid.width, H = grid.height;
    if (grid.grey.size() != size_t(W) * H)
        return ReliefCheck::NoPixels;
    if (const ReliefCheck check = CheckRelief(W, H, s); check != ReliefCheck::Ok)
        return check;

    const double px = s.pixelX, py = s.pixelY;
    // With depth 50 and relief 30, oz is 20: the pocket edge lies at 20, the frame top at 30 + 20
    // = 50 and the floor at 30 - 50 + 20 = 0.
    const int32_t relief = Trunc(s.reliefHeight), depth = Trunc(s.frameDepth);
    // The final move folded into every coordinate: the outer corner at the origin, the
    // bottom on z = 0.
    const int32_t ox = Trunc(s.frame[0]), oy = Trunc(s.frame[3]), oz = depth - relief;
    // Black has the largest logarithm, log 256 or about 5.545. For relief 30 the scale is 5, so
    // black rises 27 above the pocket edge and stays below the frame top.
    const double scale = std::trunc(double(relief) / std::log(256.0));
    auto X = [&](double x) { return Trunc(x) + ox; };
    auto Y = [&](double y) { return Trunc(y) + oy; };

    // Relief vertices, one per pixel centre, column by column like the grid.
    std::vector<MStlPoint*> centre(size_t(W) * H);
    for (uint32_t i = 0; i < W; ++i)
        for (uint32_t k = 0; k < H; ++k) {
            // White gives log 1 = 0 and lies level with the pocket edge. The cap at 255 keeps the
            // logarithm's argument at 1 or more.
            const int32_t h = Trunc(std::log(256.0 - double(std::min<uint16_t>(grid.At(i, k), 255))) * scale);
            centre[size_t(i) * H + k] = mesh.AddPoint(X((i + 0.5) * px), Y((k + 0.5) * py), h + oz, true);
        }
    auto C = [&](uint32_t i, uint32_t k) { return centre[size_t(i) * H + k]; };

    // The pocket edge at z = 0, divided at every pixel border; the corners are shared.
    std::vector<MStlPoint*> bottom(W + 1), top(W + 1), left(H + 1), right(H + 1);
    for (uint32_t i = 0; i <= W; ++i) {
        bottom[i] = mesh.AddPoint(X(i * px), Y(0), oz, true);
        top[i] = mesh.AddPoint(X(i * px), Y(H * py), oz, true);
    }
    // The side columns take over the end points of the rows, and the loop below therefore fills
    // only 1 to H - 1.
    left[0] = bottom[0], left[H] = top[0], right[0] = bottom[W], right[H] = top[W];
    for (uint32_t k = 1; k < H; ++k) {
        left[k] = mesh.AddPoint(X(0), Y(k * py), oz, true);
        right[k] = mesh.AddPoint(X(W * px), Y(k * py), oz, true);
    }

    // 1. The relief cells, column by column, asking whether to go on about a hundred times.
    const uint32_t every = std::max<uint32_t>(1, W / 100);
    // A width of 250 asks at every second column, 125 times in all. A picture one pixel wide or
    // high has no cells; the strips alone then close the pocket floor.
    for (uint32_t i = 0; i + 1 < W; ++i) {
        if (going && i % every == 0 && !going(double(i) / double(W))) {
            mesh.Clear(true);
            return ReliefCheck::Cancelled;
        }
        for (uint32_t k = 0; k + 1 < H; ++k) {
            // Both triangles run counter-clockwise seen from above, so the relief faces up.
            mesh.AddTriangle(C(i, k), C(i + 1, k + 1), C(i, k + 1));
            mesh.AddTriangle(C(i, k), C(i + 1, k), C(i + 1, k + 1));
        }
    }
    // 2. The border strips from the outer pixel centres down to the pocket edge.
    for (uint32_t i = 0; i < W; ++i) {
        // Each border pixel makes a triangle with its own piece of the pocket edge, and
        // neighbouring pixels fill the gap between with a second one.
        mesh.AddTriangle(C(i, 0), bottom[i], bottom[i + 1]);
        mesh.AddTriangle(C(i, H - 1), top[i + 1], top[i]);
        if (i + 1 < W) {
            mesh.AddTriangle(C(i, 0), bottom[i + 1], C(i + 1, 0));
            mesh.AddTriangle(C(i, H - 1), C(i + 1, H - 1), top[i + 1]);
        }
    }
    for (uint32_t k = 0; k < H; ++k) {
        mesh.AddTriangle(C(0, k), left[k + 1], left[k]);
        mesh.AddTriangle(C(W - 1, k), right[k], right[k + 1]);
        if (k + 1 < H) {
            mesh.AddTriangle(C(0, k), C(0, k + 1), left[k + 1]);
            mesh.AddTriangle(C(W - 1, k), right[k + 1], C(W - 1, k + 1));
        }
    }

    // 3. The pocket walls up to the frame top, each a fan over the divided bottom edge. The
    // walls run counter-clockwise round the pocket; b[0] lies under ta, b.back() under tb.
    const Ring inner = MakeRing(mesh, X(0), Y(0), X(W * px), Y(H * py), relief + oz);
    // All edge pieces fan out from ta, and one last triangle closes the wall at tb. The order of
    // the corners turns the wall towards the inside of the pocket.
    auto wall = [&](MStlPoint* ta, MStlPoint* tb, const std::vector<MStlPoint*>& b) {
        for (size_t j = 0; j + 1 < b.size(); ++j)
            mesh.AddTriangle(ta, b[j + 1], b[j]);
        mesh.AddTriangle(ta, tb, b.back());
    };
    // The top and left points are stored by rising x and y, but the walk round the pocket passes
    // them the other way.
    std::vector<MStlPoint*> topBack(top.rbegin(), top.rend()), leftBack(left.rbegin(), left.rend());
    wall(inner.p[0], inner.p[1], bottom);
    wall(inner.p[1], inner.p[2], right);
    wall(inner.p[2], inner.p[3], topBack);
    wall(inner.p[3], inner.p[0], leftBack);

    // 4. The frame top between the pocket and the outer rectangle.
    const int32_t x0 = X(-s.frame[0]), x1 = X(W * px + s.frame[1]);
    // Y(-s.frame[3]) truncates to exactly -oy, so the outer corner lands on 0.
    const int32_t y0 = Y(-s.frame[3]), y1 = Y(H * py + s.frame[2]);
    const Ring outer = MakeRing(mesh, x0, y0, x1, y1, relief + oz);
    for (int side = 0; side < 4; ++side) {
        const int next = (side + 1) % 4;
        mesh.AddTriangle(outer.p[side], outer.p[next], inner.p[next]);
        mesh.AddTriangle(outer.p[side], inner.p[next], inner.p[side]);
    }
    // 5. The bottom face and the outer walls.
    const Ring floor = MakeRing(mesh, x0, y0, x1, y1, relief - depth + oz);
    // Wound the other way from the frame top, because the floor faces down.
    mesh.AddTriangle(floor.p[0], floor.p[3], floor.p[2]);
    mesh.AddTriangle(floor.p[0], floor.p[2], floor.p[1]);
    for (int side = 0; side < 4; ++side) {
        const int next = (side + 1) % 4;
        mesh.AddTriangle(outer.p[next], outer.p[side], floor.p[side]);
        mesh.AddTriangle(outer.p[next], floor.p[side], floor.p[next]);
    }
    mesh.UpdateAll(true);
    return ReliefCheck::Ok;
}

// Only a dot within the file name counts: "a.b/pic" becomes "a.b/pic.stl", while "a/pic.png"
// becomes "a/pic.stl". The folder stays in the result.
std::wstring PartNameOfPicture(const std::wstring& path)
{
    const size_t slash = path.find_last_of(L"/\\");
    const size_t nameStart = slash == std::wstring::npos ? 0 : slash + 1;
    if (nameStart >= path.size())
        return std::wstring();
    const size_t dot = path.find_last_of(L'.');
    if (dot == std::wstring::npos || dot < nameStart)
        return path + L".stl";
    return path.substr(0, dot + 1) + L"stl";
}

} // namespace ImageRelief
