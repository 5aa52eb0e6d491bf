/*
 * Turns the beams, base plates and fixtures of the legacy fixture data into new items, one
 * function per kind. ConvertLegacyFixtureData sets the grid and reference point first, then for
 * each object allocates an item, fills it and lets MoveIn pass it on. A fixture is filled through
 * the contact and base conversions, which can also be called alone. The legacy data is not only
 * read: a fixture's mesh is taken out of its holder.
 */
#include "document/legacy/conversion/LegacyFixtureConversion.h"

#include "document/legacy/fixtures/LegacyFixtureData.h"
#include "document/legacy/fixtures/LegacyFixtureParts.h"
#include "document/legacy/fixtures/LegacyFixtures.h"
#include "fixtures/items/MFBasePlate.h"
#include "fixtures/items/MFBeam.h"
#include "fixtures/items/MFFixture.h"
#include "fixtures/items/MFFixtureData.h"
#include "kernel/mesh/core/MStlBase.h"
#include "model/scene/database/Database.h"

namespace Old {

namespace {

// Takes over the item in either case: the data set receives it, or it is deleted when the target
// has no data set. The caller may use the pointer afterwards only if target.dataSet is set.
void MoveIn(CorvanCore::IDataItem* item, Holdrex::MFFixtureData& target, CorvanCore::Database& database)
{
    if (target.dataSet)
        database.MoveItemToDataSet(target.dataSet, item, true);
    else
        delete item;
}

} // namespace

void ConvertLegacyFixtureData(MFFixtureData& legacy, Holdrex::MFFixtureData& target, CorvanCore::Database& database)
{
    target.SetGrid(FixtureGrid::FirstSpacing(), FixtureGrid::SecondSpacing());
    target.SetReferencePoint(FixtureGrid::ReferencePoint());
    for (const auto& beam : legacy.GetBeams()) {
        auto* item = new Holdrex::MFBeam();
        ConvertLegacyBeam(*beam, *item);
        // Without a data set MoveIn deletes the beam, so whether it survives is noted first and
        // its indicators are added only then. They follow the beam itself into the set.
        const bool kept = target.dataSet != nullptr;
        MoveIn(item, target, database);
        if (kept)
            item->AddIndicatorsToDataSet();
    }
    for (const auto& plate : legacy.GetBasePlates()) {
        auto* item = new Holdrex::MFBasePlate();
        ConvertLegacyBasePlate(*plate, *item);
        MoveIn(item, target, database);
    }
    for (const auto& fixture : legacy.GetFixtures()) {
        auto* item = new Holdrex::MFFixture();
        ConvertLegacyFixture(*fixture, *item);
        MoveIn(item, target, database);
    }
}

void ConvertLegacyBeam(MFBeam& legacy, Holdrex::MFBeam& target)
{
    target.SetDefaults();
    target.number = legacy.id;
    // The beam's name comes from its mesh; a beam without a mesh gets an empty one.
    const MStlBase* mesh = legacy.GetMeshHolder().GetMesh();
    target.SetName(mesh ? std::wstring(mesh->GetName()) : std::wstring());
    target.SetPosition(legacy.position[0], legacy.position[1], legacy.position[2]);
    target.SetSize(legacy.sizeVector[0], legacy.sizeVector[1], legacy.sizeVector[2]);
    // Comes after position and size, so that the indicators are updated from the converted values
    // and not from the defaults.
    target.UpdateIndicators();
}

void ConvertLegacyBasePlate(const MFBasePlate& legacy, Holdrex::MFBasePlate& target)
{
    // A plate takes its id and name from the plate counter when it is made; the old ones
    // replace them.
    target.idText = legacy.basePlateId;
    target.name = legacy.name;
    target.SetOrientation(legacy.orientation);
    target.SetPosition(legacy.position);
    // Collected in a local definition and assigned to the plate as a whole below.
    Holdrex::MFBasePlateDefinition definition;
    definition.typeName = legacy.typeName;
    definition.definitionFilename = legacy.definitionFilename;
    definition.gridSpacing = legacy.gridSpacing;
    definition.holesX = legacy.holesX;
    definition.holesY = legacy.holesY;
    definition.stlFilename = legacy.stlFilename;
    definition.firstHoleX = legacy.firstHoleX;
    definition.firstHoleY = legacy.firstHoleY;
    definition.gridOrientation = uint16_t(legacy.gridOrientation);
    // The older plate brings no mesh file to load, so no load is tried (nor failed at).
    target.definition = definition;
    // Only two modes come out of this: a legacy 0 becomes 3, and every other value becomes 2.
    target.viewMode = legacy.viewMode == 0 ? 3 : 2;
}

void ConvertLegacyFixture(MFFixture& legacy, Holdrex::MFFixture& target)
{
    // Resets the fixture before anything is copied, so the calls below fill it over its defaults.
    target.SetDefaults();
    target.type = legacy.type;
    ConvertLegacyContact(legacy.contact, target.contact);
    ConvertLegacyBase(legacy.base, target.base);
    target.meshReady = legacy.stlIsReady;
    if (legacy.stlIsReady)
        if (STL_DATA* holder = legacy.GetMeshHolder()) {
            // The holder refills itself with an empty mesh; the fixture's old one goes.
            std::unique_ptr<MStlBase> mesh;
            // The local pointer carries the mesh across: the first exchange takes it from the
            // legacy holder, the second hands it to the fixture. What the pointer holds after that
            // is destroyed at the end of the block.
            holder->ExchangeMesh(mesh);
            target.ExchangeMesh(mesh);
        }
    target.partName = legacy.stlPartName;
    target.userLabel = legacy.labelUser;
    target.name = legacy.name;
    // The colour is packed with the first channel in the lowest byte. 0x000080FF gives 255/255 =
    // 1.0, then 128/255, about 0.5, then 0.
    target.colour[0] = float(legacy.color & 0xFFu) / 255.0f;
    target.colour[1] = float((legacy.color >> 8) & 0xFFu) / 255.0f;
    target.colour[2] = float((legacy.color >> 16) & 0xFFu) / 255.0f;
    target.colour[3] = 0.0f;
    target.hollow = legacy.hollow;
    // The legacy number is turned into the text the current class has for it, and the type is set
    // from that text.
    target.SetHollowTypeFromText(Holdrex::MFFixture::HollowTypeText(legacy.hollowType));
    target.hollowShellThickness = legacy.hollowShellThickness;
    target.hollowStartHeight = legacy.hollowStartHeight;
    target.extendShaft = legacy.extendShaft;
}

void ConvertLegacyContact(const MFContact& legacy, Holdrex::MFContact& target)
{
    // The defaults matter for what is copied only under a condition: an indication above None, or
    // a shape that is neither round nor rectangular, leaves the default in place.
    target.SetDefaults();
    target.heightToBase = legacy.heightToBase;
    target.heightPenetration = legacy.heightPenetration;
    // This sum lasts only for a shape of another kind; the round and rectangular branches below
    // replace it with the height stored in the legacy shape.
    target.shape.height = legacy.heightToBase + Holdrex::MFContact::kOffset + legacy.heightPenetration;
    target.SetPosition(legacy.position[0], legacy.position[1], legacy.position[2]);
    // Both number the indications alike.
    if (legacy.indicateType <= MFContact::None)
        target.indicateType = legacy.indicateType;
    for (int i = 0; i < 3; ++i)
        target.clearance[i] = legacy.clearance[i];
    target.removeUndercut = legacy.removeUndercut;
    target.SetUndercutOrientation(OrientationCode(legacy.undercutOrientation));
    // Only the measures that belong to the shape's kind are copied: radius and tolerance for a
    // round one, two sides for a rectangular one.
    const MFShape& shape = legacy.shape;
    if (shape.kind == MFShape::Round) {
        target.shape.kind = Holdrex::MFShape::Round;
        target.shape.radius = shape.radius;
        target.shape.tolerance = shape.tolerance;
        target.shape.height = shape.height;
    } else if (shape.kind == MFShape::Rectangular) {
        target.shape.kind = Holdrex::MFShape::Rectangular;
        target.shape.dimX = shape.dimX;
        target.shape.dimY = shape.dimY;
        target.shape.height = shape.height;
    }
    target.shape.SetOrientation(OrientationCode(shape.orientation));
}

void ConvertLegacyBase(const MFBase& legacy, Holdrex::MFBase& target)
{
    target.SetDefaults();
    // The type crosses as text, so the two classes need not number their types alike.
    target.SetTypeFromText(legacy.TypeText());
    target.fromFile = legacy.fromFile;
    // Both spacings are 64-bit, so the product of cells and spacing is formed in 64 bits before it
    // is narrowed. A side of 35 at a legacy spacing of 10 has 3 whole cells; at a current spacing
    // of 12 it becomes 36.
    const int64_t legacySpacing = FixtureGrid::FirstSpacing();
    const int64_t spacing = Holdrex::FixtureGrid::FirstSpacing();
    // The base is made rectangular whatever kind the legacy shape names, since only its two sides,
    // height and orientation are read.
    target.shape.kind = Holdrex::MFShape::Rectangular;
    // Whole grid cells (a spacing of 0 leaves the sides as read).
    target.shape.dimX = legacySpacing > 0 ? int32_t(legacy.shape.dimX / legacySpacing * spacing) : legacy.shape.dimX;
    target.shape.dimY = legacySpacing > 0 ? int32_t(legacy.shape.dimY / legacySpacing * spacing) : legacy.shape.dimY;
    target.SetGridPosition(legacy.position[0], legacy.position[1], legacy.position[2]);
    target.shape.height = legacy.shape.height;
    target.shape.SetOrientation(OrientationCode(legacy.shape.orientation));
    target.normalInnerDiameter = legacy.normalInnerDiameter;
    target.normalOuterDiameter = legacy.normalOuterDiameter;
    target.screwHeadDiameter = legacy.screwHeadDiameter;
    target.screwHeadHeight = legacy.screwHeadHeight;
    target.screwRemoveCylinder = legacy.screwRemoveCylinder;
    target.normalDepth = legacy.normalDepth;
    target.capsDiameter = legacy.capsDiameter;
    target.capsOffset = legacy.capsOffset;
}

} // namespace Old
