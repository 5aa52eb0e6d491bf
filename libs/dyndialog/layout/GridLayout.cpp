#include "dyndialog/layout/GridLayout.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <cwctype>

#include "dyndialog/layout/CellPlacement.h"
#include "platform/win/gdi/Gdi.h"

namespace {

LONG Clamp32(long long value)
{
    return static_cast<LONG>(std::clamp<long long>(value, INT32_MIN, INT32_MAX));
}

// Where the layout pass may put an edge: far beyond any screen, and far enough inside the
// 32-bit range that a margin, a splitter's half width or a window's size added to an edge
// cannot overflow.
constexpr long long kMaxCoordinate = 1LL << 24;

// Truncates a position of the layout pass toward zero into that range; weights may make a
// position infinite or not a number.
LONG Edge(float value)
{
    if (std::isnan(value))
        return 0;
    constexpr float bound = static_cast<float>(kMaxCoordinate);
    return static_cast<LONG>(std::clamp(value, -bound, bound));
}

// The rectangle shrunk by dx and dy on each side, its edges kept in the 32-bit range.
CRect Deflated(const CRect& r, long long dx, long long dy)
{
    return CRect(Clamp32(r.left + dx), Clamp32(r.top + dy), Clamp32(r.right - dx), Clamp32(r.bottom - dy));
}

// ---- the file: little-endian fields, no padding -------------------------------------------

bool PutU32(FILE* file, uint32_t value)
{
    const unsigned char bytes[4] = {static_cast<unsigned char>(value), static_cast<unsigned char>(value >> 8),
                                    static_cast<unsigned char>(value >> 16), static_cast<unsigned char>(value >> 24)};
    return std::fwrite(bytes, 1, 4, file) == 4;
}

bool PutI32(FILE* file, long value)
{
    return PutU32(file, static_cast<uint32_t>(static_cast<int32_t>(value)));
}

bool PutBool(FILE* file, bool value)
{
    const unsigned char byte = value ? 1 : 0;
    return std::fwrite(&byte, 1, 1, file) == 1;
}

bool PutFloat(FILE* file, float value)
{
    uint32_t bits;
    static_assert(sizeof bits == sizeof value);
    std::memcpy(&bits, &value, sizeof bits);
    return PutU32(file, bits);
}

uint32_t HandleValue(HWND window)
{
    return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(window));
}

// Reads with a count of the bytes the file still holds (when it can be told), so that no
// count in a damaged record can ask for more records than the file could contain.
class Reader {
public:
    explicit Reader(FILE* file) : m_file(file)
    {
        const long here = std::ftell(file);
        if (here >= 0 && std::fseek(file, 0, SEEK_END) == 0) {
            const long end = std::ftell(file);
            if (std::fseek(file, here, SEEK_SET) == 0 && end >= here)
                m_left = end - here;
        }
    }

    bool Bytes(void* out, size_t count)
    {
        if (static_cast<unsigned long long>(m_left) < count)
            return false;
        if (std::fread(out, 1, count, m_file) != count)
            return false;
        m_left -= static_cast<long long>(count);
        return true;
    }
    bool U32(uint32_t& value)
    {
        unsigned char b[4];
        if (!Bytes(b, 4))
            return false;
        value = static_cast<uint32_t>(b[0]) | static_cast<uint32_t>(b[1]) << 8 | static_cast<uint32_t>(b[2]) << 16 |
                static_cast<uint32_t>(b[3]) << 24;
        return true;
    }
    bool I32(long& value)
    {
        uint32_t raw;
        if (!U32(raw))
            return false;
        value = static_cast<int32_t>(raw);
        return true;
    }
    bool I32(LONG& value)
    {
        long wide;
        if (!I32(wide))
            return false;
        value = static_cast<LONG>(wide);
        return true;
    }
    // Only 0 and 1 are flags; anything else is a damaged file.
    bool Bool(bool& value)
    {
        unsigned char byte;
        if (!Bytes(&byte, 1) || byte > 1)
            return false;
        value = byte == 1;
        return true;
    }
    // Only finite weights are written.
    bool Float(float& value)
    {
        uint32_t bits;
        if (!U32(bits))
            return false;
        std::memcpy(&value, &bits, sizeof value);
        return std::isfinite(value);
    }
    // Whether `count` records of at least `bytes` bytes each can still be there.
    bool Room(uint32_t count, unsigned bytes) const
    {
        return static_cast<unsigned long long>(count) * bytes <= static_cast<unsigned long long>(m_left);
    }

private:
    FILE* m_file;
    long long m_left = LLONG_MAX;
};

