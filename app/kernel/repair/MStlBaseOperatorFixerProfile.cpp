/*
 * Sets the defaults of a mesh repair profile, reads and writes it as XML and keeps a process-wide
 * hook that supplies a product code. On saving, the profile writes its sections in a fixed order,
 * and some of them write a nested tolerance block. On reading, the profile recognises a section by
 * its element name and pushes a handler for it, which in turn may push one for a nested block.
 * Values land directly in the profile's members, so the profile must live until reading ends. The
 * application defaults are the plain defaults with some values replaced, partly depending on the
 * product code.
 */
#include "kernel/repair/profile/MStlBaseOperatorFixerProfile.h"

#include <algorithm>
#include <mutex>
#include <utility>

#include "common/strings/ResStringHooks.h"
#include "xmlpersist/MSAXReader.h"
#include "xmlpersist/MSAXWriter.h"
#include "xmlpersist/MStreamText.h"

namespace {

// A handler that reads into a section without resetting it: the reader resets whatever
// handler it is given, and a profile file changes only the fields it names.
template <class T>
class SectionReader : public MSAXPersistHelper<T> {
public:
    explicit SectionReader(T* section) : MSAXPersistHelper<T>(section) {}
    void SetDefaults() override {}
    bool HandleTag(const std::wstring& tag, MSAXReader& reader) override
    {
        return this->m_object->HandleTag(tag, reader);
    }
};

template <class T>
void PushSection(MSAXReader& reader, T& section)
{
    // The new helper is handed over to the reader and no pointer to it is kept here. It refers to
    // the section in place, so no copying back is needed after the element ends.
    reader.PushTagHandlerHelper(new SectionReader<T>(&section));
}

// Tells equal tag names apart by the element around them: Color is taken by the double surfaces
// only directly inside DoubleSurfaces, and by the triangles only inside Triangles.
bool ParentIs(MSAXReader& reader, const wchar_t* parent)
{
    return reader.GetParentTag(1) == parent;
}

bool WriteFlag(MSAXWriter& writer, const wchar_t* tag, bool value)
{
    return writer.WriteValue(tag, value);
}

bool WriteInt(MSAXWriter& writer, const wchar_t* tag, int32_t value)
{
    return writer.WriteValue(tag, std::to_wstring(value));
}

bool WriteUnsigned(MSAXWriter& writer, const wchar_t* tag, uint32_t value)
{
    return writer.WriteValue(tag, std::to_wstring(value));
}

// Angles: 8 significant digits with the point always shown (10.0 as "10.000000").
bool WriteAngle(MSAXWriter& writer, const wchar_t* tag, float value)
{
    return writer.WriteValue(tag, value, 8, false);
}

void ReadClamped(MSAXReader& reader, int32_t& field, int32_t low, int32_t high)
{
    // Read into a local first, so a value that can't be read leaves the field as it was. One
    // outside the range moves to the nearest limit: with low = 0, a -3 in the file becomes 0.
    int value = 0;
    if (reader.ReadValue(value))
        field = std::clamp<int32_t>(value, low, high);
}

void ReadUnsigned(MSAXReader& reader, uint32_t& field)
{
    // Colours are written unsigned; a file may hold them signed.
    std::wstring text;
    reader.ReadValue(text);
    // An empty element keeps the present colour.
    if (text.empty())
        return;
    MStreamTextIn in(text);
    long long value = 0;
    in >> value;
    // The range joins those of signed and unsigned 32-bit integers. The cast wraps modulo 2^32, so
    // -1 becomes 4294967295, the same bits. Text that isn't a number, or a number outside the
    // range, leaves the field alone.
    if (!in.fail() && value >= -2147483648LL && value <= 4294967295LL)
        field = static_cast<uint32_t>(value);
}

std::mutex& ProviderLock()
{
    // Created at the first call, which C++ makes thread-safe, so the lock also works for code that
    // runs during static initialisation.
    static std::mutex lock;
    return lock;
}

FixProfileProductCodeProvider& Provider()
{
    static FixProfileProductCodeProvider provider;
    return provider;
}

} // namespace

// ---- tolerance block and raycast -----------------------------------------------------------

void FixProfileTolerances::SetDefaults()
{
    // The sections that own such a block don't call this in their own SetDefaults; they assign
    // their values field by field.
    distance = 0;
    delta = 0;
    angle = 0.0f;
    iterations = 1;
}

