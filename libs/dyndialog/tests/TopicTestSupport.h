#pragma once
// What the topic page tests share: a page that counts the changes it is told of and adds
// controls of any kind, and a white 32-bit picture to draw into and read back.
#include "dyndialog/topics/MTopicPageBase.h"
#include "platform/mfc/AfxGdi.h"
#include "platform/mfc/CWnd.h"
#include "platform/win/gdi/Gdi.h"
#include "platform/win/gdi/RasterDC.h"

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