// A layout file holds sizes, edges, margins and offsets within the coordinate range above and
// weights that are shares of 100 (a hundred times a whole share at most); anything else is
// damage that the layout pass could only turn into windows far off the screen.
constexpr float kMaxWeight = 10000.0f;

bool Coordinate(long long value)
{
    return value >= -kMaxCoordinate && value <= kMaxCoordinate;
}

bool Plausible(const CGridItem& item)
{
    return Coordinate(item.m_size) && item.m_weight >= 0.0f && item.m_weight <= kMaxWeight &&
           Coordinate(item.m_rect.left) && Coordinate(item.m_rect.top) && Coordinate(item.m_rect.right) &&
           Coordinate(item.m_rect.bottom) && Coordinate(item.m_margin.cx) && Coordinate(item.m_margin.cy);
}

constexpr unsigned kChildBytes = 16;
// A leaf without windows: flag, size, weight, rectangle, margin, shown, two counts.
constexpr unsigned kItemBytes = 1 + 4 + 4 + 16 + 8 + 1 + 4 + 4;

bool ReadChild(Reader& in, CGridItemChild& child, std::map<HWND, HWND>& handles)
{
    uint32_t handle, position;
    long x, y;
    if (!in.U32(handle) || !in.U32(position) || !in.I32(x) || !in.I32(y) || !Coordinate(x) || !Coordinate(y))
        return false;
    auto it = handles.find(reinterpret_cast<HWND>(static_cast<uintptr_t>(handle)));
    if (it == handles.end())
        return false;
    child.m_hWnd = it->second;
    child.m_position = static_cast<EGridPosition>(position);
    child.m_offset = CPoint(static_cast<int>(x), static_cast<int>(y));
    handles.erase(it);
    return true;
}

bool ReadItem(Reader& in, CGridItem& item, std::map<HWND, HWND>& handles, int depth)
{
    if (depth > CGridItem::kMaxDepth)
        return false;
    uint32_t windows = 0, children = 0;
    if (!in.Bool(item.m_row) || !in.I32(item.m_size) || !in.Float(item.m_weight) || !in.I32(item.m_rect.left) ||
        !in.I32(item.m_rect.top) || !in.I32(item.m_rect.right) || !in.I32(item.m_rect.bottom) ||
        !in.I32(item.m_margin.cx) || !in.I32(item.m_margin.cy) || !in.Bool(item.m_shown) || !in.U32(windows) ||
        !Plausible(item))
        return false;
    if (!in.Room(windows, kChildBytes))
        return false;
    for (uint32_t i = 0; i < windows; ++i) {
        CGridItemChild child;
        if (!ReadChild(in, child, handles))
            return false;
        item.m_controls.push_back(child);
    }
    if (!in.U32(children) || !in.Room(children, kItemBytes))
        return false;
    for (uint32_t i = 0; i < children; ++i) {
        auto* child = new CGridItem;
        child->m_parent = &item;
        item.m_children.push_back(child);
        if (!ReadItem(in, *child, handles, depth + 1))
            return false;
    }
    return true;
}

