/*
 * Draws the Kyvern platform as a striped tray and connects the machine item to project reading,
 * writing and creation. A rebuild lets the base class make its plate first, then builds the
 * stripes over it from the definition's sizes and the preference colours. The persistence class
 * either owns a new item while reading or borrows an existing one for writing. Installation fills
 * the module slot and the item factory together, and uninstalling clears both.
 */
#include "machines/editions/tray/MachineKyvern.h"

#include <cmath>

#include "common/MColor.h"
#include "common/MInternalUnits.h"
#include "document/project/ModuleItemsSax.h"
#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/core/MStlPrimitiveCreator.h"
#include "kernel/mesh/features/MStlTriangleColors.h"
#include "machines/MSAXMachine.h"
#include "ui/machines/MachineFiles.h"
#include "ui/preferences/chapters/EditionChapters.h"

namespace Kyvern {

namespace {

constexpr int kFirstStripeColour = 0, kSecondStripeColour = 1;

// Rounds to a whole internal unit before converting: at 1000 units per mm, 1234.6 becomes 1235 and
// then 1.235.
double Millimetres(double units, double unitsPerMm)
{
    return std::round(units) / unitsPerMm;
}

// Looks the preference up on each call, so a rebuild picks up the current colour. The fallback
// serves when the edition preferences, their Kyvern part or the colour entry is null. The index is
// not checked here.
std::uint32_t StripeColour(int index, const MColor& fallback)
{
    CPreferencesRPCorvanLite* lite = CurrentEditionPreferences();
    CPreferencesRPKyvern* kyvern = lite ? lite->kyvern : nullptr;
    return ColorToColorref(kyvern && kyvern->colours[index] ? kyvern->colours[index]->GetValue() : fallback);
}

} // namespace

bool BuildStripedTray(const MSAXMachine& definition, MStlBase& mesh, std::uint32_t firstColour, std::uint32_t secondColour)
{
    const double units = StdBase::MInternalUnits::Get();
    const double sx = definition.GetPlatformSizeX(), sy = definition.GetPlatformSizeY();
    // The rim is 1 mm wide on each side: a smaller tray has no inside.
    if (!(sx > 2 * units) || !(sy > 2 * units))
        return false;
    // X and Y are the middle of the platform; Z lies half a millimetre below the origin. At 1000
    // units per mm, an origin of 0 gives -0.5, so a box 1 mm thick would have its top at 0.
    const double centre[3] = {Millimetres(double(definition.GetOriginX()) + sx / 2, units),
                              Millimetres(double(definition.GetOriginY()) + sy / 2, units),
                              Millimetres(double(definition.GetOriginZ()) - double(int32_t(units) / 2), units)};
    std::vector<MStlTriangle*> tops;
    if (!CreateStripedTrayPrimitive(&mesh, centre, Millimetres(sx, units), Millimetres(sy, units), 1.0,
                                    definition.GetPlatform().kyvern.paths.Widths, &tops))
        return false;
    // Consecutive pairs of entries share a colour: 0 and 1 take the first, 2 and 3 the second, 4
    // and 5 the first again. A null entry is skipped but still counts, which keeps later pairs in
    // step.
    for (std::size_t i = 0; i < tops.size(); ++i)
        if (tops[i])
            SetTriangleColor(mesh, tops[i], (i / 2) % 2 == 0 ? firstColour : secondColour);
    return true;
}

MachineLayer::IMachine* MachineKyvern::Clone() const
{
    auto* copy = new MachineKyvern(*this);
    copy->UpdateIfNeeded(false);
    return copy;
}

void MachineKyvern::RebuildPlatform()
{
    // The general plate first: the definition's own mesh, the round plate, or the plain box
    // that a tray without stripes keeps; it also tells the data set.
    MachineBase::RebuildPlatform();
    const MSAXMachine& definition = GetMachineDefinition();
    // In both cases the plate made by the base call is the final one.
    if (definition.GetPlatform().GetPlatformMesh() || definition.IsRoundPlatform() != 0)
        return;
    // A tray that cannot be built leaves the plate untouched.
    if (BuildStripedTray(definition, GetPlatformMesh(false), StripeColour(kFirstStripeColour, MColor(0.55f, 0.55f, 0.6f, 1.0f)),
                         StripeColour(kSecondStripeColour, MColor(0.75f, 0.75f, 0.8f, 1.0f))))
        DiscardRenderingData();
}

// `m_owned` deletes the item unless ReleaseItem hands it over; SetObject gets the plain pointer
// that the tag handling works on.
CorvanSAXMachineKyvern::CorvanSAXMachineKyvern() : m_owned(std::make_unique<MachineKyvern>())
{
    SetObject(m_owned.get());
}

// `m_owned` stays empty, so the item remains its owner's and must outlive this object.
CorvanSAXMachineKyvern::CorvanSAXMachineKyvern(MachineKyvern* machine)
{
    SetObject(machine);
}

CorvanSAXMachineKyvern::~CorvanSAXMachineKyvern() = default;

bool CorvanSAXMachineKyvern::HandleTag(const std::wstring& tag, MSAXReader& reader)
{
    MachineKyvern* machine = GetObject();
    return machine && ReadMachineItemTag(*machine, tag, reader);
}

// The update waits until loading is over, when the definition's tags have been read.
void CorvanSAXMachineKyvern::InitAfterLoading()
{
    if (MachineKyvern* machine = GetObject())
        machine->UpdateIfNeeded(false);
}

bool CorvanSAXMachineKyvern::Write(MSAXWriter& writer) const
{
    const MachineKyvern* machine = GetObject();
    return machine && WriteMachineItemElement(*machine, writer);
}

void InstallKyvernMachineItem(bool install)
{
    ModuleItemSlots::Kind& slot = GetModuleItemSlots().kyvernMachine;
    machines_ui::MachineItemFactories& factories = machines_ui::ItemFactories();
    if (!install) {
        slot = ModuleItemSlots::Kind();
        factories.kyvern = nullptr;
        return;
    }
    factories.kyvern = [] { return new MachineKyvern(); };
    // An item of another type yields null instead of a writer.
    slot.writer = [](CorvanCore::IDataItem* item, std::wstring&) -> ISAXPersist* {
        auto* machine = dynamic_cast<MachineKyvern*>(item);
        return machine ? new SAXIDataItem<CorvanSAXMachineKyvern>(machine) : nullptr;
    };
    slot.reader = [](CorvanCore::DataSet* set) -> ISAXPersist* { return new SAXIDataItem<CorvanSAXMachineKyvern>(set); };
}

} // namespace Kyvern
