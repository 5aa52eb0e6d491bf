#include "guicontrols/menus/MMenuEnhancer.h"

#include <algorithm>
#include <cwctype>

#include "guicontrols/menus/MenuImages.h"
#include "platform/mfc/CToolBar.h"
#include "platform/mfc/CWinApp.h"
#include "platform/win/gdi/GdiText.h"
#include "platform/win/modules/Resource.h"
#include "platform/win/system/SystemFacts.h"

namespace {

// The menu font: the stock GUI font's description, plain and bold.
void MakeMenuFonts(CFont& plain, CFont& bold)
{
    LOGFONTW font{};
    ::GetObjectW(::GetStockObject(DEFAULT_GUI_FONT), sizeof font, &font);
    plain.CreateFontIndirect(&font);
    font.lfWeight = FW_BOLD;
    bold.CreateFontIndirect(&font);
}

// The label before the first tab and the accelerator after it.
void SplitAtTab(const CString& text, CString& label, CString& accelerator)
{
    const int tab = text.Find(L'\t');
    label = tab < 0 ? text : text.Left(tab);
    accelerator = tab < 0 ? CString() : text.Mid(tab + 1);
}

void DrawTextIn(HDC dc, const CString& text, RECT rect, UINT format)
{
    ::DrawTextW(dc, text.GetString(), text.GetLength(), &rect, format);
}

} // namespace

// ---------------------------------------------------------------- MMenuEnhancer

MMenuEnhancer::MMenuEnhancer(UINT checkMarkBitmap, const CSize* imageSize)
{
    if (imageSize) {
        m_imageWidth = imageSize->cx;
        m_imageHeight = imageSize->cy;
    }
    MakeMenuFonts(m_menuFont, m_boldFont);
    if (checkMarkBitmap) {
        if (HBITMAP mark = menuimages::LoadButtonBitmap(checkMarkBitmap)) {
            if (m_checkMarks.Create(m_imageWidth - 1, m_imageHeight - 1, ILC_COLOR4 | ILC_MASK, 1, 0))
                ImageList_AddMasked(m_checkMarks, mark, GetSysColor(COLOR_BTNFACE));
            ::DeleteObject(mark);
        }
    }
}

MMenuEnhancer::~MMenuEnhancer()
{
    if (!m_listAttached)
        delete m_imageList;
}

_MMenuItem& MMenuEnhancer::PopupItem()
{
    static _MMenuItem item{false, -1, kSubmenuId, CString()};
    return item;
}

_MMenuItem* MMenuEnhancer::_GetMenuItem(int command, bool create)
{
    if (command == kSubmenuId)
        return &PopupItem();
    auto it = m_items.find(command);
    if (it != m_items.end())
        return it->second.get();
    if (!create)
        return nullptr;
    auto item = std::make_unique<_MMenuItem>();
    item->command = command;
    return m_items.emplace(command, std::move(item)).first->second.get();
}

const _MMenuItem* MMenuEnhancer::FindMenuItem(int command) const
{
    return const_cast<MMenuEnhancer*>(this)->_GetMenuItem(command, false);
}

void MMenuEnhancer::_SetItemText(_MMenuItem* item, const CString& text)
{
    if (item)
        item->text = text;
}

CString* MMenuEnhancer::_GetPopupString(const CString& text, bool)
{
    for (const auto& pooled : m_popupTexts)
        if (*pooled == text)
            return pooled.get();
    m_popupTexts.push_back(std::make_unique<CString>(text));
    return m_popupTexts.back().get();
}

void MMenuEnhancer::AddImageCommandPair(int command, int image)
{
    _GetMenuItem(command, true)->image = image;
}

void MMenuEnhancer::RemoveImageCommandPair(int command)
{
    m_items.erase(command);
}

void MMenuEnhancer::AddImageLink(int first, int second)
{
    auto it = m_items.find(second);
    if (it == m_items.end())
        return; // nothing to link
    std::unique_ptr<_MMenuItem> item = std::move(it->second);
    m_items.erase(it);
    item->command = first;
    item->image = second;
    m_items[first] = std::move(item);
}

