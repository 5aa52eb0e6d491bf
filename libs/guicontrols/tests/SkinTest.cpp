// The process skin (made with the first skinnable object, gone with the last), its colours
// and frames, and the visual-styles binding.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <vector>

#include "GuiTestSupport.h"
#include "guicontrols/skin/CSkinner.h"
#include "guicontrols/skin/CTheme.h"
#include "platform/tests/TempFolder.h"
#include "platform/win/files/Registry.h"
#include "platform/win/gdi/Gdi.h"
#include "platform/win/modules/BuiltInModules.h"

namespace {

// Derives from CSkinner to open up the static _GetSkinner(), whose pointer is null while no skin
// exists. No SkinProbe is made here, so asking for the skin does not bring one into being.
struct SkinProbe : CSkinner {
    static CSkinner* Current() { return _GetSkinner(); }
};

// A bare skinnable object: constructing and destroying it is enough to take part in the skin's
// lifetime. The optional callback gets the object itself when the skin reloads.
class Skinnable : public ISkinnable {
public:
    explicit Skinnable(std::function<void(Skinnable*)> onReload = nullptr) : m_onReload(std::move(onReload)) {}
    CSkinner& Skin() { return _GetSkinner(); }

protected:
    void SkinReloaded() override
    {
        // Calling an empty std::function throws, so an object made without a callback skips the
        // call.
        if (m_onReload)
            m_onReload(this);
    }

private:
    std::function<void(Skinnable*)> m_onReload;
};

using guitest::SystemColours;

} // namespace

// Counts holders by hand: none, a, a and b, b, none, then c. The first line needs a process
// without a skin, so a test that left a Skinnable alive would break this one.
TEST(Skin, LivesExactlyWhileASkinnableObjectLives)
{
    EXPECT_EQ(SkinProbe::Current(), nullptr);
    CSkinner::OnSysColorChange(); // nothing to reload
    auto a = std::make_unique<Skinnable>();
    CSkinner* skin = SkinProbe::Current();
    ASSERT_NE(skin, nullptr);
    auto b = std::make_unique<Skinnable>();
    EXPECT_EQ(SkinProbe::Current(), skin) << "made once";
    // The object that caused the skin to be made goes first, which shows that the skin belongs to
    // the whole group and not to its first member.
    a.reset();
    EXPECT_EQ(SkinProbe::Current(), skin);
    b.reset();
    EXPECT_EQ(SkinProbe::Current(), nullptr) << "deleted with the last object";
    Skinnable c;
    EXPECT_NE(SkinProbe::Current(), nullptr) << "a later object makes a fresh skin";
}

