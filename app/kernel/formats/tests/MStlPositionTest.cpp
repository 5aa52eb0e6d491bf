/*
 * Checks how a mesh's stored positions follow transformations, and how they are written to and
 * read from a PositionInfo element. Reading goes through Root, which pushes a Recorder for that
 * element; the Recorder notes for each child whether the production reader accepted it.
 * PlacementWatch tells whether the placement tracker was marked since the watch was made, so a
 * test creates it after its own setup and before the step under test.
 */
#include <gtest/gtest.h>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <utility>
#include <vector>
#include "MeshXmlTestSupport.h"
#include "kernel/mesh/tests/MeshFixtures.h"
#include "kernel/mesh/elements/MSAXTypedValues.h"
#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/core/MStlPosition.h"
#include "kernel/geometry/transforms/MMTransform.h"
#include "platform/win/CodePage.h"
#include "xmlpersist/MSAXReader.h"
#include "xmlpersist/MSAXWriter.h"

namespace {

using meshxml::Scratch;

// The content callback writes the children; the PositionInfo element around them is supplied here.
void WriteFile(const std::wstring& path, const std::function<void(MSAXWriter&)>& content)
{
    meshxml::WriteElementXml(path, L"PositionInfo", content);
}

// Pushes a reader over the position and records each element's answer.
struct Recorder : MStlBasePositionSaxRead {
    // Borrowed from Root, which has to outlive the parse because entries are appended while it
    // runs.
    std::vector<std::pair<std::wstring, bool>>* answers;
    Recorder(MStlBasePosition* p, std::vector<std::pair<std::wstring, bool>>* a) : MStlBasePositionSaxRead(p), answers(a) {}
    bool HandleTag(const std::wstring& tag, MSAXReader& reader) override
    {
        // The base class does the reading first. Its answer is recorded and returned unchanged, so
        // the parse goes on just as it would without the recorder.
        const bool ok = MStlBasePositionSaxRead::HandleTag(tag, reader);
        answers->push_back({tag, ok});
        return ok;
    }
};

// Handler for the outermost level: once PositionInfo is met, its children go to the pushed
// Recorder.
struct Root : ISAXPersist {
    MStlBasePosition* position;
    std::vector<std::pair<std::wstring, bool>> answers;
    explicit Root(MStlBasePosition* p) : position(p) {}
    bool HandleTag(const std::wstring& tag, MSAXReader& r) override
    {
        if (tag == L"PositionInfo")
            r.PushTagHandlerHelper(new Recorder(position, &answers));
        return true;
    }
};

// Returns the answers by value, in document order, since root ends with this function. The
// after-loading step runs before the positions are inspected.
std::vector<std::pair<std::wstring, bool>> ReadFile(const std::wstring& path, MStlBasePosition& position)
{
    Root root(&position);
    MSAXReader reader;
    reader.Parse(path.c_str(), &root);
    reader.InitHelpersAfterLoading();
    return root.answers;
}

// The offsets end up in the last column, so At(0, 3) is x and At(1, 3) is y.
MMTransformMatrix Translation(double x, double y, double z)
{
    MMTransformMatrix m;
    m.SetTranslation(MMPoint3d<double>(x, y, z));
    return m;
}

// Valid right after construction; invalid once the placement tracker was marked.
struct PlacementWatch {
    // Validating in the constructor takes the current tracker state as the baseline; any earlier
    // change to the mesh does not count.
    MCacheSlot slot;
    explicit PlacementWatch(MStlBase& m) : slot(&m.GetTracker(TrackPlacement)) { slot.Validate(); }
    bool Marked() { return !slot.IsValid(); }
};

} // namespace

// The world transformation and the preferred position of a new mesh are identity and are left out,
// while DesignPosition is written even though it is identity too. The blank after the sixteenth
// number is part of the format.
TEST(MStlBasePosition, NewMeshWritesOnlyTheDesignPosition)
{
    Scratch dir;
    MStlBase mesh;
    WriteFile(dir.File("p.xml"), [&](MSAXWriter& w) { EXPECT_TRUE(MStlBasePositionSaxWrite(&mesh.GetPosition()).Write(w)); });
    const std::string xml = dir.Read("p.xml");
    const std::string expected =
        "<PositionInfo><UserPosition id=\"DesignPosition\">1 0 0 0 0 1 0 0 0 0 1 0 0 0 0 1 </UserPosition>"
        "</PositionInfo>";
    EXPECT_NE(xml.find(expected), std::string::npos) << xml;
}

TEST(MStlBasePosition, TranslatingTheMeshMovesPreferredAndUserPositionsBack)
{
    MStlBase mesh;
    fixtures::AddCube(mesh, 10);
    MStlBasePosition& pos = mesh.GetPosition();
    pos.SetUserPosition(L"A", Translation(1, 2, 3));
    PlacementWatch watch(mesh);
    // The positions move against the mesh: A starts at x = 1 and ends at 1 - 10 = -9, and its y
    // stays 2. The transformation to world is not affected.
    mesh.Transform(Translation(10, 0, 0));
    EXPECT_TRUE(watch.Marked());
    EXPECT_EQ(pos.GetPreferredPosition().At(0, 3), -10.0);
    EXPECT_EQ(pos.GetDesignPosition().At(0, 3), -10.0);
    EXPECT_EQ(pos.GetUserPosition(L"A").At(0, 3), -9.0);
    EXPECT_EQ(pos.GetUserPosition(L"A").At(1, 3), 2.0);
    EXPECT_TRUE(pos.GetTransformationToWorld().IsIdentity());

    // After a reset transformations are no longer followed.
    pos.Reset();
    EXPECT_TRUE(pos.GetPreferredPosition().IsIdentity());
    mesh.Transform(Translation(5, 0, 0));
    // Still -9; had the position followed the second move, it would be -14.
    EXPECT_EQ(pos.GetUserPosition(L"A").At(0, 3), -9.0);
}

