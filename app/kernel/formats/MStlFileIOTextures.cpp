// The "StlTextures" section of the native mesh file: every texture of the mesh's factory
// with its triangles and coordinates, bitmap, mapping settings, tool parameter blocks and
// registered ID. Reading checks every count against the bytes left and every triangle
// number against the mesh; a damaged record is dropped whole.
#include <cstring>
#include <new>
#include <string>
#include <vector>
#include "common/files/MFile.h"
#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/core/MStlIndexScopes.h"
#include "kernel/mesh/textures/MStlTexture.h"
#include "kernel/mesh/textures/MStlTextureFactory.h"
#include "kernel/formats/MStlFileIO.h"
#include "kernel/formats/MStlFileIOPlugins.h"
#include "kernel/mesh/storage/MStlHybrid.h"
#include "platform/win/CodePage.h"

namespace {

// The label field holds at most this many bytes, the closing zero included.
constexpr int32_t kMaxLabelBytes = 1024;
// Bitmaps beyond this many pixels do not fit the bitmap's 32-bit element count.
constexpr int64_t kMaxStoredPixels = int64_t(1) << 30;
// Index and six coordinates per triangle entry.
constexpr uint64_t kTriangleEntryBytes = 4 + 6 * 4;

// Writes the value's bytes as they lie in memory. WRITE counts elements, so 1 is success for every
// T. Callers name T explicitly because it fixes the field's width in the file.
template <class T>
bool Put(MFile* f, T v)
{
    return f->WRITE(&v, 1) == 1;
}

// T comes from the variable passed in, so the type of a texture or parameter field read through
// this decides how many bytes are consumed. Changing such a field's type changes the format.
template <class T>
bool Get(MFile* f, T& v)
{
    return f->READ(&v, 1) == 1;
}

bool PutFlag(MFile* f, bool v)
{
    return Put<uint8_t>(f, v ? 1 : 0);
}

// Any nonzero byte counts as true, and v keeps its value when the read fails.
bool GetFlag(MFile* f, bool& v)
{
    uint8_t b = 0;
    if (!Get(f, b))
        return false;
    v = b != 0;
    return true;
}

} // namespace

// ---- writing ----

