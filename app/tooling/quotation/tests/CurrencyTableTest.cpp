// The currency table: codes, conversions, the base, its file record and its registry copy.
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "QuotationTestSupport.h"
#include "common/strings/MString.h"
#include "platform/mfc/AfxException.h"
#include "platform/win/files/Registry.h"
#include "tooling/quotation/CurrencyTable.h"
#include "tooling/quotation/QuotationPrompts.h"

namespace {

using quotation::CurrencyCode;
using quotationtest::kQuotationByteOrders;

// The base code is the unnamed value of this key. Each currency has a subkey named by its code,
// with the rate as the unnamed value and the name under "Name".
constexpr const wchar_t* kCurrencyKey = L"SOFTWARE\\Harrowgrove\\Currency";

using quotationtest::RecordedPrompts;

// Lists the direct subkeys. A key that does not exist gives an empty list, so a test sees a wrong
// count and not an error.
std::vector<std::wstring> Subkeys(const wchar_t* path)
{
    std::vector<std::wstring> names;
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, path, 0, KEY_READ, &key) != ERROR_SUCCESS)
        return names;
    for (DWORD i = 0;; ++i) {
        wchar_t name[256];
        // RegEnumKeyExW takes the buffer size here and overwrites it with the length of the name.
        // It has to be set again in each round, or a short name would leave too little room for a
        // longer one after it.
        DWORD chars = 256;
        // The end of the list is reported as an error code too, so any failure ends the loop.
        if (RegEnumKeyExW(key, i, name, &chars, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS)
            break;
        names.emplace_back(name, chars);
    }
    RegCloseKey(key);
    return names;
}

std::wstring RegText(const std::wstring& path, const wchar_t* value)
{
    MString text;
    return text.LOAD_REG_STRING(HKEY_CURRENT_USER, path.c_str(), value) ? std::wstring(text.C_STR()) : L"<none>";
}

} // namespace

TEST(Currencies, ACurrencyTakesThreeUpperCaseLettersOfItsText)
{
    // The code is cut after three characters and upper-cased; shorter texts stay short and are not
    // padded.
    const std::pair<const wchar_t*, const wchar_t*> cases[] = {
        {L"euro", L"EUR"}, {L"Us", L"US"}, {L"", L""}, {L"chf franc", L"CHF"}};
    for (const auto& [text, code] : cases) {
        const MCurrency currency(text, L"name");
        EXPECT_EQ(currency.Code(), code) << text;
        EXPECT_EQ(currency.code[3], 0) << "always terminated";
        EXPECT_FLOAT_EQ(currency.rate, 1.0f);
    }
    // A list grown by one takes the default currency of the language library's strings.
    std::vector<MCurrency> list(1);
    EXPECT_EQ(list[0].Code(), L"EUR");
    EXPECT_EQ(list[0].name, L"Euro");
    EXPECT_FLOAT_EQ(list[0].rate, 1.0f);
    // Both sides are reduced to USD before the comparison, so the case and a fourth letter make no
    // difference.
    EXPECT_FALSE(quotation::CodesDiffer(CurrencyCode(L"usd"), CurrencyCode(L"USDX")));
    EXPECT_TRUE(quotation::CodesDiffer(CurrencyCode(L"USD"), CurrencyCode(L"USE")));
}

TEST(Currencies, ANewTableHoldsTheFourResourceCurrencies)
{
    const MCurrencyTable table;
    ASSERT_EQ(table.items.size(), 4u);
    EXPECT_EQ(table.baseIndex, 0);
    const wchar_t* codes[] = {L"EUR", L"GBP", L"USD", L"JPY"};
    // A rate is the amount of the currency that equals one unit of the base, so 1 EUR is 0.6207
    // GBP.
    const float rates[] = {1.0f, 0.6207f, 0.8938f, 112.719f};
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(table.items[i].Code(), codes[i]);
        EXPECT_EQ(table.items[i].rate, rates[i]);
    }
    EXPECT_EQ(table.items[1].name, L"Pound sterling");
}

