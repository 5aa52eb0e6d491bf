// The managed GUI's menu painter: the first key of a command as the shortcut, one tab at
// most, the image column's width, and checked items with and without an image.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "guicontrols/menus/MImageList.h"
#include "guicontrols/tests/GuiTestSupport.h"
#include "platform/mfc/CWnd.h"
#include "platform/win/gdi/Gdi.h"
#include "platform/win/modules/Resource.h"
#include "ui/guiframework/MCommandInfoManager.h"
#include "ui/guiframework/MMenuEnhancerCIM.h"
#include "ui/guiframework/tests/GuiFrameworkTestSupport.h"

namespace {

using guiframeworktest::ControllerScope;
using guiframeworktest::TestRegistrar;

// Opens protected parts of the painter, so tests can set and read an item's text without building
// a menu.
class Painter : public MMenuEnhancerCIM {
public:
    using MMenuEnhancerCIM::MMenuEnhancerCIM;
    _MMenuItem* Entry(uint32_t id) { return _GetMenuItem(int(id), true); }
    void SetText(uint32_t id, const wchar_t* text) { _SetItemText(Entry(id), text); }
    CSkinner& Skin() { return _GetSkinner(); }
};

// Sets up two commands, A with two keys and B with none, and draws single items into a recording
// DC. Tests then check the logged texts as well as the pixels.
class MenuDrawing : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(main.CreateEx(0, L"Message", L"main", WS_POPUP, CRect(0, 0, 100, 50), nullptr, 0));
        scope.Controller().Init(&main, nullptr, nullptr);
        registrar = new TestRegistrar(nullptr, {{50, L"A"}, {60, L"B"}});
        scope.Controller().AddRegistrar(registrar);
        scope.Controller().Build();
        registry = scope.Controller().GetRegistry();
        MCommandInfo& a = *registry->FindCommandByName(L"A");
        // Set straight in the registry after Build. Ctrl+A comes first and has to be the one
        // shown; the second key must not appear.
        a.keys = {MCommandKey{0, uint8_t(FVIRTKEY | FCONTROL), uint16_t('A')}, MCommandKey{0, FVIRTKEY, 0x71}};
    }
    void TearDown() override
    {
        // The resources are registered by module handle, so they are removed while the module
        // member is still alive.
        hvn::win::UnregisterResources(module.Handle());
        main.DestroyWindow();
    }
    // Command A gets a 16 x 16 green image, in the small strip too.
    void GiveImages()
    {
        ASSERT_TRUE(strips.Add(L"TOOLBAR_SMALL::ONE", 16, 16, 0xFF00A000u));
        // Toolbar resource layout: version, button width, button height, item count, then the ids.
        // The one button has 50, the number under which the registrar lists A.
        const uint16_t bar[] = {1, 16, 16, 1, 50};
        bitmap = guitest::BitmapResource(16, 16, std::vector<COLORREF>(16 * 16, RGB(0, 160, 0)));
        hvn::win::RegisterResource(module.Handle(), RT_TOOLBAR, L"TOOLBAR::ONE", bar, sizeof bar);
        hvn::win::RegisterResource(module.Handle(), RT_BITMAP, L"TOOLBAR::ONE", bitmap.data(), bitmap.size());
        // Comes last because it receives just the module and the name, under which both resources
        // have been registered by now.
        registrar->RegisterToolbar(module.Handle(), L"TOOLBAR::ONE");
    }
    // The painter is asked by the registry's global id, not by the registrar's own number.
    uint32_t Id(const wchar_t* name) { return registry->FindCommandByName(name)->globalId; }
    // Draws the entry as a menu item of 200 x 22; the texts drawn.
    std::vector<std::wstring> Draw(Painter& painter, uint32_t id, UINT state)
    {
        // The DC of the latest call stays open so that tests can read its pixels after Draw
        // returns; the next call replaces it.
        if (dc)
            DeleteDC(dc);
        dc = hvn::win::CreateRecordingDC(200, 22);
        DRAWITEMSTRUCT dis{};
        dis.CtlType = ODT_MENU;
        dis.itemID = id;
        dis.itemState = state;
        dis.hDC = dc;
        dis.rcItem = RECT{0, 0, 200, 22};
        EXPECT_TRUE(painter.OnDrawItem(&dis));
        std::vector<std::wstring> texts;
        for (const auto& record : hvn::win::RecordedPrimitives(dc))
            if (record.op == "DrawText")
                texts.push_back(record.text);
        return texts;
    }
    // Counts pure black pixels in the 16 x 16 square from (4, 3) to (19, 18), where the check mark
    // is drawn.
    int DarkPixelsOfTheMark()
    {
        int dark = 0;
        for (int y = 3; y < 19; ++y)
            for (int x = 4; x < 20; ++x)
                dark += GetPixel(dc, x, y) == RGB(0, 0, 0);
        return dark;
    }
    ~MenuDrawing() override
    {
        if (dc)
            DeleteDC(dc);
    }

    guitest::ResourceModule module;
    // Needs the handle of the module above, so the order of these two members matters.
    guitest::PngResources strips{module.Handle()};
    std::vector<uint8_t> bitmap;
    ControllerScope scope;
    CWnd main;
    TestRegistrar* registrar = nullptr;
    MCommandInfoManager* registry = nullptr;
    HDC dc = nullptr;
};

} // namespace

