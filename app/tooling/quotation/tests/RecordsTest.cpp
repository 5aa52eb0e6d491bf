// The quotation record with its technology and caption records, in every version read.
#include <algorithm>
#include <cstring>
#include <deque>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "QuotationTestSupport.h"
#include "common/files/MFileMemory.h"
#include "platform/win/Format.h"
#include "tooling/quotation/PricoraCalc.h"
#include "tooling/quotation/TextRules.h"
#include "tooling/quotation/records/CaptionRecord.h"
#include "tooling/quotation/records/TechnologyRecord.h"

namespace {

using quotationtest::kQuotationByteOrders;

// Builds an old record field by field in the order given.
class RecordBuilder {
public:
    // Opens the memory file at once, so that fields can be added directly. The order is remembered
    // because Reopen has to set it again for reading.
    explicit RecordBuilder(unsigned char order)
    {
        EXPECT_TRUE(file.OPEN_WRITE(0, nullptr));
        file.SET_FILESWAP(order);
        m_order = order;
    }
    // These short methods fix the stored width by their parameter type: 4 bytes for F and I, 2 for
    // S, 1 for Byte. They return the builder, so a row of fields can be chained.
    RecordBuilder& F(float v) { return Put(v); }
    RecordBuilder& I(int32_t v) { return Put(v); }
    RecordBuilder& S(int16_t v) { return Put(v); }
    RecordBuilder& Byte(unsigned char v) { return Put(v); }
    RecordBuilder& Name(const std::wstring& text)
    {
        // Uses the program's own text writer: a count and then the ANSI bytes, the same form the
        // captions have.
        quotation::WriteAnsiRecord(file, text);
        return *this;
    }
    RecordBuilder& Currency(const char* code)
    {
        // A currency takes four bytes, and those the code leaves free stay zero. They are written
        // as characters, so the byte order does not change them. The code may have at most four
        // letters.
        char bytes[4] = {};
        std::memcpy(bytes, code, std::strlen(code));
        file.WRITE(bytes, 4);
        return *this;
    }
    // Ends the writing and returns the same file, set to its first byte, so the call can stand
    // directly in the argument list of a read function.
    MFileMemory& Reopen()
    {
        quotationtest::Reopen(file, m_order);
        return file;
    }
    // Public, so that tests can compare TELL with SIZE and see whether the reader consumed the
    // whole record.
    MFileMemory file;

private:
    template <typename T> RecordBuilder& Put(T v)
    {
        // Writes one element of the type T, which lets the file swap the value as a whole.
        file.WRITE(&v, 1);
        return *this;
    }
    unsigned char m_order = 0;
};

// Rows 2 to 20 of an old technology record: 2D cost, currencies (or indices), drawing
// factor, scale, wages, margins, the impression and influence factors, the offsets and
// the two divisions.
void OldRows(RecordBuilder& b, int version, float scale, float division, float drawing = 5.0f)
{
    // The rows in order: 2 the cost, 3 and 4 the currencies, 5 the drawing factor, 6 the scale, 7
    // and 8 the wages, 9 to 18 the loop, 19 and 20 the divisions. Below version 5 row 8 is absent
    // and the later rows move up.
    b.F(12.0f);
    // Up to version 3 a currency is a 4-byte index, after that a 4-byte code. The lower-case "usd"
    // is deliberate: it has to be read as USD.
    if (version <= 3)
        b.I(3).I(6);
    else
        b.Currency("usd").Currency("EUR");
    b.F(drawing).F(scale).F(55.0f);
    if (version >= 5)
        b.F(66.0f);
    for (int i = 0; i < 10; ++i)
        b.F(100.0f + float(i));
    b.F(division).F(division);
}

// The caption record of a layout with empty captions.
void EmptyCaptions(RecordBuilder& b, int version)
{
    // Layout numbers start at 1, hence the subtraction. Version 8 gets 92 captions, 9 and 12 get
    // 93, 13 gets 111, and 14 and 15 get 113.
    const int counts[] = {92, 93, 111, 113};
    for (int i = 0; i < counts[quotation::CaptionLayoutForVersion(version) - 1]; ++i)
        b.Name(L"");
}

CPricoraTuningParameters SampleTechnology()
{
    // The name holds a letter outside ASCII, so comparing names also tests the ANSI conversion.
    CPricoraTuningParameters t;
    t.Name = L"Sample \u00e9";
    t.Cost2DData = 3.0f;
    t.Currency = quotation::CurrencyCode(L"USD");
    t.drawingCostFactor = 20.0f;
    t.GeneralScale = 140.0f;
    t.ToolMakerWages = 51.0f;
    t.ToolDesignWages = 61.0f;
    t.Finishing = 111.0f;
    t.Cooling = 95.0f;
    t.CopperVsGraphite = 40.0f;
    // ABS at index 1 is current, and MaterialInfluence below repeats its 120. The silent read of a
    // quotation relies on this pairing when it moves a technology to the record's material.
    t.Materials = {CPricoraMaterial(L"PA", 80.0f), CPricoraMaterial(L"ABS", 120.0f)};
    t.CurrentMaterial = 1;
    t.MaterialInfluence = 120.0f;
    *t.Labels.Find(L"Draft") = L"Entformung";
    *t.Labels.Find(L"SetupTimeBatch") = L"Batch";
    return t;
}

} // namespace

