// The pricing pages' value blocks: one exchange per page, read in either direction, so
// that a block read and written back unchanged leaves the calculation as it was.
#include <vector>

#include "tooling/quotation/PricoraCalc.h"

namespace {

// The label of each caption of a block; -1 for a text that is never filled.
constexpr int kPage0Labels[20] = {0, 1, 2, -1, 3, 4, 8, 9, 10, 11, 6, 7, 5, 12, 13, 14, 15, 16, 17, 18};
// The position is the caption's place on the page and the value its label in the technology. The
// two middle groups of three are swapped, so places 3 to 5 show labels 68 to 70.
constexpr int kPage3Labels[12] = {62, 63, 64, 68, 69, 70, 65, 66, 67, 71, 72, 73};

// Labels first..first+count-1 with a blank after `blankAfter` of them (-1: none).
std::vector<int> PageLabelRun(int first, int count, int blankAfter = -1)
{
    std::vector<int> labels;
    for (int i = 0; i < count; ++i) {
        // The blank is inserted in front of label first + blankAfter and uses up no label, so the
        // result is one longer than count.
        if (i == blankAfter)
            labels.push_back(-1);
        labels.push_back(first + i);
    }
    return labels;
}

} // namespace

namespace quotation {

std::vector<int> PageCaptionLabels(int page)
{
    // The pages share one numbering of labels without gaps or overlaps: 0 to 18, 19 to 44, 45 to
    // 61, 62 to 73, 74 to 90 and 91 to 110. Moving a limit means moving the pages after it.
    // Another page number gives an empty list, with which ExchangeCaptions copies nothing.
    switch (page) {
    case 0:
        return std::vector<int>(std::begin(kPage0Labels), std::end(kPage0Labels));
    case 1:
        // Gives 27 places: labels 19 to 29, a blank at place 11, then labels 30 to 44.
        return PageLabelRun(19, 26, 11);
    case 2:
        return PageLabelRun(45, 17);
    case 3:
        return std::vector<int>(std::begin(kPage3Labels), std::end(kPage3Labels));
    case 4:
        return PageLabelRun(74, 17);
    case 5:
        return PageLabelRun(91, 20);
    default:
        return {};
    }
}

} // namespace quotation

