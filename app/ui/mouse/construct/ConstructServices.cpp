/*
 * Keeps one program-wide set of receiver slots, built on first use.
 */
#include "ui/mouse/construct/ConstructServices.h"

#include <utility>

namespace ConstructServices {

namespace {
Services& Slots()
{
    static Services services;
    return services;
}
} // namespace

// Replaces the whole set, so a slot left empty in the new one loses its earlier receiver.
void SetServices(Services services) { Slots() = std::move(services); }

const Services& GetServices() { return Slots(); }

} // namespace ConstructServices
