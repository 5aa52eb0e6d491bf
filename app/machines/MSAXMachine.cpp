/*
 * Reads, writes, copies and compares machine definitions and answers the platform's sizes. The
 * envelope and the platform are described by field tables, while the machine itself matches its
 * elements by hand and passes each parameter set on to the member that holds it. Project files and
 * undo records share the same element writer and parser; a record takes its text through a scratch
 * file. The platform's overlaps hold a pointer to the post-processing settings of the same
 * machine, so that link is made again after every copy or load that may have replaced the
 * platform.
 */
#include "machines/MSAXMachine.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cwchar>
#include <cwctype>
#include <fstream>
#include <iterator>
#include <vector>

#include "common/files/MFile.h"
#include "common/files/MFileName.h"
#include "common/MUserUnit.h"
#include "common/strings/ResStringHooks.h"
#include "kernel/mesh/core/MStlBase.h"
#include "kernel/formats/MStlBaseSax.h"
#include "kernel/formats/MStlFileIO.h"
#include "platform/win/files/Paths.h"
#include "platform/win/system/Environment.h"
#include "platform/win/window/Prompter.h"
#include "slicing/formats/CLParameters.h"
#include "slicing/formats/SliceFormatCodes.h"
#include "xmlpersist/MSAXReader.h"
#include "xmlpersist/MSAXWriter.h"
#include "xmlpersist/SAXError.h"

using namespace MachineLayer::Fields;

namespace {

using Envelope = MSAXMachineEnvelope;
using Platform = MSAXMachinePlatform;

// "Dx" sets the reference size as well.
constexpr Field<Envelope> ExtentX()
{
    Field<Envelope> f = Value<&Envelope::Dx>(L"Dx", Mm(10000));
    f.read = [](const Field<Envelope>&, ReadContext<Envelope>& c) {
        // D follows only a successful read: a "Dx" of 21500000 also sets D to 21500000. The
        // element counts as handled either way.
        if (ReadMember(c.reader, c.live.Dx))
            c.live.D = c.live.Dx;
        return true;
    };
    return f;
}

constexpr Field<Envelope> ReferenceSize()
{
    Field<Envelope> f = Unnamed<&Envelope::D>(Mm(10000));
    // Without a comparison function the row takes no part in equality; it is here for the default
    // value.
    f.same = nullptr;
    return f;
}

constexpr CodeWord kShapes[] = {{Platform::Box, L"Box"}, {Platform::Circle, L"Circle"}};

// Reading marks the list as given by the file.
constexpr Field<Platform> LaserOverlaps()
{
    Field<Platform> f = SubReset<&Platform::overlaps>(L"LaserOverlaps");
    f.read = [](const Field<Platform>&, ReadContext<Platform>& c) {
        // Marked when the element opens, before its content arrives, so even an empty list counts
        // as given by the file. MSAXMachine::Load chooses the direction of its overlap conversion
        // by this mark.
        c.live.overlaps.SetReadFromFile(true);
        c.reader.PushTagHandler(&c.live.overlaps);
        return true;
    };
    return f;
}

// Written only when there is a mesh; not compared.
constexpr Field<Platform> PlatformMesh()
{
    // The entries are matched by position, so their order has to follow the declaration of Field.
    return {L"PlatformStl",
            Use::ReadWrite,
            {},
            {},
            {},
            nullptr,
            [](const Field<Platform>&, ReadContext<Platform>& c) {
                c.reader.PushTagHandler(&c.live.platformStl);
                return true;
            },
            nullptr,
            [](const Field<Platform>& f, MSAXWriter& w, const Platform& x, const Platform*) {
                // Having no mesh is a success, and the element is simply left out.
                return !x.platformStl.HasPlatformMesh() || WriteNested(w, f.tag, x.platformStl);
            }};
}

} // namespace

std::span<const Field<Envelope>> MSAXMachineEnvelope::Table()
{
    using R = Envelope;
    // Static storage keeps the rows alive after the return; the span only points to them.
    static constexpr Field<R> fields[] = {
        ExtentX(),
        Value<&R::Dy>(L"Dy", Mm(10000)),
        Value<&R::Dz>(L"Dz", Mm(10000)),
        ReferenceSize(),
    };
    return fields;
}

