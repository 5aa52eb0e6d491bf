#pragma once
// Parameter objects: small persistent records that say how a visual object is drawn (the
// colours of its points, lines and triangles, a clip plane, depth layers). A scene keeps
// one beside each visual; a mesh visual's own parameter class combines several. Each
// class writes its "PAR" part (the two flags) inside its own chunk, then its DATA.
//
// The drawing engine keeps a copy of the last parameter object of each kind it was given
// and turns them into the state of its span renderer.
#include <array>
#include <cstdint>
#include <vector>

#include "visual/Axis.h"
#include "visual/Bitmap.h"
#include "visual/DynObjects.h"
#include "visual/ObjectChunks.h"
#include "visual/SpanRenderer.h"

namespace vis {

class IVPar : public virtual MUID {
public:
    // "PAR", DATA 2.1; no creator.
    static const MDynClassInfo& ClassInfo();
    const MDynClassInfo& GetClassInfo() const override { return ClassInfo(); }
    bool Write(MFile& file) override { return WriteParPart(file); }
    bool Read(MFile& file) override;
    void CopyFrom(const MDynBase&) override {}
    // A plain parameter object with the same two flags; derived data is not copied.
    virtual IVPar* Clone() const;

    bool WriteParPart(MFile& file) const;
    // The "PAR" chunk whose header is chunk.
    bool ReadParPart(MFile& file, const chunks::Chunk& chunk);
    void TakeFlags(const IVPar& other)
    {
        override_ = other.override_;
        active = other.active;
    }

