// The part tags of a report: 20 tags per part resolved through the part loop and the document
// parser behind it, over 1k, 4k and 16k parts on the active platform, each answer written
// into a recording document layer as a report document would take it. Items per second is
// the per-part rate; each size's answers are checked before it is timed. No other program
// reads these tags, so there is nothing to measure beside.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "../app/model/scene/tests/SaxTestSupport.h"
#include "../app/model/scene/tests/SceneTestSupport.h"
#include "model/scene/core/Application.h"
#include "model/scene/database/DataSet.h"
#include "model/scene/database/Database.h"
#include "model/scene/parts/Part.h"
#include "reports/tags/DocumentTags.h"
#include "reports/tags/PartTags.h"

namespace {

using namespace reports;

const wchar_t* const kTags[] = {
    L"StlName",          L"StlFullName",        L"StlIndex",           L"StlVolume",        L"StlVolumeMM",
    L"StlVolumeInch",    L"StlSurfaceArea",     L"StlSurfaceAreaMM",   L"StlSurfaceAreaInch", L"StlNumOfShells",
    L"StlNumOfTriangles", L"StlNumOfPoints",    L"StlStorageMode",     L"StlGuid",          L"StlMinPosX",
    L"StlMinPosY",       L"StlMinPosZ",         L"StlDimX",            L"StlDimY",          L"StlDimZ",
};
constexpr size_t kTagCount = sizeof kTags / sizeof kTags[0];

// A report document's tag as the chain sees it: the answers are kept in order.
class RecordingTag : public ITagElementIO {
public:
    std::wstring GetTagText() override { return tag; }
    void GetPictureSize(int32_t& width, int32_t& height) override { width = height = 0; }
    void ReplaceWithText(const std::wstring& text) override { answers.push_back(text); }
    void ReplaceWithPicture(const std::wstring& path) override { answers.push_back(path); }
    bool BeginLoop(const std::wstring&) override { return false; }
    bool BeginCondition(const std::wstring&) override { return false; }

    std::wstring tag;
    std::vector<std::wstring> answers;
};

// The parts of the platform: cubes of 10 mm in a row, named by their number.
struct Platform {
    Platform()
    {
        CorvanCore::Database& db = *app.GetDatabase();
        set = db.GetActiveDataSet();
        constexpr int32_t kMm = 10000;
        for (int i = 0; i < 16000; ++i) {
            auto* part = new CorvanCore::Part(scenetest::Cube(10 * kMm, (i % 100) * 20 * kMm, (i / 100) * 20 * kMm, 0));
            part->SetName(L"p" + std::to_wstring(i));
            db.MoveItemToDataSet(set, part, false);
            parts.push_back(part);
        }
    }

    saxtest::MapPreferences prefs;
    CorvanCore::Application app;
    CorvanCore::DataSet* set = nullptr;
    std::vector<CorvanCore::Part*> parts;
};

Platform& ThePlatform()
{
    static Platform platform;
    return platform;
}

// Every tag of every part, the loop advancing after each part's tags; the number of answers.
size_t ResolveAll(int count, RecordingTag& element)
{
    Platform& platform = ThePlatform();
    std::vector<CorvanCore::Part*> parts(platform.parts.begin(), platform.parts.begin() + count);
    auto* document = new MDocGen(nullptr, nullptr, platform.set, 0);
    MDocGenStlLoopParser loop(document, std::move(parts), {}, platform.set, 0);
    element.answers.clear();
    element.answers.reserve(size_t(count) * kTagCount);
    for (; !loop.AtEnd(); loop.Advance())
        for (const wchar_t* tag : kTags) {
            element.tag = tag;
            if (!loop.ProcessElement(element))
                element.answers.push_back(L"<unresolved>");
        }
    return element.answers.size();
}

void PartTags(benchmark::State& state)
{
    const int count = int(state.range(0));
    RecordingTag element;
    if (ResolveAll(count, element) != size_t(count) * kTagCount) {
        state.SkipWithError("a part's tags were not all asked");
        return;
    }
    // The last part: its name, its triangles and its 10 mm width.
    const std::wstring* last = element.answers.data() + (count - 1) * kTagCount;
    if (last[0] != L"p" + std::to_wstring(count - 1) || last[10] != L"12" || last[17] != L"10.000") {
        state.SkipWithError("a tag gave a wrong answer");
        return;
    }
    for (const std::wstring& answer : element.answers)
        if (answer == L"<unresolved>") {
            state.SkipWithError("a tag was not resolved");
            return;
        }
    for (auto _ : state)
        benchmark::DoNotOptimize(ResolveAll(count, element));
    state.SetItemsProcessed(state.iterations() * count);
}

} // namespace

BENCHMARK(PartTags)->Arg(1000)->Arg(4000)->Arg(16000)->Unit(benchmark::kMillisecond);
