#pragma once
// The fixtures of an older project into the fixture items of a data set: beams, then base
// plates, then fixtures, each built with its defaults and filled from the legacy object.
namespace CorvanCore {
class Database;
}
namespace Holdrex {
class MFFixtureData;
class MFBeam;
class MFBasePlate;
class MFFixture;
class MFContact;
class MFBase;
} // namespace Holdrex

namespace Old {

class MFFixtureData;
class MFBeam;
class MFBasePlate;
class MFFixture;
class MFContact;
class MFBase;

// The items go into the fixture data's data set through the database (for undo).
void ConvertLegacyFixtureData(MFFixtureData& legacy, Holdrex::MFFixtureData& target, CorvanCore::Database& database);
void ConvertLegacyBeam(MFBeam& legacy, Holdrex::MFBeam& target);
void ConvertLegacyBasePlate(const MFBasePlate& legacy, Holdrex::MFBasePlate& target);
// A ready legacy mesh moves into the fixture; the fixture's own goes to the legacy holder.
void ConvertLegacyFixture(MFFixture& legacy, Holdrex::MFFixture& target);
void ConvertLegacyContact(const MFContact& legacy, Holdrex::MFContact& target);
void ConvertLegacyBase(const MFBase& legacy, Holdrex::MFBase& target);

} // namespace Old
