// Any bytes through the object read loop of the visual objects: class chunks made through
// the class registry, identity chunks found wherever they stand, references resolved by
// class tag and identifier before or after their objects. The same bytes also go through
// the RLE8 decoder of palette bitmaps and their resource loader.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "common/files/MFileMemory.h"
#include "visual/Bitmap.h"
#include "visual/Dependency.h"
#include "visual/DynObjects.h"
#include "visual/VisualObjects.h"

namespace {

vis::ClassRegistry& Registry()
{
    static vis::ClassRegistry registry;
    return registry;
}

vis::MDynBase* MakeFields();
vis::MDynBase* MakeLinked();

const vis::MDynClassInfo& UidInfo()
{
    static vis::MDynClassInfo info(Registry(), "MUID", nullptr, "MDynBase");
    return info;
}
const vis::MDynClassInfo& FieldsInfo()
{
    (void)UidInfo();
    static vis::MDynClassInfo info(Registry(), "MDependency", "MDEPD", 2, 0, &MakeFields, "MUID");
    return info;
}
const vis::MDynClassInfo& LinkedInfo()
{
    static vis::MDynClassInfo info(Registry(), "Linked", "LINKED", 2, 0, &MakeLinked, "MDependency");
    return info;
}

// Four int32 fields.
struct Fields : vis::MUID {
    int32_t values[4] = {};
    const vis::MDynClassInfo& GetClassInfo() const override { return FieldsInfo(); }
    bool Read(MFile& file) override { return ReadPart(file, FieldsInfo()); }
    bool ReadPart(MFile& file, const vis::MDynClassInfo& record)
    {
        return vis::ReadClassChunk(file, record, {}, [&](MFile& f, int64_t) { return f.READ(values, 4) == 4; });
    }
};

// The fields as a base part, then a counted list of references, each behind "MD".
struct Linked : Fields {
    std::vector<vis::MHDynBase> targets;
    const vis::MDynClassInfo& GetClassInfo() const override { return LinkedInfo(); }
    bool Read(MFile& file) override
    {
        const std::vector<vis::BasePart> bases = {
            {&FieldsInfo(), [&](MFile& f) { return ReadPart(f, FieldsInfo()); }}};
        return vis::ReadClassChunk(file, LinkedInfo(), bases, [&](MFile& f, int64_t end) {
            int32_t count = 0;
            if (f.READ(&count, 1) != 1 || count < 0 || count > (end - f.TELL()) / 16)
                return false;
            for (int32_t i = 0; i < count; ++i) {
                char marker[2];
                vis::MHDynBase target;
                if (f.READ(marker, 2) != 2 || std::memcmp(marker, "MD", 2) != 0 ||
                    !vis::MUID::ReadReference(f, target, Registry()))
                    return false;
                targets.push_back(target);
            }
            return true;
        });
    }
};

vis::MDynBase* MakeFields()
{
    return new Fields;
}
vis::MDynBase* MakeLinked()
{
    return new Linked;
}

// What was read is drawn as a drawing engine would draw it (every mesh visual with every
// parameter object, into a small buffer), and scenes fit and turn their views.
void DrawObjects(const std::vector<vis::MHDynBase>& objects)
{
    std::vector<int32_t> pixels(16 * 16);
    vis::IVDrawEngine engine;
    engine.spans.SetModeFlags(vis::SpanRenderer::kTrueColour);
    engine.spans.Allocate(pixels.data(), 16, 16, 0);
    engine.spans.ClearDepth();
    for (const vis::MHDynBase& object : objects) {
        if (auto* scene = dynamic_cast<vis::IVScene*>(object.Get())) {
            scene->FitView();
            scene->SetStandardView(7);
        }
        auto* visual = dynamic_cast<vis::IVObject*>(object.Get());
        if (!visual)
            continue;
        for (const vis::MHDynBase& parameters : objects)
            if (dynamic_cast<vis::IVPar*>(parameters.Get()))
                visual->ApplyParameters(&engine, parameters.Get());
    }
}

void ReadObjects(const std::vector<uint8_t>& bytes, const vis::ClassRegistry& registry)
{
    MFileMemory stream;
    if (!stream.OPEN_READ(int32_t(bytes.size()), const_cast<uint8_t*>(bytes.data())))
        return;
    std::vector<vis::MHDynBase> objects;
    // Every read moves past at least one header, so the loop ends with the bytes.
    for (;;) {
        vis::MHDynBase object;
        if (object.Read(stream, registry) == -3)
            break;
        if (object)
            objects.push_back(object);
    }
    DrawObjects(objects);
    // A file may make objects name each other (or themselves): undo those rings of shares.
    for (vis::MHDynBase& object : objects)
        if (auto* linked = dynamic_cast<Linked*>(object.Get()))
            linked->targets.clear();
    vis::DetachGraph(objects);
    stream.CLOSE();
}

// The first two bytes choose the picture (1 to 256 bytes per row and rows), the rest is
// the compressed pixels; then the bytes as a whole bitmap resource.
void DecodePictures(const std::vector<uint8_t>& bytes)
{
    if (bytes.size() >= 2) {
        const size_t stride = size_t(bytes[0]) + 1;
        const size_t rows = size_t(bytes[1]) + 1;
        std::vector<uint8_t> pixels(stride * rows);
        (void)vis::DecodeRle8(bytes.data() + 2, bytes.size() - 2, pixels.data(), stride, rows);
    }
    vis::IVBitmapPAL bitmap;
    (void)bitmap.LoadFromBytes(bytes.data(), bytes.size());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    (void)LinkedInfo();
    if (size == 0 || size > 0x7FFFFFFF)
        return 0;
    std::vector<uint8_t> bytes(data, data + size);
    // The stand-ins of this target's registry, then the library's own classes.
    ReadObjects(bytes, Registry());
    vis::RegisterVisualClasses();
    ReadObjects(bytes, vis::ClassRegistry::Global());
    DecodePictures(bytes);
    return 0;
}
