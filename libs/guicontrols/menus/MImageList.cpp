#include "guicontrols/menus/MImageList.h"

#include <algorithm>

#include "guicontrols/menus/MenuImages.h"
#include "platform/mfc/CWinApp.h"
#include "platform/win/modules/Resource.h"

IImageList::~IImageList() = default;

// ---------------------------------------------------------------- MImageList

MImageList::MImageList(COLORREF mask) : m_mask(mask) {}

MImageList::~MImageList() = default;

bool MImageList::Create(long width)
{
    m_width = width;
    return true;
}

bool MImageList::Add(HINSTANCE, LPCWSTR name)
{
    if (m_width <= 0)
        return false;
    const HINSTANCE module = AfxFindResourceHandle(name, RT_BITMAP);
    HBITMAP bitmap = module ? LoadBitmapW(module, name) : nullptr;
    if (!bitmap)
        return false;
    BITMAP info{};
    ::GetObjectW(bitmap, sizeof info, &info);
    std::unique_ptr<CImageList> created;
    if (!m_list) {
        created = std::make_unique<CImageList>();
        const long height = std::abs(info.bmHeight);
        if (!created->Create(int(m_width), int(height), ILC_COLOR24 | ILC_MASK, 10, 10)) {
            ::DeleteObject(bitmap);
            return false;
        }
        created->SetBkColor(m_mask);
    }
    CImageList& list = created ? *created : *m_list;
    const int first = ImageList_AddMasked(list, bitmap, m_mask);
    ::DeleteObject(bitmap);
    if (first < 0)
        return false;
    if (created) {
        m_height = std::abs(info.bmHeight);
        m_list = std::move(created);
    }
    return true;
}

void MImageList::Draw(CDC& dc, long index, CPoint at, bool, bool) const
{
    if (m_list)
        m_list->Draw(&dc, int(index), at, ILD_TRANSPARENT);
}

long MImageList::GetItemCount() const
{
    return m_list ? m_list->GetImageCount() : 0;
}

// ---------------------------------------------------------------- MImageListAlpha

MImageListAlpha::MImageListAlpha(const wchar_t* resourceType) : m_resourceType(resourceType) {}

MImageListAlpha::~MImageListAlpha() = default;

bool MImageListAlpha::Create(long width)
{
    m_width = width;
    return true;
}

bool MImageListAlpha::Add(HINSTANCE module, LPCWSTR name)
{
    if (m_width <= 0)
        return false;
    CGuiImage* strip = nullptr;
    UINT cells = 0;
    CSize cell{int(m_width), int(m_height)};
    if (!MControlDrawing::ReadPng(&strip, cells, module, name, m_resourceType, cell))
        return false;
    m_height = cell.cy;
    m_count += long(cells);
    m_strips.emplace_back(std::unique_ptr<CGuiImage>(strip), long(cells));
    return true;
}

bool MImageListAlpha::AddCells(HINSTANCE module, LPCWSTR name, long cells)
{
    if (m_width <= 0 || cells < 0)
        return false;
    CGuiImage* strip = nullptr;
    UINT found = 0;
    CSize cell{int(m_width), int(m_height)};
    const bool read = MControlDrawing::ReadPng(&strip, found, module, name, m_resourceType, cell);
    if (read)
        m_height = cell.cy;
    m_count += cells;
    m_strips.emplace_back(std::unique_ptr<CGuiImage>(read ? strip : nullptr), cells);
    return read;
}

void MImageListAlpha::Draw(CDC& dc, long index, CPoint at, bool disabled, bool hot) const
{
    if (index < 0 || m_width <= 0)
        return;
    // Counted in the cells each strip counts for: the columns past a strip's end hold no
    // image.
    for (const auto& [strip, cells] : m_strips) {
        if (index < cells) {
            if (strip && (index + 1) * m_width <= long(strip->GetWidth()))
                menuimages::BlendCell(dc.m_hDC, *strip, int(index * m_width), SIZE{int(m_width), int(m_height)}, at,
                                      disabled, hot);
            return;
        }
        index -= cells;
    }
}

// ---------------------------------------------------------------- MImageListComposer

