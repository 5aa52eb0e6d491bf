#pragma once
// The part loop of a report ("STL"): one pass per part of the part list, answering the part
// tags for the current part. The user properties that the automation object sets on parts
// live here for the process, and the part's storage mode is set through the same entry.
#include <cstdint>
#include <string>
#include <vector>

#include "reports/engine/template/DocGenParser.h"
#include "reports/tags/BuildEstimates.h"

namespace CorvanCore {
class DataSet;
class Part;
} // namespace CorvanCore

namespace reports {

enum : unsigned {
    // Takes the item index (%d) and the part's name (%s).
    kPartPromptCaption = 34540,
    kNotDefinedText = 34541,
    // The surface-quality texts (0, 1, other) and support-style texts (0 or other, 1, 2).
    kSurfaceQualityTexts = 34548,
    kSupportStyleTexts = 34545,
};

// The list the loop walks; a base of the parser so that it exists before the walk's positions.
struct PartLoopItems {
    std::vector<CorvanCore::Part*> parts;
    std::vector<int32_t> rows;
};

class MDocGenStlLoopParser
    : private PartLoopItems,
      public IDocGenLoopParserImp<std::vector<CorvanCore::Part*>::const_iterator, kLoopKindParts> {
public:
    MDocGenStlLoopParser(IDocGenPlainParser* next, std::vector<CorvanCore::Part*> parts, std::vector<int32_t> rows,
                         CorvanCore::DataSet* set, int32_t outputMode);

    bool FindTag(const std::wstring& name, bool& picture) override;
    bool GetTagValue(const std::wstring& name, std::wstring& value, MSViewParams& parameters) override;
    // "stlview:" at the start sets the pictures' part dimensions from where "dim" stands.
    bool ProcessElement(ITagElementIO& element) override;
    // The table key of a name; empty when the name is no part tag.
    std::wstring FindPartTag(const std::wstring& name) const;

    CorvanCore::Part* GetPart() const { return m_current == m_end ? nullptr : *m_current; }
    CorvanCore::DataSet* GetDataSet() const { return m_set; }
    int32_t GetOutputMode() const { return m_outputMode; }
    int32_t GetRowNumber() const;
    bool GetShowPartDimensions() const { return m_showPartDimensions; }
    const std::vector<CorvanCore::Part*>& GetParts() const { return parts; }

private:
    CorvanCore::DataSet* m_set;
    int32_t m_outputMode;
    bool m_showPartDimensions = false;
};

// A user property, or "StlStorageMode" with "standard", "compact" or "disk" (any case); false
// for another storage value or no part.
bool SetPartProperty(CorvanCore::Part* part, const std::wstring& name, const std::wstring& value);
// The part's user property; false when it has none of that name (names compare exactly).
bool GetPartProperty(const CorvanCore::Part* part, const std::wstring& name, std::wstring& value);
// Whether any part ever had a property of that name (exactly).
bool IsPartPropertyName(const std::wstring& name);
// Drops the part's user properties (the part went).
void ForgetPartProperties(const CorvanCore::Part* part);

} // namespace reports
