#pragma once
// Workbooks to tab-separated text and back through Excel, for lists kept in their text
// form. A converter that failed once refuses further work and reports that failure.
#include <string>

#include "reports/engine/model/OfficeDocModel.h"

class CExcelToTextConverter : public reports::CExcelDocModel {
public:
    // The workbook's active sheet as text (Excel's text format); the workbook is opened
    // read-only and closed unsaved. False with the failure's text.
    bool ConvertExcelToText(std::wstring& error, const std::wstring& textFile, const std::wstring& excelFile);
    // The text file (tabs) as a workbook in Excel's normal format. Excel's text conversion
    // setting is 1 while the text is read and gets its earlier value back afterwards, also
    // when the text cannot be read. False with the failure's text.
    bool ConvertTextToExcel(std::wstring& error, const std::wstring& excelFile, const std::wstring& textFile);

private:
    bool Usable() const { return GetErrorCode() >= 0; }
    bool Fail(std::wstring& error);
};
