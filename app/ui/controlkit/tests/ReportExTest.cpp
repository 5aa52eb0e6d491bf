// The report list's columns fitted to their contents on a divider double-click.
#include <gtest/gtest.h>

#include "KitTestSupport.h"
#include "platform/win/controls/CommCtrl.h"
#include "ui/controlkit/controls/MCtrlReportEx.h"

using namespace kittest;

TEST(ReportEx, ADividerDoubleClickFitsTheWidestOfCaptionAndCells)
{
    CWnd parent;
    ASSERT_TRUE(parent.CreateEx(0, L"STATIC", L"", WS_POPUP, CRect(0, 0, 500, 300), nullptr, 0));
    MCtrlReportEx report;
    ASSERT_TRUE(report.Create(WS_CHILD | WS_VISIBLE | LVS_REPORT, CRect(0, 0, 480, 280), &parent, 61));
    report.INIT(nullptr);
    report.ADD_COLUMN(L"Name", 40, false, LVCFMT_LEFT);
    report.ADD_COLUMN(L"Empty column", 20, false, LVCFMT_LEFT);
    MCtrlReportRow* row = report.ADD_ROW(nullptr, false);
    row->ADD_CELL(L"a rather long part name", false);
    report.ADD_ROW(nullptr, false)->ADD_CELL(L"x", false); // no cell in column 1 either

    ASSERT_GT(report.GetStringWidth(L"a rather long part name"), report.GetStringWidth(L"Empty column"));
    struct Case {
        int column;
        const wchar_t* widest;
    };
    for (const Case& c : {Case{0, L"a rather long part name"}, Case{1, L"Empty column"}}) {
        NMHEADERW notice{};
        notice.hdr.hwndFrom = ::GetWindow(report.m_hWnd, GW_CHILD);
        notice.hdr.code = UINT(HDN_DIVIDERDBLCLICKW);
        notice.iItem = c.column;
        report.SendMessage(WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&notice));
        EXPECT_EQ(report.GetColumnWidth(c.column), report.GetStringWidth(c.widest) + MCtrlReportEx::kMargin)
            << c.column;
    }
    EXPECT_EQ(report.AutoSizeColumn(5), -1);
    parent.DestroyWindow();
}
