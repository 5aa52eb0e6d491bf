// The quotation's report tags: the vocabulary's values and formats, the order of the
// lookup steps (vocabulary, custom tuned tags, a given bindings list, the report's own
// tags) and the parser the quotation module's reports get at start-up.
#include <gtest/gtest.h>

#include <regex>
#include <string>

#include "common/MUserUnit.h"
#include "document/CorvanDoc.h"
#include "document/tooling/ToolingFiles.h"
#include "platform/tests/TempFolder.h"
#include "reports/chain/LoopParserFactory.h"
#include "reports/office/ReportCommands.h"
#include "tooling/quotation/NumberText.h"
#include "tooling/quotation/PricoraCalc.h"
#include "tooling/quotation/TextRules.h"
#include "tooling/quotation/exchange/QuotationTagVocabulary.h"
#include "tooling/quotation/reports/DocGenTooling.h"
#include "tooling/quotation/reports/QuotationReportsSetup.h"

namespace {

using quotation::MDocGenTooling;

// The document side the parser reads: its quotation data, or none.
class QuotationDocument : public ICorvanDoc {
public:
    bool ReadToolingExchangeFile(MFile&, const CString&) override { return false; }
    // Both quotation methods follow the one flag, so a test can take the quotation away in mid-run
    // and the parser sees it at the next lookup.
    bool HasQuotationData() override { return withQuotation; }
    MPricoraData* GetQuotationData() override { return withQuotation ? &data : nullptr; }
    // The last part of this path is what the "FileName" tag is expected to show.
    CString GetPathName() override { return CString(L"/tmp/quoted.cor"); }
    MToolingGlobal* GetToolingGlobal() override { return nullptr; }
    MToolingDraft* GetToolingDraft() override { return nullptr; }
    bool FormatQuotationPrice(CString&, int) override { return false; }

    bool withQuotation = true;
    MPricoraData data;
};

class QuotationTags : public ::testing::Test {
protected:
    // The folder is declared before the environment, so its path exists when the registry is
    // pointed at it.
    QuotationTags() : m_registry("CORVAN_REGISTRY_DIR", m_folder.Path()) {}
    // The unit belongs to a single shared instance; without this reset a test that switches to
    // inches would change the results of the next one.
    ~QuotationTags() override { MUserUnit::GetInstance().SetUnit(MUserUnit::UNIT_MM); }

    CPricoraCalc& Calc() { return document.data.Calculation(); }
    std::wstring Text(const std::wstring& tag, const reports::MExcelTagAddressList* bindings = nullptr)
    {
        // Starts from a leftover text, so an unknown tag passes only when ParseTag really clears
        // the output.
        std::wstring text = L"stale";
        resolved = parser.ParseTag(text, tag, bindings);
        return text;
    }