// Everything from the first tab on is replaced by the key's text, so "&Open\tOld\tkey" becomes
// "&Open\tCtrl+A" and an existing Ctrl+A is not doubled.
TEST_F(MenuDrawing, TheFirstKeyIsTheShortcutAndASecondTextReplacesIt)
{
    Painter painter(registry);
    const struct {
        const wchar_t* command;
        const wchar_t* given;
        const wchar_t* held;
    } cases[] = {
        {L"A", L"&Open", L"&Open\tCtrl+A"},
        {L"A", L"&Open\tCtrl+A", L"&Open\tCtrl+A"},
        {L"A", L"&Open\tOld\tkey", L"&Open\tCtrl+A"},
        {L"B", L"Close\tOwn", L"Close\tOwn"}, // no key: the text as it is
    };
    for (const auto& c : cases) {
        painter.SetText(Id(c.command), c.given);
        EXPECT_EQ(std::wstring(painter.Entry(Id(c.command))->text.GetString()), c.held) << c.given;
    }
    // The tab splits the held text into two separate draws, label and shortcut.
    EXPECT_EQ(Draw(painter, Id(L"A"), 0), (std::vector<std::wstring>{L"&Open", L"Ctrl+A"}));
    DRAWITEMSTRUCT button{};
    button.CtlType = ODT_BUTTON;
    // Items that do not belong to a menu are declined, which leaves them to other handlers.
    EXPECT_FALSE(painter.OnDrawItem(&button));
}

TEST_F(MenuDrawing, WithoutImagesTheMarginIs22AndACheckedItemShowsTheMark)
{
    Painter painter(registry);
    painter.LoadImages(registry);
    painter.SetText(Id(L"B"), L"Close");
    Draw(painter, Id(L"B"), 0);
    const COLORREF margin = painter.Skin().GetColor3DFace(), ground = painter.Skin().GetColorWindow();
    // If both colours were equal, the two pixel checks below could not tell where the margin ends.
    ASSERT_NE(margin, ground);
    // Column 21 is the last of the margin and 22 the first of the ground. Row 1 lies above the
    // square used for the mark.
    EXPECT_EQ(GetPixel(dc, 21, 1), margin);
    EXPECT_EQ(GetPixel(dc, 22, 1), ground);
    // The unchecked drawing is the baseline: no black there, so what the checked one adds is the
    // mark.
    EXPECT_EQ(DarkPixelsOfTheMark(), 0);
    Draw(painter, Id(L"B"), ODS_CHECKED);
    EXPECT_GT(DarkPixelsOfTheMark(), 5) << "the system check mark";
}

TEST_F(MenuDrawing, ACheckedItemWithAnImageIsFramedInsteadOfMarked)
{
    // Has to come before LoadImages, which picks up the images registered so far.
    GiveImages();
    Painter painter(registry);
    painter.LoadImages(registry);
    ASSERT_EQ(painter.Entry(Id(L"A"))->image, 0);
    ASSERT_EQ(registry->GetImageList(2)->GetItemCount(), 1) << "the small strip is the menus' list";
    painter.SetText(Id(L"A"), L"&Open");
    Draw(painter, Id(L"A"), ODS_CHECKED);
    EXPECT_EQ(GetPixel(dc, 0, 0), painter.Skin().GetColorHighlight()) << "the frame's top left";
    // The image starts at (3, 3) and is 16 wide, so (11, 11) lies in its middle.
    const COLORREF image = GetPixel(dc, 3 + 8, 3 + 8); // blended, so within a step of the strip's green
    EXPECT_TRUE(GetRValue(image) <= 2 && GetGValue(image) == 160 && GetBValue(image) <= 2) << "the image at (3, 3)";
    // The square of the mark overlaps the image, so a check mark drawn on top would show as black
    // pixels.
    EXPECT_EQ(DarkPixelsOfTheMark(), 0);
    // The same item unchecked must lose the frame, which ties the frame to the checked state and
    // not to the image.
    Draw(painter, Id(L"A"), 0);
    EXPECT_NE(GetPixel(dc, 0, 0), painter.Skin().GetColorHighlight());
}
