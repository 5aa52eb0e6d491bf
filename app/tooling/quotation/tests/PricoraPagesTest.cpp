// The pricing pages' value blocks: values and captions between the pages and the
// calculation.
#include <string>

#include <gtest/gtest.h>

#include "WorkedQuotation.h"
#include "tooling/quotation/PricoraCalc.h"

namespace {

// Every label its own text, so a caption read from the wrong label shows.
void NumberTheLabels(CPricoraTuningParameters& t)
{
    for (size_t i = 0; i < t.Labels.captions.size(); ++i)
        t.Labels.captions[i] = L"label " + std::to_wstring(i);
}

// One block for each page, so that a test can take a whole round trip, all pages read and then all
// written back, in two calls.
struct PageBlocks {
    CPricoraPage0Parameters p0;
    CPricoraPage1Parameters p1;
    CPricoraPage2Parameters p2;
    CPricoraPage3Parameters p3;
    CPricoraPage4Parameters p4;
    void GetAll(const CPricoraCalc& calc)
    {
        calc.GetPage0Parameters(p0);
        calc.GetPage1Parameters(p1);
        calc.GetPage2Parameters(p2);
        calc.GetPage3Parameters(p3);
        calc.GetPage4Parameters(p4);
    }
    void SetAll(CPricoraCalc& calc) const
    {
        calc.SetPage0Parameters(p0);
        calc.SetPage1Parameters(p1);
        calc.SetPage2Parameters(p2);
        calc.SetPage3Parameters(p3);
        calc.SetPage4Parameters(p4);
    }
};

} // namespace

TEST(PricingPages, AnUnchangedBlockChangesNothing)
{
    CPricoraCalc calc(true);
    calc.AddStandardTechnologies();
    calc.SelectTechnology(2);
    NumberTheLabels(*calc.CurrentTechnology());
    quotationtest::SetUpWorkedCavity(calc.part, calc.cavity);
    // Set to true because a new part counts as not drafted, and page 0 carries this flag inverted
    // as draftToApply; the default would not show a flag lost on the way.
    calc.part.partAlreadyDrafted = true;
    calc.base.injectionPressure = 62.5f;
    calc.base.injectionPressureGiven = true;
    calc.base.latchLocks = 2;
    calc.base.coolingClass = 3;

    const CPricoraCavityParameters cavity = calc.cavity;
    const CPricoraBaseParameters base = calc.base;
    const CPricoraStlParameters part = calc.part;
    // Has to be a copy. SetAll writes into the technology that CurrentTechnology() points to, so a
    // reference would compare the object with itself.
    const CPricoraTuningParameters technology = *calc.CurrentTechnology();
    PageBlocks blocks;
    blocks.GetAll(calc);
    blocks.SetAll(calc);
    EXPECT_TRUE(calc.cavity == cavity);
    EXPECT_TRUE(calc.base == base);
    EXPECT_EQ(calc.part.partAlreadyDrafted, part.partAlreadyDrafted);
    EXPECT_EQ(calc.part.dataQuality, part.dataQuality);
    EXPECT_EQ(calc.part.materialIndex, part.materialIndex);
    EXPECT_EQ(calc.CurrentTechnology()->Labels.captions, technology.Labels.captions);
    // Page 1 sets the influence along with the material, so writing back the same material must
    // leave it as it was.
    EXPECT_EQ(calc.CurrentTechnology()->MaterialInfluence, technology.MaterialInfluence);

    // A second read shows that the blocks too are stable, including values that the comparisons
    // above do not name.
    PageBlocks again;
    again.GetAll(calc);
    EXPECT_TRUE(again.p0 == blocks.p0 && again.p1 == blocks.p1 && again.p2 == blocks.p2 && again.p3 == blocks.p3 &&
                again.p4 == blocks.p4);
}

