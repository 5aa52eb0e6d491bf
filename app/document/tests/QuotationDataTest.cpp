// The quotation's snapshot names and the default currency.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "document/tooling/ToolingFiles.h"

namespace {

TEST(QuotationSnapshots, NamesAreSnapThenTheSmallestFreeCounter)
{
    struct Case {
        std::vector<std::wstring> taken;
        const wchar_t* next;
    };
    const Case cases[] = {
        {{}, L"snap"},
        {{L"snap"}, L"snap0"},
        {{L"SNAP"}, L"snap0"},
        {{L"snap", L"snap0"}, L"snap1"},
        {{L"snap", L"Snap1"}, L"snap0"},
        {{L"snap0", L"other"}, L"snap"},
    };
    for (const Case& c : cases) {
        MPricoraData data;
        for (const std::wstring& name : c.taken)
            data.snapshots.push_back({name, L"", L"", false});
        EXPECT_EQ(data.NextSnapshotName(), c.next) << c.taken.size();
    }
    MPricoraData data;
    data.snapshots.push_back({L"snap", L"", L"", true});
    const MPricoraSnapshot made = data.PrepareSnapshot(L"C:\\quotes", L"Draft analysis");
    EXPECT_EQ(made.name, L"snap0");
    EXPECT_EQ(made.pictureFile, L"C:\\quotes\\snap0.jpg");
    EXPECT_EQ(made.description, L"Draft analysis");
    EXPECT_FALSE(made.pictureSaved);
}

TEST(QuotationCurrencies, ACurrencyTakesThreeUpperCaseLettersOfItsText)
{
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
    EXPECT_LE(list[0].Code().size(), 3u);
    EXPECT_FLOAT_EQ(list[0].rate, 1.0f);
}

} // namespace
