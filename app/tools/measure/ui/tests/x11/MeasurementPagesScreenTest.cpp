// A measurement page on the XYZ base docked in a tool box on a real screen (a private
// Xvfb): the measure information shown appears in the drawn information text, and the
// buttons every measurement page shares, clicked with the mouse, open the preferences on
// their page, delete all measurements and end the measuring.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/MUserUnit.h"
#include "common/strings/LoadResourceText.h"
#include "measure/ui/MeasurementPages.h"
#include "measure/ui/RadiusPage.h"
#include "measure/ui/DistancePage.h"
#include "common/MColor.h"
#include "measure/Measurements.h"
#include "measure/items/AnnotationTextItem.h"
#include "measure/ui/AnnotationPage.h"
#include "model/scene/core/Application.h"
#include "model/scene/database/Database.h"
#include "ui/preferences/chapters/MeasurementChapter.h"
#include "platform/tests/x11/XServer.h"
#include "platform/win/window/Input.h"
#include "platform/win/window/Window.h"
#include "ui/preferences/tests/PreferenceTestRoot.h"
#include "ui/toolpages/tests/ToolPagesTestSupport.h"
// Last: Xlib's macros (None, Absolute...) would break the headers above.
#include "platform/tests/x11/XTestInput.h"

namespace {

using namespace Measure;

POINT Middle(HWND control)
{
    RECT r{};
    ::GetWindowRect(control, &r);
    return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
}

void ClickOn(HWND control)
{
    const POINT p = Middle(control);
    x11_test::Click(p.x, p.y);
}

std::wstring TextOf(HWND control)
{
    wchar_t buffer[1024] = {};
    ::GetWindowTextW(control, buffer, 1024);
    return buffer;
}

// A click on the combo's field drops its list; `downs` arrow keys and Enter choose in it.
// False when the list never dropped (the combo lies outside the page).
bool DropAndChoose(HWND combo, int downs)
{
    RECT field{};
    ::GetWindowRect(combo, &field);
    x11_test::Click((field.left + field.right) / 2, field.top + 6);
    if (!x11_test::PumpUntil([&] { return ::SendMessageW(combo, CB_GETDROPPEDSTATE, 0, 0) != 0; }))
        return false;
    for (int i = 0; i < downs; ++i)
        x11_test::Key(XK_Down);
    x11_test::Key(XK_Return);
    return true;
}

// The grouped page's common part, with no mode of its own.
struct PlainXYZPage : CMeasurementXYZGroupedDockPropertyPage {
    using CMeasurementXYZGroupedDockPropertyPage::CMeasurementXYZGroupedDockPropertyPage;
    int32_t GetFirstKind() const override { return 0; }
    void StartMode() override {}
    void ChooseFirst(int32_t) override {}
    void ChooseSecond(int32_t) override {}
};

class MeasurementPagesScreen : public testing::Test {
protected:
    MeasurementPagesScreen()
    {
        hvn::win::ResetInputState();
        texts.Set(35971, L"Distance:");
        texts.Set(36729, L"From");
        texts.Set(36730, L"To");
        texts.Set(36265, L"Snapping");
        texts.Set(673, L"mm");
        MUserUnit::GetInstance().SetUnit(MUserUnit::UNIT_MM);
        InstallMeasurementPageServices();
        MeasurementPageServices& services = GetMeasurementPageServices();
        services.deleteAllMeasurements = [this](int32_t filter) {
            ++deletions;
            filters.push_back(filter);
            return deleteAnswer;
        };
        services.activeMouseMode = [this] { return mode; };
        services.sendMainCommand = [this](UINT command) { commands.push_back(command); };
        services.showPreferences = [this](const std::wstring& page) { preferencePages.push_back(page); };
    }
    ~MeasurementPagesScreen() override
    {
        GetMeasurementPageServices() = MeasurementPageServices();
        GetMeasurementPageHooks() = MeasurementPageHooks();
        hvn::win::PumpMessages();
    }
    HWND Control(UINT id) const { return ::GetDlgItem(page.m_hWnd, int(id)); }
    // Shown on the screen with the control visible there.
    bool OnScreen(UINT id)
    {
        HWND control = Control(id);
        return control && x11_test::PumpUntil([&] { return x11_test::Mapped(host.frame.m_hWnd) && ::IsWindowVisible(control); });
    }

