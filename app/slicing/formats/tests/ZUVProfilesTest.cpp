/*
 * Writes slicing profiles as XML, reads them back, and compares the records field by field or as a
 * whole. The fixture sends both directions through the same file in a temporary folder: WriteDoc
 * wraps the content in a "P" document, and ReadDoc parses it with a Root that hands one named
 * element to a helper. The tests cover defaults, exact number round trips, profiles keyed by ID,
 * deep copies, and input that cannot be used.
 */
#include <functional>

#include <gtest/gtest.h>

#include "platform/tests/TempFolder.h"
#include "slicing/formats/ZUVProfiles.h"
#include "xmlpersist/MSAXReader.h"
#include "xmlpersist/MSAXWriter.h"

namespace {

// Forwards the elements of "ZUVSlicer" to the slicer record.
struct SlicerHandler : ISAXPersistHelper {
    // Keeps a plain pointer, so the target must outlive the parse.
    explicit SlicerHandler(ISAXPersist* target) : target(target) {}
    bool HandleTag(const std::wstring& tag, MSAXReader& r) override { return target->HandleTag(tag, r); }
    ISAXPersist* target;
};

// Entry point of a parse: the wanted element is passed to whatever helper make() returns, the
// enclosing "P" is accepted, and other tags are turned down.
struct Root : ISAXPersist {
    std::wstring element;
    std::function<ISAXPersistHelper*()> make;
    bool HandleTag(const std::wstring& tag, MSAXReader& r) override
    {
        // make() must return a new heap object on each call; the tests here do not delete it
        // themselves.
        if (tag == element) {
            r.PushTagHandlerHelper(make());
            return true;
        }
        return tag == L"P";
    }
};

class ZUVProfiles : public ::testing::Test {
protected:
    // Returns void because the ASSERT macros need that. A failed ASSERT leaves only this function,
    // not the calling test. The content is checked with EXPECT, so the end tag and Close still
    // follow when it fails.
    void WriteDoc(const wchar_t* element, const std::function<bool(MSAXWriter&)>& content)
    {
        MSAXWriter w;
        w.SetXMLEncoding(XML_ENCODING_UTF8);
        w.SetProjectTag(L"P");
        w.SetProjectNamespaceName(L"");
        ASSERT_TRUE(w.OpenXMLBase64(folder.WFile("p.xml").c_str()));
        w.WriteStartTag(element);
        EXPECT_TRUE(content(w));
        w.WriteEndTag(element);
        ASSERT_TRUE(w.Close());
    }
    // Tests judge a parse by the values that arrive in the target record.
    void ReadDoc(const wchar_t* element, const std::function<ISAXPersistHelper*()>& make)
    {
        Root root;
        root.element = element;
        root.make = make;
        MSAXReader reader;
        reader.Parse(folder.WFile("p.xml").c_str(), &root);
    }
    // Overwrites the p.xml that WriteDoc produces, so a test that needs the written text must
    // fetch it before calling this.
    void ReadText(const std::string& xml, MSAXZuvSlicer& slicer)
    {
        folder.Write("p.xml", xml);
        ReadDoc(L"ZUVSlicer", [&] { return new SlicerHandler(&slicer); });
    }

