// The page an owner uses: typed declarations with their writers and readers, wrong kinds on
// the file and folder operations, the histogram's gradient forms, units texts, and the unit
// switch walking the live pages.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "TopicTestSupport.h"
#include "dyndialog/topics/MControlPermaWnd.h"
#include "dyndialog/topics/MTopicPage.h"
#include "platform/win/window/Window.h"

namespace {

using namespace MControls;
using Handle = IControlNotify::ControlHandle;

// A page that keeps one length in millimetres and shows it in the page's unit.
class LengthPage : public MTopicPage {
public:
    double mm = 10;
    Handle length;
    using MTopicPage::_ToInternalUnits;
    using MTopicPage::_ToUserUnits;

protected:
    bool _UpdateValues() override
    {
        mm = _ToInternalUnits(GetReal(length), 1);
        return true;
    }
    bool _UpdateControls() override
    {
        SetReal(length, _ToUserUnits(mm, 1));
        return true;
    }
};

class DeclarationTest : public topictest::PageTest<LengthPage, 300, 250> {
protected:
    void TearDown() override
    {
        MTopicPage::SetUsingMM(true);
        PageTest::TearDown();
    }
};

} // namespace

TEST_F(DeclarationTest, ValuesGoInAndComeOutByKind)
{
    const Handle real = m_page.AddReal(L"real");
    const Handle positive = m_page.AddUnsignedReal(L"positive");
    const Handle integer = m_page.AddInteger(L"integer");
    const Handle count = m_page.AddUnsignedInteger(L"count");
    const Handle flag = m_page.AddBoolean(L"flag");
    const Handle tri = m_page.AddTriState(L"tri");
    const Handle colour = m_page.AddColor(L"colour");
    for (Handle h : {real, positive, integer, count, flag, tri, colour})
        ASSERT_FALSE(h.IsNull());
    EXPECT_EQ(m_page.GetColor(colour), RGB(0, 0, 0)) << "starts black";

    m_page.SetReal(real, -2.5);
    m_page.SetUnsignedReal(positive, 3.25);
    m_page.SetInteger(integer, -7);
    m_page.SetUnsignedInteger(count, 4000000000u);
    m_page.SetBoolean(flag, true);
    m_page.SetTriState(tri, 2);
    m_page.SetColor(colour, RGB(1, 2, 3));
    EXPECT_EQ(m_page.GetReal(real), -2.5);
    EXPECT_EQ(m_page.GetUnsignedReal(positive), 3.25);
    EXPECT_EQ(m_page.GetInteger(integer), -7);
    EXPECT_EQ(m_page.GetUnsignedInteger(count), 4000000000u);
    EXPECT_TRUE(m_page.GetBoolean(flag));
    EXPECT_EQ(m_page.GetTriState(tri), 2);
    EXPECT_FALSE(m_page.GetBoolean(tri)) << "only state 1 reads as true";
    EXPECT_EQ(m_page.GetColor(colour), RGB(1, 2, 3));
    double d = 0;
    EXPECT_TRUE(m_page.GetReal(real, d));
    EXPECT_EQ(d, -2.5);

    const Handle combo = m_page.AddComboBox(L"combo");
    m_page.AddComboItem(combo, 5, L"five");
    m_page.AddComboItem(combo, 6, L"six");
    EXPECT_EQ(m_page.GetComboItem(combo), 0xFFFFFFFFu) << "nothing chosen";
    m_page.SetComboItem(combo, 5);
    m_page.ChangeComboItemKey(combo, 5, 7);
    EXPECT_EQ(m_page.GetComboItem(combo), 7u);
    EXPECT_EQ(m_page.GetComboItemCount(combo), 2u);
    ASSERT_NE(m_page.GetComboBox(combo), nullptr);

    const Handle list = m_page.AddListBox(L"list", true, false);
    for (UINT key : {1u, 2u, 3u})
        m_page.AddListItem(list, key, L"entry");
    m_page.SelectListItem(list, 2, true);
    std::vector<UINT> keys{9};
    m_page.GetSelectedListItems(list, keys);
    EXPECT_EQ(keys, (std::vector<UINT>{9, 2}));
    keys = {9};
    m_page.GetListItems(list, keys);
    EXPECT_EQ(keys, (std::vector<UINT>{9, 1, 2, 3})) << "appended, not emptied";
    const int item = m_page.GetListBox(list)->GetItemHeight(0);
    m_page.SetListBoxHeight(list, 5);
    EXPECT_EQ(list->GetMinHeight(), 5 * item);

    const Handle radio = m_page.AddRadioGroup(L"radio");
    m_page.AddRadioItem(L"A", 1);
    m_page.AddRadioItem(L"B", 2);
    m_page.SetRadioItem(radio, 2);
    EXPECT_EQ(m_page.GetRadioItem(radio), 2u);
    m_page.SetRadioItemReadOnly(radio, 1, true);
    EXPECT_TRUE(m_page.IsRadioItemReadOnly(radio, 1));
    m_page.AddBoolean(L"after");
    m_page.AddRadioItem(L"C", 3); // the last control is no radio group: ignored
    EXPECT_EQ(dynamic_cast<IItemContainer*>(radio.Get())->GetItemCount(), 2u);

    const Handle font = m_page.AddFontSelection(L"font", true);
    EXPECT_EQ(m_page.GetFont(font).lfHeight, 0);
    LOGFONTW lf{};
    lf.lfHeight = -12;
    m_page.SetFont(font, lf);
    m_page.SetFontColor(font, RGB(9, 9, 9));
    EXPECT_EQ(m_page.GetFont(font).lfHeight, -12);
    EXPECT_EQ(m_page.GetFontColor(font), RGB(9, 9, 9));

    m_page.SetUnitsDegrees(real);
    EXPECT_EQ(std::wstring(real->GetUnitsString()), L"\u00B0");
    m_page.SetUnitsCount(integer);
    EXPECT_EQ(std::wstring(integer->GetUnitsString()), L"#");
    m_page.SetUnitsCustom(count, L"pcs");
    EXPECT_EQ(std::wstring(count->GetUnitsString()), L"pcs");
}

