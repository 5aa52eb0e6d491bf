// The tool cost model: complexity ratings, hours, costs, the estimate and the quotation.
// Where a step rounds to single precision it is written float(...); every other
// intermediate stays double. The two sliders (50 neutral) move work between design,
// tool making and bought-in costs through copies of the technology with a slider at 50,
// so the mutual corrections end after one level.
#include <algorithm>
#include <cmath>

#include "common/MInternalUnits.h"
#include "tooling/quotation/NumberText.h"
#include "tooling/quotation/PricoraCalc.h"
#include "tooling/quotation/PricoraCurves.h"

namespace {

using CostTechnology = CPricoraTuningParameters;
using quotation::SaturateFrom;

// Works on a full copy, so the caller's technology keeps its slider. The hour methods compare
// their result for the real slider with the one for a copy at 50, and the difference is what the
// slider has moved.
CostTechnology WithConstructionDivision(const CostTechnology& t, float value)
{
    CostTechnology copy = t;
    copy.DivisionConstructionDrawing = value;
    return copy;
}

CostTechnology WithWorkingHoursDivision(const CostTechnology& t, float value)
{
    CostTechnology copy = t;
    copy.DivisionWorkingHours = value;
    return copy;
}

// The factor of the current material; the technology's influence while none is current.
double CostMaterialFactor(const CostTechnology& t)
{
    // The bounds check also covers an empty material list, where index 0 would already be out of
    // range.
    return t.CurrentMaterial < t.Materials.size() ? t.Materials[t.CurrentMaterial].Factor : t.MaterialInfluence;
}

// a − b·c / w, where a wage of 0 leaves nothing to move: the figure is 0.
float CostShiftByWage(float hours, double scaled, double wage)
{
    if (wage == 0.0)
        return 0.0f;
    return float(double(hours) - scaled / wage);
}

// Area terms of the part complexity.
double CostAreaTerm(double a2, double first)
{
    // Each part is a2 / (a2 + half point), so the sum starts at 0 and tends to 3. With first = 60,
    // an area of 60 gives 0.5 + 0.029 + 0.015, about 0.54.
    return float(double(float(double(SaturateFrom(a2, 1, 0, first)) + SaturateFrom(a2, 1, 0, 2000))) +
                 SaturateFrom(a2, 1, 0, 4000));
}

} // namespace

float CPricoraCalc::TwoDFactor(const CostTechnology& t) const
{
    return part.dataChoice == 1 ? float(1.0 + double(t.Cost2DData) / 100.0) : 1.0f;
}

float CPricoraCalc::ApplyImpressionFactor(const CostTechnology& t, float x) const
{
    // The surcharge for further impressions is scaled by f, which depends on the parting plane.
    // With plane 1, 60 % for the second and 50 % for each additional impression, four impressions
    // give 1 + 0.6 + 2 · 0.5 = 2.6 times x. One impression leaves x as it is, whatever the plane.
    const double p2 = double(t.Percentage2ndImpression) / 100.0;
    const double pa = double(t.PercentageAdditionalImpression) / 100.0;
    const double pl = double(t.PartingLineInfluence) / 100.0;
    double f = 1.0;
    switch (cavity.partingPlane) {
    case 0: f = pl; break;
    case 2: f = 1.0 + pl; break;
    case 3: f = 1.0 + 2.0 * pl; break;
    default: break;
    }
    const int32_t n = part.cavityMultiplicity;
    double m = 1.0;
    if (n == 2)
        m = 1.0 + p2 * f;
    else if (n != 1)
        m = 1.0 + p2 * f + double(int32_t(int64_t(n) - 2)) * (pa * f);
    return float(double(x) * m);
}

