/*
 * Builds the chain of loop parsers for a report. BuildLoopParserChain stores the output mode, then
 * asks the factory for a parser of each kind it lists and links each one it gets in front of the
 * earlier ones. The factory works on the active data set and answers null for a kind whose data or
 * service is absent, which leaves that kind out of the chain. LoopKindOfSection maps a section's
 * name to a kind, without regard to case.
 */
#include "reports/chain/LoopParserFactory.h"

#include <vector>

#include "measure/report/MeasurementReportLoop.h"
#include "model/operations/parts/PartCollection.h"
#include "model/scene/core/Application.h"
#include "model/scene/database/DataSet.h"
#include "model/scene/database/Database.h"
#include "model/scene/parts/Part.h"
#include "reports/ReportServices.h"
#include "reports/tags/PartTags.h"

namespace reports {

namespace {

int32_t& LoopOutputMode()
{
    // One value for the whole process: the reference lets BuildLoopParserChain write what
    // MakePartLoop and GetLoopOutputMode read.
    static int32_t mode = 0;
    return mode;
}

// The report tells of the parts a person sees: hidden parts are left out of the loop as
// they are of the summary's count, size and volume, and keep their row numbers.
IDocGenLoopParser* MakePartLoop(IDocGenPlainParser* next, CorvanCore::DataSet* set)
{
    std::vector<CorvanCore::Part*> parts;
    std::vector<int32_t> rows;
    if (const auto& listed = GetReportServices().partListRows) {
        const std::vector<CorvanCore::IDataItem*> items = listed(set);
        for (size_t row = 0; row < items.size(); ++row) {
            auto* part = dynamic_cast<CorvanCore::Part*>(items[row]);
            if (part && part->IsVisible()) {
                // Both vectors grow together, so parts[i] belongs to rows[i]. Visible A, hidden B
                // and visible C give parts {A, C} and rows {0, 2}.
                parts.push_back(part);
                rows.push_back(int32_t(row));
            }
        }
    } else if (set) {
        // Without the list service the rows count parts alone, in collection order. With no data
        // set either, both lists stay empty and a parser is still made.
        std::vector<CorvanCore::Part*> all;
        CorvanCore::CollectPartsOfDataSet(all, set);
        for (size_t row = 0; row < all.size(); ++row)
            if (all[row]->IsVisible()) {
                parts.push_back(all[row]);
                rows.push_back(int32_t(row));
            }
    }
    return new MDocGenStlLoopParser(next, std::move(parts), std::move(rows), set, LoopOutputMode());
}

} // namespace

int32_t LoopKindOfSection(const std::wstring& section)
{
    struct Section {
        const wchar_t* name;
        int32_t kind;
    };
    static const Section kSections[] = {{L"ORDRIX", kLoopKindOrdrix},       {L"BEAM", kLoopKindBeams},
                                        {L"FIXTURE", kLoopKindFixtures},    {L"BASE_PLATE", kLoopKindBasePlates},
                                        {L"MEASUREMENT", kLoopKindMeasurements}, {L"STL", kLoopKindParts}};
    for (const Section& known : kSections)
        if (tags::EqualNoCase(section, known.name))
            return known.kind;
    return kLoopKindNone;
}

CorvanCore::DataSet* ReportDataSet()
{
    CorvanCore::Application* application = CorvanCore::Application::Instance();
    CorvanCore::Database* database = application ? application->GetDatabase() : nullptr;
    return database ? database->GetActiveDataSet() : nullptr;
}

IDocGenLoopParser* MDocGenLoopParserFactory::CreateLoopParser(int32_t kind, IDocGenPlainParser* next)
{
    CorvanCore::DataSet* set = ReportDataSet();
    const ReportServices& services = GetReportServices();
    switch (kind) {
    case kLoopKindParts:
        return MakePartLoop(next, set);
    case kLoopKindMeasurements:
        // An unset service function does not block the loop; only one that answers false does.
        if (!set || (services.hasMeasurementManager && !services.hasMeasurementManager()))
            return nullptr;
        return Measure::MakeMeasurementLoop(L"MEASUREMENT", next, set);
    case kLoopKindBasePlates:
    case kLoopKindFixtures:
    case kLoopKindBeams:
        return services.fixtureLoop && set ? services.fixtureLoop(kind, next, set) : nullptr;
    default:
        return nullptr;
    }
}

int32_t GetLoopOutputMode() { return LoopOutputMode(); }

IDocGenPlainParser* BuildLoopParserChain(int32_t outputMode)
{
    // Must precede the loop below, since MakePartLoop hands the mode to the parser it creates.
    LoopOutputMode() = outputMode;
    MDocGenLoopParserFactory factory;
    IDocGenPlainParser* chain = nullptr;
    // The last parser made becomes the head: if only parts and beams yield one, the chain runs
    // beams, parts, null.
    for (int32_t kind : {kLoopKindParts, kLoopKindMeasurements, kLoopKindBasePlates, kLoopKindFixtures,
                         kLoopKindBeams})
        if (IDocGenLoopParser* parser = factory.CreateLoopParser(kind, chain))
            chain = parser;
    return chain;
}

} // namespace reports
