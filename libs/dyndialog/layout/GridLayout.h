#pragma once
// The weighted grid layout: a tree of rows and columns, each taking a fixed number of pixels
// plus a share of what its siblings' fixed sizes leave over, with child windows attached to
// the items and moved into their cells in one deferred batch. Layouts are saved to and
// loaded from a small binary file whose window handles are mapped on load.
#include <cstdint>
#include <cstdio>
#include <map>
#include <vector>

#include "dyndialog/DynDialogExport.h"
#include "platform/mfc/AfxTypes.h"
#include "platform/mfc/CWnd.h"
#include "platform/win/window/Window.h"

// How a window sits in its cell; flags of one axis combine in the order of their values,
// later ones winning.
enum EGridPosition : uint32_t {
    GP_HCENTER = 0x0001,
    GP_LEFT = 0x0002,
    GP_RIGHT = 0x0004,
    GP_VCENTER = 0x0010,
    GP_TOP = 0x0020,
    GP_BOTTOM = 0x0040,
    GP_HFILL = 0x0100,
    GP_VFILL = 0x1000,
};

inline EGridPosition operator|(EGridPosition a, EGridPosition b)
{
    return static_cast<EGridPosition>(static_cast<uint32_t>(a) | static_cast<uint32_t>(b));
}

// One attached window. Equal when the handles are.
class HVN_DYNDIALOG_API CGridItemChild {
public:
    CGridItemChild() = default;
    CGridItemChild(HWND window, EGridPosition position, CPoint offset)
        : m_hWnd(window), m_position(position), m_offset(offset)
    {
    }

    // Moves the window into `cell` by its flags (its own width and height where a flag keeps
    // them) through the deferred batch.
    void Position(CRect& cell, HDWP batch);
    void ShowControl(bool show);
    // 16 bytes: handle as 32 bits, flags, offset x, offset y. False on a write error.
    bool Save(FILE* file);
    // Reads a record and maps its handle through `handles` (the entry is used up). False on
    // a short read or a handle that is not in the map.
    bool Load(FILE* file, std::map<HWND, HWND>& handles);

    bool operator==(const CGridItemChild& other) const { return m_hWnd == other.m_hWnd; }

    HWND m_hWnd = nullptr;
    EGridPosition m_position = static_cast<EGridPosition>(GP_LEFT | GP_TOP);
    CPoint m_offset{0, 0};
};

class CGridItem;

// A splitter line between two neighbouring items.
struct CGridIntersection {
    bool m_vertical = false; // between two columns
    CRect m_rect;            // the line's hit area
    CGridItem* m_first = nullptr;
    CGridItem* m_second = nullptr;
};

// One row (stacked vertically in its parent) or column (side by side). An item owns its
// children; copies are deep and have no parent.
class HVN_DYNDIALOG_API CGridItem {
public:
    CGridItem() = default;
    CGridItem(const CGridItem& other);
    CGridItem& operator=(const CGridItem& other);
    ~CGridItem();

    // Adds a child (not a sibling, whatever the name says) in front of `before` when that is
    // one of the children, else at the end.
    CGridItem* AddSibling(bool row, long size, float weight, CSize& margin, CGridItem* before);
    void AddControl(HWND window, EGridPosition position = static_cast<EGridPosition>(GP_HFILL | GP_VFILL),
                    CPoint offset = CPoint(0, 0));
    void RemoveControl(HWND window);

    // Lays the children out inside `rect`; false (nothing changed) without children.
    bool Resize(CRect& rect, bool useMinimum);
    long GetMinimum(bool useMinimum, bool rows);
    long GetMinimumWidth();
    long GetMinimumHeight();

    void PositionControls(HDWP batch);
    void ShowItem(bool show);
    void GetNumControls(unsigned& count);
    // Pixels per weight unit (0 for an item without weight).
    float GetRelativeInPixels();
    CGridItem* GetPreviousSibling();
    CGridItem* GetNextSibling();
    // Whether `item` is this item or lies below it.
    bool FindItem(CGridItem* item);
    const CGridItem* FindGridItem(HWND window) const;
    // Forgets the windows and deletes the children.
    void Clear();

    // Whether every item's children share one row flag and weigh 100 (or nothing) together.
    bool _CheckSiblingIntegrity();
    // Scales the children's weights of every item to add up to 100.
    void MakeValidLayout();
    // Appends the lines between neighbouring children, then those of each child.
    void GetIntersection(std::vector<CGridIntersection>& out, int halfWidth);

    // The item's record and its subtree. False on a write error.
    bool Save(FILE* file);
    // Reads a record into this item (appending windows and children). A damaged or truncated
    // record, a handle missing from the map, nesting deeper than kMaxDepth, a size, edge,
    // margin or offset beyond 2^24 pixels either way or a weight outside 0 to 10000 fails and
    // leaves the item and the map as they were. (The layout pass keeps every edge it computes
    // within 2^24 pixels of the origin.)
    bool Load(FILE* file, std::map<HWND, HWND>& handles);
    void Draw(CDC& dc, unsigned& counter, unsigned total, long depth);
    void Dump(long depth);

    static constexpr int kMaxDepth = 256;

    bool m_row = false;
    long m_size = 0;
    float m_weight = 0.0f;
    CRect m_rect{0, 0, 0, 0};
    CSize m_margin{0, 0};
    bool m_shown = true;
    CGridItem* m_parent = nullptr;
    std::vector<CGridItemChild> m_controls;
    std::vector<CGridItem*> m_children;

private:
    void CopyFrom(const CGridItem& other);
    void DeleteChildren();
};

class HVN_DYNDIALOG_API CGridLayout {
public:
    explicit CGridLayout(bool useMinimum = true);
    CGridLayout(const CGridLayout&) = default;
    CGridLayout& operator=(const CGridLayout&) = default;
    virtual ~CGridLayout();

    CGridItem* GetRoot() { return &m_root; }
    // A new row or column under `parent` (the root when null); null when the parent is not
    // in this layout. The first child of the root sets the root's row flag.
    CGridItem* AddRow(CGridItem* parent, long size, float weight, CSize margin = CSize(0, 0),
                      CGridItem* before = nullptr);
    CGridItem* AddColumn(CGridItem* parent, long size, float weight, CSize margin = CSize(0, 0),
                         CGridItem* before = nullptr);
    // Fixed strips around a middle cell, which is returned.
    CGridItem* AddInsets(CGridItem* item, const CRect& insets);
    CGridItem* AddInsets(CGridItem* item, int inset);

    bool Resize(CRect& rect);
    bool Resize();
    // All windows of the tree in one deferred batch of exactly their number.
    void PositionControls();
    long GetMinimum();
    void Clear();
    CGridItem* FindGridItem(HWND window);
    const CGridItem* FindGridItem(HWND window) const;

    void RemoveGridItem(CGridItem* item);
    bool ToggleExpandGridItem(CGridItem* item);
    bool ToggleCollapseGridItem(CGridItem* item);
    void DistributeRelativeSizeEvenly(CGridItem* parent, CGridItem* except);
    void MakeLayoutValid();

    bool Save(FILE* file);
    bool Load(FILE* file, std::map<HWND, HWND>& handles);
    void Draw(CDC& dc);
    void Dump();

private:
    CGridItem* Add(bool row, CGridItem* parent, long size, float weight, CSize margin, CGridItem* before);

    CGridItem m_root;
    bool m_useMinimum = true;
};