// Adds up independent contributions, rounding the running sum to single precision after each, so
// reordering them can change the last digits. With flow class 0, every other class, count and area
// at 0 and a thick wall, the fixed parts come to 6, the value GetPartHours subtracts before it
// scales.
float CPricoraCalc::GetPartComplexity(const CostTechnology& t) const
{
    const CPricoraBaseParameters& p = base;
    const double a2 = part.GetBlockArea(t);
    const double h = part.GetHeight();
    const double d = part.GetDiagonal();
    float l = float(double(p.injectionClass) * t.Injection / 100.0 + 1.0);
    l = float(double(l) + p.strengthClass);

    const double unitsPerMm = std::trunc(StdBase::MInternalUnits::Get());
    const double w = float(double(p.minimalWallThickness) / unitsPerMm);
    // The reciprocal makes thin walls expensive: above 2 mm it is below 0.5 and adds nothing, 1.6
    // mm gives 0.625 and adds 1.25, and a thickness of 0 gives infinity, which ends at the full
    // 2.5.
    const double c = float(1.0 / w);
    l = float(double(l) + SaturateFrom(c, 2.5, 0.5, 0.625));
    l = float(double(l) + CostAreaTerm(a2, 60));
    // Without a diagonal there is no height ratio to form; the guard keeps the division by 0 out
    // of the sum.
    if (d > 0.0) {
        const double r = float(h / d);
        l = float(double(l) + SaturateFrom(r, 1.5, 0, 2.5));
    }
    if (p.injectionPressureGiven) {
        const double pressure = p.injectionPressure;
        // Two curves overlap at high pressure: 80 adds about 0.38 from the first and 1.25 from the
        // second. Up to 60 neither adds anything.
        l = float(double(l) + SaturateFrom(pressure, 0.5, 60, 66));
        l = float(double(l) + SaturateFrom(pressure, 2.5, 70, 80));
    }
    switch (p.flowClass) {
    case 0: l = float(double(l) + 1.0); break;
    case 1: l = float(double(l) + 1.5); break;
    case 2: l = float(double(l) + 3.0); break;
    default: break;
    }
    l = float(double(p.ejectionClass) * t.Ejection / 100.0 + 1.0 + l);

    const double a = CostAreaTerm(a2, 60);
    // Pins are weighted by kind, then pass through four curves whose sum tends to 4. A weighted
    // count of 30 gives 0.5 + 0.33 + 0.2 + 0.11, about 1.14. The 1.0 added to e below keeps the
    // area share even without pins.
    const double v = float(1.5 * p.profiledEjectorPins + double(p.standardEjectorPins) + 2.0 * p.ejectorSleeves);
    const double e = float(double(float(double(float(double(SaturateFrom(v, 1, 0, 30)) + SaturateFrom(v, 1, 0, 60))) +
                                        SaturateFrom(v, 1, 0, 120))) +
                           SaturateFrom(v, 1, 0, 240));
    l = float(double(l) + (e + 1.0) * a * t.Ejection / 100.0);
    l = float(double(l) + 2.0);

    float hr = float(double(0.7f) * p.springRemovals);
    hr = float(double(hr) + p.angledPinRemovals);
    hr = float(double(hr) + p.smallHydraulicRemovals);
    hr = float(double(hr) + 1.5 * p.mediumHydraulicRemovals);
    hr = float(double(hr) + double(2.1f) * p.largeHydraulicRemovals);
    // The flat 3.0 is added once, however many hydraulic removals there are. The counts are summed
    // in 64 bits so that large ones do not wrap round to 0. A single small one makes hr 1 + 3 = 4,
    // which the curve below turns into about 4.44.
    if (uint64_t(p.smallHydraulicRemovals) + p.mediumHydraulicRemovals + p.largeHydraulicRemovals != 0)
        hr = float(double(hr) + 3.0);
    l = float(double(l) + SaturateFrom(hr, 10, 0, 5));

    // The first latch lock costs a flat 1, since the curve starts at count − 1; three locks give 1
    // + 1.33. Unscrewing devices work the same way from a flat 2, while the other mechanism has no
    // flat part.
    if (p.latchLocks > 0)
        l = float(double(SaturateFrom(float((double(p.latchLocks) - 1.0) * 0.5), 4, 0, 2)) + 1.0 + l);
    if (p.unscrewingDevices > 0)
        l = float(double(SaturateFrom(float((double(p.unscrewingDevices) - 1.0) * double(0.8f)), 4, 0, 2)) + 2.0 + l);
    if (p.otherMechanism2 > 0)
        l = float(double(SaturateFrom(float(double(p.otherMechanism2) * double(0.8f)), 10, 0, double(0.35f))) + l);
    l = float(double(p.coolingClass) * t.Cooling / 100.0 + 1.0 + l);

    // The area counts a second time here, with 50 in place of 60 as the first half point. Each
    // part is rounded onto the running sum, so folding the three into CostAreaTerm could alter the
    // last digits.
    l = float(double(l) + SaturateFrom(a2, 1, 0, 50));
    l = float(double(l) + SaturateFrom(a2, 1, 0, 2000));
    l = float(double(l) + SaturateFrom(a2, 1, 0, 4000));
    if (part.dataQuality == 1)
        l = float(double(l) + 0.25);
    else if (part.dataQuality == 2)
        l = float(double(l) + 0.5);
    return l;
}