// No parent check is needed, since this handler is pushed only for a tolerance block. An unknown
// tag changes nothing and still returns true.
bool FixProfileTolerances::HandleTag(const std::wstring& tag, MSAXReader& reader)
{
    if (tag == L"Distance")
        reader.ReadValue(distance);
    else if (tag == L"Delta")
        reader.ReadValue(delta);
    else if (tag == L"Angle")
        reader.ReadValue(angle);
    else if (tag == L"Iterations")
        ReadClamped(reader, iterations, 0, kMaxIterations);
    return true;
}

bool FixProfileTolerances::Write(MSAXWriter& writer) const
{
    bool ok = WriteInt(writer, L"Distance", distance);
    // The write stands left of the && so that it runs even after an earlier failure, while a false
    // result sticks. With the operands swapped, a failed value would also suppress the end tag.
    ok = WriteInt(writer, L"Delta", delta) && ok;
    ok = WriteAngle(writer, L"Angle", angle) && ok;
    ok = WriteInt(writer, L"Iterations", iterations) && ok;
    return ok;
}

// Lets several sections share the same four fields under element names of their own. The name
// passed must be the one the owning section tests for in its HandleTag, or the block won't be
// found again on reading.
bool FixProfileTolerances::WriteBlock(MSAXWriter& writer, const wchar_t* element) const
{
    bool ok = writer.WriteStartTag(element);
    ok = Write(writer) && ok;
    ok = writer.WriteEndTag(element) && ok;
    return ok;
}

void FixProfileRaycast::SetDefaults()
{
    samples = 1;
}

bool FixProfileRaycast::HandleTag(const std::wstring& tag, MSAXReader& reader)
{
    // Zero samples is accepted; a negative number is raised to 0 and a large one cut to
    // kMaxSamples.
    if (tag == L"Samples" && ParentIs(reader, L"Raycast"))
        ReadClamped(reader, samples, 0, kMaxSamples);
    return true;
}

bool FixProfileRaycast::Write(MSAXWriter& writer) const
{
    bool ok = writer.WriteStartTag(L"Raycast");
    ok = WriteInt(writer, L"Samples", samples) && ok;
    ok = writer.WriteEndTag(L"Raycast") && ok;
    return ok;
}

// ---- sections -------------------------------------------------------------------------------

void FixProfileAutomatic::SetDefaults()
{
    normals = stitch = holes = unify = sharpTriangles = false;
    removeNoiseShellsBeforeHoles = removeNoiseShellsAfterFilter = false;
}

bool FixProfileAutomatic::HandleTag(const std::wstring& tag, MSAXReader& reader)
{
    // Inside Automatic, names such as Normals and Holes are plain flags, though at profile level
    // they open whole sections.
    if (!ParentIs(reader, L"Automatic"))
        return true;
    // The element BadEdges fills the field named stitch, here and in Write.
    if (tag == L"Normals")
        reader.ReadValue(normals);
    else if (tag == L"BadEdges")
        reader.ReadValue(stitch);
    else if (tag == L"Holes")
        reader.ReadValue(holes);
    else if (tag == L"Unify")
        reader.ReadValue(unify);
    else if (tag == L"SharpTriangles")
        reader.ReadValue(sharpTriangles);
    return true;
}

bool FixProfileAutomatic::Write(MSAXWriter& writer) const
{
    bool ok = writer.WriteStartTag(L"Automatic");
    ok = WriteFlag(writer, L"Normals", normals) && ok;
    ok = WriteFlag(writer, L"BadEdges", stitch) && ok;
    ok = WriteFlag(writer, L"Holes", holes) && ok;
    ok = WriteFlag(writer, L"Unify", unify) && ok;
    ok = WriteFlag(writer, L"SharpTriangles", sharpTriangles) && ok;
    ok = writer.WriteEndTag(L"Automatic") && ok;
    return ok;
}

void FixProfileAnalysis::SetDefaults()
{
    normals = badEdges = nearBadEdges = holes = shells = doubleSurfaces = intersectingTriangles = false;
}

