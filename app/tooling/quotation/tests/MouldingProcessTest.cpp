// The moulding process: the cost per moulded part and its record in the quotation file.
#include <gtest/gtest.h>

#include "QuotationTestSupport.h"
#include "tooling/quotation/PricoraCalc.h"

namespace {

using quotationtest::kQuotationByteOrders;

// 36 an hour for the machine and 50 for the operator, 7 + 3 + 4 s a shot of two parts,
// 9 s finishing, 1000 mm³ of a material of density 1.2 at 2 (all in euros).
void SetUpProduction(CPricoraCalc& calc, uint32_t parts, uint32_t batch)
{
    // A new calculation has no technology selected, so the first is chosen before the process is
    // filled in.
    calc.SelectTechnology(0);
    // Two cavities halve the machine's share: 14 s at 36 an hour cost 0.14 a shot and 0.07 a part.
    calc.part.cavityMultiplicity = 2;
    CPricoraMouldingProcess& m = *calc.mouldingProcess;
    m.numberOfParts = parts;
    m.batchSize = batch;
    // The 3 s of cooling are the one part of the 14 s cycle set here; the other 11 s come with the
    // new calculation.
    m.coolingTime = 3.0;
    m.machine.MachineCost = 36.0;
    m.machine.MachineCurrency = L"EUR";
    m.material.Density = 1.2;
    m.material.Cost = 2.0;
    // Written in lower case on purpose: the expected costs contain no conversion, so "eur" has to
    // count as the same currency as "EUR".
    m.material.Currency = L"eur";
    // 1000 mm³ are 1 cm³, which weighs 1.2 g at this density; 0.0012 kg at 2 a kilogram make
    // 0.0024 a part.
    m.partVolume = 1000.0;
}

} // namespace

TEST(MouldingProcess, CostPerPart)
{
    // Worked out by hand from the rules: set-up ((batches − 1) · 10 + max(10, 20)) min at
    // 86 an hour, shared by the parts; machine time per shot over the cavities; finishing
    // at the operator's wage; the material; then the additional and extra costs.
    const struct {
        const char* what;
        // The batches are rounded up: 100 parts in batches of 30 need four, 20 parts need one. A
        // zero in either field gives a cost of 0 and no division.
        uint32_t parts, batch;
        // A plain function pointer, so the lambdas in the table must not capture anything.
        void (*change)(CPricoraMouldingProcess&);
        // For four batches: set-up of 3 · 10 + 20 = 50 min at 86 an hour is 71.667, or 0.716667 a
        // part; with 0.07 machine, 0.125 finishing and 0.0024 material that makes 0.914067. One
        // batch of 20 parts has 20 min, 1.433333 a part, and so 1.630733.
        float costPerPart;
    } cases[] = {
        {"no parts", 0, 30, [](CPricoraMouldingProcess&) {}, 0.0f},
        {"no batch size", 100, 0, [](CPricoraMouldingProcess&) {}, 0.0f},
        {"four batches", 100, 30, [](CPricoraMouldingProcess&) {}, 0.914066672f},
        {"one batch", 20, 30, [](CPricoraMouldingProcess&) {}, 1.63073337f},
        {"ten percent waste", 100, 30,
         [](CPricoraMouldingProcess& m) {
             // Unit 1 reads the waste as a percentage: the material rises from 0.0024 to 0.00264,
             // the total by 0.00024.
             m.wastedMaterialUnit = 1;
             m.wastedMaterial = 10.0;
         },
         0.914306641f},
        {"additional per volume, extra in percent", 100, 30,
         [](CPricoraMouldingProcess& m) {
             // Unit 1 charges by volume: 0.001 · 1000 mm³ adds 1 to each part.
             m.additionalCostUnit = 1;
             m.additionalCostPerVolume = 0.001;
             // Unit 1 makes the extra cost a percentage of all that comes before it: (0.914067 +
             // 1) · 1.1 = 2.105473.
             m.extraCostUnit = 1;
             m.extraCost = 10.0;
         },
         2.10547328f},
    };
    for (const auto& c : cases) {
        CPricoraCalc calc(true);
        SetUpProduction(calc, c.parts, c.batch);
        CPricoraMouldingProcess& m = *calc.mouldingProcess;
        c.change(m);
        // With std::nullopt the process's own partVolume is used; a given volume replaces it, as
        // the last call of this test shows.
        quotation::ComputeCostPerPart(m, std::nullopt);
        // The cycle time is worked out even where there are no parts or no batch size.
        EXPECT_DOUBLE_EQ(m.cycleTime, 14.0) << c.what;
        EXPECT_FLOAT_EQ(m.costPerPart, c.costPerPart) << c.what;
        // The product is formed in double and narrowed once, so the expected total carries no
        // second float rounding.
        EXPECT_FLOAT_EQ(m.totalCost, float(double(m.costPerPart) * c.parts)) << c.what;
        EXPECT_FLOAT_EQ(m.costPerPart2, m.costPerPart) << c.what << ": one currency";
    }

    CPricoraCalc calc(true);
    SetUpProduction(calc, 100, 30);
    calc.part.cavityMultiplicity = 0; // no cavities recorded: one part per shot
    quotation::ComputeCostPerPart(*calc.mouldingProcess, 2000.0);
    EXPECT_DOUBLE_EQ(calc.mouldingProcess->partVolume, 2000.0) << "the bound part's volume";
    // One part per shot carries the full 0.14 of machine time, 0.07 more than before, and the
    // doubled volume adds another 0.0024 of material.
    EXPECT_FLOAT_EQ(calc.mouldingProcess->costPerPart, float(0.914066672 + 0.07 + 0.0024));
}

