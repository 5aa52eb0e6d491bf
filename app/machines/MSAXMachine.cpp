#include "machines/MSAXMachine.h"

#include "common/files/MFile.h"
#include "common/MInternalUnits.h"
#include "common/MUserUnit.h"
#include "kernel/mesh/core/MStlBase.h"
#include "kernel/formats/MStlFileIO.h"

namespace {

// d millimetres at the current scale, from the integer part of the units per millimetre.
int32_t Millimetres(int32_t d)
{
    return int32_t(StdBase::MInternalUnits::Get()) * d;
}

} // namespace

MSAXMachineEnvelope::MSAXMachineEnvelope()
{
    Dx = Dy = Dz = D = Millimetres(10000);
}

MSAXMachinePlatform::MSAXMachinePlatform()
{
    SetDefaults();
}

void MSAXMachinePlatform::SetDefaults()
{
    shape = Box;
    position[0] = position[1] = 0;
    position[2] = Millimetres(4);
    defaultPartPosition[0] = defaultPartPosition[1] = defaultPartPosition[2] = Millimetres(10);
}

MSAXMachinePlatform::MSAXMachinePlatform(const MSAXMachinePlatform& other)
    : shape(other.shape), envelope(other.envelope)
{
    for (int k = 0; k < 3; ++k) {
        position[k] = other.position[k];
        defaultPartPosition[k] = other.defaultPartPosition[k];
    }
    if (other.m_mesh) {
        m_mesh = std::make_unique<MStlBase>();
        m_mesh->CopyFrom(*other.m_mesh);
    }
}

MSAXMachinePlatform& MSAXMachinePlatform::operator=(const MSAXMachinePlatform& other)
{
    if (this != &other) {
        MSAXMachinePlatform copy(other);
        shape = copy.shape;
        envelope = copy.envelope;
        for (int k = 0; k < 3; ++k) {
            position[k] = copy.position[k];
            defaultPartPosition[k] = copy.defaultPartPosition[k];
        }
        m_mesh = std::move(copy.m_mesh);
    }
    return *this;
}

MSAXMachinePlatform::~MSAXMachinePlatform() = default;

void MSAXMachinePlatform::SetPlatformMesh(MStlBase* mesh)
{
    m_mesh.reset(mesh);
}

bool MSAXMachinePlatform::operator==(const MSAXMachinePlatform& o) const
{
    for (int k = 0; k < 3; ++k)
        if (position[k] != o.position[k] || defaultPartPosition[k] != o.defaultPartPosition[k])
            return false;
    return shape == o.shape && envelope == o.envelope && (m_mesh != nullptr) == (o.m_mesh != nullptr);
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