bool FixProfileAnalysis::HandleTag(const std::wstring& tag, MSAXReader& reader)
{
    if (!ParentIs(reader, L"Analysis"))
        return true;
    if (tag == L"Normals")
        reader.ReadValue(normals);
    else if (tag == L"BadEdges")
        reader.ReadValue(badEdges);
    else if (tag == L"NearBadEdges")
        reader.ReadValue(nearBadEdges);
    else if (tag == L"Holes")
        reader.ReadValue(holes);
    else if (tag == L"Shells")
        reader.ReadValue(shells);
    else if (tag == L"DoubleSurfaces")
        reader.ReadValue(doubleSurfaces);
    else if (tag == L"IntersectingTriangles")
        reader.ReadValue(intersectingTriangles);
    return true;
}

bool FixProfileAnalysis::Write(MSAXWriter& writer) const
{
    bool ok = writer.WriteStartTag(L"Analysis");
    // These names must match the ones in HandleTag. A name changed on one side only would make the
    // reader pass over the saved value without any error.
    ok = WriteFlag(writer, L"Normals", normals) && ok;
    ok = WriteFlag(writer, L"BadEdges", badEdges) && ok;
    ok = WriteFlag(writer, L"NearBadEdges", nearBadEdges) && ok;
    ok = WriteFlag(writer, L"Holes", holes) && ok;
    ok = WriteFlag(writer, L"Shells", shells) && ok;
    ok = WriteFlag(writer, L"DoubleSurfaces", doubleSurfaces) && ok;
    ok = WriteFlag(writer, L"IntersectingTriangles", intersectingTriangles) && ok;
    ok = writer.WriteEndTag(L"Analysis") && ok;
    return ok;
}

void FixProfileNormals::SetDefaults()
{
    tolerances.distance = 2000;
    tolerances.delta = 0;
    tolerances.angle = 10.0f;
    tolerances.iterations = 3;
    // The raycast block has defaults of its own, so it goes back to one sample here.
    raycast.SetDefaults();
}

bool FixProfileNormals::HandleTag(const std::wstring& tag, MSAXReader& reader)
{
    // This section has no plain fields of its own; both of its children are nested blocks, each
    // read by its own handler.
    if (tag == L"EdgeBasedTolerances")
        PushSection(reader, tolerances);
    else if (tag == L"Raycast")
        PushSection(reader, raycast);
    return true;
}

bool FixProfileNormals::Write(MSAXWriter& writer) const
{
    bool ok = writer.WriteStartTag(L"Normals");
    ok = tolerances.WriteBlock(writer, L"EdgeBasedTolerances") && ok;
    ok = raycast.Write(writer) && ok;
    ok = writer.WriteEndTag(L"Normals") && ok;
    return ok;
}

void FixProfileBadEdges::SetDefaults()
{
    selfEstimate = false;
    stitchMarked = false;
    tolerances.distance = 250;
    tolerances.delta = 500;
    tolerances.angle = 60.0f;
    tolerances.iterations = 4;
}

bool FixProfileBadEdges::HandleTag(const std::wstring& tag, MSAXReader& reader)
{
    // Tested before the parent check, so the block is taken whatever element the reader reports as
    // its parent. The plain flags below must sit directly in BadEdges.
    if (tag == L"StitchTolerances") {
        PushSection(reader, tolerances);
        return true;
    }
    if (!ParentIs(reader, L"BadEdges"))
        return true;
    if (tag == L"SelfEstimate")
        reader.ReadValue(selfEstimate);
    else if (tag == L"StichMarked")
        reader.ReadValue(stitchMarked);
    return true;
}

bool FixProfileBadEdges::Write(MSAXWriter& writer) const
{
    bool ok = writer.WriteStartTag(L"BadEdges");
    ok = WriteFlag(writer, L"SelfEstimate", selfEstimate) && ok;
    // The spelling StichMarked belongs to the file format, as HandleTag looks for the same one.
    // Correcting it would make files already saved lose this flag on reading.
    ok = WriteFlag(writer, L"StichMarked", stitchMarked) && ok;
    ok = tolerances.WriteBlock(writer, L"StitchTolerances") && ok;
    ok = writer.WriteEndTag(L"BadEdges") && ok;
    return ok;
}

