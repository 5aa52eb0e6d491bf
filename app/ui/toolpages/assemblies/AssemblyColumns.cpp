#include "ui/toolpages/assemblies/AssemblyColumns.h"

#include "guicontrols/lists/MCtrlReport.h"
#include "platform/win/Format.h"
#include "ui/controlkit/trees/CtrlReportTree.h"
#include "ui/toolpages/assemblies/AssemblyTreeItems.h"
#include "ui/toolpages/ToolPageResources.h"

namespace {

constexpr int kLeft = LVCFMT_LEFT;
constexpr int kCentre = LVCFMT_CENTER;

CString Text(UINT id)
{
    CString text;
    text.LoadString(id);
    return text;
}

// A column without flag images.
void AddTextColumn(MCtrlReport& report, UINT header, int width, bool edit)
{
    report.ADD_COLUMN(Text(header).GetString(), width, edit, false, -1, -1, kLeft);
}

std::wstring Number(int32_t value) { return hvn::win::FormatW(L"%ld", value); }
std::wstring Rounded(double value) { return hvn::win::FormatW(L"%.0f", value); }

} // namespace

void AssembliesTextColumn::FillCell(MCtrlReportRow& row, IAssemblyTreeItem& item)
{
    MCtrlReportCell* cell = row.ADD_CELL(L"", -1);
    SetCellValue(*cell, item);
}

void AssembliesColumnDataID::InsertColumn(MCtrlReport& report)
{
    AddTextColumn(report, ToolPageResources::kAssemblyIdHeader, 25, false);
}

void AssembliesColumnDataID::SetCellValue(MCtrlReportCell& cell, IAssemblyTreeItem& item)
{
    const int32_t number = item.GetNumber();
    cell.SetText(number == -1 ? L"" : Number(number).c_str());
}

AssembliesColumnDataVisibility::AssembliesColumnDataVisibility()
{
    // Without the bitmap the list stays empty and the cells show no picture.
    if (m_images.Create(16, 16, ILC_COLOR4 | ILC_MASK, 0, 2)) {
        CBitmap pictures;
        if (pictures.LoadBitmap(ToolPageResources::kVisibilityBitmap))
            m_images.Add(&pictures, RGB(192, 192, 192));
    }
}

void AssembliesColumnDataVisibility::InsertColumn(MCtrlReport& report)
{
    if (MCtrlReportColumn* column =
            report.ADD_COLUMN(Text(ToolPageResources::kAssemblyVisibleHeader).GetString(), 25, false, true, 1, 0, kCentre))
        column->SetImageList(&m_images);
}

void AssembliesColumnDataVisibility::FillCell(MCtrlReportRow& row, IAssemblyTreeItem& item)
{
    MCtrlReportCell* cell = row.ADD_CELL(false);
    SetCellValue(*cell, item);
}

void AssembliesColumnDataVisibility::SetCellValue(MCtrlReportCell& cell, IAssemblyTreeItem& item)
{
    cell.SetFlag(item.IsVisible());
}

bool AssembliesColumnDataVisibility::OnClick(IAssemblyTreeItem& item)
{
    item.SetVisible(!item.IsVisible());
    return true;
}

void AssembliesColumnDataName::InsertColumn(MCtrlReport& report)
{
    AddTextColumn(report, ToolPageResources::kAssemblyNameHeader, 50, true);
    const int index = report.GetColumnDescriptorCount() - 1;
    report.AccessColumn(index)->SET_TYPE(kAssemblyTreeColumnType);
    // In a report tree the column draws the indentation and the expand buttons.
    if (auto* tree = dynamic_cast<CtrlReportTree*>(&report))
        report.AccessColumn(index)->SetDrawCellProvider(&tree->GetCellDrawer());
    report.SetColumnWidth(index, 105);
}

void AssembliesColumnDataName::SetCellValue(MCtrlReportCell& cell, IAssemblyTreeItem& item)
{
    cell.SetText(item.GetName().c_str());
}

bool AssembliesColumnDataName::OnDoubleClick(IAssemblyTreeItem& item) { return item.Rename(); }

void AssembliesColumnDataVolume::InsertColumn(MCtrlReport& report)
{
    AddTextColumn(report, ToolPageResources::kAssemblyVolumeHeader, 40, false);
}

void AssembliesColumnDataVolume::SetCellValue(MCtrlReportCell& cell, IAssemblyTreeItem& item)
{
    cell.SetText(Rounded(item.GetVolume()).c_str());
}

void AssembliesColumnDataSurface::InsertColumn(MCtrlReport& report)
{
    AddTextColumn(report, ToolPageResources::kAssemblySurfaceHeader, 40, false);
}

void AssembliesColumnDataSurface::SetCellValue(MCtrlReportCell& cell, IAssemblyTreeItem& item)
{
    cell.SetText(Rounded(item.GetSurfaceArea()).c_str());
}

void AssembliesColumnDataTrianglesNumber::InsertColumn(MCtrlReport& report)
{
    AddTextColumn(report, ToolPageResources::kAssemblyTrianglesHeader, 40, false);
}

void AssembliesColumnDataTrianglesNumber::SetCellValue(MCtrlReportCell& cell, IAssemblyTreeItem& item)
{
    cell.SetText(Number(item.GetTriangleCount()).c_str());
}

void AssembliesColumnDataShells::InsertColumn(MCtrlReport& report)
{
    AddTextColumn(report, ToolPageResources::kAssemblyShellsHeader, 30, false);
}

void AssembliesColumnDataShells::SetCellValue(MCtrlReportCell& cell, IAssemblyTreeItem& item)
{
    const int32_t shells = item.GetShellCount();
    cell.SetText(shells == -1 ? Text(ToolPageResources::kShellsUnavailable).GetString() : Number(shells).c_str());
}