MImageListComposer::MImageListComposer(unsigned spareThreshold) : m_threshold(spareThreshold), m_list(&m_ownList) {}

MImageListComposer::~MImageListComposer() = default;

namespace {

// A key's mask colour as the image list takes it: "none" (0xFF000000) is the list's
// CLR_DEFAULT, which would make the top-left pixel's colour transparent.
COLORREF ListMask(COLORREF mask)
{
    return mask == MImageListComposer::kNoColor ? CLR_NONE : mask;
}

} // namespace

MImageListComposer::Slot MImageListComposer::Key(UINT bitmap, UINT cell, COLORREF base, COLORREF mask)
{
    Slot key;
    key.base = base;
    key.mask = mask;
    key.bitmap = uint16_t(bitmap);
    key.cell = uint16_t(cell);
    return key;
}

CImageList* MImageListComposer::UseList(CImageList* list, int cellWidth, int height)
{
    m_list = list ? list : &m_ownList;
    if (!m_list->GetSafeHandle())
        m_list->Create(cellWidth, height, m_flags, 0, 1);
    return m_list;
}

CImageList* MImageListComposer::Init(unsigned cellWidth, unsigned height, unsigned flags, CImageList* list)
{
    m_cellWidth = uint16_t(cellWidth);
    m_flags = flags;
    return UseList(list, int(cellWidth), int(height));
}

CImageList* MImageListComposer::InitFromBitmapSize(UINT bitmap, unsigned count, unsigned flags, CImageList* list)
{
    CBitmap loaded;
    BITMAP info{};
    if (count == 0 || !loaded.LoadBitmap(bitmap) || !loaded.GetBitmap(&info))
        return m_list;
    return Init(unsigned(info.bmWidth) / count, unsigned(std::abs(info.bmHeight)), flags, list);
}

CImageList* MImageListComposer::InitStaticBitmaps(UINT bitmap, unsigned count, COLORREF base, COLORREF mask,
                                                  unsigned flags, CImageList* list)
{
    m_flags = flags;
    CBitmap loaded;
    CSize size;
    if (count == 0 || !LoadMappedBitmap(loaded, bitmap, base, mask, &size))
        return m_list;
    m_cellWidth = uint16_t(unsigned(size.cx) / count);
    UseList(list, m_cellWidth, size.cy);
    const int first = ImageList_AddMasked(*m_list, loaded, ListMask(mask));
    if (first < 0)
        return m_list;
    const int added = m_list->GetImageCount() - first;
    for (int i = 0; i < added && unsigned(i) < count; ++i)
        m_slots.push_back(Key(bitmap, UINT(i), base, mask));
    return m_list;
}

bool MImageListComposer::LoadMappedBitmap(CBitmap& bitmap, UINT id, COLORREF base, COLORREF mask, CSize* size)
{
    COLORMAP map[4];
    int entries = 0;
    if (base != kNoColor && base != kNoColorToo) {
        // The recoloured face colour must never be the transparent one.
        if (mask != kNoColor && base == mask) {
            base |= 0x100u;
            if (base == mask)
                base &= ~0x100u;
        }
        auto scaled = [base](double factor) {
            auto channel = [factor](int c) { return std::min(255, int(c * factor)); };
            return RGB(channel(GetRValue(base)), channel(GetGValue(base)), channel(GetBValue(base)));
        };
        map[entries++] = {RGB(128, 128, 128), scaled(0.5)};
        map[entries++] = {RGB(192, 192, 192), base};
        map[entries++] = {RGB(255, 255, 255), scaled(1.5)};
    }
    if (mask != kNoColor && !(m_flags & ILC_MASK))
        map[entries++] = {mask, GetSysColor(COLOR_WINDOW)};
    HBITMAP loaded = nullptr;
    if (entries > 0) {
        const HINSTANCE module = AfxFindResourceHandle(MAKEINTRESOURCEW(id), RT_BITMAP);
        loaded = module ? CreateMappedBitmap(module, INT_PTR(id), 0, map, entries) : nullptr;
    } else {
        const HINSTANCE module = AfxFindResourceHandle(MAKEINTRESOURCEW(id), RT_BITMAP);
        loaded = module ? LoadBitmapW(module, MAKEINTRESOURCEW(id)) : nullptr;
    }
    if (!loaded)
        return false;
    bitmap.DeleteObject();
    bitmap.Attach(loaded);
    if (size) {
        BITMAP info{};
        if (!bitmap.GetBitmap(&info)) {
            bitmap.DeleteObject();
            return false;
        }
        *size = CSize(info.bmWidth, std::abs(info.bmHeight));
    }
    return true;
}

