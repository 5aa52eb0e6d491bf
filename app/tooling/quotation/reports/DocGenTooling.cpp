/*
 * Turns a report tag into text by asking one source after another until one knows it. ParseTag
 * holds the order; FindTag and GetTagValue both run it without a bindings list and hand what is
 * left to the base parser. The quotation is fetched through Data() on each lookup, so a document
 * that gains or drops its quotation is followed by the same parser.
 */
#include "tooling/quotation/reports/DocGenTooling.h"

#include "document/CorvanDoc.h"
#include "document/tooling/ToolingFiles.h"
#include "tooling/quotation/NumberText.h"
#include "tooling/quotation/PricoraCalc.h"
#include "tooling/quotation/exchange/QuotationTagVocabulary.h"

namespace quotation {

namespace {

bool BoundValue(const reports::MExcelTagAddressList& bindings, const std::wstring& tag, std::wstring& text)
{
    // Only the tag of this key means anything; sheet 0 and the empty address are fillers, so the
    // lookup has to go by tag alone.
    const auto it = bindings.Find(reports::MExcelTagAddressBinding(tag, 0, std::wstring()));
    if (it == bindings.End())
        return false;
    text = it->GetValue();
    return true;
}

// The part block's names and the analysed projected surface, by prefix like the vocabulary.
bool DocumentTagText(const MPricoraData& data, const CPricoraCalc& calc, const std::wstring& tag, std::wstring& text)
{
    if (reports::tags::StartsWithNoCase(tag, L"PEProjectName")) {
        text = calc.part.projectName;
        return true;
    }
    if (reports::tags::StartsWithNoCase(tag, L"PEProductName")) {
        text = calc.part.productName;
        return true;
    }
    if (reports::tags::StartsWithNoCase(tag, L"PEProjectedSurface")) {
        text = FixedText(data.projectedSurface, 2);
        return true;
    }
    return false;
}

bool CustomTagText(const MPricoraData& data, const CPricoraCalc& calc, const std::wstring& tag, std::wstring& text)
{
    const MPQCustomTunedTag* custom = data.customTags.Find(tag);
    if (!custom)
        return false;
    const MPQCustomTunedTagTuningParameters& tuning = custom->TuningParameters;
    // The estimate is made with the tag's own two reproduction values and shown with one decimal,
    // so 12.34 reads "12.3".
    text = FixedText(calc.GetCustomTagEstimate(tuning, tuning.Reproduction1, tuning.Reproduction2), 1);
    return true;
}

} // namespace

MDocGenTooling::MDocGenTooling(reports::IDocGenPlainParser* next, ICorvanDoc* document, CorvanCore::DataSet* set)
    : reports::MDocGen(next, document, set, 0), m_document(document)
{
}

MDocGenTooling::MDocGenTooling(reports::IDocGenPlainParser* next, MPricoraData& data, CorvanCore::DataSet* set)
    : reports::MDocGen(next, nullptr, set, 0), m_document(nullptr), m_data(&data)
{
}

MPricoraData* MDocGenTooling::Data() const
{
    // A quotation given at construction wins; that constructor leaves m_document null.
    if (m_data)
        return m_data;
    return m_document && m_document->HasQuotationData() ? m_document->GetQuotationData() : nullptr;
}

bool MDocGenTooling::ParseTag(std::wstring& text, const std::wstring& tag,
                              const reports::MExcelTagAddressList* bindings)
{
    text.clear();
    if (MPricoraData* data = Data()) {
        const CPricoraCalc& calc = data->Calculation();
        if (DocumentTagText(*data, calc, tag, text) || QuotationTagText(calc, tag, text))
            return true;
        // A list passed in switches the stored bindings off, and an unlinked quotation ignores
        // them even when they are filled.
        if (!bindings && data->excelLinked && BoundValue(data->tagBindings, tag, text))
            return true;
        if (CustomTagText(*data, calc, tag, text))
            return true;
    }
    if (bindings && BoundValue(*bindings, tag, text))
        return true;
    // The report's own text tags (date, file name and the like) read the tag itself.
    bool picture = false;
    reports::MSViewParams parameters = reports::DefaultViewParams();
    text = tag;
    if (reports::MDocGen::FindTag(tag, picture) && !picture &&
        reports::MDocGen::GetTagValue(tag, text, parameters))
        return true;
    // The tag itself was put into text for the base parser, so it is cleared again; otherwise a
    // failed lookup would hand back the tag's name.
    text.clear();
    return false;
}

bool MDocGenTooling::FindTag(const std::wstring& name, bool& picture)
{
    // Finding a tag means resolving it, since a custom tag or a bound cell is known only from the
    // data; the text is then dropped.
    std::wstring scratch;
    if (ParseTag(scratch, name, nullptr)) {
        picture = false;
        return true;
    }
    return reports::MDocGen::FindTag(name, picture);
}

bool MDocGenTooling::GetTagValue(const std::wstring& name, std::wstring& value, reports::MSViewParams& parameters)
{
    if (ParseTag(value, name, nullptr))
        return true;
    value.clear();
    return reports::MDocGen::GetTagValue(name, value, parameters);
}

} // namespace quotation