TEST(Skin, ColoursDeriveFromTheSystemColours)
{
    // The colours are set before the first object, since that object makes the skin that derives
    // its shades from them.
    SystemColours colours({COLOR_BTNFACE, COLOR_BTNSHADOW, COLOR_BTNHIGHLIGHT, COLOR_HIGHLIGHT},
                          {RGB(192, 192, 192), RGB(128, 128, 128), RGB(255, 255, 255), RGB(0, 0, 128)});
    Skinnable object;
    CSkinner& skin = object.Skin();
    // 160 lies halfway between the face at 192 and the shadow at 128.
    EXPECT_EQ(skin.GetColor3DDarkFace(), RGB(160, 160, 160));
    EXPECT_EQ(skin.GetColor3DLight(), RGB(234, 234, 234));
    EXPECT_EQ(skin.GetColorHighlightMenu(), RGB(140, 140, 197));
    // With true both ends of the gradient are the same light shade, so it is flat. With false it
    // runs from the face to the highlight colour.
    EXPECT_EQ(skin.GetColorGradientDark(true), skin.GetColor3DLight());
    EXPECT_EQ(skin.GetColorGradientLight(true), skin.GetColor3DLight());
    EXPECT_EQ(skin.GetColorGradientDark(false), RGB(192, 192, 192));
    EXPECT_EQ(skin.GetColorGradientLight(false), RGB(255, 255, 255));
    // Zeroed first, so a failed GetObject leaves a weight of 0 and the check fails.
    LOGFONTW fat{};
    skin.GetFatFont()->GetObject(sizeof fat, &fat);
    EXPECT_EQ(fat.lfWeight, FW_BOLD);

    // The rows fit c + factor * (255 - c) per channel, cut to a whole number and held in 0..255.
    // For 0.55, 0 gives 140.25, so 140, and 128 gives 197.85, so 197. A negative factor darkens:
    // at -1, 200 gives 145, 128 gives 1, and 100 would give -55 and stops at 0.
    struct Case {
        COLORREF in;
        float factor;
        COLORREF out;
    } cases[] = {{RGB(0, 0, 128), 0.55f, RGB(140, 140, 197)},
                 {RGB(12, 34, 56), 0.0f, RGB(12, 34, 56)},
                 {RGB(12, 34, 56), 2.0f, RGB(255, 255, 255)},
                 {RGB(200, 100, 128), -1.0f, RGB(145, 0, 1)}};
    for (const Case& c : cases)
        EXPECT_EQ(skin.ModifyColor(c.in, c.factor), c.out) << c.factor;

    // A change of the system colours reaches the skin through the application.
    SystemColours face({COLOR_BTNFACE}, {RGB(100, 100, 100)});
    // Taken before the change, because drawing code may hold this pointer across a reload.
    const CPen* pen = skin.GetPen3DFace();
    CSkinner::OnSysColorChange();
    EXPECT_EQ(skin.GetColor3DFace(), RGB(100, 100, 100));
    EXPECT_EQ(skin.GetPen3DFace(), pen) << "the pen object keeps its address";
}

// Order follows construction, not the array index: 2, 0, then 1. Object 0 destroys object 1 in the
// middle of the round, so the loop that tells them has to survive a removal ahead of its position.
TEST(Skin, ReloadsAreToldInRegistrationOrderToTheObjectsStillThere)
{
    // Declared before the objects, whose callbacks refer to it, so it outlives them.
    std::vector<int> told;
    std::unique_ptr<Skinnable> objects[3];
    objects[2] = std::make_unique<Skinnable>([&](Skinnable*) { told.push_back(2); });
    objects[0] = std::make_unique<Skinnable>([&](Skinnable*) {
        told.push_back(0);
        objects[1].reset(); // destroyed before its turn
    });
    objects[1] = std::make_unique<Skinnable>([&](Skinnable*) { told.push_back(1); });
    CSkinner::OnSysColorChange();
    EXPECT_EQ(told, (std::vector<int>{2, 0}));
    told.clear();
    // Object 1 is already gone and resetting its empty pointer again does nothing, so the second
    // round tells the same two.
    CSkinner::OnSysColorChange();
    EXPECT_EQ(told, (std::vector<int>{2, 0}));
}

TEST(Skin, FramesDrawOnlyWhatTheirStateAsks)
{
    Skinnable object;
    CSkinner& skin = object.Skin();
    CDC dc;
    dc.Attach(hvn::win::CreateRecordingDC(60, 40));
    CRect rect(10, 10, 40, 30);
    // The rect goes in by reference because the button may shift it for the content drawn
    // afterwards. With both flags off it must come back unchanged.
    skin.DrawButton(&dc, rect, false, false);
    EXPECT_EQ(rect, CRect(10, 10, 40, 30));
    EXPECT_TRUE(hvn::win::RecordedPrimitives(dc.m_hDC).empty()) << "neither pressed nor hot: nothing";
    skin.DrawButton(&dc, rect, true, true);
    EXPECT_EQ(rect, CRect(12, 12, 40, 30)) << "pressed moves the left and top inward";
    EXPECT_EQ(dc.GetPixel(12, 20), GetSysColor(COLOR_BTNSHADOW)) << "a sunken edge at the new left";
    // (1, 1) lies outside the button and serves as the untouched background. Column 11 was inside
    // the old rect but is left of the new edge at 12.
    EXPECT_EQ(dc.GetPixel(11, 20), dc.GetPixel(1, 1)) << "left of it untouched";

    // A tab keeps the caller's clip, and a face colour of 0 means the 3D face.
    dc.IntersectClipRect(CRect(0, 0, 50, 35));
    skin.DrawTabLikeButton(&dc, CRect(5, 5, 45, 25), false, false, 0);
    CRect clip;
    // The clip is smaller than the 60 by 40 surface, so a tab that dropped the clip instead of
    // restoring it would show here.
    dc.GetClipBox(&clip);
    EXPECT_EQ(clip, CRect(0, 0, 50, 35));
    EXPECT_EQ(dc.GetPixel(25, 15), skin.GetColor3DFace());
    // y = 27 is two pixels below the rect's bottom of 25, in the middle of its width.
    EXPECT_NE(dc.GetPixel(25, 27), skin.GetColor3DFace()) << "the lower corners fall outside";
    ::DeleteDC(dc.Detach());
}