std::span<const Field<Platform>> MSAXMachinePlatform::Table()
{
    using R = Platform;
    // A shape other than box is written as a circle, as round as the platform gets.
    static constexpr Field<R> fields[] = {
        Coded<&R::shape>(L"Shape", kShapes, Fixed(Box), L"Circle"),
        Sub<&R::envelope>(L"Envelope"),
        Point<&R::position>(L"Position", Fixed(0), Mm(4)),
        Point<&R::defaultPartPosition>(L"DefaultPartPosition", Mm(10), Mm(10)),
        SubReset<&R::kyvern>(L"Kyvern"),
        LaserOverlaps(),
        PlatformMesh(),
    };
    return fields;
}

// Defined here, as is the destructor, because the header only declares MStlBase and unique_ptr
// needs the complete type to delete the mesh.
MSAXMachinePlatformStl::MSAXMachinePlatformStl() = default;

MSAXMachinePlatformStl::MSAXMachinePlatformStl(const MSAXMachinePlatformStl& other) : ISAXPersist()
{
    *this = other;
}

MSAXMachinePlatformStl& MSAXMachinePlatformStl::operator=(const MSAXMachinePlatformStl& other)
{
    if (this == &other)
        return *this;
    // The copy is finished before the old mesh is let go: if copying throws, this object still has
    // the mesh it had. A source without a mesh leaves `copy` null and so removes the mesh here.
    std::unique_ptr<MStlBase> copy;
    if (other.m_mesh) {
        copy = std::make_unique<MStlBase>();
        copy->CopyFrom(*other.m_mesh);
    }
    m_mesh = std::move(copy);
    return *this;
}

MSAXMachinePlatformStl::~MSAXMachinePlatformStl() = default;

// Creates an empty mesh on the first call and returns the same one afterwards. The pointer stays
// owned by this object and ends with the next SetMesh or assignment.
MStlBase* MSAXMachinePlatformStl::EnsurePlatformMesh()
{
    if (!m_mesh)
        m_mesh = std::make_unique<MStlBase>();
    return m_mesh.get();
}

void MSAXMachinePlatformStl::SetMesh(MStlBase* mesh)
{
    // The mesh must come from new and have no other owner, since it is deleted from here.
    m_mesh.reset(mesh);
}

bool MSAXMachinePlatformStl::HandleTag(const std::wstring& tag, MSAXReader& reader)
{
    if (tag != L"Mesh")
        return false;
    // The content of the element arrives after this method has returned, so the helper is made on
    // the heap and the mesh it fills must exist by now.
    reader.PushTagHandlerHelper(new MSaxStlBase(EnsurePlatformMesh()));
    return true;
}

bool MSAXMachinePlatformStl::Write(MSAXWriter& writer) const
{
    if (!m_mesh)
        return true;
    writer.WriteStartTag(L"Mesh");
    // The result is kept until the end tag is out, so the element is closed even when the mesh
    // reports a failure.
    const bool ok = MSaxStlBase(m_mesh.get()).Write(writer);
    writer.WriteEndTag(L"Mesh");
    return ok;
}

MSAXMachine::MSAXMachine() : m_divazozOdire(std::make_unique<MCLParameters>())
{
    SetDefaults();
    // Points the overlaps at this object's own m_post.tuskor. The address differs from machine to
    // machine, which is why Assign and both ways of loading end up here as well.
    LinkOverlaps();
}

// The powder-bed set has to be allocated before Assign runs, because Assign writes through the
// pointer instead of replacing it. Called from a constructor, Assign is the one of this class,
// even when a derived class overrides it.
MSAXMachine::MSAXMachine(const MSAXMachine& other)
    : ISAXReference(), ISAXPersist(), m_divazozOdire(std::make_unique<MCLParameters>())
{
    Assign(other);
}

MSAXMachine& MSAXMachine::operator=(const MSAXMachine& other)
{
    if (this != &other)
        Assign(other);
    return *this;
}

MSAXMachine::~MSAXMachine() = default;

void MSAXMachine::SetDefaults()
{
    m_name = L"Untitled";
    m_materialName.clear();
    m_comments.clear();
    // Any user unit other than millimetres gives inches.
    m_unit = MUserUnit::GetInstance().GetUnit() == MUserUnit::UNIT_MM ? Millimetre : Inch;
    m_machineClass = L"General";
}