// Complexity 6 is the zero point and each point above it adds 3200 / 45 hours before scaling.
// Complexity 15 gives 640; with no offset, a surface influence of 100, an area of 4000 and a
// general scale of 1000 this becomes 640 · 1.7 = 1088, before impressions and 2D data.
float CPricoraCalc::GetCavityHours(const CostTechnology& t) const
{
    const double b = quotation::GetCavityComplexity(t, part, cavity);
    const double a = part.GetProjectedArea(t);
    const float x = float(((b - 6.0) * 3200.0 / 45.0 + t.cavityHoursOffset) *
                          (double(t.SurfaceInfluence) / 100.0 * a * 0.7 / 4000.0 + 1.0) * t.GeneralScale / 1000.0);
    return float(double(ApplyImpressionFactor(t, x)) * TwoDFactor(t));
}

// Same form as GetCavityHours but driven by the part complexity, with 400 / 42 hours per point and
// a stronger area influence: complexity 27 gives 200 hours before offset and scaling.
float CPricoraCalc::GetPartHours(const CostTechnology& t) const
{
    const double x0 = GetPartComplexity(t);
    const double a = part.GetProjectedArea(t);
    const float x = float(((x0 - 6.0) * 400.0 / 42.0 + t.partHoursOffset) *
                          (double(t.SurfaceInfluence) / 100.0 * a * 6.5 / 4000.0 + 1.0) * t.GeneralScale / 1000.0);
    return float(double(ApplyImpressionFactor(t, x)) * TwoDFactor(t));
}

float CPricoraCalc::GetTableHours(const CostTechnology& t) const
{
    const float a = part.GetProjectedArea(t);
    const float b = quotation::GetCavityComplexity(t, part, cavity);
    double c[4];
    for (int i = 0; i < 4; ++i)
        c[i] = PricoraHourTable(a, b, i);
    // The four hour tables stand for part complexities 9, 19, 28 and 48, and the hours are
    // interpolated linearly between the two neighbours. At 14 the result is the mean of tables 0
    // and 1. Clamping means that complexities beyond the ends use the outer tables unchanged.
    const double x = std::clamp(double(GetPartComplexity(t)), 9.0, 48.0);
    double v;
    if (x < 19.0)
        v = double(float((19.0 - x) * c[0] + (x - 9.0) * c[1])) / 10.0;
    else if (x < 28.0)
        v = double(float((28.0 - x) * c[1] + (x - 19.0) * c[2])) / 9.0;
    else
        v = double(float((48.0 - x) * c[2] + (x - 28.0) * c[3])) / 20.0;
    v = float(v);
    return float(double(ApplyImpressionFactor(t, float(double(t.GeneralScale) / 1000.0 * v))) * TwoDFactor(t));
}

double CPricoraCalc::BoughtInSum(const CostTechnology& t) const
{
    return (double(GetBlockCost(t)) + GetSizeCost(t)) + GetMachiningCost(t);
}

double CPricoraCalc::WageCostSum(const CostTechnology& t) const
{
    return double(GetToolMakerCost(t)) + GetToolDesignCost(t);
}

// Takes 15 % of the cavity and part hours, weighted by the size class, then applies both sliders.
// Below 50 a slider scales the hours down directly; above 50 it adds the hours that the money
// saved elsewhere can pay for. The called methods only scale on that side and do not call back,
// which is what ends the recursion.
float CPricoraCalc::GetToolDesignHours(const CostTechnology& t) const
{
    const double factor = quotation::SizeClassFactor(part.GetSizeClass(t));
    float h = float((double(GetCavityHours(t)) + GetPartHours(t)) * double(0.15f));
    h = float(factor / 100.0 * h);
    const double dc = t.DivisionConstructionDrawing;
    if (dc < 50.0) {
        h = float(dc / 50.0 * h);
    } else if (dc > 50.0) {
        // Hours taken from tool making are converted at the ratio of the wages, so the money stays
        // the same. At 60 the tool maker keeps 40 / 50 of the hours: a drop from 100 to 80 at a
        // wage of 60 buys 20 · 60 / 80 = 15 design hours.
        const double delta = float(double(GetToolMakerHours(t)) -
                                   GetToolMakerHours(WithConstructionDivision(t, 50.0f)));
        h = CostShiftByWage(h, double(t.ToolMakerWages) * delta, t.ToolDesignWages);
    }
    const double wh = t.DivisionWorkingHours;
    if (wh < 50.0) {
        h = float(wh / 50.0 * h);
    } else if (wh > 50.0) {
        // The bought-in costs fall above 50, so delta is negative and the hours rise. Half of the
        // saving goes to design and the other half to the tool maker, which is why both methods
        // divide by 2.
        const double delta = float(double(float(BoughtInSum(t))) - BoughtInSum(WithWorkingHoursDivision(t, 50.0f)));
        h = CostShiftByWage(h, delta / 2.0, t.ToolDesignWages);
    }
    return h;
}

