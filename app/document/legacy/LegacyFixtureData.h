#pragma once
// The fixture module's data of an older project ("Holdrex"): beams, fixtures and base
// plates in file order, and the module-wide grid spacings and reference point they use.
// Listeners hear 1 when the beams change, 2 the fixtures, 5 the base plates.
#include <memory>
#include <string>
#include <vector>

#include "document/legacy/fixtures/LegacyFixtures.h"
#include "document/legacy/model/LegacyNotifier.h"
#include "xmlpersist/SAXPersist.h"

namespace Old {

class STL_DATA_HEADER;

class MFFixtureData : public MNotifier, public MSharable, public ISAXPersist {
public:
    enum Code : int { BeamsChanged = 1, FixturesChanged = 2, BasePlatesChanged = 5 };

    MFFixtureData();
    ~MFFixtureData() override;

    // Both grid spacings 250000 and the reference point from the preferences.
    void SetDefaults() override;
    bool HandleTag(const std::wstring& tag, MSAXReader& reader) override;
    bool Write(MSAXWriter& writer) const override;

    // Deletes every child, then tells 1, 2 and 5.
    void Clear();

    MFBeam* CreateBeam();
    MFFixture* CreateFixture();
    MFBasePlate* CreateBasePlate();

    const std::vector<std::unique_ptr<MFBeam>>& GetBeams() const { return m_beams; }
    const std::vector<std::unique_ptr<MFFixture>>& GetFixtures() const { return m_fixtures; }
    const std::vector<std::unique_ptr<MFBasePlate>>& GetBasePlates() const { return m_basePlates; }

    STL_DATA_HEADER* header = nullptr;

private:
    std::vector<std::unique_ptr<MFBasePlate>> m_basePlates;
    std::vector<std::unique_ptr<MFFixture>> m_fixtures;
    std::vector<std::unique_ptr<MFBeam>> m_beams;
};

} // namespace Old