TEST(CaptionRecord, LayoutsByVersionKeepWhatTheyLack)
{
    // Each caption gets a text of its own, so a caption read into the wrong position cannot look
    // right.
    CPricoraLabels written;
    for (size_t i = 0; i < written.captions.size(); ++i)
        written.captions[i] = L"c" + std::to_wstring(i);
    *written.Find(L"Draft") = L"\u20ac \u4e2d"; // the euro sign maps, the other does not
    const struct {
        int version, layout;
        bool otherMechanism2, moulding, batch;
    } cases[] = {{8, 1, false, false, false}, {9, 2, true, false, false}, {12, 2, true, false, false},
                 {13, 3, true, true, false}, {14, 4, true, true, true}, {15, 4, true, true, true}};
    for (unsigned char order : kQuotationByteOrders)
        for (const auto& c : cases) {
            MFileMemory file;
            ASSERT_TRUE(file.OPEN_WRITE(0, nullptr));
            file.SET_FILESWAP(order);
            // What is written is always the newest layout. Reading it under an older one stops
            // after fewer captions, and those the older layout does not know have to keep their
            // defaults.
            ASSERT_TRUE(quotation::WriteCaptionRecord(file, written));
            quotationtest::Reopen(file, order);
            EXPECT_EQ(quotation::CaptionLayoutForVersion(c.version), c.layout);
            CPricoraLabels read;
            // The fallback for the checks below: a caption the layout lacks is compared with a
            // fresh set, not with the written one.
            const CPricoraLabels defaults;
            ASSERT_TRUE(quotation::ReadCaptionRecord(file, read, c.layout)) << c.version;
            // The ANSI code page has no place for the second character, so it comes back as a
            // question mark.
            EXPECT_EQ(*read.Find(L"Draft"), L"\u20ac ?");
            EXPECT_EQ(*read.Find(L"SurfaceRequirementsUpper5"), *written.Find(L"SurfaceRequirementsUpper5"));
            EXPECT_EQ(*read.Find(L"OtherMechanical2"),
                      *(c.otherMechanism2 ? written : defaults).Find(L"OtherMechanical2"));
            EXPECT_EQ(*read.Find(L"TotalCost2nd"), *(c.moulding ? written : defaults).Find(L"TotalCost2nd"));
            EXPECT_EQ(*read.Find(L"SetupTimeBatch"), *(c.batch ? written : defaults).Find(L"SetupTimeBatch"));
            if (c.layout == 4)
                EXPECT_EQ(file.TELL(), file.SIZE()) << "the two empty positions are read too";
        }
}

TEST(CaptionRecord, ALengthBeyondTheRecordFailsAndKeepsTheCaption)
{
    for (const int32_t length : {-1, 1000}) {
        RecordBuilder b(MSwap::MACHINE_ORDER);
        // A valid caption, then a length with no bytes behind it: negative in one pass, beyond the
        // end in the other.
        b.Name(L"X").I(length);
        CPricoraLabels read;
        const std::wstring before = *read.Find(L"DimensionY");
        EXPECT_FALSE(quotation::ReadCaptionRecord(b.Reopen(), read, 1));
        // The caption before the damage is already taken over, so a failed read can leave the
        // captions partly changed.
        EXPECT_EQ(*read.Find(L"DimensionX"), L"X");
        EXPECT_EQ(*read.Find(L"DimensionY"), before);
    }
}