bool MMenuEnhancer::SetImageList(CImageList* list, bool attach)
{
    if (!list)
        return false;
    CImageList* use = list;
    if (!attach) {
        use = new CImageList;
        if (!use->Attach(ImageList_Duplicate(list->GetSafeHandle()))) {
            delete use;
            return false;
        }
    }
    if (!m_listAttached)
        delete m_imageList;
    m_imageList = use;
    m_listAttached = attach;
    IMAGEINFO info{};
    if (m_imageList->GetImageInfo(0, &info)) {
        m_imageWidth = info.rcImage.right - info.rcImage.left;
        m_imageHeight = info.rcImage.bottom - info.rcImage.top;
    }
    return true;
}

bool MMenuEnhancer::SetImageList(UINT bitmapId, int width, int height, int count)
{
    auto list = std::make_unique<CImageList>();
    if (!list->Create(width, height, ILC_COLOR4 | ILC_MASK, count, 0))
        return false;
    if (HBITMAP bitmap = menuimages::LoadButtonBitmap(bitmapId)) {
        ImageList_AddMasked(*list, bitmap, GetSysColor(COLOR_BTNFACE));
        ::DeleteObject(bitmap);
    }
    if (!m_listAttached)
        delete m_imageList;
    m_imageList = list.release();
    m_listAttached = false;
    return true;
}

bool MMenuEnhancer::SetImageList(LPCWSTR, int, int, int)
{
    return false;
}

bool MMenuEnhancer::AddToolBarResource(UINT toolBarId)
{
    const HMODULE module = AfxGetResourceHandle();
    SIZE cell{};
    std::vector<UINT> ids;
    if (!hvn::win::ReadToolBarResource(module, MAKEINTRESOURCEW(toolBarId), cell, ids))
        return false;
    if (!m_imageList) {
        auto list = std::make_unique<CImageList>();
        if (!list->Create(cell.cx, cell.cy, ILC_COLOR4 | ILC_MASK, int(ids.size()), 0))
            return false;
        m_imageWidth = cell.cx;
        m_imageHeight = cell.cy;
        m_imageList = list.release();
        m_listAttached = false;
    }
    HBITMAP bitmap = menuimages::LoadButtonBitmap(toolBarId, module);
    const int first = bitmap ? ImageList_AddMasked(*m_imageList, bitmap, GetSysColor(COLOR_BTNFACE)) : -1;
    if (bitmap)
        ::DeleteObject(bitmap);
    if (first < 0)
        return false; // no images to give
    int next = first;
    for (UINT id : ids)
        if (id != 0)
            _GetMenuItem(int(id), true)->image = next++;
    return true;
}

void MMenuEnhancer::OnInitMenu(CMenu*) {}

void MMenuEnhancer::OnInitMenuPopup(CMenu* menu, UINT, BOOL systemMenu)
{
    if (menu && !systemMenu)
        _RemapMenu(menu);
}

void MMenuEnhancer::_RemapMenu(CMenu* menu)
{
    const HMENU h = menu->GetSafeHmenu();
    for (int pos = int(menu->GetMenuItemCount()) - 1; pos >= 0; --pos) {
        const UINT id = ::GetMenuItemID(h, pos);
        const UINT state = ::GetMenuState(h, UINT(pos), MF_BYPOSITION);
        wchar_t buffer[512] = {0};
        MENUITEMINFOW info{};
        info.cbSize = sizeof info;
        info.fMask = MIIM_FTYPE | MIIM_ID | MIIM_DATA | MIIM_STATE;
        info.fType = MFT_OWNERDRAW;
        if (id == 0xFFFFFFFFu) {
            if (::GetMenuStringW(h, UINT(pos), buffer, 512, MF_BYPOSITION) <= 0)
                continue; // an entry without text stays plain
            // The submenu stays attached: only the entry's type, id and data change.
            info.wID = kSubmenuId;
            info.dwItemData = reinterpret_cast<ULONG_PTR>(_GetPopupString(buffer, true));
            info.fState = state & 3u;
        } else if (id == 0) {
            _GetMenuItem(kSeparatorId, true);
            info.wID = kSeparatorId;
            info.fState = state & 3u;
            // Still a separator to the menu: drawn by us, but never highlighted, stepped
            // onto by the arrow keys or chosen (Enter would send its id as a command).
            info.fType = MFT_OWNERDRAW | MFT_SEPARATOR;
        } else {
            if (id > UINT(kLastConverted) || (state & MF_OWNERDRAW))
                continue;
            ::GetMenuStringW(h, UINT(pos), buffer, 512, MF_BYPOSITION);
            _MMenuItem* item = _GetMenuItem(int(id), true);
            _SetItemText(item, buffer);
            item->isDefault = (state & MF_DEFAULT) != 0;
            info.wID = id;
            info.fState = state & (MF_GRAYED | MF_DISABLED | MF_CHECKED | MF_HILITE | MF_DEFAULT);
        }
        ::SetMenuItemInfoW(h, UINT(pos), TRUE, &info);
    }
}

