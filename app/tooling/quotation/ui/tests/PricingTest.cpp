// The pricing dialog and its pages by control id: the two modes, page switches saving the page
// left, the conversions of lengths, the complexity estimate and the derived slide count.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "common/MUserUnit.h"
#include "platform/win/controls/CommCtrl.h"
#include "tooling/quotation/PricoraCalc.h"
#include "tooling/quotation/TextRules.h"
#include "tooling/quotation/ui/pricing/DlgPQPricing.h"
#include "tooling/quotation/ui/pricing/PricingPages.h"
#include "tooling/quotation/ui/pricing/PricingValues.h"
#include "tooling/quotation/ui/tests/QuotationUiTestSupport.h"

namespace {

using namespace quotation::pricing;

// Nine zeros, the state of a count block into which nothing has been entered.
const std::array<uint32_t, 9> kNoCounts{};

TEST(PricingValues, LengthsEstimateAndAngledPins)
{
    // Halves round away from zero on both sides. A plain cast would cut 2.5 to 2, and adding 0.5
    // before it would turn -2.5 into -2.
    EXPECT_EQ(LengthToInternal(2.5, 1.0, 1.0), 3);
    EXPECT_EQ(LengthToInternal(-2.5, 1.0, 1.0), -3);
    EXPECT_EQ(LengthToInternal(1.0, 25.4, 10000.0), 254000);
    // A value beyond the range is held at the largest int32 and a NaN becomes 0. Converting either
    // directly to an integer is undefined in C++.
    EXPECT_EQ(LengthToInternal(1e30, 1.0, 1.0), INT32_MAX);
    EXPECT_EQ(LengthToInternal(std::nan(""), 1.0, 1.0), 0);
    EXPECT_DOUBLE_EQ(LengthFromInternal(254000, 25.4, 10000.0), 1.0);

    // Rounded to the nearest whole number and held at 20 at the top: 19.5 and 35 both give 20,
    // while 7.49 gives 7.
    EXPECT_EQ(ComplexityFromEstimate(19.5), 20u);
    EXPECT_EQ(ComplexityFromEstimate(1.0), 1u);
    EXPECT_EQ(ComplexityFromEstimate(7.49), 7u);
    EXPECT_EQ(ComplexityFromEstimate(35.0), 20u);

    // The result is the sum of the slides less the sum of the five removals. Here that is 3 - 5,
    // which must stop at 0 and not wrap round as an unsigned number. The second case is 6 - 1 = 5.
    const std::array<uint32_t, 9> three{1, 0, 0, 1, 0, 0, 1, 0, 0};
    EXPECT_EQ(AngledPinRemovals(three, 1, 1, 1, 1, 1), 0u);
    const std::array<uint32_t, 9> six{2, 0, 0, 0, 2, 0, 0, 0, 2};
    EXPECT_EQ(AngledPinRemovals(six, 0, 0, 0, 1, 0), 5u);
}

// Opens the pricing dialog in either mode over a real calculation. `hasPart` and `changes` are
// reached through the subject's callbacks, so a test can switch the part on midway and can see
// whether a step has reported a change.
class PricingDialog : public ::testing::Test {
protected:
    PricingDialog() : s("quotation-pricing"), calc(true)
    {
        calc.AddStandardTechnologies();
        calc.SelectTechnology(1);
        subject.calc = &calc;
        subject.hasPart = [this] { return hasPart; };
        subject.changed = [this] { ++changes; };
        host.CreateEx(0, nullptr, L"host", WS_POPUP | WS_VISIBLE, CRect(0, 0, 900, 700), nullptr, 0);
    }
    // The dialog's window goes before the host, which is its parent. A test may have closed the
    // dialog itself, so the pointer and the handle are both checked.
    ~PricingDialog() override
    {
        if (dialog && dialog->GetSafeHwnd())
            dialog->DestroyWindow();
        dialog.reset();
        host.DestroyWindow();
    }
    // The constructor's first argument selects the mode: the pricing subject gives the quotation's
    // dialog, a technology gives the one that edits captions.
    void OpenDocumentMode()
    {
        dialog = std::make_unique<CDlgPQPricing>(&subject, &host);
        ASSERT_TRUE(dialog->Create());
        dialog->ShowWindow(SW_SHOW);
    }
    void OpenTechnologyMode(CPricoraTuningParameters& technology)
    {
        dialog = std::make_unique<CDlgPQPricing>(&technology, &host);
        ASSERT_TRUE(dialog->Create());
        dialog->ShowWindow(SW_SHOW);
    }
    // Switches through the dialog and not by building a page, so that the page being left is saved
    // on the way. The cast confirms that the title id leads to the expected kind of page.
    template <class Page>
    Page& Show(UINT title)
    {
        EXPECT_TRUE(dialog->SelectPage(title));
        auto* page = dynamic_cast<Page*>(dialog->ActivePage());
        EXPECT_NE(page, nullptr);
        EXPECT_NE(page->GetSafeHwnd(), nullptr);
        return *page;
    }
    // A control that does not exist counts as not enabled, and in the next helper as not
    // read-only.
    bool Enabled(CWnd& page, UINT id) { return page.GetDlgItem(int(id)) && page.GetDlgItem(int(id))->IsWindowEnabled(); }
    bool ReadOnly(CWnd& page, UINT id)
    {
        return page.GetDlgItem(int(id)) && (page.GetDlgItem(int(id))->GetStyle() & ES_READONLY) != 0;
    }
    // Setting the text of an edit control notifies its parent, so the page reacts as it does to
    // typing.
    void Type(CWnd& page, UINT id, const wchar_t* text) { page.SetDlgItemText(int(id), text); }
    void Click(CWnd& page, UINT id)
    {
        CWnd* button = page.GetDlgItem(int(id));
        ASSERT_NE(button, nullptr);
        // BM_CLICK goes through the button's own handling: it changes its check state and notifies
        // the page, which setting the state directly would not do.
        button->SendMessage(BM_CLICK, 0, 0);
    }

