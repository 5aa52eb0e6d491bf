/*
 * Saves and restores the settings and result meshes of the quotation's analysis views as a binary
 * record without field names, so writer and reader depend on the same order and widths. Both go
 * through named groups: Group puts the group's name into the error text before its fields are
 * handled, and the first failure ends the work with that name in place. The writer puts out every
 * group, while the reader takes a subVersion and skips the groups that an older layout lacks.
 */
#include "tooling/quotation/records/AnalysisRecord.h"

#include <memory>

#include "common/files/MFile.h"
#include "common/files/StringRecord.h"
#include "kernel/formats/MStlGlobalFileIO.h"
#include "platform/win/CodePage.h"
#include "tooling/quotation/TextRules.h"
#include "tooling/quotation/analysis/AnalysisHelpers.h"
#include "tooling/quotation/analysis/PricoraViews.h"
#include "tooling/quotation/analysis/UndercutAnalysis.h"

namespace quotation {
namespace {

// The texts that name a group while it is written and while it is read.
enum : unsigned {
    // Reading has two names more than writing, kReadScale and kReadOutside: the writer puts those
    // fields into its undercut part group, but they came with different layouts and are read on
    // their own.
    kWriteView = 35379, kWriteParting = 35380, kWriteDraft = 35381, kWriteUndercut = 35382,
    kWriteThickness = 35383, kWriteResults = 35384, kWriteThicknessPart = 35385, kWriteUndercutPart = 35386,
    kWriteRoughness = 33999, kWriteMill = 36509, kWriteValues = 37132,
    kReadView = 35387, kReadParting = 35388, kReadDraft = 35389, kReadUndercut = 35390, kReadThickness = 35391,
    kReadResults = 35392, kReadThicknessPart = 35393, kReadUndercutPart = 35394, kReadScale = 35395,
    kReadOutside = 35396, kReadRoughness = 33998, kReadMill = 36508, kReadValues = 37134,
};

// The width in the file is that of T. Where a fixed width matters the caller names the type, since
// a change to a field's own type would otherwise change the record.
template <class T>
bool Put(MFile& file, T value)
{
    return file.WRITE(&value, 1) == 1;
}

bool PutFlag(MFile& file, bool on)
{
    return Put<unsigned char>(file, on ? 1 : 0);
}

// Reads as many bytes as the target has, so a target must keep the width the writer used: a field
// written with Put<int32_t> has to stay 32 bits wide.
template <class T>
bool Get(MFile& file, T& value)
{
    return file.READ(&value, 1) == 1;
}

bool GetFlag(MFile& file, bool& on)
{
    unsigned char byte = 0;
    if (!Get(file, byte))
        return false;
    // Any non-zero byte counts as on. If the read fails, the caller's value is left as it was.
    on = byte != 0;
    return true;
}

// A flag byte comes first, so a missing mesh takes one byte and the reader knows whether mesh data
// follows. The codec only borrows the mesh and the stream.
bool PutMesh(MFile& file, const std::unique_ptr<MStlBase>& mesh)
{
    if (!PutFlag(file, bool(mesh)))
        return false;
    if (!mesh)
        return true;
    MStlGlobalFileIO io;
    io.mesh = mesh.get();
    io.stream = &file;
    io.mode = MStlGlobalFileIO::ENCODING_NATIVE;
    return io.Write() == MStlGlobalFileIO::RESULT_OK;
}

// A present mesh the codec cannot read fails the record: a result part of whatever the
// codec left would be shown and priced as if it were the analysis.
bool GetMesh(MFile& file, std::unique_ptr<MStlBase>& mesh)
{
    bool present = false;
    if (!GetFlag(file, present))
        return false;
    // An absent mesh leaves the caller's pointer untouched, so callers reset it beforehand or an
    // old result would survive.
    if (!present)
        return true;
    auto read = std::make_unique<MStlBase>();
    MStlGlobalFileIO io;
    io.mesh = read.get();
    io.stream = &file;
    io.mode = MStlGlobalFileIO::ENCODING_NATIVE;
    if (io.Read() != MStlGlobalFileIO::RESULT_OK)
        return false;
    // Handed over only after a complete read; on failure the partly read mesh is dropped here.
    mesh = std::move(read);
    return true;
}

bool PutText(MFile& file, const std::wstring& text)
{
    return hvn::detail::WriteUtf8Record(file, hvn::win::WideToUtf8(text));
}

bool GetText(MFile& file, std::wstring& text)
{
    std::string utf8;
    if (!hvn::detail::ReadUtf8Record(file, utf8))
        return false;
    text = hvn::win::Utf8ToWide(utf8);
    return true;
}

// Reads one group after naming it; false leaves the name.
template <class Body>
bool Group(std::wstring& error, unsigned id, Body&& body)
{
    // Set before the body runs, so a failure anywhere inside needs no message of its own.
    error = ResourceText(id);
    return body();
}

} // namespace

bool WriteAnalysisRecord(MFile& file, const CPricoraViews& v, std::wstring& error)
{
    const ThicknessSettings& t = v.thickness;
    const size_t triangles = v.thicknessMesh ? CollectTriangles(*v.thicknessMesh).size() : 0;
    // Values that do not fit the result mesh are not the result's: they are left out.
    const bool values = v.thicknessMesh && !v.thicknessValues.empty() && v.thicknessValues.size() == triangles;
    // The chain stops at the first group that fails. Bytes already written stay in the file, so a
    // false result means an incomplete record.
    const bool ok =
        Group(error, kWriteView, [&] { return Put<int32_t>(file, v.activeView); }) &&
        Group(error, kWriteParting,
              [&] {
                  // The constant 1 keeps a byte that the reader takes in and discards; the 0 in
                  // the undercut group and the 0.0f in the thickness group hold their places in
                  // the same way.
                  return Put(file, v.partingLineAngle) && Put<unsigned char>(file, 1) &&
                         Put<int32_t>(file, v.partingLineMode) && PutFlag(file, v.partingLineShown);
              }) &&
        Group(error, kWriteDraft,
              [&] { return Put(file, v.draftAngle) && PutFlag(file, v.draftShown) && PutFlag(file, v.draftMessage); }) &&
        Group(error, kWriteUndercut,
              [&] {
                  return Put<int32_t>(file, 0) && Put<int32_t>(file, v.undercutOffset) &&
                         PutFlag(file, v.undercutRequested);
              }) &&
        Group(error, kWriteThickness,
              [&] {
                  return Put<int32_t>(file, t.searchDistance) && Put<int32_t>(file, t.passes) &&
                         Put<int32_t>(file, t.maxEdge) && Put(file, t.wallAngle) && Put<int32_t>(file, t.maximum) &&
                         Put<int32_t>(file, t.reduction) && Put(file, 0.0f) &&
                         PutFlag(file, (v.sinkMarkShown & 0xFF) != 0);
              }) &&
        Group(error, kWriteResults, [&] { return Put<unsigned char>(file, 1); }) &&
        Group(error, kWriteThicknessPart, [&] { return PutMesh(file, v.thicknessMesh); }) &&
        Group(error, kWriteUndercutPart,
              [&] {
                  return PutMesh(file, v.undercutMesh) && Put<int32_t>(file, t.minimum) &&
                         PutFlag(file, t.hideExtremes) && PutFlag(file, v.hideOutside);
              }) &&
        Group(error, kWriteRoughness,
              [&] {
                  return PutText(file, v.roughnessChoices[0]) && PutText(file, v.roughnessChoices[1]) &&
                         PutText(file, v.roughnessChoices[2]) && PutFlag(file, v.roughnessShown);
              }) &&
        Group(error, kWriteMill,
              [&] {
                  // Only the low 16 bits are kept. A side of -1 is written as 0xFFFF and becomes
                  // -1 again through the int16_t cast on reading.
                  return Put<uint16_t>(file, uint16_t(v.millSide & 0xFFFF)) && Put(file, v.millToolDiameter) &&
                         Put(file, v.millStep) && PutMesh(file, v.millMesh);
              }) &&
        Group(error, kWriteValues, [&] {
            if (!PutFlag(file, values))
                return false;
            if (!values)
                return true;
            // The number of values is not stored: the reader takes it from the triangles of the
            // thickness mesh, which is why the two had to agree above.
            return Put<int32_t>(file, t.colourLower) && Put<int32_t>(file, t.colourUpper) &&
                   file.WRITE(v.thicknessValues.data(), unsigned(v.thicknessValues.size())) ==
                       v.thicknessValues.size();
        });
    if (ok)
        error.clear();
    return ok;
}

// Fields go straight into v, so after a failure v may be partly changed. The end argument is the
// file position where the record's bytes stop, on the same scale as TELL.
bool ReadAnalysisRecord(MFile& file, CPricoraViews& v, int subVersion, std::wstring& error, int64_t end)
{
    ThicknessSettings& t = v.thickness;
    int32_t skipped32 = 0;
    unsigned char skipped8 = 0;
    float skippedFloat = 0.0f;
    // These groups are read for every subVersion. The stored active view is taken in but not
    // applied, so v keeps the view it has.
    const bool base =
        Group(error, kReadView, [&] { return Get(file, skipped32); }) &&
        Group(error, kReadParting,
              [&] {
                  return Get(file, v.partingLineAngle) && Get(file, skipped8) && Get(file, v.partingLineMode) &&
                         GetFlag(file, v.partingLineShown);
              }) &&
        Group(error, kReadDraft,
              [&] { return Get(file, v.draftAngle) && GetFlag(file, v.draftShown) && GetFlag(file, v.draftMessage); }) &&
        Group(error, kReadUndercut,
              [&] { return Get(file, skipped32) && Get(file, v.undercutOffset) && GetFlag(file, v.undercutRequested); }) &&
        Group(error, kReadThickness, [&] {
            unsigned char sink = 0;
            if (!(Get(file, t.searchDistance) && Get(file, t.passes) && Get(file, t.maxEdge) &&
                  Get(file, t.wallAngle) && Get(file, t.maximum) && Get(file, t.reduction) &&
                  Get(file, skippedFloat) && Get(file, sink)))
                return false;
            // Only the low byte is replaced; the higher bits of sinkMarkShown are kept. With
            // 0x0100 in place and a byte of 1, the result is 0x0101.
            v.sinkMarkShown = (v.sinkMarkShown & ~0xFF) | sink;
            return true;
        });
    if (!base)
        return false;
    // Layouts that lack these fields had them off.
    v.hideOutside = false;
    t.minimum = 0;
    t.hideExtremes = false;
    // Old results go before the new ones are read, since a record may hold no meshes or values at
    // all.
    v.thicknessMesh.reset();
    v.undercutMesh.reset();
    v.thicknessValues.clear();

    unsigned char results = 0;
    if (!Group(error, kReadResults, [&] { return Get(file, results); }))
        return false;
    if (results != 0 && (!Group(error, kReadThicknessPart, [&] { return GetMesh(file, v.thicknessMesh); }) ||
                         !Group(error, kReadUndercutPart, [&] { return GetMesh(file, v.undercutMesh); })))
        return false;
    error.clear();
    // The areas are not in the record but worked out again from the mesh just read; without one
    // they take the defaults of UndercutAreas.
    const UndercutAreas areas = v.undercutMesh ? UndercutAreasOfSlabs(*v.undercutMesh) : UndercutAreas{};
    v.projectedSurface = areas.projectedSurface;
    v.undercutArea = areas.undercut;
    // Version 3 holds only the minimum, version 4 adds the flag. The version is tested before each
    // read, so an older record is not read past its own fields.
    if (subVersion >= 3 && !Group(error, kReadScale, [&] {
            return Get(file, t.minimum) && (subVersion < 4 || GetFlag(file, t.hideExtremes));
        }))
        return false;
    if (subVersion >= 4 && !Group(error, kReadOutside, [&] { return GetFlag(file, v.hideOutside); }))
        return false;
    // Version 5 has the three texts, version 6 adds the flag. For lower versions these fields keep
    // what v already held.
    if (subVersion >= 5 && !Group(error, kReadRoughness, [&] {
            return GetText(file, v.roughnessChoices[0]) && GetText(file, v.roughnessChoices[1]) &&
                   GetText(file, v.roughnessChoices[2]) && (subVersion < 6 || GetFlag(file, v.roughnessShown));
        }))
        return false;
    if (subVersion >= 7 && !Group(error, kReadMill, [&] {
            uint16_t side = 0;
            if (!Get(file, side) || !Get(file, v.millToolDiameter) || !Get(file, v.millStep))
                return false;
            v.millSide = int16_t(side);
            v.millMesh.reset();
            return GetMesh(file, v.millMesh);
        }))
        return false;
    if (subVersion >= 8 && !Group(error, kReadValues, [&] {
            bool present = false;
            if (!GetFlag(file, present))
                return false;
            if (!present)
                return true;
            // Without a thickness mesh the number of values cannot be known, so a record that
            // claims to have them fails.
            if (!v.thicknessMesh || !Get(file, t.colourLower) || !Get(file, t.colourUpper))
                return false;
            const size_t count = CollectTriangles(*v.thicknessMesh).size();
            // The count comes from the mesh; bytes the record does not hold fail before sizing.
            if (int64_t(count) * int64_t(sizeof(float)) > end - file.TELL())
                return false;
            // Read into a local vector, so a short read leaves thicknessValues empty, as cleared
            // above, and not half filled. With no triangles READ is not called.
            std::vector<float> values(count);
            if (count > 0 && file.READ(values.data(), unsigned(count)) != count)
                return false;
            v.thicknessValues = std::move(values);
            return true;
        }))
        return false;
    return true;
}

} // namespace quotation