_MMenuItem* MMenuEnhancer::RecordOf(UINT itemId, ULONG_PTR itemData)
{
    if (int(itemId) == kSubmenuId) {
        _MMenuItem* shared = &PopupItem();
        _SetItemText(shared, itemData ? *reinterpret_cast<const CString*>(itemData) : CString());
        return shared;
    }
    return _GetMenuItem(int(itemId), false);
}

CSize MMenuEnhancer::MeasureText(const CString& text) const
{
    HDC dc = ::GetDC(nullptr);
    HGDIOBJ previous = ::SelectObject(dc, m_boldFont.m_hObject);
    RECT r{0, 0, 0, 0};
    ::DrawTextW(dc, text.GetString(), text.GetLength(), &r, DT_CALCRECT | DT_SINGLELINE | DT_VCENTER);
    ::SelectObject(dc, previous);
    ::ReleaseDC(nullptr, dc);
    return CSize(r.right - r.left + 4, r.bottom - r.top + 4);
}

bool MMenuEnhancer::OnMeasureItem(MEASUREITEMSTRUCT* mis)
{
    if (!mis || mis->CtlType != ODT_MENU)
        return false;
    const int id = int(mis->itemID);
    const _MMenuItem* item = nullptr;
    _MMenuItem submenu;
    if (id == kSubmenuId) {
        submenu.command = -1;
        if (mis->itemData)
            submenu.text = *reinterpret_cast<const CString*>(mis->itemData);
        item = &submenu;
    } else {
        item = FindMenuItem(id);
    }
    int width = 0, height = 0;
    if (id == kSeparatorId) {
        height = GetSystemMetrics(SM_CYMENU) / 2;
    } else {
        // An entry without record (its record removed while the menu holds it) measures as
        // an empty text.
        const CSize text = MeasureText(item ? item->text : CString());
        if (id == kCaptionId) {
            width = text.cx;
            height = std::max<int>(GetSystemMetrics(SM_CYMENU), text.cy);
        } else {
            width = 2 * m_imageWidth + text.cx + 6;
            height = std::max({GetSystemMetrics(SM_CYMENU), m_imageHeight + 4, int(text.cy)}) +
                     (item && item->isDefault ? 8 : 0);
        }
    }
    width += 4;
    // Windows adds the check-mark width to every owner-drawn entry.
    const unsigned check = unsigned(GetSystemMetrics(SM_CXMENUCHECK) - 1);
    if (unsigned(width) >= check)
        width -= int(check);
    if (m_menuWidth)
        width = int(m_menuWidth);
    mis->itemWidth = UINT(width);
    mis->itemHeight = UINT(height);
    return true;
}

void MMenuEnhancer::_DrawImage(CDC* dc, int image, const CRect& rect, bool enabled)
{
    if (!m_imageList)
        return;
    m_imageList->Draw(dc, image, rect.TopLeft(), ILD_TRANSPARENT);
    if (!enabled)
        DrawDisabledButton(dc, rect);
}

void MMenuEnhancer::DrawDisabledButton(CDC* dc, const CRect& rect)
{
    if (!dc)
        return;
    MControlDrawing::DrawEmbossed(dc->m_hDC, rect, dc->m_hDC, rect.TopLeft(), GetSysColor(COLOR_BTNFACE),
                                  GetSysColor(COLOR_BTNHIGHLIGHT), GetSysColor(COLOR_BTNSHADOW));
}

