#pragma once
// The values behind the report list: a cell (text, image, flag, colours), a row of cells with
// the caller's data pointer, a column descriptor (kind, edit and flag switches, images,
// alignment, choices, menus) and the batch record of flag changes handed to the parent; the
// comparisons of sorting, and the link that keeps the report's image indices valid when a
// composed image list removes an image.
#include <cstdint>
#include <vector>

#include "common/strings/MString.h"
#include "guicontrols/GuiControlsExport.h"
#include "guicontrols/menus/MImageList.h"
#include "guicontrols/menus/MPopupMenu.h"
#include "platform/mfc/AfxControls.h"
#include "platform/mfc/Collections.h"

class MCtrlReport;
class MCtrlReportRow;

class HVN_GUI_API MCtrlReportCell {
public:
    MCtrlReportCell() = default;
    void Clear();
    bool operator==(const MCtrlReportCell& other) const = default;

    const MString& GetText() const { return m_text; }
    void SetText(const wchar_t* text) { m_text = text; }
    int32_t GetImage() const { return m_image; }
    void SetImage(int32_t image) { m_image = image; }
    bool GetFlag() const { return m_flag; }
    void SetFlag(bool flag) { m_flag = flag; }
    bool IsFlagImageShown() const { return m_flagImageShown; }
    void ShowFlagImage(bool show) { m_flagImageShown = show; }
    void HideDropdownArrow(bool hide) { m_arrowHidden = hide; }
    bool IsDropdownArrowHidden() const { return m_arrowHidden; }
    void SetDarkenOnSelection(bool darken) { m_darkenOnSelection = darken; }
    bool IsDarkenOnSelection() const { return m_darkenOnSelection; }
    void EnableEdit(bool enable) { m_editEnabled = enable; }
    bool IsEditEnabled() const { return m_editEnabled; }
    // The drop-down arrow of a drop-down-list cell even when the row is not selected.
    void ForceDropdownArrow(bool force) { m_arrowForced = force; }
    bool IsDropdownArrowForced() const { return m_arrowForced; }

    // -1, 0 or 1 as this cell sorts before, with or after the other under the column kind:
    // flags (false first), real numbers, image indices, integers, else the texts with A-Z
    // folded, compared as numbers when both begin with a non-zero one.
    int Compare(const MCtrlReportCell& other, unsigned long kind) const;
    // The comparison of two rows' cells at the column; a missing cell counts as empty.
    static int CompareRowCells(const MCtrlReportRow* a, const MCtrlReportRow* b, int column, unsigned long kind);

    // A colour is used exactly when its high byte is zero.
    void SetBackgroundColor(COLORREF colour) { m_background = colour; }
    void UseBackColor(COLORREF colour) { m_background = colour; }
    COLORREF GetBackgroundColor() const { return m_background; }
    bool IsBackgroundColorUsed() const { return m_background < 0x1000000u; }
    void ClearBackgroundColor() { m_background = (m_background & 0xFFFFFFu) | 0xFF000000u; }
    void SetForegroundColor(COLORREF colour) { m_foreground = colour; }
    COLORREF GetForegroundColor() const { return m_foreground; }
    bool IsForegroundColorUsed() const { return m_foreground < 0x1000000u; }
    void ClearForegroundColor() { m_foreground = (m_foreground & 0xFFFFFFu) | 0xFF000000u; }

private:
    int32_t m_image = -1;
    MString m_text;
    bool m_arrowForced = false;
    bool m_flag = true;
    bool m_flagImageShown = true;
    bool m_arrowHidden = false;
    bool m_darkenOnSelection = true;
    COLORREF m_background = 0xFF000000u;
    COLORREF m_foreground = 0xFF000000u;
    bool m_editEnabled = true;
};

class HVN_GUI_API MCtrlReportRow {
public:
    MCtrlReportRow() = default;
    MCtrlReportRow(void* data, bool editable) : m_data(data), m_editable(editable) {}
    // A new row with the other's data, colour and editable flag, but no cells.
    MCtrlReportRow(const MCtrlReportRow& other)
        : m_data(other.m_data), m_background(other.m_background), m_editable(other.m_editable)
    {
    }
    MCtrlReportRow& operator=(const MCtrlReportRow& other) = default;
    virtual ~MCtrlReportRow() = default;

