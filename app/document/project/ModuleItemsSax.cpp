/*
 * Picks the object that reads or writes a given item, element or property of a project file.
 * Writing goes by the item's type, the first slot to return a writer winning; reading goes by
 * name, and the bool result is separate from the reader handed out, so a name can be recognised
 * with no reader for it. The slots and the machine definition functions are process-wide objects,
 * which modules fill before a file is handled. Registration adds the handler to the model's list
 * and supplies the default machine functions.
 */
#include "document/project/ModuleItemsSax.h"

#include <mutex>

#include "machines/MSAXMachine.h"
#include "model/scene/items/MachineLayer.h"
#include "model/scene/parts/Part.h"
#include "xmlpersist/MSAXReader.h"
#include "xmlpersist/MSAXWriter.h"

using namespace CorvanCore;

MachineDefinitionXml& GetMachineDefinitionXml()
{
    static MachineDefinitionXml xml;
    return xml;
}

// The static is built on the first call, so a module can fill its slots however early it runs.
// Callers get the one shared object, and changing it takes no lock.
ModuleItemSlots& GetModuleItemSlots()
{
    static ModuleItemSlots slots;
    return slots;
}

// ---- the machine --------------------------------------------------------------------------

CorvanSAXMachineRP::CorvanSAXMachineRP() : m_owned(new MachineLayer::MachineRP())
{
    SetObject(m_owned.get());
}

// m_owned stays empty here, so the machine being written is not deleted with this object.
CorvanSAXMachineRP::CorvanSAXMachineRP(MachineLayer::MachineRP* machine)
{
    SetObject(machine);
}

// Defined here, where the machine's header is included, because unique_ptr needs the complete type
// to delete the machine and the class header only forward-declares it.
CorvanSAXMachineRP::~CorvanSAXMachineRP() = default;

// Only ownership leaves; the pointer given to SetObject is not reset. Where SAXIDataItem finds no
// database to move the machine into, this is not called and m_owned deletes the machine.
MachineLayer::MachineRP* CorvanSAXMachineRP::ReleaseItem()
{
    return m_owned.release();
}

bool CorvanSAXMachineRP::HandleTag(const std::wstring& tag, MSAXReader& reader)
{
    MachineLayer::MachineRP* machine = GetObject();
    return machine && ReadMachineItemTag(*machine, tag, reader);
}

bool ReadMachineItemTag(MachineLayer::MachineBase& machine, const std::wstring& tag, MSAXReader& reader)
{
    // True lets the reader go on into the element; its children then arrive here one by one.
    if (tag == L"Machine")
        return true;
    // The parent check keeps this to the item's own flag; a "Visible" elsewhere falls through to
    // the definition's handler.
    if (tag == L"Visible" && reader.GetParentTag(1) == L"Machine") {
        std::wstring text;
        reader.ReadValue(text);
        bool visible = true;
        // An empty element means visible.
        if (!text.empty())
            reader.ReadValue(visible);
        machine.SetVisible(visible);
        return true;
    }
    const MachineDefinitionXml& xml = GetMachineDefinitionXml();
    return xml.handleTag && xml.handleTag(machine.GetMachineDefinition(), tag, reader);
}

// SAXIDataItem calls this first, so the machine is brought up to date before it moves into its
// data set.
void CorvanSAXMachineRP::InitAfterLoading()
{
    if (MachineLayer::MachineRP* machine = GetObject())
        machine->UpdateIfNeeded(false);
}

bool CorvanSAXMachineRP::Write(MSAXWriter& writer) const
{
    const MachineLayer::MachineRP* machine = GetObject();
    return machine && WriteMachineItemElement(*machine, writer);
}

bool WriteMachineItemElement(const MachineLayer::MachineBase& machine, MSAXWriter& writer)
{
    writer.WriteStartTag(L"Machine");
    const MachineDefinitionXml& xml = GetMachineDefinitionXml();
    // A failed definition still gets its end tag, so the element does not stay open, but "Visible"
    // is left out and the caller receives false.
    if (xml.write && !xml.write(machine.GetMachineDefinition(), writer)) {
        writer.WriteEndTag(L"Machine");
        return false;
    }
    writer.WriteValue(L"Visible", machine.IsVisible());
    writer.WriteEndTag(L"Machine");
    return true;
}