namespace {

// Copies a value one way or the other.
class PageExchange {
public:
    // The direction is fixed once per exchange, so a single list of pairs serves both reading and
    // writing and the two cannot drift apart.
    explicit PageExchange(bool toBlock) : m_toBlock(toBlock) {}
    template <class A, class B>
    void operator()(A& blockValue, B& calcValue) const
    {
        // The explicit conversions allow the block and the calculation to hold a value in
        // different types.
        if (m_toBlock)
            blockValue = A(calcValue);
        else
            calcValue = B(blockValue);
    }
    bool ToBlock() const { return m_toBlock; }

private:
    bool m_toBlock;
};

template <size_t N>
void ExchangeCaptions(std::array<std::wstring, N>& captions, const std::vector<int>& labels,
                      CPricoraTuningParameters* technology, const PageExchange& x)
{
    // Without a technology the captions are left as they are, while the page's other values are
    // still exchanged.
    if (!technology)
        return;
    // Stops at the shorter of the two lists. The label number itself is not checked against the
    // technology's captions, so PageCaptionLabels must stay within them. On writing, the block's
    // captions replace the technology's labels.
    for (size_t i = 0; i < N && i < labels.size(); ++i)
        if (labels[i] >= 0)
            x(captions[i], technology->Labels.captions[size_t(labels[i])]);
}

void ExchangePage0(CPricoraPage0Parameters& b, CPricoraCalc& calc, const PageExchange& x)
{
    ExchangeCaptions(b.captions, quotation::PageCaptionLabels(0), calc.CurrentTechnology(), x);
    CPricoraCavityParameters& c = calc.cavity;
    x(b.angledShutOffs, c.angledShutOffs);
    x(b.freeformShutOffs, c.freeformShutOffs);
    x(b.horizontalShutOffs, c.horizontalShutOffs);
    x(b.geometricComplexity, c.geometricComplexity);
    x(b.ribsCategory, c.ribsCategory);
    x(b.partingPlane, c.partingPlane);
    x(b.ribsHeight, c.ribsHeight);
    x(b.ribsWidth, c.ribsWidth);
    x(b.deltaX, calc.part.deltaX);
    x(b.deltaY, calc.part.deltaY);
    x(b.deltaZ, calc.part.deltaZ);
    // The block holds the opposite of the stored flag, so the plain exchange cannot be used. On
    // writing, 0 means already drafted and any other value means a draft is still to be applied.
    if (x.ToBlock())
        b.draftToApply = calc.part.partAlreadyDrafted ? 0 : 1;
    else
        calc.part.partAlreadyDrafted = b.draftToApply == 0;
    x(b.dataQuality, calc.part.dataQuality);
}

// Exchanges most of the counts and classes that GetPartComplexity adds up, and the impressions
// used by ApplyImpressionFactor. The choice of material at the end is not symmetrical and is
// handled apart.
void ExchangePage1(CPricoraPage1Parameters& b, CPricoraCalc& calc, const PageExchange& x)
{
    ExchangeCaptions(b.captions, quotation::PageCaptionLabels(1), calc.CurrentTechnology(), x);
    CPricoraBaseParameters& p = calc.base;
    x(b.injectionPressure, p.injectionPressure);
    x(b.flowClass, p.flowClass);
    x(b.strengthClass, p.strengthClass);
    if (x.ToBlock())
        b.injectionPressureGiven = p.injectionPressureGiven ? 1 : 0;
    else
        p.injectionPressureGiven = b.injectionPressureGiven != 0;
    x(b.minimalWallThickness, p.minimalWallThickness);
    x(b.angledPinRemovals, p.angledPinRemovals);
    x(b.smallHydraulicRemovals, p.smallHydraulicRemovals);
    x(b.mediumHydraulicRemovals, p.mediumHydraulicRemovals);
    x(b.largeHydraulicRemovals, p.largeHydraulicRemovals);
    x(b.manualRemovals, p.manualRemovals);
    x(b.springRemovals, p.springRemovals);
    x(b.unscrewingDevices, p.unscrewingDevices);
    x(b.latchLocks, p.latchLocks);
    x(b.otherMechanism2, p.otherMechanism2);
    x(b.cavityMultiplicity, calc.part.cavityMultiplicity);
    // The nine slide values lie row by row in the block: value 5 belongs to slides[1][2].
    for (size_t i = 0; i < 9; ++i)
        x(b.slides[i], calc.cavity.slides[i / 3][i % 3]);
    // Both indices are reported to the page, but writing takes over the material alone; the
    // block's technology index is not applied.
    if (x.ToBlock()) {
        b.technologyIndex = calc.part.technologyIndex;
        b.materialIndex = calc.part.materialIndex;
        return;
    }
    CPricoraTuningParameters* t = calc.CurrentTechnology();
    // An index outside the current technology's materials leaves the previous choice in place. The
    // negative test has to come first, as the conversion to size_t would turn −1 into a huge
    // number. The values exchanged above are kept either way.
    if (!t || b.materialIndex < 0 || size_t(b.materialIndex) >= t->Materials.size())
        return;
    // These three must change together. CostMaterialFactor reads the factor through
    // CurrentMaterial, whereas GetCustomTagEstimate reads MaterialInfluence directly, so a partial
    // update would price the same tool with two materials.
    calc.part.materialIndex = b.materialIndex;
    t->CurrentMaterial = uint32_t(b.materialIndex);
    t->MaterialInfluence = t->Materials[size_t(b.materialIndex)].Factor;
}

void ExchangePage2(CPricoraPage2Parameters& b, CPricoraCalc& calc, const PageExchange& x)
{
    ExchangeCaptions(b.captions, quotation::PageCaptionLabels(2), calc.CurrentTechnology(), x);
    CPricoraBaseParameters& p = calc.base;
    x(b.profiledEjectorPins, p.profiledEjectorPins);
    x(b.ejectorSleeves, p.ejectorSleeves);
    x(b.standardEjectorPins, p.standardEjectorPins);
    x(b.coolingClass, p.coolingClass);
    x(b.ejectionClass, p.ejectionClass);
    x(b.injectionClass, p.injectionClass);
}

void ExchangePage3(CPricoraPage3Parameters& b, CPricoraCalc& calc, const PageExchange& x)
{
    ExchangeCaptions(b.captions, quotation::PageCaptionLabels(3), calc.CurrentTechnology(), x);
    // Block value 3i + j is the group's count [j][2 − i].
    for (size_t i = 0; i < 3; ++i)
        for (size_t j = 0; j < 3; ++j) {
            // The block runs through the groups first and the counts backwards: with i = 1 and j =
            // 2, block value 5 belongs to graphite[2][1]. Copper must use the same mapping.
            x(b.graphite[3 * i + j], calc.cavity.graphite[j][2 - i]);
            x(b.copper[3 * i + j], calc.cavity.copper[j][2 - i]);
        }
}

void ExchangePage4(CPricoraPage4Parameters& b, CPricoraCalc& calc, const PageExchange& x)
{
    ExchangeCaptions(b.captions, quotation::PageCaptionLabels(4), calc.CurrentTechnology(), x);
    x(b.surfaceUpper, calc.cavity.surfaceUpper);
    x(b.surfaceLower, calc.cavity.surfaceLower);
    x(b.tolerances, calc.cavity.tolerances);
}

} // namespace

// Reading does not change the calculation: the exchange only writes into the block.
#define PRICORA_PAGE_PAIR(N)                                                                  \
    void CPricoraCalc::GetPage##N##Parameters(CPricoraPage##N##Parameters& block) const       \
    {                                                                                         \
        block = CPricoraPage##N##Parameters();                                                \
        ExchangePage##N(block, const_cast<CPricoraCalc&>(*this), PageExchange(true));         \
    }                                                                                         \
    void CPricoraCalc::SetPage##N##Parameters(CPricoraPage##N##Parameters block)              \
    {                                                                                         \
        ExchangePage##N(block, *this, PageExchange(false));                                   \
    }

// Each line defines a reader and a writer for one page. The reader resets the block first, so
// places the exchange does not fill hold their defaults and not old values. The writer takes its
// block by value because the exchange needs a modifiable one.
PRICORA_PAGE_PAIR(0)
PRICORA_PAGE_PAIR(1)
PRICORA_PAGE_PAIR(2)
PRICORA_PAGE_PAIR(3)
PRICORA_PAGE_PAIR(4)

#undef PRICORA_PAGE_PAIR
