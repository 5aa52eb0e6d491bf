// The typed file, folder and text rows: names read from typed text, the names and the text
// kept in step, the dialogs behind the row's button, the edit box each opens, line ends, and
// what each draws.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "TopicTestSupport.h"
#include "dyndialog/topics/MControlChoosers.h"
#include "dyndialog/topics/MControlTrackWndTextEdits.h"
#include "dyndialog/topics/MTopicPage.h"
#include "platform/tests/TempFolder.h"
#include "platform/win/CodePage.h"
#include "platform/win/gdi/GdiText.h"
#include "platform/win/window/Prompter.h"
#include "platform/win/window/Window.h"

namespace {

using namespace MControls;
using hvn::win::Prompter;
using hvn::win::PromptStep;
using Page = topictest::HearingPage<MTopicPage>;

struct FileEdit : MControlTrackWndFileEdit {
    using MControlTrackWndFileEdit::_FilesToString;
    using MControlTrackWndFileEdit::MControlTrackWndFileEdit;
};

std::vector<std::wstring> Names(const MControlTrackWndFileEdit& row)
{
    std::vector<std::wstring> names;
    for (int i = 0; i < row.GetNumberOfFileNames(); ++i)
        names.emplace_back(LPCWSTR(row.GetFileName(i)));
    return names;
}

class TextEditTest : public topictest::PageTest<Page, 400, 300> {
protected:
    void SetUp() override
    {
        PageTest::SetUp();
        MControlTrackWndFileEdit::mg_last_used_path.Empty();
        MControlFileSelection::mg_last_used_path.Empty();
    }
    void TearDown() override
    {
        m_page._StopTracking();
        PageTest::TearDown();
    }
    template <class Row, class... Args>
    Row* Add(Args... args)
    {
        auto* row = new Row(&m_page, args...);
        m_page._AddControl(row, L"row");
        Layout();
        return row;
    }
    // A press in the row's value cell, away from any button.
    void Open(IControl* row)
    {
        const CRect cell = Cell(row);
        m_page._StartTracking(row, WM_LBUTTONDOWN, CPoint(cell.left + 5, cell.top + 2), false);
    }
    static CWnd* Box() { return MControlTrackWnd::GetTrackWnd(); }
    static CString BoxText()
    {
        CString text;
        Box()->GetWindowText(text);
        return text;
    }
    // Types the whole text into the open box and presses a key (Enter or Escape).
    void Type(const wchar_t* text, UINT key = 13)
    {
        ASSERT_NE(Box(), nullptr);
        Box()->SetWindowText(text);
        Box()->SendMessage(WM_CHAR, key, 0);
    }
    static void Answer(int answer, const std::wstring& text) { Prompter::ScriptSteps({PromptStep{answer, nullptr, text}}); }
    std::wstring Touch(const std::string& name)
    {
        std::ofstream(m_folder.File(name)) << "solid\n";
        return hvn::win::Utf8ToWide(m_folder.File(name));
    }

    testsupport::TempFolder m_folder{"text-edit-test-"};
};

} // namespace

TEST_F(TextEditTest, TypedTextBecomesNames)
{
    struct Case {
        bool multiple;
        const wchar_t* typed;
        std::vector<std::wstring> names;
    } cases[] = {
        {true, L"\"a b.stl\" c.stl", {L"a b.stl", L"c.stl"}},
        {true, L"\"x.stl\"\r\n\"y.stl\"\r\n", {L"x.stl", L"y.stl"}},
        {true, L"\t  d.stl\r\n", {L"d.stl"}},
        {true, L"   ", {}},
        {false, L" my file.stl ", {L" my file.stl "}},
    };
    for (const Case& c : cases) {
        auto* row = Add<FileEdit>(true, c.multiple);
        Open(row);
        m_page.heard.clear();
        Type(c.typed);
        EXPECT_EQ(Names(*row), c.names) << c.typed;
        ASSERT_FALSE(m_page.heard.empty()) << c.typed;
        EXPECT_EQ(m_page.heard.back(), "changed") << c.typed;
        m_page._StopTracking();
        EXPECT_EQ(Names(*row), c.names) << "stopping keeps them: " << c.typed;
    }
}

