/*
 * Checks which parts are switched to standard storage ahead of a variant start, using real Part
 * objects with made-up storage states. Scene supplies hooks that answer state and selection from a
 * table and write each action to a log, so comparing one list of strings checks both the actions
 * and their order. A logged switch also sets the part's state to 0, so a second pass over the same
 * scene finds it already standard.
 */
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "kernel/mesh/core/MStlBase.h"
#include "model/scene/parts/Part.h"
#include "tooling/design/PartsIntoMemory.h"

namespace {

struct Scene {
    struct Entry {
        int state;
        bool selected;
    };
    explicit Scene(std::vector<Entry> entries)
    {
        for (const Entry& entry : entries) {
            parts.push_back(std::make_unique<CorvanCore::Part>(new MStlBase()));
            // Keyed by the part's address, which stays valid as the vector grows because the
            // unique_ptr owns the part on the heap.
            facts[parts.back().get()] = entry;
        }
    }
    // The lambdas capture this, so the scene must outlive the hooks and stay where it is while
    // they are in use.
    ToolingDesign::VariantStartHooks Hooks()
    {
        ToolingDesign::VariantStartHooks hooks;
        hooks.parts = [this] {
            std::vector<CorvanCore::Part*> list;
            for (auto& part : parts)
                list.push_back(part.get());
            return list;
        };
        hooks.storageState = [this](const CorvanCore::Part& part) { return facts.at(&part).state; };
        hooks.selected = [this](const CorvanCore::Part& part) { return facts.at(&part).selected; };
        hooks.removeStaleDiskFiles = [this] { log.push_back("remove stale"); };
        hooks.switchToStandard = [this](CorvanCore::Part& part) {
            log.push_back("switch " + std::to_string(Index(&part)));
            facts.at(&part).state = 0;
        };
        hooks.setDisplayModePair = [this](int pair, bool on, bool second, unsigned status) {
            log.push_back("pair " + std::to_string(pair) + (on ? " on" : " off") + (second ? " on " : " off ") +
                          std::to_string(status));
        };
        return hooks;
    }
    size_t Index(const CorvanCore::Part* part) const
    {
        // The log names parts by position because addresses differ between runs.
        for (size_t k = 0; k < parts.size(); ++k)
            if (parts[k].get() == part)
                return k;
        return parts.size();
    }
    std::vector<std::unique_ptr<CorvanCore::Part>> parts;
    std::map<const CorvanCore::Part*, Entry> facts;
    std::vector<std::string> log;
};

} // namespace

TEST(PartsIntoMemory, OnlySelectedPartsOutOfStandardStorageAreSwitched)
{
    struct Case {
        const char* name;
        std::vector<Scene::Entry> parts;
        std::vector<std::string> log;
    };
    // Expected in every case, even with no parts, and after any switches.
    const std::vector<std::string> pairs = {"pair 0 on off 35992", "pair 1 on off 35996"};
    auto with = [&pairs](std::vector<std::string> first) {
        first.insert(first.end(), pairs.begin(), pairs.end());
        return first;
    };
    // States 1 and 2 both count as out of standard storage. In the last case part 1 is selected
    // but has state 0, so only 0 and 2 are switched.
    const Case cases[] = {
        {"empty data set", {}, pairs},
        {"standard and unselected stay", {{0, true}, {2, false}, {1, false}}, pairs},
        {"selected compact and on disk", {{1, true}, {0, true}, {2, true}},
         with({"remove stale", "switch 0", "switch 2"})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Scene scene(c.parts);
        bool removed = false;
        ToolingDesign::PrepareVariantStart(scene.Hooks(), removed);
        EXPECT_EQ(scene.log, c.log);
    }
}

TEST(PartsIntoMemory, StaleDiskFilesGoOncePerRun)
{
    Scene scene({{2, true}});
    // Shared by both calls, which is how the second one knows the removal has been done.
    bool removed = false;
    ToolingDesign::BringPartsIntoMemory(scene.Hooks(), removed);
    // The first call left the state at 0; without this reset the second would have nothing to
    // switch.
    scene.facts.begin()->second.state = 2;
    ToolingDesign::BringPartsIntoMemory(scene.Hooks(), removed);
    EXPECT_EQ(scene.log, (std::vector<std::string>{"remove stale", "switch 0", "switch 0"}));
}
