#include "mfcext/ContainerView.h"

#include "mfcext/ViewClass.h"

namespace MFCA {

namespace {
Private::ViewClass g_containerClass(L"MFCA.Views.ContainerView", CS_GLOBALCLASS | CS_OWNDC | CS_DBLCLKS);
}

IMPLEMENT_DYNCREATE(ContainerView, CWnd)

const wchar_t* ContainerView::GetClassNameW() { return g_containerClass.Name(); }

bool ContainerView::Create(const RECT& rect, CWnd* parent, DWORD exStyle, DWORD style, UINT id)
{
    return CreateEx(exStyle, GetClassNameW(), L"", style | WS_CHILD, rect.left, rect.top, rect.right - rect.left,
                    rect.bottom - rect.top, parent ? parent->m_hWnd : nullptr,
                    reinterpret_cast<HMENU>(static_cast<UINT_PTR>(id))) != FALSE;
}

BOOL ContainerView::PreCreateWindow(CREATESTRUCT& cs)
{
    if (!cs.lpszClass)
        cs.lpszClass = GetClassNameW();
    return CWnd::PreCreateWindow(cs);
}

} // namespace MFCA
