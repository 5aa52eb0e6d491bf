#include "guicontrols/MCtrlReportData.h"

void MCtrlReportCell::Clear()
{
    m_image = -1;
    m_text = L"";
    m_arrowForced = false;
    m_flag = true;
    m_flagImageShown = true;
    m_arrowHidden = false;
    m_darkenOnSelection = true;
    m_background = 0xFF000000u;
    m_foreground = 0xFF000000u;
    m_editEnabled = true;
}

bool MCtrlReportCell::operator==(const MCtrlReportCell& other) const
{
    return m_image == other.m_image && m_text == other.m_text && m_arrowForced == other.m_arrowForced &&
           m_flag == other.m_flag && m_flagImageShown == other.m_flagImageShown &&
           m_arrowHidden == other.m_arrowHidden && m_darkenOnSelection == other.m_darkenOnSelection &&
           m_background == other.m_background && m_foreground == other.m_foreground &&
           m_editEnabled == other.m_editEnabled;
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