bool ClassIs(HWND window, const wchar_t* name)
{
    wchar_t buffer[9] = {};
    const int length = GetClassNameW(window, buffer, 9);
    if (length <= 0)
        return false;
    for (int i = 0; i < 9; ++i) {
        if (std::towupper(buffer[i]) != std::towupper(name[i]))
            return false;
        if (!name[i])
            return true;
    }
    return false;
}

} // namespace

// ---- CGridItemChild -------------------------------------------------------------------------

void CGridItemChild::Position(CRect& cell, HDWP batch)
{
    RECT window{};
    GetWindowRect(m_hWnd, &window);
    const long height = window.bottom - window.top;
    const hvn::dyn::CellInsets offset{m_offset.x, m_offset.y, m_offset.x, m_offset.y};
    CRect place = hvn::dyn::PlaceInCell(cell, window.right - window.left, height, m_position, CRect(), offset, {});
    // A combo box's height is that of its closed field; stretching it would open the list.
    if (ClassIs(m_hWnd, L"COMBOBOX") && (GetWindowLongPtrW(m_hWnd, GWL_STYLE) & 0x3))
        place.bottom = Clamp32(static_cast<long long>(place.top) + height);
    DeferWindowPos(batch, m_hWnd, nullptr, place.left, place.top, Clamp32(static_cast<long long>(place.right) - place.left),
                   Clamp32(static_cast<long long>(place.bottom) - place.top), SWP_NOZORDER);
}

void CGridItemChild::ShowControl(bool show)
{
    ShowWindow(m_hWnd, show ? SW_SHOW : SW_HIDE);
}

bool CGridItemChild::Save(FILE* file)
{
    return file && PutU32(file, HandleValue(m_hWnd)) && PutU32(file, m_position) && PutI32(file, m_offset.x) &&
           PutI32(file, m_offset.y);
}

bool CGridItemChild::Load(FILE* file, std::map<HWND, HWND>& handles)
{
    if (!file)
        return false;
    Reader in(file);
    CGridItemChild read;
    if (!ReadChild(in, read, handles))
        return false;
    *this = read;
    return true;
}

// ---- CGridItem ------------------------------------------------------------------------------

CGridItem::CGridItem(const CGridItem& other)
{
    CopyFrom(other);
}

CGridItem& CGridItem::operator=(const CGridItem& other)
{
    if (this != &other) {
        CGridItem copy(other); // the source may lie below this item
        DeleteChildren();
        CopyFrom(copy);
    }
    return *this;
}

CGridItem::~CGridItem()
{
    DeleteChildren();
}

void CGridItem::CopyFrom(const CGridItem& other)
{
    m_row = other.m_row;
    m_size = other.m_size;
    m_weight = other.m_weight;
    m_rect = other.m_rect;
    m_margin = other.m_margin;
    m_shown = other.m_shown;
    m_controls = other.m_controls;
    m_children.clear();
    m_children.reserve(other.m_children.size());
    for (const CGridItem* child : other.m_children) {
        auto* copy = new CGridItem(*child);
        copy->m_parent = this;
        m_children.push_back(copy);
    }
}

void CGridItem::DeleteChildren()
{
    for (CGridItem* child : m_children)
        delete child;
    m_children.clear();
}

CGridItem* CGridItem::AddSibling(bool row, long size, float weight, CSize& margin, CGridItem* before)
{
    auto* child = new CGridItem;
    child->m_row = row;
    child->m_size = size;
    child->m_weight = weight;
    child->m_margin = margin;
    child->m_parent = this;
    auto at = std::find(m_children.begin(), m_children.end(), before);
    m_children.insert(before ? at : m_children.end(), child);
    return child;
}

void CGridItem::AddControl(HWND window, EGridPosition position, CPoint offset)
{
    m_controls.emplace_back(window, position, offset);
}

void CGridItem::RemoveControl(HWND window)
{
    auto it = std::find(m_controls.begin(), m_controls.end(), CGridItemChild(window, GP_LEFT, CPoint(0, 0)));
    if (it != m_controls.end())
        m_controls.erase(it);
}