namespace {

// Writes one record in exactly the order ReadTexture takes it. Nothing in the record is tagged, so
// a field added, moved or given another version condition here needs the same change there.
bool WriteTexture(MStlTextureFileIO& io, MStlBase* mesh, MStlTexture* t)
{
    MFile* f = io.Stream;
    MStlFileIO* Owner = io.Owner;
    const int32_t PluginVersion = io.PluginVersion;
    // Every write stands to the left of "&& ok", so it is still attempted after a failure, and one
    // failure makes the result false.
    bool ok = true;
    if (PluginVersion >= 2)
        ok = Put<int32_t>(f, int32_t(t->GetRegisteredID())) && ok;
    if (Owner->IsVersionAtLeast(4, 4)) {
        // The cut leaves room for the closing zero: at most 1023 bytes of text and a stored length
        // of at most 1024, the largest ReadTexture accepts. The label "ab" is stored as length 3
        // and three bytes.
        const std::string label = Utf8Within(t->m_name, kMaxLabelBytes - 1);
        ok = Put<int32_t>(f, int32_t(label.size() + 1)) && ok;
        ok = f->WRITE(label.c_str(), unsigned(label.size() + 1)) == label.size() + 1 && ok;
    }
    // One 28-byte entry: the triangle number, then the three u values, then the three v values.
    // ReadTexture relies on this grouping when it takes v from c[i + 3].
    auto putLink = [f, &ok](int32_t index, const MStlTextureCoordinatesEx* link) {
        const float c[6] = {link->u[0], link->u[1], link->u[2], link->v[0], link->v[1], link->v[2]};
        ok = Put<int32_t>(f, index) && ok;
        ok = f->WRITE(c, 6) == 6 && ok;
    };
    // Both branches give the same layout, and the file does not record which storage it came from.
    // The reader picks its branch by the state of its own mesh.
    if (mesh->GetStorageState() == MStlStorageState::Standard) {
        const std::vector<MStlTriangle*>& tris = t->GetTriangles();
        ok = Put<int32_t>(f, int32_t(tris.size())) && ok;
        for (MStlTriangle* tri : tris)
            putLink(tri->GetListIndex(), t->FindLink(tri));
    } else {
        const std::vector<uint32_t>& positions = t->GetTriangleIndices();
        ok = Put<int32_t>(f, int32_t(positions.size())) && ok;
        for (uint32_t i : positions)
            putLink(int32_t(i), t->FindLinkByIndex(i));
    }
    // The number of pixels is not stored. The reader takes it as width times height, so the pixel
    // array must have just that size or all later fields shift.
    const MStlTextureImage& image = t->GetImage();
    ok = Put<int32_t>(f, image.width) && ok;
    ok = Put<int32_t>(f, image.height) && ok;
    if (!image.pixels.empty())
        ok = f->WRITE(image.pixels.data(), unsigned(image.pixels.size())) == image.pixels.size() && ok;
    if (Owner->IsVersionAtLeast(4, 5)) {
        for (float v : {t->m_offset[0], t->m_offset[1], t->m_scale[0], t->m_scale[1], t->m_rotation})
            ok = Put<float>(f, v) && ok;
        ok = Put<double>(f, t->m_bitmapSize[0]) && ok;
        ok = Put<double>(f, t->m_bitmapSize[1]) && ok;
        for (bool v : {t->m_tile, t->m_keepHeight, t->m_selected, t->m_visible})
            ok = PutFlag(f, v) && ok;
    }
    // Each optional block follows a flag byte telling whether it is there, so a texture without
    // label or displacement settings costs two bytes here.
    if (PluginVersion >= 1) {
        const MStlTextureParametersLabel* label = t->FindLabelParameters();
        ok = PutFlag(f, label != nullptr) && ok;
        if (label) {
            ok = PutFlag(f, label->enabled) && ok;
            ok = Owner->PutText(label->templateText) && ok;
            ok = Owner->PutText(label->font) && ok;
            for (bool v : {label->bold, label->italic, label->underline, label->strikeout})
                ok = PutFlag(f, v) && ok;
            ok = Put<int32_t>(f, label->maxEdge) && ok;
            ok = Put<int32_t>(f, label->height) && ok;
        }
        const MStlTextureParametersDisplacement* d = t->FindDisplacementParameters();
        ok = PutFlag(f, d != nullptr) && ok;
        if (d) {
            ok = PutFlag(f, d->enabled) && ok;
            for (int32_t v : {d->dispWhite, d->dispBlack, d->maxError, d->minEdgeLength})
                ok = Put<int32_t>(f, v) && ok;
        }
        // The ID stands here from plugin version 1 on, and from version 2 also at the head of the
        // record.
        ok = Put<int32_t>(f, int32_t(t->GetRegisteredID())) && ok;
    }
    return ok;
}

} // namespace

// The section opens with its own version bytes, the plugin version from 4.10 on, and a flag for
// the factory. A null mesh or one without a factory ends after the flag and counts as success.
bool MStlTextureFileIO::Write(MStlBase* mesh)
{
    if (!Stream || !Owner)
        return false;
    if (!Put<uint8_t>(Stream, Owner->GetMajor()) || !Put<uint8_t>(Stream, Owner->GetMinor()))
        return false;
    if (Owner->IsVersionAtLeast(4, 10)) {
        if (!Put<int32_t>(Stream, PluginVersion))
            return false;
    } else
        PluginVersion = 0;
    MStlTextureFactory* factory = mesh ? mesh->FindTextureFactory() : nullptr;
    if (!PutFlag(Stream, factory != nullptr))
        return false;
    if (!factory)
        return true;
    // Stays in force until the return, since WriteTexture asks the triangles for their list index
    // in every record.
    MStlTriangleIndexingScope indexing(mesh);
    factory->ValidateCache();
    const std::vector<MStlTexture*>& textures = factory->GetTextures();
    bool ok = Put<int32_t>(Stream, int32_t(textures.size()));
    for (MStlTexture* t : textures)
        ok = WriteTexture(*this, mesh, t) && ok;
    return ok;
}