void MSAXMachine::Assign(const MSAXMachine& other)
{
    // Repeated here because Assign can also be called directly, without the test in operator=.
    if (this == &other)
        return;
    m_materialName = other.m_materialName;
    m_comments = other.m_comments;
    m_unit = other.m_unit;
    m_buildTime = other.m_buildTime;
    m_slicer = other.m_slicer;
    m_post = other.m_post;
    m_support = other.m_support;
    m_exportPart = other.m_exportPart;
    m_costFragments = other.m_costFragments;
    m_vudezorIris = other.m_vudezorIris;
    m_nesting = other.m_nesting;
    m_wallThickness = other.m_wallThickness;
    m_name = other.m_name;
    m_platform = other.m_platform;
    m_machineClass = other.m_machineClass;
    m_zuvSlicer = other.m_zuvSlicer;
    *m_divazozOdire = *other.m_divazozOdire;
    // Only the definitions are taken over; whatever else the locked areas hold stays as it was in
    // this machine.
    m_lockedAreas.definitions = other.m_lockedAreas.definitions;
    m_zCompensation = other.m_zCompensation;
    // Must follow the copy of m_platform, which brought in the other machine's overlaps.
    LinkOverlaps();
}

bool MSAXMachine::operator==(const MSAXMachine& o) const
{
    // The platform's comparison follows its table, so two machines that differ only in platform
    // mesh or reference size are equal.
    return m_name == o.m_name && m_comments == o.m_comments && m_materialName == o.m_materialName &&
           m_unit == o.m_unit && m_zCompensation == o.m_zCompensation && m_platform == o.m_platform &&
           m_post == o.m_post && m_support == o.m_support && m_exportPart == o.m_exportPart &&
           m_costFragments == o.m_costFragments && m_buildTime == o.m_buildTime &&
           m_machineClass == o.m_machineClass;
}

namespace {

// A 32-bit long read as the C library reads one: the leading number of the text, beyond the
// 32-bit range saturated; a text without a number leaves the value.
bool ReadLongValue(MSAXReader& reader, int32_t& value)
{
    std::wstring text;
    reader.ReadValue(text);
    const wchar_t* begin = text.c_str();
    wchar_t* end = nullptr;
    // Parsed in 64 bits and then narrowed, so the result does not depend on the width of long:
    // "12abc" gives 12, "3000000000" gives 2147483647, and "abc" gives false with `value`
    // untouched.
    const long long read = std::wcstoll(begin, &end, 10);
    if (end == begin)
        return false;
    value = int32_t(std::clamp<long long>(read, INT32_MIN, INT32_MAX));
    return true;
}

} // namespace

bool MSAXMachine::HandleTag(const std::wstring& tag, MSAXReader& reader)
{
    // These two elements push no handler, so the elements inside them come back to this method.
    if (tag == L"Machine" || tag == L"Material")
        return true;
    if (tag == L"Name") {
        // "Name" occurs both directly in the machine and inside "Material"; the enclosing element
        // decides which one is meant, and any parent but "Material" gives the machine's name.
        reader.ReadValue(reader.GetParentTag(1) == L"Material" ? m_materialName : m_name);
        return true;
    }
    if (tag == L"Comments")
        return reader.ReadValue(m_comments);
    if (tag == L"MachineClass")
        return reader.ReadValue(m_machineClass);
    if (tag == L"Unit") {
        std::wstring text;
        reader.ReadValue(text);
        // The words are compared exactly, including case. Another word leaves the unit unchanged.
        if (text == L"Mm")
            m_unit = Millimetre;
        else if (text == L"Inch")
            m_unit = Inch;
        else
            return false;
        return true;
    }
    // Fills one field of the same object that "ZCompensationParameters" reads as a whole; Write
    // puts this element first.
    if (tag == L"ZCompensation")
        return ReadLongValue(reader, m_zCompensation.ZCompensationValue);
    ISAXPersist* member = nullptr;
    // These tags have to agree with the ones in Write, or a set that was saved would not be found
    // again.
    if (tag == L"ZCompensationParameters")
        member = &m_zCompensation;
    else if (tag == L"Platform")
        member = &m_platform;
    else if (tag == L"Slicer")
        member = &m_slicer;
    else if (tag == L"PostProcessing")
        member = &m_post;
    else if (tag == L"Support")
        member = &m_support;
    else if (tag == L"ExportPart")
        member = &m_exportPart;
    else if (tag == L"CostFragments")
        member = &m_costFragments;
    else if (tag == L"BuildTimeCalculation")
        member = &m_buildTime;
    else if (tag == L"VudezorIris")
        member = &m_vudezorIris;
    else if (tag == L"Nesting")
        member = &m_nesting;
    else if (tag == L"WallThickness")
        member = &m_wallThickness;
    else if (tag == L"ZUVSlicer")
        member = &m_zuvSlicer;
    else if (tag == L"DivazozOdire")
        member = m_divazozOdire.get();
    else if (tag == L"LockedAreas")
        member = &m_lockedAreas;
    if (!member)
        return false;
    // The handler is part of this machine, which therefore has to stay in place until the parse is
    // over.
    reader.PushTagHandler(member);
    return true;
}

