/*
 * Stores drawing parameters as chunks and turns them into span renderer state. Reading a parameter
 * object usually runs from Read through ReadOwnChunk to a part reader and ParChunk::Read, which
 * takes the shared flags before the class's own fields; writing follows the same order.
 * IVDrawEngine::Apply copies accepted parameters into the engine, converts their colours and sets
 * up the spans, and ReadBack returns the stored parts. The draw methods move points into view
 * space and draw nothing until Apply has selected their kind.
 */
#include "visual/Parameters.h"

#include <cmath>

#include "common/files/MFile.h"
#include "kernel/geometry/transforms/PlaneDepth.h"

namespace vis {

using namespace chunks;

namespace {

template <typename T>
MDynBase* Make()
{
    return new T;
}

bool ReadFloats(MFile& file, std::array<float, 3>& v)
{
    return file.READ(v.data(), 3) == 3;
}

// The class chunk of `record` at the file's position, through part(file, class chunk).
template <typename F>
bool ReadOwnChunk(MFile& file, F part)
{
    // No enclosing chunk is known here, so the end of the file is the bound for the header.
    Chunk cls;
    return ReadHeader(file, cls, FileEnd(file)) && part(file, cls);
}

} // namespace

// ---- IVPar -------------------------------------------------------------------------------

const MDynClassInfo& IVPar::ClassInfo()
{
    // The record is built on the first call and shared afterwards. This class passes null where
    // the concrete ones pass Make, so it has no creator.
    static const MDynClassInfo info(ClassRegistry::Global(), "IVPar", "PAR", 2, 1, nullptr, "MUID");
    return info;
}

IVPar* IVPar::Clone() const
{
    auto* copy = new IVPar;
    copy->TakeFlags(*this);
    return copy;
}

bool IVPar::WriteParPart(MFile& file) const
{
    // Two bytes, override first. No identity is written here; ParChunk::Write puts that before
    // this part.
    return WriteLeafClass(file, "PAR", 2, 1,
                          [&] { return Put(file, uint8_t(override_)) && Put(file, uint8_t(active)); });
}

bool IVPar::ReadParPart(MFile& file, const Chunk& chunk)
{
    std::vector<Chunk> children;
    if (!ListChildren(file, chunk, children))
        return false;
    const Chunk* data = nullptr;
    if (!SeekData(file, children, 2, data))
        return false;
    if (!data)
        return true;
    uint8_t over = 0, on = 1;
    if (!Get(file, over))
        return false;
    override_ = over != 0;
    // DATA 2.0 holds only the override byte, so active keeps the value it had before the read.
    // From 2.1 on the second byte must be there, or the read fails.
    if (data->minor >= 1) {
        if (!Get(file, on))
            return false;
        active = on != 0;
    }
    // Moving to the chunk's end passes over any bytes a higher minor version may have added after
    // the two flags.
    return file.SEEK(chunk.End(), 0);
}

bool IVPar::Read(MFile& file)
{
    return ReadOwnChunk(file, [&](MFile& f, const Chunk& cls) { return ReadParPart(f, cls); });
}

// ---- points and lines --------------------------------------------------------------------

bool ElementStyle::Write(MFile& file) const
{
    // The order is the file layout: four colour bytes, then three 32-bit integers. Read must take
    // them in the same sequence.
    return PutColour(file, colour) && Put(file, value2) && Put(file, value3) && Put(file, size);
}

bool ElementStyle::Read(MFile& file)
{
    return GetColour(file, colour) && Get(file, value2) && Get(file, value3) && Get(file, size);
}

const MDynClassInfo& IVParBasePoint::ClassInfo()
{
    static const MDynClassInfo info(ClassRegistry::Global(), "IVParBasePoint", "PBPNT", 2, 0, &Make<IVParBasePoint>,
                                    "IVPar");
    return info;
}

bool IVParBasePoint::WritePointPart(MFile& file)
{
    // ClassInfo() is named explicitly, so a class derived from this one still writes this part
    // under the PBPNT tag and version.
    return ParChunk::Write(file, ClassInfo(), *this, [&] { return point.Write(file); });
}

bool IVParBasePoint::ReadPointPart(MFile& file, const Chunk& chunk)
{
    // The field reader ignores its DATA chunk because this layout does not vary with the minor
    // version; IVParDepth is the class that looks at it.
    return ParChunk::Read(file, chunk, *this, [&](const Chunk&) { return point.Read(file); });
}

bool IVParBasePoint::Read(MFile& file)
{
    return ReadOwnChunk(file, [&](MFile& f, const Chunk& cls) { return ReadPointPart(f, cls); });
}

const MDynClassInfo& IVParBaseLine::ClassInfo()
{
    static const MDynClassInfo info(ClassRegistry::Global(), "IVParBaseLine", "PBLINE", 2, 0, &Make<IVParBaseLine>,
                                    "IVPar");
    return info;
}

bool IVParBaseLine::WriteLinePart(MFile& file)
{
    return ParChunk::Write(file, ClassInfo(), *this, [&] { return line.Write(file); });
}

bool IVParBaseLine::ReadLinePart(MFile& file, const Chunk& chunk)
{
    return ParChunk::Read(file, chunk, *this, [&](const Chunk&) { return line.Read(file); });
}

bool IVParBaseLine::Read(MFile& file)
{
    return ReadOwnChunk(file, [&](MFile& f, const Chunk& cls) { return ReadLinePart(f, cls); });
}

// ---- triangles ---------------------------------------------------------------------------

const MDynClassInfo& IVParTriangle::ClassInfo()
{
    static const MDynClassInfo info(ClassRegistry::Global(), "IVParTriangle", "PTRIAN", 2, 0, &Make<IVParTriangle>,
                                    "IVPar");
    return info;
}

bool IVParTriangle::WriteTrianglePart(MFile& file)
{
    return ParChunk::Write(file, ClassInfo(), *this, [&] {
        // Five colours of four bytes come first and the style after them. The array length is part
        // of the file layout, so changing it would make existing DATA chunks unreadable.
        for (const Colour& c : triangleColours)
            if (!PutColour(file, c))
                return false;
        return Put(file, triangleStyle);
    });
}

bool IVParTriangle::ReadTrianglePart(MFile& file, const Chunk& chunk)
{
    return ParChunk::Read(file, chunk, *this, [&](const Chunk&) {
        for (Colour& c : triangleColours)
            if (!GetColour(file, c))
                return false;
        return Get(file, triangleStyle);
    });
}

bool IVParTriangle::Read(MFile& file)
{
    return ReadOwnChunk(file, [&](MFile& f, const Chunk& cls) { return ReadTrianglePart(f, cls); });
}

// ---- clip --------------------------------------------------------------------------------

const MDynClassInfo& IVParClip::ClassInfo()
{
    static const MDynClassInfo info(ClassRegistry::Global(), "IVParClip", "PCLIP", 2, 0, &Make<IVParClip>, "IVPar");
    return info;
}

bool IVParClip::WriteClipPart(MFile& file)
{
    return ParChunk::Write(file, ClassInfo(), *this, [&] {
        return file.WRITE(clipNormal.data(), 3) == 3 && file.WRITE(clipPoint.data(), 3) == 3 &&
               Put(file, uint8_t(clipOn));
    });
}

bool IVParClip::ReadClipPart(MFile& file, const Chunk& chunk)
{
    return ParChunk::Read(file, chunk, *this, [&](const Chunk&) {
        // The switch is stored as one byte after six floats, and any nonzero value counts as on.
        // clipOn changes only once the whole record has been read.
        uint8_t on = 0;
        if (!ReadFloats(file, clipNormal) || !ReadFloats(file, clipPoint) || !Get(file, on))
            return false;
        clipOn = on != 0;
        return true;
    });
}

bool IVParClip::Read(MFile& file)
{
    return ReadOwnChunk(file, [&](MFile& f, const Chunk& cls) { return ReadClipPart(f, cls); });
}

// ---- depth -------------------------------------------------------------------------------

const MDynClassInfo& IVParDepth::ClassInfo()
{
    static const MDynClassInfo info(ClassRegistry::Global(), "IVParDepth", "PDEPTH", 2, 1, &Make<IVParDepth>, "IVPar");
    return info;
}

bool IVParDepth::Write(MFile& file)
{
    return ParChunk::Write(file, ClassInfo(), *this, [&] {
        // The layout is a 32-bit count, two bytes for each layer, then the depth value. Two layers
        // therefore take 4 + 2 * 2 + 4 = 12 bytes.
        if (!Put(file, uint32_t(layers.size())))
            return false;
        for (const DepthLayer& layer : layers)
            if (!Put(file, layer.index) || !Put(file, uint8_t(layer.enabled ? 1 : 0)))
                return false;
        return Put(file, depthValue);
    });
}

bool IVParDepth::Read(MFile& file)
{
    return ReadOwnChunk(file, [&](MFile& f, const Chunk& cls) {
        return ParChunk::Read(f, cls, *this, [&](const Chunk& data) {
            uint32_t n = 0;
            if (!Get(f, n))
                return false;
            // DATA 2.0 stores a layer as a four-byte colour, later minors as an index and an
            // enabled byte. With 10 bytes left, a count of 3 passes at minor 1 (6 bytes) and fails
            // at minor 0 (12 bytes). The product is taken in 64 bits so that a huge count cannot
            // wrap to a small one.
            const int64_t entryBytes = data.minor >= 1 ? 2 : 4;
            // The count is checked against the bytes left before the list is sized.
            if (int64_t(n) * entryBytes > data.End() - f.TELL())
                return false;
            layers.assign(n, DepthLayer{});
            for (DepthLayer& layer : layers) {
                if (data.minor >= 1) {
                    uint8_t enabled = 0;
                    if (!Get(f, layer.index) || !Get(f, enabled))
                        return false;
                    layer.enabled = enabled != 0;
                } else {
                    Colour c;
                    if (!GetColour(f, c))
                        return false;
                    // In the older form only the first colour byte carries the layer index. There
                    // is no enabled byte, so such layers are switched on.
                    layer.index = c[0];
                    layer.enabled = true;
                }
            }
            return Get(f, depthValue);
        });
    });
}

// ---- engine parameters -------------------------------------------------------------------

const MDynClassInfo& IVParEngine::ClassInfo()
{
    static const MDynClassInfo info(ClassRegistry::Global(), "IVParEngine", &Make<IVParEngine>, "IVPar");
    return info;
}

namespace {
const MDynClassInfo& EngineName()
{
    static const MDynClassInfo info(ClassRegistry::Global(), "IVEngine", nullptr, "MDynBase");
    return info;
}
} // namespace

// Each record is a static inside a function and does not exist until that function is first
// called. Calling them all here creates the records up front, before a class has to be found by
// name. Further calls change nothing.
void RegisterParameterClasses()
{
    (void)MUID::ClassInfo();
    (void)IVPar::ClassInfo();
    (void)IVParBasePoint::ClassInfo();
    (void)IVParBaseLine::ClassInfo();
    (void)IVParTriangle::ClassInfo();
    (void)IVParClip::ClassInfo();
    (void)IVParDepth::ClassInfo();
    (void)IVParEngine::ClassInfo();
    (void)EngineName();
}

// ---- the drawing engine ------------------------------------------------------------------

IVDrawEngine::IVDrawEngine()
{
    // With the identity in place, ToView returns points unchanged until a real view transform is
    // set.
    toView.SetIdentity();
}

// A flags byte of 2 marks colour[0] as a palette index. In a true colour mode {5, 0, 0, 2} becomes
// palette entry 5, while {200, 0, 0, 0} is returned as it is. In indexed mode it is the other way
// round: the first is kept and the second goes through the nearest-colour search. The palette is
// created on first need, which is why this method is not const.
Colour IVDrawEngine::Convert(Colour colour)
{
    if (colourMode == kIndexed && colour[3] != 2) {
        PALETTEENTRY e{colour[0], colour[1], colour[2], colour[3]};
        palette.GetOrCreate().FindNearestIndex(e);
        return Colour{e.peRed, e.peGreen, e.peBlue, e.peFlags};
    }
    if ((colourMode == kTrueColour || colourMode == kTrueColourAlt) && colour[3] == 2) {
        const PALETTEENTRY& e = palette.GetOrCreate().Entry(colour[0]);
        return Colour{e.peRed, e.peGreen, e.peBlue, e.peFlags};
    }
    return colour;
}

// One object can match several branches, since a combined parameter class derives from several
// parts. The clip branch has to run before the triangle branch, which reads clip.clipOn to choose
// the culling mode.
bool IVDrawEngine::Apply(MDynBase& parameters)
{
    // Tells whether a part was recognised, not whether it was taken: parameters refused because of
    // a stored override still give true.
    bool any = false;
    // A stored part with override set keeps its values against parameters without it.
    auto takes = [](const IVPar& stored, const IVPar& given) { return !stored.override_ || given.override_; };
    if (auto* p = dynamic_cast<IVParClip*>(&parameters)) {
        any = true;
        if (takes(clip, *p)) {
            // The flags are copied along with the values, so a part given with override set stays
            // locked until other parameters with override set replace it.
            clip.TakeFlags(*p);
            clip.clipNormal = p->clipNormal;
            clip.clipPoint = p->clipPoint;
            clip.clipOn = p->clipOn;
            if (clip.clipOn) {
                // The normal is scaled in a local copy, so ReadBack still returns the one that was
                // given. For (1, 1, 1) the length is about 1.732 and each component becomes about
                // 0.577. A zero normal is left alone, as dividing by its length would give NaN.
                float n[3] = {clip.clipNormal[0], clip.clipNormal[1], clip.clipNormal[2]};
                const float length = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
                if (length != 0)
                    for (float& c : n)
                        c /= length;
                // The plane is converted with toView as it stands now. A later change of the
                // transform reaches the spans only when clip parameters are applied again.
                const DepthFunction f = PlaneToDepthFunction(n, clip.clipPoint.data(), toView);
                spans.SetClipPlane(true, f.z0, f.a, f.b);
            } else {
                // Only the clipping bit is cleared; the other mode bits belong to other settings
                // and must survive.
                const int32_t flags = spans.ModeFlags() & ~SpanRenderer::kClipping;
                spans.SetModeFlags(flags);
            }
        }
    }
    // Shared by points and lines, which differ only in the members passed in. Writing to style and
    // selected changes the engine itself, because both are references.
    auto element = [&](auto* given, auto& stored, ElementStyle& style, const ElementStyle& from, bool& selected) {
        if (!given)
            return;
        any = true;
        if (!takes(stored, *given))
            return;
        stored.TakeFlags(*given);
        style = from;
        // The converted colour replaces the stored one, so ReadBack returns it in the form the
        // colour mode wants, not necessarily as it was given. The colour mode must therefore be
        // set before parameters are applied.
        style.colour = Convert(style.colour);
        selected = true;
    };
    if (auto* p = dynamic_cast<IVParBasePoint*>(&parameters))
        element(p, points, points.point, p->point, pointsSelected);
    if (auto* p = dynamic_cast<IVParBaseLine*>(&parameters))
        element(p, lines, lines.line, p->line, linesSelected);
    if (auto* p = dynamic_cast<IVParTriangle*>(&parameters)) {
        any = true;
        if (takes(triangles, *p)) {
            triangles.TakeFlags(*p);
            triangles.triangleStyle = p->triangleStyle;
            for (size_t i = 0; i < 5; ++i)
                triangles.triangleColours[i] = Convert(p->triangleColours[i]);
            const auto& c = triangles.triangleColours;
            Colour end = c[2], edge = c[0];
            // Clears the three low flag bits, so a flags byte of 2 becomes 0 and 12 becomes 8. The
            // copies are changed, not the stored colours, and the shade start colour c[1] keeps
            // its flags.
            end[3] &= uint8_t(~7);
            edge[3] &= uint8_t(~7);
            spans.SetShadeColours(c[1], end);
            spans.SetEdgeColour(edge, (triangles.triangleStyle & IVParTriangle::kEdges) != 0);
            const bool twoSided = (triangles.triangleStyle & IVParTriangle::kTwoSided) != 0;
            // The bit is cleared first and set again only when needed, so going back to one-sided
            // triangles without a clip plane restores culling.
            int32_t flags = spans.ModeFlags() & ~SpanRenderer::kNoCulling;
            if (twoSided || clip.clipOn)
                flags |= SpanRenderer::kNoCulling;
            spans.SetModeFlags(flags);
            // Leaving None is what allows DrawTriangle to draw at all.
            triangleOp = twoSided ? TriangleOp::TwoSided : TriangleOp::OneSided;
        }
    }
    if (auto* p = dynamic_cast<IVParDepth*>(&parameters)) {
        any = true;
        if (takes(depth, *p)) {
            depth.TakeFlags(*p);
            depth.layers = p->layers;
            depth.depthValue = p->depthValue;
            // The working and the saved settings both restart from the new parameters, dropping
            // whatever either held before.
            currentLayers = savedLayers = depth.layers;
            currentDepth = savedDepth = depth.depthValue;
        }
    }
    return any;
}

// There is no override test in this direction: the engine's flags and values replace those of the
// parameters without condition. Parts the object does not have are skipped silently.
void IVDrawEngine::ReadBack(MDynBase& parameters) const
{
    if (auto* p = dynamic_cast<IVParDepth*>(&parameters)) {
        p->TakeFlags(depth);
        p->layers = depth.layers;
        p->depthValue = depth.depthValue;
    }
    if (auto* p = dynamic_cast<IVParClip*>(&parameters)) {
        p->TakeFlags(clip);
        p->clipNormal = clip.clipNormal;
        p->clipPoint = clip.clipPoint;
        p->clipOn = clip.clipOn;
    }
    if (auto* p = dynamic_cast<IVParBaseLine*>(&parameters)) {
        p->TakeFlags(lines);
        p->line = lines.line;
    }
    if (auto* p = dynamic_cast<IVParBasePoint*>(&parameters)) {
        p->TakeFlags(points);
        p->point = points.point;
    }
    if (auto* p = dynamic_cast<IVParTriangle*>(&parameters)) {
        p->TakeFlags(triangles);
        p->triangleColours = triangles.triangleColours;
        p->triangleStyle = triangles.triangleStyle;
    }
}

void IVDrawEngine::ToView(const float in[3], float out[3]) const
{
    // Points take the linear part and then the translation. Normals do not come through here;
    // DrawTriangle uses normalMatrix for them, as a direction must not be shifted.
    MultiplyF(out, toView.linear, in);
    for (int i = 0; i < 3; ++i)
        out[i] += toView.translation[i];
}

bool IVDrawEngine::DrawElement(const ElementStyle& style, const std::function<bool()>& draw)
{
    // The element colour stands in for the end colour of the front pair during the call;
    // no flags byte reaches the buffer.
    SpanRenderer::ShadePair& front = spans.Front();
    // This is a copy, while front refers to the live pair. The whole pair is put back after the
    // call, whether or not draw succeeded, so triangles keep their shading.
    const SpanRenderer::ShadePair kept = front;
    for (int i = 0; i < 3; ++i)
        front.end[i] = style.colour[size_t(i)];
    front.endFlags = 0;
    const bool drawn = draw();
    front = kept;
    return drawn;
}

bool IVDrawEngine::DrawPoint(const float p[3])
{
    // Without this test the default style would be drawn before any point parameters had been
    // applied.
    if (!pointsSelected)
        return false;
    float v[3];
    ToView(p, v);
    return DrawElement(points.point, [&] { return spans.DrawPoint(v, points.point.size); });
}

bool IVDrawEngine::DrawLine(const float a[3], const float b[3])
{
    if (!linesSelected)
        return false;
    float va[3], vb[3];
    ToView(a, va);
    ToView(b, vb);
    // Unlike points, lines do not hand their size to the renderer, so it has no effect on this
    // call.
    return DrawElement(lines.line, [&] { return spans.DrawLine(va, vb); });
}

bool IVDrawEngine::DrawTriangle(const float normal[3], const float a[3], const float b[3], const float c[3])
{
    if (triangleOp == TriangleOp::None)
        return false;
    float n[3], va[3], vb[3], vc[3];
    MultiplyF(n, normalMatrix, normal);
    ToView(a, va);
    ToView(b, vb);
    ToView(c, vc);
    // A positive z after the transform means the face is turned towards the viewer. A face seen
    // exactly edge-on has z equal to 0 and is treated like one seen from behind.
    if (n[2] > 0)
        return spans.DrawTriangle(n, va, vb, vc);
    if (triangleOp == TriangleOp::OneSided)
        return false;
    // Faces seen from behind take the back colours as their shade pair.
    const SpanRenderer::ShadePair front = spans.Front(), back = spans.Back();
    Colour end = triangles.triangleColours[4];
    // The same three flag bits are cleared as for the front end colour in Apply, so both sides
    // reach the renderer in the same form.
    end[3] &= uint8_t(~7);
    spans.SetShadeColours(triangles.triangleColours[3], end);
    const bool drawn = spans.DrawTriangle(n, va, vb, vc);
    spans.Front() = front;
    spans.Back() = back;
    return drawn;
}

} // namespace vis
