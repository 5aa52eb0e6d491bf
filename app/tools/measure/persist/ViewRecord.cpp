/*
 * Packs a view point's window, viewport, projection, angles, centre and rotation into a byte
 * string and reads part of it back. Encoding appends field after field, so the order of the put
 * calls alone fixes every offset, while decoding reads at fixed offsets. Adding, dropping or
 * moving one put call shifts what follows it and must be matched in the decoder and in
 * kViewRecordSize.
 */
#include "measure/persist/ViewRecord.h"

#include <cmath>
#include <cstdint>
#include <cstring>

#include "kernel/geometry/transforms/MMTransform.h"

namespace Measure {

namespace {

void RecordPutU32(std::string& out, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(char((v >> (8 * i)) & 0xFF));
}

void RecordPutFloat(std::string& out, double v)
{
    const float f = float(v);
    uint32_t bits = 0;
    std::memcpy(&bits, &f, 4);
    RecordPutU32(out, bits);
}

// The caller makes sure that four bytes exist from at on. The cast through uint8_t keeps bytes
// from 0x80 up from being sign-extended where char is signed: 650 is stored as 8A 02 00 00, and a
// sign-extended 8A would set the upper 24 bits.
uint32_t RecordU32At(const std::string& in, size_t at)
{
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i)
        v |= uint32_t(uint8_t(in[at + size_t(i)])) << (8 * i);
    return v;
}

float RecordFloatAt(const std::string& in, size_t at)
{
    const uint32_t bits = RecordU32At(in, at);
    float f = 0;
    std::memcpy(&f, &bits, 4);
    return f;
}

// Reserved bytes, the upper-left 3 x 3 of the matrix and of its inverse, then its
// translation column: 88 bytes.
void RecordPutMatrix(std::string& out, const MMTransformMatrix& matrix)
{
    RecordPutU32(out, 0);
    double m[16] = {}, inverse[16] = {};
    matrix.GetMatrix(m);
    MMTransformMatrix inverted(matrix);
    // A matrix without an inverse leaves nine zeros here, so the record keeps its length.
    if (inverted.Invert())
        inverted.GetMatrix(inverse);
    for (const double* values : {m, inverse})
        for (int index : {0, 1, 2, 4, 5, 6, 8, 9, 10})
            RecordPutFloat(out, values[index]);
    for (int index : {3, 7, 11})
        RecordPutFloat(out, m[index]);
}

} // namespace

std::string EncodeViewRecord(const CorvanCore::ViewPoint& view)
{
    std::string out;
    out.reserve(kViewRecordSize);
    double window[6] = {};
    view.GetViewWindow(window);
    // The window setter's order is x1, y1, x2, y2; the record starts with y1.
    const double w1 = window[0], w2 = window[2], w3 = window[1], w4 = window[3];
    int32_t viewport[4] = {};
    view.GetViewportRect(viewport);
    double angles[3] = {};
    view.GetAngles(angles[0], angles[1], angles[2]);
    const MMPoint3d<double>& centre = view.GetCenter();

    RecordPutU32(out, 0);
    for (double w : {w2, w1, w3, w4})
        RecordPutFloat(out, w);
    // The viewport goes out as edges, not sizes: left 10 and width 640 are stored as 10 and 650.
    // The decoder reads the first copy, at offset 20.
    for (int twice = 0; twice < 2; ++twice) {
        RecordPutU32(out, uint32_t(viewport[0]));
        RecordPutU32(out, uint32_t(viewport[1]));
        RecordPutU32(out, uint32_t(viewport[0] + viewport[2]));
        RecordPutU32(out, uint32_t(viewport[1] + viewport[3]));
    }
    RecordPutMatrix(out, view.GetProjectionMatrix());
    RecordPutU32(out, 0);
    for (double a : angles)
        RecordPutFloat(out, a);
    for (double c : {centre.x, centre.y, centre.z})
        RecordPutFloat(out, c);
    for (double a : angles)
        RecordPutFloat(out, a);
    RecordPutMatrix(out, view.GetRotationMatrix());
    return out;
}

bool DecodeViewRecord(const std::string& bytes, CorvanCore::ViewPoint& view)
{
    if (bytes.size() != kViewRecordSize)
        return false;
    float w[4], angles[3], centre[3];
    for (size_t i = 0; i < 4; ++i)
        w[i] = RecordFloatAt(bytes, 4 + 4 * i);
    // The angles start after 4 + 16 + 32 + 88 + 4 = 144 bytes, the centre 12 bytes later.
    for (size_t i = 0; i < 3; ++i) {
        angles[i] = RecordFloatAt(bytes, 144 + 4 * i);
        centre[i] = RecordFloatAt(bytes, 156 + 4 * i);
    }
    for (float v : w)
        if (!std::isfinite(v))
            return false;
    for (size_t i = 0; i < 3; ++i)
        if (!std::isfinite(angles[i]) || !std::isfinite(centre[i]))
            return false;
    const auto left = int32_t(RecordU32At(bytes, 20)), top = int32_t(RecordU32At(bytes, 24));
    const auto right = int32_t(RecordU32At(bytes, 28)), bottom = int32_t(RecordU32At(bytes, 32));
    // Edges far apart overflow 32 bits: -2000000000 and 2000000000 give 4000000000, which is
    // refused. Every check comes before the first setter, so a refused record leaves the view as
    // it was.
    const int64_t width = int64_t(right) - left, height = int64_t(bottom) - top;
    if (width < 0 || height < 0 || width > INT32_MAX || height > INT32_MAX)
        return false;
    // Stored as w2, w1, w3, w4.
    view.SetViewWindow(w[1], w[0], w[2], w[3]);
    view.SetViewportRect(left, top, int32_t(width), int32_t(height));
    view.SetAngles(angles[0], angles[1], angles[2]);
    view.SetCenter({centre[0], centre[1], centre[2]});
    return true;
}

} // namespace Measure
