// The product definition file: reading, the product lookup, writing, the titles and the
// front end each product runs.
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "platform/win/CodePage.h"
#include "platform/tests/TempFolder.h"
#include "shell/services/SimplifiedFrontEnd.h"
#include "shell/startup/MProductDefinition.h"

namespace {

// Each test gets a folder and an empty definition of its own. The file is written only when Load
// is called.
struct ProductFile : ::testing::Test {
    void SetUp() override
    {
        ASSERT_TRUE(m_temp.IsValid());
        folder = m_temp.Path();
        file = folder + "/Corvan.mpd";
    }
    bool Load(const std::string& body)
    {
        // The stream is a temporary that closes at the end of the statement, so the file is
        // complete before it is read. Opening it again replaces the previous body.
        std::ofstream(file) << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<ProductDefinition>" << body
                            << "</ProductDefinition>\n";
        // Without this, values from an earlier call in the same test could remain where the new
        // body has no element for them.
        definition.Clear();
        return definition.Load(hvn::win::Utf8ToWide(file));
    }
    testsupport::TempFolder m_temp{"corvan-mpd-"};
    std::string folder, file;
    MProductDefinition definition;
};

const char* kGood = "<ProductLine>Corvan</ProductLine><Product>Corvan Light</Product><Title>Corvan %v</Title>"
                    "<Language>English</Language><BuildVersion><Major>21</Major><Minor>1</Minor><Fixed>2</Fixed>"
                    "<Build>345</Build></BuildVersion><DistrVersion><Major>21</Major><Minor>1</Minor><Fixed>2</Fixed>"
                    "</DistrVersion>";

TEST_F(ProductFile, ReadsLooksUpAndWritesBack)
{
    ASSERT_TRUE(Load(kGood));
    EXPECT_EQ(definition.GetProductLineCode(), MProductDefinition::CorvanProductLine);
    EXPECT_TRUE(definition.IsProduct(2));
    EXPECT_EQ(definition.GetProductName(), L"Corvan Light");
    std::wstring language;
    EXPECT_EQ(definition.GetLanguageName(language), 1);
    EXPECT_EQ(language, L"English");
    // The parts are stored as major, minor, fixed and build, so the build number is at index 3.
    EXPECT_EQ(definition.GetBuildVersion()[3], 345);
    // Minor and fixed are joined without a point: 21, 1, 2 gives "21.12". The title keeps the
    // space before its placeholder and gets another with the version, hence the two spaces below.
    EXPECT_EQ(definition.GetVersionText(), L"21.12");
    EXPECT_EQ(definition.GetTitleWithVersion(), L"Corvan  21.12");

    const std::string copy = folder + "/copy.mpd";
    ASSERT_TRUE(definition.Write(hvn::win::Utf8ToWide(copy)));
    // Well-formed for an outside parser, elements in their order.
    EXPECT_EQ(std::system(("xmllint --noout '" + copy + "' 2>/dev/null").c_str()), 0);
    std::ifstream in(copy);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    size_t at = 0;
    // Each search starts where the last tag was found, so the tags must appear in this order. The
    // final "<Fixed>2<" is therefore the one inside DistrVersion, not the one of the build
    // version.
    for (const char* tag : {"<ProductDefinition", "<ProductLine>Corvan<", "<Product>Corvan Light<", "<Title>Corvan %v<",
                            "<Language>English<", "<BuildVersion>", "<Build>345<", "<DistrVersion>", "<Fixed>2<"}) {
        const size_t found = text.find(tag, at);
        ASSERT_NE(found, std::string::npos) << tag;
        at = found;
    }
    // Reads the copy into a fresh object, so nothing from the first load can hide an element that
    // was not written.
    MProductDefinition again;
    ASSERT_TRUE(again.Load(hvn::win::Utf8ToWide(copy)));
    EXPECT_EQ(again.GetTitleWithVersion(), definition.GetTitleWithVersion());
}

TEST_F(ProductFile, RefusedFiles)
{
    // Not in the table, damaged, missing.
    EXPECT_FALSE(Load("<ProductLine>Corvan</ProductLine><Product>Other</Product>"));
    EXPECT_EQ(definition.GetProductLineCode(), 0);
    // The closing tag of Product lacks its ">", so it runs into the root's closing tag and the
    // markup is broken.
    EXPECT_FALSE(Load("<ProductLine>Corvan</ProductLine><Product>Corvan</Product"));
    // Needed here because the next line calls the definition's own Load and not the fixture's,
    // which clears first.
    definition.Clear();
    EXPECT_FALSE(definition.Load(hvn::win::Utf8ToWide(folder + "/none.mpd")));
    // An unknown or wrong-case language loads with code 0; numbers that are no numbers are
    // refused, the rest stays.
    ASSERT_TRUE(Load("<ProductLine>Corvan</ProductLine><Product>Corvan</Product><Language>Klingon</Language>"
                     "<DistrVersion><Major>x</Major><Minor>99999999999</Minor></DistrVersion>"));
    EXPECT_EQ(definition.GetLanguageCode(), 0);
    // Neither number is usable: "x" has no digits and 99999999999 does not fit into 32 bits. With
    // nothing accepted, the version text is empty, not "0.0".
    EXPECT_EQ(definition.GetVersionText(), L"");
    ASSERT_TRUE(Load("<ProductLine>Corvan</ProductLine><Product>Corvan</Product><Language>english</Language>"));
    // Names are matched with their case: "English" has code 1, "english" has none, yet the file
    // still loads.
    EXPECT_EQ(definition.GetLanguageCode(), 0);
}

TEST(ProductTitles, TheShippedFile)
{
    MProductDefinition shipped;
    // The path is joined to the macro by the compiler, so the macro has to be a string literal.
    ASSERT_TRUE(shipped.Load(hvn::win::Utf8ToWide(CORVAN_TEST_DATA "/../../../../resources/Corvan.mpd")));
    EXPECT_EQ(shipped.GetProductLineCode(), MProductDefinition::CorvanProductLine);
    EXPECT_EQ(shipped.GetLanguageCode(), 1);
    EXPECT_EQ(shipped.GetTitleWithVersion(), L"Corvan  1.0");
}

TEST(ProductTitles, PlaceholderPositions)
{
    struct Case {
        std::wstring title;
        int32_t major, minor, fixed;
        std::wstring plain, withVersion;
    };
    // GetTitle removes the placeholder but keeps the spaces around it. With the version, the
    // number goes where the placeholder was, or to the end when there is none. A fixed part of 0
    // is left out (10, 2, 0 gives "10.2"), and a version of all zeros leaves just the separating
    // space.
    const Case cases[] = {
        {L"Corvan %v", 10, 2, 0, L"Corvan ", L"Corvan  10.2"},
        {L"Corvan", 10, 2, 0, L"Corvan", L"Corvan 10.2"},
        {L"Corvan", 0, 0, 0, L"Corvan", L"Corvan "},
        {L"Corvan %v Pro", 21, 1, 2, L"Corvan  Pro", L"Corvan  21.12  Pro"},
        {L"%v Corvan", 3, 0, 0, L" Corvan", L"3.0  Corvan"},
        {L"%v", 1, 5, 0, L"", L" 1.5"},
    };
    for (const Case& c : cases) {
        MProductDefinition d;
        d.SetTitle(c.title);
        d.SetDistributionVersion(c.major, c.minor, c.fixed);
        EXPECT_EQ(d.GetTitle(), c.plain) << std::string(c.title.begin(), c.title.end());
        EXPECT_EQ(d.GetTitleWithVersion(), c.withVersion) << std::string(c.title.begin(), c.title.end());
    }
}

} // namespace

