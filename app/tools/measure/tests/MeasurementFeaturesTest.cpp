// Measurement features: drawing, sameness, following operations, the element, binary and
// undo forms, the information records, rendering by the preference and tree items.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "common/files/MFileMemory.h"
#include "measure/features/CoordinateSystem.h"
#include "measure/features/MeasurementFeatures.h"
#include "model/operations/parts/PartOperationServices.h"
#include "model/scene/database/Database.h"
#include "model/scene/items/MeasureInfo.h"
#include "model/scene/parts/Part.h"
#include "model/scene/database/ViewPoint.h"
#include "model/scene/render/RenderingContext.h"
#include "model/scene/tests/SaxTestSupport.h"
#include "platform/mfc/AfxGdi.h"
#include "platform/win/gdi/Gdi.h"
#include "ui/preferences/chapters/MeasurementChapter.h"
#include "ui/preferences/tests/PreferenceTestRoot.h"

namespace {

using namespace Measure;
using P = MMPoint3d<double>;
using V = std::vector<double>;
using CorvanCore::MeasurementUpdateRecord;

// The raw pointer from MakeFeature is owned by the returned unique_ptr. The flat list is laid out
// by kind: a point is x y z; a line two points; a plane a point and a normal; an arc centre,
// normal, radius, begin, end (13 numbers); a cylinder two axis points and a radius; a sphere a
// centre and a radius. FeatureValues gives the numbers back in the same order, so lists can be
// compared directly.
std::unique_ptr<IMeasurementFeature> Make(FeatureKind kind, const V& values)
{
    return std::unique_ptr<IMeasurementFeature>(MakeFeature(kind, values));
}

void ExpectValues(const IMeasurementFeature& feature, const V& expected, const char* what)
{
    const V got = FeatureValues(feature);
    // The size check comes first because the loop indexes both lists by the size of the first. A
    // fatal assertion leaves only this helper, so the calling test goes on to its next case.
    ASSERT_EQ(got.size(), expected.size()) << what;
    for (size_t i = 0; i < got.size(); ++i)
        EXPECT_NEAR(got[i], expected[i], 1e-9) << what << " value " << i;
}

struct RecordingDC {
    RecordingDC() : dc(hvn::win::CreateRecordingDC(400, 400)) {}
    ~RecordingDC() { DeleteDC(dc); }
    // Keeps only line and polyline strokes, in the order they were drawn. Other recorded
    // operations, whatever they are, do not disturb the counts made by the tests.
    std::vector<hvn::win::DrawRecord> Lines() const
    {
        std::vector<hvn::win::DrawRecord> out;
        for (const auto& r : hvn::win::RecordedPrimitives(dc))
            if (r.op == "LineTo" || r.op == "Polyline")
                out.push_back(r);
        return out;
    }
    HDC dc;
};

// A LineTo counts as a segment only when its record holds exactly two points, taken as start and
// end. Polylines are dropped here, so callers count them separately from the records.
std::vector<std::pair<POINT, POINT>> Segments(const std::vector<hvn::win::DrawRecord>& records)
{
    std::vector<std::pair<POINT, POINT>> out;
    for (const auto& r : records)
        if (r.op == "LineTo" && r.points.size() == 2)
            out.emplace_back(r.points[0], r.points[1]);
    return out;
}

TEST(MeasurementFeatures, APointDrawsACrossFromFiveBeforeToTenAfter)
{
    RecordingDC rec;
    // The fractions show that device coordinates are cut and not rounded: 100.7 and 100.2 both
    // become 100, so the cross runs from 100 - 5 = 95 to 100 + 10 = 110 on both axes. Rounding
    // would give 96 and 111 for x.
    RPMeasurementPoint point(P(100.7, 100.2, 5));
    point.DrawFeature(rec.dc, RPCoordinateSystem::World());
    const auto strokes = Segments(rec.Lines());
    // Fatal on purpose, since the checks below index both strokes. The horizontal stroke is
    // expected before the vertical one.
    ASSERT_EQ(strokes.size(), 2u);
    EXPECT_EQ(strokes[0].first.x, 95);
    EXPECT_EQ(strokes[0].first.y, 100);
    EXPECT_EQ(strokes[0].second.x, 110);
    EXPECT_EQ(strokes[0].second.y, 100);
    EXPECT_EQ(strokes[1].first.x, 100);
    EXPECT_EQ(strokes[1].first.y, 95);
    EXPECT_EQ(strokes[1].second.x, 100);
    EXPECT_EQ(strokes[1].second.y, 110);
}

TEST(MeasurementFeatures, EachKindDrawsItsShapeAndAPlaneNothing)
{
    const struct {
        FeatureKind kind;
        V values;
        // Expected numbers of straight strokes and of polylines. A cylinder, for instance, gives
        // one segment and two polylines, a sphere three polylines and no segment, and a plane
        // leaves no stroke at all.
        size_t segments, polylines;
    } cases[] = {
        {FeatureKind::Line, {10, 20, 0, 200, 220, 0}, 1, 0},
        {FeatureKind::Plane, {10, 20, 0, 0, 0, 1}, 0, 0},
        {FeatureKind::Arc, {100, 100, 0, 0, 0, 1, 50, 150, 100, 0, 100, 150, 0}, 2, 1},
        {FeatureKind::Cylinder, {100, 100, 0, 100, 100, 80, 40}, 1, 2},
        {FeatureKind::Sphere, {200, 200, 0, 60}, 0, 3},
        {FeatureKind::Sphere, {0, 0, 0, 60}, 0, 3}, // circles about the origin too
    };
    for (const auto& c : cases) {
        // A new recording context for each case, so that strokes of the previous shape are not
        // counted again.
        RecordingDC rec;
        Make(c.kind, c.values)->DrawFeature(rec.dc, RPCoordinateSystem::World());
        const auto lines = rec.Lines();
        size_t polylines = 0;
        for (const auto& r : lines)
            if (r.op == "Polyline") {
                ++polylines;
                // A round shape of several distinct points: no circle collapses onto its centre.
                size_t distinct = 0;
                // Counts the points that differ from the first one, so a closing point equal to
                // the start adds nothing. A circle shrunk to a single pixel would count 0 and fail
                // the minimum of three.
                for (size_t i = 1; i < r.points.size(); ++i)
                    distinct += r.points[i].x != r.points[0].x || r.points[i].y != r.points[0].y;
                EXPECT_GE(distinct, 3u) << int(c.kind);
            }
        EXPECT_EQ(Segments(lines).size(), c.segments) << int(c.kind);
        EXPECT_EQ(polylines, c.polylines) << int(c.kind);
    }
}

TEST(MeasurementFeatures, SamenessNeedsTheSameClassAndExactlyTheSameGeometry)
{
    const V arc = {0, 0, 0, 0, 0, 1, 2, 2, 0, 0, 0, 2, 0};
    // The same circle as the arc above with its begin (2, 0, 0) and end (0, 2, 0) exchanged. The
    // arc covers other ground, so the two must not be the same.
    const V swapped = {0, 0, 0, 0, 0, 1, 2, 0, 2, 0, 2, 0, 0};
    // The negative cases each guard one rule: 3 against 3.0000001 shows that no tolerance is
    // applied; the line and the cylinder share their first six numbers and differ in class; the
    // two plane normals point the same way but differ in length, which is enough to make them
    // different.
    const struct {
        FeatureKind a;
        V av;
        FeatureKind b;
        V bv;
        bool same;
    } cases[] = {
        {FeatureKind::Arc, arc, FeatureKind::Arc, arc, true},
        {FeatureKind::Arc, arc, FeatureKind::Arc, swapped, false},
        {FeatureKind::Point, {1, 2, 3}, FeatureKind::Point, {1, 2, 3}, true},
        {FeatureKind::Point, {1, 2, 3}, FeatureKind::Point, {1, 2, 3.0000001}, false},
        {FeatureKind::Line, {0, 0, 0, 1, 0, 0}, FeatureKind::Cylinder, {0, 0, 0, 1, 0, 0, 0}, false},
        {FeatureKind::Plane, {0, 0, 0, 0, 0, 1}, FeatureKind::Plane, {0, 0, 0, 0, 0, 2}, false},
        {FeatureKind::Sphere, {1, 1, 1, 4}, FeatureKind::Sphere, {1, 1, 1, 4}, true},
    };
    for (const auto& c : cases) {
        // Both directions are asked because the comparison is a method of one of the two features
        // and could otherwise depend on which one is called.
        const auto a = Make(c.a, c.av), b = Make(c.b, c.bv);
        EXPECT_EQ(a->IsSameFeature(*b), c.same) << int(c.a) << " " << int(c.b);
        EXPECT_EQ(b->IsSameFeature(*a), c.same) << int(c.a) << " " << int(c.b);
    }
}

// A translation travels in the first three values of the record; everything else keeps the
// record's defaults.
MeasurementUpdateRecord Translation(double x, double y, double z)
{
    MeasurementUpdateRecord r;
    r.values[0] = x;
    r.values[1] = y;
    r.values[2] = z;
    return r;
}

// A scaling carries its centre in values and one factor per axis in factors. A coordinate p
// becomes centre + (p - centre) * factor, so x = 3 about 1 with factor 2 becomes 5.
MeasurementUpdateRecord Scaling(P centre, P factors)
{
    MeasurementUpdateRecord r;
    for (int i = 0; i < 3; ++i) {
        r.values[i] = centre[i];
        r.factors[i] = factors[i];
    }
    return r;
}

// The mirroring about the plane x = position.
MeasurementUpdateRecord MirrorX(double position)
{
    MeasurementUpdateRecord r;
    r.values[0] = position;
    r.planeKind = 0;
    // Row by row, with the shift in the fourth number of the first row: x becomes 2 * position - x
    // while y and z stay. With position 10, x = 4 goes to 16.
    const double m[16] = {-1, 0, 0, 2 * position, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    r.transform.SetMatrix(m);
    return r;
}

TEST(MeasurementFeatures, OperationsMovePositionsTurnDirectionsAndScaleRadiiOnlyEvenly)
{
    // For the general transform case only the matrix of the record is filled in; its values and
    // factors stay at their defaults.
    MMTransformMatrix moved;
    moved.SetTranslation(P(5, 0, 0));
    MeasurementUpdateRecord general;
    general.transform = moved;
    // The codes select how the record is read: 40 translates, 41 applies the general transform, 42
    // scales and 43 mirrors, while 44 must leave the feature alone even though its record holds a
    // translation. Positions take part in the whole operation. Normals are only turned: the
    // mirrored arc's goes from (1, 0, 0) to (-1, 0, 0) without the shift of 20. A radius changes
    // only when all three factors agree, so 5 stays 5 under (2, 1, 1) but doubles under (2, 2, 2).
    const struct {
        const char* what;
        FeatureKind kind;
        V before;
        int32_t code;
        MeasurementUpdateRecord data;
        V after;
    } cases[] = {
        {"translated point", FeatureKind::Point, {1, 2, 3}, 40, Translation(10, 0, -1), {11, 2, 2}},
        {"translated plane keeps its normal", FeatureKind::Plane, {1, 2, 3, 0, 0, 2}, 40, Translation(1, 1, 1),
         {2, 3, 4, 0, 0, 2}},
        {"even scaling doubles an arc", FeatureKind::Arc, {1, 0, 0, 0, 0, 1, 1, 2, 0, 0, 2, 0, 0}, 42,
         Scaling(P(0, 0, 0), P(2, 2, 2)), {2, 0, 0, 0, 0, 1, 2, 4, 0, 0, 4, 0, 0}},
        {"even scaling doubles a cylinder", FeatureKind::Cylinder, {0, 0, 0, 0, 0, 10, 3}, 42,
         Scaling(P(0, 0, 0), P(2, 2, 2)), {0, 0, 0, 0, 0, 20, 6}},
        {"even scaling doubles a sphere", FeatureKind::Sphere, {1, 1, 1, 5}, 42, Scaling(P(1, 1, 1), P(2, 2, 2)),
         {1, 1, 1, 10}},
        {"uneven scaling keeps a sphere's radius", FeatureKind::Sphere, {3, 1, 1, 5}, 42,
         Scaling(P(1, 1, 1), P(2, 1, 1)), {5, 1, 1, 5}},
        {"uneven scaling keeps a cylinder's radius", FeatureKind::Cylinder, {1, 0, 0, 1, 0, 4, 3}, 42,
         Scaling(P(0, 0, 0), P(2, 1, 1)), {2, 0, 0, 2, 0, 4, 3}},
        {"scaling keeps a plane's normal", FeatureKind::Plane, {1, 1, 1, 1, 1, 0}, 42, Scaling(P(0, 0, 0), P(2, 1, 1)),
         {2, 1, 1, 1, 1, 0}},
        {"mirrored arc", FeatureKind::Arc, {4, 0, 0, 1, 0, 0, 3, 4, 3, 0, 4, 3, 0}, 43, MirrorX(10),
         {16, 0, 0, -1, 0, 0, 3, 16, 3, 0, 16, 3, 0}},
        {"mirrored plane", FeatureKind::Plane, {4, 0, 0, 2, 0, 0}, 43, MirrorX(10), {16, 0, 0, -2, 0, 0}},
        {"a general transform moves both cylinder ends", FeatureKind::Cylinder, {0, 0, 0, 0, 0, 10, 3}, 41, general,
         {5, 0, 0, 5, 0, 10, 3}},
        {"another code changes nothing", FeatureKind::Line, {1, 2, 3, 4, 5, 6}, 44, Translation(1, 1, 1),
         {1, 2, 3, 4, 5, 6}},
    };
    for (const auto& c : cases) {
        // The feature is changed in place, so each case builds its own.
        auto feature = Make(c.kind, c.before);
        feature->FollowOperation(c.code, c.data);
        ExpectValues(*feature, c.after, c.what);
    }
}

TEST(MeasurementFeatures, AnArcAfterAnOperationHasAUnitNormalAndItsEndsOnTheCircle)
{
    auto arc = Make(FeatureKind::Arc, {0, 0, 0, 0, 0, 3, 2, 5, 0, 1, 0, 7, 0});
    // A translation by zero moves nothing but still settles the arc. The normal (0, 0, 3) is cut
    // to length 1; the begin (5, 0, 1) drops into the plane z = 0 and is drawn in to radius 2,
    // giving (2, 0, 0); the end (0, 7, 0) becomes (0, 2, 0).
    arc->FollowOperation(40, Translation(0, 0, 0));
    ExpectValues(*arc, {0, 0, 0, 0, 0, 1, 2, 2, 0, 0, 0, 2, 0}, "settled");
}

// --- the three stored forms

std::vector<std::unique_ptr<IMeasurementFeature>> OneOfEach()
{
    // The numbers are chosen to expose losses: 1e7 + 0.125, 4.000000000000001 and 1/3 would not
    // survive a form with few digits. The plane's normal has length 2, so normalizing it would
    // show. The arc already has a unit normal and both ends at distance 3 from its centre, so
    // settling it while reading changes nothing. The arc must stay at index 3, where the element
    // test fetches it.
    std::vector<std::unique_ptr<IMeasurementFeature>> out;
    out.push_back(Make(FeatureKind::Point, {1.25, -2.5, 1e7 + 0.125}));
    out.push_back(Make(FeatureKind::Line, {1, 2, 3, 4.000000000000001, 5, 6}));
    out.push_back(Make(FeatureKind::Plane, {1, 2, 3, 0, 0, 2}));
    out.push_back(Make(FeatureKind::Arc, {1, 1, 0, 0, 0, 1, 3, 4, 1, 0, 1, 4, 0}));
    out.push_back(Make(FeatureKind::Cylinder, {0, 0, 0, 0, 0, 10, 1.0 / 3.0}));
    out.push_back(Make(FeatureKind::Sphere, {7, 8, 9, 2.5}));
    return out;
}

std::unique_ptr<IMeasurementFeature> Blank(const IMeasurementFeature& like)
{
    // An empty value list makes a feature of the same kind without the geometry of the given one,
    // so anything found in it after reading came from the stored form. The type name is checked to
    // be sure the kind led to the same class.
    auto blank = std::unique_ptr<IMeasurementFeature>(MakeFeature(like.GetKind(), {}));
    EXPECT_EQ(std::wstring(blank->GetTypeName()), like.GetTypeName());
    return blank;
}

// Reads the children of the element "F" into the feature; the tags it refused.
struct ElementReader : ISAXPersist {
    explicit ElementReader(IMeasurementFeature& f) : feature(f) {}
    bool HandleTag(const std::wstring& tag, MSAXReader& reader) override
    {
        // A tag the feature does not take is noted in the list, and the answer stays true either
        // way, so refusals reach the test through the list and not through the reader.
        if (!feature.ReadElement(tag, reader))
            refused.push_back(tag);
        return true;
    }
    IMeasurementFeature& feature;
    std::vector<std::wstring> refused;
};

std::vector<std::wstring> ReadElements(const std::string& file, IMeasurementFeature& into)
{
    // The handler is declared before the root and the reader because the reader is handed its
    // address; in this order it also outlives both of them.
    ElementReader handler(into);
    saxtest::Root root(L"F", [&](MSAXReader& reader) { reader.PushTagHandler(&handler); });
    MSAXReader reader;
    saxtest::ReadXml(file, root, reader);
    return handler.refused;
}

TEST(MeasurementFeatures, ElementsComeBackExactlyInTheirWrittenOrder)
{
    saxtest::TempDir dir;
    for (const auto& feature : OneOfEach()) {
        const std::string file = dir.File("feature.xml");
        ASSERT_TRUE(saxtest::WriteXml(file, [&](MSAXWriter& w) {
            // The feature writes only its children, so the test supplies the surrounding F that
            // ReadElements waits for.
            w.WriteStartTag(L"F");
            const bool ok = feature->WriteElements(w);
            w.WriteEndTag(L"F");
            return ok;
        }));
        auto back = Blank(*feature);
        // An empty list means that each tag the feature wrote is also one it can read.
        EXPECT_TRUE(ReadElements(file, *back).empty()) << saxtest::ReadText(file);
        EXPECT_TRUE(back->IsSameFeature(*feature)) << saxtest::ReadText(file);
    }
    // The arc writes its circle first.
    const std::string arcFile = dir.File("arc.xml");
    // Takes the arc out of the temporary vector; the other five features are destroyed at the end
    // of this statement.
    const auto arc = std::move(OneOfEach()[3]);
    ASSERT_TRUE(saxtest::WriteXml(arcFile, [&](MSAXWriter& w) { return arc->WriteElements(w); }));
    const std::string text = saxtest::ReadText(arcFile);
    // The order matters for reading: a begin or end is put on the circle only if centre, normal
    // and radius are known by then, as the early begin in the next test shows.
    EXPECT_LT(text.find("<Center>"), text.find("<Normal>"));
    EXPECT_LT(text.find("<Normal>"), text.find("<Radius>"));
    EXPECT_LT(text.find("<Radius>"), text.find("<Begin>"));
    EXPECT_LT(text.find("<Begin>"), text.find("<End>"));
    EXPECT_NE(text.find("<Begin>4.0000000000000000 1.0000000000000000 0.0000000000000000</Begin>"),
              std::string::npos)
        << "one blank apart: " << text;
    EXPECT_NE(text.find("<Radius>3.0000000000000000</Radius>"), std::string::npos) << "17 digits: " << text;
}

void WriteFile(const std::string& file, const std::string& body)
{
    // The temporary stream is closed at the end of the statement, so the file is complete before
    // anyone reads it. The body sits in an F inside the outer P.
    std::ofstream(file, std::ios::binary) << "<?xml version=\"1.0\" encoding=\"UTF-8\"?><P><F>" << body << "</F></P>";
}

TEST(MeasurementFeatures, ReadElementsKeepAPlaneNormalAndMakeAnArcNormalUnit)
{
    saxtest::TempDir dir;
    const std::string file = dir.File("read.xml");
    WriteFile(file, "<Center>1 2 3</Center><Normal>0 0 2</Normal><Other>1</Other><Radius></Radius>");
    RPMeasurementPlane plane;
    // Refusals come back in document order. The extra parentheses keep the braced list together as
    // one macro argument.
    EXPECT_EQ(ReadElements(file, plane), (std::vector<std::wstring>{L"Other", L"Radius"}));
    ExpectValues(plane, {1, 2, 3, 0, 0, 2}, "plane");

    // The circle comes first here, so the begin (5, 0, 1) is put on it as (2, 0, 0). The empty end
    // is refused and leaves the arc's end at zero.
    WriteFile(file, "<Center>0 0 0</Center><Normal>0 0 2</Normal><Radius>2</Radius><Begin>5 0 1</Begin>"
                    "<End></End>");
    RPMeasurementArc arc;
    EXPECT_EQ(ReadElements(file, arc), std::vector<std::wstring>{L"End"}) << "an empty text is not read";
    ExpectValues(arc, {0, 0, 0, 0, 0, 1, 2, 2, 0, 0, 0, 0, 0}, "arc");

    // A begin read before the circle stays as read, and is not put on the circle later.
    WriteFile(file, "<Begin>5 0 1</Begin><Center>0 0 0</Center><Normal>0 0 2</Normal><Radius>2</Radius>");
    RPMeasurementArc early;
    EXPECT_TRUE(ReadElements(file, early).empty());
    // The normal is still made unit although the begin (5, 0, 1) keeps its raw value; reading the
    // radius afterwards does not go back to it. No end was given, so it stays zero.
    ExpectValues(early, {0, 0, 0, 0, 0, 1, 2, 5, 0, 1, 0, 0, 0}, "begin first");
}

TEST(MeasurementFeatures, TheBinaryFormRoundTripsAndPutsAnArcsEndsOnItsCircle)
{
    for (const auto& feature : OneOfEach()) {
        MFileMemory out;
        out.OPEN_WRITE(1024, nullptr);
        EXPECT_TRUE(feature->WriteBinary(out));
        out.FLUSH();
        // Copied out so that the reading file works on a buffer of its own with exactly the
        // written length.
        std::vector<unsigned char> bytes(out.GET_BUFFER(), out.GET_BUFFER() + out.SIZE());
        // The form is bare doubles of 8 bytes with no header or kind: 24 bytes for a point, 104
        // for an arc. The reader must therefore already be of the right class.
        EXPECT_EQ(bytes.size(), FeatureValues(*feature).size() * 8) << feature->GetTypeName();
        MFileMemory in;
        in.OPEN_READ(int32_t(bytes.size()), bytes.data());
        auto back = Blank(*feature);
        EXPECT_TRUE(back->ReadBinary(in));
        EXPECT_TRUE(back->IsSameFeature(*feature)) << feature->GetTypeName();
    }
    // Centre, normal, begin, end, radius; the ends land on the circle, the normal unit.
    double record[13] = {0, 0, 0, 0, 0, 4, 9, 0, 0, 0, 5, 2, 3};
    MFileMemory in;
    in.OPEN_READ(int32_t(sizeof record), reinterpret_cast<unsigned char*>(record));
    RPMeasurementArc arc;
    arc.ReadBinary(in);
    ExpectValues(arc, {0, 0, 0, 0, 0, 1, 3, 3, 0, 0, 0, 3, 0}, "arc");
}

TEST(MeasurementFeatures, TheUndoRecordKeepsGeometryAndThePickedItemByReference)
{
    CorvanCore::Database database;
    auto* part = new CorvanCore::Part();
    // The part and the features are put into the database before saving, because the record names
    // the picked item by its undo reference and loading has to find the item again from that
    // number.
    database.MoveItemToDataSet(database.GetMainDataSet(), part, false);
    for (const auto& made : OneOfEach()) {
        // The copy goes into the data set, while the original stays outside as the untouched
        // yardstick for the comparison after loading.
        IMeasurementFeature* feature = made->Copy();
        feature->pickedItem = part;
        database.MoveItemToDataSet(database.GetMainDataSet(), feature, false);
        MFileMemory out;
        out.OPEN_WRITE(1024, nullptr);
        CorvanCore::UndoStreamOut stream(&out);
        feature->SaveUndoState(stream, CorvanCore::UndoStateInfo());
        out.FLUSH();
        std::vector<unsigned char> bytes(out.GET_BUFFER(), out.GET_BUFFER() + out.SIZE());
        ASSERT_EQ(bytes.size(), 4 + FeatureValues(*feature).size() * 8) << "a 32-bit reference, then the doubles";
        // Puts the reference together from its lowest byte upwards, which fixes the byte order of
        // the stored form whatever the machine's own order is.
        const uint32_t reference = uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16 |
                                   uint32_t(bytes[3]) << 24;
        EXPECT_EQ(reference, part->GetUndoReference());

        // Geometry and picked item are both wiped, so a load that restored only one of them would
        // fail.
        feature->ResetGeometry();
        feature->pickedItem = nullptr;
        MFileMemory in;
        in.OPEN_READ(int32_t(bytes.size()), bytes.data());
        CorvanCore::UndoStreamIn back(&in);
        feature->LoadUndoState(back, CorvanCore::UndoStateInfo());
        EXPECT_TRUE(back.IsOk());
        EXPECT_EQ(feature->pickedItem, static_cast<CorvanCore::IPickable*>(part));
        EXPECT_TRUE(feature->IsSameFeature(*made)) << feature->GetTypeName();
    }
}

TEST(MeasurementFeatures, CopiesKeepThePickedItemClonesDoNot)
{
    // Declared before the features that point to it, so it is destroyed after them.
    CorvanCore::Part part;
    auto feature = Make(FeatureKind::Sphere, {1, 2, 3, 4});
    feature->pickedItem = &part;
    std::unique_ptr<IMeasurementFeature> copy(feature->Copy());
    // A copy takes over the pointer to the picked item but belongs to no data set; the caller owns
    // it until it is put into one.
    EXPECT_EQ(copy->pickedItem, feature->pickedItem);
    EXPECT_EQ(copy->GetDataSet(), nullptr);
    // The clone is made through the stub interface and comes back as a stub, so it has to be cast
    // to a feature before its geometry can be compared.
    std::unique_ptr<IMeasurementStub> clone(dynamic_cast<IMeasurementStub&>(*feature).CloneFeature());
    auto* cloned = dynamic_cast<IMeasurementFeature*>(clone.get());
    ASSERT_NE(cloned, nullptr);
    EXPECT_EQ(cloned->pickedItem, nullptr);
    EXPECT_TRUE(cloned->IsSameFeature(*feature));
}

TEST(MeasurementFeatures, InformationRecordsByKind)
{
    CorvanCore::MeasureInfo line;
    // The points are (0, 0, 0) and (3.9, 4, 12), at a distance of sqrt(175.21), about 13.24, which
    // is stored as 13.
    Make(FeatureKind::Line, {0, 0, 0, 3.9, 4, 12})->FillMeasureInfo(line);
    EXPECT_EQ(line.kind, 7);
    EXPECT_EQ(line.first[0], 0);
    EXPECT_EQ(line.second[0], 3) << "truncated toward zero";
    EXPECT_EQ(line.second[2], 12);
    EXPECT_EQ(line.value, 13) << "the distance of the two points, truncated";

    CorvanCore::MeasureInfo plane;
    Make(FeatureKind::Plane, {-1.5, 2, 3, 0, 0.5, 2})->FillMeasureInfo(plane);
    EXPECT_EQ(plane.kind, 10);
    // -1.5 becomes -1; rounding down would give -2. The normal, in contrast, keeps its fractions
    // and its length.
    EXPECT_EQ(plane.point[0], -1);
    EXPECT_EQ(plane.vector[1], 0.5f);
    EXPECT_EQ(plane.vector[2], 2.0f);

    // Radii are truncated like coordinates: 3.7 gives 3 and 2.5 gives 2. A radius of 1e12 does not
    // fit 32 bits and is held at the largest value instead of wrapping. A point has no measure and
    // reports 0.
    const struct {
        FeatureKind kind;
        V values;
        int32_t code, value;
    } kinds[] = {{FeatureKind::Point, {1, 2, 3}, 6, 0},
                 {FeatureKind::Arc, {1, 1, 0, 0, 0, 1, 3.7, 4.7, 1, 0, 4.7, 1, 0}, 8, 3},
                 {FeatureKind::Cylinder, {0, 0, 0, 0, 0, 1, 2.5}, 11, 2},
                 {FeatureKind::Sphere, {0, 0, 0, 1e12}, 12, INT32_MAX}};
    for (const auto& k : kinds) {
        CorvanCore::MeasureInfo info;
        Make(k.kind, k.values)->FillMeasureInfo(info);
        EXPECT_EQ(info.kind, k.code);
        EXPECT_EQ(info.value, k.value) << k.code;
    }
}

TEST(MeasurementFeatures, RenderDrawsInTheFeatureColourOnlyWhileDrawFeaturesIsOn)
{
    // Stands first so that the chapter fetched on the next line comes from the test's preferences,
    // and is destroyed last.
    preferencestest::TestRoot test{"measure-features-"};
    CPreferencesRPMeasurements* chapter = CurrentMeasurementPreferences();
    ASSERT_NE(chapter, nullptr);
    chapter->colorFeatures->SetValue(MColor(1.0f, 0.0f, 1.0f, 1.0f));
    RecordingDC rec;
    CDC cdc(rec.dc);
    CorvanCore::ViewPoint view;
    view.SetViewportRect(0, 0, 400, 400);
    // 400 units across 400 pixels, so the segment of length 100 lies well inside the view.
    view.SetViewWindow(-200, -200, 200, 200);
    view.SetDepthRange(-100, 100);
    CorvanCore::FixedRenderingContext context;
    context.dc = &cdc;
    context.viewPoint = &view;
    MMLine segment;
    segment.B = P(100, 0, 0);
    RPMeasurementLine line(segment);
    line.Render(&context);
    auto lines = rec.Lines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].pen, RGB(255, 0, 255));

