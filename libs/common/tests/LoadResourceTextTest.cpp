/*
 * Checks how a resource id becomes text in three setups: with no provider, with a table installed
 * as provider for one scope, and from the module's own string table. Output strings start as
 * "stale", so a miss is seen to clear them. A provider counts only while its
 * ScopedResourceTextProvider lives, so the scopes inside a test decide which source answers.
 */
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
        // The size includes the terminator: 5 slots take the 4 letters "Comm" plus the null, and 4
        // is returned.
        EXPECT_EQ(table.LoadCharEx(buffer, 5, 11734), 4);
        EXPECT_STREQ(buffer, L"Comm");
    }
    EXPECT_EQ(GetMResStringWrapper(), nullptr);
    EXPECT_EQ(LoadResourceText(11734), L"");
}

// Test programs and tools install no provider: the module's string table still answers, as
// it answers CString::LoadString.
TEST(LoadResourceText, WithoutProviderTheModulesStringTableAnswers)
{
    ScopedResourceTextProvider none(nullptr);
    CString framework;
    ASSERT_TRUE(framework.LoadString(9301));
    EXPECT_EQ(LoadResourceText(9301), std::wstring(framework.GetString()));
    EXPECT_EQ(LoadResourceText(9301), L"Wall thickness");
    // The x filling shows that the call itself writes the terminator in the last slot.
    wchar_t buffer[5] = {L'x', L'x', L'x', L'x', L'x'};
    EXPECT_EQ(HvnResLoadCharEx(buffer, 5, 9301), 4) << "cut to the buffer";
    EXPECT_STREQ(buffer, L"Wall");
    std::wstring text = L"stale";
    EXPECT_FALSE(HvnResLoadStringEx(text, 9302)) << "an id in no table";
    EXPECT_EQ(text, L"");
}
