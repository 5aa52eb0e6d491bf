/*
 * Drives the dialog for IGES points in a real window and, apart from it, the export of such points
 * to files. The fixture switches to the English resources, opens a host window and a dialog with
 * three points, and undoes this in reverse after the test. The window tests act through the list
 * or the dialog's own methods and then compare the point data with what the list shows. The export
 * test needs no window: it writes into a temporary folder and counts the files.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "common/MUserUnit.h"
#include "platform/mfc/CString.h"
#include "platform/mfc/CWinApp.h"
#include "platform/win/modules/Module.h"
#include "platform/win/window/Prompter.h"
#include "tooling/design/igespoints/IgesPointsDialog.h"
#include "ui/mouse/tooling/FreePointModes.h"
#include "platform/tests/TempFolder.h"

namespace {

using IgesPoints::CDlgIgesPoints;

class PointsWindow : public ::testing::Test {
protected:
    PointsWindow()
    {
        // The resource handle is switched before the dialog is built, so that its resources come
        // from this library. If loading fails, the handle in use stays.
        english = LoadLibraryW(L"Corvan_English.dll");
        previous = AfxGetResourceHandle();
        if (english)
            AfxSetResourceHandle(english);
        hvn::win::Prompter::ClearLog();
        host.CreateEx(0, nullptr, L"host", WS_POPUP | WS_VISIBLE, CRect(0, 0, 900, 700), nullptr, 0);
        dialog = std::make_unique<CDlgIgesPoints>(&host);
        // Three different diameters tell the rows apart. The points go straight into the data, so
        // the list shows them only after Refill.
        for (double diameter : {3.0, 4.0, 5.0})
            dialog->GetData().AddPoint({0, 0, 0}, Mm(diameter));
        dialog->Refill();
    }
    ~PointsWindow() override
    {
        // The dialog goes before its host window, and the previous resource handle is restored
        // before the library is freed, so the handle never refers to an unloaded module.
        if (dialog->GetSafeHwnd())
            dialog->DestroyWindow();
        dialog.reset();
        host.DestroyWindow();
        hvn::win::Prompter::ClearScript();
        AfxSetResourceHandle(previous);
        if (english)
            FreeLibrary(english);
    }
    static int32_t Mm(double mm) { return MUserUnit::GetInstance().ConvertFromUIToStlUnits(mm); }
    std::vector<int32_t> Diameters() const
    {
        std::vector<int32_t> values;
        for (const IgesPoints::IgesPoint& point : dialog->GetData().points)
            values.push_back(point.diameter);
        return values;
    }
    // Stands in for typing into a cell: the text is set first, because ApplyCellEdit is told only
    // the row and column. The new value goes to the selected rows, not just to the given one.
    void Edit(int item, int column, const wchar_t* text)
    {
        dialog->GetList().SetCell(item, column, text);
        dialog->ApplyCellEdit(item, column);
    }

    HMODULE english = nullptr;
    HINSTANCE previous = nullptr;
    CWnd host;
    std::unique_ptr<CDlgIgesPoints> dialog;
};

TEST_F(PointsWindow, AnEditSetsEverySelectedRowAndANonNumberStoresZero)
{
    ASSERT_NE(dialog->GetSafeHwnd(), nullptr);
    ASSERT_EQ(dialog->GetList().GetItemCount(), 3);
    dialog->GetList().SelectAll();
    Edit(1, CDlgIgesPoints::Diameter, L"7.5");
    EXPECT_EQ(Diameters(), (std::vector<int32_t>{Mm(7.5), Mm(7.5), Mm(7.5)}));
    // The cell is written again from the stored value, so the typed 7.5 appears with three
    // decimals, here in a row that was not edited itself.
    EXPECT_EQ(std::wstring(dialog->GetList().GET_CELL(2, CDlgIgesPoints::Diameter)->GetText().C_STR()), L"7.500");

    dialog->GetList().SelectSingleItem(0);
    Edit(0, CDlgIgesPoints::Depth, L"deep");
    EXPECT_EQ(dialog->GetData().points.front().depth, 0);
    Edit(0, CDlgIgesPoints::X, L"-2.25");
    EXPECT_EQ(dialog->GetData().points.front().center[0], Mm(-2.25));
    EXPECT_EQ(dialog->GetData().points.back().center[0], 0) << "only the selected row";
}

TEST_F(PointsWindow, DeletingTakesTheSelectedRowsOnly)
{
    dialog->GetList().DeselectAll();
    dialog->DeleteSelected();
    EXPECT_EQ(dialog->GetList().GetItemCount(), 3) << "nothing selected: only refilled";
    dialog->GetList().SelectSingleItem(1);
    dialog->DeleteSelected();
    ASSERT_EQ(dialog->GetData().points.size(), 2u);
    EXPECT_EQ(dialog->GetData().points.back().label, 3);
    EXPECT_EQ(dialog->GetList().GetItemCount(), 2);
    // Labels are not derived from the number of points: with two left, counting would give 3
    // again, which the last point still bears.
    EXPECT_EQ(dialog->GetData().AddPoint({0, 0, 0}, 1).label, 4);
}

TEST_F(PointsWindow, PickingACircleWithoutASectionSaysSo)
{
    dialog->GetIndicateButton().SET_CURRENT_ITEM(CircleMethod::PickCircle);
    dialog->ToggleIndication();
    const auto log = hvn::win::Prompter::Log();
    ASSERT_FALSE(log.empty());
    CString expected;
    expected.LoadString(36436);
    // Guards the comparison below, which would prove nothing if the string could not be loaded.
    EXPECT_FALSE(expected.IsEmpty());
    EXPECT_EQ(log.back().text, std::wstring(static_cast<LPCWSTR>(expected)));
}

} // namespace

namespace {

TEST(PointsExport, TheFileTypeChoosesTheGroupingOrTheMacro)
{
    std::string patternText = testsupport::TempPattern("igesexport");
    // mkdtemp writes the final name into the buffer it is given, so it needs a string of its own
    // that can be changed.
    char* pattern = patternText.data();
    const std::string folder = mkdtemp(pattern);
    IgesPoints::IgesPointsData data;
    data.AddPoint({0, 0, 0}, 50000);
    data.AddPoint({0, 0, 0}, 60000);
    unsigned failure = 0;
    EXPECT_TRUE(IgesPoints::RunExport(data, {std::wstring(folder.begin(), folder.end()) + L"/a.igs", 2}, failure));
    EXPECT_TRUE(IgesPoints::RunExport(data, {std::wstring(folder.begin(), folder.end()) + L"/m.mac", 4}, failure));
    size_t files = 0, macros = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        ++files;
        macros += entry.path().extension() == ".mac";
    }
    // Two diameters at one common depth give 2 + 2 files for type 2, and type 4 adds the single
    // macro: 5 in all.
    EXPECT_EQ(files, 5u) << "two per diameter, two per diameter and depth, the macro";
    EXPECT_EQ(macros, 1u);
    // A folder that does not exist makes the export return false and put the number of the message
    // into failure.
    EXPECT_FALSE(IgesPoints::RunExport(data, {L"/nonexistent-folder/m.mac", 4}, failure));
    EXPECT_EQ(failure, 36433u);
    std::filesystem::remove_all(folder);
}

} // namespace