void FixProfileHoles::SetDefaults()
{
    holesType = 0;
    fillRemainingBorders = onlyFlaggedBorders = false;
    conditional = markNewTriangles = tangent = treatAsOneHole = false;
    distance[0] = distance[1] = distance[2] = 0.0;
    gridSize = 10000;
}

// Distance here fills an array of three reals, unlike the single integer of that name in a
// tolerance block. CheckPlanar fills the field named conditional.
bool FixProfileHoles::HandleTag(const std::wstring& tag, MSAXReader& reader)
{
    if (!ParentIs(reader, L"Holes"))
        return true;
    if (tag == L"HolesType")
        reader.ReadValue(holesType);
    else if (tag == L"MarkNewTriangles")
        reader.ReadValue(markNewTriangles);
    else if (tag == L"Distance")
        reader.ReadValue(distance);
    else if (tag == L"GridSize")
        reader.ReadValue(gridSize);
    else if (tag == L"Tangent")
        reader.ReadValue(tangent);
    else if (tag == L"CheckPlanar")
        reader.ReadValue(conditional);
    else if (tag == L"TreatAsOneHole")
        reader.ReadValue(treatAsOneHole);
    return true;
}

bool FixProfileHoles::Write(MSAXWriter& writer) const
{
    bool ok = writer.WriteStartTag(L"Holes");
    ok = WriteInt(writer, L"HolesType", holesType) && ok;
    ok = WriteFlag(writer, L"MarkNewTriangles", markNewTriangles) && ok;
    // The stream's default real form: 6 significant digits, "0 0 0" for the default.
    MStreamTextOut out;
    // All three parts go into one element, separated by blanks. With six digits, 1234.5678 is
    // written as 1234.57, so a value with more digits comes back rounded.
    out << distance[0] << L' ' << distance[1] << L' ' << distance[2];
    ok = writer.WriteValue(L"Distance", out.str()) && ok;
    ok = WriteInt(writer, L"GridSize", gridSize) && ok;
    ok = WriteFlag(writer, L"Tangent", tangent) && ok;
    ok = WriteFlag(writer, L"CheckPlanar", conditional) && ok;
    ok = WriteFlag(writer, L"TreatAsOneHole", treatAsOneHole) && ok;
    ok = writer.WriteEndTag(L"Holes") && ok;
    return ok;
}

void FixProfileDoubleSurfaces::SetDefaults()
{
    faceToBack = true;
    faceToFace = true;
    // Appears in the file as decimal 65535.
    color = 0xFFFF;
    // The iterations stay as they are.
    tolerances.distance = 1000;
    tolerances.delta = 0;
    tolerances.angle = 5.0f;
}

bool FixProfileDoubleSurfaces::HandleTag(const std::wstring& tag, MSAXReader& reader)
{
    if (tag == L"DoubleSurfacesTolerances") {
        PushSection(reader, tolerances);
        return true;
    }
    if (!ParentIs(reader, L"DoubleSurfaces"))
        return true;
    // Despite their names, these two tags belong to the double surfaces and have no link to the
    // SharpTriangles section. They choose which face pairings a search for doubled triangles
    // considers.
    if (tag == L"SharpTrianglesFaceToFace")
        reader.ReadValue(faceToFace);
    else if (tag == L"SharpTrianglesFaceToBack")
        reader.ReadValue(faceToBack);
    else if (tag == L"Color")
        ReadUnsigned(reader, color);
    return true;
}

bool FixProfileDoubleSurfaces::Write(MSAXWriter& writer) const
{
    bool ok = writer.WriteStartTag(L"DoubleSurfaces");
    ok = WriteFlag(writer, L"SharpTrianglesFaceToFace", faceToFace) && ok;
    ok = WriteFlag(writer, L"SharpTrianglesFaceToBack", faceToBack) && ok;
    // Written as unsigned decimal, so a colour with the top bit set never appears as a negative
    // number.
    ok = WriteUnsigned(writer, L"Color", color) && ok;
    ok = tolerances.WriteBlock(writer, L"DoubleSurfacesTolerances") && ok;
    ok = writer.WriteEndTag(L"DoubleSurfaces") && ok;
    return ok;
}

void FixProfileSharpTriangles::SetDefaults()
{
    mode = 0;
    // The iterations stay as they are.
    tolerances.distance = 500;
    tolerances.delta = 0;
    tolerances.angle = 5.0f;
}

