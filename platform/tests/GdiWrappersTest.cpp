// The framework's GDI wrappers: selections answer the owning object, or a temporary wrapper
// that never deletes what it wraps.
#include <gtest/gtest.h>

#include "platform/mfc/AfxGdi.h"

TEST(GdiWrappers, SelectionsAnswerTheOwnerOrATemporaryThatDeletesNothing)
{
    CDC dc;
    ASSERT_TRUE(dc.Attach(CreateCompatibleDC(nullptr)));
    CPen red(PS_SOLID, 1, RGB(255, 0, 0)), blue(PS_SOLID, 1, RGB(0, 0, 255));
    CPen* first = dc.SelectObject(&red);
    ASSERT_NE(first, nullptr);
    const HGDIOBJ stockPen = first->m_hObject; // the wrapper itself lasts until idle time
    EXPECT_EQ(dc.SelectObject(&blue), &red) << "the object that owns the handle";

    LOGFONTW log{};
    log.lfHeight = 12;
    const HFONT font = CreateFontIndirectW(&log);
    const HGDIOBJ previous = dc.SelectObject(static_cast<HGDIOBJ>(font));
    CFont* wrapper = CFont::FromHandle(font);
    ASSERT_NE(wrapper, nullptr);
    EXPECT_EQ(wrapper->m_hObject, font);
    CGdiObject::DeleteTempMap();
    EXPECT_EQ(GetObjectType(font), DWORD(OBJ_FONT)) << "the wrapper did not delete the font";
    EXPECT_EQ(CDC::SelectGdiObject(dc.m_hDC, previous)->m_hObject, font);
    dc.SelectObject(stockPen);
    DeleteObject(font);
    dc.DeleteDC();
}

// A context the wrapper made goes with it; one it wraps, or one detached from it, stays.
TEST(GdiWrappers, AWrapperDeletesOnlyTheContextItMade)
{
    const struct {
        const char* name;
        bool made, detached, gone;
    } cases[] = {{"made", true, false, true}, {"made then detached", true, true, false}, {"wrapped", false, false, false}};
    for (const auto& c : cases) {
        HDC dc = c.made ? nullptr : CreateCompatibleDC(nullptr);
        {
            CDC wrapper(dc);
            if (c.made) {
                ASSERT_TRUE(wrapper.CreateCompatibleDC(nullptr)) << c.name;
                dc = wrapper.m_hDC;
            }
            if (c.detached)
                EXPECT_EQ(wrapper.Detach(), dc) << c.name;
        }
        EXPECT_EQ(DeleteDC(dc) == FALSE, c.gone) << c.name;
    }
}