// Combines table, cavity and part hours, all weighted by the size class, and takes 90 % of the
// sum. The material factor acts on cavity and part hours but not on table hours. With both factors
// at 100 and 40, 30 and 20 hours the result is 81 before the sliders.
float CPricoraCalc::GetToolMakerHours(const CostTechnology& t) const
{
    const double f = quotation::SizeClassFactor(part.GetSizeClass(t));
    const double m = CostMaterialFactor(t);
    const double ht = GetTableHours(t);
    const double hc = GetCavityHours(t);
    const double hp = GetPartHours(t);
    const double c = float(double(float(f * ht)) / 100.0);
    const double a = float(double(float(hc * f / 100.0)) * m / 100.0);
    const double b = float(double(float(hp * f / 100.0)) * m / 100.0);
    float h = float((b + a + c) * 90.0 / 100.0);
    const double dc = t.DivisionConstructionDrawing;
    // The mirror image of the design hours: here the direct scaling applies from 50 upwards and
    // the shift below it. Exactly one of the two methods may shift on each side of 50, otherwise
    // they would call each other without end.
    if (dc >= 50.0) {
        h = float((100.0 - dc) / 50.0 * h);
    } else {
        const double delta = float(double(GetToolDesignHours(t)) -
                                   GetToolDesignHours(WithConstructionDivision(t, 50.0f)));
        h = CostShiftByWage(h, double(t.ToolDesignWages) * delta, t.ToolMakerWages);
    }
    const double wh = t.DivisionWorkingHours;
    if (wh < 50.0) {
        h = float(wh / 50.0 * h);
    } else {
        const double delta = float(double(float(BoughtInSum(t))) - BoughtInSum(WithWorkingHoursDivision(t, 50.0f)));
        h = CostShiftByWage(h, delta / 2.0, t.ToolMakerWages);
    }
    return h;
}

float CPricoraCalc::GetToolDesignCost(const CostTechnology& t) const
{
    return float(double(t.ToolDesignWages) * GetToolDesignHours(t));
}

float CPricoraCalc::GetToolMakerCost(const CostTechnology& t) const
{
    return float(double(t.ToolMakerWages) * GetToolMakerHours(t));
}

// Above 50 the amount shrinks to nothing at 100. Below 50 the wage costs fall, and a third of that
// saving is added here, because block, size and machining costs each take one share: wages lower
// by 3000 raise each of them by 1000.
float CPricoraCalc::WorkingHoursDivision(const CostTechnology& t, float amount) const
{
    const double wh = t.DivisionWorkingHours;
    if (wh >= 50.0)
        return float(double(amount) * (100.0 - wh) / 50.0);
    const double s = float(WageCostSum(t));
    const double s50 = WageCostSum(WithWorkingHoursDivision(t, 50.0f));
    return float(double(amount) - double(float(s - s50)) / 3.0);
}

// The slider must come last: below 50 it adds a sum of money derived from finished wage costs,
// which the scale, impression and 2D factors must not multiply again.
float CPricoraCalc::TableCost(const CostTechnology& t, bool blockTable, float area) const
{
    float price = quotation::PriceTableLookup(blockTable, area);
    price = quotation::Convert(currencies, quotation::CurrencyCodeFromResource(33825), t.Currency, price);
    float r = float(double(float(t.GeneralScale)) / 1000.0 * price);
    r = float(double(ApplyImpressionFactor(t, r)) * TwoDFactor(t));
    return WorkingHoursDivision(t, r);
}

float CPricoraCalc::GetBlockCost(const CostTechnology& t) const
{
    return TableCost(t, true, part.GetBlockArea(t));
}