TEST(Currencies, ConversionAndBaseChange)
{
    MCurrencyTable table;
    const auto eur = CurrencyCode(L"EUR"), gbp = CurrencyCode(L"GBP"), jpy = CurrencyCode(L"JPY");
    // The amount is divided by the rate of the source and multiplied by that of the target: 100 /
    // 1 * 0.6207 = 62.07, and back 62.07 / 0.6207 * 1 = 100.
    const float there = quotation::Convert(table, eur, gbp, 100.0f);
    EXPECT_FLOAT_EQ(there, 62.07f);
    EXPECT_FLOAT_EQ(quotation::Convert(table, gbp, eur, there), 100.0f);
    // Unknown or equal codes leave the amount.
    EXPECT_EQ(quotation::Convert(table, CurrencyCode(L"XYZ"), gbp, 5.0f), 5.0f);
    EXPECT_EQ(quotation::Convert(table, eur, CurrencyCode(L"XYZ"), 5.0f), 5.0f);
    EXPECT_EQ(quotation::Convert(table, gbp, gbp, 5.0f), 5.0f);

    // A new base divides every rate by the old rate of that currency: JPY goes from 112.719 to 1
    // and EUR from 1 to 1 / 112.719.
    quotation::SetBase(table, 3);
    EXPECT_EQ(table.baseIndex, 3);
    EXPECT_EQ(table.items[3].rate, 1.0f);
    EXPECT_EQ(table.items[0].rate, 1.0f / 112.719f);
    quotation::SetBaseByCode(table, CurrencyCode(L"xyz"));
    EXPECT_EQ(table.baseIndex, 3) << "an unknown code changes nothing";
    quotation::SetBaseByCode(table, eur);
    EXPECT_EQ(table.baseIndex, 0);
    // The rate went through two divisions, so it may differ from 112.719 in the last digits and is
    // not compared exactly.
    EXPECT_FLOAT_EQ(table.items[3].rate, 112.719f);
    (void)jpy;

    // Indices outside the table and unusable rates are refused and change nothing.
    const MCurrencyTable before = table;
    EXPECT_THROW(quotation::SetBase(table, 4), CInvalidArgException);
    EXPECT_THROW(quotation::SetBase(table, -1), CInvalidArgException);
    EXPECT_THROW(quotation::GetCurrency(table, 4), CInvalidArgException);
    for (const float bad : {0.0f, -1.0f, std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity()})
        EXPECT_THROW(quotation::AddCurrency(table, L"BAD", L"Bad", bad), CInvalidArgException) << bad;
    // DiffersFrom() looks only at the currencies of its first argument, but a currency added to
    // `table` would show in it; the size check also states the failure directly.
    EXPECT_EQ(table.items.size(), before.items.size());
    EXPECT_FALSE(quotation::DiffersFrom(table, before));
}

TEST(Currencies, LookUpsAndDifferences)
{
    MCurrencyTable table;
    // The result is the index of the new entry, 4 after the four currencies of a new table.
    const int added = quotation::AddCurrency(table, L"chf", L"Swiss franc", 1.6f);
    EXPECT_EQ(added, 4);
    EXPECT_EQ(quotation::FindCurrency(table, CurrencyCode(L"CHF")), 4);
    EXPECT_EQ(quotation::FindCurrency(table, CurrencyCode(L"CHX")), -1);
    EXPECT_EQ(quotation::GetCurrency(table, 4).name, L"Swiss franc");

    MCurrencyTable empty;
    empty.items.clear();
    // The comparison is not symmetric: an empty first table has nothing that could differ, while
    // the currencies of a full one are missing from the empty one.
    EXPECT_FALSE(quotation::DiffersFrom(empty, table));
    EXPECT_TRUE(quotation::DiffersFrom(table, empty));
    MCurrencyTable other = table;
    EXPECT_FALSE(quotation::DiffersFrom(table, other));
    // Moves the rate to the next float above it, the smallest possible change. It must count, so
    // rates are compared without a tolerance.
    other.items[2].rate = std::nextafter(other.items[2].rate, 2.0f);
    EXPECT_TRUE(quotation::DiffersFrom(table, other));
    // Only a's currencies count.
    MCurrencyTable fewer;
    fewer.items.resize(1);
    EXPECT_FALSE(quotation::DiffersFrom(fewer, table));
}