TEST(TechnologyRecord, CurrentVersionRoundTrips)
{
    const CPricoraTuningParameters written = SampleTechnology();
    for (unsigned char order : kQuotationByteOrders) {
        MFileMemory file;
        ASSERT_TRUE(file.OPEN_WRITE(0, nullptr));
        file.SET_FILESWAP(order);
        ASSERT_TRUE(quotation::WriteTechnologyRecord(file, written, true));
        quotationtest::Reopen(file, order);
        CPricoraTuningParameters read;
        // Set against the default, so that a reader that touched it would be noticed.
        read.areaFactorOff = true;
        // Starts as the opposite of what was written; true can then only come from the record.
        bool phase = false;
        ASSERT_TRUE(quotation::ReadTechnologyRecord(file, read, 15, true, &phase));
        // Ending exactly at the end shows that reader and writer agree on the length, which
        // matters because other blocks follow this record in a quotation.
        EXPECT_EQ(file.TELL(), file.SIZE());
        EXPECT_TRUE(phase);
        EXPECT_FALSE(read.DiffersFrom(written));
        EXPECT_EQ(read.Name, written.Name);
        EXPECT_EQ(read.Currency, written.Currency);
        EXPECT_EQ(read.drawingCostFactor, 20.0f);
        EXPECT_EQ(read.CopperVsGraphite, 40.0f);
        EXPECT_EQ(read.CurrentMaterialName(), L"ABS");
        EXPECT_EQ(read.Finishing, 111.0f);
        EXPECT_TRUE(read.areaFactorOff) << "not stored";
    }
}

TEST(TechnologyRecord, NamedLayoutsKeepWhatTheyLack)
{
    const CPricoraTuningParameters defaults;
    // The name appears in version 12, the group of four numbers at the end in version 15. A field
    // the version lacks keeps its default.
    const struct {
        int version;
        bool name, finishing;
    } cases[] = {{11, false, false}, {12, true, false}, {13, true, false}, {14, true, false}, {15, true, true}};
    for (const auto& c : cases) {
        RecordBuilder b(0);
        if (c.name)
            b.Name(L"Stored");
        OldRows(b, c.version, 140.0f, 100.0f);
        // The phase flag as a byte, two factors of which the second is CopperVsGraphite, and a
        // material count of 0.
        b.Byte(1).F(90.0f).F(50.0f).I(0);
        EmptyCaptions(b, c.version);
        // The index of the current material comes after the captions, not beside the material
        // list.
        b.I(0);
        if (c.finishing)
            b.F(1.0f).F(2.0f).F(3.0f).F(4.0f);
        CPricoraTuningParameters read;
        ASSERT_TRUE(quotation::ReadTechnologyRecord(b.Reopen(), read, c.version, true, nullptr)) << c.version;
        EXPECT_EQ(b.file.TELL(), b.file.SIZE()) << c.version;
        EXPECT_EQ(read.Name, c.name ? L"Stored" : defaults.Name) << c.version;
        // Finishing is the first and Cooling the last of the four closing numbers, so checking 1
        // and 4 shows that the whole group is in place.
        EXPECT_EQ(read.Finishing, c.finishing ? 1.0f : defaults.Finishing) << c.version;
        EXPECT_EQ(read.Cooling, c.finishing ? 4.0f : defaults.Cooling) << c.version;
        EXPECT_EQ(read.drawingCostFactor, 5.0f);
        // An empty stored caption is a value like any other and replaces the default text.
        EXPECT_EQ(*read.Labels.Find(L"Draft"), L"");
    }
}