    testsupport::TempFolder folder{"zuvprofiles-"};
};

TEST_F(ZUVProfiles, DefaultParametersRoundTrip)
{
    ZUVParameters written;
    WriteDoc(L"PartProfile", [&](MSAXWriter& w) { return ZUVSaxParameters(&written).Write(w); });
    // The defaults have to appear as text in the file; a writer that skipped default values would
    // fail here although the round trip might still succeed.
    const std::string text = folder.Read("p.xml");
    EXPECT_NE(text.find("<SupportFileMask>s_*.zuv</SupportFileMask>"), std::string::npos);
    EXPECT_NE(text.find("<SliceThickness>0.1</SliceThickness>"), std::string::npos);
    ZUVParameters read;
    // The target is moved away from the defaults first. Otherwise the comparison with a default
    // record would hold even if the read did nothing.
    read.SliceThickness = 7;
    read.VolumeParameters.StripeParameters.HatchParameters.NumPasses = 9;
    read.DownfacingParameters.Enabled = false;
    ReadDoc(L"PartProfile", [&] { return new ZUVSaxParameters(&read); });
    EXPECT_EQ(read, ZUVParameters());
    EXPECT_EQ(read.SupportFileMask, L"s_*.zuv");
    EXPECT_EQ(read.SliceThickness, 0.1);
}

TEST_F(ZUVProfiles, ChangedValuesRoundTripAndResetKeepsNames)
{
    ZUVParameters p;
    p.Name = L"Fine";
    p.ID = L"fine-1";
    p.UpfacingParameters.StripeParameters.HatchParameters.Angle = 67.5;
    // One third has no finite decimal or binary form, so the exact comparison below holds only if
    // enough digits are written to restore the same double.
    p.VolumeParameters.ProcessParameters.LaserPower = 1.0 / 3;
    p.DownfacingParameters.ContourParameters.NumPasses = -4;
    p.IsEnabled = false;
    WriteDoc(L"PartProfile", [&](MSAXWriter& w) { return ZUVSaxParameters(&p).Write(w); });
    ZUVParameters read;
    ReadDoc(L"PartProfile", [&] { return new ZUVSaxParameters(&read); });
    EXPECT_EQ(read, p);
    // The wrapper works on the record it points to: name and ID survive the reset, while the
    // switch and the region parameters return to their defaults.
    ZUVSaxParameters(&read).SetDefaults();
    EXPECT_EQ(read.Name, L"Fine");
    EXPECT_EQ(read.ID, L"fine-1");
    EXPECT_TRUE(read.IsEnabled);
    EXPECT_EQ(read.UpfacingParameters, ZUVRegionParameters());
}

// A complex profile element with only its part profile's ID and name.
std::string ProfileXml(const char* id, const char* name)
{
    return std::string("<ZUVComplexProfile><PartProfile><ID>") + id + "</ID><Name>" + name +
           "</Name></PartProfile></ZUVComplexProfile>";
}

TEST_F(ZUVProfiles, ComplexProfilesByIdFirstKeptInsideTheirContainerOnly)
{
    // A new complex profile differs between its halves: the support half starts with the upfacing
    // and downfacing regions off, and the part half has downfacing on.
    MSAXZuvSlicer::ZUVComplexProfile fresh;
    EXPECT_FALSE(fresh.SupportProfile.DownfacingParameters.Enabled);
    EXPECT_FALSE(fresh.SupportProfile.UpfacingParameters.Enabled);
    EXPECT_TRUE(fresh.SupportProfile.VolumeParameters.Enabled);
    EXPECT_TRUE(fresh.PartProfile.DownfacingParameters.Enabled);

    MSAXZuvSlicer slicer;
    // The "stray" profile stands outside the ZUVComplexProfiles container and must not be
    // collected. Inside it the IDs are b, a, b, which leaves two profiles, with "first" kept for
    // b.
    ReadText("<P><ZUVSlicer><DefaultProfile>b</DefaultProfile><SliceThickness>0.05</SliceThickness>"
             "<SliceToSingleFile>false</SliceToSingleFile>" +
                 ProfileXml("stray", "x") + "<ZUVComplexProfiles>" + ProfileXml("b", "first") + ProfileXml("a", "A") +
                 ProfileXml("b", "second") + "</ZUVComplexProfiles></ZUVSlicer></P>",
             slicer);
    EXPECT_EQ(slicer.DefaultProfile, L"b");
    EXPECT_EQ(slicer.SliceThickness, 0.05);
    EXPECT_FALSE(slicer.SliceToSingleFile);
    ASSERT_EQ(slicer.Profiles.size(), 2u);
    EXPECT_EQ(slicer.Profiles.at(L"b")->PartProfile.Name, L"first");
    EXPECT_EQ(slicer.Profiles.count(L"stray"), 0u);
    EXPECT_FALSE(slicer.Profiles.at(L"a")->SupportProfile.UpfacingParameters.Enabled);

    // Writing goes by ascending ID and not by file order, so a precedes b although b was read
    // first.
    WriteDoc(L"ZUVSlicer", [&](MSAXWriter& w) { return slicer.Write(w); });
    const std::string text = folder.Read("p.xml");
    EXPECT_LT(text.find("<ID>a</ID>"), text.find("<ID>b</ID>")) << "ascending IDs";
    MSAXZuvSlicer again;
    ReadText(text, again);
    ASSERT_EQ(again.Profiles.size(), 2u);
    EXPECT_EQ(again.Profiles.at(L"b")->PartProfile, slicer.Profiles.at(L"b")->PartProfile);
    EXPECT_EQ(again.Profiles.at(L"a")->SupportProfile, slicer.Profiles.at(L"a")->SupportProfile);
    // Resetting the slicer restores its own settings but leaves the collected profiles in place.
    again.SetDefaults();
    EXPECT_EQ(again.SliceThickness, 0.1);
    EXPECT_EQ(again.Profiles.size(), 2u);
}

TEST_F(ZUVProfiles, CopiesAreDeepAndCountAsPresentBeforeTheirOwnRead)
{
    MSAXZuvSlicer source;
    ReadText("<P><ZUVSlicer><DefaultProfile>b</DefaultProfile><SliceThickness>0.05</SliceThickness>"
             "<SliceToSingleFile>false</SliceToSingleFile><ZUVComplexProfiles>" +
                 ProfileXml("b", "first") + "</ZUVComplexProfiles></ZUVSlicer></P>",
             source);

    MSAXZuvSlicer target;
    // Gives the target a profile of its own, so that the assignment has something to replace; with
    // a merge the size check below would find two.
    target.AddProfile(std::make_unique<MSAXZuvSlicer::ZUVComplexProfile>());
    target = source;
    MSAXZuvSlicer copied(source);
    // The source is altered after both copies were taken. Copies that shared profile objects would
    // now show "changed" in place of "first".
    source.Profiles.at(L"b")->PartProfile.Name = L"changed";
    source.SliceThickness = 0.2;
    for (const MSAXZuvSlicer* s : {&target, &copied}) {
        EXPECT_EQ(s->DefaultProfile, L"b");
        EXPECT_EQ(s->SliceThickness, 0.05);
        EXPECT_FALSE(s->SliceToSingleFile);
        ASSERT_EQ(s->Profiles.size(), 1u) << "the target's own profiles are replaced";
        EXPECT_EQ(s->Profiles.at(L"b")->PartProfile.Name, L"first");
    }

    // The copy's profiles were there before its own read, so a file's profile of the
    // same ID does not displace them.
    ReadText("<P><ZUVSlicer><ZUVComplexProfiles>" + ProfileXml("b", "file") + ProfileXml("c", "C") +
                 "</ZUVComplexProfiles></ZUVSlicer></P>",
             copied);
    ASSERT_EQ(copied.Profiles.size(), 2u);
    EXPECT_EQ(copied.Profiles.at(L"b")->PartProfile.Name, L"first");
    EXPECT_EQ(copied.Profiles.at(L"c")->PartProfile.Name, L"C");
}

// Unknown elements are passed over without losing what follows them, and unusable numbers leave
// the default standing: "abc" keeps 0.1, and 99999999999, above the 32-bit limit of 2147483647,
// keeps 3.
TEST_F(ZUVProfiles, UnknownElementsAndBadNumbers)
{
    MSAXZuvSlicer slicer;
    ReadText("<P><ZUVSlicer><Unknown>1</Unknown><SliceThickness>abc</SliceThickness><ZUVComplexProfiles>"
             "<ZUVComplexProfile><PartProfile><ID>z</ID><VolumeParameters><ContourParameters><NumPasses>99999999999"
             "</NumPasses></ContourParameters></VolumeParameters><Bogus/></PartProfile></ZUVComplexProfile>"
             "</ZUVComplexProfiles></ZUVSlicer></P>",
             slicer);
    EXPECT_EQ(slicer.SliceThickness, 0.1);
    ASSERT_EQ(slicer.Profiles.size(), 1u);
    EXPECT_EQ(slicer.Profiles.at(L"z")->PartProfile.VolumeParameters.ContourParameters.NumPasses, 3);
}

} // namespace