// The table has a fifth currency, a name with a letter outside ASCII and a base other than the
// first, so each of these has to survive the file.
TEST(Currencies, BinaryRecordRoundTripsUnderBothByteOrders)
{
    MCurrencyTable table;
    quotation::AddCurrency(table, L"chf", L"Schweizer Franken \u00e9", 1.6f);
    quotation::SetBase(table, 2);
    for (const unsigned char order : kQuotationByteOrders) {
        SCOPED_TRACE(int(order));
        MFileMemory file;
        ASSERT_TRUE(file.OPEN_WRITE(0, nullptr));
        file.SET_FILESWAP(order);
        std::wstring error;
        ASSERT_TRUE(quotation::WriteBinary(file, table, error));

        quotationtest::Reopen(file, order);
        // Reads the start of the record by hand: the count, the base index, then the first
        // currency's code. This pins down the layout, which the round trip below cannot do.
        uint32_t count = 0;
        int32_t base = 0;
        ASSERT_EQ(file.READ(&count, 1), 1u);
        ASSERT_EQ(file.READ(&base, 1), 1u);
        EXPECT_EQ(count, 5u);
        EXPECT_EQ(base, 2);
        unsigned char code[4] = {};
        ASSERT_EQ(file.READ(code, 4), 4u);
        // The code is stored as four single bytes. Giving the length 4 to both strings brings the
        // closing zero into the comparison.
        EXPECT_EQ(std::string(reinterpret_cast<char*>(code), 4), std::string("EUR\0", 4));

        quotationtest::Reopen(file, order);
        MCurrencyTable read;
        // A new table already holds four currencies; clearing it makes sure that what is compared
        // came from the file.
        read.items.clear();
        ASSERT_TRUE(quotation::ReadBinary(file, read, error));
        EXPECT_EQ(read.baseIndex, 2);
        ASSERT_EQ(read.items.size(), 5u);
        for (size_t i = 0; i < 5; ++i) {
            EXPECT_EQ(read.items[i].Code(), table.items[i].Code());
            EXPECT_EQ(read.items[i].name, table.items[i].name);
            // The rates are stored in binary, so they must come back exactly and not just nearly.
            EXPECT_EQ(read.items[i].rate, table.items[i].rate);
        }
    }
}

TEST(Currencies, DamagedRecordsFailWithTheFieldsText)
{
    // Builds a record with one currency: count, base, code, name, rate. The count and base are
    // written as given, even if they do not fit, and `cut` bytes are dropped from the end. A cut
    // of 2 leaves half of the four-byte rate; a cut of 7 takes the whole rate and three bytes of
    // the name.
    auto record = [](uint32_t count, int32_t base, float rate, size_t cut) {
        MFileMemory out;
        EXPECT_TRUE(out.OPEN_WRITE(0, nullptr));
        out.WRITE(&count, 1);
        out.WRITE(&base, 1);
        const unsigned char code[4] = {'e', 'u', 'r', 0};
        out.WRITE(code, 4);
        MString(L"Euro of the monetary union").WRITE(out);
        out.WRITE(&rate, 1);
        std::vector<unsigned char> bytes(out.GET_BUFFER(), out.GET_BUFFER() + out.SIZE());
        bytes.resize(bytes.size() - cut);
        return bytes;
    };
    struct Case {
        const char* what;
        // A count larger than the record is found out when the next code cannot be read: with
        // 100000000 announced and one present, that is the second currency.
        uint32_t count;
        int32_t base;
        float rate;
        size_t cut;
        const wchar_t* error;
    } const cases[] = {
        {"rate cut", 1, 0, 1.0f, 2, L"The currency rate could not be read, or the table's rates are not usable."},
        {"name cut", 1, 0, 1.0f, 7, L"The currency name could not be read."},
        {"count beyond the bytes", 100000000, 0, 1.0f, 0, L"The currency code could not be read."},
        {"base past the end", 1, 1, 1.0f, 0, L"The currency rate could not be read, or the table's rates are not usable."},
        {"negative base", 1, -1, 1.0f, 0, L"The currency rate could not be read, or the table's rates are not usable."},
        {"zero rate", 1, 0, 0.0f, 0, L"The currency rate could not be read, or the table's rates are not usable."},
        {"NaN rate", 1, 0, std::numeric_limits<float>::quiet_NaN(), 0,
         L"The currency rate could not be read, or the table's rates are not usable."},
    };
    for (const Case& c : cases) {
        std::vector<unsigned char> bytes = record(c.count, c.base, c.rate, c.cut);
        MFileMemory file;
        ASSERT_TRUE(file.OPEN_READ(int32_t(bytes.size()), bytes.data()));
        MCurrencyTable table;
        // A known starting text shows whether the reader has set the error itself.
        std::wstring error = L"untouched";
        EXPECT_FALSE(quotation::ReadBinary(file, table, error)) << c.what;
        EXPECT_EQ(error, c.error) << c.what;
    }
    // The count itself missing: false, the error text as it was.
    unsigned char three[3] = {};
    // Three bytes are too few for the four-byte count. This failure sets no error text and leaves
    // the four currencies of the table in place.
    MFileMemory file;
    ASSERT_TRUE(file.OPEN_READ(3, three));
    MCurrencyTable table;
    std::wstring error = L"untouched";
    EXPECT_FALSE(quotation::ReadBinary(file, table, error));
    EXPECT_EQ(error, L"untouched");
    EXPECT_EQ(table.items.size(), 4u);
    // A good record of a lower-case code reads back upper-cased.
    std::vector<unsigned char> good = record(1, 0, 2.0f, 0);
    MFileMemory in;
    ASSERT_TRUE(in.OPEN_READ(int32_t(good.size()), good.data()));
    // The table still holds its four currencies here, so the single one afterwards shows that a
    // good read replaces the list and does not append to it.
    ASSERT_TRUE(quotation::ReadBinary(in, table, error));
    ASSERT_EQ(table.items.size(), 1u);
    EXPECT_EQ(table.items[0].Code(), L"EUR");
}