    preferencestest::TestRoot test{"corvan-measurepages-"};
    ResourceTextTable texts;
    ScopedResourceTextProvider provider{&texts};
    toolpagestest::PageHost host{L"Measure"};
    PlainXYZPage page{L"View.Toolsheet.Measure.Test"};
    int deletions = 0;
    std::vector<int32_t> filters;
    int deleteAnswer = 2;
    int mode = 31;
    std::vector<UINT> commands;
    std::vector<std::wstring> preferencePages;
};

TEST_F(MeasurementPagesScreen, TheShownInformationIsDrawnAndTheCommonButtonsWork)
{
    ASSERT_TRUE(x11_test::Failure().empty()) << x11_test::Failure();
    ASSERT_NE(test.english, nullptr);
    host.Show(page);
    ASSERT_TRUE(OnScreen(CMeasurementGroupedDockPropertyPage::kInfoText));
    EXPECT_EQ(CMeasurementGroupedDockPropertyPage::GetActivePage(), &page) << "shown, it is the current page";

    // The link picture, 9 by 9 pixels, sits halfway between the first two menu buttons.
    RECT first{}, second{};
    ::GetWindowRect(Control(CMeasurementXYZGroupedDockPropertyPage::kFirstMenu), &first);
    ::GetWindowRect(Control(CMeasurementXYZGroupedDockPropertyPage::kSecondMenu), &second);
    bool linked = false;
    for (HWND child = ::GetWindow(page.m_hWnd, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT)) {
        RECT c{};
        ::GetWindowRect(child, &c);
        linked = linked || (c.right - c.left == 9 && c.bottom - c.top == 9 &&
                            (c.left + c.right) / 2 == (first.right + second.left) / 2 &&
                            (c.top + c.bottom) / 2 == (first.top + first.bottom) / 2);
    }
    EXPECT_TRUE(linked);

    CorvanCore::MeasureInfo info;
    info.kind = 1;
    info.value = MUnit::ConvertFromMmToStlUnits(12.5);
    ShowMeasureInfo(info, page);
    HWND text = Control(CMeasurementGroupedDockPropertyPage::kInfoText);
    EXPECT_EQ(TextOf(text).rfind(L"Distance: 12.5000 mm\r\n", 0), 0u) << hvn::win::WideToUtf8(TextOf(text));
    EXPECT_EQ(GetShownMeasureInfo(page).value, info.value);
    // The text is drawn: dark pixels appear on the first line of the control.
    RECT r{};
    ::GetWindowRect(text, &r);
    const auto inked = [&] {
        for (int x = r.left + 4; x < r.left + 80; ++x)
            for (int y = r.top + 3; y < r.top + 14; ++y)
                if ((x11_test::ScreenPixel(x, y) & 0xFF) < 0x60)
                    return true;
        return false;
    };
    EXPECT_TRUE(x11_test::PumpUntil(inked));

    ASSERT_TRUE(OnScreen(CMeasurementGroupedDockPropertyPage::kPreferencesButton));
    ClickOn(Control(CMeasurementGroupedDockPropertyPage::kPreferencesButton));
    EXPECT_TRUE(x11_test::PumpUntil([&] { return !preferencePages.empty(); }));
    EXPECT_EQ(preferencePages, std::vector<std::wstring>{L"Snapping"});

    // Declined: the text stays; deleted: it is cleared.
    deleteAnswer = 0;
    ClickOn(Control(CMeasurementGroupedDockPropertyPage::kDeleteAllButton));
    EXPECT_TRUE(x11_test::PumpUntil([&] { return deletions == 1; }));
    EXPECT_FALSE(TextOf(text).empty());
    deleteAnswer = 2;
    ClickOn(Control(CMeasurementGroupedDockPropertyPage::kDeleteAllButton));
    EXPECT_TRUE(x11_test::PumpUntil([&] { return deletions == 2; }));
    EXPECT_TRUE(TextOf(text).empty());
    EXPECT_TRUE(page.GetInfoText().empty());
    // The distance page deletes the measurements, never the annotations.
    EXPECT_EQ(filters, (std::vector<int32_t>{2, 2}));

    // Done: the selection mode starts unless it already runs.
    ClickOn(Control(CMeasurementGroupedDockPropertyPage::kEndButton));
    EXPECT_TRUE(x11_test::PumpUntil([&] { return !commands.empty(); }));
    EXPECT_EQ(commands, std::vector<UINT>{32847});
    mode = 11;
    page.SendMessage(WM_COMMAND, MAKEWPARAM(CMeasurementGroupedDockPropertyPage::kEndButton, BN_CLICKED), 0);
    EXPECT_EQ(commands.size(), 1u);
    host.box.RemovePage(&page, false);
}

TEST_F(MeasurementPagesScreen, TheComponentsStateGivesXYAndZ)
{
    const struct {
        int32_t state;
        bool x, y, z;
    } cases[] = {{7, true, true, true}, {5, true, false, true}, {2, false, true, false}, {0, false, false, false},
                 {15, true, true, true}};
    for (const auto& c : cases) {
        page.SetXYZState(c.state);
        EXPECT_EQ(page.IsXChecked(), c.x) << c.state;
        EXPECT_EQ(page.IsYChecked(), c.y) << c.state;
        EXPECT_EQ(page.IsZChecked(), c.z) << c.state;
    }
}

// The radius page: the first menu alone, and its radius or diameter combo worked with the
// mouse and the keyboard, which stores the choice in the preferences.
TEST_F(MeasurementPagesScreen, TheRadiusPagesDiameterChoiceIsStored)
{
    ASSERT_TRUE(x11_test::Failure().empty()) << x11_test::Failure();
    CPreferencesRPMeasurements* chapter = CurrentMeasurementPreferences();
    ASSERT_TRUE(chapter && chapter->measureDiameter);
    chapter->measureDiameter->SetValue(false);
    CToolPageMeasureRadius radius;
    host.Show(radius);
    HWND combo = ::GetDlgItem(radius.m_hWnd, int(CToolPageMeasureRadius::kDiameterCombo));
    ASSERT_TRUE(combo);
    ASSERT_TRUE(x11_test::PumpUntil([&] { return x11_test::Mapped(host.frame.m_hWnd) && ::IsWindowVisible(combo); }));
    EXPECT_FALSE(::IsWindowVisible(::GetDlgItem(radius.m_hWnd, int(CMeasurementXYZGroupedDockPropertyPage::kSecondMenu))));
    EXPECT_EQ(::SendMessageW(combo, CB_GETCOUNT, 0, 0), 2);
    EXPECT_EQ(::SendMessageW(combo, CB_GETCURSEL, 0, 0), 0) << "the stored radius";
    EXPECT_EQ(radius.GetFirstKind(), 2) << "an arc first";

    ASSERT_TRUE(DropAndChoose(combo, 1));
    ASSERT_TRUE(x11_test::PumpUntil([&] {
        return ::SendMessageW(combo, CB_GETDROPPEDSTATE, 0, 0) == 0 && ::SendMessageW(combo, CB_GETCURSEL, 0, 0) == 1;
    }));
    EXPECT_TRUE(chapter->measureDiameter->GetValue()) << "the diameter is stored";
    EXPECT_TRUE(radius.IsDiameter());
    host.box.RemovePage(&radius, false);
}

// The text annotation page: the arrow style chosen with the mouse and the keyboard, the arrow
// size and colour stored as they change, the font's face shown; its edit button enabled only
// while one text alone is selected, a click on it opening that text's properties.
TEST_F(MeasurementPagesScreen, TheAnnotationPageStoresItsSettingsAndEditsTheSelectedText)
{
    ASSERT_TRUE(x11_test::Failure().empty()) << x11_test::Failure();
    CPreferencesRPMeasurements* chapter = CurrentMeasurementPreferences();
    ASSERT_TRUE(chapter && chapter->annoArrows);
    chapter->annoArrows->SetValue(1);
    CorvanCore::Application application;
    CorvanCore::Database& db = *application.GetDatabase();
    std::vector<Measure::RPMeasurement*> edited;
    Measure::AnnotationPropertiesEditor() = [&edited](Measure::RPMeasurement& text, HWND) {
        edited.push_back(&text);
        return true;
    };
    Measure::CToolPageMeasureAnnotation annotation;
    host.Show(annotation);
    const auto control = [&annotation](UINT id) { return ::GetDlgItem(annotation.m_hWnd, int(id)); };
    const auto send = [&](UINT id, UINT code) {
        annotation.SendMessage(WM_COMMAND, MAKEWPARAM(id, code), LPARAM(control(id)));
    };
    HWND style = control(Measure::CToolPageMeasureAnnotation::kArrowStyle);
    ASSERT_TRUE(style);
    ASSERT_TRUE(x11_test::PumpUntil([&] { return x11_test::Mapped(host.frame.m_hWnd) && ::IsWindowVisible(style); }));
    EXPECT_EQ(::SendMessageW(style, CB_GETCOUNT, 0, 0), 4);
    EXPECT_EQ(::SendMessageW(style, CB_GETCURSEL, 0, 0), 1) << "the stored style";
    ASSERT_TRUE(DropAndChoose(style, 1)) << "the style combo lies inside the page";
    ASSERT_TRUE(x11_test::PumpUntil([&] { return chapter->annoArrows->GetValue() == 2; }))
        << ::SendMessageW(style, CB_GETCURSEL, 0, 0);

    annotation.SetDlgItemInt(int(Measure::CToolPageMeasureAnnotation::kArrowHeight), 24, FALSE);
    send(Measure::CToolPageMeasureAnnotation::kArrowHeight, EN_KILLFOCUS);
    EXPECT_EQ(chapter->annoArrowHeight->GetValue(), 24);
    const int32_t width = chapter->annoArrowWidth->GetValue();
    annotation.SetDlgItemText(int(Measure::CToolPageMeasureAnnotation::kArrowWidth), L"");
    send(Measure::CToolPageMeasureAnnotation::kArrowWidth, EN_KILLFOCUS);
    EXPECT_EQ(chapter->annoArrowWidth->GetValue(), width) << "an empty edit stores nothing";
    auto* colour = dynamic_cast<MButtonColor*>(
        CWnd::FromHandlePermanent(control(Measure::CToolPageMeasureAnnotation::kArrowColour)));
    ASSERT_NE(colour, nullptr);
    EXPECT_EQ(colour->GetColor(), ColorToColorref(chapter->annoArrowColor->GetValue()));
    colour->SetColor(RGB(0, 0, 255));
    send(Measure::CToolPageMeasureAnnotation::kArrowColour, BN_CLICKED);
    EXPECT_EQ(ColorToColorref(chapter->annoArrowColor->GetValue()), RGB(0, 0, 255));
    wchar_t face[64] = {};
    annotation.GetDlgItemText(int(Measure::CToolPageMeasureAnnotation::kFontFace), face, 64);
    EXPECT_EQ(std::wstring(face), std::wstring(chapter->annoTextFont->GetValue().GetLogFont().lfFaceName));

    HWND edit = control(Measure::CToolPageMeasureAnnotation::kEditText);
    ASSERT_TRUE(edit);
    EXPECT_FALSE(::IsWindowEnabled(edit)) << "no text selected";
    Measure::RPAnnotationText* texts[2] = {new Measure::RPAnnotationText(), new Measure::RPAnnotationText()};
    for (Measure::RPAnnotationText* text : texts) {
        text->CreateTextObject(nullptr);
        db.MoveItemToDataSet(db.GetMainDataSet(), text, false);
    }
    texts[0]->selected = true;
    Measure::CToolPageMeasureAnnotation::SelectionChanged();
    ASSERT_TRUE(::IsWindowEnabled(edit));
    RECT button{};
    ::GetWindowRect(edit, &button);
    const POINT middle{(button.left + button.right) / 2, (button.top + button.bottom) / 2};
    // The style's list, closed by the program, may still lie over the button on the server.
    ASSERT_TRUE(x11_test::PumpUntil([&] { return x11_test::UppermostAt(host.frame.m_hWnd, middle.x, middle.y); }));
    x11_test::Click(middle.x, middle.y);
    ASSERT_TRUE(x11_test::PumpUntil([&] { return !edited.empty(); }));
    EXPECT_EQ(edited, std::vector<Measure::RPMeasurement*>{texts[0]});
    texts[1]->selected = true;
    Measure::CToolPageMeasureAnnotation::SelectionChanged();
    EXPECT_FALSE(::IsWindowEnabled(edit)) << "two selected";
    Measure::AnnotationPropertiesEditor() = nullptr;
    host.box.RemovePage(&annotation, false);
}

// The distance page's caliper combo: greyed outside pairs of circles, or a circle and a line
// (spheres and cylinders are offered too, and are no caliper pair); chosen there with the
// mouse and the keyboard it is the caliper the page reports.
TEST_F(MeasurementPagesScreen, TheDistancePagesCaliperComboFollowsTheCirclePairs)
{
    ASSERT_TRUE(x11_test::Failure().empty()) << x11_test::Failure();
    CToolPageMeasureDistance distance;
    host.Show(distance);
    HWND combo = ::GetDlgItem(distance.m_hWnd, int(CToolPageMeasureDistance::kCaliperCombo));
    ASSERT_TRUE(combo);
    ASSERT_TRUE(x11_test::PumpUntil([&] { return x11_test::Mapped(host.frame.m_hWnd) && ::IsWindowVisible(combo); }));
    EXPECT_EQ(::SendMessageW(combo, CB_GETCOUNT, 0, 0), 3);
    EXPECT_EQ(distance.GetCaliper(), 0) << "centres at first";
    EXPECT_FALSE(::IsWindowEnabled(combo)) << "point to point";

    using Page = CToolPageMeasureDistance;
    const struct {
        int32_t first, second;
        bool enabled;
    } pairs[] = {{Page::ITEM_ARC, Page::ITEM_LINE, true},   {Page::ITEM_ARC, Page::ITEM_POINT, false},
                 {Page::ITEM_LINE, Page::ITEM_ARC, true},   {Page::ITEM_POINT, Page::ITEM_ARC, false},
                 {Page::ITEM_LINE, Page::ITEM_LINE, false}, {Page::ITEM_SPHERE, Page::ITEM_CYLINDER, false},
                 {Page::ITEM_ARC, Page::ITEM_CYLINDER, false}, {Page::ITEM_ARC, Page::ITEM_ARC, true}};
    for (const auto& pair : pairs) {
        distance.ChooseFirst(pair.first);
        distance.ChooseSecond(pair.second);
        EXPECT_EQ(distance.GetSecondItem(), pair.second) << pair.first << " " << pair.second;
        EXPECT_EQ(::IsWindowEnabled(combo) != FALSE, pair.enabled) << pair.first << " " << pair.second;
    }
    EXPECT_EQ(distance.GetFirstKind(), 2) << "an arc";
    EXPECT_EQ(distance.GetSecondKind(), 2);

    ASSERT_TRUE(DropAndChoose(combo, 2)) << "the combo lies inside the page";
    ASSERT_TRUE(x11_test::PumpUntil([&] {
        return ::SendMessageW(combo, CB_GETDROPPEDSTATE, 0, 0) == 0 && distance.GetCaliper() == 2;
    })) << ::SendMessageW(combo, CB_GETCURSEL, 0, 0);
    // The box measures no pair: the combo greys with the second menu.
    distance.ChooseFirst(Page::ITEM_BOX);
    EXPECT_FALSE(::IsWindowEnabled(combo));
    host.box.RemovePage(&distance, false);
}

} // namespace