bool FixProfileSharpTriangles::HandleTag(const std::wstring& tag, MSAXReader& reader)
{
    if (tag == L"SharpTrianglesTolerances") {
        PushSection(reader, tolerances);
        return true;
    }
    // The mode has to sit directly in SharpTriangles, while the tolerance block above is accepted
    // by its name alone.
    if (tag == L"SharpTrianglesMode" && ParentIs(reader, L"SharpTriangles"))
        reader.ReadValue(mode);
    return true;
}

bool FixProfileSharpTriangles::Write(MSAXWriter& writer) const
{
    bool ok = writer.WriteStartTag(L"SharpTriangles");
    ok = WriteInt(writer, L"SharpTrianglesMode", mode) && ok;
    ok = tolerances.WriteBlock(writer, L"SharpTrianglesTolerances") && ok;
    ok = writer.WriteEndTag(L"SharpTriangles") && ok;
    return ok;
}

void FixProfileTriangles::SetDefaults()
{
    conditionalUnify = true;
    // Differs from the colour of the double surfaces; the file shows it as 32767.
    color = 0x7FFF;
}

bool FixProfileTriangles::HandleTag(const std::wstring& tag, MSAXReader& reader)
{
    if (!ParentIs(reader, L"Triangles"))
        return true;
    // Color is also a tag of the double surfaces, so the parent check above keeps the two colours
    // apart.
    if (tag == L"TrianglesConditionalUnify")
        reader.ReadValue(conditionalUnify);
    else if (tag == L"Color")
        ReadUnsigned(reader, color);
    return true;
}

bool FixProfileTriangles::Write(MSAXWriter& writer) const
{
    bool ok = writer.WriteStartTag(L"Triangles");
    ok = WriteFlag(writer, L"TrianglesConditionalUnify", conditionalUnify) && ok;
    ok = WriteUnsigned(writer, L"Color", color) && ok;
    ok = writer.WriteEndTag(L"Triangles") && ok;
    return ok;
}

void FixProfileShells::SetDefaults()
{
    noiseMark = false;
}

bool FixProfileShells::HandleTag(const std::wstring& tag, MSAXReader& reader)
{
    // Tag and parent are tested in one condition, as this section reads a single field.
    if (tag == L"ShellsNoiseMark" && ParentIs(reader, L"Shells"))
        reader.ReadValue(noiseMark);
    return true;
}

bool FixProfileShells::Write(MSAXWriter& writer) const
{
    bool ok = writer.WriteStartTag(L"Shells");
    ok = WriteFlag(writer, L"ShellsNoiseMark", noiseMark) && ok;
    ok = writer.WriteEndTag(L"Shells") && ok;
    return ok;
}

// ---- the profile ----------------------------------------------------------------------------

MStlBaseOperatorFixerProfile::MStlBaseOperatorFixerProfile()
{
    // Runs after the members are constructed, so it replaces their starting values. Naming the
    // class makes plain that an override in a derived class isn't reached from a constructor.
    MStlBaseOperatorFixerProfile::SetDefaults();
}

void MStlBaseOperatorFixerProfile::SetDefaults()
{
    // Cleared first, so without a string wrapper the name ends up empty and keeps nothing from
    // before. Write doesn't put the name into the file.
    name.clear();
    if (IResStringWrapper* wrapper = GetMResStringWrapper())
        name = wrapper->LoadWString(kFixProfileDefaultNameId);
    automatic.SetDefaults();
    analysis.SetDefaults();
    normals.SetDefaults();
    badEdges.SetDefaults();
    holes.SetDefaults();
    doubleSurfaces.SetDefaults();
    sharpTriangles.SetDefaults();
    triangles.SetDefaults();
    shells.SetDefaults();
}

bool MStlBaseOperatorFixerProfile::HandleTag(const std::wstring& tag, MSAXReader& reader)
{
    // Section names recur as field names inside "Automatic" and "Analysis"; those elements
    // reach the section handlers pushed for them, never this one.
    if (tag == L"Automatic")
        PushSection(reader, automatic);
    else if (tag == L"Analysis")
        PushSection(reader, analysis);
    else if (tag == L"Normals")
        PushSection(reader, normals);
    else if (tag == L"BadEdges")
        PushSection(reader, badEdges);
    else if (tag == L"Holes")
        PushSection(reader, holes);
    else if (tag == L"DoubleSurfaces")
        PushSection(reader, doubleSurfaces);
    else if (tag == L"SharpTriangles")
        PushSection(reader, sharpTriangles);
    else if (tag == L"Triangles")
        PushSection(reader, triangles);
    else if (tag == L"Shells")
        PushSection(reader, shells);
    return true;
}

