#include "tooling/quotation/exchange/ExcelTextConverter.h"

#include "reports/engine/model/OfficeDispatchIds.h"

namespace {

constexpr int32_t kFormatText = -4158;
constexpr int32_t kFormatWorkbook = -4143;

} // namespace

bool CExcelToTextConverter::Fail(std::wstring& error)
{
    error = GetErrorText();
    return false;
}

bool CExcelToTextConverter::ConvertExcelToText(std::wstring& error, const std::wstring& textFile,
                                               const std::wstring& excelFile)
{
    if (!Usable() || !StartApplication())
        return Fail(error);
    const bool done = OpenDocument(excelFile, true, false) && SaveAsFormat(textFile, kFormatText);
    CloseDocument(false);
    return done || Fail(error);
}

bool CExcelToTextConverter::ConvertTextToExcel(std::wstring& error, const std::wstring& excelFile,
                                               const std::wstring& textFile)
{
    if (!Usable() || !StartApplication())
        return Fail(error);
    int32_t setting = 0;
    const bool settingRead = GetApplicationLong(reports::excelid::kAppTextConversionSetting, setting) &&
                             SetApplicationLong(reports::excelid::kAppTextConversionSetting, 1);
    const bool done = settingRead && OpenTabText(textFile) && SaveAsFormat(excelFile, kFormatWorkbook);
    // Put back even after a failed open: the setting is the user's Excel's, not ours.
    if (settingRead)
        SetApplicationLong(reports::excelid::kAppTextConversionSetting, setting);
    CloseDocument(false);
    return done || Fail(error);
}
