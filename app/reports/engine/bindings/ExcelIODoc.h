#pragma once
// The Excel document of a tooling quotation: it links a workbook the user prepared, finds its
// tagged cells ("##name##" workbook values, "%%name%%" quotation values), reads the workbook
// values back and writes the quotation values in. The workbook is stored relative to the
// quotation file.
#include <cstdint>
#include <functional>
#include <set>
#include <string>

#include "common/files/MFileName.h"
#include "reports/engine/bindings/ExcelTagBindings.h"
#include "reports/engine/model/OfficeDocModel.h"

namespace reports {

// The tag evaluation of the quotation: true when it knows the tag and has put its value in
// `value`; `workbookValues` is an extra source of values, or null.
class IDocGenParser {
public:
    virtual ~IDocGenParser() = default;
    virtual bool LookupTagValue(std::wstring& value, const std::wstring& tag,
                                const MExcelTagAddressList* workbookValues) = 0;
};

// An automation failure during a workbook operation, with the document's error fields.
struct MOleError {
    int32_t code = 0;
    std::wstring source;
    std::wstring description;
};

class MExcelIODoc : public CExcelDocModel {
public:
    // How the user is told: Excel missing, or tags of the workbook that the quotation has too.
    struct Notices {
        std::function<void()> notInstalled;
        std::function<void(const std::set<std::wstring>& clashingTags)> tagClash;
    };

    MExcelIODoc() = default;
    void SetNotices(Notices notices) { m_notices = std::move(notices); }

    bool LinkWorkbook(const MFileName& quotationFile, const std::wstring& workbookPath, IDocGenParser& parser);
    MExcelTagAddressList& ReadWorkbookValues(const MFileName& quotationFile);
    MExcelTagAddressList& EvaluateQuotationValues(IDocGenParser& parser);
    void WriteQuotationValues(const MExcelTagAddressList& values, const MFileName& quotationFile);
    std::wstring ReadCellText(const MFileName& quotationFile, const std::wstring& address, int32_t sheet);
    MFileName GetWorkbookPath(const MFileName& quotationFile) const;
    void SetWorkbookName(const MFileName& name);
    const MFileName& GetWorkbookName() const { return m_workbookName; }

    MExcelTagAddressList& WorkbookValues() { return m_workbookValues; }
    MExcelTagAddressList& QuotationValues() { return m_quotationValues; }

private:
    // False when Excel is not installed (the user has been told); MOleError for other failures.
    bool Start();
    [[noreturn]] void Throw() const;
    void Finish(bool close);

    MFileName m_workbookName;
    MExcelTagAddressList m_workbookValues;
    MExcelTagAddressList m_quotationValues;
    Notices m_notices;
};

} // namespace reports
