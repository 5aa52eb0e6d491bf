// The material button: the editor on a click, the face from the diffuse colour truncated,
// and the click passed on only when the editor was cancelled.
#include <gtest/gtest.h>

#include "platform/mfc/CWnd.h"
#include "ui/preferences/CPreferencesRP.h"
#include "ui/preferences/elements/PreferenceLookup.h"
#include "ui/preferences/pages/MButtonMaterial.h"

namespace {

constexpr UINT kButtonId = 521;

class MaterialButtonParent : public CWnd {
public:
    int clicks = 0;

protected:
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override
    {
        if (CWnd::OnCommand(wParam, lParam))
            return TRUE;
        if (HIWORD(wParam) == BN_CLICKED && LOWORD(wParam) == kButtonId)
            ++clicks;
        return TRUE;
    }
};

} // namespace

TEST(MaterialButton, EditorDecidesTheMaterialTheFaceAndWhetherTheClickGoesOn)
{
    CPreferencesRP preferences;
    MaterialButtonParent parent;
    ASSERT_TRUE(parent.CreateEx(0, nullptr, L"", WS_OVERLAPPED | WS_VISIBLE, CRect(0, 0, 200, 100), nullptr, 0));
    ASSERT_TRUE(::CreateWindowExW(0, WC_BUTTONW, L"", WS_CHILD | WS_VISIBLE | BS_OWNERDRAW, 10, 10, 60, 30,
                                  parent.m_hWnd, reinterpret_cast<HMENU>(uintptr_t(kButtonId)), nullptr, nullptr));
    MButtonMaterial button;
    MMaterial start;
    start.SetDiffuse(0.5f, 0.5f, 0.5f, 1.0f);
    ASSERT_EQ(button.Attach(kButtonId, &parent, start), 1);
    const struct {
        const char* name;
        bool confirm;
        bool fullFlag;
        float red, green, blue;
        COLORREF face;
        int clicksPassedOn;
    } cases[] = {
        {"confirmed, truncated bytes", true, false, 0.999f, 1.0f, 0.0f, RGB(254, 255, 0), 0},
        {"cancelled", false, true, 0.1f, 0.1f, 0.1f, RGB(254, 255, 0), 1},
        {"confirmed with the full editor", true, true, 0.2f, 0.4f, 0.6f, RGB(51, 102, 153), 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SetPreferenceValue<bool>(L"General/Other", L"use_material_editor", c.fullFlag);
        bool askedFull = !c.fullFlag;
        MButtonMaterial::SetEditor([&](MMaterial& m, bool full) {
            askedFull = full;
            m.SetDiffuse(c.red, c.green, c.blue, 1.0f);
            return c.confirm;
        });
        const MMaterial before = button.GetMaterial();
        parent.clicks = 0;
        parent.SendMessage(WM_COMMAND, MAKEWPARAM(kButtonId, BN_CLICKED), LPARAM(button.m_hWnd));
        EXPECT_EQ(askedFull, c.fullFlag);
        EXPECT_EQ(button.GetColor(), c.face);
        EXPECT_EQ(parent.clicks, c.clicksPassedOn);
        float r = 0, g = 0, b = 0, a = 0;
        button.GetMaterial().GetDiffuse(r, g, b, a);
        if (c.confirm) {
            EXPECT_EQ(r, c.red);
            EXPECT_EQ(b, c.blue);
        } else {
            float r0 = 0, g0 = 0, b0 = 0, a0 = 0;
            before.GetDiffuse(r0, g0, b0, a0);
            EXPECT_EQ(r, r0);
            EXPECT_EQ(b, b0);
        }
    }
    MButtonMaterial::SetEditor(nullptr);
    button.DestroyWindow();
    parent.DestroyWindow();
}