MImageListComposer::Slot* MImageListComposer::_Find(const Slot& key, int& index)
{
    for (size_t i = 0; i < m_slots.size(); ++i)
        if (m_slots[i].SameKey(key)) {
            index = int(i);
            return &m_slots[i];
        }
    return nullptr;
}

size_t MImageListComposer::_FindUnusedSlot(bool append)
{
    for (size_t i = 0; i < m_slots.size(); ++i)
        if (m_slots[i].Free())
            return i;
    if (append)
        m_slots.push_back(Slot{});
    return append ? m_slots.size() - 1 : m_slots.size();
}

MImageListComposer::Slot* MImageListComposer::_Add(const Slot& key, int& index, bool replace)
{
    CBitmap bitmap;
    CSize size;
    if (!m_list->GetSafeHandle() || !LoadMappedBitmap(bitmap, key.bitmap, key.base, key.mask, &size))
        return nullptr;
    const int count = m_list->GetImageCount();
    const int cellWidth = count == 0 && m_cellWidth == 0 ? size.cx : m_cellWidth;
    // A cell beyond the bitmap has no image to give.
    if (cellWidth <= 0 || (int(key.cell) + 1) * cellWidth > size.cx)
        return nullptr;
    if (replace && (index < 0 || size_t(index) >= m_slots.size()))
        return nullptr;
    const size_t before = m_slots.size();
    const size_t at = replace ? size_t(index) : _FindUnusedSlot(true);
    m_cellWidth = uint16_t(cellWidth);
    auto undo = [&] {
        if (m_slots.size() > before)
            m_slots.pop_back();
        return nullptr;
    };
    const bool appending = int(at) == count;
    const int H = size.cy;
    if (size.cx == cellWidth && appending) {
        if (ImageList_AddMasked(*m_list, bitmap, ListMask(key.mask)) < 0)
            return undo();
    } else {
        // The cell's pixels, and where the mask colour stands the bits of the mask.
        std::vector<uint32_t> pixels(size_t(size.cx) * size_t(H));
        BITMAPINFO bi{};
        bi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
        bi.bmiHeader.biWidth = size.cx;
        bi.bmiHeader.biHeight = -H;
        bi.bmiHeader.biPlanes = 1;
        bi.bmiHeader.biBitCount = 32;
        bi.bmiHeader.biCompression = BI_RGB;
        HDC screen = ::GetDC(nullptr);
        const int lines = ::GetDIBits(screen, bitmap, 0, UINT(H), pixels.data(), &bi, DIB_RGB_COLORS);
        ::ReleaseDC(nullptr, screen);
        if (lines <= 0)
            return undo();
        bi.bmiHeader.biWidth = cellWidth;
        uint32_t* cellBits = nullptr;
        HBITMAP cellBitmap = ::CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, reinterpret_cast<void**>(&cellBits), nullptr, 0);
        if (!cellBitmap)
            return undo();
        const size_t maskStride = ((size_t(cellWidth) + 15) / 16) * 2;
        std::vector<uint8_t> maskBits(maskStride * size_t(H), 0);
        const int x0 = int(key.cell) * cellWidth;
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < cellWidth; ++x) {
                const uint32_t p = pixels[size_t(y) * size_t(size.cx) + size_t(x0 + x)] & 0x00FFFFFFu;
                cellBits[size_t(y) * size_t(cellWidth) + size_t(x)] = p;
                const COLORREF c = RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF);
                if (c == key.mask)
                    maskBits[size_t(y) * maskStride + size_t(x) / 8] |= uint8_t(0x80u >> (x % 8));
            }
        bool done = false;
        if (appending) {
            done = ImageList_AddMasked(*m_list, cellBitmap, ListMask(key.mask)) >= 0;
        } else {
            HBITMAP maskBitmap = ::CreateBitmap(cellWidth, H, 1, 1, maskBits.data());
            done = maskBitmap && ImageList_Replace(*m_list, int(at), cellBitmap, maskBitmap);
            if (maskBitmap)
                ::DeleteObject(maskBitmap);
        }
        ::DeleteObject(cellBitmap);
        if (!done)
            return undo();
    }
    Slot& slot = m_slots[at];
    slot = key;
    slot.uses = 0;
    slot.pinned = false;
    index = int(at);
    return &slot;
}