TEST(TechnologyRecord, OldLayouts)
{
    const CPricoraTuningParameters defaults;
    // The want columns hold the result after conversion. For version 5 the stored scale 0.1
    // becomes 100 and the stored division 100 becomes 50; version 6 keeps 140 and 100 as they are.
    const struct {
        const char* what;
        int version;
        float scale, division, drawing;
        float wantScale, wantDivision, wantDrawing, wantDesignWages;
    } cases[] = {
        // Up to 5 the scale is stored in thousandths and the divisions doubled.
        {"version 5 scaled", 5, 0.1f, 100.0f, 20.0f, 100.0f, 50.0f, defaults.drawingCostFactor, 66.0f},
        // Version 4 has no design wages: they follow the toolmaker's.
        {"version 4 design wages", 4, 0.1f, 100.0f, 5.0f, 100.0f, 50.0f, defaults.drawingCostFactor, 55.0f},
        // Version 3 stores currency indices; 3 is the default code.
        {"version 3 index", 3, 0.1f, 100.0f, 5.0f, 100.0f, 50.0f, defaults.drawingCostFactor,
         defaults.ToolDesignWages},
        // The drawing factor is a calculation constant: taken only from version 8 on.
        {"version 6 keeps the drawing factor", 6, 140.0f, 100.0f, 20.0f, 140.0f, 100.0f, defaults.drawingCostFactor,
         66.0f},
    };
    for (const auto& c : cases) {
        RecordBuilder b(0);
        // These versions end after the rows, without materials, captions or an index, so the rows
        // make up the whole record.
        OldRows(b, c.version, c.scale, c.division, c.drawing);
        CPricoraTuningParameters read;
        EXPECT_TRUE(quotation::ReadTechnologyRecord(b.Reopen(), read, c.version, true, nullptr)) << c.what;
        EXPECT_FLOAT_EQ(read.GeneralScale, c.wantScale) << c.what;
        EXPECT_FLOAT_EQ(read.DivisionWorkingHours, c.wantDivision) << c.what;
        EXPECT_EQ(read.drawingCostFactor, c.wantDrawing) << c.what;
        // Versions 3 and 4 both lack design wages, yet differ: version 4 takes the toolmaker's 55,
        // version 3 keeps the default.
        EXPECT_EQ(read.ToolDesignWages, c.wantDesignWages) << c.what;
        EXPECT_EQ(read.Currency, c.version <= 3 ? quotation::CurrencyCodeFromResource(33825)
                                                : quotation::CurrencyCode(L"USD"))
            << c.what;
        // The old layouts do not store this factor; reading one sets it to 70, whatever the
        // technology had before.
        EXPECT_EQ(read.CopperVsGraphite, 70.0f) << c.what;
    }
    // Version 8 takes the drawing factor and the materials.
    RecordBuilder b8(0);
    OldRows(b8, 8, 140.0f, 100.0f, 20.0f);
    // Three materials with factors 10, 20 and 30. The index 2 written after the captions then
    // selects the third, C.
    b8.Byte(0).F(90.0f).F(50.0f).I(3).Name(L"A").F(10.0f).Name(L"B").F(20.0f).Name(L"C").F(30.0f);
    EmptyCaptions(b8, 8);
    b8.I(2);
    CPricoraTuningParameters read8;
    // Starts as true, so that the 0 in the record has to change it.
    bool phase = true;
    ASSERT_TRUE(quotation::ReadTechnologyRecord(b8.Reopen(), read8, 8, true, &phase));
    EXPECT_EQ(read8.drawingCostFactor, 20.0f);
    EXPECT_FALSE(phase);
    EXPECT_EQ(read8.CurrentMaterialName(), L"C");
    EXPECT_EQ(read8.CopperVsGraphite, 50.0f);
}

TEST(TechnologyRecord, MaterialCountsAndTheOldQuestion)
{
    // A count of 0 empties the list; a larger one appends entries at 100 before reading.
    for (const int32_t count : {0, 3}) {
        // Starts with two materials, so a count of 0 has to shrink the list and a count of 3 has
        // to extend it.
        CPricoraTuningParameters t = SampleTechnology();
        RecordBuilder b(0);
        b.Name(t.Name);
        OldRows(b, 12, 140.0f, 100.0f);
        b.Byte(1).F(90.0f).F(50.0f).I(count);
        for (int32_t i = 0; i < count; ++i)
            b.Name(L"M" + std::to_wstring(i)).F(i == 2 ? 100.0f : 7.0f);
        EmptyCaptions(b, 12);
        b.I(0);
        ASSERT_TRUE(quotation::ReadTechnologyRecord(b.Reopen(), t, 12, true, nullptr)) << count;
        ASSERT_EQ(t.Materials.size(), size_t(count));
        if (count == 3)
            EXPECT_EQ(t.Materials[2].Name, L"M2");
    }
    // A count beyond the bytes left fails before the list is sized.
    {
        CPricoraTuningParameters t = SampleTechnology();
        RecordBuilder b(0);
        OldRows(b, 8, 140.0f, 100.0f);
        b.Byte(1).F(90.0f).F(50.0f).I(0x7fffffff);
        EXPECT_FALSE(quotation::ReadTechnologyRecord(b.Reopen(), t, 8, true, nullptr));
        // The two materials the technology had are still there.
        EXPECT_EQ(t.Materials.size(), 2u);
    }
    // Version 4 values that differ ask; No leaves the technology exactly as it was.
    const struct {
        PromptAnswer answer;
        bool taken;
    } answers[] = {{PromptAnswer::No, false}, {PromptAnswer::Yes, true}};
    for (const auto& a : answers) {
        quotationtest::RecordedPrompts recorded;
        recorded.prompts.askAnswers = {a.answer};
        CPricoraTuningParameters t = SampleTechnology();
        RecordBuilder b(0);
        // A toolmaker's wage of 55 against the sample's 51, among others, makes the record differ.
        OldRows(b, 4, 0.1f, 100.0f);
        // The fourth argument is false here, so differing values may be asked about; the other
        // calls pass true and take them without a question. Answering No is still a successful
        // read.
        ASSERT_TRUE(quotation::ReadTechnologyRecord(b.Reopen(), t, 4, false, nullptr));
        EXPECT_EQ(recorded.prompts.questions.size(), 1u);
        EXPECT_EQ(t.CopperVsGraphite, a.taken ? 70.0f : 40.0f);
        EXPECT_EQ(t.ToolMakerWages, a.taken ? 55.0f : 51.0f);
    }
    // A short record fails.
    RecordBuilder b(0);
    // Four bytes are far too few for version 15, which expects a name first.
    b.F(1.0f);
    CPricoraTuningParameters t;
    EXPECT_FALSE(quotation::ReadTechnologyRecord(b.Reopen(), t, 15, true, nullptr));
}

