#include "platform/win/files/Paths.h"

#include <string>

#include <gtest/gtest.h>

TEST(Paths, BackslashesBecomeSlashes)
{
    EXPECT_EQ(hvn::win::ToFsPath(std::wstring_view(L"\\tmp\\a b\\c.txt")), "/tmp/a b/c.txt");
    EXPECT_EQ(hvn::win::ToFsPath(std::wstring_view(L"rel/x\\y")), "rel/x/y");
}

TEST(Paths, WildcardsFollowWindowsRules)
{
    const struct { const wchar_t* pattern; const wchar_t* name; bool match; } cases[] = {
        {L"*", L"", true},          {L"*", L"abc", true},         {L"", L"", true},
        {L"", L"a", false},         {L"a?c", L"ABC", true},       {L"a?c", L"ac", false},
        {L"*.txt", L"Notes.TXT", true}, {L"*.txt", L"notes.txt.bak", false},
        {L"x_*_*", L"x_12_30", true}, {L"*a*b", L"aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaac", false},
        {L"**?", L"z", true},       {L"é*", L"Éclair", true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(hvn::win::WildcardMatch(c.pattern, c.name), c.match) << std::wstring(c.pattern).size();
}

TEST(Paths, ManyStarsStayFast)
{
    // A backtracking matcher would take exponential time here.
    const std::wstring name(5000, L'a');
    EXPECT_FALSE(hvn::win::WildcardMatch(L"*a*a*a*a*a*a*a*a*a*a*a*a*b", name.c_str()));
}
