#include "ui/controlkit/controls/SmallControls.h"

#include <string>

#include "platform/com/Dispatch.h"
#include "platform/mfc/CString.h"
#include "platform/win/files/Registry.h"
#include "platform/win/gdi/Gdi.h"
#include "platform/win/gdi/GdiText.h"
#include "platform/win/modules/Module.h"
#include "platform/win/shell/WebBrowser.h"

// ---------------------------------------------------------------- PNG static

BEGIN_MESSAGE_MAP(CTransparentImagePng, CStatic)
ON_WM_PAINT()
END_MESSAGE_MAP()

bool CTransparentImagePng::SetImage(CImage* image, bool resize)
{
    if (!image || image->IsNull())
        return false;
    const COLORREF background = m_images.GetSafeHandle() ? m_images.GetBkColor() : CLR_NONE;
    m_images.DeleteImageList();
    const int width = image->GetWidth(), height = image->GetHeight();
    if (!m_images.Create(width, height, ILC_COLOR32 | ILC_MASK, 1, 1))
        return false;
    if (resize && m_hWnd)
        SetWindowPos(nullptr, 0, 0, width, height, SWP_NOMOVE | SWP_NOZORDER);
    m_images.SetBkColor(background);
    CBitmap* none = nullptr;
    if (m_images.Add(CBitmap::FromHandle(static_cast<HBITMAP>(*image)), none) < 0)
        return false;
    // The parent paints what shows through the picture's transparent pixels.
    if (m_hWnd) {
        if (CWnd* parent = GetParent()) {
            CRect r;
            GetWindowRect(&r);
            parent->ScreenToClient(&r);
            parent->InvalidateRect(&r, TRUE);
        }
        Invalidate(TRUE);
    }
    return true;
}

void CTransparentImagePng::OnPaint()
{
    CPaintDC dc(this);
    // As a static paints: the parent gives the background (a brush, or draws it itself and
    // hands back the hollow brush), and the picture's alpha lets that show.
    if (CWnd* parent = GetParent()) {
        auto brush = reinterpret_cast<HBRUSH>(
            parent->SendMessage(WM_CTLCOLORSTATIC, WPARAM(dc.GetSafeHdc()), LPARAM(m_hWnd)));
        if (brush && brush != ::GetStockObject(HOLLOW_BRUSH)) {
            CRect client;
            GetClientRect(&client);
            ::FillRect(dc.GetSafeHdc(), &client, brush);
        }
    }
    if (m_images.GetSafeHandle())
        m_images.Draw(&dc, 0, CPoint(0, 0), ILD_NORMAL);
}

// ---------------------------------------------------------------- web browser

IMPLEMENT_DYNCREATE(CWebBrowserCtrl, CWnd)

namespace {

constexpr const wchar_t* kEmulationKey =
    L"Software\\Microsoft\\Internet Explorer\\Main\\FeatureControl\\FEATURE_BROWSER_EMULATION";

// The value is named after the program's executable: its module name with ".exe".
std::wstring ProgramValueName()
{
    wchar_t path[MAX_PATH] = {};
    ::GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::wstring name(path);
    if (const size_t slash = name.find_last_of(L"\\/"); slash != std::wstring::npos)
        name.erase(0, slash + 1);
    if (const size_t dot = name.rfind(L'.'); dot != std::wstring::npos)
        name.erase(dot);
    return name + L".exe";
}

} // namespace

CWebBrowserCtrl::CWebBrowserCtrl()
{
    EnsureBrowserEmulation();
}

void CWebBrowserCtrl::EnsureBrowserEmulation()
{
    const std::wstring value = ProgramValueName();
    HKEY key = nullptr;
    if (::RegOpenKeyExW(HKEY_CURRENT_USER, kEmulationKey, 0, KEY_READ, &key) == ERROR_SUCCESS) {
        DWORD type = 0, data = 0, size = sizeof data;
        const LONG read =
            ::RegQueryValueExW(key, value.c_str(), nullptr, &type, reinterpret_cast<LPBYTE>(&data), &size);
        ::RegCloseKey(key);
        if (read == ERROR_SUCCESS && type == REG_DWORD && size == sizeof data && data == kEmulationMode)
            return;
    }
    key = nullptr;
    if (::RegCreateKeyExW(HKEY_CURRENT_USER, kEmulationKey, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS,
                          nullptr, &key, nullptr) != ERROR_SUCCESS)
        return;
    const DWORD mode = kEmulationMode;
    ::RegSetValueExW(key, value.c_str(), 0, REG_DWORD, reinterpret_cast<const BYTE*>(&mode), sizeof mode);
    ::RegCloseKey(key);
}

BOOL CWebBrowserCtrl::Create(LPCWSTR windowName, DWORD style, const RECT& rect, CWnd* parent, UINT id)
{
    hvn::win::RegisterWebBrowserClass();
    return CWnd::Create(WC_WEBBROWSERW, windowName, style, rect, parent, id);
}