namespace {

// A calculation with a technology of its own and values in every block.
void FillCalculation(CPricoraCalc& calc)
{
    calc.technologies.technologies.push_back(SampleTechnology());
    // Index 1 is the technology just added. This relies on a new calculation starting with exactly
    // one.
    calc.SelectTechnology(1);
    calc.part.deltaX = calc.part.deltaY = calc.part.deltaZ = 800000;
    calc.cavity.geometricComplexity = 2;
    calc.base.latchLocks = 3;
    calc.base.largeHydraulicRemovals = 4;
    calc.base.otherMechanism2 = 5;
    calc.base.injectionPressure = 700.0f;
    // The flag goes with the pressure above and marks it as a given value.
    calc.base.injectionPressureGiven = true;
    calc.additionalPercentage = 12;
    calc.diverseCosts = 345;
    calc.quotationGoal = 9000;
}

// Its record in this machine's byte order, still open for writing.
void WriteFilledCalculation(MFileMemory& file)
{
    // The calculation ends with this function, so tests work with nothing but its bytes and have
    // to reopen the file before reading.
    CPricoraCalc written(true);
    FillCalculation(written);
    ASSERT_TRUE(file.OPEN_WRITE(0, nullptr));
    std::wstring error;
    ASSERT_TRUE(written.Write(file, error)) << error;
}

} // namespace

TEST(QuotationRecord, RoundTripAndASilentReadKeepsTheUsersTechnology)
{
    quotationtest::PrivateRegistry registry;
    for (unsigned char order : kQuotationByteOrders) {
        CPricoraCalc written(true);
        FillCalculation(written);
        MFileMemory file;
        ASSERT_TRUE(file.OPEN_WRITE(0, nullptr));
        file.SET_FILESWAP(order);
        std::wstring error;
        ASSERT_TRUE(written.Write(file, error)) << error;

        // Installed after the writing, so only what the reading says is recorded.
        quotationtest::RecordedPrompts recorded;
        CPricoraCalc read(true);
        quotationtest::Reopen(file, order);
        bool choice = false;
        // The fourth argument is false, so this read may speak to the user: the technology missing
        // in the new calculation is added and announced.
        ASSERT_TRUE(read.Read(file, error, CPricoraCalc::kRecordVersion, false, choice, true)) << error;
        EXPECT_TRUE(error.empty());
        EXPECT_EQ(file.TELL(), file.SIZE());
        EXPECT_TRUE(read.cavity == written.cavity);
        EXPECT_TRUE(read.base == written.base);
        EXPECT_EQ(read.part.deltaX, written.part.deltaX);
        EXPECT_EQ(read.diverseCosts, 345);
        EXPECT_EQ(read.additionalPercentage, 12);
        EXPECT_EQ(read.quotationGoal, 9000);
        ASSERT_NE(read.CurrentTechnology(), nullptr);
        EXPECT_FALSE(read.CurrentTechnology()->DiffersFrom(*written.CurrentTechnology()));
        // The record keeps the quotation as a whole number with the fraction cut off, so the
        // computed value has to be truncated the same way before comparing.
        EXPECT_EQ(read.storedQuotation, quotation::CalcTruncateToInt(written.GetQuotation()));
        EXPECT_EQ(std::count(recorded.prompts.messages.begin(), recorded.prompts.messages.end(),
                             quotation::ResourceText(35245)),
                  1)
            << "the added technology is announced";
        // Drops the announcement, so that any message left afterwards comes from the check itself.
        recorded.prompts.messages.clear();
        read.CheckStoredQuotation(false);
        EXPECT_TRUE(recorded.prompts.messages.empty()) << "the stored quotation is the one computed";

        // The user's same-named technology differs: a silent read keeps it and moves its
        // current material to the record's.
        CPricoraCalc user(true);
        user.technologies.technologies.push_back(SampleTechnology());
        // A reference into the vector, valid only as long as nothing is added to it. The size
        // check after the read comes before its first use for that reason.
        CPricoraTuningParameters& mine = user.technologies.technologies.back();
        mine.ToolMakerWages = 99.0f;
        // Material 0 is PA, with an influence of 80. The record's current material is ABS at 120,
        // and both values have to follow it while the wages stay at 99.
        mine.CurrentMaterial = 0;
        mine.MaterialInfluence = 80.0f;
        quotationtest::Reopen(file, order);
        ASSERT_TRUE(user.Read(file, error, CPricoraCalc::kRecordVersion, true, choice, true)) << error;
        ASSERT_EQ(user.technologies.technologies.size(), 2u) << "nothing added";
        EXPECT_EQ(user.part.technologyIndex, 1);
        EXPECT_EQ(mine.ToolMakerWages, 99.0f);
        EXPECT_EQ(mine.CurrentMaterialName(), L"ABS");
        EXPECT_EQ(mine.MaterialInfluence, 120.0f);
        EXPECT_TRUE(recorded.prompts.questions.empty());
    }
}