// Chosen and typed rows alike; every other kind reads as empty.
TEST_F(DeclarationTest, FileAndFolderOperationsReadOtherKindsAsEmpty)
{
    const Handle fileKinds[] = {m_page.AddFileSelection(L"files", true, false), m_page.AddFileEdit(L"typed", true, false)};
    const Handle folderKinds[] = {m_page.AddPathSelection(L"folder", false), m_page.AddPathEdit(L"typed folder", false)};
    const Handle other = m_page.AddReal(L"other");
    for (Handle files : fileKinds) {
        EXPECT_EQ(m_page.GetNumberOfFileNames(files), 0) << "a fresh row counts none";
        m_page.SetFileName(files, L"/a/b.stl", 0);
        EXPECT_EQ(m_page.GetNumberOfFileNames(files), 1);
        EXPECT_EQ(std::wstring(m_page.GetFileName(files, 0)), L"/a/b.stl");
        EXPECT_TRUE(m_page.GetFileName(files, 1).IsEmpty()) << "past the names";
        EXPECT_TRUE(m_page.GetPathName(files).IsEmpty());
    }
    for (Handle folder : folderKinds) {
        m_page.SetPathName(folder, L"/a");
        EXPECT_EQ(std::wstring(m_page.GetPathName(folder)), L"/a");
    }
    for (Handle wrong : {other, folderKinds[0], folderKinds[1]}) {
        m_page.SetFileName(wrong, L"x", 0);
        m_page.SetFileNames(wrong, {L"x"});
        EXPECT_EQ(m_page.GetNumberOfFileNames(wrong), 0);
        EXPECT_TRUE(m_page.GetFileName(wrong, 0).IsEmpty());
    }
    m_page.SetFileNames(fileKinds[0], {L"x", L"y"}); // a typed row's only
    EXPECT_EQ(m_page.GetNumberOfFileNames(fileKinds[0]), 1);
    const Handle multiple = m_page.AddFileEdit(L"many", false, true);
    m_page.SetFileNames(multiple, {L"x", L"y"});
    EXPECT_EQ(m_page.GetNumberOfFileNames(multiple), 2);
    m_page.SetPathName(other, L"/x");
    EXPECT_TRUE(m_page.GetPathName(other).IsEmpty());

    const Handle text = m_page.AddString(L"text", true);
    m_page.SetString(text, L"a\nb");
    CString read;
    EXPECT_TRUE(m_page.GetString(text, read));
    EXPECT_EQ(std::wstring(read), L"a\nb");
    EXPECT_FALSE(m_page.GetString(other, read));
    EXPECT_TRUE(m_page.GetString(fileKinds[1]).IsEmpty()) << "a file row is no text row";
}