TEST_F(TextEditTest, NamesAndTextStayInStep)
{
    auto* multiple = Add<FileEdit>(true, true);
    const int row = m_page.GetDefaultItemHeight();
    EXPECT_EQ(multiple->GetMinHeight(), row) << "no names";
    multiple->SetFileNames({L"a.stl", L"b.stl"});
    EXPECT_EQ(Names(*multiple), (std::vector<std::wstring>{L"a.stl", L"b.stl"}));
    EXPECT_EQ(multiple->_FilesToString(), L"\"a.stl\"\r\n\"b.stl\"\r\n");
    EXPECT_EQ(multiple->GetMinHeight(), 3 * row);

    // A name set by the program is what the box shows, and survives a cancelled dialog.
    multiple->SetFileName(L"c.stl", 1);
    EXPECT_EQ(std::wstring(multiple->GetValue()), L"\"a.stl\"\r\n\"c.stl\"\r\n");
    multiple->SetFileName(L"z.stl", 5); // past the names: ignored
    Layout();
    Open(multiple);
    ASSERT_NE(Box(), nullptr);
    EXPECT_EQ(std::wstring(BoxText()), L"\"a.stl\"\r\n\"c.stl\"\r\n");
    EXPECT_TRUE(Box()->GetStyle() & ES_MULTILINE);
    const CRect cell = Cell(multiple);
    CRect placed;
    Box()->GetWindowRect(&placed);
    m_page.ScreenToClient(&placed);
    const int x = cell.left + m_page.GetLeadingSpace() - 1;
    EXPECT_EQ(placed, CRect(x, cell.top, cell.right - row, cell.bottom)) << "up to the button";
    m_page._StopTracking();
    multiple->SetFileName(L"d.stl", 0);
    Answer(IDCANCEL, L"");
    EXPECT_TRUE(multiple->StartTracking(WM_LBUTTONDOWN, CPoint(cell.right - 2, cell.top + 2)));
    multiple->StopTracking();
    EXPECT_EQ(Names(*multiple), (std::vector<std::wstring>{L"d.stl", L"c.stl"}));
    EXPECT_TRUE(m_page.heard.empty()) << "nothing told for the program's writes or the cancel";

    auto* single = Add<FileEdit>(false, false);
    single->SetFileNames({L"a.stl", L"b.stl"});
    EXPECT_EQ(Names(*single), std::vector<std::wstring>{L"\"a.stl\"\r\n\"b.stl\"\r\n"}) << "one name: the whole text";
    EXPECT_EQ(single->GetMinHeight(), row);
    Open(single);
    ASSERT_NE(Box(), nullptr);
    EXPECT_FALSE(Box()->GetStyle() & ES_MULTILINE);
}

TEST_F(TextEditTest, TheButtonOpensTheFileDialog)
{
    auto* files = Add<FileEdit>(true, true);
    const CRect cell = Cell(files);
    const CPoint button(cell.right - 3, cell.top + 2);
    Answer(IDOK, Touch("a.stl") + L"|" + Touch("b.stl") + L"|" + Touch("c.stl"));
    m_page.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(button.x, button.y));
    EXPECT_EQ(Box(), nullptr) << "no box over the button";
    // The dialog answers in the folder-and-name form it shows.
    const std::wstring folder = hvn::win::Utf8ToWide(m_folder.Path());
    const std::wstring a = folder + L"\\a.stl", b = folder + L"\\b.stl", c = folder + L"\\c.stl";
    EXPECT_EQ(Names(*files), (std::vector<std::wstring>{a, b, c}));
    EXPECT_EQ(m_page.heard, std::vector<std::string>{"changed"});
    EXPECT_EQ(std::wstring(MControlTrackWndFileEdit::mg_last_used_path), folder);
    EXPECT_TRUE(MControlFileSelection::mg_last_used_path.IsEmpty()) << "the chosen rows keep their own";
    EXPECT_EQ(std::wstring(files->GetValue()), L"\"" + a + L"\"\r\n\"" + b + L"\"\r\n\"" + c + L"\"\r\n");
    m_page._StopTracking();
    EXPECT_EQ(files->GetNumberOfFileNames(), 3);

    // The next dialog starts there, with this row's label as its title.
    auto* other = Add<FileEdit>(true, false);
    Prompter::ClearLog();
    Answer(IDCANCEL, L"");
    const CRect otherCell = Cell(other);
    EXPECT_TRUE(other->StartTracking(WM_LBUTTONDOWN, CPoint(otherCell.right - 1, otherCell.top + 2)));
    ASSERT_FALSE(Prompter::Log().empty());
    EXPECT_EQ(Prompter::Log().back().caption, L"row");
    EXPECT_EQ(other->GetNumberOfFileNames(), 0);
    EXPECT_EQ(m_page.heard.size(), 1u) << "a cancel tells nothing";
}