    quotationuitest::Surroundings s;
    CPricoraCalc calc;
    PricingSubject subject;
    bool hasPart = false;
    int changes = 0;
    CWnd host;
    std::unique_ptr<CDlgPQPricing> dialog;
};

TEST_F(PricingDialog, DocumentModeHasNoButtonsAndSavesOnSwitch)
{
    OpenDocumentMode();
    for (UINT id : {UINT(IDOK), UINT(IDCANCEL), CDlgPQPricing::kHelpCommand})
        EXPECT_EQ(dialog->GetDlgItem(int(id)), nullptr) << id;
    ASSERT_EQ(dialog->Pages().size(), 9u);

    auto& electrodes = Show<CDlgPQPricingPageElectrodes>(36315);
    Type(electrodes, CDlgPQPricingPageElectrodes::kGraphite + 1, L"4");
    Type(electrodes, CDlgPQPricingPageElectrodes::kCopper + 5, L"7");
    // Enter applies the page, which saves nothing, and the dialog stays.
    const int before = changes;
    // Called directly because this mode has no OK button, though the Enter key still leads here.
    // The typed counts must stay in the page, so the stored block is still all zeros.
    dialog->OnOK();
    EXPECT_EQ(changes, before);
    EXPECT_TRUE(dialog->IsWindowVisible());
    CPricoraPage3Parameters stored;
    calc.GetPage3Parameters(stored);
    EXPECT_EQ(stored.graphite, kNoCounts);

    // Leaving the electrodes page is what saves it: the change is reported and the counts are now
    // in the calculation.
    auto& moulding = Show<CDlgPQPricingPageMoldingProcess>(36312);
    EXPECT_GT(changes, before);
    calc.GetPage3Parameters(stored);
    EXPECT_NE(stored.graphite, kNoCounts);
    // The offset from the first button is the value stored, so the fourth button gives class 3.
    Click(moulding, CDlgPQPricingPageMoldingProcess::kGate + 3);
    Type(moulding, CDlgPQPricingPageMoldingProcess::kPins + 2, L"12");
    Show<CDlgPQPricingPageElectrodes>(36315);
    CPricoraPage2Parameters process;
    calc.GetPage2Parameters(process);
    EXPECT_EQ(process.injectionClass, 3u);
    EXPECT_EQ(process.standardEjectorPins, 12u);
    CString text;
    // Going away and coming back must show the same numbers, each in its own field, so one
    // graphite and one copper entry are read again.
    electrodes.GetDlgItemText(int(CDlgPQPricingPageElectrodes::kGraphite + 1), text);
    EXPECT_STREQ(static_cast<LPCWSTR>(text), L"4");
    electrodes.GetDlgItemText(int(CDlgPQPricingPageElectrodes::kCopper + 5), text);
    EXPECT_STREQ(static_cast<LPCWSTR>(text), L"7");
    // Captions are the technology's and read-only.
    const int label = quotation::PageCaptionLabels(3)[0];
    EXPECT_TRUE(ReadOnly(electrodes, kCaptionEdit + UINT(label)));
    electrodes.GetDlgItemText(int(kCaptionEdit + UINT(label)), text);
    EXPECT_EQ(std::wstring(static_cast<LPCWSTR>(text)), calc.CurrentTechnology()->Labels.captions[size_t(label)]);
}

TEST_F(PricingDialog, PartGeometryRibsExtentsAndRange)
{
    // The unit is shared by the whole program. It is set before the dialog opens so that the
    // lengths appear in inches, and it is put back further down so that later tests do not run in
    // inches.
    MUserUnit::GetInstance().SetUnit(MUserUnit::UNIT_INCH);
    OpenDocumentMode();
    using Page = CDlgPQPricingPagePartGeometry;
    auto& page = Show<Page>(36310);
    EXPECT_FALSE(Enabled(page, Page::kRibHeight));
    EXPECT_FALSE(Enabled(page, Page::kRibWidth));
    EXPECT_FALSE(Enabled(page, Page::kEstimate));
    EXPECT_FALSE(ReadOnly(page, Page::kDimension));
    // Height and width mean something only when there are ribs, so the two fields follow the
    // choice: on with the third button, off again with the first.
    Click(page, Page::kRibs + 2);
    EXPECT_TRUE(Enabled(page, Page::kRibHeight));
    EXPECT_TRUE(Enabled(page, Page::kRibWidth));
    Click(page, Page::kRibs);
    EXPECT_FALSE(Enabled(page, Page::kRibHeight));

    Type(page, Page::kDimension, L"1.0");
    // The focus never really moves in the test, so the message for leaving the field is sent by
    // hand. It is what makes the page convert the text.
    page.SendMessage(WM_COMMAND, MAKEWPARAM(Page::kDimension, EN_KILLFOCUS),
                     reinterpret_cast<LPARAM>(page.GetDlgItem(int(Page::kDimension))->GetSafeHwnd()));
    EXPECT_DOUBLE_EQ(page.dimensions[0], 1.0);
    CPricoraPage0Parameters block;
    calc.GetPage0Parameters(block);
    // 1 inch x 25.4 x 10000 = 254000 internal units.
    EXPECT_EQ(block.deltaX, 254000);

    // One above the upper limit of 20. The page is then refused as a whole: the valid 3 typed next
    // to it is not stored either, and the user gets one message.
    Type(page, Page::kComplexity, L"21");
    Type(page, Page::kDimension + 1, L"3");
    Show<CDlgPQPricingPageConstruction>(36311);
    ASSERT_EQ(s.prompts.messages.size(), 1u);
    EXPECT_EQ(s.prompts.messages[0], quotation::ResourceText(43257));
    calc.GetPage0Parameters(block);
    EXPECT_EQ(block.deltaY, 0);
    EXPECT_EQ(block.geometricComplexity, 0u);
    MUserUnit::GetInstance().SetUnit(MUserUnit::UNIT_MM);

    // With a part the extents are the part's; the estimate runs when the program has one.
    hasPart = true;
    subject.estimate = [] { return 19.5; };
    // Shown again because the page asks for the part when it loads. The extents turn read-only and
    // the estimate button comes on.
    auto& again = Show<Page>(36310);
    EXPECT_TRUE(ReadOnly(again, Page::kDimension));
    EXPECT_TRUE(Enabled(again, Page::kEstimate));
    // Starts from 0 so that the 20 can come from nothing but the estimate, 19.5 rounded up.
    Type(again, Page::kComplexity, L"0");
    Click(again, Page::kEstimate);
    EXPECT_EQ(again.complexity, 20u);
    // A mesh without area gives no estimate: the page keeps its value.
    subject.estimate = [] { return std::optional<double>(); };
    Type(again, Page::kComplexity, L"7");
    Click(again, Page::kEstimate);
    EXPECT_EQ(again.complexity, 7u);
}

TEST_F(PricingDialog, ConstructionDerivedPinsMaterialAndTechnology)
{
    OpenDocumentMode();
    using Page = CDlgPQPricingPageConstruction;
    auto& page = Show<Page>(36311);
    // The three size pictures of the language library, shared with the electrodes page; the
    // page draws them where their placeholders stand, which would otherwise paint over them.
    EXPECT_EQ(page.Pictures().LoadedCount(), 3);
    for (UINT id = Page::kPictures; id < Page::kPictures + 3; ++id)
        EXPECT_FALSE(::IsWindowVisible(::GetDlgItem(page.GetSafeHwnd(), int(id)))) << id;
    // Kept to show at the end that working on this page leaves the chosen technology as it was.
    const int32_t technology = calc.part.technologyIndex;
    // A new quotation's pressure is not entered: the classes and the wall thickness count.
    ASSERT_NE(IsDlgButtonChecked(page.GetSafeHwnd(), int(Page::kPressureGiven)), UINT(BST_CHECKED));
    EXPECT_FALSE(Enabled(page, Page::kPressure));
    EXPECT_TRUE(Enabled(page, Page::kWallThickness));
    EXPECT_TRUE(Enabled(page, Page::kStrength + 2));
    // The two ways of giving the pressure exclude each other: a pressure typed in switches off the
    // wall thickness and the flow fields, and removing the tick brings them back.
    Click(page, Page::kPressureGiven);
    EXPECT_TRUE(Enabled(page, Page::kPressure));
    EXPECT_FALSE(Enabled(page, Page::kWallThickness));
    EXPECT_FALSE(Enabled(page, Page::kFlow));
    CPricoraPage1Parameters given;
    // The tick is already in the calculation although the page has not been left.
    calc.GetPage1Parameters(given);
    EXPECT_EQ(given.injectionPressureGiven, 1u);
    Click(page, Page::kPressureGiven);
    EXPECT_TRUE(Enabled(page, Page::kFlow));

    // Slides add up to 3 and the removals to 2 + 3 = 5, so the derived count stops at 0. After the
    // next entries the slides are 1 + 1 + 4 = 6 and the removals 0 + 1, which leaves 5.
    Type(page, Page::kSlides, L"1");
    Type(page, Page::kSlides + 4, L"1");
    Type(page, Page::kSlides + 8, L"1");
    Type(page, Page::kRemovals + 1, L"2");
    Type(page, Page::kRemovals + 4, L"3");
    EXPECT_EQ(page.removals[0], 0u);
    Type(page, Page::kRemovals + 1, L"0");
    Type(page, Page::kRemovals + 4, L"1");
    Type(page, Page::kSlides + 8, L"4");
    EXPECT_EQ(page.removals[0], 5u);

    EXPECT_EQ(Show<CDlgPQPricingPageElectrodes>(36315).Pictures().LoadedCount(), 3);
    CPricoraPage1Parameters block;
    calc.GetPage1Parameters(block);
    // The derived count is stored along with the slides it came from when the page is left.
    EXPECT_EQ(block.angledPinRemovals, 5u);
    EXPECT_EQ(block.slides[8], 4u);
    EXPECT_EQ(calc.part.technologyIndex, technology);
    // The spare caption travels empty.
    EXPECT_TRUE(block.captions[11].empty());
}

TEST_F(PricingDialog, EmptyMaterialListSavesMinusOne)
{
    // With no materials there is nothing to select, and the page has to store -1 for that and not
    // 0, which would be the index of a first material.
    calc.CurrentTechnology()->Materials.clear();
    OpenDocumentMode();
    auto& page = Show<CDlgPQPricingPageConstruction>(36311);
    page.SaveToData();
    EXPECT_EQ(page.material, -1);
}

TEST_F(PricingDialog, TechnologyModeEditsOnlyCaptions)
{
    // A copy is edited here, so the last check can compare it with the technology the calculation
    // still holds.
    CPricoraTuningParameters technology = *calc.CurrentTechnology();
    OpenTechnologyMode(technology);
    EXPECT_NE(dialog->GetDlgItem(IDOK), nullptr);
    EXPECT_NE(dialog->GetDlgItem(IDCANCEL), nullptr);
    EXPECT_NE(dialog->GetDlgItem(int(CDlgPQPricing::kHelpCommand)), nullptr);
    auto& geometry = Show<CDlgPQPricingPagePartGeometry>(36310);
    for (UINT id : {CDlgPQPricingPagePartGeometry::kDimension, CDlgPQPricingPagePartGeometry::kRibs,
                    CDlgPQPricingPagePartGeometry::kComplexity, CDlgPQPricingPagePartGeometry::kEstimate})
        EXPECT_FALSE(Enabled(geometry, id)) << id;
    EXPECT_FALSE(ReadOnly(geometry, kCaptionEdit + 0));
    geometry.SetDlgItemText(int(kCaptionEdit + 0), L"Length");
    // The help context follows the active page: it is 136 here and 137 after the switch.
    EXPECT_EQ(dialog->HelpContext(), 136u);
    auto& construction = Show<CDlgPQPricingPageConstruction>(36311);
    // The caption arrives in the technology when its page is left, the same rule as for values in
    // a quotation.
    EXPECT_EQ(technology.Labels.captions[0], L"Length");
    EXPECT_EQ(dialog->HelpContext(), 137u);
    for (UINT id : {CDlgPQPricingPageConstruction::kMaterial, CDlgPQPricingPageConstruction::kSlides,
                    CDlgPQPricingPageConstruction::kPressureGiven})
        EXPECT_FALSE(Enabled(construction, id)) << id;
    EXPECT_FALSE(ReadOnly(construction, kCaptionEdit + 19));
    // The document's calculation is not touched in this mode.
    EXPECT_NE(calc.CurrentTechnology()->Labels.captions[0], L"Length");
}

TEST_F(PricingDialog, RequirementsChooseLevelsInAQuotationAndEditTheirTextsForATechnology)
{
    using Requirements = CDlgPQPricingPageRequirements;
    // The first and the last caption of this page. Checking both ends shows that the whole range
    // was set up.
    const UINT firstText = kCaptionEdit + 74, lastText = kCaptionEdit + 90;
    {
        SCOPED_TRACE("quotation");
        OpenDocumentMode();
        auto& page = Show<Requirements>(36313);
        EXPECT_TRUE(ReadOnly(page, firstText));
        EXPECT_TRUE(ReadOnly(page, lastText));
        EXPECT_TRUE(Enabled(page, Requirements::kUpperSurface + 4));
        EXPECT_TRUE(Enabled(page, Requirements::kTolerances + 5));
        CString text;
        page.GetDlgItemText(int(lastText), text);
        EXPECT_EQ(std::wstring(static_cast<LPCWSTR>(text)), calc.CurrentTechnology()->Labels.captions[90]);
        // The levels are radio buttons counted from the first of their group, so the offsets 2, 5
        // and 1 are the numbers expected in the stored block.
        Click(page, Requirements::kUpperSurface + 2);
        Click(page, Requirements::kLowerSurface + 5);
        Click(page, Requirements::kTolerances + 1);
        Show<CDlgPQPricingPageElectrodes>(36315);
        CPricoraPage4Parameters stored;
        calc.GetPage4Parameters(stored);
        EXPECT_EQ(stored.surfaceUpper, 2u);
        EXPECT_EQ(stored.surfaceLower, 5u);
        EXPECT_EQ(stored.tolerances, 1u);
        // The second half opens a new dialog in the same member, so this one is closed first while
        // its host window still exists.
        dialog->DestroyWindow();
        dialog.reset();
    }
    {
        SCOPED_TRACE("technology");
        CPricoraTuningParameters technology = *calc.CurrentTechnology();
        // Noted before the edit, since the same caption index is changed in the copy below.
        const std::wstring before = calc.CurrentTechnology()->Labels.captions[80];
        OpenTechnologyMode(technology);
        auto& page = Show<Requirements>(36313);
        EXPECT_FALSE(ReadOnly(page, firstText));
        EXPECT_FALSE(Enabled(page, Requirements::kUpperSurface));
        EXPECT_FALSE(Enabled(page, Requirements::kTolerances + 5));
        page.SetDlgItemText(int(kCaptionEdit + 80), L"Mirror finish");
        Show<CDlgPQPricingPageElectrodes>(36315);
        EXPECT_EQ(technology.Labels.captions[80], L"Mirror finish");
        EXPECT_EQ(calc.CurrentTechnology()->Labels.captions[80], before) << "no quotation changes";
    }
}

TEST_F(PricingDialog, ARequirementsPageWithoutAWindowStoresWhatItLoaded)
{
    CPricoraPage4Parameters block;
    calc.GetPage4Parameters(block);
    block.surfaceUpper = 3;
    block.tolerances = 4;
    calc.SetPage4Parameters(block);
    CDlgPQPricingPageRequirements page(&subject);
    // There is no window to fill, so the call reports false, but the page has taken the values
    // over all the same.
    EXPECT_FALSE(page.LoadFromData());
    EXPECT_EQ(page.upperSurface, 3);
    EXPECT_EQ(page.tolerances, 4);
    // Changed behind the page's back. A 3 after saving can then come only from what the page
    // loaded, and the missing controls must not be read as 0.
    block.surfaceUpper = 0;
    calc.SetPage4Parameters(block);
    EXPECT_TRUE(page.SaveToData());
    calc.GetPage4Parameters(block);
    EXPECT_EQ(block.surfaceUpper, 3u);
    EXPECT_EQ(block.tolerances, 4u);
}

} // namespace