// ---- reading ----

namespace {

// Fills t from one record. On false, t may be partly filled and the stream stands somewhere inside
// the record, so the caller can neither keep t nor go on to the next one.
bool ReadTexture(MStlTextureFileIO& io, MStlBase* mesh, MStlTexture* t, const MStlTriangleTableScope& table)
{
    MFile* f = io.Stream;
    MStlFileIO* Owner = io.Owner;
    const int32_t PluginVersion = io.PluginVersion;
    uint32_t storedId = 0;
    if (PluginVersion >= 2) {
        int32_t id = 0;
        if (!Get(f, id))
            return false;
        storedId = uint32_t(id);
    }
    if (Owner->IsVersionAtLeast(4, 4)) {
        int32_t n = 0;
        // The length includes the closing zero. A length of 0 is accepted and gives an empty name.
        if (!Get(f, n) || n < 0 || n > kMaxLabelBytes || uint64_t(n) > Owner->BytesLeft())
            return false;
        std::string bytes(size_t(n), '\0');
        if (n > 0 && f->READ(bytes.data(), unsigned(n)) != unsigned(n))
            return false;
        const size_t zero = bytes.find('\0');
        if (zero != std::string::npos)
            bytes.resize(zero);
        t->m_name = hvn::win::Utf8ToWide(bytes);
    }
    int32_t count = 0;
    // Checked before the loop and in 64 bits: with 280 bytes left, 10 entries pass and 11 are
    // refused.
    if (!Get(f, count) || count < 0 || uint64_t(count) * kTriangleEntryBytes > Owner->BytesLeft())
        return false;
    const bool standard = mesh->GetStorageState() == MStlStorageState::Standard;
    const uint32_t positions = standard ? 0 : mesh->GetHybrid().GetTriangleCount();
    // Triangles are added with zero coordinates, and the values from the file are then put
    // straight into the link.
    static const float zero[6] = {0, 0, 0, 0, 0, 0};
    for (int32_t k = 0; k < count; ++k) {
        int32_t index = 0;
        float c[6];
        if (!Get(f, index) || f->READ(c, 6) != 6)
            return false;
        // Entries naming no triangle of this mesh are passed over.
        MStlTextureCoordinatesEx* link = nullptr;
        if (standard) {
            if (MStlTriangle* tri = table.At(index)) {
                t->AddTriangle(tri, zero, true);
                link = t->FindLink(tri);
            }
        } else if (index >= 0 && uint32_t(index) < positions) {
            t->AddTriangleByIndex(uint32_t(index), zero);
            link = t->FindLinkByIndex(uint32_t(index));
        }
        if (link)
            for (int i = 0; i < 3; ++i) {
                link->u[i] = c[i];
                link->v[i] = c[i + 3];
            }
    }
    int32_t width = 0, height = 0;
    if (!Get(f, width) || !Get(f, height) || width < 0 || height < 0)
        return false;
    // Widened before multiplying: 65536 by 65536 would wrap to 0 in 32 bits. The size must also be
    // covered by the bytes left before any memory is taken for it.
    const int64_t pixels = int64_t(width) * height;
    if (pixels >= kMaxStoredPixels || uint64_t(pixels) * 4 > Owner->BytesLeft())
        return false;
    MStlTextureImage& image = t->GetImage();
    // Running out of memory is reported like a damaged record instead of leaving as an exception,
    // so that Read still deletes the texture.
    try {
        image.Resize(width, height);
    } catch (const std::bad_alloc&) {
        return false;
    }
    // A bitmap of 300 by 200 gives 1.5. Height 0 would divide by zero, so the ratio is not set
    // here.
    if (height != 0)
        image.widthOverHeight = float(double(width) / double(height));
    if (pixels > 0 && f->READ(image.pixels.data(), unsigned(pixels)) != unsigned(pixels))
        return false;
    // A loaded texture is fully opaque.
    for (uint32_t& p : image.pixels)
        p |= 0xFF000000u;
    if (Owner->IsVersionAtLeast(4, 5)) {
        float rotation = 0;
        if (!Get(f, t->m_offset[0]) || !Get(f, t->m_offset[1]) || !Get(f, t->m_scale[0]) || !Get(f, t->m_scale[1]) ||
            !Get(f, rotation))
            return false;
        t->SetRotation(rotation);
        if (!Get(f, t->m_bitmapSize[0]) || !Get(f, t->m_bitmapSize[1]))
            return false;
        if (!GetFlag(f, t->m_tile) || !GetFlag(f, t->m_keepHeight) || !GetFlag(f, t->m_selected) ||
            !GetFlag(f, t->m_visible))
            return false;
    }
    if (PluginVersion >= 1) {
        bool has = false;
        if (!GetFlag(f, has))
            return false;
        // The block is requested from the texture only when the flag is set.
        if (has) {
            MStlTextureParametersLabel& l = t->GetLabelParameters();
            if (!GetFlag(f, l.enabled) || !Owner->GetText(l.templateText) || !Owner->GetText(l.font) ||
                !GetFlag(f, l.bold) || !GetFlag(f, l.italic) || !GetFlag(f, l.underline) || !GetFlag(f, l.strikeout) ||
                !Get(f, l.maxEdge) || !Get(f, l.height))
                return false;
        }
        if (!GetFlag(f, has))
            return false;
        if (has) {
            MStlTextureParametersDisplacement& d = t->GetDisplacementParameters();
            if (!GetFlag(f, d.enabled) || !Get(f, d.dispWhite) || !Get(f, d.dispBlack) || !Get(f, d.maxError) ||
                !Get(f, d.minEdgeLength))
                return false;
        }
        // Read even when the head already gave an ID, because the next record starts behind it.
        int32_t trailing = 0;
        if (!Get(f, trailing))
            return false;
        // The ID at the head wins. Plugin version 1 has only this one, and version 0 has neither,
        // which leaves 0.
        if (storedId == 0)
            storedId = uint32_t(trailing);
    }
    // Comes last, so a record that fails on the way never gets this far.
    AssignRegisteredTextureId(t, storedId);
    return true;
}

} // namespace

