// The mesh side of STL: header attributes, reading and writing.
#include <cmath>
#include <cstring>
#include <string>
#include <vector>
#include "common/MFile.h"
#include "common/MFileName.h"
#include "common/MInternalUnits.h"
#include "common/ProgressReporter.h"
#include "kernel/MLittleEndian.h"
#include "kernel/MStlBase.h"
#include "kernel/MStlBulkInsert.h"
#include "kernel/MStlTemporaryTransformation.h"
#include "kernel/formats/MStlFiles.h"
#include "kernel/formats/MStlRawTriangleImport.h"
#include "kernel/MStlBaseProperties.h"
#include "kernel/MStlHybrid.h"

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
    ApplyHeaderAttributes(h);
}

void MStlBase::ApplyHeaderAttributes(const StlHeaderAttributes& h)
{
    // The header is the whole statement of the part's look and flags: what it does not
    // hold takes its default. Colour or material data past the caller's buffer was not
    // read and is the default too.
    MStlDisplayAttributes a;
    a.colour = h.material.diffuse;
    a.material0 = h.material.ambient;
    a.material2 = h.material.specular;
    a.material3 = h.material.emissive;
    a.materialValue = h.material.shininess;
    SetDisplayAttributes(a);
    SetHasColour(h.colourFound);
    m_properties->isSupport = h.support;
    m_properties->isSupposedSolid = h.SupposedSolid();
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
        const MStlDisplayAttributes& d = m_displayAttributes;
        uint8_t block[36];
        std::memcpy(block, "COLOR=", 6);
        PutLE(block + 6, d.colour);
        std::memcpy(block + 10, ",MATERIAL=", 10);
        PutLE(block + 20, d.material0);
        PutLE(block + 24, d.material2);
        PutLE(block + 28, d.material3);
        PutLEFloat(block + 32, d.materialValue);
        if (!put(reinterpret_cast<const char*>(block), 36))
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
    // A header that was not read (an STL inside another stream) changes nothing.
    if (MStlRawTriangleSourceBinaryStlFile* source = importer.GetSource())
        if (const StlHeaderAttributes* h = source->GetHeaderAttributes())
            ApplyHeaderAttributes(*h);
    // Outside the standard state the triangles went straight into the compact or the store.
    if (GetStorageState() == MStlStorageState::Standard) {
        RemoveDoubleTriangles(sameOrientation, oppositeOrientation);
        // UpdateAll without its normals: every triangle got its normal from its integer
        // corners as it was added.
        OnUpdateTopology(false);
        UpdateProperties(false, true);
        OnUpdateData(false);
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
    MStlStorageStateScope standard(this, MStlStorageState::Standard);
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
    m_properties->ResetBoundingBox();
    const double u = std::trunc(StdBase::MInternalUnits::Get());
    // Facets go into the mesh as they are read; equal corners meet there.
    MStlBulkTriangleInsert bulk(*this, 0);
    while (facet()) {
        if (progress)
            progress->IncValue();
        int32_t c[9];
        bool ok = true;
        for (int i = 0; i < 9 && ok; ++i)
            ok = StlFileToInternal(double(v[i / 3][i % 3]) * u, c[i]);
        // A coordinate the mesh cannot hold drops the facet, as binary reading does.
        if (ok)
            bulk.Add(c, normals ? n : nullptr);
    }
    bulk.Finish();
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
