// The moulding process, the cost per moulded part and its record.
#include "tooling/quotation/MouldingProcess.h"

#include <algorithm>
#include <cmath>

#include "common/MUserUnit.h"
#include "common/files/MFile.h"
#include "platform/win/Format.h"
#include "tooling/quotation/PricoraCalc.h"
#include "tooling/quotation/TextRules.h"

namespace {

// Works out what one moulded part and the whole order cost, in the technology's main and second
// currency, and stores the process with its results. ComputeCostPerPart takes its inputs from the
// process and reaches the technology, the exchange rates and the cavity count through the
// process's calc pointer, which may be null. It writes the results back into the same object, from
// where WriteRecord saves them. The text functions at the end name the same unit codes that the
// calculation branches on.
bool MouldingDoubles(MFile& file, std::initializer_list<double*> fields)
{
    for (double* field : fields)
        if (file.READ(field, 1) != 1)
            return false;
    return true;
}

bool MouldingWriteDoubles(MFile& file, std::initializer_list<double> fields)
{
    for (double field : fields)
        if (file.WRITE(&field, 1) != 1)
            return false;
    return true;
}

// The current technology's main currency; empty while none is current.
std::wstring MouldingMainCurrency(const CPricoraMouldingProcess& process)
{
    // Both the owner and its current technology can be absent; either case gives an empty text.
    const CPricoraTuningParameters* t = process.calc ? process.calc->CurrentTechnology() : nullptr;
    if (!t)
        return std::wstring();
    std::wstring code;
    for (size_t i = 0; i < 3 && t->Currency[i] != 0; ++i)
        code.push_back(wchar_t(t->Currency[i]));
    return code;
}

// Returns false so that a caller can set the error text and leave in one statement.
bool MouldingFail(std::wstring& error, unsigned id)
{
    error = quotation::ResourceText(id);
    return false;
}

} // namespace

CPricoraMouldingProcess::CPricoraMouldingProcess(CPricoraCalc* owner)
    : calc(owner), material(kUnspecified), machine(kUnspecified)
{
}

// Writes one layout, the longest that ReadRecord knows. The order is fixed: material, times and
// quantities, machine, and then the groups that ReadRecord takes only from higher versions.
bool CPricoraMouldingProcess::WriteRecord(MFile& file, std::wstring& error) const
{
    if (!material.WriteBinary(file))
        return MouldingFail(error, 35549);
    float cost = costPerPart;
    int32_t parts = int32_t(numberOfParts);
    if (!MouldingWriteDoubles(file, {coolingTime, ejectionTime, finishingTime, injectionTime, setupTime}) ||
        file.WRITE(&cost, 1) != 1 || !MouldingWriteDoubles(file, {wastedMaterial}) || file.WRITE(&parts, 1) != 1 ||
        !MouldingWriteDoubles(file, {partVolume}))
        return MouldingFail(error, 35625);
    if (!machine.WriteBinary(file))
        return MouldingFail(error, 35626);
    int16_t units[3] = {wastedMaterialUnit, additionalCostUnit, extraCostUnit};
    float results[3] = {totalCost, costPerPart2, totalCost2};
    int32_t batch = int32_t(batchSize);
    if (!MouldingWriteDoubles(file, {operatorWages, additionalCostPerVolume, extraCost}) || file.WRITE(units, 3) != 3 ||
        file.WRITE(results, 3) != 3 || !MouldingWriteDoubles(file, {cycleTime, wallThickness, auxValue}) ||
        file.WRITE(&batch, 1) != 1 || !MouldingWriteDoubles(file, {batchSetupTime}))
        return MouldingFail(error, 35625);
    error.clear();
    return true;
}

bool CPricoraMouldingProcess::ReadRecord(MFile& file, int version, std::wstring& error)
{
    // Version 10 and lower have no moulding record: nothing is read, the process stays as it is
    // and the call succeeds.
    error.clear();
    if (version <= 10)
        return true;
    if (!material.ReadBinary(file))
        return MouldingFail(error, 35627);
    int32_t parts = 0;
    if (!MouldingDoubles(file, {&coolingTime, &ejectionTime, &finishingTime, &injectionTime, &setupTime}) ||
        file.READ(&costPerPart, 1) != 1 || !MouldingDoubles(file, {&wastedMaterial}) || file.READ(&parts, 1) != 1)
        return MouldingFail(error, 35628);
    numberOfParts = uint32_t(parts);
    if (!MouldingDoubles(file, {&partVolume}))
        return MouldingFail(error, 35628);
    if (!machine.ReadBinary(file))
        return MouldingFail(error, 35629);
    // Up to version 12 the record ends after the machine; the fields below keep the values they
    // had.
    if (version <= 12)
        return true;
    // Units and results go through locals and are assigned only once this whole group has been
    // read, whereas the doubles are filled directly and may be partly changed after a failure.
    int16_t units[3] = {};
    float results[3] = {};
    if (!MouldingDoubles(file, {&operatorWages, &additionalCostPerVolume, &extraCost}) || file.READ(units, 3) != 3 ||
        file.READ(results, 3) != 3 || !MouldingDoubles(file, {&cycleTime, &wallThickness, &auxValue}))
        return MouldingFail(error, 35628);
    wastedMaterialUnit = units[0];
    additionalCostUnit = units[1];
    extraCostUnit = units[2];
    totalCost = results[0];
    costPerPart2 = results[1];
    totalCost2 = results[2];
    // Version 13 ends before the batch size and the batch setup time.
    if (version <= 13)
        return true;
    int32_t batch = 0;
    if (file.READ(&batch, 1) != 1 || !MouldingDoubles(file, {&batchSetupTime}))
        return MouldingFail(error, 35628);
    batchSize = uint32_t(batch);
    return true;
}