    testsupport::TempFolder m_folder{"quotation-tags-"};
    testsupport::ScopedEnvironment m_registry;
    QuotationDocument document;
    // Lives inside the fixture and was not made with new, so DestroyChain, which deletes the
    // object, must not be called on it. It follows the document whose pointer it keeps.
    MDocGenTooling parser{nullptr, &document, nullptr};
    bool resolved = false;
};

TEST_F(QuotationTags, VocabularyValuesAndFormats)
{
    CPricoraCalc& calc = Calc();
    ASSERT_NE(calc.CurrentTechnology(), nullptr);
    calc.part.deltaX = 12345000; // 1234.5 mm
    calc.part.projectName = L"Housing";
    document.data.projectedSurface = 1234.567;
    // This value and the parting plane's 4 below are both expected to read "--" rather than a
    // number or a label.
    calc.part.dataQuality = 7;
    calc.cavity.partingPlane = 4;
    calc.cavity.surfaceUpper = 5;
    // Slides are counted over the whole table: 2 and 5 make the 7 of "PESlides", while the
    // narrower tags give 2 or 5.
    calc.cavity.slides[1][0] = 2; // normal, small
    calc.cavity.slides[2][2] = 5; // complex, large
    // The 3 graphite and 4 copper electrodes add up to 7 under "PEElectrodes", and also under
    // "PESmallElectrodes", as both entries are small.
    calc.cavity.graphite[0][2] = 3; // simple, small
    calc.cavity.copper[0][2] = 4;
    calc.base.injectionClass = 2;
    calc.mouldingProcess->injectionTime = 6.4;
    calc.additionalPercentage = 15;
    // The amount is given as text with decimals, and the expected "1234" shows it being cut off,
    // not rounded up to 1235.
    calc.detailedCosts = {{L"insert", L"1234.99", L"1", L""}};
    const std::wstring upper5 = calc.CurrentTechnology()->Labels.Option(CaptionFamily::SurfaceRequirementsUpper, 5);
    const std::wstring gate2 = calc.CurrentTechnology()->Labels.Option(CaptionFamily::Gate, 2);
    // The expected text repeats the calculation, 15 percent of the cost estimate cut to a whole
    // number, so the test does not depend on the estimate's size.
    const std::wstring percentageCost =
        std::to_wstring(quotation::CalcTruncateToInt(float(double(calc.GetCostEstimate()) * 15 / 100.0)));

    struct Case {
        const wchar_t* tag;
        std::wstring text;
    };
    const Case cases[] = {
        {L"PEDeltaX", L"1234.500"},
        {L"pedeltaxyz", L"1234.500"}, // prefix, any case
        {L"PEProjectNameAndMore", L"Housing"},
        {L"PEProjectedSurface", L"1234.57"},
        {L"peprojectname", L"Housing"},
        {L"PE3DDataQuality", L"--"},
        {L"PEPartingPlane", L"--"},
        {L"PESurfaceRequirementsUpperCavity", upper5},
        {L"PEInjection", gate2},
        {L"PEInjectionTime", L"6.4"},
        {L"PESlides", L"7"},
        {L"PEAllSlides", L"7"},
        {L"PENormalSlides", L"2"},
        {L"PELargeSlides", L"5"},
        {L"PESmallSimpleGraphiteElectrodes", L"3"},
        {L"PESmallElectrodes", L"7"},
        {L"PEElectrodes", L"7"},
        {L"PEDetailedCosts", L"1234"},
        {L"PEAdditionalPercentage", L"15"},
        {L"PEAdditionalPercentageCost", percentageCost},
        {L"PEMoldTechnology", calc.CurrentTechnology()->Name},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Text(c.tag), c.text) << c.tag;
        EXPECT_TRUE(resolved) << c.tag;
    }

    // Exact tags take no further letters, and no other tag takes them either.
    for (const wchar_t* tag : {L"PEMoldTechnologyX", L"PESlidesX", L"PEAllSlidesX", L"NoSuchTag"}) {
        // The empty text matters as much as the false result, because the lookup started from
        // "stale".
        EXPECT_EQ(Text(tag), L"") << tag;
        EXPECT_FALSE(resolved) << tag;
    }

    MUserUnit::GetInstance().SetUnit(MUserUnit::UNIT_INCH);
    // The length itself is unchanged and only its display is converted: 1234.5 / 25.4 gives
    // "48.602".
    EXPECT_EQ(Text(L"PEDeltaX"), quotation::FixedText(1234.5 / 25.4, 3));

    // Truncation toward zero, also below zero.
    calc.detailedCosts = {{L"credit", L"-1234.99", L"1", L""}};
    EXPECT_EQ(Text(L"PEDetailedCosts"), L"-1234");
}