    // The returned cell stays valid only until the next cell is added.
    MCtrlReportCell* ADD_CELL(bool flag);
    MCtrlReportCell* ADD_CELL(const wchar_t* text, bool flag);
    MCtrlReportCell* ADD_CELL(const wchar_t* text, int image);
    // Null past the row's last cell.
    MCtrlReportCell* GET_CELL(unsigned index) { return index < m_cells.size() ? &m_cells[index] : nullptr; }
    const MCtrlReportCell* GET_CELL(unsigned index) const
    {
        return index < m_cells.size() ? &m_cells[index] : nullptr;
    }
    size_t GetCellCount() const { return m_cells.size(); }
    void RESET() { m_cells.clear(); }

    void SET_DATA(void* data) { m_data = data; }
    void* GET_DATA() const { return m_data; }
    void SetEditable(bool editable) { m_editable = editable; }
    bool IsEditable() const { return m_editable; }
    void SetBackgroundColor(COLORREF colour) { m_background = colour; }
    COLORREF GetBackgroundColor() const { return m_background; }
    bool IsBackgroundColorUsed() const { return m_background < 0x1000000u; }
    void ClearBackgroundColor() { m_background = (m_background & 0xFFFFFFu) | 0xFF000000u; }

private:
    void* m_data = nullptr;
    COLORREF m_background = 0xFF000000u;
    std::vector<MCtrlReportCell> m_cells;
    bool m_editable = true;
};

class HVN_GUI_API MCtrlReportColumn {
public:
    enum Kind : uint32_t { TEXT = 0, CHECK = 1, REAL = 2, IMAGE = 3, INTEGER = 4, MENU = 5, DROPDOWN = 6 };

    // Per-row menus and image lists of a column; never deleted by the column.
    class HVN_GUI_API IPopupMenuProvider {
    public:
        virtual MPopupMenu* GetPopupMenu(int row) = 0;
        virtual CImageList* GetRowImageList(int row) = 0;
        virtual ~IPopupMenuProvider() = default;
    };
    // Draws the image part of a column's cells in place of the report.
    class HVN_GUI_API IDrawCellProvider {
    public:
        virtual ~IDrawCellProvider() = default;
        virtual void DrawCell(CDC* dc, int row, int column, const CRect& cell) = 0;
    };

    void SET_TYPE(uint32_t kind) { m_kind = kind; }
    uint32_t GET_TYPE() const { return m_kind; }
    void SetImageList(CImageList* list) { m_imageList = list; }
    CImageList* GetImageList() const { return m_imageList; }
    // The provider's list for the row, else the column's.
    CImageList* GetImageList(int row) const { return m_menuProvider ? m_menuProvider->GetRowImageList(row) : m_imageList; }
    void SetStringList(const CStringArray* choices) { m_stringList = choices; }
    const CStringArray* GetStringList() const { return m_stringList; }
    void ShowDropdownArrowAlways(bool always) { m_arrowAlways = always; }
    bool IsDropdownArrowShownAlways() const { return m_arrowAlways; }
    void AddEndGroup(CString choice) { m_groupEnds.push_back(std::move(choice)); }
    const std::vector<CString>& GetGroupEnds() const { return m_groupEnds; }
    void SetMenuProvider(IPopupMenuProvider* provider) { m_menuProvider = provider; }
    IPopupMenuProvider* GetMenuProvider() const { return m_menuProvider; }
    void SetDrawCellProvider(IDrawCellProvider* provider) { m_drawCellProvider = provider; }
    IDrawCellProvider* GetDrawCellProvider() const { return m_drawCellProvider; }
    void ENABLE_EDIT(bool edit) { m_edit = edit; }
    bool IsEditEnabled() const { return m_edit; }
    void ENABLE_FLAG(bool show, int32_t offImage, int32_t onImage)
    {
        m_flagImages = show;
        m_offImage = offImage;
        m_onImage = onImage;
    }
    bool IsFlagEnabled() const { return m_flagImages; }
    int32_t GET_IMAGE(bool on) const { return on ? m_onImage : m_offImage; }
    void SetImages(int32_t offImage, int32_t onImage)
    {
        m_offImage = offImage;
        m_onImage = onImage;
    }
    int32_t GetFormat() const { return m_format; }
    void SetFormat(int32_t format) { m_format = format; }
    int32_t GetMinimumWidth() const { return m_minimumWidth; }
    void SetMinimumWidth(int32_t width) { m_minimumWidth = width; }
    // A click on a cell of this column toggles its flag.
    bool TogglesFlag() const { return m_kind == CHECK || m_flagImages; }
    void SetPrecision(int32_t decimals) { m_precision = decimals; }
    int32_t GetPrecision() const { return m_precision; }
    void SET_MENU(MPopupMenu* menu) { m_menu = menu; }
    MPopupMenu* GET_MENU() const { return m_menu; }
    // The provider's menu for the row, else the column's.
    MPopupMenu* GET_MENU(int row) const { return m_menuProvider ? m_menuProvider->GetPopupMenu(row) : m_menu; }

