/*
 * Checks the list that binds document tags to worksheet cells, and the functions that turn cell
 * values into text. Saved writes a list to a memory file and hands back the raw bytes, and
 * LoadFrom feeds such bytes to another list, so the stream tests can compare, damage and reload
 * them without touching the disk. Addresses flattens a list into "tag@address" strings, so one
 * comparison covers both content and order.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/files/MFileMemory.h"
#include "reports/engine/bindings/ExcelTagBindings.h"

using namespace reports;

namespace {

// Keeps each tag in its stored spelling, so entries that are equal without case can still be told
// apart by the caller.
std::vector<std::wstring> Addresses(const MExcelTagAddressList& list)
{
    std::vector<std::wstring> out;
    for (auto it = list.Begin(); it != list.End(); ++it)
        out.push_back(it->GetTag() + L"@" + it->GetAddress());
    return out;
}

// The save result goes to ok instead of being asserted, because some tests expect a refusal. The
// bytes written so far come back either way.
std::vector<unsigned char> Saved(const MExcelTagAddressList& list, bool* ok = nullptr)
{
    MFileMemory file;
    EXPECT_TRUE(file.OPEN_WRITE(0, nullptr));
    const bool saved = list.Save(file);
    if (ok)
        *ok = saved;
    // The bytes are copied while the file is still open, so the result does not depend on the
    // buffer after CLOSE.
    const auto size = size_t(file.SIZE());
    std::vector<unsigned char> bytes(file.GET_BUFFER(), file.GET_BUFFER() + size);
    file.CLOSE();
    return bytes;
}

// Takes the bytes by value, so the memory file works on a private, writable copy that lives past
// CLOSE.
bool LoadFrom(MExcelTagAddressList& list, std::vector<unsigned char> bytes)
{
    MFileMemory file;
    EXPECT_TRUE(file.OPEN_READ(int32_t(bytes.size()), bytes.empty() ? nullptr : bytes.data()));
    const bool loaded = list.Load(file);
    file.CLOSE();
    return loaded;
}

// Only the type is set. The caller must fill the matching union member before a conversion that
// reads it.
VARIANT Value(VARTYPE type)
{
    VARIANT v;
    VariantInit(&v);
    v.vt = type;
    return v;
}

} // namespace

// The list sorts by tag without case, and equal tags stay in insertion order. The three spellings
// of "price" therefore come out as $B$7, $C$3, $D$9 although their sheets are 1, 2, 1: neither
// sheet nor address takes part in the ordering.
TEST(ExcelTagBindings, OneTagInSeveralCellsKeepsTheFoundOrder)
{
    MExcelTagAddressList list;
    list.Insert({L"Price", 1, L"$B$7"});
    list.Insert({L"Amount", 1, L"$A$1"});
    list.Insert({L"price", 2, L"$C$3"});
    list.Insert({L"PRICE", 1, L"$D$9"});
    EXPECT_EQ(Addresses(list),
              (std::vector<std::wstring>{L"Amount@$A$1", L"Price@$B$7", L"price@$C$3", L"PRICE@$D$9"}));
    // Only the tag of the key counts: sheet 0 and the empty address match no entry, yet the first
    // of the three equal bindings is found.
    const auto found = list.Find({L"pRiCe", 0, L""});
    ASSERT_NE(found, list.End());
    EXPECT_EQ(found->GetAddress(), L"$B$7");
    EXPECT_EQ(list.Find({L"Missing", 0, L""}), list.End());
    // One call removes the bindings of all spellings and returns how many went; a tag that is not
    // there gives 0.
    EXPECT_EQ(list.Remove(L"PRICE"), 3u);
    EXPECT_EQ(list.Remove(L"PRICE"), 0u);
    EXPECT_EQ(Addresses(list), std::vector<std::wstring>{L"Amount@$A$1"});
    EXPECT_TRUE(list.CheckElements(1, 2));
    list.Erase(list.Begin());
    EXPECT_TRUE(list.IsEmpty());
}

// The first pair pins the comparison to UTF-16 units: the high surrogate 0xD83D is below 0xFF21,
// while the code point 0x1F600 is above it. Comparing wchar_t directly would reverse the result
// where wchar_t has 32 bits.
TEST(ExcelTagBindings, TagsOrderByFoldedUtf16Units)
{
    // U+1F600 is a surrogate pair in UTF-16 and sorts before U+FF21 there.
    EXPECT_LT(CompareTagsNoCase(L"\U0001F600", L"\uFF21"), 0);
    EXPECT_EQ(CompareTagsNoCase(L"Abc", L"aBC"), 0);
    // After folding, a text that is a prefix of the other sorts first.
    EXPECT_LT(CompareTagsNoCase(L"ab", L"ABC"), 0);
    EXPECT_LT(CompareTagsNoCase(L"", L"a"), 0);
}

TEST(ExcelTagBindings, StreamFormRoundTrips)
{
    MExcelTagAddressList empty;
    // An empty list is still written as its four-byte count.
    EXPECT_EQ(Saved(empty), (std::vector<unsigned char>{0, 0, 0, 0}));

    MExcelTagAddressList list;
    list.Insert({L"Pr\u00e9is", 3, L"$B$7", L"never stored"});
    // An empty tag and a negative sheet are both valid. The empty tag sorts first, so this binding
    // leads the stream although it was inserted second.
    list.Insert({L"", -2, L"$A$1"});
    const std::vector<unsigned char> bytes = Saved(list);
    // Count 2; then "" (0 bytes), sheet -2, "$A$1"; then the tag in UTF-8 (6 bytes for 5
    // characters).
    const std::vector<unsigned char> expected{2, 0, 0, 0, 0, 0, 0xFE, 0xFF, 0xFF, 0xFF, 4, 0, '$', 'A', '$', '1',
                                              6, 0, 'P', 'r', 0xC3, 0xA9, 'i', 's', 3, 0, 0, 0, 4, 0, '$', 'B', '$', '7'};
    // Numbers are little-endian, and the two-byte lengths count UTF-8 bytes. The size is 4 for the
    // count, 12 for the first binding and 18 for the second, 34 in all.
    EXPECT_EQ(bytes, expected);

    MExcelTagAddressList loaded;
    ASSERT_TRUE(LoadFrom(loaded, bytes));
    ASSERT_EQ(loaded.Size(), 2u);
    // The capital accented letter must match the small one, so folding has to reach beyond ASCII.
    const auto it = loaded.Find({L"PR\u00c9IS", 0, L""});
    ASSERT_NE(it, loaded.End());
    EXPECT_EQ(it->GetSheet(), 3);
    EXPECT_EQ(it->GetAddress(), L"$B$7");
    EXPECT_EQ(it->GetValue(), L"");
}

// A refused load returns false but keeps the bindings read whole before the damage, and it drops
// what the list held before.
TEST(ExcelTagBindings, DamagedStreamsAreRefused)
{
    MExcelTagAddressList list;
    list.Insert({L"A", 1, L"$A$1"});
    list.Insert({L"B", 1, L"$B$1"});
    const std::vector<unsigned char> good = Saved(list);

    struct Case {
        const char* what;
        std::vector<unsigned char> bytes;
        size_t kept;
    };
    std::vector<unsigned char> cut = good;
    // Each binding takes 13 bytes here (2+1+4+2+4), so the stream has 30. Cutting it to 28 breaks
    // the second address and leaves the first binding whole.
    cut.resize(cut.size() - 2);
    std::vector<unsigned char> hugeCount = good;
    // Byte 3 is the top byte of the count, so 2 becomes 0x7F000002. None of the good bindings
    // behind it may be kept.
    hugeCount[3] = 0x7F;
    std::vector<unsigned char> longTag = good;
    longTag[4] = 0xFF; // first tag length 0x00FF, past the end
    const Case cases[] = {
        {"short count", {1, 0}, 0},
        {"cut in the second binding", cut, 1},
        {"count beyond the bytes left", hugeCount, 0},
        {"length beyond the bytes left", longTag, 0},
    };
    for (const Case& c : cases) {
        MExcelTagAddressList loaded;
        // This entry shows whether the old content is cleared: with it left in, every size below
        // would be one too high.
        loaded.Insert({L"old", 1, L"$Z$1"});
        EXPECT_FALSE(LoadFrom(loaded, c.bytes)) << c.what;
        EXPECT_EQ(loaded.Size(), c.kept) << c.what;
    }
}

// A length field has two bytes, so 65535 is the longest text that can be stored. A length of 65536
// would wrap to 0, so Save has to fail rather than write it.
TEST(ExcelTagBindings, OverlongTextsAreNotCutOnSave)
{
    MExcelTagAddressList list;
    list.Insert({std::wstring(65535, L'a'), 1, L"$A$1"});
    bool ok = false;
    Saved(list, &ok);
    EXPECT_TRUE(ok);
    list.Insert({std::wstring(65536, L'b'), 1, L"$A$2"});
    Saved(list, &ok);
    EXPECT_FALSE(ok);
    // A fresh list with a short tag, so that only the address can cause the refusal. Its character
    // count would fit; its byte count does not.
    MExcelTagAddressList address;
    // 21846 three-byte characters are 65538 bytes.
    address.Insert({L"t", 1, std::wstring(21846, L'\u20ac')});
    Saved(address, &ok);
    EXPECT_FALSE(ok);
}

TEST(ExcelTagBindings, CellValuesAsDisplayText)
{
    VARIANT date = Value(VT_DATE);
    date.date = 40969.0 + (14 * 3600 + 5 * 60 + 9) / 86400.0; // 1 March 2012 14:05:09
    EXPECT_EQ(VariantToDisplayText(date), L"1-3-2012 14h5m9s");
    VARIANT early = Value(VT_DATE);
    // In a negative OLE date the fraction still counts forward from midnight: day -1 is 29
    // December 1899, and 0.25 of a day is 6 hours.
    early.date = -1.25; // 29 December 1899 06:00
    EXPECT_EQ(VariantToDisplayText(early), L"29-12-1899 6h0m0s");
    VARIANT outOfRange = Value(VT_DATE);
    outOfRange.date = 1e12;
    EXPECT_EQ(VariantToDisplayText(outOfRange), L"-1--1--1 -1h-1m-1s");
    VARIANT i4 = Value(VT_I4);
    i4.lVal = 7;
    EXPECT_EQ(VariantToDisplayText(i4), L"7");
    VARIANT r8 = Value(VT_R8);
    r8.dblVal = 2.5;
    // Display text has six fixed decimals, while VariantToText gives "2.5" for the same variant at
    // the end of this test.
    EXPECT_EQ(VariantToDisplayText(r8), L"2.500000");
    VARIANT cy = Value(VT_CY);
    // Currency is an integer scaled by 10000, so -125000 is -12.5.
    cy.cyVal.int64 = -125000;
    EXPECT_EQ(VariantToDisplayText(cy), L"-12.5");
    EXPECT_EQ(VariantToDisplayText(Value(VT_EMPTY)), L"<Empty>");
    // These types have no display form and show their type number instead, 11 for VT_BOOL, so the
    // unset value does not matter.
    for (VARTYPE t : {VARTYPE(VT_BOOL), VARTYPE(VT_I2), VARTYPE(VT_R4)}) {
        VARIANT v = Value(t);
        EXPECT_EQ(VariantToDisplayText(v), L"<Unknown: " + std::to_wstring(t) + L">");
    }
    VARIANT text = Value(VT_BSTR);
    // The variant owns this string, and VariantToText below clears it, so no separate free
    // follows. The display check must come first, while the text is still there.
    text.bstrVal = hvn::com::AllocBstr(L"##Tag##");
    EXPECT_EQ(VariantToDisplayText(text), L"##Tag##");

    EXPECT_EQ(VariantToText(text), L"##Tag##");
    EXPECT_EQ(text.vt, VT_EMPTY); // cleared
    VARIANT error = Value(VT_ERROR);
    EXPECT_EQ(VariantToText(error), L"");
    VARIANT null = Value(VT_NULL);
    EXPECT_EQ(VariantToText(null), L"");
    EXPECT_EQ(VariantToText(r8), L"2.5");
}