TEST(QuotationRecord, HeaderAndDamage)
{
    quotationtest::PrivateRegistry registry;
    MFileMemory file;
    WriteFilledCalculation(file);
    std::wstring error;
    // Copied once, so that each case can cut or change a record of its own.
    const std::vector<unsigned char> bytes(file.GET_BUFFER(), file.GET_BUFFER() + file.SIZE());

    // The header is 18 characters long, so byte 17 is its last version digit and byte 0 its first
    // letter. Changing the letter does no harm, changing the digit rejects the record. Ten bytes
    // are too few for the header.
    const struct {
        const char* what;
        size_t patchAt; // header byte to change; SIZE_MAX for none
        size_t keep;    // bytes of the record kept
        unsigned error; // 1: the failing block's own text
    } cases[] = {
        {"a differing version digit", 17, bytes.size(), 35270},
        {"only the digits count", 0, bytes.size(), 0},
        {"a short header", SIZE_MAX, 10, 35270},
        {"cut in the base block", SIZE_MAX, 300, 35274},
        {"cut in the moulding record", SIZE_MAX, bytes.size() - 200, 1},
    };
    for (const auto& c : cases) {
        std::vector<unsigned char> record(bytes.begin(), bytes.begin() + c.keep);
        if (c.patchAt != SIZE_MAX)
            record[c.patchAt] = 'X';
        MFileMemory in;
        ASSERT_TRUE(in.OPEN_READ(int32_t(record.size()), record.data()));
        CPricoraCalc read(true);
        // A mark for the cases that fail in the header: it has to be 7 still, as nothing may be
        // read before the header is accepted. Cuts further back carry no such promise.
        read.diverseCosts = 7;
        bool choice = false;
        const bool ok = read.Read(in, error, CPricoraCalc::kRecordVersion, true, choice, true);
        EXPECT_EQ(ok, c.error == 0) << c.what;
        // An error of 1 in the table stands for a text that is not compared, only required not to
        // be empty.
        if (c.error > 1)
            EXPECT_EQ(error, quotation::ResourceText(c.error)) << c.what;
        if (c.error) {
            EXPECT_FALSE(error.empty()) << c.what;
        }
        if (c.error == 35270)
            EXPECT_EQ(read.diverseCosts, 7) << c.what << ": nothing read";
    }
}