bool MSAXMachine::Write(MSAXWriter& writer) const
{
    using MachineLayer::Fields::WriteMember;
    using MachineLayer::Fields::WriteNested;
    if (!WriteMember(writer, L"Name", m_name) || !WriteMember(writer, L"Comments", m_comments))
        return false;
    writer.WriteStartTag(L"Material");
    // As with the mesh, the result waits until the element is closed.
    const bool material = WriteMember(writer, L"Name", m_materialName);
    if (!writer.WriteEndTag(L"Material") || !material)
        return false;
    // Any unit but millimetres is written as "Inch", so an unknown unit number comes back as
    // inches.
    if (!WriteMember(writer, L"Unit", std::wstring(m_unit != Millimetre ? L"Inch" : L"Mm")) ||
        !WriteMember(writer, L"ZCompensation", m_zCompensation.ZCompensationValue))
        return false;
    // The order of this list is the order of the elements in the file. The class and the locked
    // areas follow after it.
    const std::pair<const wchar_t*, const ISAXPersist*> members[] = {
        {L"Platform", &m_platform},
        {L"Slicer", &m_slicer},
        {L"PostProcessing", &m_post},
        {L"Support", &m_support},
        {L"ExportPart", &m_exportPart},
        {L"CostFragments", &m_costFragments},
        {L"BuildTimeCalculation", &m_buildTime},
        {L"VudezorIris", &m_vudezorIris},
        {L"Nesting", &m_nesting},
        {L"WallThickness", &m_wallThickness},
        {L"ZCompensationParameters", &m_zCompensation},
        {L"ZUVSlicer", &m_zuvSlicer},
        {L"DivazozOdire", m_divazozOdire.get()},
    };
    for (const auto& [tag, member] : members)
        if (!WriteNested(writer, tag, *member))
            return false;
    return WriteMember(writer, L"MachineClass", m_machineClass) &&
           WriteNested(writer, L"LockedAreas", m_lockedAreas);
}

bool MSAXMachine::IsTuskorMachine() const
{
    const MSAXMachineEnvelope& e = m_platform.envelope;
    // There are 10000 units to a millimetre, so 21500000 is 2150 mm. The match is exact: one unit
    // more and the machine is not recognised.
    if (e.Dx != 21500000 || e.Dy != 7200000 || e.Dz != 8000000)
        return false;
    // Upper case is made in a copy, so the search ignores case ("Tuskor" matches) and the comments
    // stay as typed.
    std::wstring upper = m_comments;
    for (wchar_t& c : upper)
        c = wchar_t(std::towupper(c));
    return upper.find(L"TUSKAAR") != std::wstring::npos || upper.find(L"TUSKOR") != std::wstring::npos;
}

