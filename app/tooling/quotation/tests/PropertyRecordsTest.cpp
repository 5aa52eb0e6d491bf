// The material and machine records: labels, value texts, the text line and the file record.
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "QuotationTestSupport.h"
#include "tooling/quotation/PropertyRecords.h"

namespace {

using quotationtest::SampleMaterial;

using quotationtest::kQuotationByteOrders;

// Runs WriteBinary into a memory file and returns a copy of the bytes, because the file and its
// buffer end with this function. Tests that need a damaged or reordered record change the copy.
std::vector<unsigned char> Written(const MPQProperty& record, unsigned char order)
{
    MFileMemory file;
    EXPECT_TRUE(file.OPEN_WRITE(0, nullptr));
    // The order has to be set before the record is written, as it governs how the numbers are
    // stored.
    file.SET_FILESWAP(order);
    EXPECT_TRUE(record.WriteBinary(file));
    return std::vector<unsigned char>(file.GET_BUFFER(), file.GET_BUFFER() + file.SIZE());
}

} // namespace

TEST(PropertyRecords, NewRecordsHaveTheirLabelsAndDefaults)
{
    const MPQPropertyInjMaterial material(L"ABS");
    EXPECT_EQ(material.count, 9);
    ASSERT_EQ(material.GetLabels().size(), 9u);
    EXPECT_EQ(material.GetLabels()[2], L"Cost");
    // The ninth position belongs to the count but has neither a label nor, further down, a value
    // text, so code that lists the fields has to cope with an empty pair.
    EXPECT_EQ(material.GetLabels()[8], L"");
    EXPECT_EQ(material.Currency, L"EUR");
    EXPECT_EQ(material.extraText, L"Thermoplastic");
    const std::vector<std::wstring> texts = material.GetValueTexts();
    ASSERT_EQ(texts.size(), 9u);
    EXPECT_EQ(texts[0], L"ABS");
    // Density is shown with six decimals and the cost below with three. ValuesDiffer works on
    // these texts, so the decimals chosen here also decide which changes it notices.
    EXPECT_EQ(texts[1], L"0.000000");
    EXPECT_EQ(texts[2], L"0.000");
    EXPECT_EQ(texts[3], L"EUR");
    EXPECT_EQ(texts[8], L"");

    MPQPropertyMachine machine(L"Press 80t");
    machine.MachineCost = 45.5;
    EXPECT_EQ(machine.count, 4);
    EXPECT_EQ(machine.GetLabels()[3], L"Max shotweight");
    EXPECT_EQ(machine.GetValueTexts(), (std::vector<std::wstring>{L"Press 80t", L"45.500000", L"EUR", L"0.000000"}));
    EXPECT_TRUE(machine.UsesCurrency(L"EUR"));
    // The comparison of currency codes minds the case: "EUR" is used, "eur" is not.
    EXPECT_FALSE(machine.UsesCurrency(L"eur"));
}

TEST(PropertyRecords, TheTextLineKeepsNamesWithBlanksAndSixDigits)
{
    const MPQPropertyInjMaterial written = SampleMaterial();
    std::stringstream line;
    written.WriteText(line);
    // Numbers keep six significant digits: 1.3612345678 becomes 1.36123 and 0.000123456789 becomes
    // 0.000123457. A tab ends each field, the last one included, which is why a name may hold
    // blanks.
    EXPECT_EQ(line.str(), "PA 6 GF30 black\t1.36123\t2.5\tUSD\t220\t90.5\t80\t0.000123457\t");
    // Starts under another name, so that the name compared below can have come from the line
    // alone.
    MPQPropertyInjMaterial read(L"other");
    ASSERT_TRUE(read.ReadText(line));
    EXPECT_EQ(read.Name, written.Name);
    EXPECT_EQ(read.Currency, L"USD");
    EXPECT_DOUBLE_EQ(read.Density, 1.36123);
    EXPECT_DOUBLE_EQ(read.Diffusivity, 0.000123457);
    EXPECT_EQ(read.extraText, L"Thermoplastic") << "not part of the line";

    MPQPropertyMachine machine(L"Big press");
    machine.MachineCost = 120.25;
    machine.MachineCurrency = L"GBP";
    machine.MaxShotweight = 1500;
    std::stringstream machineLine;
    machine.WriteText(machineLine);
    MPQPropertyMachine back;
    ASSERT_TRUE(back.ReadText(machineLine));
    EXPECT_FALSE(quotation::ValuesDiffer(back, machine));

    // A number that is not one leaves the stream failed.
    std::stringstream bad("Name\tdense\t1\tEUR\t1\t1\t1\t1\t");
    // In the line above, "dense" stands where the density belongs, right after the name.
    MPQPropertyInjMaterial broken;
    EXPECT_FALSE(broken.ReadText(bad));
}