long CGridItem::GetMinimumHeight()
{
    if (!m_shown)
        return 0;
    const long own = m_row ? m_size : 0;
    long sum = 0, widest = 0;
    for (CGridItem* child : m_children) {
        const long h = child->GetMinimumHeight();
        if (child->m_row)
            sum += h;
        else
            widest = std::max(widest, h);
    }
    return std::max({sum, widest, own});
}

long CGridItem::GetMinimumWidth()
{
    if (!m_shown)
        return 0;
    const long own = m_row ? 0 : m_size;
    long sum = 0, widest = 0;
    for (CGridItem* child : m_children) {
        const long w = child->GetMinimumWidth();
        if (!child->m_row)
            sum += w;
        else
            widest = std::max(widest, w);
    }
    return std::max({sum, widest, own});
}

long CGridItem::GetMinimum(bool useMinimum, bool rows)
{
    if (!m_shown)
        return 0;
    if (useMinimum) {
        if (m_children.empty())
            return m_size;
        return rows ? GetMinimumHeight() : GetMinimumWidth();
    }
    long sum = 0;
    for (CGridItem* child : m_children)
        if (child->m_shown)
            sum += child->m_size;
    return sum;
}

bool CGridItem::Resize(CRect& rect, bool useMinimum)
{
    if (m_children.empty())
        return false;
    const bool rows = m_children.front()->m_row;
    const long long extent = rows ? static_cast<long long>(rect.bottom) - rect.top
                                  : static_cast<long long>(rect.right) - rect.left;
    const long long leftover = std::max<long long>(0, extent - GetMinimum(useMinimum, rows));
    const float start = static_cast<float>(rows ? rect.top : rect.left);
    float pos = 0.0f;
    for (size_t i = 0; i < m_children.size(); ++i) {
        CGridItem& child = *m_children[i];
        if (!child.m_shown)
            continue;
        const float share = child.m_weight * static_cast<float>(leftover) / 100.0f;
        const long base = useMinimum ? (rows ? child.GetMinimumHeight() : child.GetMinimumWidth()) : child.m_size;
        const float step = static_cast<float>(base) + share;
        const LONG first = Edge(start + pos);
        pos = pos + step;
        // Neighbours share truncated edges; only the far edge of the strip is rounded.
        const float end = start + pos;
        const LONG last = Edge(i + 1 == m_children.size() ? end + 0.5f : end);
        if (rows)
            child.m_rect = CRect(rect.left, first, rect.right, last);
        else
            child.m_rect = CRect(first, rect.top, last, rect.bottom);
        child.Resize(child.m_rect, useMinimum);
    }
    return true;
}

void CGridItem::PositionControls(HDWP batch)
{
    CRect cell = Deflated(m_rect, m_margin.cx, m_margin.cy);
    for (CGridItemChild& control : m_controls)
        control.Position(cell, batch);
    for (CGridItem* child : m_children)
        child->PositionControls(batch);
}

void CGridItem::ShowItem(bool show)
{
    m_shown = show;
    for (CGridItemChild& control : m_controls)
        control.ShowControl(show);
    for (CGridItem* child : m_children)
        child->ShowItem(show);
}

void CGridItem::GetNumControls(unsigned& count)
{
    count += static_cast<unsigned>(m_controls.size());
    for (CGridItem* child : m_children)
        child->GetNumControls(count);
}

float CGridItem::GetRelativeInPixels()
{
    if (m_weight == 0.0f)
        return 0.0f;
    const long long extent = m_row ? static_cast<long long>(m_rect.bottom) - m_rect.top
                                   : static_cast<long long>(m_rect.right) - m_rect.left;
    return static_cast<float>(extent - m_size) / m_weight;
}

CGridItem* CGridItem::GetPreviousSibling()
{
    if (!m_parent)
        return nullptr;
    auto& siblings = m_parent->m_children;
    auto it = std::find(siblings.begin(), siblings.end(), this);
    return it == siblings.end() || it == siblings.begin() ? nullptr : *(it - 1);
}

