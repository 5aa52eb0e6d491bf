/*
 * Keeps a list of coordinate systems that owns its entries and starts with one identity frame.
 * Reset rebuilds that state and AddUserSystem appends numbered copies, while DeleteAll leaves the
 * list with no system at all.
 */
#include "document/legacy/model/LegacyUserCoordinateSystems.h"

#include "platform/win/Format.h"

namespace Old {

namespace {

// "UCS %ld" is a 32-bit number on the platform the files come from.
int32_t& UserSystemCounter()
{
    static int32_t counter = 1;
    return counter;
}

} // namespace

MUserCoordinateSystem::MUserCoordinateSystem()
{
    frame.SetIdentity();
}

MUserCoordinateSystem::MUserCoordinateSystem(const MUserCoordinateSystem& source)
    : ISAXReference(), frameKind(source.frameKind), frame(source.frame), name(), type(source.type)
{
}

MUserCoordinateSystem::~MUserCoordinateSystem() = default;

MUserCoordinateSystemData::MUserCoordinateSystemData(STL_DATA_HEADER* h) : header(h)
{
    Reset();
}

MUserCoordinateSystemData::~MUserCoordinateSystemData()
{
    DeleteAll();
}

void MUserCoordinateSystemData::Reset()
{
    DeleteAll();
    m_systems.push_back(std::make_unique<MUserCoordinateSystem>());
    currentIndex = 0;
}

MUserCoordinateSystem* MUserCoordinateSystemData::AddUserSystem(const MUserCoordinateSystem& source)
{
    // The counter starts at 1 and is raised after use: "UCS 1", then "UCS 2", also across a Reset.
    const std::wstring name = hvn::win::FormatW(L"UCS %ld", UserSystemCounter()++);
    auto system = std::make_unique<MUserCoordinateSystem>(source);
    // The copy constructor has taken the source's type and dropped its name, so both are set here.
    system->type = MUserCoordinateSystem::User;
    system->name = name;
    m_systems.push_back(std::move(system));
    return m_systems.back().get();
}

void MUserCoordinateSystemData::DeleteAll()
{
    m_systems.clear();
}

} // namespace Old
