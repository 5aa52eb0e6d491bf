// Locale items from the settable table.
#include <gtest/gtest.h>

#include <string>

#include "platform/win/Errors.h"
#include "platform/win/system/Locale.h"

TEST(Locale, ItemsComeFromTheTableWithWindowsBufferRules)
{
    wchar_t buffer[4] = {};
    // A null buffer of size 0 asks for the size needed instead of a copy.
    EXPECT_EQ(GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_SDECIMAL, nullptr, 0), 2) << "the size with its terminator";
    EXPECT_EQ(GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_SDECIMAL, buffer, 4), 2);
    EXPECT_EQ(std::wstring(buffer), L".");
    // Four characters need five places with the terminator, one more than the buffer has, so the
    // next call returns 0.
    hvn::win::SetLocaleInfoForTesting(LOCALE_SDECIMAL, L"||||");
    EXPECT_EQ(GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_SDECIMAL, buffer, 4), 0);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INSUFFICIENT_BUFFER));
    hvn::win::SetLocaleInfoForTesting(LOCALE_SDECIMAL, L",");
    // The replaced item answers for the system locale too.
    EXPECT_EQ(GetLocaleInfoW(LOCALE_SYSTEM_DEFAULT, LOCALE_SDECIMAL, buffer, 4), 2);
    EXPECT_EQ(std::wstring(buffer), L",");
    EXPECT_EQ(GetLocaleInfoW(LOCALE_USER_DEFAULT, 0x7777, buffer, 4), 0);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_FLAGS));
    // The replacement belongs to no object and would outlast this test, so it is taken back here.
    hvn::win::ResetLocaleInfo();
    GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_SDECIMAL, buffer, 4);
    EXPECT_EQ(std::wstring(buffer), L".");
}
