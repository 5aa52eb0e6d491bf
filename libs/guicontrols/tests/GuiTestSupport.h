#pragma once
// What the library's tests share: texts by identifier through the resource-string hook,
// a launcher that records what would start, and the message boxes asked so far.
#include <map>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "common/strings/ResStringHooks.h"
#include "guicontrols/drawing/WDC.h"
#include "platform/gdiplus/ImageEncode.h"
#include "platform/mfc/AfxGdi.h"
#include "platform/mfc/AfxTypes.h"
#include "platform/tests/ResourceModule.h"
#include "platform/win/gdi/RasterDC.h"
#include "platform/win/modules/Resource.h"
#include "platform/win/system/Process.h"
#include "platform/win/window/Window.h"
#include "platform/win/window/Prompter.h"

namespace guitest {

// No script and an empty log of questions for its life.
struct CleanPrompter {
    CleanPrompter()
    {
        hvn::win::Prompter::ClearScript();
        hvn::win::Prompter::ClearLog();
    }
    ~CleanPrompter()
    {
        hvn::win::Prompter::ClearScript();
        hvn::win::Prompter::ClearLog();
    }
    CleanPrompter(const CleanPrompter&) = delete;
    CleanPrompter& operator=(const CleanPrompter&) = delete;
};

// System colours set for a test and put back after it.
class SystemColours {
public:
    SystemColours(std::vector<INT> indices, std::vector<COLORREF> colours) : m_indices(std::move(indices))
    {
        for (INT i : m_indices)
            m_saved.push_back(GetSysColor(i));
        SetSysColors(int(m_indices.size()), m_indices.data(), colours.data());
    }
    ~SystemColours() { SetSysColors(int(m_indices.size()), m_indices.data(), m_saved.data()); }
    SystemColours(const SystemColours&) = delete;
    SystemColours& operator=(const SystemColours&) = delete;

private:
    std::vector<INT> m_indices;
    std::vector<COLORREF> m_saved;
};

// Installs itself as the resource-string wrapper for its life.
class Texts final : public IResStringWrapper {
public:
    explicit Texts(std::map<unsigned, std::wstring> texts) : m_texts(std::move(texts)) { SetMResStringWrapper(this); }
    ~Texts() { SetMResStringWrapper(nullptr); }
    bool LoadStringEx(std::wstring& text, unsigned int id) override
    {
        auto it = m_texts.find(id);
        text = it == m_texts.end() ? std::wstring() : it->second;
        return it != m_texts.end();
    }
    int LoadCharEx(wchar_t*, int, unsigned int) override { return 0; }
    CString LoadCString(unsigned int id) override
    {
        std::wstring text;
        LoadStringEx(text, id);
        return text.c_str();
    }
    bool LoadCStringEx(CString& text, unsigned int id) override
    {
        std::wstring loaded;
        if (!LoadStringEx(loaded, id))
            return false;
        text = loaded.c_str();
        return true;
    }

private:
    std::map<unsigned, std::wstring> m_texts;
};

struct IdleProcess : hvn::win::IProcess {
    DWORD Id() const override { return 77; }
    bool Ended(DWORD&) override { return false; }
    bool Wait(DWORD) override { return false; }
    bool Terminate(UINT) override { return true; }
};

// Installed for its life; records every request and starts nothing.
class RecordingLauncher final : public hvn::win::ILauncher {
public:
    RecordingLauncher() { m_previous = hvn::win::SetLauncherForTesting(this); }
    ~RecordingLauncher() { hvn::win::SetLauncherForTesting(m_previous); }
    bool Launch(const hvn::win::LaunchRequest& request, std::shared_ptr<hvn::win::IProcess>& process, DWORD&) override
    {
        requests.push_back(request);
        process = std::make_shared<IdleProcess>();
        return true;
    }
    std::vector<hvn::win::LaunchRequest> requests;

private:
    hvn::win::ILauncher* m_previous = nullptr;
};

// Handles every message waiting on this thread (posted clicks, commands, injected input).
inline void PumpMessages()
{
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
}

// The message boxes asked since the last call, then a clean log.
inline std::vector<hvn::win::Prompt> TakePrompts()
{
    std::vector<hvn::win::Prompt> prompts = hvn::win::Prompter::Log();
    hvn::win::Prompter::ClearLog();
    return prompts;
}

// A 32-bit top-down DIB section selected into a memory context, for drawing and reading back.
class Raster {
public:
    Raster(int width, int height, COLORREF fill = RGB(0, 0, 0)) : m_width(width)
    {
        BITMAPINFO bi{};
        bi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
        bi.bmiHeader.biWidth = width;
        bi.bmiHeader.biHeight = -height;
        bi.bmiHeader.biPlanes = 1;
        bi.bmiHeader.biBitCount = 32;
        m_bitmap = CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, reinterpret_cast<void**>(&m_bits), nullptr, 0);
        m_dc.Attach(CreateCompatibleDC(nullptr));
        m_previous = SelectObject(m_dc.m_hDC, m_bitmap);
        m_dc.FillSolidRect(0, 0, width, height, fill);
    }
    ~Raster()
    {
        SelectObject(m_dc.m_hDC, m_previous);
        m_dc.DeleteDC();
        DeleteObject(m_bitmap);
    }
    CDC& DC() { return m_dc; }
    HDC Hdc() const { return m_dc.m_hDC; }
    COLORREF At(int x, int y) { return m_dc.GetPixel(x, y); }
    // Blue, green, red, alpha of a pixel.
    BYTE* Bytes(int x, int y) { return m_bits + (size_t(y) * size_t(m_width) + size_t(x)) * 4; }

private:
    int m_width;
    HBITMAP m_bitmap = nullptr;
    BYTE* m_bits = nullptr;
    CDC m_dc;
    HGDIOBJ m_previous = nullptr;
};