CGridItem* CGridItem::GetNextSibling()
{
    if (!m_parent)
        return nullptr;
    auto& siblings = m_parent->m_children;
    auto it = std::find(siblings.begin(), siblings.end(), this);
    return it == siblings.end() || it + 1 == siblings.end() ? nullptr : *(it + 1);
}

bool CGridItem::FindItem(CGridItem* item)
{
    if (item == this)
        return true;
    for (CGridItem* child : m_children)
        if (child->FindItem(item))
            return true;
    return false;
}

const CGridItem* CGridItem::FindGridItem(HWND window) const
{
    for (const CGridItemChild& control : m_controls)
        if (control.m_hWnd == window)
            return this;
    for (const CGridItem* child : m_children)
        if (const CGridItem* found = child->FindGridItem(window))
            return found;
    return nullptr;
}

void CGridItem::Clear()
{
    m_controls.clear();
    DeleteChildren();
}

bool CGridItem::_CheckSiblingIntegrity()
{
    if (m_children.empty())
        return true;
    float sum = 0.0f;
    for (CGridItem* child : m_children) {
        if (child->m_row != m_children.front()->m_row)
            return false;
        sum += child->m_weight;
    }
    if (std::fabs(sum - 100.0f) > 0.5f && sum != 0.0f)
        return false;
    for (CGridItem* child : m_children)
        if (!child->_CheckSiblingIntegrity())
            return false;
    return true;
}

void CGridItem::MakeValidLayout()
{
    if (m_children.empty())
        return;
    float sum = 0.0f;
    for (CGridItem* child : m_children) {
        child->MakeValidLayout();
        sum += child->m_weight;
    }
    if (sum == 0.0f)
        return;
    CGridItem* lastWeighted = nullptr;
    float total = 0.0f;
    for (CGridItem* child : m_children) {
        if (child->m_weight == 0.0f)
            continue;
        child->m_weight = child->m_weight * 100.0f / sum;
        total += child->m_weight;
        lastWeighted = child;
    }
    if (lastWeighted && 100.0f - total > 0.0f)
        lastWeighted->m_weight += 100.0f - total;
}

void CGridItem::GetIntersection(std::vector<CGridIntersection>& out, int halfWidth)
{
    for (size_t i = 0; i + 1 < m_children.size(); ++i) {
        CGridItem* first = m_children[i];
        CGridIntersection line;
        line.m_first = first;
        line.m_second = m_children[i + 1];
        line.m_vertical = !first->m_row;
        const CRect& r = first->m_rect;
        if (first->m_row)
            line.m_rect = CRect(r.left, Clamp32(static_cast<long long>(r.bottom) - halfWidth), r.right,
                                Clamp32(static_cast<long long>(r.bottom) + halfWidth));
        else
            line.m_rect = CRect(Clamp32(static_cast<long long>(r.right) - halfWidth), r.top,
                                Clamp32(static_cast<long long>(r.right) + halfWidth), r.bottom);
        out.push_back(line);
    }
    for (CGridItem* child : m_children)
        child->GetIntersection(out, halfWidth);
}

bool CGridItem::Save(FILE* file)
{
    if (!file)
        return false;
    bool ok = PutBool(file, m_row) && PutI32(file, m_size) && PutFloat(file, m_weight) &&
              PutI32(file, m_rect.left) && PutI32(file, m_rect.top) && PutI32(file, m_rect.right) &&
              PutI32(file, m_rect.bottom) && PutI32(file, m_margin.cx) && PutI32(file, m_margin.cy) &&
              PutBool(file, m_shown) && PutU32(file, static_cast<uint32_t>(m_controls.size()));
    for (size_t i = 0; ok && i < m_controls.size(); ++i)
        ok = m_controls[i].Save(file);
    ok = ok && PutU32(file, static_cast<uint32_t>(m_children.size()));
    for (size_t i = 0; ok && i < m_children.size(); ++i)
        ok = m_children[i]->Save(file);
    return ok;
}