bool CWebBrowserCtrl::Navigate(const std::wstring& address)
{
    return m_hWnd && hvn::win::WebBrowserNavigate(m_hWnd, address);
}

std::wstring CWebBrowserCtrl::GetLocation() const
{
    return hvn::win::WebBrowserUrl(m_hWnd);
}

namespace {

// The browser window's automation object: it keeps the window's handle, not the control,
// so a window that went answers with a failure instead of touching a freed object.
class BrowserDispatch : public hvn::com::DispatchObject<BrowserDispatch> {
public:
    explicit BrowserDispatch(HWND window) : m_window(window) {}
    static const hvn::com::DispatchTable<BrowserDispatch>& Table()
    {
        static const hvn::com::DispatchTable<BrowserDispatch> table({
            {L"Navigate", CWebBrowserCtrl::kNavigateId, hvn::com::MemberKind::Method,
             {VT_BSTR, VT_VARIANT, VT_VARIANT, VT_VARIANT, VT_VARIANT},
             [](BrowserDispatch& self, VARIANT* arguments, VARIANT*) -> HRESULT {
                 const std::wstring address = hvn::com::BstrToWide(arguments[0].bstrVal);
                 return hvn::win::WebBrowserNavigate(self.m_window, address) ? S_OK : E_FAIL;
             },
             {}},
        });
        return table;
    }
    const IID& DispatchInterfaceId() const { return IID_IDispatch; }

private:
    HWND m_window;
};

} // namespace

IDispatch* CWebBrowserCtrl::GetControlDispatch()
{
    return m_hWnd ? new BrowserDispatch(m_hWnd) : nullptr;
}

bool CWebBrowserCtrl::NavigateByDispatch(const std::wstring& address)
{
    IDispatch* dispatch = GetControlDispatch();
    if (!dispatch)
        return false;
    // Arguments go last first; the four optional ones stay empty.
    VARIANT arguments[5];
    for (VARIANT& v : arguments)
        VariantInit(&v);
    arguments[4].vt = VT_BSTR;
    arguments[4].bstrVal = hvn::com::AllocBstr(address);
    DISPPARAMS params{};
    params.rgvarg = arguments;
    params.cArgs = 5;
    const HRESULT hr = dispatch->Invoke(kNavigateId, IID_NULL, 0, DISPATCH_METHOD, &params, nullptr, nullptr, nullptr);
    for (VARIANT& v : arguments)
        VariantClear(&v);
    dispatch->Release();
    return SUCCEEDED(hr);
}

// ---------------------------------------------------------------- progress with text

LRESULT ProgressCtrlWithText::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    const LRESULT result = CProgressCtrl::WindowProc(message, wParam, lParam);
    if (message != WM_PAINT || !m_hWnd)
        return result;
    CString text;
    GetWindowText(text);
    if (text.IsEmpty())
        return result;
    CClientDC dc(this);
    CRect client;
    GetClientRect(&client);
    dc.SetBkMode(TRANSPARENT);
    HGDIOBJ previous = nullptr;
    if (auto font = reinterpret_cast<HFONT>(SendMessage(WM_GETFONT)))
        previous = ::SelectObject(dc.GetSafeHdc(), font);
    ::DrawTextW(dc.GetSafeHdc(), text.GetString(), text.GetLength(), &client, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    if (previous)
        ::SelectObject(dc.GetSafeHdc(), previous);
    return result;
}

std::wstring CToolButtonBitmap::GetToolTipText() const
{
    if (m_tooltip == 0)
        return {};
    CString text;
    text.LoadString(m_tooltip);
    return std::wstring(static_cast<LPCWSTR>(text));
}

void CToolButtonBitmap::SetToolTipId(UINT id)
{
    m_tooltip = id;
    if (m_tip.GetSafeHwnd())
        m_tip.UpdateTipText(GetToolTipText().c_str(), this);
}

LRESULT CToolButtonBitmap::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    const bool mouse = message == WM_MOUSEMOVE || message == WM_LBUTTONDOWN || message == WM_LBUTTONUP ||
                       message == WM_RBUTTONDOWN || message == WM_RBUTTONUP;
    if (mouse && !m_tip.GetSafeHwnd() && m_tooltip != 0 && GetSafeHwnd() && m_tip.Create(this, TTS_ALWAYSTIP)) {
        m_tip.AddTool(this, GetToolTipText().c_str());
        m_tip.Activate(TRUE);
    }
    if (mouse && m_tip.GetSafeHwnd()) {
        MSG msg{GetSafeHwnd(), message, wParam, lParam, 0, {}};
        m_tip.RelayEvent(&msg);
    }
    return MButtonBitmap::WindowProc(message, wParam, lParam);
}
