#include "common/strings/LoadResourceText.h"

#include <gtest/gtest.h>

TEST(LoadResourceText, EmptyWithoutProvider)
{
    ScopedResourceTextProvider none(nullptr);
    std::wstring text = L"stale";
    LoadResourceText(text, 11734);
    EXPECT_EQ(text, L"");
}

TEST(LoadResourceText, TableProviderAnswersItsIdsOnly)
{
    ResourceTextTable table;
    table.Set(11734, L"Comment: ");
    {
        ScopedResourceTextProvider scope(&table);
        EXPECT_EQ(LoadResourceText(11734), L"Comment: ");
        std::wstring text = L"stale";
        LoadResourceText(text, 1);
        EXPECT_EQ(text, L"");
        wchar_t buffer[5];
        EXPECT_EQ(table.LoadCharEx(buffer, 5, 11734), 4);
        EXPECT_STREQ(buffer, L"Comm");
    }
    EXPECT_EQ(GetMResStringWrapper(), nullptr);
    EXPECT_EQ(LoadResourceText(11734), L"");
}
