#include "guicontrols/lists/MCtrlReportData.h"

#include <algorithm>

void MCtrlReportCell::Clear()
{
    *this = MCtrlReportCell();
}

MCtrlReportCell* MCtrlReportRow::ADD_CELL(bool flag)
{
    MCtrlReportCell& cell = m_cells.emplace_back();
    cell.SetFlag(flag);
    return &cell;
}

MCtrlReportCell* MCtrlReportRow::ADD_CELL(const wchar_t* text, bool flag)
{
    MCtrlReportCell& cell = m_cells.emplace_back();
    cell.SetText(text);
    cell.SetFlag(flag);
    return &cell;
}

MCtrlReportCell* MCtrlReportRow::ADD_CELL(const wchar_t* text, int image)
{
    MCtrlReportCell& cell = m_cells.emplace_back();
    cell.SetText(text);
    cell.SetFlag(false);
    cell.SetImage(image);
    return &cell;
}

namespace {

template <class T>
int Order(T a, T b)
{
    return a < b ? -1 : (b < a ? 1 : 0);
}

wchar_t FoldAZ(wchar_t c)
{
    return c >= L'A' && c <= L'Z' ? wchar_t(c - L'A' + L'a') : c;
}

// The texts with A-Z folded, compared code unit by code unit without copying them.
int CompareFolded(const MString& a, const MString& b)
{
    const wchar_t* x = a.C_STR();
    const wchar_t* y = b.C_STR();
    const uint32_t n = std::min(a.LEN(), b.LEN());
    for (uint32_t i = 0; i < n; ++i) {
        const wchar_t cx = FoldAZ(x[i]), cy = FoldAZ(y[i]);
        if (cx != cy)
            return cx < cy ? -1 : 1;
    }
    return Order(a.LEN(), b.LEN());
}

} // namespace

int MCtrlReportCell::Compare(const MCtrlReportCell& other, unsigned long kind) const
{
    switch (kind) {
    case MCtrlReportColumn::CHECK:
        return Order(int(m_flag), int(other.m_flag));
    case MCtrlReportColumn::REAL:
        return Order(m_text.DOUBLE(), other.m_text.DOUBLE());
    case MCtrlReportColumn::IMAGE:
        return Order(m_image, other.m_image);
    case MCtrlReportColumn::INTEGER:
        return Order(m_text.LONG(), other.m_text.LONG());
    default: {
        // Folding A-Z changes no digit, sign or blank, so the numbers come from the texts
        // themselves.
        const int32_t x = m_text.INT(), y = other.m_text.INT();
        if (x != 0 && y != 0)
            return Order(x, y);
        return CompareFolded(m_text, other.m_text);
    }
    }
}

int MCtrlReportCell::CompareRowCells(const MCtrlReportRow* a, const MCtrlReportRow* b, int column, unsigned long kind)
{
    // A row without the cell sorts as an empty one.
    static const MCtrlReportCell empty;
    const MCtrlReportCell* x = a ? a->GET_CELL(unsigned(column)) : nullptr;
    const MCtrlReportCell* y = b ? b->GET_CELL(unsigned(column)) : nullptr;
    return (x ? *x : empty).Compare(y ? *y : empty, kind);
}

int ICtrlReportRowComparator::Compare(const MCtrlReportRow* a, const MCtrlReportRow* b, int column, unsigned long kind,
                                      MCtrlReport*)
{
    return MCtrlReportCell::CompareRowCells(a, b, column, kind);
}