// ---- the text property --------------------------------------------------------------------

namespace CorvanCore {

bool SimplePersistPropertyValue<std::wstring>::HandleTag(const std::wstring& tag, MSAXReader& reader)
{
    if (tag != m_name)
        return false;
    reader.ReadValue(GetValue());
    return true;
}

bool SimplePersistPropertyValue<std::wstring>::Write(MSAXWriter& writer) const
{
    writer.WriteValue(m_name.c_str(), GetValue());
    return true;
}

} // namespace CorvanCore

// ---- the handler --------------------------------------------------------------------------

namespace {

// The owner's text property that reads and writes itself: the one there, else one holding
// the text a plain value of that name held (a module may set it so; its text must not be
// lost on saving), else a new empty one.
ISAXPersist* PersistTextProperty(PropertyCollection& owner, const std::wstring& name)
{
    // The casts give null for a missing property too, so that case ends in a new empty text. A
    // plain "ZUVProfileId" holding "A7" is replaced by a persistent one holding "A7"; the text is
    // copied before SetProperty puts the new value under the same name.
    IPropertyValue* existing = owner.GetProperty(name);
    if (auto* persist = dynamic_cast<ISAXPersist*>(existing))
        return persist;
    const auto* plain = dynamic_cast<const SimplePropertyValue<std::wstring>*>(existing);
    auto* value = new SimplePersistPropertyValue<std::wstring>(name, plain ? plain->GetValue() : std::wstring());
    owner.SetProperty(name, value);
    return value;
}

} // namespace

ISAXPersist* CorvanTemporarySaxHandler::GetItemWriter(IDataItem* item, std::wstring& element, std::wstring& category)
{
    element.clear();
    category.clear();
    if (!item)
        return nullptr;
    const ModuleItemSlots& slots = GetModuleItemSlots();
    // Slots write into this local, so a name set by one that then declines does not reach the
    // caller's element.
    std::wstring name;
    if (slots.measurementWriter)
        if (ISAXPersist* writer = slots.measurementWriter(item, name)) {
            element = name;
            category = L"Measurement";
            return writer;
        }
    if (slots.measurementFeatureWriter)
        if (ISAXPersist* writer = slots.measurementFeatureWriter(item, name)) {
            element = name;
            return writer;
        }
    // Tested before the table below, so an item of a class derived from MachineRP is written as
    // "Machine" and does not reach the kinds.
    if (auto* machine = dynamic_cast<MachineLayer::MachineRP*>(item)) {
        element = L"Machine";
        return new SAXIDataItem<CorvanSAXMachineRP>(machine);
    }
    const std::pair<const ModuleItemSlots::Kind*, const wchar_t*> kinds[] = {
        {&slots.kyvernMachine, L"MachineKyvern"},
        {&slots.volumeSupportBasePlate, L"VolumeSupportBasePlate"},
        {&slots.coordinateSystemManager, L"CoordinateSystemManager"},
        {&slots.coordinateSystem, L"CoordinateSystem"},
        {&slots.beam, L"Beam"},
        {&slots.fixture, L"Fixture"},
        {&slots.basePlate, L"BasePlate"},
    };
    for (const auto& [kind, kindElement] : kinds) {
        if (!kind->writer)
            continue;
        // The table fixes the element name, whatever the slot sets, so that it matches the names
        // GetItemReader looks for.
        std::wstring ignored;
        if (ISAXPersist* writer = kind->writer(item, ignored)) {
            element = kindElement;
            return writer;
        }
    }
    return nullptr;
}