    bool override_ = false;
    // A scene leaves objects whose parameters are not active out of its bounds.
    bool active = true;
};

// A chunk of a parameter class: its "PAR" part, then its DATA (major 2) through fields.
// A missing DATA keeps the fields; a present but short one fails.
struct ParChunk {
    // The identity is written when record is the object's own class (not as a base part).
    template <typename F>
    static bool Write(MFile& file, const MDynClassInfo& record, IVPar& par, F fields)
    {
        chunks::ChunkWriter cls(record.TagBytes(), 2, 1), data("DATA", 2, record.VersionMinor());
        return cls.Begin(file) && par.WriteUID(file, record) && par.WriteParPart(file) && data.Begin(file) &&
               fields() && data.End(file) && cls.End(file);
    }
    // fields(data chunk) reads the fields, the file at the DATA content.
    template <typename F>
    static bool Read(MFile& file, const chunks::Chunk& chunk, IVPar& par, F fields)
    {
        std::vector<chunks::Chunk> children;
        if (!chunks::ListChildren(file, chunk, children))
            return false;
        if (const chunks::Chunk* part = chunks::FindChild(children, "PAR", 2, 2))
            if (!par.ReadParPart(file, *part))
                return false;
        const chunks::Chunk* data = nullptr;
        if (!chunks::SeekData(file, children, 2, data))
            return false;
        return (!data || fields(*data)) && file.SEEK(chunk.End(), 0);
    }
    // The class chunk at the file's position.
    template <typename F>
    static bool ReadAt(MFile& file, IVPar& par, F fields)
    {
        chunks::Chunk cls;
        return chunks::ReadHeader(file, cls, chunks::FileEnd(file)) && Read(file, cls, par, fields);
    }
};

// The colour and three values of points and of lines.
struct ElementStyle {
    Colour colour{0, 0, 0, 0};
    int32_t value2 = 0;
    int32_t value3 = 13;
    int32_t size = 1;
    bool Write(MFile& file) const;
    bool Read(MFile& file);
};

class IVParBasePoint : public virtual IVPar {
public:
    // "PBPNT", DATA 2.0.
    static const MDynClassInfo& ClassInfo();
    const MDynClassInfo& GetClassInfo() const override { return ClassInfo(); }
    bool Write(MFile& file) override { return WritePointPart(file); }
    bool Read(MFile& file) override;
    bool WritePointPart(MFile& file);
    bool ReadPointPart(MFile& file, const chunks::Chunk& chunk);
    ElementStyle point;
};

class IVParBaseLine : public virtual IVPar {
public:
    // "PBLINE", DATA 2.0.
    static const MDynClassInfo& ClassInfo();
    const MDynClassInfo& GetClassInfo() const override { return ClassInfo(); }
    bool Write(MFile& file) override { return WriteLinePart(file); }
    bool Read(MFile& file) override;
    bool WriteLinePart(MFile& file);
    bool ReadLinePart(MFile& file, const chunks::Chunk& chunk);
    ElementStyle line;
};

class IVParTriangle : public virtual IVPar {
public:
    // Style flags.
    static constexpr int32_t kEdges = 2;
    static constexpr int32_t kTwoSided = 4;
    // "PTRIAN", DATA 2.0.
    static const MDynClassInfo& ClassInfo();
    const MDynClassInfo& GetClassInfo() const override { return ClassInfo(); }
    bool Write(MFile& file) override { return WriteTrianglePart(file); }
    bool Read(MFile& file) override;
    bool WriteTrianglePart(MFile& file);
    bool ReadTrianglePart(MFile& file, const chunks::Chunk& chunk);
    // Edge, front shade start, front shade end, back shade start, back shade end.
    std::array<Colour, 5> triangleColours{};
    int32_t triangleStyle = 1;
};

class IVParClip : public virtual IVPar {
public:
    // "PCLIP", DATA 2.0.
    static const MDynClassInfo& ClassInfo();
    const MDynClassInfo& GetClassInfo() const override { return ClassInfo(); }
    bool Write(MFile& file) override { return WriteClipPart(file); }
    bool Read(MFile& file) override;
    bool WriteClipPart(MFile& file);
    bool ReadClipPart(MFile& file, const chunks::Chunk& chunk);
    std::array<float, 3> clipNormal{1, 1, 1};
    std::array<float, 3> clipPoint{0, 0, 0};
    bool clipOn = true;
};

struct DepthLayer {
    uint8_t index = 0;
    bool enabled = true;
    bool operator==(const DepthLayer&) const = default;
};

class IVParDepth : public virtual IVPar {
public:
    // "PDEPTH", DATA 2.1.
    static const MDynClassInfo& ClassInfo();
    const MDynClassInfo& GetClassInfo() const override { return ClassInfo(); }
    bool Write(MFile& file) override;
    bool Read(MFile& file) override;
    std::vector<DepthLayer> layers;
    float depthValue = 0;
};

// Registered for the class tree only: it writes and reads nothing.
class IVParEngine : public virtual IVPar {
public:
    static const MDynClassInfo& ClassInfo();
    const MDynClassInfo& GetClassInfo() const override { return ClassInfo(); }
    bool Write(MFile&) override { return true; }
    bool Read(MFile&) override { return true; }
    int32_t value1 = 8;
    int32_t value2 = 1;
    uint8_t value3 = 15;
};

// The drawing engine of mesh visuals: the last parameters of each kind, the transforms
// into the view, the colour mode of its buffer and the span renderer drawing into it.
class IVDrawEngine : public virtual MDynBase {
public:
    // Colour modes.
    static constexpr int kIndexed = 1;
    static constexpr int kTrueColour = 2;
    static constexpr int kTrueColourAlt = 8;

    IVDrawEngine();

    // Applies the parts of parameters it has, in the order clip, points, lines, triangles,
    // depth; false when it has none of them.
    bool Apply(MDynBase& parameters);
    // Copies the engine's parts back into the parts parameters has.
    void ReadBack(MDynBase& parameters) const;

    // The engine's current drawing operations; false when nothing was drawn.
    bool DrawPoint(const float p[3]);
    bool DrawLine(const float a[3], const float b[3]);
    bool DrawTriangle(const float normal[3], const float a[3], const float b[3], const float c[3]);

    // A colour as the colour mode wants it.
    Colour Convert(Colour colour);

    IVParClip clip;
    IVParBasePoint points;
    IVParBaseLine lines;
    IVParTriangle triangles;
    IVParDepth depth;
    MTransform toView;
    float normalMatrix[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    int colourMode = kTrueColour;
    MHPalette palette;
    SpanRenderer spans;
    // The depth settings in use and the ones saved beside them.
    std::vector<DepthLayer> currentLayers, savedLayers;
    float currentDepth = 0, savedDepth = 0;

    enum class TriangleOp { None, OneSided, TwoSided };
    bool pointsSelected = false;
    bool linesSelected = false;
    TriangleOp triangleOp = TriangleOp::None;

private:
    bool DrawElement(const ElementStyle& style, const std::function<bool()>& draw);
    void ToView(const float in[3], float out[3]) const;
};

void RegisterParameterClasses();

} // namespace vis