float CPricoraCalc::GetSizeCost(const CostTechnology& t) const
{
    // The size price is read at the mean of projected and block area.
    const float m = float((double(part.GetProjectedArea(t)) + part.GetBlockArea(t)) * 0.5);
    return TableCost(t, false, m);
}

// A tenth of the raw hours at the tool maker's wage. It must not start from GetToolMakerHours,
// which itself asks for the bought-in sum from 50 upwards and would recurse without end. The
// slider rule matches WorkingHoursDivision.
float CPricoraCalc::GetMachiningCost(const CostTechnology& t) const
{
    const double hp = GetPartHours(t), hc = GetCavityHours(t), ht = GetTableHours(t);
    float f = float(((hp + hc) + ht) * t.ToolMakerWages * double(0.1f));
    const double wh = t.DivisionWorkingHours;
    if (wh < 50.0) {
        const double s = float(WageCostSum(t));
        const double s50 = WageCostSum(WithWorkingHoursDivision(t, 50.0f));
        f = float(double(f) - double(float(s - s50)) / 3.0);
    } else if (wh > 50.0) {
        f = float(double(f) * (100.0 - wh) / 50.0);
    }
    return f;
}

// Price and quantity are text and are read through LeadingNumber. The sum stays in double and is
// rounded once at the end; an empty list gives 0.
float CPricoraCalc::GetDetailedCostsTotal() const
{
    double sum = 0.0;
    for (const CPricoraDetailedCost& line : detailedCosts)
        sum += quotation::LeadingNumber(line.unitPrice) * quotation::LeadingNumber(line.quantity);
    return float(sum);
}

float CPricoraCalc::GetCostEstimate() const
{
    // Without a current technology the estimate is 0 and the detailed costs are left out as well.
    const CostTechnology* t = CurrentTechnology();
    if (!t)
        return 0.0f;
    const double wages = double(GetToolMakerCost(*t)) + GetToolDesignCost(*t);
    const double boughtIn = float((double(GetBlockCost(*t)) + GetMachiningCost(*t)) + GetSizeCost(*t));
    return float(double(GetDetailedCostsTotal()) + (wages + boughtIn));
}

float CPricoraCalc::GetQuotation() const
{
    const double e = GetCostEstimate();
    // The percentage applies to the estimate alone and the diverse costs are added afterwards:
    // 10000 with 10 % and 500 gives 11500. A large negative diverse cost ends at 0.
    const double q = float(double(float(double(float(e * additionalPercentage / 100.0)) + e)) + diverseCosts);
    return float(std::max(q, 0.0));
}

float CPricoraCalc::GetSecondCurrencyCost() const
{
    const CostTechnology* t = CurrentTechnology();
    return t ? quotation::Convert(currencies, t->Currency, t->Currency2nd, GetCostEstimate()) : 0.0f;
}

float CPricoraCalc::GetSecondCurrencyQuotation() const
{
    const CostTechnology* t = CurrentTechnology();
    return t ? quotation::Convert(currencies, t->Currency, t->Currency2nd, GetQuotation()) : 0.0f;
}

// Prices a tag by running the ordinary cost methods on a temporary technology, so the current one
// is untouched. Detailed costs, percentage and diverse costs are not part of the result.
float CPricoraCalc::GetCustomTagEstimate(const MPQTuningParameters& tagTuning, float designWages,
                                         float makerWages) const
{
    const CostTechnology* current = CurrentTechnology();
    if (!current)
        return 0.0f;
    CostTechnology e;
    e.Assign(tagTuning);
    // The tag's influence is a percentage of the current one: 120 and 90 give 108. The entry is
    // added and then selected under the same name so that CostMaterialFactor picks it up.
    e.AddMaterial(L"dummy_material", float(double(tagTuning.MaterialInfluence) * current->MaterialInfluence / 100.0));
    e.SelectMaterial(L"dummy_material");
    // Set after Assign, so that the wages passed in prevail over whatever it copies.
    e.ToolDesignWages = designWages;
    e.ToolMakerWages = makerWages;
    const double wages = double(GetToolMakerCost(e)) + GetToolDesignCost(e);
    const double boughtIn = float((double(GetBlockCost(e)) + GetMachiningCost(e)) + GetSizeCost(e));
    return PricoraRoundToStep(float(wages + boughtIn), 0.1f);
}