// The bytes of an RT_BITMAP resource: a 40-byte header and bottom-up 24-bit rows.
inline std::vector<uint8_t> BitmapResource(int width, int height, const std::vector<COLORREF>& topDown)
{
    std::vector<uint8_t> out;
    auto put32 = [&out](uint32_t v) {
        for (int i = 0; i < 4; ++i)
            out.push_back(uint8_t(v >> (8 * i)));
    };
    put32(40);
    put32(uint32_t(width));
    put32(uint32_t(height));
    out.push_back(1);
    out.push_back(0);
    out.push_back(24);
    out.push_back(0);
    for (int i = 0; i < 6; ++i)
        put32(0);
    const size_t stride = WDC::RowBytes(width);
    for (int y = height - 1; y >= 0; --y) {
        size_t row = 0;
        for (int x = 0; x < width; ++x, row += 3) {
            const COLORREF c = topDown[size_t(y * width + x)];
            out.push_back(GetBValue(c));
            out.push_back(GetGValue(c));
            out.push_back(GetRValue(c));
        }
        for (; row < stride; ++row)
            out.push_back(0);
    }
    return out;
}

using testsupport::ResourceModule;

// PNG resources of one colour registered for a test; unregistered with the module.
class PngResources {
public:
    explicit PngResources(HMODULE module) : m_module(module) { m_files.reserve(8); }
    ~PngResources() { hvn::win::UnregisterResources(m_module); }
    // False when the picture could not be encoded (or more than eight were added).
    bool Add(const wchar_t* name, uint32_t width, uint32_t height, uint32_t argb)
    {
        hvn::gdiplus::DecodedImage image;
        image.width = width;
        image.height = height;
        image.pixels.assign(size_t(width) * height, argb);
        std::vector<uint8_t> bytes;
        if (m_files.size() == m_files.capacity() || !hvn::gdiplus::EncodePng(image, true, bytes))
            return false;
        m_files.push_back(std::move(bytes));
        hvn::win::RegisterResource(m_module, L"PNG", name, m_files.back().data(), m_files.back().size());
        return true;
    }

private:
    HMODULE m_module;
    std::vector<std::vector<uint8_t>> m_files;
};

// A top-level window that keeps the commands its children send it (id, code).
class CommandParent : public CWnd {
public:
    std::vector<std::pair<UINT, UINT>> commands;
    bool Make() { return CreateEx(0, nullptr, L"", WS_OVERLAPPED | WS_VISIBLE, CRect(0, 0, 400, 300), nullptr, 0) != FALSE; }

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == WM_COMMAND && lParam != 0) {
            commands.emplace_back(LOWORD(wParam), HIWORD(wParam));
            return 0;
        }
        return CWnd::WindowProc(message, wParam, lParam);
    }
};

} // namespace guitest

// Readable rectangles and points in failure messages.
inline void PrintTo(const CRect& r, std::ostream* os)
{
    *os << "(" << r.left << ", " << r.top << ", " << r.right << ", " << r.bottom << ")";
}
inline void PrintTo(const CPoint& p, std::ostream* os)
{
    *os << "(" << p.x << ", " << p.y << ")";
}
