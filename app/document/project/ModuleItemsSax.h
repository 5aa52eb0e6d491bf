#pragma once
// The program's handler of module items and properties in project files: the model asks it
// for a writer of an item it does not know, for a reader of an element among a data set's
// objects and for a reader of a named property. Machines and the "ZUVProfileId" text are
// handled here; the other modules (measurements, printer machines, volume-support base
// plates, coordinate systems, fixtures, grid and view settings, job-tool tags) fill their
// slots when they exist.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>

#include "model/scene/database/DataSet.h"
#include "model/scene/database/Database.h"
#include "model/scene/ModelSax.h"
#include "model/scene/core/PropertyCollection.h"
#include "xmlpersist/SAXPersist.h"

class MSAXMachine;
namespace MachineLayer {
class MachineBase;
class MachineRP;
}

// A module's SAX class T around a data item. Reading, T makes a new item, and after loading
// the item goes into the wrapper's data set; writing, T works on the given item. T gives
// GetItem() and ReleaseItem() (the new item, which the data set then owns).
template <class T>
class SAXIDataItem : public ISAXPersistHelper {
public:
    using Item = typename T::Item;

    // Reading into the data set.
    explicit SAXIDataItem(CorvanCore::DataSet* set) : m_set(set), m_persist() {}
    // Writing the item.
    explicit SAXIDataItem(Item* item) : m_persist(item) {}
    // Reading into the data set with T made from the arguments (an item made beforehand).
    template <class... Args>
    SAXIDataItem(CorvanCore::DataSet* set, std::in_place_t, Args&&... args)
        : m_set(set), m_persist(std::forward<Args>(args)...)
    {
    }

    bool HandleTag(const std::wstring& tag, MSAXReader& reader) override { return m_persist.HandleTag(tag, reader); }
    bool Write(MSAXWriter& writer) const override { return m_persist.Write(writer); }
    ISAXReference* GetReference() override { return m_persist.GetReference(); }
    void InitAfterLoading() override
    {
        m_persist.InitAfterLoading();
        OnItemLoaded();
        CorvanCore::Database* database = m_set ? m_set->GetDatabase() : nullptr;
        if (database && m_persist.GetItem())
            database->MoveItemToDataSet(m_set, m_persist.ReleaseItem(), false);
    }
    // Runs before the item moves into its data set.
    virtual void OnItemLoaded() {}

    T& GetPersist() { return m_persist; }
    CorvanCore::DataSet* GetDataSet() const { return m_set; }

private:
    CorvanCore::DataSet* m_set = nullptr;
    T m_persist;
};

// How a machine definition reads and writes its elements inside "Machine": the project
// files install the definition's own reading and writing; unset, nothing is written and the
// definition's elements are skipped.
struct MachineDefinitionXml {
    std::function<bool(const MSAXMachine&, MSAXWriter&)> write;
    std::function<bool(MSAXMachine&, const std::wstring&, MSAXReader&)> handleTag;
};
MachineDefinitionXml& GetMachineDefinitionXml();

// What every machine item's element holds: "Machine" with the definition, then "Visible".
// The reading side takes one tag inside it.
bool WriteMachineItemElement(const MachineLayer::MachineBase& machine, MSAXWriter& writer);
bool ReadMachineItemTag(MachineLayer::MachineBase& machine, const std::wstring& tag, MSAXReader& reader);

// The machine item in a project file: "Machine" with the definition and "Visible".
class CorvanSAXMachineRP : public MSAXPersistHelper<MachineLayer::MachineRP> {
public:
    using Item = MachineLayer::MachineRP;

    // Reading: a new machine.
    CorvanSAXMachineRP();
    // Writing the machine.
    explicit CorvanSAXMachineRP(MachineLayer::MachineRP* machine);
    ~CorvanSAXMachineRP() override;

    bool HandleTag(const std::wstring& tag, MSAXReader& reader) override;
    // The machine's after-load step.
    void InitAfterLoading() override;
    bool Write(MSAXWriter& writer) const override;

