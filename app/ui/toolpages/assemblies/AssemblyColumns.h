#pragma once
// The columns of the assemblies tree: each knows its header, fills its cell from a tree item
// and answers clicks in its cells. They are added in the order of their index.
#include <memory>

#include "platform/mfc/AfxControls.h"

class IAssemblyTreeItem;
class MCtrlReport;
class MCtrlReportCell;
class MCtrlReportRow;

// The report's column type that draws the tree's indentation and buttons in the name column.
constexpr uint32_t kAssemblyTreeColumnType = 100;

class IAssembliesColumnData {
public:
    virtual ~IAssembliesColumnData() = default;
    virtual void InsertColumn(MCtrlReport& report) = 0;
    // Adds this column's cell to a new row and fills it.
    virtual void FillCell(MCtrlReportRow& row, IAssemblyTreeItem& item) = 0;
    virtual void SetCellValue(MCtrlReportCell& cell, IAssemblyTreeItem& item) = 0;
    virtual bool IsClickable() const { return false; }
    // True when the views must be redrawn.
    virtual bool OnClick(IAssemblyTreeItem&) { return false; }
    virtual bool IsDoubleClickable() const { return false; }
    virtual bool OnDoubleClick(IAssemblyTreeItem&) { return false; }
};

// A text cell; the columns differ in the text they show.
class AssembliesTextColumn : public IAssembliesColumnData {
public:
    void FillCell(MCtrlReportRow& row, IAssemblyTreeItem& item) override;
};

class AssembliesColumnDataID : public AssembliesTextColumn {
public:
    void InsertColumn(MCtrlReport& report) override;
    void SetCellValue(MCtrlReportCell& cell, IAssemblyTreeItem& item) override;
};

class AssembliesColumnDataVisibility : public IAssembliesColumnData {
public:
    AssembliesColumnDataVisibility();
    void InsertColumn(MCtrlReport& report) override;
    void FillCell(MCtrlReportRow& row, IAssemblyTreeItem& item) override;
    void SetCellValue(MCtrlReportCell& cell, IAssemblyTreeItem& item) override;
    bool IsClickable() const override { return true; }
    // Turns the item's visibility over from its own state.
    bool OnClick(IAssemblyTreeItem& item) override;
    CImageList& GetImages() { return m_images; }

private:
    CImageList m_images;
};

class AssembliesColumnDataName : public AssembliesTextColumn {
public:
    void InsertColumn(MCtrlReport& report) override;
    void SetCellValue(MCtrlReportCell& cell, IAssemblyTreeItem& item) override;
    bool IsDoubleClickable() const override { return true; }
    bool OnDoubleClick(IAssemblyTreeItem& item) override;
};

class AssembliesColumnDataVolume : public AssembliesTextColumn {
public:
    void InsertColumn(MCtrlReport& report) override;
    void SetCellValue(MCtrlReportCell& cell, IAssemblyTreeItem& item) override;
};

class AssembliesColumnDataSurface : public AssembliesTextColumn {
public:
    void InsertColumn(MCtrlReport& report) override;
    void SetCellValue(MCtrlReportCell& cell, IAssemblyTreeItem& item) override;
};

class AssembliesColumnDataTrianglesNumber : public AssembliesTextColumn {
public:
    void InsertColumn(MCtrlReport& report) override;
    void SetCellValue(MCtrlReportCell& cell, IAssemblyTreeItem& item) override;
};

class AssembliesColumnDataShells : public AssembliesTextColumn {
public:
    void InsertColumn(MCtrlReport& report) override;
    void SetCellValue(MCtrlReportCell& cell, IAssemblyTreeItem& item) override;
};