bool CGridItem::Load(FILE* file, std::map<HWND, HWND>& handles)
{
    if (!file)
        return false;
    Reader in(file);
    // Read aside, so that a damaged file changes neither the tree nor the map.
    CGridItem read;
    std::map<HWND, HWND> left = handles;
    if (!ReadItem(in, read, left, 0))
        return false;
    m_row = read.m_row;
    m_size = read.m_size;
    m_weight = read.m_weight;
    m_rect = read.m_rect;
    m_margin = read.m_margin;
    m_shown = read.m_shown;
    m_controls.insert(m_controls.end(), read.m_controls.begin(), read.m_controls.end());
    for (CGridItem* child : read.m_children) {
        child->m_parent = this;
        m_children.push_back(child);
    }
    read.m_children.clear();
    handles.swap(left);
    return true;
}

void CGridItem::Draw(CDC& dc, unsigned& counter, unsigned total, long depth)
{
    ++counter;
    const CRect r = Deflated(m_rect, 2LL * depth, 2LL * depth);
    // Hue by the visit, brightness by the depth, so that nested items differ.
    const unsigned spread = std::max(1u, total + 1);
    const int hue = static_cast<int>((counter * 255u) / spread) & 0xFF;
    const int shade = std::max(0, 255 - static_cast<int>(depth) * 40);
    dc.FillSolidRect(&r, RGB(hue, shade, (hue * 7 + static_cast<int>(depth) * 53) & 0xFF));
    GdiFlush();
    for (CGridItem* child : m_children)
        child->Draw(dc, counter, total, depth + 1);
}

void CGridItem::Dump(long)
{
}

// ---- CGridLayout ----------------------------------------------------------------------------

CGridLayout::CGridLayout(bool useMinimum) : m_useMinimum(useMinimum)
{
}

CGridLayout::~CGridLayout() = default;

CGridItem* CGridLayout::Add(bool row, CGridItem* parent, long size, float weight, CSize margin, CGridItem* before)
{
    if (!parent)
        parent = &m_root;
    if (parent != &m_root && !m_root.FindItem(parent))
        return nullptr;
    if (parent == &m_root && m_root.m_children.empty())
        m_root.m_row = row;
    return parent->AddSibling(row, size, weight, margin, before);
}

CGridItem* CGridLayout::AddRow(CGridItem* parent, long size, float weight, CSize margin, CGridItem* before)
{
    return Add(true, parent, size, weight, margin, before);
}

CGridItem* CGridLayout::AddColumn(CGridItem* parent, long size, float weight, CSize margin, CGridItem* before)
{
    return Add(false, parent, size, weight, margin, before);
}

CGridItem* CGridLayout::AddInsets(CGridItem* item, const CRect& insets)
{
    const CSize margin(2, 2);
    if (item && item->m_row) {
        AddColumn(item, insets.left, 0, margin);
        CGridItem* middle = AddColumn(item, 0, 100, margin);
        AddColumn(item, insets.right, 0, margin);
        AddRow(middle, insets.top, 0, margin);
        CGridItem* inner = AddRow(middle, 0, 100, margin);
        AddRow(middle, insets.bottom, 0, margin);
        return inner;
    }
    CGridItem* middle = AddRow(item, insets.top, 0, margin) ? AddRow(item, 0, 100, margin) : nullptr;
    if (!middle)
        return nullptr;
    AddRow(item, insets.bottom, 0, margin);
    AddColumn(middle, insets.left, 0, margin);
    CGridItem* inner = AddColumn(middle, 0, 100, margin);
    AddColumn(middle, insets.right, 0, margin);
    return inner;
}

CGridItem* CGridLayout::AddInsets(CGridItem* item, int inset)
{
    return AddInsets(item, CRect(inset, inset, inset, inset));
}