namespace quotation {

void ComputeCostPerPart(CPricoraMouldingProcess& process, std::optional<double> boundPartVolume)
{
    CPricoraMouldingProcess& m = process;
    m.cycleTime = m.injectionTime + m.coolingTime + m.ejectionTime;
    // A given volume replaces the stored one for good, so it is also what WriteRecord saves later.
    if (boundPartVolume)
        m.partVolume = *boundPartVolume;

    const CPricoraTuningParameters* technology = m.calc ? m.calc->CurrentTechnology() : nullptr;
    const MCurrencyCode mainCode = technology ? technology->Currency : MCurrencyCode{};
    const MCurrencyCode secondCode = technology ? technology->Currency2nd : MCurrencyCode{};
    // Brings an amount to the main currency, passing through float on the way. Without an owner
    // there are no rates, and a code the table lacks leaves the amount unchanged too.
    auto toMain = [&](const std::wstring& code, double amount) -> double {
        if (!m.calc)
            return amount;
        return Convert(m.calc->currencies, CurrencyCode(code), mainCode, float(amount));
    };
    const double p = toMain(m.material.Currency, m.material.Cost);
    const double h = toMain(m.machine.MachineCurrency, m.machine.MachineCost);

    double cost = 0.0;
    // Zero parts or a zero batch size would divide by zero; the cost then stays 0 and so do all
    // the results below.
    if (m.numberOfParts != 0 && m.batchSize != 0) {
        // Machine and operator cost per hour, turned into a rate per second for the setup, which
        // occupies both.
        const double k = (h + m.operatorWages) / 3600.0;
        const double perSecond = h / 3600.0;
        // A partly filled batch counts as a whole one: 1000 parts in batches of 300 make 4.
        const double batches = std::ceil(double(m.numberOfParts) / double(m.batchSize));
        // The first batch takes the longer of the two setup times and the others the batch setup
        // time, in minutes. With 4 batches, a batch setup of 10 and a setup of 30 this is (30 +
        // 30) x 60 = 3600 seconds; at 60 an hour it costs 60.
        const double setup =
            ((batches - 1.0) * m.batchSetupTime * 60.0 + std::max(m.batchSetupTime, m.setupTime) * 60.0) * k;
        // No cavities recorded yet: one part per shot.
        const int32_t cavities = m.calc ? std::max(m.calc->part.cavityMultiplicity, 1) : 1;
        // Setup is spread over all parts. The cycle is charged at the machine rate alone and
        // shared by the cavities, as one shot fills them all: 36 seconds at 40 an hour with 4
        // cavities give 0.1. Finishing is charged per part at the operator's wages.
        double c = setup / double(m.numberOfParts) +
                   (m.injectionTime + m.coolingTime + m.ejectionTime) * perSecond / double(cavities) +
                   m.finishingTime * m.operatorWages / 3600.0;
        double v = float(m.partVolume);
        // The waste is a percentage or an absolute volume: with a volume of 200 and a waste of 5,
        // the first gives 210, the second 205. Later terms use the volume including waste.
        if (m.wastedMaterialUnit != 0)
            v += v * m.wastedMaterial * 0.01;
        else
            v += m.wastedMaterial;
        const double density = m.material.Density;
        c += v * p * density * 1e-6;
        // Unit 1 charges by volume; the other case charges by volume times density with the same
        // 1e-6 scale as the material cost.
        double a = m.additionalCostUnit == 1 ? v * m.additionalCostPerVolume
                                             : density * v * m.additionalCostPerVolume * 1e-6;
        a += c;
        // The percentage applies to the full sum, additional cost included: on a sum of 2, an
        // extra of 10 gives 2.2 as a percentage but 12 as an amount.
        if (m.extraCostUnit != 0)
            a += a * m.extraCost * 0.01;
        else
            a += m.extraCost;
        cost = a;
    }
    m.costPerPart = float(cost);
    // Multiplies the cost already rounded to float, so the total agrees with the stored cost per
    // part.
    m.totalCost = float(double(m.costPerPart) * double(m.numberOfParts));
    if (m.calc) {
        // Both second-currency figures are converted from the main results, so they must come
        // after them.
        m.costPerPart2 = Convert(m.calc->currencies, mainCode, secondCode, m.costPerPart);
        m.totalCost2 = Convert(m.calc->currencies, mainCode, secondCode, m.totalCost);
    } else {
        m.costPerPart2 = m.costPerPart;
        m.totalCost2 = m.totalCost;
    }
}

} // namespace quotation

namespace quotation {

std::wstring WastedMaterialUnitText(int unit)
{
    switch (unit) {
    case 0: return hvn::win::FormatW(L"%s^3", MUserUnit::GetInstance().GetName());
    case 1: return ResourceText(36096);
    default: return L"---";
    }
}

std::wstring AdditionalCostUnitText(int unit, const CPricoraMouldingProcess& process)
{
    if (unit != 0 && unit != 1)
        return L"---";
    // The resource text serves as the format and receives the currency code as its only argument.
    const std::wstring perMoney =
        hvn::win::FormatW(ResourceText(36097).c_str(), MouldingMainCurrency(process).c_str());
    // Unit 1 is the charge by volume, so it borrows the cubic unit text that the wasted material
    // uses for its unit 0.
    return perMoney + (unit == 0 ? ResourceText(36095) : WastedMaterialUnitText(0));
}

// Unit 0 is an amount in the main currency; unit 1 is the percentage and shares its text with the
// wasted material.
std::wstring ExtraCostUnitText(int unit, const CPricoraMouldingProcess& process)
{
    switch (unit) {
    case 0: return MouldingMainCurrency(process);
    case 1: return ResourceText(36096);
    default: return L"---";
    }
}

} // namespace quotation