TEST_F(QuotationTags, LookupOrderAcrossCustomTagsBindingsAndTheReportsOwnTags)
{
    // Has the name of a vocabulary tag on purpose, to show which of the two answers.
    MPQCustomTunedTag shadow(L"PEDeltaX", L"");
    MPQCustomTunedTag own(L"Mould.Insert", L"");
    own.TuningParameters.Reproduction1 = 60.0f;
    own.TuningParameters.Reproduction2 = 45.0f;
    document.data.customTags.Insert(shadow);
    document.data.customTags.Insert(own);
    Calc().part.deltaX = 10000;
    // Computed with the same two reproduction values the tag carries, so a parser that took others
    // would give a different figure.
    const std::wstring estimate = quotation::FixedText(Calc().GetCustomTagEstimate(own.TuningParameters, 60.0f, 45.0f), 1);

    reports::MExcelTagAddressList bindings;
    // Bound in lower case while the custom tag has capitals, so the lookups below test the order
    // and the case rule together.
    bindings.Insert(reports::MExcelTagAddressBinding(L"mould.insert", 1, L"B2", L"from the workbook"));
    bindings.Insert(reports::MExcelTagAddressBinding(L"OnlyBound", 1, L"B3", L"bound value"));

    // A length of 10000 is 1 mm in internal units, which the vocabulary shows with three decimals.
    EXPECT_EQ(Text(L"PEDeltaX"), L"1.000"); // the vocabulary wins over a custom tag
    EXPECT_EQ(Text(L"Mould.Insert"), estimate);
    EXPECT_EQ(Text(L"MOULD.INSERT", &bindings), estimate); // custom tags come before the bindings
    EXPECT_EQ(Text(L"OnlyBound", &bindings), L"bound value");
    // The same tag without the list: the quotation is not linked yet, so no source knows it.
    EXPECT_EQ(Text(L"OnlyBound"), L"");
    EXPECT_FALSE(resolved);
    // The linked workbook's own bindings answer when no list is given, and only then.
    document.data.excelLinked = true;
    document.data.tagBindings.Insert(reports::MExcelTagAddressBinding(L"OnlyBound", 1, L"C1", L"linked value"));
    EXPECT_EQ(Text(L"onlybound"), L"linked value");
    // With a list given, the linked workbook's "linked value" for the same tag must not show
    // through.
    EXPECT_EQ(Text(L"OnlyBound", &bindings), L"bound value");
    EXPECT_EQ(Text(L"FileName"), L"quoted.cor");

    // Without quotation data only the bindings and the report's own tags answer.
    document.withQuotation = false;
    // The date changes from day to day, so the test asks only for a digit somewhere in it.
    EXPECT_TRUE(std::regex_match(Text(L"CurrentDate"), std::wregex(LR"(.*\d.*)")));
    EXPECT_TRUE(resolved);
    // Answered as "1.000" above; with the quotation gone even a vocabulary tag is unknown.
    EXPECT_EQ(Text(L"PEDeltaX"), L"");
    EXPECT_FALSE(resolved);
    EXPECT_EQ(Text(L"OnlyBound", &bindings), L"bound value");
}

TEST_F(QuotationTags, TheQuotationModulesReportsGetTheQuotationParser)
{
    Calc().part.productName = L"Lid";
    // The hooks are global, so they are emptied first and the parser found below can only come
    // from the installation.
    reports::GetModuleReportParsers() = {};
    quotation::InstallQuotationReports();
    ASSERT_TRUE(reports::GetModuleReportParsers().tooling);
    // The parser takes the loop chain over as its next link and stands in front of it.
    reports::IDocGenPlainParser* chain = reports::GetModuleReportParsers().tooling(
        reports::BuildLoopParserChain(0), nullptr, &document);
    // Starts as true, so the check below proves that FindTag sets it to false.
    bool picture = true;
    std::wstring value;
    reports::MSViewParams parameters;
    EXPECT_TRUE(chain->FindTag(L"PEProductName", picture));
    EXPECT_FALSE(picture);
    EXPECT_TRUE(chain->GetTagValue(L"PEProductName", value, parameters));
    EXPECT_EQ(value, L"Lid");
    // Not a quotation tag, so this shows the report's own tags still answering behind the new
    // parser.
    EXPECT_TRUE(chain->FindTag(L"CurrentDate", picture));
    EXPECT_FALSE(chain->FindTag(L"PEMoldTechnologyX", picture));
    // Releases the parser the hook created with new; the hooks are reset after it so that later
    // tests start without them.
    chain->DestroyChain();
    reports::GetModuleReportParsers() = {};
}

} // namespace