    // Without clearing, the stroke of the first rendering would still be in the record and the
    // check for an empty list would fail.
    hvn::win::ClearRecordedPrimitives(rec.dc);
    chapter->drawFeatures->SetValue(false);
    line.Render(&context);
    EXPECT_TRUE(rec.Lines().empty());
    CorvanCore::FixedRenderingContext nothing;
    // The preference is switched on again before the last call; otherwise rendering could stop at
    // the preference and never meet the missing device context.
    chapter->drawFeatures->SetValue(true);
    line.Render(&nothing); // no device context: nothing to draw on
}

TEST(MeasurementFeatureTreeItems, OneFeatureOneItemAndAGoneFeatureLeavesItInert)
{
    auto a = Make(FeatureKind::Point, {1, 2, 3});
    auto twin = Make(FeatureKind::Point, {1, 2, 3});
    // Two items for one feature and one for its twin. Sameness of items follows the identity of
    // the feature and not its values, unlike IsSameFeature.
    std::unique_ptr<UILayer::ITreeItem> first(a->CreateTreeItem()), second(a->CreateTreeItem()),
        other(twin->CreateTreeItem());
    EXPECT_TRUE(first->IsSameAs(second.get()));
    EXPECT_FALSE(first->IsSameAs(other.get())) << "equal geometry, another feature";
    EXPECT_EQ(first->GetLabel(), L"IMeasurementFeature");
    EXPECT_EQ(first->GetIDataItem(), a.get());
    std::unique_ptr<UILayer::ITreeItem> copy(first->Clone());
    EXPECT_TRUE(copy->IsSameAs(first.get()));

    // The feature goes first while three of its items are still alive. They must notice it
    // themselves: each turns invalid, and the data item becomes null instead of a dangling
    // pointer.
    a.reset();
    EXPECT_FALSE(first->IsValid());
    EXPECT_EQ(first->GetIDataItem(), nullptr);
    EXPECT_FALSE(copy->IsValid());
    first.reset(); // touches no freed feature
    EXPECT_TRUE(other->IsValid());
}

} // namespace

// The box stub answers whole 32-bit axes; an axis holding nothing, or more than 32 bits
// can, is the empty (2147483647, -2147483647).
TEST(BoundingBoxFeature, TheStubGivesIntegerAxesAndMarksTheEmptyOnes)
{
    // Lower and upper bound for each axis in turn. The first axis is ordinary; the second runs
    // backwards from 7 to 3 and holds nothing; the upper bound 3e9 of the third exceeds
    // 2147483647. The last two come back as the empty pair, and the axes do not affect each other.
    const double box[6] = {-5, 10, 7, 3, 0, 3e9};
    const Measure::RPMeasurementBoundingBox feature(box);
    const Measure::IMeasurementBBox& stub = feature;
    EXPECT_EQ(stub.GetIntegerBox(), (std::array<int32_t, 6>{-5, 10, INT32_MAX, -INT32_MAX, INT32_MAX, -INT32_MAX}));
}
