#pragma once
// The document-level text tags of a report: tags that describe the whole project or its
// machine rather than one part, such as "MachinePlatZComp". The subsystems that know the
// texts register them at start-up; the header parser of a report run answers them, and
// passes every other tag to the next parser of its chain.
#include <functional>
#include <string>

#include "reports/engine/template/DocGenParser.h"

namespace reports {

// Fills `text` (on entry the tag name) with the tag's value; false leaves the tag as it is.
using HeaderTextFunction = std::function<bool(std::wstring& text)>;

// Names compare without regard to case; registering a name again replaces its function.
void RegisterHeaderTextTag(const std::wstring& name, HeaderTextFunction function);
void UnregisterHeaderTextTag(const std::wstring& name);

class MDocGenHeaderParser : public IDocGenParserImp<IDocGenPlainParser> {
public:
    explicit MDocGenHeaderParser(IDocGenPlainParser* next = nullptr) : IDocGenParserImp<IDocGenPlainParser>(next) {}

    bool FindTag(const std::wstring& name, bool& picture) override;
    bool GetTagValue(const std::wstring& name, std::wstring& value, MSViewParams& parameters) override;
};

} // namespace reports
