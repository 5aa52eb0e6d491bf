/*
 * Checks that installing a string provider returns the one it replaces, and that a load without a
 * provider fails and leaves the caller's text unchanged.
 */
#include <gtest/gtest.h>

#include "stdbase/ResourceStringProvider.h"

namespace {
class FixedProvider : public ResoureStringProviderBase {
public:
    bool Load(std::wstring& text, unsigned int) override
    {
        text = L"XXX";
        return true;
    }
};
} // namespace

TEST(ResourceStringProvider, InstallRestoreAndNone)
{
    EXPECT_EQ(SetResourceStringProvider(nullptr), nullptr);
    std::wstring text = L"keep";
    EXPECT_FALSE(HvnLoadString(text, 1));
    EXPECT_EQ(text, L"keep");

    static FixedProvider fixed;
    ResoureStringProviderBase* previous = SetResourceStringProvider(&fixed);
    EXPECT_EQ(previous, nullptr);
    EXPECT_TRUE(HvnLoadString(text, 1));
    EXPECT_EQ(text, L"XXX");

    // Puts the null provider back, so the process-wide setting ends as the test found it.
    EXPECT_EQ(SetResourceStringProvider(previous), &fixed);
    text = L"keep";
    EXPECT_FALSE(HvnLoadString(text, 1));
    EXPECT_EQ(text, L"keep");
}