TEST(PropertyRecords, ValuesDifferSeesOnlyWhatTheTextsShow)
{
    // The sample's cost of 2.5 shows as 2.500. Adding 0.0004 still gives 2.500, while adding 0.001
    // gives 2.501 and counts as a difference. The density shows as 1.361235 before and after its
    // small change.
    const MPQPropertyInjMaterial a = SampleMaterial();
    struct Case {
        const char* what;
        void (*change)(MPQPropertyInjMaterial&);
        bool differs;
    } const cases[] = {
        {"fourth cost decimal", [](MPQPropertyInjMaterial& m) { m.Cost += 0.0004; }, false},
        {"seventh density decimal", [](MPQPropertyInjMaterial& m) { m.Density += 0.0000001; }, false},
        {"third cost decimal", [](MPQPropertyInjMaterial& m) { m.Cost += 0.001; }, true},
        {"currency", [](MPQPropertyInjMaterial& m) { m.Currency = L"EUR"; }, true},
        {"extra text", [](MPQPropertyInjMaterial& m) { m.extraText = L"other"; }, false},
    };
    for (const Case& c : cases) {
        MPQPropertyInjMaterial b = a;
        c.change(b);
        EXPECT_EQ(quotation::ValuesDiffer(a, b), c.differs) << c.what;
    }
    // Records of different kinds differ even under the same name: one has nine value texts, the
    // other four.
    EXPECT_TRUE(quotation::ValuesDiffer(a, MPQPropertyMachine(a.Name)));
}

TEST(PropertyRecords, BinaryRecordsRoundTripUnderBothByteOrders)
{
    for (const unsigned char order : kQuotationByteOrders) {
        SCOPED_TRACE(int(order));
        const MPQPropertyInjMaterial material = SampleMaterial();
        // For the sample this is 82 bytes: three texts, each behind a 4-byte count (19, 8 and 7
        // bytes), and six doubles of 8 bytes.
        std::vector<unsigned char> bytes = Written(material, order);
        // Name, extra text and currency, then the cost before the density.
        ASSERT_EQ(bytes.size(), 4 + 15 + 4 + 4 + 4 + 3 + 6 * 8u);
        MFileMemory file;
        ASSERT_TRUE(file.OPEN_READ(int32_t(bytes.size()), bytes.data()));
        file.SET_FILESWAP(order);
        MPQPropertyInjMaterial read;
        ASSERT_TRUE(read.ReadBinary(file));
        EXPECT_EQ(read.Name, material.Name);
        EXPECT_EQ(read.extraText, L"kept");
        EXPECT_EQ(read.Currency, L"USD");
        EXPECT_EQ(read.Cost, material.Cost);
        EXPECT_EQ(read.Density, material.Density);
        EXPECT_EQ(read.Diffusivity, material.Diffusivity);
        // The texts take the first 34 bytes, so the first number starts there. Reading it directly
        // pins the stored order; a round trip alone would still pass if writer and reader both
        // swapped two fields.
        ASSERT_TRUE(file.SEEK(4 + 15 + 4 + 4 + 4 + 3, 0));
        double first = 0.0;
        ASSERT_EQ(file.READ(&first, 1), 1u);
        EXPECT_EQ(first, material.Cost);

        MPQPropertyMachine machine(L"Press \u00e9");
        machine.MachineCost = 33.25;
        machine.MachineCurrency = L"JPY";
        machine.MaxShotweight = 250.0;
        bytes = Written(machine, order);
        MFileMemory machineFile;
        ASSERT_TRUE(machineFile.OPEN_READ(int32_t(bytes.size()), bytes.data()));
        machineFile.SET_FILESWAP(order);
        MPQPropertyMachine back;
        ASSERT_TRUE(back.ReadBinary(machineFile));
        EXPECT_EQ(back.Name, machine.Name);
        EXPECT_EQ(back.MachineCost, 33.25);
        EXPECT_EQ(back.MachineCurrency, L"JPY");
        EXPECT_EQ(back.MaxShotweight, 250.0);
    }
}

TEST(PropertyRecords, TextCountsThatCannotBeRightFailTheRecord)
{
    // Two negative counts and two too large for the 8 bytes that follow. The smallest int is
    // spelled as a subtraction because 2147483648 does not fit an int literal.
    for (const int32_t n : {-1, -2147483647 - 1, 1000, 2147483647}) {
        std::vector<unsigned char> bytes(4 + 8);
        std::memcpy(bytes.data(), &n, 4);
        MFileMemory file;
        ASSERT_TRUE(file.OPEN_READ(int32_t(bytes.size()), bytes.data()));
        MPQPropertyMachine machine(L"kept");
        EXPECT_FALSE(machine.ReadBinary(file)) << n;
        EXPECT_EQ(machine.Name, L"kept") << n;
    }
    // A record cut inside its last number.
    std::vector<unsigned char> bytes = Written(SampleMaterial(), MSwap::MACHINE_ORDER);
    // Drops one byte of the last double, so all the texts and the first five numbers are still
    // readable. ReadBinary fills the record as it goes and does not undo this on failure.
    bytes.resize(bytes.size() - 1);
    MFileMemory file;
    ASSERT_TRUE(file.OPEN_READ(int32_t(bytes.size()), bytes.data()));
    MPQPropertyInjMaterial material;
    EXPECT_FALSE(material.ReadBinary(file));
    EXPECT_EQ(material.Name, L"PA 6 GF30 black") << "fields before the failure keep their values";
}