TEST(Currencies, TheRegistryCopyHoldsOneSubkeyPerCurrencyAndTheBaseCode)
{
    quotationtest::PrivateRegistry registry;
    // SaveToRegistry() takes no prompts argument, so its error boxes are collected through this
    // object, which has to exist before the first call.
    RecordedPrompts recorded;
    // A subkey of a currency the table no longer has goes; the others are rewritten.
    MString(L"9").SAVE_REG_STRING(HKEY_CURRENT_USER, L"SOFTWARE\\Harrowgrove\\Currency\\OLD", nullptr);
    // Registry key names ignore case, so this is the subkey of GBP. It must be kept and its "9"
    // replaced by the rate; the loop below checks that.
    MString(L"9").SAVE_REG_STRING(HKEY_CURRENT_USER, L"SOFTWARE\\Harrowgrove\\Currency\\gbp", nullptr);
    MCurrencyTable table;
    // Makes USD the base, so the rates written differ from those of a new table and the base code
    // is not simply the first currency.
    quotation::SetBase(table, 2);
    ASSERT_TRUE(quotation::SaveToRegistry(table));
    EXPECT_TRUE(recorded.prompts.errors.empty());
    std::vector<std::wstring> keys = Subkeys(kCurrencyKey);
    ASSERT_EQ(keys.size(), 4u);
    for (const MCurrency& currency : table.items) {
        const std::wstring path = std::wstring(kCurrencyKey) + L"\\" + currency.Code();
        // The rate is stored as text, so the comparison leaves room for rounding in the
        // conversion.
        EXPECT_FLOAT_EQ(float(std::wcstod(RegText(path, nullptr).c_str(), nullptr)), currency.rate) << path;
        EXPECT_EQ(RegText(path, L"Name"), currency.name);
    }
    EXPECT_EQ(RegText(kCurrencyKey, nullptr), L"USD");

    // A code that would nest keys is refused with an error box; the rest is still written.
    MCurrencyTable odd;
    // In a registry path the backslash separates levels, so this code would create a key B below a
    // key A.
    quotation::AddCurrency(odd, L"A\\B", L"Nested", 2.0f);
    EXPECT_FALSE(quotation::SaveToRegistry(odd));
    ASSERT_EQ(recorded.prompts.errors.size(), 1u);
    // Checks only the beginning of the message, up to the line break; what follows is left open.
    EXPECT_EQ(recorded.prompts.errors[0].rfind(L"The currency rates could not be saved in the registry.\n", 0), 0u);
    // The four valid currencies are still there and no key A was added. The base code has changed
    // from USD to EUR, so the save went on in spite of the refused entry.
    EXPECT_EQ(Subkeys(kCurrencyKey).size(), 4u);
    EXPECT_EQ(RegText(kCurrencyKey, nullptr), L"EUR");
}