TEST(Skin, VisualStylesFollowTheAppearanceSchemeAndUxtheme)
{
    testsupport::TempFolder folder("corvan-theme-");
    std::filesystem::create_directories(folder.File("registry"));
    // Points the registry calls at the temporary folder before the first key is written or read.
    hvn::win::SetRegistryFolder(folder.File("registry"));
    auto scheme = [](const wchar_t* name) {
        HKEY key = nullptr;
        RegCreateKeyExW(HKEY_CURRENT_USER, L"Control Panel\\Appearance", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                        nullptr);
        const std::wstring value = name;
        // The size counts bytes and includes the terminator: "Luna" is (4 + 1) * 2 = 10.
        RegSetValueExW(key, L"Current", 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                       DWORD((value.size() + 1) * 2));
        RegCloseKey(key);
    };
    // One object serves all schemes: GetAppearance has to read the registry anew at each call to
    // follow the changes.
    CTheme theme;
    EXPECT_EQ(theme.GetAppearance(), 0) << "no scheme";
    scheme(L"Windows Standard");
    EXPECT_EQ(theme.GetAppearance(), 0);
    scheme(L"Luna");
    EXPECT_EQ(theme.GetAppearance(), 1);
    // A scheme name longer than the reader's buffer is refused, never copied past its end.
    scheme(std::wstring(150, L'x').c_str());
    EXPECT_EQ(theme.GetAppearance(), 0);
    // Back to a scheme that counts as 1, so what fails below is due to the theme library and not
    // to the appearance.
    scheme(L"Luna");

    // Bound, but the system has no "Button" theme data: classic frames.
    CDC dc;
    dc.Attach(hvn::win::CreateRecordingDC(20, 20));
    const RECT r{2, 2, 10, 10};
    theme.Init(nullptr);
    EXPECT_NE(theme.m_library, nullptr);
    EXPECT_FALSE(theme.IsThemed());
    theme.DrawThemeBackground(dc.m_hDC, &r, 1, 1, nullptr);
    EXPECT_TRUE(hvn::win::RecordedPrimitives(dc.m_hDC).empty());

    // Without uxtheme, or without one of its functions, nothing binds.
    theme.ReInit();
    EXPECT_EQ(theme.m_library, nullptr);
    hvn::win::SetBuiltInModuleMissing(L"uxtheme", true);
    theme.Init(nullptr);
    EXPECT_EQ(theme.m_library, nullptr);
    // The appearance is read even when the library cannot be loaded.
    EXPECT_EQ(theme.m_appearance, 1);
    EXPECT_FALSE(theme.IsThemed());
    // The module returns before one entry is taken away, so the next failure comes from that entry
    // alone.
    hvn::win::SetBuiltInModuleMissing(L"uxtheme", false);
    hvn::win::SetBuiltInEntryMissing(L"uxtheme", "DrawThemeIcon", true);
    theme.ThemeChanged(nullptr);
    EXPECT_EQ(theme.m_library, nullptr);
    // Binding is all or nothing: OpenThemeData itself was there, yet its pointer is null because
    // another function was missing.
    EXPECT_EQ(theme.m_OpenThemeData, nullptr);
    // The missing module and entry are process-wide settings and would otherwise reach later
    // tests.
    hvn::win::ResetBuiltInModules();
    ::DeleteDC(dc.Detach());
    hvn::win::SetRegistryFolder("");
}