bool MMenuEnhancer::OnDrawItem(DRAWITEMSTRUCT* dis)
{
    if (!dis || dis->CtlType != ODT_MENU)
        return false;
    const _MMenuItem* item = RecordOf(dis->itemID, dis->itemData);
    if (!item)
        return true;
    const COLORREF menu = GetSysColor(COLOR_MENU), light = GetSysColor(COLOR_BTNHIGHLIGHT),
                   shadow = GetSysColor(COLOR_BTNSHADOW), highlight = GetSysColor(COLOR_HIGHLIGHT),
                   menuText = GetSysColor(COLOR_MENUTEXT), grayText = GetSysColor(COLOR_GRAYTEXT),
                   highlightText = GetSysColor(COLOR_HIGHLIGHTTEXT);
    const bool selected = dis->itemState & ODS_SELECTED, enabled = !(dis->itemState & ODS_DISABLED),
               checked = dis->itemState & ODS_CHECKED, isDefault = dis->itemState & ODS_DEFAULT;
    CDC* dc = CDC::FromHandle(dis->hDC);
    HDC h = dis->hDC;
    HGDIOBJ oldFont = ::SelectObject(h, m_menuFont.m_hObject);
    const COLORREF oldText = ::GetTextColor(h);
    const int oldMode = ::SetBkMode(h, TRANSPARENT);

    CRect r(dis->rcItem);
    r.DeflateRect(2, 0);
    const CRect column(r.left, r.top, r.left + m_imageWidth + 4, r.bottom);
    CRect cell = column;
    cell.DeflateRect(2, 2);
    CRect textArea(r.left + m_imageWidth + 5, r.top, r.right, r.bottom);
    const int id = int(dis->itemID);

    if (id == kSeparatorId) {
        dc->Draw3dRect(CRect(r.left, r.top + r.Height() / 2 - 1, r.right, r.top + r.Height() / 2 + 1), shadow, light);
    } else if (id == kCaptionId) {
        if (selected && enabled)
            textArea.OffsetRect(2, 1);
        dc->FillSolidRect(&r, menu);
        DrawTextIn(h, item->text, textArea, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
        if (selected && enabled)
            dc->Draw3dRect(&r, shadow, light);
    } else if (isDefault) {
        CRect box = r;
        box.bottom -= 4;
        box.InflateRect(2, 0);
        dc->FillSolidRect(&box, light);
        dc->Draw3dRect(&box, shadow, light);
        box.DeflateRect(1, 1);
        dc->Draw3dRect(&box, light, shadow);
        box.DeflateRect(1, 1);
        ::SetTextColor(h, menuText);
        ::SelectObject(h, m_boldFont.m_hObject);
        if (item->image >= 0 && m_imageList)
            m_imageList->Draw(dc, item->image, cell.TopLeft(), ILD_TRANSPARENT);
        DrawTextIn(h, item->text, box, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    } else {
        const bool hasImage = item->image >= 0;
        dc->FillSolidRect(hasImage || checked ? &textArea : &r, selected ? highlight : menu);
        ::SetTextColor(h, selected ? highlightText : menuText);
        if (hasImage) {
            _DrawImage(dc, item->image, cell, enabled);
            if (checked)
                dc->Draw3dRect(&column, shadow, light);
        } else if (checked && m_checkMarks.GetSafeHandle() && m_checkMarks.GetImageCount() > 0) {
            m_checkMarks.Draw(dc, 0, CPoint(cell.left, cell.top - 2), ILD_TRANSPARENT);
            if (!enabled)
                DrawDisabledButton(dc, cell);
        }
        textArea.DeflateRect(2, 2);
        CString label, accelerator;
        SplitAtTab(item->text, label, accelerator);
        if (item->text.Find(L'\t') >= 0)
            textArea.right -= 15;
        if (!enabled) {
            if (selected) {
                ::SetTextColor(h, menu);
            } else {
                ::SetTextColor(h, light);
                CRect raised = textArea;
                raised.OffsetRect(1, 1);
                DrawTextIn(h, label, raised, DT_VCENTER | DT_SINGLELINE);
                if (!accelerator.IsEmpty())
                    DrawTextIn(h, accelerator, raised, DT_RIGHT | DT_VCENTER | DT_SINGLELINE);
                ::SetTextColor(h, grayText);
            }
        }
        DrawTextIn(h, label, textArea, DT_VCENTER | DT_SINGLELINE);
        if (!accelerator.IsEmpty())
            DrawTextIn(h, accelerator, textArea, DT_RIGHT | DT_VCENTER | DT_SINGLELINE);
    }
    ::SelectObject(h, oldFont);
    ::SetTextColor(h, oldText);
    ::SetBkMode(h, oldMode);
    return true;
}

LRESULT MMenuEnhancer::OnMenuChar(UINT character, UINT, CMenu* menu)
{
    if (!menu)
        return 0;
    const HMENU h = menu->GetSafeHmenu();
    const int count = ::GetMenuItemCount(h);
    for (int pos = 0; pos < count; ++pos) {
        MENUITEMINFOW info{};
        info.cbSize = sizeof info;
        info.fMask = MIIM_STATE | MIIM_ID | MIIM_TYPE | MIIM_DATA;
        if (!::GetMenuItemInfoW(h, UINT(pos), TRUE, &info) || !(info.fType & MFT_OWNERDRAW))
            continue;
        CString text;
        if (int(info.wID) == kSubmenuId) {
            if (info.dwItemData)
                text = *reinterpret_cast<const CString*>(info.dwItemData);
        } else if (const _MMenuItem* item = FindMenuItem(int(info.wID))) {
            text = item->text;
        } else {
            continue;
        }
        const int amp = text.Find(L'&');
        if (amp >= 0 && amp + 1 < text.GetLength() &&
            std::towupper(wint_t(text[amp + 1])) == std::towupper(wint_t(character)))
            return LRESULT(pos) | (LRESULT(MNC_EXECUTE) << 16);
    }
    return 0;
}

// ---------------------------------------------------------------- CMenuEnhancer2

wchar_t CMenuEnhancer2::m_resource_type[8] = L"PNG";

CMenuEnhancer2::CMenuEnhancer2() = default;

CMenuEnhancer2::~CMenuEnhancer2() = default;

bool CMenuEnhancer2::_ReadPng(CGuiImage** image, UINT& count, HMODULE module, LPCWSTR name)
{
    CSize cell(m_cellWidth, m_cellHeight);
    if (!MControlDrawing::ReadPng(image, count, module, name, m_resource_type, cell))
        return false;
    m_cellHeight = cell.cy;
    return true;
}

bool CMenuEnhancer2::SetImageList(LPCWSTR pngName, int width, int height, int count)
{
    m_cellHeight = height;
    m_cellWidth = width;
    m_imageWidth = width;
    m_imageHeight = height;
    CGuiImage* strip = nullptr;
    UINT cells = 0;
    if (!pngName || !*pngName || !_ReadPng(&strip, cells, AfxGetResourceHandle(), pngName))
        return false;
    std::unique_ptr<CGuiImage> owned(strip);
    if (count < 0 || cells != UINT(count))
        return false;
    for (UINT i = 0; i < cells; ++i) {
        CGuiImage* cell = menuimages::CopyCell(*strip, int(i) * m_cellWidth, SIZE{m_cellWidth, m_cellHeight});
        if (!cell)
            return false;
        const unsigned index = unsigned(m_images.size());
        m_images[index].reset(cell);
    }
    return true;
}

bool CMenuEnhancer2::SetImageList(UINT resourceId, int width, int height, int count)
{
    return SetImageList(MAKEINTRESOURCEW(resourceId), width, height, count);
}

ExtendedItemProperties CMenuEnhancer2::GetExtendedItemProperties(unsigned command) const
{
    auto it = m_extended.find(command);
    return it == m_extended.end() ? ExtendedItemProperties{} : it->second;
}

void CMenuEnhancer2::SetExtendedItemProperties(unsigned command, const ExtendedItemProperties& properties)
{
    m_extended[command] = properties;
}

void CMenuEnhancer2::_AdjustDrawInfo(MDrawInfo&) const {}

CGuiImage* CMenuEnhancer2::_GetImage(int index) const
{
    auto it = index < 0 ? m_images.end() : m_images.find(unsigned(index));
    return it == m_images.end() ? nullptr : it->second.get();
}

bool CMenuEnhancer2::OnMeasureItem(MEASUREITEMSTRUCT* mis)
{
    if (!MMenuEnhancer::OnMeasureItem(mis))
        return false;
    const ExtendedItemProperties properties = GetExtendedItemProperties(mis->itemID);
    mis->itemWidth = properties.wordWrap ? properties.width : std::max(mis->itemWidth, properties.width);
    mis->itemHeight = unsigned(float(mis->itemHeight) * properties.heightFactor);
    return true;
}

bool CMenuEnhancer2::OnDrawItem(DRAWITEMSTRUCT* dis)
{
    if (!dis || dis->CtlType != ODT_MENU)
        return false;
    const _MMenuItem* item = RecordOf(dis->itemID, dis->itemData);
    if (!item)
        return true;
    MDrawInfo info;
    info.text = item->text;
    info.image = item->image;
    info.cellWidth = m_cellWidth;
    info.item = dis->rcItem;
    info.selected = dis->itemState & ODS_SELECTED;
    info.enabled = !(dis->itemState & ODS_DISABLED);
    info.checked = dis->itemState & ODS_CHECKED;
    info.isDefault = dis->itemState & ODS_DEFAULT;
    info.wordWrap = GetExtendedItemProperties(dis->itemID).wordWrap;
    info.normalFont = &m_menuFont;
    info.boldFont = &m_boldFont;
    CSkinner& skin = _GetSkinner();
    info.menuBackground = skin.GetColor3DLight();
    info.marginBackground = skin.GetColor3DFace();
    info.checkedFrame = skin.GetColor3DDarkFace();
    info.selectionBorder = skin.GetColorHighlight();
    info.checkFill = skin.GetColorHighlightMenu();
    {
        const CRect r(info.item);
        const int cx = (2 * r.left + info.cellWidth + 7) / 2, mid = (r.top + r.bottom) / 2;
        info.checkBox = RECT{cx - 8, mid - 8, cx + 8, mid + 8};
        info.checkMarkAt = POINT{cx - 6, mid - 7};
    }
    _AdjustDrawInfo(info);

    CDC* dc = CDC::FromHandle(dis->hDC);
    const COLORREF oldText = ::GetTextColor(dis->hDC);
    const int oldMode = ::SetBkMode(dis->hDC, TRANSPARENT);
    const int id = int(dis->itemID);
    if (id == kSeparatorId)
        _DrawItemSeperator(dc, info);
    else if (id != kCaptionId && (info.drawDefault || !info.isDefault))
        _DrawItemNormal(dc, info);
    ::SetTextColor(dis->hDC, oldText);
    ::SetBkMode(dis->hDC, oldMode);
    return true;
}

void CMenuEnhancer2::_DrawBackground(CDC* dc, const MDrawInfo& info)
{
    const CRect r(info.item);
    if (info.selected && info.enabled) {
        dc->FillSolidRect(r.left, r.top, 1, r.Height(), info.marginBackground);
        dc->FillSolidRect(r.right - 1, r.top, 1, r.Height(), info.menuBackground);
        CPen pen(PS_SOLID, 1, info.selectionBorder);
        CPen* oldPen = dc->SelectObject(&pen);
        CGdiObject* oldBrush = dc->SelectStockObject(NULL_BRUSH);
        dc->Rectangle(r.left + 1, r.top, r.right - 1, r.bottom);
        dc->SelectObject(oldPen);
        if (oldBrush)
            dc->SelectObject(oldBrush->m_hObject);
        dc->FillSolidRect(CRect(r.left + 2, r.top + 1, r.right - 2, r.bottom - 1),
                          _GetSkinner().ModifyColor(info.selectionBorder, 0.55f));
    } else {
        const int split = r.left + info.cellWidth + 6;
        dc->FillSolidRect(CRect(r.left, r.top, split, r.bottom), info.marginBackground);
        dc->FillSolidRect(CRect(split, r.top, r.right, r.bottom), info.menuBackground);
    }
}

void CMenuEnhancer2::_DrawItemSeperator(CDC* dc, const MDrawInfo& info)
{
    _DrawBackground(dc, info);
    const CRect r(info.item);
    const int y = r.top + r.Height() / 2 - 1;
    dc->Draw3dRect(CRect(r.left, y, r.right, y + 2), info.menuBackground, info.marginBackground);
}

void CMenuEnhancer2::_DrawItemNormal(CDC* dc, const MDrawInfo& info)
{
    _DrawBackground(dc, info);
    const CRect r(info.item);
    if (info.image >= 0) {
        _DrawImage(dc, info);
        if (info.checked)
            dc->Draw3dRect(CRect(r.left, r.top, r.left + info.cellWidth + 6, r.bottom), info.checkedFrame,
                           info.menuBackground);
    } else if (info.checked) {
        _DrawCheckMark(dc, info);
    }
    _DrawText(dc, info);
}

void CMenuEnhancer2::_DrawImage(CDC* dc, const MDrawInfo& info)
{
    CGuiImage* image = _GetImage(info.image);
    if (!image)
        return;
    const CRect r(info.item);
    const int w = info.cellWidth, h = m_cellHeight;
    const POINT at{r.left + 3, r.top + 3 + (r.Height() - h - 6) / 2};
    menuimages::BlendCell(dc->m_hDC, *image, 0, SIZE{w, h}, at, !info.enabled, info.selected && info.enabled);
}

void CMenuEnhancer2::_DrawCheckMark(CDC* dc, const MDrawInfo& info)
{
    CSkinner& skin = _GetSkinner();
    CRect box(info.checkBox);
    CPen pen(PS_SOLID, 1, info.selectionBorder);
    CPen* oldPen = dc->SelectObject(&pen);
    CGdiObject* oldBrush = dc->SelectStockObject(NULL_BRUSH);
    dc->Rectangle(&box);
    dc->SelectObject(oldPen);
    if (oldBrush)
        dc->SelectObject(oldBrush->m_hObject);
    box.DeflateRect(1, 1);
    dc->FillSolidRect(&box, info.selected ? info.checkFill : info.marginBackground);
    // The system's check mark: its dark pixels in the text colour, grey when disabled.
    HBITMAP mark = LoadBitmapW(nullptr, MAKEINTRESOURCEW(OBM_CHECK));
    if (!mark)
        return;
    HDC memory = ::CreateCompatibleDC(dc->m_hDC);
    HGDIOBJ old = ::SelectObject(memory, mark);
    const COLORREF ink = info.enabled ? skin.GetColorWindowText() : skin.GetColorGrayedText();
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            if (::GetPixel(memory, x, y) == RGB(0, 0, 0))
                ::SetPixel(dc->m_hDC, info.checkMarkAt.x + x, info.checkMarkAt.y + y, ink);
    ::SelectObject(memory, old);
    ::DeleteDC(memory);
    ::DeleteObject(mark);
}

void CMenuEnhancer2::_DrawText(CDC* dc, const MDrawInfo& info)
{
    CSkinner& skin = _GetSkinner();
    HDC h = dc->m_hDC;
    CFont* font = (info.selected && info.enabled) || info.isDefault ? info.boldFont : info.normalFont;
    HGDIOBJ oldFont = font && font->m_hObject ? ::SelectObject(h, font->m_hObject) : nullptr;
    const CRect r(info.item);
    CRect text(r.left + info.cellWidth + 9, r.top, r.right, r.bottom);
    text.DeflateRect(4, 2);
    CString label, accelerator;
    SplitAtTab(info.text, label, accelerator);
    if (info.text.Find(L'\t') >= 0)
        text.right -= 15;
    ::SetTextColor(h, info.enabled ? skin.GetColorWindowText() : skin.GetColorGrayedText());
    if (info.wordWrap) {
        RECT measured = text;
        ::DrawTextW(h, label.GetString(), label.GetLength(), &measured, DT_CALCRECT | DT_WORDBREAK);
        const int shift = (text.top + text.bottom - measured.top - measured.bottom) / 2;
        measured.top += shift;
        measured.bottom += shift;
        DrawTextIn(h, label, measured, DT_WORDBREAK);
    } else {
        DrawTextIn(h, label, text, DT_VCENTER | DT_SINGLELINE);
    }
    if (!accelerator.IsEmpty())
        DrawTextIn(h, accelerator, text, DT_RIGHT | DT_VCENTER | DT_SINGLELINE);
    if (oldFont)
        ::SelectObject(h, oldFont);
}