    bool operator==(const MCtrlReportColumn& other) const
    {
        return m_edit == other.m_edit && m_flagImages == other.m_flagImages && m_onImage == other.m_onImage &&
               m_offImage == other.m_offImage && m_format == other.m_format;
    }

private:
    uint32_t m_kind = TEXT;
    CImageList* m_imageList = nullptr;
    const CStringArray* m_stringList = nullptr;
    bool m_arrowAlways = false;
    std::vector<CString> m_groupEnds;
    IPopupMenuProvider* m_menuProvider = nullptr;
    IDrawCellProvider* m_drawCellProvider = nullptr;
    bool m_edit = false;
    bool m_flagImages = false;
    int32_t m_onImage = -1;
    int32_t m_offImage = -1;
    int32_t m_format = 0;
    int32_t m_minimumWidth = 0;
    int32_t m_precision = 2; // callers set it before real-number cells are edited
    MPopupMenu* m_menu = nullptr;
};

// One batch of flag changes, as the parent hears it in LVN_ITEMCHANGING / LVN_ITEMCHANGED
// (the notification's parameter); only the report list makes one.
class HVN_GUI_API MCtrlReportChanges {
public:
    MCtrlReportChanges(const MCtrlReportChanges&) = default;
    MCtrlReportChanges& operator=(const MCtrlReportChanges&) = default;
    virtual ~MCtrlReportChanges() = default;

    bool IS_LAST() const { return m_last; }
    uint32_t GET_CELL() const { return m_column; }
    const std::vector<int32_t>& GET_INDEX_LIST() const { return m_indices; }
    int32_t GET_INDEX(size_t i) const { return m_indices[i]; }
    const std::vector<void*>& GET_DATA_LIST() const { return m_data; }
    void* GET_DATA(size_t i) const { return m_data[i]; }

protected:
    MCtrlReportChanges() = default;

private:
    friend class MCtrlReport;
    bool m_last = false;
    uint32_t m_column = 0xFFFFFFFFu;
    std::vector<int32_t> m_indices;
    std::vector<void*> m_data;
};

// Sorting by a comparator of the caller's; the report passes itself so that a comparator
// can look at other columns.
class HVN_GUI_API ICtrlReportRowComparator {
public:
    // The cell comparison of the two rows' cells at the column.
    virtual int Compare(const MCtrlReportRow* a, const MCtrlReportRow* b, int column, unsigned long kind,
                        MCtrlReport* report);
    virtual ~ICtrlReportRowComparator() = default;
};

// A plain comparison: negative when a sorts before b.
using MCtrlReportCompareFunction = int (*)(const MCtrlReportRow* a, const MCtrlReportRow* b, int column,
                                           unsigned long kind);

// Keeps the report's image indices valid when a composed image list removes an image: the
// removed index becomes -1, greater ones one lower, in the columns' on and off images and
// in the cells of every row.
class HVN_GUI_API MImageListComposerLinkToCtrlReport : public MImageListComposer::IControlUpdater {
public:
    MImageListComposerLinkToCtrlReport() = default;
    explicit MImageListComposerLinkToCtrlReport(MCtrlReport* report) : m_report(report) {}
    void OnDeleteImage(int index) override;

private:
    MCtrlReport* m_report = nullptr;
};
