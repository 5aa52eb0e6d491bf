#pragma once
// The report list whose columns fit their contents when the user double-clicks a column
// divider: the widest of the caption and the column's cell texts, plus a margin.
#include "guicontrols/lists/MCtrlReport.h"

class MCtrlReportEx : public MCtrlReport {
public:
    static constexpr int kMargin = 15;
    static constexpr int kMaxCaption = 64;

    // The column's width after fitting; -1 for a column the list does not have.
    int AutoSizeColumn(int column);

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
};