    MachineLayer::MachineRP* GetItem() const { return GetObject(); }
    // The new machine goes to the caller.
    MachineLayer::MachineRP* ReleaseItem();

private:
    std::unique_ptr<MachineLayer::MachineRP> m_owned;
};

// A named text property that reads and writes its own element.
namespace CorvanCore {

template <class T>
class SimplePersistPropertyValue;

template <>
class SimplePersistPropertyValue<std::wstring> : public SimplePropertyValue<std::wstring>,
                                                 public ISimplePersistPropertyValue,
                                                 public ISAXPersist {
public:
    SimplePersistPropertyValue(std::wstring name, std::wstring value)
        : SimplePropertyValue<std::wstring>(std::move(value)), m_name(std::move(name))
    {
    }
    IPropertyValue* Clone() const override { return new SimplePersistPropertyValue(m_name, GetValue()); }
    // Only the element of the property's name; its text becomes the value.
    bool HandleTag(const std::wstring& tag, MSAXReader& reader) override;
    bool Write(MSAXWriter& writer) const override;
    const std::wstring& GetName() const { return m_name; }

private:
    std::wstring m_name;
};

} // namespace CorvanCore

// The slots of the modules that own further item kinds and properties. A writer slot answers
// null for an item that is not of its kind; it may set the element name (measurements name
// their own). Reader slots make the reader for the data set (or null).
struct ModuleItemSlots {
    struct Kind {
        std::function<ISAXPersist*(CorvanCore::IDataItem*, std::wstring& element)> writer;
        std::function<ISAXPersist*(CorvanCore::DataSet*)> reader;
    };
    // Measurements: the writer names the element after the measurement's type; the reader
    // factories look at any element.
    std::function<ISAXPersist*(CorvanCore::IDataItem*, std::wstring& element)> measurementWriter;
    std::function<ISAXPersist*(CorvanCore::IDataItem*, std::wstring& element)> measurementFeatureWriter;
    std::function<ISAXPersist*(const std::wstring& element, CorvanCore::DataSet*)> measurementReader;
    std::function<ISAXPersist*(const std::wstring& element, CorvanCore::DataSet*)> measurementFeatureReader;

    Kind kyvernMachine;           // "MachineKyvern"
    Kind volumeSupportBasePlate;  // "VolumeSupportBasePlate"
    Kind coordinateSystemManager; // "CoordinateSystemManager"
    Kind coordinateSystem;        // "CoordinateSystem"
    Kind beam;                    // "Beam": the reader moves the new beam into the data set itself
    Kind fixture;                 // "Fixture", likewise
    Kind basePlate;               // "BasePlate", likewise

    // Data-set properties.
    std::function<ISAXPersist*(CorvanCore::DataSet*)> fixtureViewParameters; // "Holdrex.ViewParameters"
    std::function<ISAXPersist*(CorvanCore::DataSet*)> fixtureData;           // "Holdrex.FixtureData"
    std::function<ISAXPersist*(CorvanCore::DataSet*)> supportViewParameters; // "SupportGeneration.ViewParameters"
    std::function<ISAXPersist*(CorvanCore::DataSet*)> grid;                  // "Grid"; null when the set has none
    // Part properties.
    std::function<ISAXPersist*(CorvanCore::Part*)> partTags; // "Quenly.PartTags"
};
ModuleItemSlots& GetModuleItemSlots();

class CorvanTemporarySaxHandler : public CorvanCore::ITemporarySaxHandler {
public:
    ISAXPersist* GetItemWriter(CorvanCore::IDataItem* item, std::wstring& element, std::wstring& category) override;
    bool GetPropertyReader(const std::wstring& name, CorvanCore::PropertyCollection* owner,
                           ISAXPersist*& persist) override;
    bool GetItemReader(const std::wstring& element, CorvanCore::DataSet* set, ISAXPersist*& persist) override;
};

// The process's one handler, appended to the model's list on the first call only.
CorvanTemporarySaxHandler& RegisterCorvanTemporarySaxHandler();
