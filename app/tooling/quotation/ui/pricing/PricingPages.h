/*
 * Declares pages that keep their values in public members, which the overridden exchange methods
 * fill from the controls or from the calculation. The constructor taken decides the mode: a
 * subject makes a page that edits a quotation, a technology one that edits captions. Identifier
 * constants for groups name the first control of an unbroken run, and the code reaches the others
 * by adding an index. The initial member values hold until the first load or read of the controls.
 */
#pragma once
// The input pages of the pricing dialog: part geometry, construction, electrodes and
// moulding process. Each exchanges one value block with the calculation.
#include <array>
#include <cstdint>

#include "tooling/quotation/ui/pricing/PricingPage.h"
#include "tooling/quotation/ui/pricing/PricingPictures.h"

// Only the rib class buttons, the size fields and the estimate button act at once; the other
// inputs have no handler here and wait for the next save.
class CDlgPQPricingPagePartGeometry : public CDlgPQPricingPage {
public:
    static constexpr UINT kTemplate = 136;
    // The runs touch: three dimensions take 43700 to 43702 and the draft list follows at 43703. A
    // longer run would collide with its neighbour, and the numbers must agree with the dialog
    // template.
    static constexpr UINT kDimension = 43700, kDraft = 43703, kQuality = 43704, kPartingPlane = 43705, kRibs = 43709,
                          kRibHeight = 43713, kRibWidth = 43714, kComplexity = 43715, kEstimate = 43716,
                          kShutOffs = 43717;

    explicit CDlgPQPricingPagePartGeometry(quotation::pricing::PricingSubject* subject)
        : CDlgPQPricingPage(kTemplate, 0, subject)
    {
    }
    explicit CDlgPQPricingPagePartGeometry(CPricoraTuningParameters* technology)
        : CDlgPQPricingPage(kTemplate, 0, technology)
    {
    }

    void UpdateControls() override;
    void UpdateFromAnalysis();
    // The estimate button.
    void OnEstimate();

    // User length unit for the sizes.
    std::array<double, 3> dimensions{};
    int draftChoice = 1; // 0 drafted, 1 not
    // Position in a list of three entries, 0 to 2.
    int quality = 0;
    int partingPlane = 0;
    // 0 closes the two rib size fields.
    int ribsClass = 0;
    // In the user's length unit, like the dimensions.
    double ribHeight = 0.0, ribWidth = 2.0;
    // Whole number from 0 to kMaxComplexity; a read of the controls enforces it.
    uint32_t complexity = 0;
    std::array<uint32_t, 3> shutOffs{};

protected:
    BOOL OnInitDialog() override;
    bool ExchangeControls(bool read) override;
    void ReadData(CPricoraCalc& calc) override;
    void WriteData(CPricoraCalc& calc) override;
    // Needs the update as well as the commit, since the class decides whether the rib sizes can be
    // edited.
    void OnRibsClicked(UINT) { CommitAndUpdate(); }
    void OnEditLeft(UINT) { Commit(); }
    DECLARE_MESSAGE_MAP()
};

// Two rules tie its inputs together: a given pressure excludes flow, strength and wall thickness,
// and the angled pin count follows from the other counts.
class CDlgPQPricingPageConstruction : public CDlgPQPricingPage {
public:
    static constexpr UINT kTemplate = 137;
    // The nine slides end at 43739 and the removals start at 43740; the change handler covers both
    // as one range, so they have to stay adjacent.
    static constexpr UINT kMaterial = 43720, kCavities = 43721, kFlow = 43722, kStrength = 43725, kPressureGiven = 43728,
                          kPressure = 43729, kWallThickness = 43730, kSlides = 43731, kRemovals = 43740,
                          kOther = 43746, kPictures = 43800;

    explicit CDlgPQPricingPageConstruction(quotation::pricing::PricingSubject* subject)
        : CDlgPQPricingPage(kTemplate, 1, subject)
    {
    }
    explicit CDlgPQPricingPageConstruction(CPricoraTuningParameters* technology)
        : CDlgPQPricingPage(kTemplate, 1, technology)
    {
    }

    void UpdateControls() override;
    void UpdateFromAnalysis();

