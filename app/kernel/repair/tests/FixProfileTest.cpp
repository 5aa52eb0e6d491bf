/*
 * Checks how a repair profile is saved to XML, read back, copied, reset to defaults and held as
 * the process's current one. Changed supplies a profile far from the constructor's values and
 * ExpectSamePersisted compares the fields that a file carries, so a round trip or a partial read
 * can be judged as a whole. Small XML texts are written to a temporary folder and loaded over such
 * a profile, including malformed and extreme ones. The product code provider, the string wrapper
 * and the current holder are process-wide state, so tests that set them also put them back.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <iterator>
#include <string>

#include "common/files/MFileName.h"
#include "common/strings/ResStringHooks.h"
#include "kernel/repair/profile/CorvanFixProfileCurrent.h"
#include "kernel/repair/profile/MStlBaseOperatorFixerProfile.h"
#include "platform/tests/TempFolder.h"
#include "xmlpersist/SAXError.h"

namespace {

// Reads without newline translation, so the comparison is byte for byte. A file that cannot be
// opened gives an empty string, not an error, so callers must check for that themselves.
std::string ReadBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Widens byte by byte without decoding, so it suits ASCII paths and titles.
std::wstring Wide(const std::string& s)
{
    return std::wstring(s.begin(), s.end());
}

// A file of UTF-8 XML text.
std::wstring WriteText(const testsupport::TempFolder& folder, const std::string& name, const std::string& text)
{
    const std::string path = folder.Path() + "/" + name;
    // The stream is a temporary that closes at the end of this statement, so the text is on disk
    // before the path is handed to a reader.
    std::ofstream(path, std::ios::binary) << text;
    return Wide(path);
}

// Stands in for the string resources and knows one id, the default profile name. Other ids yield
// no text, so a profile built while it is installed can take its name from nowhere else.
class NameWrapper : public IResStringWrapper {
public:
    bool LoadStringEx(std::wstring& text, unsigned int id) override
    {
        text = id == kFixProfileDefaultNameId ? L"Standard" : L"";
        return !text.empty();
    }
    int LoadCharEx(wchar_t*, int, unsigned int) override { return 0; }
    CString LoadCString(unsigned int id) override { return CString(id == kFixProfileDefaultNameId ? L"Standard" : L""); }
    bool LoadCStringEx(CString& text, unsigned int id) override
    {
        // Leaves text as it was for other ids, whereas LoadStringEx clears it before reporting
        // failure.
        if (id != kFixProfileDefaultNameId)
            return false;
        text = CString(L"Standard");
        return true;
    }
};

// A profile whose every persisted field differs from the constructor's value.
MStlBaseOperatorFixerProfile Changed()
{
    // Start from the constructed values and move away from them. A new persisted field has to be
    // set here and compared in ExpectSamePersisted, or the round trip will not notice when it gets
    // lost.
    MStlBaseOperatorFixerProfile p;
    p.automatic.normals = p.automatic.stitch = p.automatic.holes = p.automatic.unify = true;
    p.automatic.sharpTriangles = true;
    p.analysis.normals = p.analysis.badEdges = p.analysis.nearBadEdges = p.analysis.holes = true;
    p.analysis.shells = p.analysis.doubleSurfaces = p.analysis.intersectingTriangles = true;
    // Replaces the section's own starting tolerances with the plain ones before the four members
    // are set, so nothing particular to the normals section remains.
    p.normals.tolerances = FixProfileTolerances();
    p.normals.tolerances.distance = 1234;
    p.normals.tolerances.delta = -5;
    p.normals.tolerances.angle = 12.5f;
    p.normals.tolerances.iterations = 7;
    p.normals.raycast.samples = 42;
    p.badEdges.selfEstimate = p.badEdges.stitchMarked = true;
    p.badEdges.tolerances.distance = 99;
    p.badEdges.tolerances.delta = 77;
    // The fractions used in this profile, such as 33.25, 0.125 and -2.25, are exact in binary. The
    // comparisons after a round trip can therefore ask for equality without a tolerance.
    p.badEdges.tolerances.angle = 33.25f;
    p.badEdges.tolerances.iterations = 2;
    p.holes.holesType = 2;
    p.holes.conditional = p.holes.markNewTriangles = p.holes.tangent = p.holes.treatAsOneHole = true;
    p.holes.distance[0] = 1.5;
    p.holes.distance[1] = -2.25;
    p.holes.distance[2] = 1e6;
    p.holes.gridSize = 333;
    // These flags start as true, so here false is the changed value.
    p.doubleSurfaces.faceToBack = p.doubleSurfaces.faceToFace = false;
    // The largest 32-bit value: it shows that the colour is written and read as unsigned, without
    // being cut at the signed limit.
    p.doubleSurfaces.color = 0xFFFFFFFFu;
    p.doubleSurfaces.tolerances.distance = 10;
    p.doubleSurfaces.tolerances.angle = 89.5f;
    p.doubleSurfaces.tolerances.iterations = 5;
    p.sharpTriangles.mode = 3;
    p.sharpTriangles.tolerances.distance = 17;
    p.sharpTriangles.tolerances.delta = 18;
    p.sharpTriangles.tolerances.angle = 0.125f;
    // Zero has to survive the reader's bounds on iteration counts and must not be raised to one.
    p.sharpTriangles.tolerances.iterations = 0;
    p.triangles.conditionalUnify = false;
    p.triangles.color = 123;
    p.shells.noiseMark = true;
    return p;
}

void ExpectSameTolerances(const FixProfileTolerances& a, const FixProfileTolerances& b)
{
    EXPECT_EQ(a.distance, b.distance);
    EXPECT_EQ(a.delta, b.delta);
    EXPECT_EQ(a.angle, b.angle);
    EXPECT_EQ(a.iterations, b.iterations);
}

// Leaves out the name and the four options that a file does not carry: the two removeNoiseShells
// flags, fillRemainingBorders and onlyFlaggedBorders. Tests that care about those check them
// separately.
void ExpectSamePersisted(const MStlBaseOperatorFixerProfile& a, const MStlBaseOperatorFixerProfile& b)
{
    EXPECT_EQ(a.automatic.normals, b.automatic.normals);
    EXPECT_EQ(a.automatic.stitch, b.automatic.stitch);
    EXPECT_EQ(a.automatic.holes, b.automatic.holes);
    EXPECT_EQ(a.automatic.unify, b.automatic.unify);
    EXPECT_EQ(a.automatic.sharpTriangles, b.automatic.sharpTriangles);
    EXPECT_EQ(a.analysis.normals, b.analysis.normals);
    EXPECT_EQ(a.analysis.badEdges, b.analysis.badEdges);
    EXPECT_EQ(a.analysis.nearBadEdges, b.analysis.nearBadEdges);
    EXPECT_EQ(a.analysis.holes, b.analysis.holes);
    EXPECT_EQ(a.analysis.shells, b.analysis.shells);
    EXPECT_EQ(a.analysis.doubleSurfaces, b.analysis.doubleSurfaces);
    EXPECT_EQ(a.analysis.intersectingTriangles, b.analysis.intersectingTriangles);
    ExpectSameTolerances(a.normals.tolerances, b.normals.tolerances);
    EXPECT_EQ(a.normals.raycast.samples, b.normals.raycast.samples);
    EXPECT_EQ(a.badEdges.selfEstimate, b.badEdges.selfEstimate);
    EXPECT_EQ(a.badEdges.stitchMarked, b.badEdges.stitchMarked);
    ExpectSameTolerances(a.badEdges.tolerances, b.badEdges.tolerances);
    EXPECT_EQ(a.holes.holesType, b.holes.holesType);
    EXPECT_EQ(a.holes.conditional, b.holes.conditional);
    EXPECT_EQ(a.holes.markNewTriangles, b.holes.markNewTriangles);
    EXPECT_EQ(a.holes.tangent, b.holes.tangent);
    EXPECT_EQ(a.holes.treatAsOneHole, b.holes.treatAsOneHole);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(a.holes.distance[i], b.holes.distance[i]);
    EXPECT_EQ(a.holes.gridSize, b.holes.gridSize);
    EXPECT_EQ(a.doubleSurfaces.faceToBack, b.doubleSurfaces.faceToBack);
    EXPECT_EQ(a.doubleSurfaces.faceToFace, b.doubleSurfaces.faceToFace);
    EXPECT_EQ(a.doubleSurfaces.color, b.doubleSurfaces.color);
    ExpectSameTolerances(a.doubleSurfaces.tolerances, b.doubleSurfaces.tolerances);
    EXPECT_EQ(a.sharpTriangles.mode, b.sharpTriangles.mode);
    ExpectSameTolerances(a.sharpTriangles.tolerances, b.sharpTriangles.tolerances);
    EXPECT_EQ(a.triangles.conditionalUnify, b.triangles.conditionalUnify);
    EXPECT_EQ(a.triangles.color, b.triangles.color);
    EXPECT_EQ(a.shells.noiseMark, b.shells.noiseMark);
}

} // namespace

TEST(FixProfile, ConstructedProfileWritesTheGoldenFile)
{
    testsupport::TempFolder folder;
    const std::string path = folder.Path() + "/default.fix";
    MStlBaseOperatorFixerProfile profile;
    ASSERT_TRUE(SaveFixProfile(Wide(path).c_str(), profile));
    const std::string written = ReadBytes(path);
    const std::string golden = ReadBytes(std::string(CORVAN_TEST_DATA) + "/constructed.fix");
    // Without this check, a reference file that cannot be opened would read as empty and show up
    // merely as a difference in content.
    ASSERT_FALSE(golden.empty());
    EXPECT_EQ(written, golden);
}

TEST(FixProfile, WriteThenReadCarriesEveryPersistedFieldButNotNameAndOptions)
{
    testsupport::TempFolder folder;
    const std::wstring path = Wide(folder.Path() + "/p.fix");
    MStlBaseOperatorFixerProfile written = Changed();
    // The name and the four options are set away from their defaults before saving, so finding the
    // defaults after the load shows that the file did not carry them.
    written.name = L"mine";
    written.automatic.removeNoiseShellsBeforeHoles = true;
    written.automatic.removeNoiseShellsAfterFilter = true;
    written.holes.fillRemainingBorders = true;
    written.holes.onlyFlaggedBorders = true;
    ASSERT_TRUE(SaveFixProfile(path.c_str(), written));

    MStlBaseOperatorFixerProfile read;
    LoadFixProfile(path.c_str(), read);
    ExpectSamePersisted(written, read);
    EXPECT_EQ(read.name, L"");
    EXPECT_FALSE(read.automatic.removeNoiseShellsBeforeHoles);
    EXPECT_FALSE(read.automatic.removeNoiseShellsAfterFilter);
    EXPECT_FALSE(read.holes.fillRemainingBorders);
    EXPECT_FALSE(read.holes.onlyFlaggedBorders);

    // And back: a constructed profile read over a changed one restores every field.
    const std::wstring back = Wide(folder.Path() + "/q.fix");
    // The target still holds the changed values. Because a read touches only fields present in the
    // file, this passes only if the writer also writes fields that are at their default.
    ASSERT_TRUE(SaveFixProfile(back.c_str(), MStlBaseOperatorFixerProfile()));
    LoadFixProfile(back.c_str(), read);
    ExpectSamePersisted(MStlBaseOperatorFixerProfile(), read);
}

TEST(FixProfile, SaveReportsAFileThatCannotBeWritten)
{
    // A folder that does not exist makes the file impossible to create. The failure comes back as
    // false, not as an exception, unlike the errors of reading.
    EXPECT_FALSE(SaveFixProfile(L"/nonexistent-folder-of-corvan/x.fix", MStlBaseOperatorFixerProfile()));
}

TEST(FixProfile, ReadingChangesOnlyTheFieldsInTheFile)
{
    testsupport::TempFolder folder;
    struct Case {
        const char* xml;
        // Applies the one expected change to a base profile.
        void (*expect)(MStlBaseOperatorFixerProfile&);
    };
    // The strings fix the element names of the file format, including StichMarked without its
    // second t, and SharpTrianglesFaceToFace for a flag of the double surfaces. Files already
    // saved depend on these spellings, so they cannot be tidied up in the reader alone.
    const Case cases[] = {
        {"<FixProfile><Automatic><Holes>true</Holes></Automatic></FixProfile>",
         [](MStlBaseOperatorFixerProfile& p) { p.automatic.holes = true; }},
        // "Normals" under "Automatic" is the flag; under "FixProfile" the section.
        {"<FixProfile><Automatic><Normals>yes</Normals></Automatic></FixProfile>",
         [](MStlBaseOperatorFixerProfile& p) { p.automatic.normals = true; }},
        {"<FixProfile><Normals><EdgeBasedTolerances><Delta>9</Delta></EdgeBasedTolerances></Normals></FixProfile>",
         [](MStlBaseOperatorFixerProfile& p) { p.normals.tolerances.delta = 9; }},
        {"<FixProfile><Normals><Raycast><Samples>5</Samples></Raycast></Normals></FixProfile>",
         [](MStlBaseOperatorFixerProfile& p) { p.normals.raycast.samples = 5; }},
        // "Color" under "DoubleSurfaces" and under "Triangles".
        {"<FixProfile><DoubleSurfaces><Color>7</Color></DoubleSurfaces></FixProfile>",
         [](MStlBaseOperatorFixerProfile& p) { p.doubleSurfaces.color = 7; }},
        {"<FixProfile><Triangles><Color>8</Color></Triangles></FixProfile>",
         [](MStlBaseOperatorFixerProfile& p) { p.triangles.color = 8; }},
        {"<FixProfile><Analysis><DoubleSurfaces>1</DoubleSurfaces></Analysis></FixProfile>",
         [](MStlBaseOperatorFixerProfile& p) { p.analysis.doubleSurfaces = true; }},
        {"<FixProfile><Holes><Distance>1 2 3.5</Distance></Holes></FixProfile>",
         [](MStlBaseOperatorFixerProfile& p) {
             // The three numbers are taken together or not at all: the later case with "1 2"
             // leaves the whole array as it was.
             p.holes.distance[0] = 1;
             p.holes.distance[1] = 2;
             p.holes.distance[2] = 3.5;
         }},
        {"<FixProfile><BadEdges><StichMarked>true</StichMarked></BadEdges></FixProfile>",
         [](MStlBaseOperatorFixerProfile& p) { p.badEdges.stitchMarked = true; }},
        {"<FixProfile><SharpTriangles><SharpTrianglesTolerances><Angle>7.5</Angle>"
         "</SharpTrianglesTolerances></SharpTriangles></FixProfile>",
         [](MStlBaseOperatorFixerProfile& p) { p.sharpTriangles.tolerances.angle = 7.5f; }},
        // Flags: every spelling the reader takes.
        {"<FixProfile><DoubleSurfaces><SharpTrianglesFaceToFace>no</SharpTrianglesFaceToFace></DoubleSurfaces></FixProfile>",
         [](MStlBaseOperatorFixerProfile& p) { p.doubleSurfaces.faceToFace = false; }},
        {"<FixProfile><DoubleSurfaces><SharpTrianglesFaceToBack>0</SharpTrianglesFaceToBack></DoubleSurfaces></FixProfile>",
         [](MStlBaseOperatorFixerProfile& p) { p.doubleSurfaces.faceToBack = false; }},
        {"<FixProfile><Triangles><TrianglesConditionalUnify>false</TrianglesConditionalUnify></Triangles></FixProfile>",
         [](MStlBaseOperatorFixerProfile& p) { p.triangles.conditionalUnify = false; }},
        // Empty elements, misplaced fields, unknown elements and values that are no number
        // change nothing.
        {"<FixProfile><Automatic><Holes></Holes></Automatic><Triangles><Color/></Triangles></FixProfile>",
         [](MStlBaseOperatorFixerProfile&) {}},
        {"<FixProfile><Holes>true</Holes><Unknown><Normals>1</Normals></Unknown></FixProfile>",
         [](MStlBaseOperatorFixerProfile&) {}},
        {"<FixProfile><Normals><EdgeBasedTolerances><Angle>nan</Angle><Distance>x</Distance>"
         "<Delta>99999999999</Delta></EdgeBasedTolerances></Normals></FixProfile>",
         [](MStlBaseOperatorFixerProfile&) {}},
        {"<FixProfile><Holes><Distance>1 2</Distance></Holes></FixProfile>", [](MStlBaseOperatorFixerProfile&) {}},
        // Outside input: iteration and sample counts are bounded.
        {"<FixProfile><BadEdges><StitchTolerances><Iterations>2147483647</Iterations></StitchTolerances>"
         "</BadEdges></FixProfile>",
         [](MStlBaseOperatorFixerProfile& p) { p.badEdges.tolerances.iterations = FixProfileTolerances::kMaxIterations; }},
        {"<FixProfile><Normals><Raycast><Samples>-4</Samples></Raycast></Normals></FixProfile>",
         [](MStlBaseOperatorFixerProfile& p) { p.normals.raycast.samples = 0; }},
        {"<FixProfile><Normals><Raycast><Samples>100000</Samples></Raycast></Normals></FixProfile>",
         [](MStlBaseOperatorFixerProfile& p) { p.normals.raycast.samples = FixProfileRaycast::kMaxSamples; }},
        // Unknown hole types stay.
        {"<FixProfile><Holes><HolesType>9</HolesType></Holes></FixProfile>",
         [](MStlBaseOperatorFixerProfile& p) { p.holes.holesType = 9; }},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.xml);
        // Each case gets a file name of its own from the running number, so no case can read what
        // another left behind.
        const std::wstring path = WriteText(folder, "case" + std::to_string(n++) + ".fix", c.xml);
        // A base that differs from every default, so that a reset would show.
        MStlBaseOperatorFixerProfile read = Changed();
        read.name = L"kept";
        read.holes.fillRemainingBorders = true;
        LoadFixProfile(path.c_str(), read);
        // A second changed profile receives the case's edit and nothing else. Comparing all
        // persisted fields then catches a value that landed in the wrong section, such as a Color
        // read into the other colour.
        MStlBaseOperatorFixerProfile expected = Changed();
        c.expect(expected);
        ExpectSamePersisted(expected, read);
        // Loading straight into a profile does not touch its name. The overload that takes the
        // holder is the one that sets it, from the file's title.
        EXPECT_EQ(read.name, L"kept");
        EXPECT_TRUE(read.holes.fillRemainingBorders);
    }
}

TEST(FixProfile, BrokenOrMissingFilesThrowTheReaderErrors)
{
    testsupport::TempFolder folder;
    MStlBaseOperatorFixerProfile p;
    // A missing file has an exception type of its own, so a caller can tell it from a file with
    // bad content.
    EXPECT_THROW(LoadFixProfile(Wide(folder.Path() + "/missing.fix").c_str(), p), MSAXError::MFileOpenRead);
    // Holes is still open when Automatic closes. The next file ends in the middle of a tag name.
    // The profile is not examined after either throw, so nothing here promises that it is
    // unchanged.
    const std::wstring broken = WriteText(folder, "broken.fix", "<FixProfile><Automatic><Holes>true</Automatic>");
    EXPECT_THROW(LoadFixProfile(broken.c_str(), p), MSAXError::MGeneric);
    const std::wstring truncated = WriteText(folder, "cut.fix", "<FixProfile><Automatic><Hol");
    EXPECT_THROW(LoadFixProfile(truncated.c_str(), p), MSAXError::MGeneric);
}

TEST(FixProfile, DefaultsNameAndApplicationDefaults)
{
    MStlBaseOperatorFixerProfile plain;
    EXPECT_EQ(plain.name, L"");
    EXPECT_EQ(plain.doubleSurfaces.tolerances.iterations, 1);
    EXPECT_EQ(plain.normals.tolerances.iterations, 3);

    NameWrapper wrapper;
    // The constructor asks the installed wrapper for the default name. The wrapper is a local
    // object behind a global pointer, so it is taken out again as soon as the profile is built.
    SetMResStringWrapper(&wrapper);
    MStlBaseOperatorFixerProfile named;
    SetMResStringWrapper(nullptr);
    EXPECT_EQ(named.name, L"Standard");

    MStlBaseOperatorFixerProfile app;
    // A value that neither the constructor nor the application defaults would give, so finding 6
    // after the reset shows that this member is skipped.
    app.doubleSurfaces.tolerances.iterations = 6; // SetDefaults leaves it
    ResetToApplicationDefaults(app);
    EXPECT_TRUE(app.automatic.normals && app.automatic.stitch && app.automatic.holes && app.automatic.unify &&
                app.automatic.sharpTriangles);
    EXPECT_TRUE(app.analysis.normals && app.analysis.badEdges && app.analysis.nearBadEdges && app.analysis.holes &&
                app.analysis.shells);
    // These two analyses stay off in the application defaults while the other five are on.
    EXPECT_FALSE(app.analysis.doubleSurfaces || app.analysis.intersectingTriangles);
    EXPECT_EQ(app.sharpTriangles.tolerances.distance, 200);
    EXPECT_EQ(app.doubleSurfaces.tolerances.iterations, 6);
    EXPECT_TRUE(app.doubleSurfaces.faceToFace);
    EXPECT_EQ(app.doubleSurfaces.tolerances.distance, 1000);

    // Product code 72 selects much tighter double surface tolerances, distance 10 in place of
    // 1000, and turns faceToFace off. The code is read during the reset, so the provider has to be
    // installed before that call.
    SetFixProfileProductCodeProvider([] { return 72; });
    MStlBaseOperatorFixerProfile code72;
    ResetToApplicationDefaults(code72);
    // Null removes the provider, after which the product code is 0 again. Leaving it installed
    // would change the defaults seen by later tests in the same process.
    SetFixProfileProductCodeProvider(nullptr);
    EXPECT_EQ(code72.doubleSurfaces.tolerances.distance, 10);
    EXPECT_EQ(code72.doubleSurfaces.tolerances.delta, 0);
    EXPECT_EQ(code72.doubleSurfaces.tolerances.angle, 6.0f);
    EXPECT_FALSE(code72.doubleSurfaces.faceToFace);
    EXPECT_EQ(GetFixProfileProductCode(), 0);
}

TEST(FixProfile, CopyCarriesEverything)
{
    MStlBaseOperatorFixerProfile source = Changed();
    source.name = L"copy me";
    source.automatic.removeNoiseShellsAfterFilter = true;
    source.holes.onlyFlaggedBorders = true;
    MStlBaseOperatorFixerProfile destination;
    // Unlike a file, a copy also takes the name and the options that are not persisted.
    CopyFixProfile(source, destination);
    ExpectSamePersisted(source, destination);
    EXPECT_EQ(destination.name, L"copy me");
    EXPECT_TRUE(destination.automatic.removeNoiseShellsAfterFilter);
    // Its neighbour was set and this flag was not, so a copy that mixed up the two would show
    // here.
    EXPECT_FALSE(destination.automatic.removeNoiseShellsBeforeHoles);
    EXPECT_TRUE(destination.holes.onlyFlaggedBorders);
}

TEST(FixProfile, HostileFilesThrowOrKeepSaneValues)
{
    testsupport::TempFolder folder;
    // Two thousand nested elements that are never closed: the reader has to cope with the depth as
    // well as with the missing end.
    std::string deep = "<FixProfile>";
    for (int i = 0; i < 2000; ++i)
        deep += "<Holes>";
    // The entities grow tenfold at each level, from 10 characters for a to 1,000,000 for f, which
    // then stands where a grid size is expected. Another text holds 1e999, which is beyond the
    // range of double and must not arrive as infinity. The last entry borrows its characters from
    // deep, which has to outlive the array.
    const char* cases[] = {
        "",
        "\x01\x02\xff\xfe garbage",
        "<FixProfile><Holes><Holes><Holes><Distance>1 2 3</Distance></Holes></Holes></Holes></FixProfile>",
        "<FixProfile><Normals><EdgeBasedTolerances><Iterations>99999999999999999999</Iterations>"
        "<Angle>nan</Angle><Distance>-</Distance></EdgeBasedTolerances></Normals><Holes><Distance>1e999 2 3</Distance></Holes>"
        "<DoubleSurfaces><Color>-99999999999999999999</Color></DoubleSurfaces></FixProfile>",
        "<!DOCTYPE a [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;\">"
        "<!ENTITY c \"&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;\"><!ENTITY d \"&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;\">"
        "<!ENTITY e \"&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;\"><!ENTITY f \"&e;&e;&e;&e;&e;&e;&e;&e;&e;&e;\">]>"
        "<FixProfile><Holes><GridSize>&f;</GridSize></Holes></FixProfile>",
        deep.c_str(),
    };
    for (const char* text : cases) {
        MStlBaseOperatorFixerProfile p;
        const std::wstring path = WriteText(folder, "hostile.fix", text);
        // Both outcomes are accepted, a normal return or the reader's own error. An exception of
        // another type would escape and fail the test.
        try {
            LoadFixProfile(path.c_str(), p);
        } catch (const MSAXError::MGeneric&) {
        }
        // Checked after a throw as well, so whatever was stored before the fault must already be
        // within bounds.
        EXPECT_GE(p.normals.tolerances.iterations, 0) << text;
        EXPECT_TRUE(std::isfinite(p.normals.tolerances.angle)) << text;
        for (double d : p.holes.distance)
            EXPECT_TRUE(std::isfinite(d)) << text;
    }
}

TEST(CurrentFixProfile, TheHolderStartsAtTheApplicationDefaultsAndIsTheProcesssOne)
{
    // Holds only if no holder is alive when the test starts, so other tests must not leave one
    // behind.
    EXPECT_EQ(CorvanFixProfileCurrent::GetInstance(), nullptr);
    EXPECT_EQ(GetCurrentFixProfile(), nullptr);
    {
        // The provider is present just while the holder is constructed. The code 72 values found
        // later must therefore have been taken in the constructor, not at the first access.
        SetFixProfileProductCodeProvider([] { return 72; });
        CorvanFixProfileCurrent holder;
        SetFixProfileProductCodeProvider(nullptr);
        EXPECT_EQ(CorvanFixProfileCurrent::GetInstance(), &holder);
        // Compared by address: the free function hands out the holder's own profile, so an edit
        // through either is seen by both.
        EXPECT_EQ(GetCurrentFixProfile(), &holder.GetProfile());
        MStlBaseOperatorFixerProfile expected;
        SetFixProfileProductCodeProvider([] { return 72; });
        ResetToApplicationDefaults(expected);
        SetFixProfileProductCodeProvider(nullptr);
        ExpectSamePersisted(expected, holder.GetProfile());
        // The ordinary application defaults have this flag on, so false shows that the product
        // code reached the holder.
        EXPECT_FALSE(holder.GetProfile().doubleSurfaces.faceToFace);
    }
    // The end of the block destroyed the holder, and its destructor must have withdrawn the
    // registered instance. Otherwise both functions would return a dangling pointer.
    EXPECT_EQ(CorvanFixProfileCurrent::GetInstance(), nullptr);
    EXPECT_EQ(GetCurrentFixProfile(), nullptr);
}

TEST(CurrentFixProfile, LoadingTakesTheFileOverTheCurrentValuesOrNothingAtAll)
{
    testsupport::TempFolder folder;
    struct Case {
        const char* file; // null: no file at all
        bool loaded;
        // Null where the load must fail; the expected profile then stays exactly as it was before
        // the call.
        void (*expect)(MStlBaseOperatorFixerProfile&);
    };
    const Case cases[] = {
        // Only the automatic flags of the file change (besides the name).
        {"<FixProfile><Automatic><Normals>false</Normals><BadEdges>false</BadEdges><Holes>false</Holes>"
         "<Unify>false</Unify><SharpTriangles>false</SharpTriangles></Automatic></FixProfile>",
         true,
         [](MStlBaseOperatorFixerProfile& p) {
             // The BadEdges element under Automatic is the stitch flag. All five flags are true in
             // the application defaults the holder starts from, so each false must come from the
             // file.
             p.automatic.normals = p.automatic.stitch = p.automatic.holes = false;
             p.automatic.unify = p.automatic.sharpTriangles = false;
         }},
        // A broken file keeps even what was read before the fault.
        {"<FixProfile><Automatic><Normals>false</Normals></Automatic><Holes>", false, nullptr},
        {"not xml at all", false, nullptr},
        {nullptr, false, nullptr},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file ? c.file : "(missing)");
        const std::string title = "profile" + std::to_string(n++);
        const std::string path = folder.Path() + "/" + title + ".fix";
        if (c.file)
            WriteText(folder, title + ".fix", c.file);
        // A new holder for every case, destroyed at the end of the pass, so no case inherits
        // values loaded by an earlier one.
        CorvanFixProfileCurrent holder;
        MStlBaseOperatorFixerProfile& current = holder.GetProfile();
        current.badEdges.tolerances.distance = 4321; // a user's value the file does not hold
        current.holes.fillRemainingBorders = true;   // not persisted
        current.name = L"mine";
        // This has to be a copy: current refers to the holder's profile and changes with the load.
        MStlBaseOperatorFixerProfile expected = current;
        EXPECT_EQ(LoadFixProfile(MFileName(Wide(path).c_str()), holder), c.loaded);
        if (c.expect) {
            c.expect(expected);
            // A successful load names the profile after the file without folder or extension, so
            // the first case turns "mine" into "profile0". A failed load keeps "mine".
            expected.name = Wide(title);
        }
        ExpectSamePersisted(expected, current);
        EXPECT_EQ(current.name, expected.name);
        // Not carried by a file, so it must keep the user's value after a successful load as well
        // as after a failed one.
        EXPECT_TRUE(current.holes.fillRemainingBorders);
    }
}