void MImageListComposer::Hold(Slot& slot, bool pinned)
{
    if (pinned)
        slot.pinned = true;
    else
        ++slot.uses;
}

void MImageListComposer::_ReleaseImage(Slot& slot, bool pinned)
{
    if (pinned)
        slot.pinned = false;
    else if (slot.uses > 0)
        --slot.uses;
}

int MImageListComposer::GetImage(bool pinned, UINT bitmap, UINT cell, COLORREF base, COLORREF mask)
{
    const Slot key = Key(bitmap, cell, base, mask);
    int index = -1;
    Slot* slot = _Find(key, index);
    if (!slot)
        slot = _Add(key, index, false);
    if (!slot)
        return -1;
    Hold(*slot, pinned);
    return index;
}

void MImageListComposer::ReleaseImage(bool pinned, int index)
{
    if (index < 0 || size_t(index) >= m_slots.size())
        return;
    _ReleaseImage(m_slots[size_t(index)], pinned);
    DeleteUnusedSlots();
}

void MImageListComposer::ReleaseImage(bool pinned, UINT bitmap, UINT cell, COLORREF base, COLORREF mask)
{
    int index = -1;
    Slot* slot = _Find(Key(bitmap, cell, base, mask), index);
    if (!slot)
        return;
    _ReleaseImage(*slot, pinned);
    DeleteUnusedSlots();
}

int MImageListComposer::ReplaceImage(int index, bool pinned, UINT bitmap, UINT cell, COLORREF base, COLORREF mask)
{
    if (index < 0 || size_t(index) >= m_slots.size())
        return -1;
    const Slot key = Key(bitmap, cell, base, mask);
    if (m_slots[size_t(index)].SameKey(key))
        return index;
    _ReleaseImage(m_slots[size_t(index)], pinned);
    int other = -1;
    if (_Find(key, other)) {
        // Held for the purge, then let go again from wherever the purge moved it.
        ++m_slots[size_t(other)].uses;
        if (m_slots[size_t(index)].Free())
            DeleteUnusedSlots();
        int now = -1;
        if (Slot* moved = _Find(key, now))
            _ReleaseImage(*moved, false);
        return GetImage(pinned, bitmap, cell, base, mask);
    }
    if (!m_slots[size_t(index)].Free())
        return GetImage(pinned, bitmap, cell, base, mask);
    Slot* slot = _Add(key, index, true);
    if (!slot)
        return -1;
    Hold(*slot, pinned);
    return index;
}

int MImageListComposer::GetImageCount(bool pinned) const
{
    return int(std::count_if(m_slots.begin(), m_slots.end(), [pinned](const Slot& s) {
        return pinned ? s.pinned : (s.uses > 0 && !s.pinned);
    }));
}

void MImageListComposer::DeleteUnusedSlots()
{
    const size_t freeSlots = size_t(std::count_if(m_slots.begin(), m_slots.end(), [](const Slot& s) { return s.Free(); }));
    if (freeSlots <= m_threshold)
        return;
    bool heldAbove = false;
    for (size_t i = m_slots.size(); i-- > 0;) {
        if (!m_slots[i].Free()) {
            heldAbove = true;
            continue;
        }
        if (heldAbove && m_updater)
            m_updater->OnDeleteImage(int(i));
        if (m_list->GetSafeHandle())
            m_list->Remove(int(i));
        m_slots.erase(m_slots.begin() + std::ptrdiff_t(i));
    }
}

void MImageListComposer::Clear()
{
    m_slots.clear();
    if (!m_list->GetSafeHandle())
        return;
    for (int left = m_list->GetImageCount(); left > 0 && m_list->Remove(0); --left) {
    }
}
