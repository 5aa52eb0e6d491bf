// The mesh side of STL: header attributes, reading and writing.
#include <cmath>
#include <cstring>
#include <string>
#include <vector>
#include "common/MFile.h"
#include "common/MFileName.h"
#include "common/MInternalUnits.h"
#include "common/ProgressReporter.h"
#include "kernel/MStlBase.h"
#include "kernel/MStlTemporaryTransformation.h"
#include "kernel/formats/MStlFiles.h"
#include "kernel/formats/MStlRawTriangleImport.h"

namespace {
inline uint32_t GetU32(const char* p)
{
    const auto* b = reinterpret_cast<const unsigned char*>(p);
    return uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24;
}
inline void PutU32(char* p, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        p[i] = char(uint8_t(v >> (8 * i)));
}
} // namespace

const char* MStlBase::FindInHeader(const char* text, const char* header, size_t length)
{
    const size_t n = std::strlen(text);
    const size_t limit = std::min<size_t>(80, length);
    if (n == 0)
        return nullptr;
    for (size_t i = 0; i + n <= limit; ++i)
        if (header[i] == text[0] && std::memcmp(header + i, text, n) == 0)
            return header + i;
    return nullptr;
}

void MStlBase::ReadHeaderAttributes(const char* header, size_t length)
{
    StlHeaderAttributes h;
    ReadStlHeaderAttributes(reinterpret_cast<const unsigned char*>(header), length, h);
    MStlDisplayAttributes& d = *m_displayAttributes;
    d.hasColour = h.colourFound;
    // Data that would lie past the caller's buffer is neither read nor applied.
    if (h.colourData && h.material.diffuse != d.colour) {
        d.colour = h.material.diffuse;
        m_trackers[TrackColours].MarkChanged();
    }
    if (h.materialFound) {
        d.material0 = h.material.ambient;
        d.material2 = h.material.specular;
        d.material3 = h.material.emissive;
        d.materialValue = h.material.shininess;
    }
    if (h.support)
        m_properties->isSupport = true;
    if (h.solid)
        m_properties->isSupposedSolid = true;
    if (h.faces)
        m_properties->isSupposedSolid = false;
}

int MStlBase::WriteHeaderAttributes(char* buffer, size_t& position, bool withColour, size_t capacity)
{
    int last = 0;
    auto put = [&](const char* text, size_t n) {
        if (position + n + 1 > capacity)
            return false;
        std::memcpy(buffer + position, text, n);
        position += n;
        buffer[position] = 0;
        last = int(n);
        return true;
    };
    if (withColour) {
        const MStlDisplayAttributes& d = *m_displayAttributes;
        char block[36];
        std::memcpy(block, "COLOR=", 6);
        PutU32(block + 6, d.colour);
        std::memcpy(block + 10, ",MATERIAL=", 10);
        PutU32(block + 20, d.material0);
        PutU32(block + 24, d.material2);
        PutU32(block + 28, d.material3);
        uint32_t v;
        std::memcpy(&v, &d.materialValue, 4);
        PutU32(block + 32, v);
        if (!put(block, 36))
            return last;
    }
    if (m_properties->isSupport && !put(";ISSUP", 6))
        return last;
    put(m_properties->isSupposedSolid ? ";SOLID" : ";FACES", 6);
    return last;
}

int MStlBase::ReadStl(MFile& file, int sameOrientation, int oppositeOrientation, StlImportPlacement* placement,
                      IncrementalProgress* progress)
{
    auto target = std::make_shared<MStlRawTriangleTargetStlBase>(this);
    MStlRawTriangleImporter importer;
    importer.SetTarget(target);
    importer.SetFile(&file);
    importer.SetProgress(progress);
    if (placement)
        importer.SetPlacement(*placement);
    const bool ok = importer.Run();
    if (placement)
        *placement = importer.GetPlacement();
    MStlRawTriangleSourceBinaryStlFile* source = importer.GetSource();
    if (source && source->IsOpen()) {
        MStlDisplayAttributes a;
        a.material0 = source->headerMaterial.ambient;
        a.colour = source->headerMaterial.diffuse;
        a.material2 = source->headerMaterial.specular;
        a.material3 = source->headerMaterial.emissive;
        a.materialValue = source->headerMaterial.shininess;
        SetDisplayAttributes(a);
        SetHasColour(source->colourFound);
        m_properties->isSupport = source->support;
        m_properties->isSupposedSolid = source->supposedSolid;
    }
    // Outside the standard state the triangles went straight into the compact or the store.
    if (GetStorageState() == Standard) {
        RemoveDoubleTriangles(sameOrientation, oppositeOrientation);
        UpdateAll(false);
    }
    OnGeometryChanged(true);
    return ok ? 1 : 0;
}

void MStlBase::ReadStlEntry(ReadStlArguments* a)
{
    if (!a)
        return;
    a->result = a->mesh && a->file ? a->mesh->ReadStl(*a->file, a->sameOrientation, a->oppositeOrientation,
                                                      a->placement, a->progress.get())
                                   : 0;
    a->progress.reset();
}