namespace {

std::wstring ResourceText(unsigned id)
{
    std::wstring text;
    HvnResLoadStringEx(text, id);
    return text;
}

void ShowLoadError(const MFileName& path, unsigned code)
{
    // The general text and the path come first, the reason for this error code on a second line.
    const std::wstring text = ResourceText(704) + L" '" + path.GET() + L"'\n" + ResourceText(code);
    MessageBoxW(nullptr, text.c_str(), nullptr, MB_OK);
}

// Reads a definition from a file of the persistence library; false with the error's code
// when it cannot. A damaged container can fail below the library's own errors (a zip entry
// that is not there): the file is no machine definition all the same.
bool ParseMachine(const wchar_t* path, MSAXMachine& into, unsigned& code)
{
    try {
        MSAXReader reader;
        // Values go straight into `into`, so a failed parse leaves it partly filled. A caller that
        // needs all or nothing parses into a temporary, as the record loader does.
        reader.Parse(path, &into);
        // Belongs after the parse, when all elements have been seen; `code` is set only when one
        // of the two steps throws.
        reader.InitHelpersAfterLoading();
        return true;
    } catch (const MSAXError::MGeneric& error) {
        code = error.code;
    } catch (...) {
        code = MSAXError::MNotAHvnProjectFile().code;
    }
    return false;
}

// The machine's element in a file of the persistence library.
void WriteMachineElement(MSAXWriter& writer, const MSAXMachine& machine, bool& written)
{
    writer.WriteStartTag(L"Machine");
    // After a failure the end tag is not written; both callers then return false without using the
    // text.
    written = machine.Write(writer);
    if (written)
        written = writer.WriteEndTag(L"Machine");
}

} // namespace

bool MSAXMachine::Load(const MFileName& path, bool showErrors)
{
    unsigned code = 0;
    if (!ParseMachine(path.GET(), *this, code)) {
        // Part of the platform may have been read before the error, so the link is renewed on this
        // path too.
        LinkOverlaps();
        if (showErrors)
            ShowLoadError(path, code);
        return false;
    }
    // Has to wait for the parse, since it looks at the envelope and comments just read. A list
    // from the file is carried over to the older settings; without one, the list is made from the
    // older settings. Both need the link to m_post.tuskor, which the constructor or the last
    // Assign or load set up.
    if (IsTuskorMachine()) {
        if (m_platform.overlaps.IsReadFromFile())
            m_platform.overlaps.SyncOlderOverlaps();
        else
            m_platform.overlaps.OlderOverlapsToList();
    }
    LinkOverlaps();
    return true;
}

// The old file stays until the new one is complete: a failing member must not leave the
// target half written.
bool MSAXMachine::Save(const MFileName& path)
{
    // Brings the older settings in line with the list before either is written. This changes the
    // machine, so Save is not const; Serialize is const and skips the step.
    m_platform.overlaps.SyncOlderOverlaps();
    hvn::win::SiblingFile sibling(path.GET());
    if (!sibling.IsOpen())
        return false;
    bool written = false;
    try {
        MSAXWriter writer;
        // Through the handle held since the file was made.
        if (!writer.Open(sibling.OpenPath().c_str(), SAX_ENCRYPTION_NONE, SAX_COMPRESSION_DEFAULT, true))
            return false;
        WriteMachineElement(writer, *this, written);
        written = written && writer.Close();
    } catch (const MSAXError::MMissingReference& missing) {
        // The writer was destroyed when the exception left the try block, so it no longer uses the
        // new file.
        sibling.Discard();
        const std::wstring text = ResourceText(missing.code);
        MessageBoxW(nullptr, text.c_str(), nullptr, MB_OK);
        return false;
    }
    // By now the writer is out of scope, and a failed member or a failed close keeps the target
    // from being replaced.
    return written && sibling.ReplaceTarget();
}

bool MSAXMachine::SaveAs(const MFileName& path)
{
    // Set first because the name is part of what is saved; it stays changed when saving fails.
    m_name = path.GET_FILE_PART();
    return Save(path);
}

namespace {

constexpr uint32_t OLDER_RECORD_VERSION = 1;
// Serialize writes only this version. Load also takes the older one and hands it to
// LoadOlderRecord.
constexpr uint32_t RECORD_VERSION = 2;

// A private scratch file for the element's text, removed with the object.
class ScratchFile {
public:
    ScratchFile()
    {
        wchar_t folder[1024] = {};
        const DWORD n = GetTempPathW(DWORD(std::size(folder)), folder);
        // GetTempPathW returns 0 on failure and the needed length when the buffer is too small,
        // hence both tests. An empty path tells the users of this class that there is no file.
        if (n == 0 || n >= std::size(folder) || !hvn::win::CreateUniqueFile(folder, L".xml", m_path))
            m_path.clear();
    }
    ~ScratchFile()
    {
        if (!m_path.empty())
            std::remove(hvn::win::ToFsPath(m_path).c_str());
    }
    const std::wstring& Path() const { return m_path; }

private:
    std::wstring m_path;
};

} // namespace