TEST(MouldingProcess, TheRecordByFileVersion)
{
    CPricoraCalc calc(true);
    CPricoraMouldingProcess& written = *calc.mouldingProcess;
    // The values written differ from those a new process starts with, so a field that was not read
    // can be told from one that was.
    written.material = MPQPropertyInjMaterial(L"PA6");
    written.machine = MPQPropertyMachine(L"Press 80");
    written.coolingTime = 1.5;
    written.costPerPart = 2.5f;
    written.numberOfParts = 1000;
    written.partVolume = 12.0;
    written.operatorWages = 60.0;
    written.extraCostUnit = 1;
    written.totalCost2 = 7.0f;
    written.auxValue = 3.0;
    written.batchSize = 50;
    written.batchSetupTime = 15.0;

    for (unsigned char order : kQuotationByteOrders) {
        MFileMemory file;
        ASSERT_TRUE(file.OPEN_WRITE(0, nullptr));
        // The byte order is set after opening and before the first write, so the whole record is
        // in one order.
        file.SET_FILESWAP(order);
        // The old text shows that a successful write clears the error.
        std::wstring error = L"old";
        ASSERT_TRUE(written.WriteRecord(file, error));
        EXPECT_TRUE(error.empty());

        // The same bytes are read as three versions. This works because newer fields stand at the
        // end: an older version stops earlier and leaves them at their initial values.
        const struct {
            int version;
            bool values13, batch14;
        } versions[] = {{12, false, false}, {13, true, false}, {14, true, true}};
        for (const auto& v : versions) {
            quotationtest::Reopen(file, order);
            // A fresh object for each version; with a reused one, values of the version before
            // would hide a skipped field.
            CPricoraMouldingProcess read(&calc);
            ASSERT_TRUE(read.ReadRecord(file, v.version, error)) << v.version;
            EXPECT_EQ(read.material.Name, L"PA6");
            EXPECT_EQ(read.machine.Name, L"Press 80");
            EXPECT_DOUBLE_EQ(read.coolingTime, 1.5);
            EXPECT_EQ(read.costPerPart, 2.5f);
            EXPECT_EQ(read.numberOfParts, 1000u);
            EXPECT_DOUBLE_EQ(read.partVolume, 12.0);
            // 50 is the wage a new process starts with, so version 12 must leave it untouched.
            EXPECT_DOUBLE_EQ(read.operatorWages, v.values13 ? 60.0 : 50.0) << v.version;
            EXPECT_EQ(read.extraCostUnit, v.values13 ? 1 : 0) << v.version;
            EXPECT_EQ(read.totalCost2, v.values13 ? 7.0f : 0.0f) << v.version;
            EXPECT_DOUBLE_EQ(read.auxValue, v.values13 ? 3.0 : 0.0) << v.version;
            EXPECT_EQ(read.batchSize, v.batch14 ? 50u : 0u) << v.version;
            EXPECT_DOUBLE_EQ(read.batchSetupTime, v.batch14 ? 15.0 : 10.0) << v.version;
        }

        // Before version 11 the record does not exist, so reading succeeds without taking anything
        // from the file.
        CPricoraMouldingProcess untouched(&calc);
        quotationtest::Reopen(file, order);
        EXPECT_TRUE(untouched.ReadRecord(file, 10, error)) << "no record before version 11";
        EXPECT_EQ(untouched.material.Name, L"unspecified");

        // Four bytes before the end there is too little left for a record, so reading has to fail
        // and give a reason.
        file.SEEK(file.SIZE() - 4, 0);
        EXPECT_FALSE(untouched.ReadRecord(file, 14, error));
        EXPECT_FALSE(error.empty());
    }
}