void MStlBase::ReadAsciiStlEntry(ReadStlArguments* a)
{
    if (!a)
        return;
    a->result = a->mesh && a->file ? a->mesh->ReadAsciiStl(*a->file, a->sameOrientation, a->oppositeOrientation,
                                                           a->progress.get())
                                   : 0;
    a->progress.reset();
}

int MStlBase::ReadAsciiStl(MFile& file, int sameOrientation, int oppositeOrientation, IncrementalProgress* progress)
{
    // Text facets are added to the standard mesh; any other state is left and re-entered.
    MStlStorageStateScope standard(this, Standard);
    StlTextTokenizer tokens(file);
    tokens.Rewind();
    std::string word;
    bool normals = false;
    for (int i = 0; i < 40 && tokens.Next(word); ++i) {
        std::string lower(word);
        for (char& c : lower)
            if (c >= 'A' && c <= 'Z')
                c = char(c - 'A' + 'a');
        if (lower == "normal") {
            normals = true;
            break;
        }
    }
    tokens.Rewind();
    if (!tokens.SkipTo("solid"))
        return 0;
    float n[3] = {0, 0, 0}, v[3][3] = {};
    auto facet = [&]() {
        if (!tokens.SkipTo("facet"))
            return false;
        if (normals && (!tokens.SkipTo("normal") || !tokens.ReadNumbers(n)))
            return false;
        if (!tokens.SkipTo("outer") || !tokens.SkipTo("loop"))
            return false;
        for (auto& c : v)
            if (!tokens.SkipTo("vertex") || !tokens.ReadNumbers(c))
                return false;
        return tokens.SkipTo("endloop") && tokens.SkipTo("endfacet");
    };
    // One scan of the text: the facets are kept as read (a fifth of the text's size), counted,
    // then added.
    struct Facet {
        float n[3], v[3][3];
    };
    std::vector<Facet> facets;
    while (facet()) {
        facets.emplace_back();
        std::memcpy(facets.back().n, n, sizeof n);
        std::memcpy(facets.back().v, v, sizeof v);
    }
    PreallocateTriangles(uint32_t(facets.size()));
    m_properties->ResetBoundingBox();
    const double u = std::trunc(StdBase::MInternalUnits::Get());
    MStlBulkPointInsert bulk;
    bulk.Begin(this, int64_t(facets.size()));
    for (const Facet& f : facets) {
        if (progress)
            progress->IncValue();
        int32_t c[9];
        bool ok = true;
        for (int i = 0; i < 9 && ok; ++i)
            ok = StlFileToInternal(double(f.v[i / 3][i % 3]) * u, c[i]);
        // A coordinate the mesh cannot hold drops the facet, as binary reading does.
        if (!ok)
            continue;
        auto same = [&c](int a, int b) { return c[a] == c[b] && c[a + 1] == c[b + 1] && c[a + 2] == c[b + 2]; };
        if (same(0, 3) || same(0, 6) || same(3, 6))
            continue;
        MStlTriangle* t = AddTriangle(AddPoint(c[0], c[1], c[2]), AddPoint(c[3], c[4], c[5]), AddPoint(c[6], c[7], c[8]));
        if (t && normals)
            std::memcpy(t->normal, f.n, sizeof f.n);
    }
    std::vector<Facet>().swap(facets);
    bulk.End();
    RemoveDoubleTriangles(sameOrientation, oppositeOrientation);
    ShrinkFans();
    UpdateProperties(true, true);
    OnUpdateTopology(false);
    OnUpdateData(false);
    OnGeometryChanged(true);
    return 1;
}

int MStlBase::WriteAsciiStl(MFile& file, IncrementalProgress* progress)
{
    int written = 0;
    // Facets gather in one buffer that is written in blocks.
    std::string text = "solid\n";
    text.reserve(1 << 17);
    auto flush = [&] {
        file.WRITE(text.data(), unsigned(text.size()));
        text.clear();
    };
    ForEachTriangle([&](MStlTriangle* t) {
        if (AppendAsciiStlFacet(t, text))
            ++written;
        if (text.size() >= (1 << 16))
            flush();
        if (progress)
            progress->IncValue();
    });
    text += "endsolid\n";
    flush();
    return written;
}

bool MStlBase::WriteBinaryStl(MFile& file, bool withColour)
{
    MStlBinaryWriter writer(&file, withColour);
    const bool ok = writer.WriteMesh(this, 1.0);
    // The caller's file stays open; a count that could not be patched is a failure too.
    const bool counted = writer.WriteFacetCount();
    writer.Close();
    return ok && counted;
}

bool MStlBase::WriteStlFile(double unitsPerFileUnit, const wchar_t* fileName)
{
    if (!(unitsPerFileUnit > 0) || !std::isfinite(unitsPerFileUnit) || !fileName)
        return false;
    // The mesh is scaled for the write and put back exactly afterwards.
    const double f = 1.0 / unitsPerFileUnit;
    const double scale[16] = {f, 0, 0, 0, 0, f, 0, 0, 0, 0, f, 0, 0, 0, 0, 1};
    MStlTempTransformation scaled(this, scale);
    MFile file(262144);
    if (!file.OPEN_WRITE(MFileName(fileName)))
        return false;
    const bool ok = WriteBinaryStl(file, true);
    file.CLOSE();
    return ok && file.GET_RESULT() == 0;
}