TEST_F(TextEditTest, TheFolderRow)
{
    auto* path = Add<MControlTrackWndPathEdit>(CString(L"/start/here"), true);
    const CRect cell = Cell(path);
    const CPoint button(cell.right - cell.Height(), cell.top + 2);
    Answer(IDCANCEL, L"");
    EXPECT_FALSE(path->StartTracking(WM_LBUTTONDOWN, button));
    EXPECT_EQ(std::wstring(path->GetValue()), L"/start/here");
    ASSERT_FALSE(Prompter::Log().empty());
    EXPECT_EQ(Prompter::Log().back().text, L"/start/here") << "preselected";
    EXPECT_TRUE(m_page.heard.empty());

    const std::wstring folder = hvn::win::Utf8ToWide(m_folder.Path());
    Answer(IDOK, folder);
    EXPECT_TRUE(path->StartTracking(WM_LBUTTONDOWN, button));
    EXPECT_EQ(std::wstring(path->GetValue()), folder);
    EXPECT_EQ(m_page.heard, std::vector<std::string>{"changed"});

    // Elsewhere the folder is typed, in a box that ends where the button starts.
    Open(path);
    ASSERT_NE(Box(), nullptr);
    CRect placed;
    Box()->GetWindowRect(&placed);
    m_page.ScreenToClient(&placed);
    EXPECT_EQ(placed.right, cell.right - cell.Height());
    Type(L"/typed");
    EXPECT_EQ(std::wstring(path->GetValue()), L"/typed");
}

TEST_F(TextEditTest, TextsKeepLfAndShowCrLfWhileEdited)
{
    auto* text = Add<MControlTrackWndString>(true);
    EXPECT_EQ(text->GetMinHeight(), 4 * m_page.GetDefaultItemHeight());
    EXPECT_EQ(Add<MControlTrackWndString>(false)->GetMinHeight(), m_page.GetDefaultItemHeight());
    for (UINT key : {13u, 27u}) {
        text->SetValue(L"one\ntwo");
        Open(text);
        ASSERT_NE(Box(), nullptr);
        EXPECT_TRUE(Box()->GetStyle() & ES_MULTILINE);
        EXPECT_EQ(std::wstring(BoxText()), L"one\r\ntwo");
        Type(L"one\r\nthree", key);
        m_page._StopTracking();
        EXPECT_EQ(std::wstring(text->GetValue()), key == 13 ? L"one\nthree" : L"one\ntwo") << key;
    }
}

// An ampersand is a character like any other, not a mark for the next one.
TEST_F(TextEditTest, AnAmpersandIsDrawnAsIs)
{
    auto* text = Add<MControlTrackWndString>(false);
    text->SetValue(L"a&b");
    const CRect cell = Cell(text);
    topictest::Picture drawn(400, 300), expected(400, 300);
    text->Draw(drawn.DC(), MDrawInfo{});
    RECT r{cell.left + m_page.GetLeadingSpace(), cell.top, cell.right, cell.bottom};
    ::DrawTextW(expected.DC().m_hDC, L"a&b", -1, &r, DT_NOPREFIX);
    ASSERT_GT(expected.Inked(cell), 0);
    for (int y = cell.top; y < cell.bottom; ++y)
        for (int x = cell.left; x < cell.right; ++x)
            ASSERT_EQ(drawn.At(x, y), expected.At(x, y)) << x << "," << y;
}

