/*
 * Holds the beams, fixtures and base plates of an older project and moves them between memory and
 * the Holdrex element. When reading, HandleTag creates a child, announces it and pushes it as
 * handler, so the child reads its own content. The grid spacings and reference point live in the
 * FixtureGrid statics, so instances share them and constructing one sets them back to defaults.
 * Base sizes are computed from the spacings while they are read, so Write has to keep the spacings
 * ahead of the lists.
 */
#include "document/legacy/fixtures/LegacyFixtureData.h"

#include "document/legacy/model/LegacyModel.h"
#include "document/legacy/model/LegacyPreferences.h"
#include "document/legacy/readers/LegacySax.h"
#include "xmlpersist/MSAXReader.h"
#include "xmlpersist/MSAXWriter.h"

namespace Old {

MFFixtureData::MFFixtureData()
{
    SetDefaults();
}

MFFixtureData::~MFFixtureData()
{
    Clear();
}

void MFFixtureData::SetDefaults()
{
    header = &GetPartDataHeader();
    FixtureGrid::FirstSpacing() = 250000;
    FixtureGrid::SecondSpacing() = 250000;
    int32_t* reference = FixtureGrid::ReferencePoint();
    reference[0] = PreferenceInt(kFixtureGeneral, L"reference_point_x");
    reference[1] = PreferenceInt(kFixtureGeneral, L"reference_point_y");
    reference[2] = PreferenceInt(kFixtureGeneral, L"reference_point_z");
}

void MFFixtureData::Clear()
{
    // The three lists are emptied before the first notice, so a listener that looks at them finds
    // them all empty.
    m_beams.clear();
    m_fixtures.clear();
    m_basePlates.clear();
    Notify(BeamsChanged, nullptr);
    Notify(FixturesChanged, nullptr);
    Notify(BasePlatesChanged, nullptr);
}

MFBeam* MFFixtureData::CreateBeam()
{
    m_beams.push_back(std::make_unique<MFBeam>());
    // During loading this notice goes out before the beam's tags are read, so listeners see it
    // without its file values. The returned pointer is borrowed; the list keeps ownership until
    // Clear.
    Notify(BeamsChanged, nullptr);
    return m_beams.back().get();
}

MFFixture* MFFixtureData::CreateFixture()
{
    m_fixtures.push_back(std::make_unique<MFFixture>(new STL_DATA()));
    Notify(FixturesChanged, nullptr);
    return m_fixtures.back().get();
}

MFBasePlate* MFFixtureData::CreateBasePlate()
{
    m_basePlates.push_back(std::make_unique<MFBasePlate>(new STL_DATA()));
    Notify(BasePlatesChanged, nullptr);
    return m_basePlates.back().get();
}

bool MFFixtureData::HandleTag(const std::wstring& tag, MSAXReader& reader)
{
    if (tag == L"Holdrex" || tag == L"Beams" || tag == L"Fixtures" || tag == L"BasePlates")
        return true;
    if (tag == L"GridSpacings") {
        int32_t spacings[3];
        if (ReadInts(reader, spacings, 3)) {
            // Of the three numbers the first and third are kept, and Write repeats the first in
            // the middle: 250000, 240000, 300000 is written back as 250000, 250000, 300000.
            FixtureGrid::FirstSpacing() = spacings[0];
            FixtureGrid::SecondSpacing() = spacings[2];
        }
        return true;
    }
    if (tag == L"BasePlateReference")
        return ReadInts(reader, FixtureGrid::ReferencePoint(), 3);
    const std::wstring parent = reader.GetParentTag(1);
    if (tag == L"Beam" && parent == L"Beams") {
        reader.PushTagHandler(CreateBeam());
        return true;
    }
    if (tag == L"Fixture" && parent == L"Fixtures") {
        reader.PushTagHandler(CreateFixture());
        return true;
    }
    if (tag == L"BasePlate" && parent == L"BasePlates") {
        reader.PushTagHandler(CreateBasePlate());
        return true;
    }
    return false;
}

bool MFFixtureData::Write(MSAXWriter& writer) const
{
    writer.WriteStartTag(L"Holdrex");
    const int32_t spacings[3] = {FixtureGrid::FirstSpacing(), FixtureGrid::FirstSpacing(),
                                 FixtureGrid::SecondSpacing()};
    WriteInts(writer, L"GridSpacings", spacings, 3);
    WriteInts(writer, L"BasePlateReference", FixtureGrid::ReferencePoint(), 3);
    const auto list = [&](const wchar_t* tag, const auto& items) {
        writer.WriteStartTag(tag);
        for (const auto& item : items)
            if (!item->Write(writer)) {
                writer.WriteEndTag(tag);
                return false;
            }
        writer.WriteEndTag(tag);
        return true;
    };
    // The chain stops at the first list that fails, leaving out the later ones, while the closing
    // tags are still written.
    const bool ok = list(L"Beams", m_beams) && list(L"Fixtures", m_fixtures) && list(L"BasePlates", m_basePlates);
    writer.WriteEndTag(L"Holdrex");
    return ok;
}

} // namespace Old