bool CGridLayout::Resize(CRect& rect)
{
    m_root.m_rect = rect;
    return Resize();
}

bool CGridLayout::Resize()
{
    CRect area = m_root.m_rect;
    const bool laidOut = m_root.Resize(area, m_useMinimum);
    PositionControls();
    return laidOut;
}

void CGridLayout::PositionControls()
{
    unsigned count = 0;
    m_root.GetNumControls(count);
    HDWP batch = BeginDeferWindowPos(static_cast<int>(std::min<unsigned>(count, INT_MAX)));
    if (!batch)
        return;
    m_root.PositionControls(batch);
    EndDeferWindowPos(batch);
}

long CGridLayout::GetMinimum()
{
    return m_root.GetMinimum(m_useMinimum, m_root.m_row);
}

void CGridLayout::Clear()
{
    m_root.Clear();
}

CGridItem* CGridLayout::FindGridItem(HWND window)
{
    return const_cast<CGridItem*>(m_root.FindGridItem(window));
}

const CGridItem* CGridLayout::FindGridItem(HWND window) const
{
    return m_root.FindGridItem(window);
}

void CGridLayout::RemoveGridItem(CGridItem* item)
{
    if (!item)
        return;
    CGridItem* parent = item->m_parent;
    if (!parent) {
        item->Clear();
        return;
    }
    const float w = item->m_weight;
    CGridItem* previous = item->GetPreviousSibling();
    CGridItem* next = item->GetNextSibling();
    if (previous && next) {
        previous->m_weight += (w + 1.0f) * 0.5f;
        next->m_weight += w * 0.5f;
    } else if (previous) {
        previous->m_weight += w;
    } else if (next) {
        next->m_weight += w;
    }
    auto& siblings = parent->m_children;
    siblings.erase(std::find(siblings.begin(), siblings.end(), item));
    delete item;
}

void CGridLayout::DistributeRelativeSizeEvenly(CGridItem* parent, CGridItem* except)
{
    if (!parent || parent->m_children.empty())
        return;
    const auto& children = parent->m_children;
    const bool skips = except && std::find(children.begin(), children.end(), except) != children.end();
    const size_t n = children.size() - (skips ? 1 : 0);
    if (except)
        except->m_weight = 0.0f;
    if (n == 0)
        return;
    const size_t each = 100 / n;
    size_t extra = 100 % n;
    for (CGridItem* child : children) {
        if (child == except)
            continue;
        child->m_weight = static_cast<float>(each + (extra > 0 ? 1 : 0));
        if (extra > 0)
            --extra;
    }
}

bool CGridLayout::ToggleExpandGridItem(CGridItem* item)
{
    if (!item || !item->m_parent || item->m_parent->m_children.size() < 2)
        return false;
    if (item->m_weight != 100.0f) {
        for (CGridItem* child : item->m_parent->m_children)
            child->m_weight = 0.0f;
        item->m_weight = 100.0f;
    } else {
        DistributeRelativeSizeEvenly(item->m_parent, nullptr);
    }
    return true;
}

bool CGridLayout::ToggleCollapseGridItem(CGridItem* item)
{
    if (!item || !item->m_parent || item->m_parent->m_children.size() < 2)
        return false;
    DistributeRelativeSizeEvenly(item->m_parent, item->m_weight != 0.0f ? item : nullptr);
    return true;
}

void CGridLayout::MakeLayoutValid()
{
    m_root.MakeValidLayout();
}

bool CGridLayout::Save(FILE* file)
{
    return m_root.Save(file);
}

bool CGridLayout::Load(FILE* file, std::map<HWND, HWND>& handles)
{
    return m_root.Load(file, handles);
}

void CGridLayout::Draw(CDC& dc)
{
    unsigned total = 0, counter = 0;
    m_root.GetNumControls(total);
    m_root.Draw(dc, counter, total, 0);
}

void CGridLayout::Dump()
{
    m_root.Dump(0);
}