namespace {

// A quotation record of an older version: one technology (or the table's set), every
// construction count 2 and the second other mechanism 6, goal 9000.
void OldQuotation(RecordBuilder& b, int version)
{
    // The header goes in as 18 plain characters without a terminator, in all versions alike.
    b.file.WRITE("Pricora v. 1.0.2.1", 18);
    // Before version 8 the part and cavity blocks had a form that is written by hand here; from 8
    // on the current classes can write them.
    if (version < 8) {
        b.Name(L"project").Name(L"product").I(1000).I(2000).I(3000).I(1).I(0).I(0).I(1).I(0).Byte(0);
        for (int i = 0; i < 17; ++i)
            b.I(0);
        b.Byte(1).I(20000).I(0);
    } else {
        CPricoraStlParameters part;
        // Both indices are set to the first entry, as the record carries one technology with one
        // material.
        part.technologyIndex = 0;
        part.materialIndex = 0;
        part.WriteRecord(b.file);
        CPricoraCavityParameters().WriteRecord(b.file);
    }
    b.I(1).I(1).I(1).F(700.0f).Byte(1);
    // Version 8 brought two more counts, for the medium and large hydraulic removals; older
    // records leave both at 0.
    for (int i = 0; i < (version >= 8 ? 13 : 11); ++i)
        b.I(2);
    // The minimal wall thickness, which stands before the second other mechanism of version 9.
    b.I(5000);
    if (version >= 9)
        b.I(6);
    if (version >= 8) {
        // The name precedes the technology here, because the technology record itself holds one
        // only from version 12 on.
        b.I(1).Name(L"Named");
        OldRows(b, version, 140.0f, 100.0f);
        b.Byte(0).F(90.0f).F(50.0f).I(1).Name(L"PP").F(70.0f);
        EmptyCaptions(b, version);
        b.I(0);
    } else {
        // Older records hold a fixed set of technologies without names: one in version 2, three in
        // versions 3 to 5, four in 6 and 7.
        const int records = version < 3 ? 1 : version < 6 ? 3 : 4;
        for (int i = 0; i < records; ++i) {
            OldRows(b, version, 0.1f, 100.0f);
            // In version 7 the phase byte follows the rows of each technology, with nothing after
            // it.
            if (version == 7)
                b.Byte(0);
        }
    }
    // The additional percentage, the diverse costs and the quotation. The quotation is a fraction
    // here and is read as 5000.
    b.S(12).I(345).F(5000.7f);
    if (version >= 7)
        b.I(9000);
    std::wstring error;
    // From version 4 on a currency table closes the record. It has to be read past to reach the
    // end, though the calculation keeps its own.
    if (version >= 4)
        quotation::WriteBinary(b.file, MCurrencyTable(), error);
}

} // namespace

TEST(QuotationRecord, OlderVersions)
{
    quotationtest::PrivateRegistry registry;
    // The first four flags tell what the version stores, then come the number of technologies and
    // the selected index after reading. Version 6 holds four technology records but leaves two in
    // the list, the second of them selected.
    const struct {
        int version;
        bool hydraulics, mechanism2, goal, currencies;
        size_t technologies;
        int32_t current;
        const wchar_t* name; // null: the text of 35259
    } cases[] = {
        {2, false, false, false, false, 1, 0, nullptr},  {3, false, false, false, false, 3, 0, nullptr},
        {6, false, false, false, true, 2, 1, nullptr},   {7, false, false, true, true, 2, 1, nullptr},
        {8, true, false, true, true, 2, 1, L"Named"},    {9, true, true, true, true, 2, 1, L"Named"},
    };
    for (unsigned char order : kQuotationByteOrders)
        for (const auto& c : cases) {
            RecordBuilder b(order);
            OldQuotation(b, c.version);
            CPricoraCalc calc(true);
            calc.part.technologyIndex = 0;
            // Not 0 on purpose: versions without a goal have to reset it, while the currencies and
            // the moulding process prepared below have to stay.
            calc.quotationGoal = 1;
            calc.currencies.items.resize(1);
            calc.mouldingProcess->numberOfParts = 77;
            std::wstring error;
            bool choice = false;
            MFileMemory& file = b.Reopen();
            ASSERT_TRUE(calc.Read(file, error, c.version, true, choice, true)) << c.version << ": " << error;
            // Reaching the end shows that the version's block sizes were all respected, including
            // those of blocks whose values are dropped.
            EXPECT_EQ(file.TELL(), file.SIZE()) << c.version;
            EXPECT_EQ(calc.base.latchLocks, 2u) << c.version;
            EXPECT_EQ(calc.base.mediumHydraulicRemovals, c.hydraulics ? 2u : 0u) << c.version;
            EXPECT_EQ(calc.base.largeHydraulicRemovals, c.hydraulics ? 2u : 0u) << c.version;
            EXPECT_EQ(calc.base.otherMechanism2, c.mechanism2 ? 6u : 0u) << c.version;
            EXPECT_EQ(calc.base.minimalWallThickness, 5000) << c.version;
            EXPECT_EQ(calc.quotationGoal, c.goal ? 9000 : 0) << c.version;
            EXPECT_EQ(calc.storedQuotation, 5000) << c.version;
            EXPECT_EQ(calc.currencies.items.size(), 1u) << c.version << ": the calculation's table stays";
            EXPECT_EQ(calc.mouldingProcess->numberOfParts, 77u) << c.version << ": no moulding record before 11";
            ASSERT_EQ(calc.technologies.technologies.size(), c.technologies) << c.version;
            EXPECT_EQ(calc.part.technologyIndex, c.current) << c.version;
            ASSERT_NE(calc.CurrentTechnology(), nullptr);
            // Technologies from before version 8 have no stored name and take the text of a
            // resource instead.
            EXPECT_EQ(calc.CurrentTechnology()->Name, c.name ? c.name : quotation::ResourceText(35259)) << c.version;
        }
}

