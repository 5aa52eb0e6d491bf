#pragma once
// The Kyvern printer's machine item: its platform is drawn as the printer's tray, a thin box
// whose top is striped in two alternating colours after the definition's stripe widths. The
// item is written to projects as "MachineKyvern" with its definition and visibility; the
// program makes it for every definition of the Kyvern class once it is installed.
#include <memory>
#include <vector>

#include "model/scene/items/MachineLayer.h"
#include "xmlpersist/SAXPersist.h"

class MStlBase;

namespace Kyvern {

class MachineKyvern final : public MachineLayer::MachineBase {
public:
    MachineKyvern() = default;
    MachineKyvern(const MachineKyvern& other) = default;
    ~MachineKyvern() override = default;

    // A copy, brought up to date when it needs it.
    MachineLayer::IMachine* Clone() const override;
    // The definition's own mesh, the general plate of a round platform, else the striped tray;
    // a tray without stripes or too small for its 1 mm rim is a plain plate.
    void RebuildPlatform() override;
};

// Builds the tray of the definition into the mesh, the stripes coloured with the two colours
// (0x00BBGGRR) from the stripe at the largest Y; false, with nothing built, when the
// definition's tray has no stripes to draw or is too small for its rim.
bool BuildStripedTray(const MSAXMachine& definition, MStlBase& mesh, std::uint32_t firstColour, std::uint32_t secondColour);

// The item in a project: "Machine" with the definition and "Visible".
class CorvanSAXMachineKyvern : public MSAXPersistHelper<MachineKyvern> {
public:
    using Item = MachineKyvern;
    // Reading: a new item.
    CorvanSAXMachineKyvern();
    // Writing the item.
    explicit CorvanSAXMachineKyvern(MachineKyvern* machine);
    ~CorvanSAXMachineKyvern() override;

    bool HandleTag(const std::wstring& tag, MSAXReader& reader) override;
    void InitAfterLoading() override;
    bool Write(MSAXWriter& writer) const override;

    MachineKyvern* GetItem() const { return GetObject(); }
    MachineKyvern* ReleaseItem() { return m_owned.release(); }

private:
    std::unique_ptr<MachineKyvern> m_owned;
};

// Makes Kyvern definitions into this item and lets projects read and write it (false: the
// general items again).
void InstallKyvernMachineItem(bool install);

} // namespace Kyvern
