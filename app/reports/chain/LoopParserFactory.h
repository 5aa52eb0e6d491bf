#pragma once
// The loop parsers of a report run: one chain of every loop parser behind the document
// parser, so that tags of any section are answered outside blocks too, and a fresh loop
// parser for each For Each block. The factory keeps no run; only the output mode of the
// last chain built stays for the blocks of that run.
#include <cstdint>
#include <string>

#include "reports/engine/template/DocGenParser.h"

namespace CorvanCore {
class DataSet;
}

namespace reports {

enum : int32_t { kLoopKindNone = 0, kLoopKindOrdrix = 2 };

// "STL" 1, "ORDRIX" 2, "MEASUREMENT" 3, "BASE_PLATE" 4, "FIXTURE" 5, "BEAM" 6, else 0; any case.
int32_t LoopKindOfSection(const std::wstring& section);

class IDocGenLoopParserFactory {
public:
    virtual ~IDocGenLoopParserFactory() = default;
    // The caller owns the result (destroyed alone); `next` stays the caller's.
    virtual IDocGenLoopParser* CreateLoopParser(int32_t kind, IDocGenPlainParser* next) = 0;
    virtual IDocGenLoopParser* CreateLoopParserByName(const std::wstring& section, IDocGenPlainParser* next) = 0;
};

class MDocGenLoopParserFactory : public IDocGenLoopParserFactory {
public:
    IDocGenLoopParser* CreateLoopParser(int32_t kind, IDocGenPlainParser* next) override;
    IDocGenLoopParser* CreateLoopParserByName(const std::wstring& section, IDocGenPlainParser* next) override
    {
        return CreateLoopParser(LoopKindOfSection(section), next);
    }
};

// The output mode every part loop parser the factory makes gets.
int32_t GetLoopOutputMode();

// Beams, fixtures, base plates, measurements, parts from first to last, each only when it was
// made (the part loop always is); the caller owns the whole chain.
IDocGenPlainParser* BuildLoopParserChain(int32_t outputMode);

// The active data set of the application's database; null without one.
CorvanCore::DataSet* ReportDataSet();

} // namespace reports
