#pragma once
// The list of a support's surfaces: one row per surface in display order, one column per
// surface property the user chose to see, the rows' selection kept in step with the
// surfaces' selected flags and the support's current surface in both directions. Rows sort
// by any column (the same column again reverses), go back to index order, or reverse, and
// the selected rows move by dragging them. After the shown columns an empty one opens the
// column chooser. The control draws its rows itself: a selected row in the support colour of
// ordinary or current surfaces at half strength, a surface that bumps into the part in the
// colour the preferences give for that.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "common/MUserUnit.h"
#include "guicontrols/lists/CListCtrlPaint.h"
#include "platform/mfc/AfxControls.h"

class MSupport;
class MSupportSurface;

class CSurfaceListCtrl : public CListCtrlForGradient, public IUserUnitDependent {
public:
    enum Column : uint16_t {
        Id = 0x0001, Type = 0x0002, Triangles = 0x0004, XMin = 0x0008, YMin = 0x0010, ZMin = 0x0020,
        XMax = 0x0040, YMax = 0x0080, ZMax = 0x0100, Area = 0x0200, BorderLength = 0x0400,
        TouchesPart = 0x0800, TouchesPlatform = 0x1000
    };
    static constexpr int kColumnCount = 13;
    static constexpr UINT kHeaderImages = 965;

    CSurfaceListCtrl();
    ~CSurfaceListCtrl() override;
    // The lengths are shown in the display unit: a new unit draws the rows again.
    void OnUserUnitChanged() override
    {
        if (m_hWnd)
            Invalidate(FALSE);
    }

    // How far a selected row's highlight reaches.
    enum HighlightMode { HighlightLabel = 0, HighlightRow = 1, HighlightToClientEdge = 2 };
    void SetHighlightMode(int mode);
    int GetHighlightMode() const { return m_highlightMode; }
    // The highlight of a selected row: the support colour of the current or of an ordinary
    // surface with red, green and blue halved.
    static COLORREF HighlightColour(bool current);
    // The colour of the cells after the id of a surface that touches the part.
    static COLORREF BumpsIntoPartColour();
    void DrawItem(LPDRAWITEMSTRUCT dis) override;

    // The window with the shown columns of the preferences (the id column always).
    BOOL CreateList(DWORD style, const RECT& rect, CWnd* parent, UINT id);

    // The rows of the support's surfaces in its order; none: empty.
    void SetSurfaces(MSupport* support);
    MSupport* GetSupport() const { return m_support; }
    const std::vector<MSupportSurface*>& Rows() const { return m_rows; }

    static uint16_t ColumnBit(int column) { return uint16_t(1u << column); }
    static uint32_t TitleId(uint16_t bit);
    // The preference names' column part ("id", "type", ...).
    static const wchar_t* PreferenceName(uint16_t bit);
    // The text a cell of the column shows; empty for an unknown bit.
    static std::wstring FormatCell(const MSupportSurface& surface, uint16_t bit);
    // Whether `a` comes before `b` sorted by the column in the direction.
    static bool Before(const MSupportSurface& a, const MSupportSurface& b, uint16_t column, bool ascending);

    uint16_t GetColumnSet() const { return m_columns; }
    // The bit of a shown column; 0 for the chooser column after them and beyond.
    uint16_t GetColumnBit(int shownIndex) const;
    // The title of the last, empty column opens the column chooser.
    int ChooserColumn() const;
    // Shows or hides a column at its place among the shown ones; its width from the
    // preference when shown, the widths saved when hidden.
    void ToggleColumn(uint16_t bit);
    void SaveColumnSettings();

    // The same column as before reverses the order, another sorts ascending.
    void SortBy(uint16_t bit);
    void SortById();
    void ReverseOrder();
    static uint16_t SortColumn();
    static bool SortAscending();

    // The surfaces' selected flags and the current surface into the rows.
    void SyncSelection();
    // Selects or deselects the rows up to `last`; how many. Nothing for a last row at or
    // beyond the row count. -1 when the user kept the current surface (the rows as before).
    int SelectRange(bool select, int last);
    int InvertSelection();
    // A row about to change its state: before another surface would become current (or
    // none), the support windows may ask about unapplied edits, once per click, key or
    // command. False when the user keeps them: this row and every further one of the gesture
    // keep their state, and the surfaces and rows the gesture changed already are put back.
    bool OnRowStateChanging(int row, UINT oldState, UINT newState);
    // A row's change of state from the list: the surfaces follow (not while the control
    // writes the states itself). False when the change was not taken.
    bool OnRowStateChanged(int row, UINT oldState, UINT newState);
    // The row that shows the surface, -1 when none.
    int RowOf(const MSupportSurface* surface) const;
    bool IsReacting() const { return m_react; }
    // Rows that no longer match the support's surfaces (some went or came) are made again;
    // none when the first part no longer carries the list's support.
    void Revalidate();
    // The selected rows' numbers (index + 1), in row order.
    std::vector<int32_t> SelectedNumbers() const;

    // The row order after a drop on row `target` (its lower half or upper half): the selected
    // rows, in their order, before the target row or after it among the others. Only the
    // display order changes; a drop on no row changes nothing.
    static std::vector<MSupportSurface*> MovedRows(const std::vector<MSupportSurface*>& rows,
                                                   const std::vector<bool>& selected, int target, bool lowerHalf);
    // Dragging the selected rows: begun by the list's begin-drag notification, followed by the
    // pointer while the button is held, dropped where it goes up on this list (never another
    // list's rows), cancelled by a right click.
    void BeginRowDrag(int row);
    bool IsDragging() const { return m_dragging; }
    void CancelRowDrag();
    // The row under a client point and whether the point is in its lower half; -1 off the rows
    // or right of the columns.
    int DropTargetAt(POINT client, bool& lowerHalf);
    // The selected rows moved to the target's half, the selection kept.
    void DropSelectedAt(int target, bool lowerHalf);

    // Keys go to the main frame's shortcuts, not to the list; only up and down move through
    // the rows.
    BOOL PreTranslateMessage(MSG* msg) override;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    // One user gesture (a click, a key, a command) that may change several rows: the
    // surfaces' selection before it, put back when the user keeps the current surface.
    class Gesture {
    public:
        explicit Gesture(CSurfaceListCtrl& list);
        ~Gesture();
        Gesture(const Gesture&) = delete;
        Gesture& operator=(const Gesture&) = delete;

    private:
        CSurfaceListCtrl& m_list;
    };
    void SetDropHighlight(int row);
    // The surface a row shows, null when the rows are out of date (their support went).
    MSupportSurface* DrawnSurface(int row) const;

    void InsertColumns();
    void FillRows();
    void Sort();

    MSupport* m_support = nullptr;
    std::vector<MSupportSurface*> m_rows;
    uint16_t m_columns = Id;
    bool m_react = true;
    int m_highlightMode = HighlightLabel;
    bool m_dragging = false;
    int m_dropTarget = -1;
    bool m_dropLower = false;
    int m_gestures = 0;
    bool m_asked = false;
    bool m_refused = false;
    MSupportSurface* m_savedCurrent = nullptr;
    std::vector<std::pair<MSupportSurface*, bool>> m_savedSelection;
    // Bitmap 965 cut into 10-pixel pictures; the chooser column's title shows the first.
    CImageList m_headerImages;
};