TEST(MouldingProcess, UnitTextsAndCaptions)
{
    CPricoraCalc calc(true);
    calc.SelectTechnology(0);
    const CPricoraMouldingProcess& m = *calc.mouldingProcess;
    const std::wstring cubed = quotation::WastedMaterialUnitText(0);
    // Just the ending is fixed here; the length unit in front of it is left open.
    EXPECT_EQ(cubed.substr(cubed.size() - 2), L"^3");
    const struct {
        std::wstring got;
        // A unit number outside the known choices gives "---" and no error, as 2, -1 and 5 show
        // for the three functions.
        std::wstring expected;
    } cases[] = {{quotation::WastedMaterialUnitText(1), L"%"},
                 {quotation::WastedMaterialUnitText(2), L"---"},
                 {quotation::AdditionalCostUnitText(0, m), L"EUR/kg"},
                 {quotation::AdditionalCostUnitText(1, m), L"EUR/" + cubed},
                 {quotation::AdditionalCostUnitText(-1, m), L"---"},
                 {quotation::ExtraCostUnitText(0, m), L"EUR"},
                 {quotation::ExtraCostUnitText(1, m), L"%"},
                 {quotation::ExtraCostUnitText(5, m), L"---"}};
    for (const auto& c : cases)
        EXPECT_EQ(c.got, c.expected);

    // Labels 91-94 go to captions 1, 3, 4, 5 and 95-108 to 7-20; 2 and 6 stay.
    CPricoraTuningParameters& t = *calc.CurrentTechnology();
    // Each label holds its own index as text, so a caption tells which label it was copied from.
    for (size_t i = 0; i < t.Labels.captions.size(); ++i)
        t.Labels.captions[i] = std::to_wstring(i);
    // The array counts from 0, so indices 1 and 5 are captions 2 and 6.
    calc.mouldingProcess->captions[1] = L"kept";
    calc.mouldingProcess->captions[5] = L"kept";
    calc.UpdateMouldingCaptions();
    // From caption 7 on, the label is the caption's number plus 88: 7 gets 95 and 20 gets 108.
    const std::array<std::wstring, 20> expected = {L"91", L"kept", L"92",  L"93",  L"94",  L"kept", L"95",
                                                   L"96", L"97",   L"98",  L"99",  L"100", L"101",  L"102",
                                                   L"103", L"104", L"105", L"106", L"107", L"108"};
    EXPECT_EQ(calc.mouldingProcess->captions, expected);
}