// Without a mesh, success is returned right behind the flag and the records stay unread in the
// stream.
bool MStlTextureFileIO::Read(MStlBase* mesh)
{
    if (!Stream || !Owner)
        return false;
    uint8_t major = 0, minor = 0;
    if (!Get(Stream, major) || !Get(Stream, minor))
        return false;
    PluginVersion = 0;
    // Decided by the version bytes just read from the section: 4.9 has no plugin version, 4.10 and
    // 5.0 have one.
    if ((major > 4 || (major == 4 && minor >= 10)) && !Get(Stream, PluginVersion))
        return false;
    bool present = false;
    if (!GetFlag(Stream, present))
        return false;
    if (!present || !mesh)
        return true;
    // Built once and shared by all records, which look up their triangle numbers in it.
    MStlTriangleTableScope table(mesh);
    MStlTextureFactory& factory = mesh->GetTextureFactory();
    int32_t count = 0;
    // Each record holds at least its triangle count and bitmap size.
    if (!Get(Stream, count) || count < 0 || uint64_t(count) * 12 > Owner->BytesLeft())
        return false;
    for (int32_t i = 0; i < count; ++i) {
        MStlTexture* t = factory.CreateTexture();
        if (!ReadTexture(*this, mesh, t, table)) {
            // Only the failing texture is removed. Those read before it stay in the factory
            // although the result is false.
            delete t;
            return false;
        }
    }
    return true;
}
