// The mesh side of STL files: reading and writing; the header attributes are the mesh's own.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>
#include "common/files/MFile.h"
#include "common/files/MFileName.h"
#include "common/MInternalUnits.h"
#include "common/progress/ProgressReporter.h"
#include "kernel/formats/MStlFiles.h"
#include "kernel/formats/MStlRawTriangleImport.h"
#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/core/MStlBaseProperties.h"
#include "kernel/mesh/core/MStlBulkInsert.h"
#include "kernel/mesh/core/MStlTemporaryTransformation.h"
#include "kernel/mesh/storage/MStlHybrid.h"

namespace {
// Triangles of the mesh in any storage state.
int64_t StoredTriangles(MStlBase& mesh)
{
    return int64_t(mesh.GetHybrid().GetTriangleCount());
}

// The line (from 1) on which the byte at `offset` stands; the file's position moves.
int64_t LineOfOffset(MFile& file, int64_t offset)
{
    file.SEEK(0, 0);
    int64_t line = 1, at = 0;
    char buffer[65536];
    while (at < offset) {
        const unsigned got = file.READ(buffer, unsigned(std::min<int64_t>(sizeof buffer, offset - at)));
        if (got == 0)
            break;
        line += std::count(buffer, buffer + got, '\n');
        at += got;
    }
    return line;
}

// Many programs write "facet normal 0 0 0" and leave the normal to the reader, and some
// write normals against the corners' turn; kept, such a normal darkens or hides its facet
// (a facet seen edge-on is culled), so it is taken from the corners instead. A normal that
// agrees with the corners is kept as the file gives it.
bool FileNormalFits(const float n[3], const int32_t c[9])
{
    if (!std::isfinite(n[0]) || !std::isfinite(n[1]) || !std::isfinite(n[2]) ||
        (n[0] == 0.f && n[1] == 0.f && n[2] == 0.f))
        return false;
    const double u[3] = {double(int64_t(c[3]) - c[0]), double(int64_t(c[4]) - c[1]), double(int64_t(c[5]) - c[2])};
    const double v[3] = {double(int64_t(c[6]) - c[0]), double(int64_t(c[7]) - c[1]), double(int64_t(c[8]) - c[2])};
    const double x = u[1] * v[2] - u[2] * v[1], y = u[2] * v[0] - u[0] * v[2], z = u[0] * v[1] - u[1] * v[0];
    // Corners on one line have no turn to disagree with.
    if (x == 0 && y == 0 && z == 0)
        return true;
    return double(n[0]) * x + double(n[1]) * y + double(n[2]) * z > 0;
}
} // namespace

int MStlBase::ReadStl(MFile& file, int sameOrientation, int oppositeOrientation, StlImportPlacement* placement,
                      IncrementalProgress* progress, StlReadReport* report)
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
    // A header that was not read (an STL inside another stream) changes nothing.
    if (source)
        if (const StlHeaderAttributes* h = source->GetHeaderAttributes())
            ApplyHeaderAttributes(*h);
    const int64_t taken = StoredTriangles(*this);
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
    if (report) {
        *report = StlReadReport();
        if (source) {
            report->announced = source->GetCountField();
            report->facets = source->GetRecordsRead();
            report->unusable = source->GetUnusableRecords();
            if (source->IsShorterThanCount())
                report->damage = StlReadReport::Damage::ShorterThanCount;
        }
        report->degenerate = importer.GetRefusedTriangles();
        report->doubles = taken - StoredTriangles(*this);
    }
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

int MStlBase::ReadAsciiStl(MFile& file, int sameOrientation, int oppositeOrientation, IncrementalProgress* progress,
                           StlReadReport* report)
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
    StlReadReport found;
    float n[3] = {0, 0, 0}, v[3][3] = {};
    // Where the facet being read began, and whether its normal and corners all parsed.
    int64_t facetStart = 0;
    bool normalRead = true, cornersRead = true, cut = false;
    // The keywords stop inside a facet: the file was cut there.
    const auto cutOff = [&cut] {
        cut = true;
        return false;
    };
    auto facet = [&]() {
        if (!tokens.SkipTo("facet"))
            return false;
        ++found.facets;
        facetStart = tokens.GetPosition();
        const int64_t before = tokens.GetUnreadableNumbers();
        if (normals && (!tokens.SkipTo("normal") || !tokens.ReadNumbers(n)))
            return cutOff();
        const int64_t afterNormal = tokens.GetUnreadableNumbers();
        if (!tokens.SkipTo("outer") || !tokens.SkipTo("loop"))
            return cutOff();
        for (auto& c : v)
            if (!tokens.SkipTo("vertex") || !tokens.ReadNumbers(c))
                return cutOff();
        if (!tokens.SkipTo("endloop") || !tokens.SkipTo("endfacet"))
            return cutOff();
        normalRead = afterNormal == before;
        cornersRead = tokens.GetUnreadableNumbers() == afterNormal;
        return true;
    };
    m_properties->ResetBoundingBox();
    const double u = std::trunc(StdBase::MInternalUnits::Get());
    // Facets go into the mesh as they are read; equal corners meet there.
    MStlBulkTriangleInsert bulk(*this, 0);
    while (facet()) {
        if (progress)
            progress->IncValue();
        // A number that does not parse is never taken as some value: the facet is left out.
        if (!cornersRead) {
            ++found.unreadable;
            continue;
        }
        int32_t c[9];
        bool ok = true;
        for (int i = 0; i < 9 && ok; ++i)
            ok = StlFileToInternal(double(v[i / 3][i % 3]) * u, c[i]);
        // A coordinate the mesh cannot hold drops the facet, as binary reading does.
        if (!ok)
            ++found.unusable;
        else if (!bulk.Add(c, normals && normalRead && FileNormalFits(n, c) ? n : nullptr))
            ++found.degenerate;
    }
    bulk.Finish();
    // The facet the file ends in was begun, not read.
    found.facets -= cut;
    const int64_t taken = StoredTriangles(*this);
    RemoveDoubleTriangles(sameOrientation, oppositeOrientation);
    ShrinkFans();
    UpdateProperties(true, true);
    OnUpdateTopology(false);
    OnUpdateData(false);
    OnGeometryChanged(true);
    if (report) {
        found.doubles = taken - StoredTriangles(*this);
        const int64_t firstBad = tokens.GetFirstUnreadablePosition();
        if (firstBad >= 0) {
            found.damage = StlReadReport::Damage::UnreadableNumber;
            found.token = tokens.GetFirstUnreadableText();
            found.line = LineOfOffset(file, firstBad);
        } else if (cut) {
            found.damage = StlReadReport::Damage::EndsInsideFacet;
            found.line = LineOfOffset(file, facetStart);
        }
        *report = found;
    }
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
    // The writer scales each coordinate as it writes it: scaling the mesh's whole-number points
    // first would make neighbouring points fall together at large factors.
    MFile file(262144);
    if (!file.OPEN_WRITE(MFileName(fileName)))
        return false;
    MStlBinaryWriter writer(&file, true);
    const bool ok = writer.WriteMesh(this, unitsPerFileUnit);
    const bool counted = writer.WriteFacetCount();
    writer.Close();
    file.CLOSE();
    return ok && counted && file.GET_RESULT() == 0;
}