TEST(PricingPages, CaptionsComeFromTheirLabels)
{
    CPricoraCalc calc(true);
    calc.SelectTechnology(0);
    NumberTheLabels(*calc.CurrentTechnology());
    PageBlocks b;
    b.GetAll(calc);
    // Slots and labels do not run in step. A blank slot uses up no label, so on page 0 slot 4
    // shows label 3, and some slots are out of order: electrode slot 3 shows label 68 but slot 6
    // shows label 65.
    const struct {
        const char* page;
        const std::wstring& caption;
        const wchar_t* expected;
    } cases[] = {{"geometry 1", b.p0.captions[0], L"label 0"},      {"geometry blank", b.p0.captions[3], L""},
                 {"geometry 5", b.p0.captions[4], L"label 3"},      {"geometry 11", b.p0.captions[10], L"label 6"},
                 {"geometry 13", b.p0.captions[12], L"label 5"},    {"geometry last", b.p0.captions[19], L"label 18"},
                 {"construction 11", b.p1.captions[10], L"label 29"}, {"construction blank", b.p1.captions[11], L""},
                 {"construction last", b.p1.captions[26], L"label 44"}, {"moulding", b.p2.captions[16], L"label 61"},
                 {"electrodes 4", b.p3.captions[3], L"label 68"},   {"electrodes 7", b.p3.captions[6], L"label 65"},
                 {"requirements", b.p4.captions[0], L"label 74"}};
    for (const auto& c : cases)
        EXPECT_EQ(c.caption, c.expected) << c.page;

    b.p4.captions[2] = L"mirror finish";
    b.p1.captions[11] = L"never shown";
    calc.SetPage4Parameters(b.p4);
    calc.SetPage1Parameters(b.p1);
    // The requirements page starts at label 74, so its slot 2 writes to 74 + 2 = 76.
    EXPECT_EQ(calc.CurrentTechnology()->Labels.captions[76], L"mirror finish");
    // Label 30 is the one to watch: slot 10 holds label 29 and slot 11 is blank, so a write that
    // treated the blank as a real slot would land here.
    EXPECT_EQ(calc.CurrentTechnology()->Labels.captions[30], L"label 30") << "a blank goes nowhere";

    CPricoraCalc none(true); // no technology current: no captions either way
    CPricoraPage2Parameters p2;
    none.GetPage2Parameters(p2);
    EXPECT_TRUE(p2.captions[0].empty());
    p2.coolingClass = 2;
    // Without a technology the captions are skipped, but the page's other values still have to
    // reach the calc.
    none.SetPage2Parameters(p2);
    EXPECT_EQ(none.base.coolingClass, 2u);
}

TEST(PricingPages, TheExceptionsToValueForValue)
{
    CPricoraCalc calc(true);
    calc.AddStandardTechnologies();
    calc.SelectTechnology(2);

    CPricoraPage0Parameters p0;
    calc.GetPage0Parameters(p0);
    EXPECT_EQ(p0.draftToApply, 1) << "not drafted yet";
    // The page asks whether draft is still to be applied, the part stores whether it is already
    // there, so 0 on the page becomes true in the part.
    p0.draftToApply = 0;
    calc.SetPage0Parameters(p0);
    EXPECT_TRUE(calc.part.partAlreadyDrafted);

    CPricoraPage1Parameters p1;
    calc.GetPage1Parameters(p1);
    EXPECT_EQ(p1.technologyIndex, 2);
    // Material 1 brings an influence of 100 and material 0 one of 90. Indices outside the list, 9
    // and -1, end at material 0. For the pressure flag any nonzero number counts as given, so 7
    // reads as true.
    const struct {
        int32_t technology, material;
        int32_t expectedTechnology, expectedMaterial;
        float expectedInfluence;
        uint32_t given;
    } cases[] = {{0, 1, 2, 1, 100.0f, 7}, {2, 0, 2, 0, 90.0f, 0}, {1, 9, 2, 0, 90.0f, 1}, {2, -1, 2, 0, 90.0f, 1}};
    for (const auto& c : cases) {
        p1.technologyIndex = c.technology;
        p1.materialIndex = c.material;
        p1.injectionPressureGiven = c.given;
        calc.SetPage1Parameters(p1);
        EXPECT_EQ(calc.part.technologyIndex, c.expectedTechnology) << "the block's technology is not taken back";
        EXPECT_EQ(calc.part.materialIndex, c.expectedMaterial) << c.material;
        // The material index is held in the part and in the technology, and the setter has to keep
        // the two equal.
        EXPECT_EQ(int32_t(calc.CurrentTechnology()->CurrentMaterial), c.expectedMaterial) << c.material;
        EXPECT_EQ(calc.CurrentTechnology()->MaterialInfluence, c.expectedInfluence) << c.material;
        EXPECT_EQ(calc.base.injectionPressureGiven, c.given != 0);
    }

    // Stored as [complexity][size], with complexity rising from simple at 0 but size falling from
    // large at 0 to small at 2. The page counts from small simple to large complex, so its index
    // is (2 - size) · 3 + complexity: [2][0] gives 2 · 3 + 2 = 8.
    calc.cavity.graphite[0][2] = 7; // small simple
    calc.cavity.graphite[2][0] = 8; // large complex
    calc.cavity.copper[1][1] = 9;   // medium normal
    CPricoraPage3Parameters p3;
    calc.GetPage3Parameters(p3);
    EXPECT_EQ(p3.graphite[0], 7u);
    EXPECT_EQ(p3.graphite[8], 8u);
    EXPECT_EQ(p3.copper[4], 9u);
    p3.copper[1] = 5; // small normal
    calc.SetPage3Parameters(p3);
    // Page index 1 is 0 · 3 + 1, hence [1][2]. This cell tells the two axes apart; the three read
    // above would also fit a layout with size first and complexity reversed.
    EXPECT_EQ(calc.cavity.copper[1][2], 5u);
}