bool MSAXMachine::Serialize(MFile& file) const
{
    ScratchFile scratch;
    if (scratch.Path().empty())
        return false;
    bool written = false;
    try {
        MSAXWriter writer;
        writer.SetXMLEncoding(XML_ENCODING_UTF8);
        if (!writer.OpenXMLBase64(scratch.Path().c_str()))
            return false;
        // The writer closes and leaves its scope before the file is read back below.
        WriteMachineElement(writer, *this, written);
        written = written && writer.Close();
    } catch (const MSAXError::MGeneric&) {
        return false;
    }
    if (!written)
        return false;
    std::ifstream in(hvn::win::ToFsPath(scratch.Path()), std::ios::binary);
    const std::vector<char> text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Catches a scratch file that could not be opened for reading.
    if (!in.eof() && in.fail())
        return false;
    // The record counts the text in 32 bits.
    if (text.size() > UINT32_MAX)
        return false;
    // The record is the version, the byte count, the text and the reference size, with 4 bytes for
    // each number: a text of 1000 bytes makes a record of 1012. The writes below stop at the first
    // one refused.
    const uint32_t version = RECORD_VERSION;
    const uint32_t size = uint32_t(text.size());
    // The reference size follows "Dx" in the text; the record keeps it as it is.
    const int32_t reference = m_platform.envelope.D;
    return file.WRITE(&version, 1) == 1 && file.WRITE(&size, 1) == 1 &&
           (size == 0 || file.WRITE(reinterpret_cast<const unsigned char*>(text.data()), size) == size) &&
           file.WRITE(&reference, 1) == 1;
}

bool MSAXMachine::Load(MFile& file)
{
    uint32_t version = 0;
    if (file.READ(&version, 1) != 1)
        return false;
    if (version == OLDER_RECORD_VERSION)
        return LoadOlderRecord(file);
    uint32_t size = 0;
    if (version != RECORD_VERSION || file.READ(&size, 1) != 1)
        return false;
    // The count comes from the record: nothing is allocated beyond what it still holds.
    const int64_t left = file.SIZE() - file.TELL();
    if (size == 0 || int64_t(size) > left)
        return false;
    std::vector<unsigned char> text(size);
    int32_t reference = 0;
    // The count was checked against the text alone, so a record that ends before the reference
    // size fails here.
    if (file.READ(text.data(), size) != size || file.READ(&reference, 1) != 1)
        return false;
    ScratchFile scratch;
    if (scratch.Path().empty())
        return false;
    {
        // The block closes the stream before the parser opens the same file.
        std::ofstream out(hvn::win::ToFsPath(scratch.Path()), std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(text.data()), std::streamsize(text.size()));
        if (!out.flush())
            return false;
    }
    // Everything is read into a separate machine, so each failure up to Assign leaves this one as
    // it was.
    MSAXMachine read;
    unsigned code = 0;
    if (!ParseMachine(scratch.Path().c_str(), read, code))
        return false;
    // Must follow the parse, because reading "Dx" has just overwritten D.
    read.m_platform.envelope.D = reference;
    Assign(read);
    return true;
}

namespace {

bool ReadInts(MFile& file, int32_t* values, unsigned count)
{
    return file.READ(values, count) == count;
}

} // namespace

