#pragma once
// The document parser of a report: the first parser of every chain. It answers the tags of
// the whole report (file, counts, sizes, machine, estimates, costs, tolerances, time and
// date, user name, values the user types) and passes the others on to the loop parsers.
#include <cstdint>
#include <memory>
#include <string>

#include "reports/engine/template/DocGenParser.h"
#include "reports/tags/BuildEstimates.h"

class ICorvanDoc;

namespace CorvanCore {
class DataSet;
}

namespace reports {

enum : unsigned {
    kUntitledDocumentText = 34538,
    kNotApplicableText = 34539,
};

class MDocGen : public IDocGenParserImp<IDocGenPlainParser> {
public:
    // Owns the chain behind it; `document` may be null.
    MDocGen(IDocGenPlainParser* next, ICorvanDoc* document, CorvanCore::DataSet* set, int32_t outputMode);
    ~MDocGen() override;
    MDocGen(const MDocGen&) = delete;
    MDocGen& operator=(const MDocGen&) = delete;

    bool FindTag(const std::wstring& name, bool& picture) override;
    bool GetTagValue(const std::wstring& name, std::wstring& value, MSViewParams& parameters) override;
    // "view:" anywhere sets the pictures' part dimensions from where "dim" stands.
    bool ProcessElement(ITagElementIO& element) override;
    // The chain behind is the parser's own: destroying this parser destroys it.
    void DestroyChain() override { delete this; }

    CorvanCore::DataSet* GetDataSet() const { return m_set; }
    int32_t GetOutputMode() const { return m_outputMode; }
    bool GetShowPartDimensions() const { return m_showPartDimensions; }
    ConsumptionCache& GetConsumption() { return m_consumption; }

    // The path the document names; empty for an unsaved one.
    std::wstring DocumentPath() const;
    // Answers the tags of the second table; false for a name that is none of them.
    bool DocumentTagValue(const std::wstring& name, std::wstring& value);
    static bool IsDocumentTag(const std::wstring& name);

private:
    ConsumptionCache m_consumption;
    ICorvanDoc* m_document;
    CorvanCore::DataSet* m_set;
    int32_t m_outputMode;
    bool m_showPartDimensions = false;
    BuildTimeEstimatorHold m_estimator;
};

// The strftime form of the current local time; the format after the first colon of the
// value text replaces the mode's own.
std::wstring FormatCurrentTime(const std::wstring& valueText, const wchar_t* tag, int32_t outputMode);

// A unit suffix after a tag's name: none (the display unit), "mm", "inch"; false for any
// other rest.
enum class LengthUnit { Display, Millimetres, Inches };
bool ReadUnitSuffix(const std::wstring& rest, LengthUnit& unit);
// An internal length (10000 per millimetre) in the unit.
double FixedLengthIn(double fixed, LengthUnit unit);

} // namespace reports