bool MStlBaseOperatorFixerProfile::Write(MSAXWriter& writer) const
{
    // The array fixes the order of the sections in the file. Reading doesn't depend on it, since
    // HandleTag goes by element name. A new section needs an entry here, a branch in HandleTag and
    // a call in SetDefaults.
    const ISAXPersist* sections[] = {&automatic, &analysis, &normals, &badEdges, &holes,
                                     &doubleSurfaces, &sharpTriangles, &triangles, &shells};
    bool ok = writer.WriteStartTag(L"FixProfile");
    for (const ISAXPersist* section : sections) {
        // Unlike the fields within a section, the sections stop at the first failure.
        if (!ok)
            break;
        ok = section->Write(writer);
    }
    // The end tag comes first in the expression so that it is written even when a section failed;
    // the failure still decides the result.
    return writer.WriteEndTag(L"FixProfile") && ok;
}

void CopyFixProfile(const MStlBaseOperatorFixerProfile& source, MStlBaseOperatorFixerProfile& destination)
{
    destination = source;
}

void ResetToApplicationDefaults(MStlBaseOperatorFixerProfile& profile)
{
    // Has to come first, as it would overwrite everything set below. Whatever isn't named
    // afterwards keeps its plain default, for example the distance of 250 for bad edges.
    profile.SetDefaults();
    FixProfileAutomatic& a = profile.automatic;
    a.normals = a.stitch = a.holes = a.unify = a.sharpTriangles = true;
    FixProfileAnalysis& n = profile.analysis;
    n.normals = n.badEdges = n.nearBadEdges = n.holes = n.shells = true;
    n.doubleSurfaces = n.intersectingTriangles = false;
    // Replaces the plain default of 500.
    profile.sharpTriangles.tolerances.distance = 200;
    // For this code only face-to-back pairs remain switched on, the angle goes from 5 to 6 degrees
    // and the distance from 1000 to 10. Without a provider the code is 0, so this branch is
    // skipped.
    if (GetFixProfileProductCode() == 72) {
        profile.doubleSurfaces.faceToFace = false;
        profile.doubleSurfaces.tolerances.angle = 6.0f;
        profile.doubleSurfaces.tolerances.distance = 10;
    }
}

void SetFixProfileProductCodeProvider(FixProfileProductCodeProvider provider)
{
    // The same lock guards the copy in GetFixProfileProductCode, so a reader never sees a provider
    // that is half replaced.
    std::lock_guard<std::mutex> lock(ProviderLock());
    Provider() = std::move(provider);
}

int GetFixProfileProductCode()
{
    // The provider is copied under the lock and called after its release. A provider that itself
    // sets or asks for the provider would otherwise block on a mutex its own thread holds. The
    // copy also stays usable if another thread replaces the provider meanwhile.
    FixProfileProductCodeProvider provider;
    {
        std::lock_guard<std::mutex> lock(ProviderLock());
        provider = Provider();
    }
    // An empty provider gives 0.
    return provider ? provider() : 0;
}

bool SaveFixProfile(const wchar_t* path, const MStlBaseOperatorFixerProfile& profile)
{
    // Any exception while opening, writing or closing turns into false, so callers have one
    // failure signal to test.
    try {
        MSAXWriter writer;
        // The profile's own element is the root of the document.
        writer.SetProjectTag(L"");
        if (!writer.OpenXMLBase64(path))
            return false;
        const bool written = profile.Write(writer);
        // Closes even after a failed write, and its result is kept apart: true needs both the
        // content and the close to succeed.
        const bool closed = writer.Close();
        return written && closed;
    } catch (...) {
        return false;
    }
}

void LoadFixProfile(const wchar_t* path, MStlBaseOperatorFixerProfile& profile)
{
    // The profile itself is the outermost handler; it receives the section elements and passes
    // each on to a handler for that section.
    ParseFileIntoHandler(path, &profile);
}
