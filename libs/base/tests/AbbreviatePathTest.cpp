// Paths shortened for a field: unchanged while they fit, else middle folders replaced by
// "..." and never longer than asked.
#include <gtest/gtest.h>

#include "base/files/AbbreviatePath.h"

TEST(AbbreviatePath, MiddleFoldersGiveWayFirst)
{
    const struct {
        const wchar_t* path;
        size_t maximum;
        const wchar_t* expected;
    } cases[] = {
        {L"/opt/brightlay/lumacraft/bin/lumacraft", 38, L"/opt/brightlay/lumacraft/bin/lumacraft"},
        {L"/opt/brightlay/lumacraft/bin/lumacraft", 32, L"/opt/.../lumacraft/bin/lumacraft"},
        {L"/opt/brightlay/lumacraft/bin/lumacraft", 25, L"/opt/.../bin/lumacraft"},
        {L"C:\\Program Files\\Brightlay\\Lumacraft\\Lumacraft.exe", 30, L"C:\\...\\Lumacraft\\Lumacraft.exe"},
        {L"/opt/brightlay/lumacraft/bin/lumacraft", 14, L".../lumacraft"},
        {L"/opt/brightlay/lumacraft/bin/lumacraft", 8, L"...craft"},
        {L"lumacraft-launcher-of-brightlay", 12, L"...brightlay"},
        {L"/a/b", 2, L"/b"},
        {L"", 0, L""},
    };
    for (const auto& c : cases) {
        const std::wstring shown = AbbreviatePath(c.path, c.maximum);
        EXPECT_EQ(shown, c.expected) << c.path << " " << c.maximum;
        EXPECT_LE(shown.size(), c.maximum);
    }
}