TEST_F(DeclarationTest, HistogramThroughThePage)
{
    const Handle h = m_page.AddQuantityHistogram(L"h", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10});
    m_page.SetQuantityHistogramSelection(h, 0.25, 0.5);
    EXPECT_EQ(m_page.GetQuantityHistogramSelectionMin(h), 2u);
    EXPECT_EQ(m_page.GetQuantityHistogramSelectionMax(h), 5u);
    unsigned a = 0, b = 0;
    m_page.GetQuantityHistogramSelection(h, a, b);
    EXPECT_EQ(a, 2u);
    EXPECT_EQ(b, 5u);
    std::vector<unsigned long> values{99};
    m_page.GetQuantityHistogram(h, values);
    EXPECT_EQ(values.size(), 10u) << "replaced";

    auto* histogram = dynamic_cast<MControlQuantityHistogram*>(h.Get());
    ASSERT_NE(histogram, nullptr);
    const COLORREF c1 = RGB(1, 0, 0), c2 = RGB(2, 0, 0), c3 = RGB(3, 0, 0);
    m_page.SetQuantityHistogramGradientColorLeft(h, 3u, c1, c2, c3);
    EXPECT_EQ(histogram->GetColorLeft(), (std::vector<COLORREF>{c1, c2, c3}));
    m_page.SetQuantityHistogramGradientColorLeft(h, 0u, c1);
    EXPECT_EQ(histogram->GetColorLeft(), (std::vector<COLORREF>{c1, c2, c3})) << "count 0 changes nothing";
    m_page.SetQuantityHistogramGradientColorMiddle(h, c2);
    EXPECT_EQ(histogram->GetColorMiddle(), std::vector<COLORREF>{c2});
    m_page.SetQuantityHistogramGradientColorRight(h, std::vector<unsigned long>{c3, c1});
    EXPECT_EQ(histogram->GetColorRight(), (std::vector<COLORREF>{c3, c1}));
}

TEST_F(DeclarationTest, TheUnitSwitchWalksLivePages)
{
    struct Case {
        double mm;
        int power;
        double shown;
    } cases[] = {{25.4, 1, 1}, {645.16, 2, 1}, {16387.064, 3, 1}, {50.8, 1, 2}};
    MTopicPage::SetUsingMM(false);
    for (const Case& c : cases) {
        EXPECT_NEAR(m_page._ToUserUnits(c.mm, c.power), c.shown, 1e-9) << c.power;
        EXPECT_NEAR(m_page._ToInternalUnits(c.shown, c.power), c.mm, 1e-9) << c.power;
        EXPECT_NEAR(m_page._ToUserUnits(m_page._ToUserUnits(c.mm, c.power), -c.power), c.mm, 1e-9) << "-p inverts";
    }
    MTopicPage::SetUsingMM(true);
    EXPECT_EQ(m_page._ToUserUnits(10, 1), 10);

    m_page.length = m_page.AddReal(L"length");
    m_page.UpdateControls();
    EXPECT_EQ(m_page.GetReal(m_page.length), 10);
    LengthPage windowless; // no window: left alone
    windowless.mm = 7;
    MTopicPage::SetUsingMM(false);
    MTopicPage::UnitsChanged();
    EXPECT_NEAR(m_page.GetReal(m_page.length), 10 / 25.4, 1e-12);
    EXPECT_NEAR(m_page.mm, 10, 1e-12) << "read in the old unit";
    EXPECT_EQ(windowless.mm, 7);
    EXPECT_FALSE(MTopicPage::GetUsingMM());
}