// Which front end each product runs, and the facts the shell hands it: the default platform
// name from the edition's own registry value.
TEST_F(ProductFile, ProductsChooseTheirFrontEndAndPlatformName)
{
    using Corvan::Editions::Edition;
    struct Case {
        const char* line;
        const char* product;
        Edition edition;
        bool jewellery;
        const wchar_t* value;
        std::wstring stored;
        std::wstring platform;
    };
    // Under DefaultPlatforms.MiniCorvan the stored text is a list, and the name is its first entry
    // up to the colon: "Mini 200:3;Other:1;" gives "Mini 200". The Meridex value is taken whole,
    // so its colon stays.
    const Case cases[] = {
        {"Corvan", "Corvan", Edition::Other, false, L"DefaultPlatforms.MiniCorvan", L"", L""},
        {"Corvan", "Corvan Light", Edition::Light, false, L"DefaultPlatforms.MiniCorvan", L"Mini 200:3;Other:1;",
         L"Mini 200"},
        {"Corvan", "Corvan Meridex", Edition::Meridex, false, L"DefaultMeridexPlatform", L"Meridex:One", L"Meridex:One"},
        {"Corvan", "Corvan Kyvern", Edition::Kyvern, false, L"DefaultKyvernPlatform", L"K 300", L"K 300"},
        {"Corvan Jewelry", "Corvan Jewelry", Edition::Other, true, L"DefaultPlatforms.MiniCorvan", L"Ring", L"Ring"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.product);
        ASSERT_TRUE(Load(std::string("<ProductLine>") + c.line + "</ProductLine><Product>" + c.product
                         + "</Product><Title>T</Title><Language>English</Language>"));
        EXPECT_TRUE(definition.IsProgramProductLine());
        std::wstring asked;
        // The function passed in takes the place of the registry: it notes which value was asked
        // for and returns false when nothing is stored, which must leave the platform name empty.
        const Corvan::Editions::EditionFacts facts
            = Corvan::ReadEditionFacts(definition, [&](const wchar_t* value, std::wstring& text) {
                  asked = value;
                  text = c.stored;
                  return !c.stored.empty();
              });
        EXPECT_EQ(facts.edition, c.edition);
        EXPECT_EQ(facts.jewelleryLine, c.jewellery);
        // The jewellery line gets the simplified front end although its edition is Other, so the
        // edition alone does not decide.
        EXPECT_EQ(Corvan::Editions::IsSimplifiedFrontEnd(facts), c.edition != Edition::Other || c.jewellery);
        EXPECT_EQ(asked, c.value);
        EXPECT_EQ(facts.defaultPlatformName, c.platform);
        EXPECT_FALSE(facts.newDocumentPhase);
    }
    // The maker's development kit is a known product, but not one this program runs.
    ASSERT_TRUE(Load("<ProductLine>HvnSDK</ProductLine><Product>HvnSDK</Product><Title>T</Title>"));
    EXPECT_FALSE(definition.IsProgramProductLine());
}