bool CorvanTemporarySaxHandler::GetItemReader(const std::wstring& element, DataSet* set, ISAXPersist*& persist)
{
    persist = nullptr;
    const ModuleItemSlots& slots = GetModuleItemSlots();
    // The measurement readers see every element first, so a name they accept wins over the fixed
    // names below.
    if (slots.measurementReader)
        if ((persist = slots.measurementReader(element, set)))
            return true;
    if (slots.measurementFeatureReader)
        if ((persist = slots.measurementFeatureReader(element, set)))
            return true;
    // Reached only when both measurement readers declined: the name counts as recognised, with
    // persist left null.
    if (element == L"Measurement")
        return true;
    if (element == L"Machine") {
        persist = new SAXIDataItem<CorvanSAXMachineRP>(set);
        return true;
    }
    // The first three are recognised even without their module; the others only hand out
    // their reader.
    struct Row {
        const ModuleItemSlots::Kind* kind;
        const wchar_t* element;
        bool recognised;
    };
    const Row rows[] = {
        {&slots.kyvernMachine, L"MachineKyvern", true},
        {&slots.volumeSupportBasePlate, L"VolumeSupportBasePlate", true},
        {&slots.coordinateSystemManager, L"CoordinateSystemManager", false},
        {&slots.coordinateSystem, L"CoordinateSystem", false},
        {&slots.beam, L"Beam", false},
        {&slots.fixture, L"Fixture", false},
        {&slots.basePlate, L"BasePlate", false},
    };
    for (const Row& row : rows)
        if (element == row.element) {
            if (row.kind->reader)
                persist = row.kind->reader(set);
            // The result does not tell whether a reader was made. "Beam" with its slot filled
            // gives a reader and false; "MachineKyvern" with an empty slot gives null and true. A
            // caller has to look at persist as well.
            return row.recognised;
        }
    return false;
}

bool CorvanTemporarySaxHandler::GetPropertyReader(const std::wstring& name, PropertyCollection* owner,
                                                  ISAXPersist*& persist)
{
    persist = nullptr;
    const ModuleItemSlots& slots = GetModuleItemSlots();
    // A data set is answered completely in this branch, so a part's name such as "ZUVProfileId"
    // asked of a data set gives false. A null owner fails both casts and also gives false.
    if (auto* set = dynamic_cast<DataSet*>(owner)) {
        const std::pair<const std::function<ISAXPersist*(DataSet*)>*, const wchar_t*> rows[] = {
            {&slots.fixtureViewParameters, L"Holdrex.ViewParameters"},
            {&slots.fixtureData, L"Holdrex.FixtureData"},
            {&slots.supportViewParameters, L"SupportGeneration.ViewParameters"},
            {&slots.grid, L"Grid"},
        };
        for (const auto& [slot, rowName] : rows)
            if (name == rowName) {
                // With the slot empty the property is still recognised, only without a reader.
                if (*slot)
                    persist = (*slot)(set);
                return true;
            }
        // The print queue a platform is meant for, as the queue server named it.
        if (name == L"Zirov3I.QueueId") {
            persist = PersistTextProperty(*set, name);
            return true;
        }
        return false;
    }
    if (auto* part = dynamic_cast<Part*>(owner)) {
        if (name == L"Quenly.PartTags") {
            if (slots.partTags)
                persist = slots.partTags(part);
            return true;
        }
        if (name == L"ZUVProfileId") {
            persist = PersistTextProperty(*part, name);
            return true;
        }
    }
    return false;
}

CorvanTemporarySaxHandler& RegisterCorvanTemporarySaxHandler()
{
    static CorvanTemporarySaxHandler handler;
    static std::once_flag once;
    // Repeated or concurrent calls append the handler once. It is static, so the pointer in the
    // list stays valid after this function returns.
    std::call_once(once, [] {
        GetTemporarySaxHandlers().push_back(&handler);
        // Project files keep each platform's whole machine definition.
        MachineDefinitionXml& machines = GetMachineDefinitionXml();
        // Only empty functions are filled, so one installed before registration is kept.
        if (!machines.write)
            machines.write = [](const MSAXMachine& machine, MSAXWriter& writer) { return machine.Write(writer); };
        if (!machines.handleTag)
            machines.handleTag = [](MSAXMachine& machine, const std::wstring& tag, MSAXReader& reader) {
                return machine.HandleTag(tag, reader);
            };
    });
    return handler;
}