// File and folder names keep their ampersands too ("R&D" is no underlined D).
TEST_F(TextEditTest, FileAndFolderNamesDrawAnAmpersandAsIs)
{
    auto* files = Add<FileEdit>(true, true);
    files->SetFileNames({L"R&D.stl"});
    Layout();
    auto* path = Add<MControlTrackWndPathEdit>(CString(L"/R&D"), false);
    const struct {
        const char* what;
        IControl* row;
        std::wstring text;
        int rightGap;
        UINT flags;
    } cases[] = {
        {"files", files, files->_FilesToString(), m_page.GetDefaultItemHeight() + 4, DT_NOPREFIX},
        {"folder", path, L"/R&D", Cell(path).Height() + 4, DT_SINGLELINE | DT_NOPREFIX},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const CRect cell = Cell(c.row);
        topictest::Picture drawn(400, 300), expected(400, 300);
        c.row->Draw(drawn.DC(), MDrawInfo{});
        RECT r{cell.left + m_page.GetLeadingSpace(), cell.top, cell.right - c.rightGap, cell.bottom};
        ::DrawTextW(expected.DC().m_hDC, c.text.c_str(), -1, &r, c.flags);
        const CRect text(r);
        ASSERT_GT(expected.Inked(text), 0);
        for (int y = text.top; y < text.bottom; ++y)
            for (int x = text.left; x < text.right; ++x)
                ASSERT_EQ(drawn.At(x, y), expected.At(x, y)) << x << "," << y;
    }
}

TEST_F(TextEditTest, FileAndFolderRowsDrawTheirTextAndButton)
{
    auto* files = Add<FileEdit>(true, true);
    files->SetFileNames({L"a.stl", L"b.stl"});
    Layout();
    auto* path = Add<MControlTrackWndPathEdit>(CString(L"/a/b"), false);
    topictest::Picture picture(400, 300);
    files->Draw(picture.DC(), MDrawInfo{});
    path->Draw(picture.DC(), MDrawInfo{});
    const int row = m_page.GetDefaultItemHeight();
    const CRect fileCell = Cell(files), pathCell = Cell(path);
    // Two quoted lines, one under the other.
    for (int line = 0; line < 2; ++line)
        EXPECT_GT(picture.Inked(CRect(fileCell.left, fileCell.top + line * row, fileCell.right - row - 4,
                                      fileCell.top + (line + 1) * row)),
                  0)
            << line;
    EXPECT_EQ(picture.Inked(CRect(fileCell.left, fileCell.top + 2 * row, fileCell.right - row - 4, fileCell.bottom)), 0);
    // The buttons: a light face, grey outline and dots below the middle.
    struct Button {
        CRect r;
    } buttons[] = {{CRect(fileCell.right - row, fileCell.top, fileCell.right, fileCell.bottom)},
                   {CRect(pathCell.right - pathCell.Height(), pathCell.top, pathCell.right, pathCell.bottom)}};
    for (const Button& b : buttons) {
        const int cx = (b.r.left + b.r.right) / 2, cy = (b.r.top + b.r.bottom) / 2;
        EXPECT_EQ(picture.At(b.r.left + 3, b.r.top + 3), RGB(238, 238, 238));
        EXPECT_EQ(picture.At(cx, b.r.top), RGB(119, 119, 119));
        for (int dx : {-4, -1, 2})
            EXPECT_EQ(picture.At(cx + dx, cy + 2), RGB(119, 119, 119)) << dx;
        EXPECT_EQ(picture.At(cx, cy - 2), RGB(238, 238, 238));
    }
}
