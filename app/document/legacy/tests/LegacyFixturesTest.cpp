/*
 * Checks the legacy fixture model: bases, shapes and contacts with their preference defaults,
 * beams with their arrows, and the container that reads them all. Most tests read a small XML
 * element into an object, compare the fields and, where the text matters, write the object back.
 * The grid spacing and the container are global, so tests set the spacing they rely on, and those
 * using the container reset it first. Integer lengths are converted to and from grid units through
 * that spacing, which is why several expected values are multiples of 250000.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <vector>

#include "document/legacy/fixtures/LegacyFixtureData.h"
#include "document/legacy/fixtures/LegacyFixtureParts.h"
#include "document/legacy/fixtures/LegacyFixtures.h"
#include "document/legacy/tests/LegacyTestSupport.h"
#include "kernel/mesh/core/MStlBase.h"

using namespace legacytest;

namespace {

// Keeps the notification codes in the order they arrive and ignores sender and payload. It must be
// removed from its notifier before it goes out of scope.
struct Recorder : Old::MListener {
    std::vector<int> codes;
    void OnNotify(Old::MNotifier*, int code, void*) override { codes.push_back(code); }
};

// Where the arrow was last placed.
void Centre(const Old::MFBeamIndicator& indicator, double out[3])
{
    for (int k = 0; k < 3; ++k)
        out[k] = indicator.lastCentre[k];
}

} // namespace

// The code is twice the axis index, plus 1 for the negative direction: (0, -1, 0) is 2 * 1 + 1 =
// 3. Each code is also turned back into its vector, so the two functions must stay inverse to each
// other.
TEST(LegacyFixtureParts, OrientationCodesOfTheSixAxisVectors)
{
    const struct {
        int32_t v[3];
        int32_t code;
    } cases[] = {{{1, 0, 0}, 0}, {{-1, 0, 0}, 1}, {{0, 1, 0}, 2}, {{0, -1, 0}, 3}, {{0, 0, 1}, 4}, {{0, 0, -1}, 5}};
    for (const auto& c : cases) {
        EXPECT_EQ(Old::OrientationCode(c.v), c.code);
        int32_t back[3];
        Old::OrientationVector(c.code, back);
        EXPECT_EQ(back[0], c.v[0]);
        EXPECT_EQ(back[1], c.v[1]);
        EXPECT_EQ(back[2], c.v[2]);
    }
}

TEST(LegacyFixtureParts, BaseDefaultsFollowTheBaseTypePreference)
{
    Preferences prefs;
    prefs.Set(Old::kFixtureFixtures, L"base_grids_dx", int32_t(2));
    prefs.Set(Old::kFixtureFixtures, L"base_grids_dy", int32_t(3));
    prefs.Set(Old::kFixtureFixtures, L"base_grids_z", int32_t(7));
    prefs.Set(Old::kFixtureFixtures, L"base_height", int32_t(111));
    // The "ovr" pair differs from the plain pair so that the test can tell which one was used.
    // Only the caps type takes 8 and 222, the other known types take 7 and 111.
    prefs.Set(Old::kFixtureFixtures, L"base_ovr_grids_z", int32_t(8));
    prefs.Set(Old::kFixtureFixtures, L"base_ovr_height", int32_t(222));
    // Orientation code 1 stands for the negative x axis, hence the -1 expected for the first
    // component.
    prefs.Set(Old::kFixtureFixtures, L"base_orientation", int32_t(1));
    prefs.Set(Old::kFixtureBase, L"normal_depth", int32_t(4444));
    // Needed before SetDefaults, which multiplies the grid counts by it: 2 * 250000 is 500000 and
    // 3 * 250000 is 750000.
    Old::FixtureGrid::FirstSpacing() = 250000;
    const struct {
        int32_t baseType;
        int32_t type;
        int32_t dimX, dimY, z, height;
    } cases[] = {
        {0, Old::MFBase::Normal, 500000, 750000, 7, 111},   {1, Old::MFBase::Caps, 500000, 750000, 8, 222},
        {3, Old::MFBase::Bosch, 500000, 750000, 7, 111},    {4, Old::MFBase::RexRoth, 500000, 750000, 7, 111},
        // Not a type the preferences name: what construction left stays.
        {2, Old::MFBase::Normal, 0, 0, 0, 0},
    };
    for (const auto& c : cases) {
        prefs.Set(Old::kFixtureFixtures, L"base_type", c.baseType);
        Old::MFBase base;
        base.SetDefaults();
        EXPECT_EQ(base.type, c.type) << c.baseType;
        EXPECT_EQ(base.shape.dimX, c.dimX) << c.baseType;
        EXPECT_EQ(base.shape.dimY, c.dimY) << c.baseType;
        EXPECT_EQ(base.position[2], c.z) << c.baseType;
        EXPECT_EQ(base.shape.height, c.height) << c.baseType;
        // Orientation and normal depth are checked for type 2 as well: an unnamed type skips the
        // dimensions and heights but not these two.
        EXPECT_EQ(base.shape.orientation[0], -1) << c.baseType;
        EXPECT_EQ(base.normalDepth, 4444) << c.baseType;
    }
}

TEST(LegacyFixtureParts, ShapeAndContactDefaults)
{
    Preferences prefs;
    prefs.Set(Old::kFixtureFixtures, L"contact_type", int32_t(1));
    prefs.Set(Old::kFixtureFixtures, L"contact_radius", int32_t(33));
    // Code 2 is the positive y axis, so the second component of the vector becomes 1.
    prefs.Set(Old::kFixtureFixtures, L"contact_undercut_orientation", int32_t(2));
    prefs.Set(Old::kFixtureFixtures, L"contact_height", int32_t(55));
    Old::MFContact contact;
    contact.SetDefaults();
    // The defaults of the shape are requested by a call of its own, after those of the contact
    // that holds it.
    contact.shape.SetDefaults();
    EXPECT_EQ(contact.shape.kind, Old::MFShape::Round);
    EXPECT_EQ(contact.shape.radius, 33);
    EXPECT_EQ(contact.shape.height, 200000);
    // The preference named contact_height ends up in the penetration, while the height of the
    // shape is 200000.
    EXPECT_EQ(contact.heightPenetration, 55);
    EXPECT_EQ(contact.undercutOrientation[1], 1);
    EXPECT_EQ(contact.indicateType, Old::MFContact::None);
    // A code outside 0..5 leaves the vector alone.
    prefs.Set(Old::kFixtureFixtures, L"contact_undercut_orientation", int32_t(9));
    // Runs on the same object again, so the 1 expected next is the value left by the first call.
    contact.SetDefaults();
    EXPECT_EQ(contact.undercutOrientation[1], 1);
}

TEST(LegacyFixtureParts, GridDimensionsInGridUnitsBothWays)
{
    Preferences prefs;
    Old::FixtureGrid::FirstSpacing() = 250000;
    Old::MFBase base;
    // The file counts grid cells while the object holds lengths: 3 and 2 cells of 250000 become
    // 750000 and 500000. Reading the element also makes the shape rectangular.
    ReadInto(L"Base", "<Base><GridDimensions>3 2</GridDimensions></Base>", base);
    EXPECT_EQ(base.shape.kind, Old::MFShape::Rectangular);
    EXPECT_EQ(base.shape.dimX, 750000);
    EXPECT_EQ(base.shape.dimY, 500000);
    EXPECT_NE(Written([&](MSAXWriter& w) { base.Write(w); }).find("<GridDimensions>3 2</GridDimensions>"),
              std::string::npos);
    // 760000 is 3.04 cells and is written as 3, so a length off the grid comes back as 750000
    // after saving and loading.
    base.shape.dimX = 760000;
    EXPECT_NE(Written([&](MSAXWriter& w) { base.Write(w); }).find("<GridDimensions>3 2</GridDimensions>"),
              std::string::npos);
}

TEST(LegacyFixtureParts, HostileGridValuesStayInRange)
{
    Preferences prefs;
    Old::FixtureGrid::FirstSpacing() = 250000;
    Old::MFBase base;
    // 100000 cells of 250000 are 25000000000, far beyond 32 bits, so the product is held at the
    // nearest limit instead of wrapping round.
    ReadInto(L"Base", "<Base><GridDimensions>100000 -100000</GridDimensions></Base>", base);
    EXPECT_EQ(base.shape.dimX, INT32_MAX);
    EXPECT_EQ(base.shape.dimY, INT32_MIN);
    // Dividing the smallest 32-bit number by -1 gives 2147483648, one more than fits, so
    // 2147483647 is written. The largest number divides to -2147483647 without trouble.
    Old::FixtureGrid::FirstSpacing() = -1;
    EXPECT_NE(Written([&](MSAXWriter& w) { base.Write(w); }).find("<GridDimensions>-2147483647 2147483647</GridDimensions>"),
              std::string::npos);
    // A spacing of 0 must not reach the division; both counts are written as 0.
    Old::FixtureGrid::FirstSpacing() = 0;
    EXPECT_NE(Written([&](MSAXWriter& w) { base.Write(w); }).find("<GridDimensions>0 0</GridDimensions>"),
              std::string::npos);
    Old::FixtureGrid::FirstSpacing() = 250000;
    // A beam of the largest sizes keeps its arrows inside the coordinate range.
    Old::MFBeam beam;
    ReadInto(L"Beam", "<Beam><Position>2147483647 -2147483648 0</Position>"
                      "<SizeVector>2147483647 2147483647 -2147483648</SizeVector></Beam>", beam);
    for (int i = 0; i < 6; ++i)
        for (int k = 0; k < 3; ++k)
            EXPECT_LE(std::abs(int64_t(beam.GetIndicator(i).lastCentre[k])), 1000000000);
}

// Type names are matched with their exact case, so "bosch" counts as imported just like
// "Homemade". An imported base keeps its text and writes it back unchanged. The parent element
// decides whether a parameter is read.
TEST(LegacyFixtureParts, BaseTypesAndNormalParametersByParent)
{
    Preferences prefs;
    const struct {
        const char* text;
        int32_t type;
        const char* written;
    } cases[] = {{"Bosch", Old::MFBase::Bosch, "<Type>Bosch</Type>"},
                 {"Caps", Old::MFBase::Caps, "<Type>Caps</Type>"},
                 {"Homemade", Old::MFBase::Imported, "<Type>Homemade</Type>"},
                 {"bosch", Old::MFBase::Imported, "<Type>bosch</Type>"}};
    for (const auto& c : cases) {
        Old::MFBase base;
        ReadInto(L"Base",
                 std::string("<Base><Type>") + c.text +
                     "</Type><NormalDepth>11</NormalDepth><NormalParameters><ScrewHeadHeight>22</ScrewHeadHeight>"
                     "</NormalParameters></Base>",
                 base);
        EXPECT_EQ(base.type, c.type) << c.text;
        EXPECT_NE(Written([&](MSAXWriter& w) { base.Write(w); }).find(c.written), std::string::npos) << c.text;
        // Directly under "Base" the depth is skipped; under its parameters a value is read.
        EXPECT_EQ(base.normalDepth, Old::PreferenceInt(Old::kFixtureBase, L"normal_depth")) << c.text;
        EXPECT_EQ(base.screwHeadHeight, 22) << c.text;
    }
    Old::MFBase under;
    ReadInto(L"Base", "<Base><NormalParameters><NormalDepth>11</NormalDepth></NormalParameters></Base>", under);
    EXPECT_EQ(under.normalDepth, 11);
}

TEST(LegacyFixtureParts, ShapeKindTextsAndEmptyValues)
{
    Preferences prefs;
    EXPECT_EQ(Old::LoadLegacyText(Old::TextShapeRectangular), L"Rectangular");
    EXPECT_EQ(Old::LoadLegacyText(Old::TextShapeRound), L"Round");
    const struct {
        std::string text;
        int32_t kind;
    } cases[] = {{"Rectangular", Old::MFShape::Rectangular}, {"Round", Old::MFShape::Round}, {"Oval", Old::MFShape::Unknown}};
    // "Oval" is no known kind and gives Unknown without stopping the read, and the radius element
    // after it is still handled.
    for (const auto& c : cases) {
        Old::MFShape shape;
        ReadInto(L"Shape", "<Shape><TypeName>" + c.text + "</TypeName><Radius></Radius></Shape>", shape);
        EXPECT_EQ(shape.kind, c.kind) << c.text;
        // An empty value leaves the default.
        EXPECT_EQ(shape.radius, Old::PreferenceInt(Old::kFixtureFixtures, L"contact_radius"));
    }
    Old::MFShape unknown;
    unknown.kind = Old::MFShape::Unknown;
    const std::string xml = Written([&](MSAXWriter& w) { unknown.Write(w); });
    // An unknown kind is written as an empty name. Both XML spellings of an empty element are
    // accepted.
    EXPECT_TRUE(xml.find("<TypeName/>") != std::string::npos || xml.find("<TypeName></TypeName>") != std::string::npos)
        << xml;
}

TEST(LegacyFixtures, BeamBoxAndArrowsFromItsSize)
{
    Preferences prefs;
    // The fixture data is global, so beams left by an earlier test would upset the count below.
    Old::ResetLegacyModel();
    Old::MFFixtureData& data = Old::GetLegacyFixtureData();
    ReadInto(L"Holdrex",
             "<Holdrex><Beams><Beam><Id>4</Id><Position>0 0 0</Position>"
             "<SizeVector>200000 400000 100000</SizeVector><StlFileName>beam:1</StlFileName></Beam></Beams></Holdrex>",
             data);
    ASSERT_EQ(data.GetBeams().size(), 1u);
    Old::MFBeam& beam = *data.GetBeams()[0];
    EXPECT_EQ(beam.id, 4);
    MStlBase* box = beam.GetMeshHolder().GetMesh();
    // Two triangles for each of the six faces.
    EXPECT_EQ(box->CountTriangles(), 12u);
    EXPECT_DOUBLE_EQ(box->GetBoundingBoxMinX(), 0);
    EXPECT_DOUBLE_EQ(box->GetBoundingBoxMaxX(), 200000);
    EXPECT_DOUBLE_EQ(box->GetBoundingBoxMaxY(), 400000);
    EXPECT_DOUBLE_EQ(box->GetBoundingBoxMaxZ(), 100000);
    // The colon of the file name, which Windows does not allow there, becomes an underscore in the
    // mesh name.
    EXPECT_EQ(beam.GetMeshHolder().GetName(), L"beam_1");
    double c[3];
    Centre(beam.GetIndicator(0), c);
    // The arrow stands 120000 beyond the +X face: 200000 + 120000 is 320000. On the other axes it
    // is centred on the box, at 400000 / 2 and 100000 / 2.
    EXPECT_EQ(c[0], 320000);
    EXPECT_EQ(c[1], 200000);
    EXPECT_EQ(c[2], 50000);
    // The arrows follow the order of the orientation codes, so 5 is -Z: 120000 below the face at 0
    // and centred in x and y.
    Centre(beam.GetIndicator(5), c);
    EXPECT_EQ(c[0], 100000);
    EXPECT_EQ(c[1], 200000);
    EXPECT_EQ(c[2], -120000);
    // The +X arrow points along +X and its mesh stands beyond the box's +X face.
    EXPECT_NEAR(beam.GetIndicator(0).direction[0], 1.0, 1e-12);
    MStlBase* arrow = beam.GetIndicator(0).data.GetMesh();
    // The mesh reaches 100000 behind its centre and 50000 ahead of it, from 220000 to 370000,
    // which leaves a gap of 20000 to the face at 200000.
    EXPECT_NEAR(arrow->GetBoundingBoxMinX(), 320000 - 100000, 2);
    EXPECT_NEAR(arrow->GetBoundingBoxMaxX(), 320000 + 50000, 2);
    // The arrows are hidden in the current scene.
    EXPECT_FALSE(beam.GetIndicator(0).data.GetVisibility(Old::CurrentLegacySceneId()));
    // A box of the right size is moved, not rebuilt.
    beam.position[0] = 10000;
    // The arrows must follow the box: its move by 10000 takes the +X arrow from 320000 to 330000.
    // The mesh pointer fetched earlier is used again, so the mesh object has to stay the same.
    beam.Rebuild();
    EXPECT_DOUBLE_EQ(box->GetBoundingBoxMinX(), 10000);
    Centre(beam.GetIndicator(0), c);
    EXPECT_EQ(c[0], 330000);
    Old::ResetLegacyModel();
}

TEST(LegacyFixtureData, GridSpacingsListsAndNotifications)
{
    Preferences prefs;
    Old::ResetLegacyModel();
    Old::MFFixtureData& data = Old::GetLegacyFixtureData();
    Recorder recorder;
    data.AddListener(&recorder);
    // The input mixes valid entries with misplaced ones: a beam directly under the root and a
    // shell thickness outside its group. Both must be skipped without disturbing what follows.
    ReadInto(L"Holdrex",
             "<Holdrex><GridSpacings>300000 300000 100000</GridSpacings><Beam><Id>1</Id></Beam>"
             "<Fixtures><Fixture><Name>F1</Name><Hollowness><HollowType>1</HollowType></Hollowness>"
             "<HollowShellThickness>5</HollowShellThickness></Fixture><Fixture><Name>F2</Name></Fixture></Fixtures>"
             "<BasePlates><BasePlate><Name>Mine</Name><BasePlateDefinition><HolesX>4</HolesX>"
             "</BasePlateDefinition></BasePlate><BasePlate/></BasePlates></Holdrex>",
             data);
    EXPECT_EQ(Old::FixtureGrid::FirstSpacing(), 300000);
    // The second spacing comes from the third number of the element, not from the second, which is
    // 300000.
    EXPECT_EQ(Old::FixtureGrid::SecondSpacing(), 100000);
    // A beam outside "Beams" is skipped.
    EXPECT_TRUE(data.GetBeams().empty());
    ASSERT_EQ(data.GetFixtures().size(), 2u);
    EXPECT_EQ(data.GetFixtures()[0]->name, L"F1");
    EXPECT_EQ(data.GetFixtures()[1]->name, L"F2");
    // Each fixture needs a mesh holder of its own, or a mesh built for one would appear in the
    // other.
    EXPECT_NE(data.GetFixtures()[0]->GetMeshHolder(), data.GetFixtures()[1]->GetMeshHolder());
    EXPECT_EQ(data.GetFixtures()[0]->hollowType, 1);
    // Outside "Hollowness" the value is skipped and the preference stays.
    EXPECT_EQ(data.GetFixtures()[0]->hollowShellThickness,
              Old::PreferenceInt(Old::kFixtureFixtures, L"hollow_shell_thickness_circle"));
    ASSERT_EQ(data.GetBasePlates().size(), 2u);
    EXPECT_EQ(data.GetBasePlates()[0]->name, L"Mine");
    EXPECT_EQ(data.GetBasePlates()[0]->holesX, 4);
    // Consecutive counter values for the default names.
    const int32_t n = Old::MFBasePlate::Counter();
    EXPECT_EQ(data.GetBasePlates()[1]->name, L"Base plate " + std::to_wstring(n));
    // The id runs one behind the number in the name. The first plate used up a number too,
    // although the file then replaced its name.
    EXPECT_EQ(data.GetBasePlates()[1]->basePlateId, std::to_wstring(n - 1));
    // One notification for each added object: 2 for the two fixtures, then 5 for the two base
    // plates. The skipped beam sends no 1.
    EXPECT_EQ(recorder.codes, (std::vector<int>{2, 2, 5, 5}));
    recorder.codes.clear();
    data.Clear();
    // Clearing notifies once for each list and not for each object, and the beam list reports even
    // though it was empty.
    EXPECT_EQ(recorder.codes, (std::vector<int>{1, 2, 5}));
    EXPECT_TRUE(data.GetFixtures().empty());
    // Clearing two plates takes the counter back by two, so default names start again from the
    // earlier number.
    EXPECT_EQ(Old::MFBasePlate::Counter(), n - 2);
    // A later read without spacings gets the defaults from SetDefaults.
    ReadInto(L"Holdrex", "<Holdrex/>", data);
    EXPECT_EQ(Old::FixtureGrid::FirstSpacing(), 250000);
    EXPECT_EQ(Old::FixtureGrid::SecondSpacing(), 250000);
    // The container outlives this test, so a recorder left registered would be called after its
    // destruction.
    data.RemoveListener(&recorder);
}