// Transforming by identity, or reading values equal to the present ones, must not mark the
// tracker, yet each element still has to be answered as read.
TEST(MStlBasePosition, IdentityAndEqualValuesMarkNoTracker)
{
    Scratch dir;
    MStlBase mesh;
    fixtures::AddCube(mesh, 10);
    PlacementWatch watch(mesh);
    mesh.Transform(MMTransformMatrix());
    WriteFile(dir.File("p.xml"), [](MSAXWriter& w) {
        w.WriteStartTag(L"TransformationToWorld");
        w.WriteValue(FormatTransformText(MMTransformMatrix()));
        w.WriteEndTag(L"TransformationToWorld");
        w.WriteStartTag(L"PreferredPosition");
        // The leading blank and the doubled blanks check that the numbers are split on runs of
        // white space.
        w.WriteValue(std::wstring(L" 1 0 0 0  0 1 0 0  0 0 1 0  0 0 0 1"));
        w.WriteEndTag(L"PreferredPosition");
        w.WriteStartTag(L"UserPosition");
        w.WriteAttribute(L"id", L"DesignPosition");
        w.WriteValue(FormatTransformText(MMTransformMatrix()));
        w.WriteEndTag(L"UserPosition");
    });
    const auto answers = ReadFile(dir.File("p.xml"), mesh.GetPosition());
    ASSERT_EQ(answers.size(), 3u);
    for (const auto& a : answers)
        EXPECT_TRUE(a.second) << hvn::win::WideToUtf8(a.first);
    EXPECT_FALSE(watch.Marked());
}

// Each of the three elements fails for its own reason, and a failed one does not stop the next
// from being offered to the reader.
TEST(MStlBasePosition, ElementsThatCannotBeReadFail)
{
    Scratch dir;
    MStlBase mesh;
    WriteFile(dir.File("p.xml"), [](MSAXWriter& w) {
        w.WriteStartTag(L"UserPosition"); // no id
        w.WriteValue(FormatTransformText(Translation(1, 0, 0)));
        w.WriteEndTag(L"UserPosition");
        w.WriteStartTag(L"UserPosition");
        w.WriteAttribute(L"id", L"B");
        w.WriteValue(std::wstring(L"1 0 0 0 0 1 0 0 0 0 1 0 0 0 0")); // 15 values
        w.WriteEndTag(L"UserPosition");
        w.WriteStartTag(L"Other");
        w.WriteEndTag(L"Other");
    });
    const auto answers = ReadFile(dir.File("p.xml"), mesh.GetPosition());
    ASSERT_EQ(answers.size(), 3u);
    for (const auto& a : answers)
        EXPECT_FALSE(a.second) << hvn::win::WideToUtf8(a.first);
    // The one entry is the DesignPosition a new mesh already has, so neither the element without
    // an id nor the incomplete B was stored.
    EXPECT_EQ(mesh.GetPosition().GetUserPositions().size(), 1u);
}

TEST(MStlBasePosition, RoundTripAndCopy)
{
    Scratch dir;
    MStlBase source;
    fixtures::AddCube(source, 10);
    MStlBasePosition& pos = source.GetPosition();
    // The third offset comes out as 1e+07 in the text, so reading back also covers exponent
    // notation.
    pos.SetTransformationToWorld(Translation(0.5, -2, 1e7));
    pos.SetPreferredPosition(Translation(0, 0, 25));
    pos.SetUserPosition(L"Zeta", Translation(3, 0, 0));
    WriteFile(dir.File("p.xml"), [&](MSAXWriter& w) { MStlBasePositionSaxWrite(&pos).Write(w); });
    const std::string xml = dir.Read("p.xml");
    EXPECT_NE(xml.find("<TransformationToWorld>1 0 0 0.5 0 1 0 -2 0 0 1 1e+07 0 0 0 1 </TransformationToWorld>"),
              std::string::npos)
        << xml;

    MStlBase target;
    PlacementWatch watch(target);
    const auto answers = ReadFile(dir.File("p.xml"), target.GetPosition());
    // The four elements are the world transformation, the preferred position, DesignPosition and
    // Zeta.
    EXPECT_EQ(answers.size(), 4u);
    EXPECT_TRUE(watch.Marked());
    EXPECT_TRUE(target.GetPosition().HasSamePlacement(pos));

    MStlBase copy;
    // The watch needs to exist before CopyFrom, because it is the copying itself that must mark
    // the tracker.
    PlacementWatch copyWatch(copy);
    copy.CopyFrom(source);
    EXPECT_TRUE(copyWatch.Marked());
    EXPECT_TRUE(copy.GetPosition().HasSamePlacement(pos));

    // Clearing drops the world transformation and the preferred position, not user positions.
    copy.Clear(true);
    EXPECT_TRUE(copy.GetPosition().GetTransformationToWorld().IsIdentity());
    EXPECT_TRUE(copy.GetPosition().GetPreferredPosition().IsIdentity());
    EXPECT_TRUE(copy.GetPosition().HasUserPosition(L"Zeta"));
}
