#pragma once
// The framework's GDI object wrappers: a CGdiObject holds a handle and deletes it when it
// owns it.
#include "platform/mfc/CObject.h"
#include "platform/win/controls/Controls.h"
#include "platform/mfc/CWnd.h"
#include "platform/win/gdi/Gdi.h"
#include "platform/win/gdi/GdiText.h"
#include "platform/win/gdi/RasterDC.h"

class HVN_PLATFORM_API CGdiObject : public CObject {
public:
    CGdiObject() = default;
    ~CGdiObject() override;
    CGdiObject(const CGdiObject&) = delete;
    CGdiObject& operator=(const CGdiObject&) = delete;

    // The object that owns the handle (it came through Attach or a Create call), else a
    // temporary wrapper of the handle's kind that never deletes it (gone at idle time).
    static CGdiObject* FromHandle(HGDIOBJ object);
    // Deletes the temporary wrappers (the application does so when idle).
    static void DeleteTempMap();

    BOOL Attach(HGDIOBJ object);
    HGDIOBJ Detach();
    BOOL DeleteObject();
    HGDIOBJ GetSafeHandle() const { return m_hObject; }
    int GetObject(int size, LPVOID buffer) const { return ::GetObjectW(m_hObject, size, buffer); }

    HGDIOBJ m_hObject = nullptr;

protected:
    // Wrappers of handles owned elsewhere.
    bool m_temporary = false;
    template <class T>
    friend T* AfxTemporaryGdiObject(HGDIOBJ object);
};

class HVN_PLATFORM_API CFont : public CGdiObject {
public:
    operator HFONT() const { return static_cast<HFONT>(m_hObject); }
    BOOL CreateFontIndirect(const LOGFONTW* font) { return Attach(::CreateFontIndirectW(font)); }
    // A wrapper that does not own the font (the framework keeps it for the thread).
    static CFont* FromHandle(HFONT font);
};

class HVN_PLATFORM_API CBrush : public CGdiObject {
public:
    CBrush() = default;
    explicit CBrush(COLORREF colour) { CreateSolidBrush(colour); }
    BOOL CreateSolidBrush(COLORREF colour) { return Attach(::CreateSolidBrush(colour)); }
    operator HBRUSH() const { return static_cast<HBRUSH>(m_hObject); }
    static CBrush* FromHandle(HBRUSH brush);
};

class HVN_PLATFORM_API CPen : public CGdiObject {
public:
    CPen() = default;
    CPen(int style, int width, COLORREF colour) { CreatePen(style, width, colour); }
    BOOL CreatePen(int style, int width, COLORREF colour) { return Attach(::CreatePen(style, width, colour)); }
    operator HPEN() const { return static_cast<HPEN>(m_hObject); }
    static CPen* FromHandle(HPEN pen);
};

class HVN_PLATFORM_API CBitmap : public CGdiObject {
public:
    // From the resource chain's RT_BITMAP.
    BOOL LoadBitmap(UINT id);
    BOOL LoadBitmap(LPCWSTR name);
    // A bitmap of the system (OBM_ ids).
    BOOL LoadOEMBitmap(UINT id);
    BOOL CreateCompatibleBitmap(CDC* dc, int width, int height)
    {
        return Attach(::CreateCompatibleBitmap(dc ? dc->GetSafeHdc() : nullptr, width, height));
    }
    BOOL CreateCompatibleBitmap(HDC dc, int width, int height) { return Attach(::CreateCompatibleBitmap(dc, width, height)); }
    BOOL CreateBitmap(int width, int height, UINT planes, UINT bitsPerPixel, const void* bits)
    {
        return Attach(::CreateBitmap(width, height, planes, bitsPerPixel, bits));
    }
    int GetBitmap(BITMAP* info) const { return ::GetObjectW(m_hObject, sizeof(BITMAP), info); }
    operator HBITMAP() const { return static_cast<HBITMAP>(m_hObject); }
    static CBitmap* FromHandle(HBITMAP bitmap);
};
