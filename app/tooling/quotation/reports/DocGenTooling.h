#pragma once
// The report tag parser of a tooling quotation: it answers the quotation's "PE" tags, then
// the tags bound to cells of the linked workbook, the user's custom tuned tags and the
// report's own document tags, in that order; every other tag goes down the report's
// chain. The Word and Excel reports of the quotation module and the workbook link use it.
#include <string>

#include "reports/engine/bindings/ExcelIODoc.h"
#include "reports/tags/DocumentTags.h"

class MPricoraData;

namespace quotation {

class MDocGenTooling : public reports::MDocGen, public reports::IDocGenParser {
public:
    // Owns the chain behind it; `document` may be null.
    MDocGenTooling(reports::IDocGenPlainParser* next, ICorvanDoc* document, CorvanCore::DataSet* set);
    // Over a quotation of its own (one read from a file), not the document's.
    MDocGenTooling(reports::IDocGenPlainParser* next, MPricoraData& data, CorvanCore::DataSet* set);

    bool FindTag(const std::wstring& name, bool& picture) override;
    bool GetTagValue(const std::wstring& name, std::wstring& value, reports::MSViewParams& parameters) override;
    void DestroyChain() override { delete this; }

    // True with the tag's text; false with an empty text when no step knows the tag. A
    // given bindings list stands in for the quotation's own and is asked after the custom
    // tuned tags.
    bool ParseTag(std::wstring& text, const std::wstring& tag, const reports::MExcelTagAddressList* bindings);
    bool ResolveTag(std::wstring& text, const std::wstring& tag) { return ParseTag(text, tag, nullptr); }
    bool LookupTagValue(std::wstring& value, const std::wstring& tag,
                        const reports::MExcelTagAddressList* workbookValues) override
    {
        return ParseTag(value, tag, workbookValues);
    }

private:
    MPricoraData* Data() const;

    ICorvanDoc* m_document;
    MPricoraData* m_data = nullptr;
};

} // namespace quotation