TEST(QuotationRecord, ReadOnlyTechnologiesUseTheRecordsUnsaved)
{
    quotationtest::PrivateRegistry registry;
    quotationtest::RecordedPrompts recorded;
    RecordBuilder b(0);
    OldQuotation(b, 9);
    CPricoraCalc calc(true);
    // The list may not be changed, yet the record names a technology the user does not have. The
    // read still succeeds, with the record's technology current and one message that names it.
    calc.technologiesReadOnly = true;
    std::wstring error;
    bool choice = false;
    ASSERT_TRUE(calc.Read(b.Reopen(), error, 9, false, choice, true)) << error;
    ASSERT_NE(calc.CurrentTechnology(), nullptr);
    EXPECT_EQ(calc.CurrentTechnology()->Name, L"Named") << "not the last one listed";
    EXPECT_EQ(std::count(recorded.prompts.messages.begin(), recorded.prompts.messages.end(),
                         hvn::win::FormatW(quotation::ResourceText(35262).c_str(), L"Named")),
              1);
}

TEST(QuotationRecord, ADifferingTechnologyAsksTheUser)
{
    quotationtest::PrivateRegistry registry;
    MFileMemory file;
    WriteFilledCalculation(file);
    std::wstring error;

    // Yes keeps the user's technology, No adds the record's under a name asked for next, and
    // Cancel gives up the read. An empty name list stands for cancelling the name dialog.
    const struct {
        const char* what;
        PromptAnswer answer;
        std::deque<std::wstring> names;
        bool ok;
        size_t technologies;
        const wchar_t* current;
    } cases[] = {
        {"cancel", PromptAnswer::Cancel, {}, false, 2, nullptr},
        {"keep mine", PromptAnswer::Yes, {}, true, 2, L"Sample \u00e9"},
        {"add the record's", PromptAnswer::No, {L"Renamed"}, true, 3, L"Renamed"},
        {"add, name dialog cancelled", PromptAnswer::No, {}, false, 2, nullptr},
    };
    for (const auto& c : cases) {
        quotationtest::RecordedPrompts recorded;
        recorded.prompts.askAnswers = {c.answer};
        recorded.prompts.technologyNames = c.names;
        CPricoraCalc calc(true);
        calc.technologies.technologies.push_back(SampleTechnology());
        // The same name with other wages, 99 against the record's 51, is what raises the question.
        calc.technologies.technologies.back().ToolMakerWages = 99.0f;
        // All cases read the same file, so it has to be set back to its start each time.
        quotationtest::Reopen(file, MSwap::MACHINE_ORDER);
        bool choice = false;
        EXPECT_EQ(calc.Read(file, error, CPricoraCalc::kRecordVersion, false, choice, true), c.ok) << c.what;
        EXPECT_EQ(recorded.prompts.questions.size(), 1u) << c.what;
        EXPECT_EQ(calc.technologies.technologies.size(), c.technologies) << c.what;
        if (!c.ok) {
            // Cancelling the question and cancelling the name dialog end alike: the same error
            // text, and a technology list that is still the user's.
            EXPECT_EQ(error, quotation::ResourceText(35268)) << c.what;
            continue;
        }
        ASSERT_NE(calc.CurrentTechnology(), nullptr) << c.what;
        EXPECT_EQ(calc.CurrentTechnology()->Name, c.current) << c.what;
        // The wages tell whose technology is current: 99 is the user's, 51 the one from the
        // record.
        EXPECT_EQ(calc.CurrentTechnology()->ToolMakerWages, c.answer == PromptAnswer::Yes ? 99.0f : 51.0f) << c.what;
    }
}
