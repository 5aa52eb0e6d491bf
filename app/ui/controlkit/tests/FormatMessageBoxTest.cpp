// Message boxes with formatted text: the text shown, the buttons asked for, the answer.
#include <gtest/gtest.h>

#include "common/strings/ResStringHooks.h"
#include "platform/win/window/Prompter.h"
#include "ui/controlkit/dialogs/FormatMessageBox.h"

namespace {

class Formats : public IResStringWrapper {
public:
    bool LoadStringEx(std::wstring& text, unsigned int id) override
    {
        text = id == 700 ? L"%d parts in %s" : L"";
        return !text.empty();
    }
    int LoadCharEx(wchar_t*, int, unsigned int) override { return 0; }
    CString LoadCString(unsigned int) override { return {}; }
    bool LoadCStringEx(CString&, unsigned int) override { return false; }
};

class FormattedBoxes : public ::testing::Test {
protected:
    void SetUp() override { hvn::win::Prompter::ClearLog(); }
    void TearDown() override
    {
        hvn::win::Prompter::ClearScript();
        hvn::win::Prompter::ClearLog();
        SetMResStringWrapper(nullptr);
    }
    static hvn::win::Prompt Last() { return hvn::win::Prompter::Log().back(); }
};

TEST_F(FormattedBoxes, TextsButtonsAndAnswers)
{
    hvn::win::Prompter::ScriptSteps({{IDNO, nullptr, {}}, {IDOK, nullptr, {}}, {IDOK, nullptr, {}}});
    EXPECT_EQ(FormatMessageBox(MB_YESNO, L"%d of %s left", 3, L"six"), IDNO);
    EXPECT_EQ(Last().text, L"3 of six left");
    EXPECT_EQ(Last().buttons, UINT(MB_YESNO));
    // Without conversions, or with one the formatter refuses, the format shows itself.
    EXPECT_EQ(FormatMessageBox(MB_OK, L"All parts placed"), IDOK);
    EXPECT_EQ(Last().text, L"All parts placed");
    EXPECT_EQ(FormatMessageBox(MB_OK, L"written %n"), IDOK);
    EXPECT_EQ(Last().text, L"written %n");
}

TEST_F(FormattedBoxes, FormatsByLanguageText)
{
    Formats formats;
    hvn::win::Prompter::ScriptSteps({{IDOK, nullptr, {}}, {IDCANCEL, nullptr, {}}, {IDOK, nullptr, {}}});
    SetMResStringWrapper(&formats);
    EXPECT_EQ(FormatMessageBoxId(MB_OK, 700, 2, L"box.cvx"), IDOK);
    EXPECT_EQ(Last().text, L"2 parts in box.cvx");
    // An unknown id, and no texts at all, give an empty box with the buttons asked for.
    EXPECT_EQ(FormatMessageBoxId(MB_OKCANCEL, 701, 1), IDCANCEL);
    EXPECT_EQ(Last().text, L"");
    EXPECT_EQ(Last().buttons, UINT(MB_OKCANCEL));
    SetMResStringWrapper(nullptr);
    EXPECT_EQ(FormatMessageBoxId(MB_OK, 700, 2, L"box.cvx"), IDOK);
    EXPECT_EQ(Last().text, L"");
}

} // namespace
