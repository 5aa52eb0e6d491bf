#include "machines/MSAXMachine.h"

#include "common/files/MFile.h"
#include "common/MUserUnit.h"
#include "kernel/mesh/core/MStlBase.h"
#include "kernel/formats/MStlBaseSax.h"
#include "kernel/formats/MStlFileIO.h"
#include "xmlpersist/MSAXReader.h"

using namespace MachineLayer::Fields;

namespace {

using Envelope = MSAXMachineEnvelope;
using Platform = MSAXMachinePlatform;

// "Dx" sets the reference size as well.
constexpr Field<Envelope> ExtentX()
{
    Field<Envelope> f = Value<&Envelope::Dx>(L"Dx", Mm(10000));
    f.read = [](const Field<Envelope>&, ReadContext<Envelope>& c) {
        if (ReadMember(c.reader, c.live.Dx))
            c.live.D = c.live.Dx;
        return true;
    };
    return f;
}

constexpr Field<Envelope> ReferenceSize()
{
    Field<Envelope> f = Unnamed<&Envelope::D>(Mm(10000));
    f.same = nullptr;
    return f;
}

constexpr CodeWord kShapes[] = {{Platform::Box, L"Box"}, {Platform::Circle, L"Circle"}};

// Reading marks the list as given by the file.
constexpr Field<Platform> LaserOverlaps()
{
    Field<Platform> f = SubReset<&Platform::overlaps>(L"LaserOverlaps");
    f.read = [](const Field<Platform>&, ReadContext<Platform>& c) {
        c.live.overlaps.SetReadFromFile(true);
        c.reader.PushTagHandler(&c.live.overlaps);
        return true;
    };
    return f;
}

// Written only when there is a mesh; not compared.
constexpr Field<Platform> PlatformMesh()
{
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
                return !x.platformStl.HasPlatformMesh() || WriteNested(w, f.tag, x.platformStl);
            }};
}

} // namespace