    // Index into the technology's Materials, -1 for none.
    int material = -1;
    int32_t cavities = 0;
    int flowClass = 0, strength = 0;
    // True when the pressure is typed in; false opens the flow, strength and wall thickness inputs
    // instead.
    bool pressureGiven = true;
    float pressure = 0.0f;
    double wallThickness = 2.0; // user length unit
    std::array<uint32_t, 9> slides{};
    // Angled pins (derived), hydraulic small, medium, large, manual, springs.
    std::array<uint32_t, 6> removals{};
    // Unscrewing devices, latch locks, then otherMechanism2 of the block.
    std::array<uint32_t, 3> other{};
    const quotation::pricing::PricingPictures& Pictures() const { return m_pictures; }

protected:
    BOOL OnInitDialog() override;
    bool ExchangeControls(bool read) override;
    void ReadData(CPricoraCalc& calc) override;
    void WriteData(CPricoraCalc& calc) override;
    void OnMaterialChosen() { Commit(); }
    void OnPressureClicked() { CommitAndUpdate(); }
    void OnWallLeft() { Commit(); }
    void OnCountChanged(UINT);
    void OnPaint() { m_pictures.Paint(*this); }
    DECLARE_MESSAGE_MAP()

private:
    // ReadData calls it before a material is selected.
    void FillMaterials(const CPricoraCalc& calc);

    quotation::pricing::PricingPictures m_pictures;
};

// Two grids of nine counts, each three rows by three columns; the page's order is the transpose of
// the block's.
class CDlgPQPricingPageElectrodes : public CDlgPQPricingPage {
public:
    static constexpr UINT kTemplate = 764;
    // Nine fields each: 43760 to 43768 and 43769 to 43777.
    static constexpr UINT kGraphite = 43760, kCopper = 43769, kPictures = 43803;

    explicit CDlgPQPricingPageElectrodes(quotation::pricing::PricingSubject* subject)
        : CDlgPQPricingPage(kTemplate, 3, subject)
    {
    }
    explicit CDlgPQPricingPageElectrodes(CPricoraTuningParameters* technology) : CDlgPQPricingPage(kTemplate, 3, technology)
    {
    }
    void UpdateControls() override;

    // By complexity row, then size column, as the page shows them.
    std::array<uint32_t, 9> graphite{}, copper{};
    const quotation::pricing::PricingPictures& Pictures() const { return m_pictures; }

protected:
    BOOL OnInitDialog() override;
    bool ExchangeControls(bool read) override;
    void ReadData(CPricoraCalc& calc) override;
    void WriteData(CPricoraCalc& calc) override;
    // Reached through the message map's ON_WM_PAINT entry.
    void OnPaint() { m_pictures.Paint(*this); }
    DECLARE_MESSAGE_MAP()

private:
    quotation::pricing::PricingPictures m_pictures;
};

// Has no message map of its own, so its choices wait for a save through the base class.
class CDlgPQPricingPageMoldingProcess : public CDlgPQPricingPage {
public:
    static constexpr UINT kTemplate = 752;
    static constexpr UINT kGate = 43780, kCooling = 43787, kEjection = 43791, kPins = 43794;

    explicit CDlgPQPricingPageMoldingProcess(quotation::pricing::PricingSubject* subject)
        : CDlgPQPricingPage(kTemplate, 2, subject)
    {
    }
    explicit CDlgPQPricingPageMoldingProcess(CPricoraTuningParameters* technology)
        : CDlgPQPricingPage(kTemplate, 2, technology)
    {
    }
    void UpdateControls() override;

    int gate = 0, cooling = 0, ejection = 0;
    std::array<uint32_t, 3> pins{};

protected:
    bool ExchangeControls(bool read) override;
    void ReadData(CPricoraCalc& calc) override;
    void WriteData(CPricoraCalc& calc) override;
};

// The requirements on the moulded part: the levels of the upper and the lower surface and
// the tolerance class, each beside its level texts (5, 6 and 6 of the technology's captions).
class CDlgPQPricingPageRequirements : public CDlgPQPricingPage {
public:
    static constexpr UINT kTemplate = 751;
    static constexpr UINT kUpperSurface = 43820, kLowerSurface = 43825, kTolerances = 43831;
    // Run lengths that fix the identifiers above: 43820 + 5 is kLowerSurface and 43825 + 6 is
    // kTolerances.
    static constexpr int kUpperLevels = 5, kLowerLevels = 6, kToleranceLevels = 6;

    explicit CDlgPQPricingPageRequirements(quotation::pricing::PricingSubject* subject)
        : CDlgPQPricingPage(kTemplate, 4, subject)
    {
    }
    explicit CDlgPQPricingPageRequirements(CPricoraTuningParameters* technology)
        : CDlgPQPricingPage(kTemplate, 4, technology)
    {
    }

    void UpdateControls() override;

    // Zero-based button positions, saved as at least 0.
    int upperSurface = 0;
    int lowerSurface = 0;
    int tolerances = 0;

protected:
    bool ExchangeControls(bool read) override;
    void ReadData(CPricoraCalc& calc) override;
    void WriteData(CPricoraCalc& calc) override;
};
