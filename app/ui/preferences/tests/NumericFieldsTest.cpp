#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>
#include <optional>
#include <string>

#include "ui/preferences/elements/NumericFields.h"
#include "platform/mfc/AfxException.h"
#include "platform/mfc/CWinApp.h"
#include "platform/win/controls/Controls.h"
#include "platform/win/modules/Module.h"
#include "platform/win/window/Prompter.h"

namespace {

constexpr int EDIT = 1001;
constexpr double INF = std::numeric_limits<double>::infinity();

class NumericFields : public ::testing::Test {
protected:
    NumericFields()
    {
        parent = CreateWindowExW(0, WC_STATICW, L"", WS_OVERLAPPED, 0, 0, 200, 100, nullptr, nullptr, nullptr, nullptr);
        edit = CreateWindowExW(0, WC_EDITW, L"", WS_CHILD, 0, 0, 100, 20, parent,
                               reinterpret_cast<HMENU>(static_cast<uintptr_t>(EDIT)), nullptr, nullptr);
        dialog.Attach(parent);
        hvn::win::Prompter::ClearLog();
    }
    ~NumericFields() override
    {
        dialog.Detach();
        DestroyWindow(parent);
    }
    void SetText(const wchar_t* text) { SetWindowTextW(edit, text); }
    // The one message shown since the last call, empty for none.
    std::wstring Message()
    {
        const auto log = hvn::win::Prompter::Log();
        hvn::win::Prompter::ClearLog();
        EXPECT_LE(log.size(), 1u);
        if (log.empty())
            return L"";
        EXPECT_EQ(UINT(MB_ICONERROR), log[0].icon);
        return log[0].text;
    }
    static std::wstring Text(unsigned id, const wchar_t* a = nullptr, const wchar_t* b = nullptr)
    {
        CString pattern;
        pattern.LoadString(id);
        std::wstring s = static_cast<LPCWSTR>(pattern);
        for (const wchar_t* arg : {a, b})
            if (arg && s.find(L"%s") != std::wstring::npos)
                s.replace(s.find(L"%s"), 2, arg);
        return s;
    }
    // Runs the exchange; true when it failed.
    template <class F>
    bool Fails(F exchange, BOOL saving = TRUE)
    {
        CDataExchange dx(&dialog, saving);
        try {
            exchange(&dx);
        } catch (CUserException&) {
            return true;
        }
        return false;
    }

    CWinApp app{L"NumericFields"};
    struct English {
        HMODULE module = LoadLibraryW(L"Corvan_English.dll");
        English() { AfxSetResourceHandle(module); }
        ~English() { AfxSetResourceHandle(nullptr); }
    } english;
    HWND parent = nullptr, edit = nullptr;
    CWnd dialog;
};

TEST_F(NumericFields, TextsReadAsNumbersTheWayTheFormatsReadThem)
{
    const struct {
        const wchar_t* text;
        std::optional<int> value;
    } ints[] = {{L"12", 12},      {L"  -0x1A", -26}, {L"017", 15},          {L"12abc", 12}, {L"0x", 0},
                {L"+7", 7},       {L"", {}},         {L"abc", {}},          {L"- 5", {}},
                {L"2147483647", INT_MAX}, {L"-2147483648", INT_MIN}, {L"2147483648", {}},
                {L"--5", {}},     {L"+-5", {}},      {L"-+5", {}}};
    for (const auto& c : ints) {
        SetText(c.text);
        int value = -99;
        EXPECT_EQ(c.value.has_value(), ReadIntFromWindow(value, edit)) << std::wstring(c.text).size();
        if (c.value) {
            EXPECT_EQ(*c.value, value);
        }
    }
    const struct {
        const wchar_t* text;
        std::optional<double> value;
    } doubles[] = {{L"1,5", 1.5}, {L" 2.5e1", 25.0}, {L"-0,25", -0.25}, {L"3 mm", 3.0}, {L"", {}}, {L"x", {}}};
    for (const auto& c : doubles) {
        SetText(c.text);
        double value = -99;
        EXPECT_EQ(c.value.has_value(), ReadDoubleFromWindow(value, edit));
        if (c.value) {
            EXPECT_DOUBLE_EQ(*c.value, value);
        }
    }
}

TEST_F(NumericFields, BadValuesFailTheExchangeWithAMessageNamingTheRange)
{
    const struct {
        const wchar_t* text;
        bool isInt;
        bool inclusive;
        double minimum, maximum;
        std::wstring message; // empty: passes
    } cases[] = {
        {L"", false, true, 0, 10, Text(40878)},
        {L"", true, true, 0, 10, Text(40878)},
        {L"0", false, false, 0, 10, Text(40873, L"0", L"10")},
        {L"10", false, false, 0, 10, Text(40873, L"0", L"10")},
        {L"9,5", false, false, 0, 10, L""},
        {L"10", false, true, 0, 10, L""},
        {L"10.5", false, true, 0, 10, Text(40872, L"0", L"10")},
        {L"11", true, true, 0, 10, Text(40872, L"0", L"10")},
        {L"-2147483648", true, true, INT_MIN, INT_MAX, L""},
        {L"2147483647", true, true, INT_MIN, INT_MAX, L""},
        {L"7", true, true, INT_MIN, 5, Text(40874, L"5")},
        {L"5", false, false, -INF, 5, Text(40875, L"5")},
        {L"-1", true, true, 0, INT_MAX, Text(40876, L"0")},
        {L"0.25", false, false, 0.25, INF, Text(40877, L"0.25")},
        {L"-1e300", false, false, -INF, INF, L""},
    };
    for (const auto& c : cases) {
        SetText(c.text);
        const bool failed = Fails([&](CDataExchange* dx) {
            if (c.isInt)
                DDX_IntInRange(dx, EDIT, int(c.minimum), int(c.maximum));
            else
                DDX_DoubleInRange(EDIT, c.inclusive, dx, c.minimum, c.maximum);
        });
        EXPECT_EQ(!c.message.empty(), failed) << c.minimum << ".." << c.maximum;
        EXPECT_EQ(c.message, Message()) << c.minimum << ".." << c.maximum;
    }
    // Loading the dialog validates nothing.
    SetText(L"");
    EXPECT_FALSE(Fails([](CDataExchange* dx) { DDX_IntInRange(dx, EDIT, 0, 10); }, FALSE));
    EXPECT_EQ(L"", Message());
}

TEST_F(NumericFields, FloatCheckTakesTheMaximumFirstAndIsExclusive)
{
    EXPECT_TRUE(CheckFloatInRangeExclusive(1.0f, 2.0f, 0.0f));
    EXPECT_EQ(L"", Message());
    EXPECT_FALSE(CheckFloatInRangeExclusive(2.0f, 2.0f, 0.0f));
    EXPECT_EQ(Text(40873, L"0", L"2"), Message());
    EXPECT_FALSE(CheckDoubleInRange(std::nan(""), true, 0, 1)) << "not a number is never in range";
    EXPECT_EQ(Text(40872, L"0", L"1"), Message());

    wchar_t buffer[64];
    FormatNumberText(buffer, L"%s", std::wstring(100, L'x').c_str());
    EXPECT_EQ(std::wstring(63, L'x'), buffer);
}

} // namespace
