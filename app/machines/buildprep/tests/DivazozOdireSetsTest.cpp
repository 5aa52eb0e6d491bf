// The Divazoz Odire parameter-set files: what a reset record writes and reads back, the
// rules of the skin, platform and scanning keys, what makes a file refused, and the names.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>

#include "common/files/MFileName.h"
#include "machines/buildprep/preparation/DivazozOdireSets.h"
#include "platform/tests/TempFolder.h"
#include "platform/win/CodePage.h"
#include "platform/win/files/Profile.h"

namespace {

class DivazozOdireSets : public ::testing::Test {
protected:
    std::wstring Folder() const { return hvn::win::Utf8ToWide(temp.Path()) + L"/"; }
    // Tests that name no set share the file "set" in their own temporary folder.
    MFileName File(const std::wstring& name = L"set") const { return DivazozOdireSetFile(Folder(), name); }
    // Paths of the file name come with Windows separators.
    static std::wstring Slashed(std::wstring path)
    {
        std::replace(path.begin(), path.end(), L'\\', L'/');
        return path;
    }
    // The file is read in binary mode so that the carriage returns survive and the tests can look
    // for "\r\n". A file that can't be opened gives an empty string, which makes the searches
    // fail.
    std::string Contents(const MFileName& file) const
    {
        std::ifstream in(hvn::win::WideToUtf8(Slashed(file.GET())), std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }
    static MCLPredefinedParameters Reset()
    {
        MCLPredefinedParameters p;
        ResetCLPredefinedParameters(p);
        return p;
    }

    testsupport::TempFolder temp{"clp-sets-"};
};

TEST_F(DivazozOdireSets, AResetRecordRoundTrips)
{
    MCLPredefinedParameters written = Reset();
    ASSERT_TRUE(WriteCLPredefinedParameters(written, File()));
    const std::string text = Contents(File());
    EXPECT_NE(std::string::npos, text.find("[General]\r\nFileType=DivazozOdirePredefinedParameters\r\n"));
    EXPECT_NE(std::string::npos, text.find("SkinThickness=10000\r\n"));
    EXPECT_NE(std::string::npos, text.find("Smoothing=Off\r\n"));
    EXPECT_NE(std::string::npos, text.find("Angle=0.000000\r\n"));
    MCLPredefinedParameters read = Reset();
    // One field is spoilt before reading. Without this the record would already equal the expected
    // one, and a reader that did nothing would pass.
    read.sliceThickness = 1;
    ASSERT_TRUE(ReadCLPredefinedParameters(read, File()));
    EXPECT_EQ(Reset(), read);
}

// Each case edits a file written from a reset record (a null value removes the key).
TEST_F(DivazozOdireSets, KeysReadByTheirRules)
{
    struct Edit {
        const wchar_t* section;
        const wchar_t* key;
        const wchar_t* value;
    };
    struct Case {
        const char* what;
        // A null function leaves the reset record as it is.
        std::function<void(MCLPredefinedParameters&)> before; // on the written record
        std::vector<Edit> edits;
        bool accepted;
        // Runs for refused files too, unless it is null. In the "newer major" case the slice
        // thickness is 777 although the read returns false, so a refusal doesn't mean that the
        // record was left untouched.
        std::function<void(const MCLPredefinedParameters&)> check;
    } cases[] = {
        {"unlimited skin", [](auto& p) { p.skinMode = 0; }, {}, true,
         [](auto& p) {
             // An unlimited skin is stored as mode 0 with the largest 32-bit integer for its
             // thickness, yet it reads back with thickness 0. Callers have to go by the mode and
             // not by the thickness.
             EXPECT_EQ(0, p.skinMode);
             EXPECT_EQ(0, p.skinThickness);
         }},
        {"no skin", [](auto& p) { p.skinMode = 1; }, {}, true,
         [](auto& p) {
             EXPECT_EQ(1, p.skinMode);
             // The record was written from a reset one, whose thickness is 10000, so the zero
             // comes from the mode.
             EXPECT_EQ(0, p.skinThickness);
         }},
        {"wide platform", nullptr, {{L"Platform", L"Size", L"600_400"}}, true,
         [](auto& p) { EXPECT_EQ(1, p.platformSize); }},
        {"unknown platform", nullptr, {{L"Platform", L"Size", L"400_600"}}, false, nullptr},
        {"newer major", nullptr, {{L"Version", L"Major", L"2"}, {L"SliceParameters", L"SliceThickness", L"777"}}, false,
         [](auto& p) { EXPECT_EQ(777, p.sliceThickness); }},
        {"file type in other case", nullptr, {{L"General", L"FileType", L"divazozodirepredefinedparameters"}}, false,
         nullptr},
        {"missing key", nullptr, {{L"FixParameters", L"GapFillMax", nullptr}}, false, nullptr},
        {"no enabled keys", [](auto& p) { p.quadrantsEnabled = p.islandsEnabled = false; },
         {{L"QuadrantParameters", L"Enabled", nullptr}, {L"IslandParameters", L"Enabled", nullptr}}, true,
         [](auto& p) {
             // Both flags were written as off and their keys then removed, so an absent Enabled
             // key counts as on. That differs from GapFillMax above, whose absence refuses the
             // file.
             EXPECT_TRUE(p.quadrantsEnabled);
             EXPECT_TRUE(p.islandsEnabled);
         }},
        {"enabled in capitals", nullptr, {{L"QuadrantParameters", L"Enabled", L"TRUE"}}, true,
         [](auto& p) {
             // The value is compared with case, so "TRUE" reads as off without refusing the file.
             // The islands flag wasn't edited and stays on.
             EXPECT_FALSE(p.quadrantsEnabled);
             EXPECT_TRUE(p.islandsEnabled);
         }},
        {"numbers as the C library reads them", nullptr,
         {{L"FixParameters", L"GapFillIterations", L"  -12abc"}, {L"IslandParameters", L"Angle", L"12.5deg"},
          {L"FixParameters", L"Smoothing", L"Heavy"}},
         true,
         [](auto& p) {
             // Parsing stops at the first character that doesn't belong to the number: "-12abc"
             // gives -12, and "12.5deg" gives 12.5 below. Trailing text is no reason to refuse the
             // file.
             EXPECT_EQ(-12, p.gapFillIterations);
             EXPECT_FLOAT_EQ(12.5f, p.islandAngle);
             EXPECT_EQ(2, p.smoothing);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case gets a file named after its description, so the edits of one case can't reach
        // the next.
        const MFileName file = File(hvn::win::Utf8ToWide(c.what));
        MCLPredefinedParameters written = Reset();
        if (c.before)
            c.before(written);
        ASSERT_TRUE(WriteCLPredefinedParameters(written, file));
        for (const Edit& e : c.edits)
            ASSERT_TRUE(::WritePrivateProfileStringW(e.section, e.key, e.value, file.GET()));
        // The record starts from reset values, so a check on a key that wasn't edited, such as the
        // islands flag, expects the reset value.
        MCLPredefinedParameters read = Reset();
        EXPECT_EQ(c.accepted, ReadCLPredefinedParameters(read, file));
        if (c.check)
            c.check(read);
    }
}

TEST_F(DivazozOdireSets, SkinAndPlatformAreWrittenInTheirOwnForms)
{
    MCLPredefinedParameters unlimited = Reset();
    unlimited.skinMode = 0;
    ASSERT_TRUE(WriteCLPredefinedParameters(unlimited, File(L"unlimited")));
    // Writing changes the caller's record as well: with mode 0 the thickness becomes the largest
    // 32-bit integer. This is why the writer can't be handed a constant record.
    EXPECT_EQ(2147483647, unlimited.skinThickness);
    EXPECT_NE(std::string::npos, Contents(File(L"unlimited")).find("SkinThickness=2147483647\r\n"));

    // 600_400 is accepted on reading and gives the same platform number that is written as
    // 400_400. A read followed by a write therefore changes the text in the file.
    ASSERT_TRUE(::WritePrivateProfileStringW(L"Platform", L"Size", L"600_400", File(L"unlimited").GET()));
    MCLPredefinedParameters wide = Reset();
    ASSERT_TRUE(ReadCLPredefinedParameters(wide, File(L"unlimited")));
    ASSERT_TRUE(WriteCLPredefinedParameters(wide, File(L"unlimited")));
    EXPECT_NE(std::string::npos, Contents(File(L"unlimited")).find("Size=400_400\r\n"));
}

TEST_F(DivazozOdireSets, NamesAndTheFolder)
{
    // A slash can't be part of a file name, so it is replaced by a space and "a/b" becomes "a
    // b.clp".
    EXPECT_EQ(Folder() + L"a b.clp", Slashed(File(L"a/b").GET()));
    for (const char* name : {"kept.clp", "CAPITALS.CLP", "other.txt", "noextension"})
        std::ofstream(temp.File(name)) << "x";
    std::vector<std::wstring> names = ListDivazozOdireSets(Folder());
    // Names are listed without their extension, and the extension is matched with case, so
    // CAPITALS.CLP is left out along with the other two.
    EXPECT_EQ(std::vector<std::wstring>{L"kept"}, names);
    // A folder that is not there lists nothing, and a set read from it is refused.
    EXPECT_TRUE(ListDivazozOdireSets(Folder() + L"missing/").empty());
    MCLPredefinedParameters p = Reset();
    EXPECT_FALSE(ReadCLPredefinedParameters(p, DivazozOdireSetFile(Folder() + L"missing/", L"set")));
    // Here the refusal leaves the record as it was, since there was no file to take values from.
    EXPECT_EQ(Reset(), p);

    const std::wstring folder = GetDivazozOdireParameterFolder();
    const std::wstring tail = L"/Harrowgrove/Corvan/DivazozOdire/";
    // The sizes are unsigned, so a folder shorter than the tail would wrap the subtraction below
    // to a huge offset. Only the tail is compared because what comes before it depends on the
    // machine and the user.
    ASSERT_GT(folder.size(), tail.size());
    EXPECT_EQ(tail, folder.substr(folder.size() - tail.size()));
}

} // namespace