bool MSAXMachine::LoadOlderRecord(MFile& file)
{
    // The older record holds only names, unit, class and platform. Starting from a copy keeps this
    // machine's other parameter sets through the final Assign.
    MSAXMachine read(*this);
    for (std::wstring* text : {&read.m_name, &read.m_comments, &read.m_materialName, &read.m_machineClass})
        if (!_ReadStringFromMFile(*text, &file))
            return false;
    int32_t values[12];
    unsigned char hasMesh = 0;
    // The mesh flag is 0 or 1; another value marks a damaged record.
    if (!ReadInts(file, values, 12) || file.READ(&hasMesh, 1) != 1 || hasMesh > 1)
        return false;
    MSAXMachinePlatform& p = read.m_platform;
    // The twelve numbers are the unit, the shape, three for the position, three for the default
    // part position, the extents along x, y and z, and the reference size.
    read.m_unit = values[0];
    p.shape = values[1];
    for (int k = 0; k < 3; ++k) {
        // For k = 2 these are values[4] and values[7], the z components.
        p.position[k] = values[2 + k];
        p.defaultPartPosition[k] = values[5 + k];
    }
    p.envelope.Dx = values[8];
    p.envelope.Dy = values[9];
    p.envelope.Dz = values[10];
    p.envelope.D = values[11];
    // Drops the mesh copied from this machine, so a record without a mesh leaves the platform
    // without one.
    p.SetPlatformMesh(nullptr);
    if (hasMesh) {
        auto mesh = std::make_unique<MStlBase>();
        MStlFileIO io;
        io.BindMesh(mesh.get());
        io.SetStream(&file);
        // The mesh data follows the flag directly in the same stream. On failure the unique_ptr
        // still owns the new mesh and deletes it; release comes only after a good read.
        if (io.Read() != 0)
            return false;
        p.SetPlatformMesh(mesh.release());
    }
    Assign(read);
    return true;
}

namespace {

// A factor the platform sizes are divided by: a file's 0, negative or vanishing factor
// would make them infinite or negative, so it counts as no scaling.
float UsableScale(float factor)
{
    // 0, -2, 1e-7 and NaN all give 1, while 0.5 stays 0.5. An infinite factor is refused too,
    // since it would shrink the size to 0.
    return std::isfinite(factor) && factor >= 1e-6f ? factor : 1.0f;
}

} // namespace

std::array<float, 3> MSAXMachine::SizeFactors() const
{
    // With stereo support the sizes stay unscaled unless post-processing is enabled and its format
    // is Pennox; with another support method UseScaling alone decides.
    const bool scaled = m_exportPart.UseScaling &&
                        (m_support.SupportMethod != MSupportGlobal::StereoSupport ||
                         (m_post.EnablePostProcessing && m_post.format.Format == SliceFormat::Pennox));
    if (!scaled)
        return {1.0f, 1.0f, 1.0f};
    return {UsableScale(m_exportPart.ScaleX), UsableScale(m_exportPart.ScaleY), UsableScale(m_exportPart.ScaleZ)};
}

float MSAXMachine::GetPlatformSizeX() const
{
    // With a factor of 2, an extent of 21500000 gives 10750000. Above 16777216 a float no longer
    // holds every integer, so 21500001 is rounded to 21500000.
    return float(m_platform.envelope.Dx) / SizeFactors()[0];
}

float MSAXMachine::GetPlatformSizeY() const
{
    return float(m_platform.envelope.Dy) / SizeFactors()[1];
}

float MSAXMachine::GetPlatformSizeZ() const
{
    return float(m_platform.envelope.Dz) / SizeFactors()[2];
}

float MSAXMachine::GetPlatformDiameter() const
{
    // The support method is not asked here: with stereo support the diameter can be scaled while
    // the sizes are not.
    const float radius = m_exportPart.UseScaling ? UsableScale(m_exportPart.ScaleRadius) : 1.0f;
    return float(m_platform.envelope.D) / radius;
}

float MSAXMachine::GetPlatformCenterX() const
{
    // Half the scaled extent plus the unscaled position: Dx 2000000, factor 2 and position 100000
    // give 500000 + 100000 = 600000.
    return float(m_platform.envelope.Dx) / (2.0f * SizeFactors()[0]) + float(m_platform.position[0]);
}

float MSAXMachine::GetPlatformCenterY() const
{
    return float(m_platform.envelope.Dy) / (2.0f * SizeFactors()[1]) + float(m_platform.position[1]);
}

void MSAXMachine::GetOriginPoint(int32_t out[3]) const
{
    // Hands out the stored integers, without scaling and without the rounding of the float
    // queries.
    for (int k = 0; k < 3; ++k)
        out[k] = m_platform.position[k];
}
