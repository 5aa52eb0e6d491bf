#pragma once
// What the topic page tests share: a page that counts the changes it is told of and adds
// controls of any kind, a fixture holding such a page with one open topic in a host window,
// and a white 32-bit picture to draw into and read back.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dyndialog/topics/MTopicPageBase.h"
#include "platform/mfc/AfxGdi.h"
#include "platform/mfc/CWnd.h"
#include "platform/win/gdi/Gdi.h"
#include "platform/win/gdi/RasterDC.h"
#include "platform/win/window/Prompter.h"
#include "platform/win/window/Window.h"

namespace topictest {

class CountingPage : public MTopicPageBase {
public:
    int told = 0;
    void OnControlValueChanged(ControlHandle) override { ++told; }
    template <class Control, class... Args>
    Control* Add(Args... args)
    {
        auto* control = new Control(this, args...);
        _AddControl(control, L"c");
        return control;
    }
    using MTopicPageBase::_RecalcLayout;
};

// A page of the given base that lists what it is told, "changing" and "changed", and opens
// the protected doors the tests use.
template <class Base>
class HearingPage : public Base {
public:
    std::vector<std::string> heard;
    void OnControlValueChanging(IControlNotify::ControlHandle) override { heard.push_back("changing"); }
    void OnControlValueChanged(IControlNotify::ControlHandle) override { heard.push_back("changed"); }
    using Base::_AddControl;
    using Base::_RecalcLayout;
    using Base::_SelectControl;
    using Base::_StartTracking;
    using Base::_StopTracking;
};

// A page of the given client size in a host a little larger, with one expanded topic; the
// prompter's script and log are cleared after each test.
template <class Page, int Width, int Height>
class PageTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_host.CreateEx(0, nullptr, L"", WS_POPUP | WS_VISIBLE, CRect(0, 0, Width + 100, Height + 100),
                                    nullptr, 0));
        ASSERT_TRUE(m_page.Create(&m_host, 7));
        m_page.MoveWindow(0, 0, Width, Height, TRUE);
        m_page.AddTopic(L"t", true);
    }
    void TearDown() override
    {
        m_page.DestroyWindow();
        m_host.DestroyWindow();
        hvn::win::Prompter::ClearScript();
        hvn::win::Prompter::ClearLog();
    }
    void Layout()
    {
        m_page.InvalidateLayout();
        m_page._RecalcLayout();
    }
    CRect Cell(const MControls::IControl* control) const
    {
        CRect cell;
        m_page.GetRectControl(control, cell);
        return cell;
    }

    CWnd m_host;
    Page m_page;
};

class Picture {
public:
    Picture(int width, int height)
    {
        BITMAPINFO bi{};
        bi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
        bi.bmiHeader.biWidth = width;
        bi.bmiHeader.biHeight = -height;
        bi.bmiHeader.biPlanes = 1;
        bi.bmiHeader.biBitCount = 32;
        void* bits = nullptr;
        m_bitmap = CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
        m_dc.Attach(CreateCompatibleDC(nullptr));
        m_old = SelectObject(m_dc.m_hDC, m_bitmap);
        m_dc.FillSolidRect(0, 0, width, height, RGB(255, 255, 255));
    }
    ~Picture()
    {
        SelectObject(m_dc.m_hDC, m_old);
        m_dc.DeleteDC();
        DeleteObject(m_bitmap);
    }
    Picture(const Picture&) = delete;
    Picture& operator=(const Picture&) = delete;

    CDC& DC() { return m_dc; }
    COLORREF At(int x, int y) { return m_dc.GetPixel(x, y); }
    // Pixels other than white in the rectangle.
    int Inked(const RECT& r)
    {
        int n = 0;
        for (LONG y = r.top; y < r.bottom; ++y)
            for (LONG x = r.left; x < r.right; ++x)
                n += m_dc.GetPixel(int(x), int(y)) != RGB(255, 255, 255);
        return n;
    }

private:
    HBITMAP m_bitmap = nullptr;
    CDC m_dc;
    HGDIOBJ m_old = nullptr;
};

} // namespace topictest
