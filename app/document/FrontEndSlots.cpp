/*
 * Keeps one shared state behind free functions: the handler run after a new document, its one-shot
 * skip and two page flags.
 */
#include "document/FrontEndSlots.h"

#include <utility>

namespace DocumentFrontEnd {

namespace {

struct FrontEndSlotState {
    std::function<void()> newDocument;
    bool skipNext = false;
    bool preparePlatform = false;
    bool pickAndPlacePage = false;
};

FrontEndSlotState& FrontEndSlots()
{
    // Built on the first call, so static initialisers elsewhere can already use it.
    static FrontEndSlotState state;
    return state;
}

} // namespace

void SetNewDocumentHandler(std::function<void()> handler)
{
    FrontEndSlots().newDocument = std::move(handler);
    // A skip requested under the former handler must not swallow the first call of the new one.
    FrontEndSlots().skipNext = false;
}

void SkipNextNewDocumentHandler()
{
    FrontEndSlots().skipNext = true;
}

void RunNewDocumentHandler()
{
    FrontEndSlotState& state = FrontEndSlots();
    // The skip is used up even when no handler is set.
    if (state.skipNext) {
        state.skipNext = false;
        return;
    }
    // A copy: the handler may replace itself.
    if (std::function<void()> handler = state.newDocument)
        handler();
}

void SetPreparePlatformActive(bool active)
{
    FrontEndSlots().preparePlatform = active;
}

bool IsPreparePlatformActive()
{
    return FrontEndSlots().preparePlatform;
}

void SetPickAndPlacePageActive(bool active)
{
    FrontEndSlots().pickAndPlacePage = active;
}

bool IsPickAndPlacePageActive()
{
    return FrontEndSlots().pickAndPlacePage;
}

bool RestartsPickAndPlace(bool pickAndPlaceRunning)
{
    return FrontEndSlots().preparePlatform && FrontEndSlots().pickAndPlacePage && !pickAndPlaceRunning;
}

} // namespace DocumentFrontEnd