std::span<const Field<Envelope>> MSAXMachineEnvelope::Table()
{
    using R = Envelope;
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

MSAXMachinePlatformStl::MSAXMachinePlatformStl() = default;

MSAXMachinePlatformStl::MSAXMachinePlatformStl(const MSAXMachinePlatformStl& other) : ISAXPersist()
{
    *this = other;
}

MSAXMachinePlatformStl& MSAXMachinePlatformStl::operator=(const MSAXMachinePlatformStl& other)
{
    if (this == &other)
        return *this;
    std::unique_ptr<MStlBase> copy;
    if (other.m_mesh) {
        copy = std::make_unique<MStlBase>();
        copy->CopyFrom(*other.m_mesh);
    }
    m_mesh = std::move(copy);
    return *this;
}

MSAXMachinePlatformStl::~MSAXMachinePlatformStl() = default;

MStlBase* MSAXMachinePlatformStl::EnsurePlatformMesh()
{
    if (!m_mesh)
        m_mesh = std::make_unique<MStlBase>();
    return m_mesh.get();
}

void MSAXMachinePlatformStl::SetMesh(MStlBase* mesh)
{
    m_mesh.reset(mesh);
}

bool MSAXMachinePlatformStl::HandleTag(const std::wstring& tag, MSAXReader& reader)
{
    if (tag != L"Mesh")
        return false;
    reader.PushTagHandlerHelper(new MSaxStlBase(EnsurePlatformMesh()));
    return true;
}

bool MSAXMachinePlatformStl::Write(MSAXWriter& writer) const
{
    if (!m_mesh)
        return true;
    writer.WriteStartTag(L"Mesh");
    const bool ok = MSaxStlBase(m_mesh.get()).Write(writer);
    writer.WriteEndTag(L"Mesh");
    return ok;
}

MSAXMachine::MSAXMachine()
    : m_unit(MUserUnit::GetInstance().GetUnit() == MUserUnit::UNIT_MM ? Millimetre : Inch)
{
}

MSAXMachine::MSAXMachine(const MSAXMachine& other)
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

void MSAXMachine::Assign(const MSAXMachine& other)
{
    m_materialName = other.m_materialName;
    m_comments = other.m_comments;
    m_unit = other.m_unit;
    m_name = other.m_name;
    m_platform = other.m_platform;
    m_machineClass = other.m_machineClass;
}

bool MSAXMachine::operator==(const MSAXMachine& o) const
{
    return m_name == o.m_name && m_comments == o.m_comments && m_materialName == o.m_materialName &&
           m_unit == o.m_unit && m_platform == o.m_platform && m_machineClass == o.m_machineClass;
}

namespace {

constexpr uint32_t RECORD_VERSION = 1;

bool WriteInts(MFile& file, const int32_t* values, unsigned count)
{
    return file.WRITE(values, count) == count;
}

bool ReadInts(MFile& file, int32_t* values, unsigned count)
{
    return file.READ(values, count) == count;
}

} // namespace

bool MSAXMachine::Serialize(MFile& file) const
{
    const uint32_t version = RECORD_VERSION;
    bool ok = file.WRITE(&version, 1) == 1;
    for (const std::wstring* text : {&m_name, &m_comments, &m_materialName, &m_machineClass})
        ok = ok && _WriteStringToMFile(*text, &file);
    const MSAXMachinePlatform& p = m_platform;
    const int32_t values[] = {m_unit,
                              p.shape,
                              p.position[0],
                              p.position[1],
                              p.position[2],
                              p.defaultPartPosition[0],
                              p.defaultPartPosition[1],
                              p.defaultPartPosition[2],
                              p.envelope.Dx,
                              p.envelope.Dy,
                              p.envelope.Dz,
                              p.envelope.D};
    ok = ok && WriteInts(file, values, 12);
    const unsigned char hasMesh = p.GetPlatformMesh() ? 1 : 0;
    ok = ok && file.WRITE(&hasMesh, 1) == 1;
    if (ok && hasMesh) {
        MStlFileIO io;
        io.BindMesh(p.GetPlatformMesh());
        io.SetStream(&file);
        ok = io.Write() == 0;
    }
    return ok;
}

bool MSAXMachine::Load(MFile& file)
{
    uint32_t version = 0;
    if (file.READ(&version, 1) != 1 || version != RECORD_VERSION)
        return false;
    MSAXMachine read;
    for (std::wstring* text : {&read.m_name, &read.m_comments, &read.m_materialName, &read.m_machineClass})
        if (!_ReadStringFromMFile(*text, &file))
            return false;
    int32_t values[12];
    unsigned char hasMesh = 0;
    if (!ReadInts(file, values, 12) || file.READ(&hasMesh, 1) != 1 || hasMesh > 1)
        return false;
    MSAXMachinePlatform& p = read.m_platform;
    read.m_unit = values[0];
    p.shape = values[1];
    for (int k = 0; k < 3; ++k) {
        p.position[k] = values[2 + k];
        p.defaultPartPosition[k] = values[5 + k];
    }
    p.envelope.Dx = values[8];
    p.envelope.Dy = values[9];
    p.envelope.Dz = values[10];
    p.envelope.D = values[11];
    if (hasMesh) {
        auto mesh = std::make_unique<MStlBase>();
        MStlFileIO io;
        io.BindMesh(mesh.get());
        io.SetStream(&file);
        if (io.Read() != 0)
            return false;
        p.SetPlatformMesh(mesh.release());
    }
    Assign(read);
    return true;
}

// The export part's scale factors divide these sizes once that parameter set exists; until
// then every factor is 1.
float MSAXMachine::GetPlatformSizeX() const
{
    return float(m_platform.envelope.Dx);
}

float MSAXMachine::GetPlatformSizeY() const
{
    return float(m_platform.envelope.Dy);
}

float MSAXMachine::GetPlatformSizeZ() const
{
    return float(m_platform.envelope.Dz);
}

float MSAXMachine::GetPlatformDiameter() const
{
    return float(m_platform.envelope.D);
}

float MSAXMachine::GetPlatformCenterX() const
{
    return float(m_platform.envelope.Dx) / 2.0f + float(m_platform.position[0]);
}

float MSAXMachine::GetPlatformCenterY() const
{
    return float(m_platform.envelope.Dy) / 2.0f + float(m_platform.position[1]);
}

void MSAXMachine::GetOriginPoint(int32_t out[3]) const
{
    for (int k = 0; k < 3; ++k)
        out[k] = m_platform.position[k];
}
