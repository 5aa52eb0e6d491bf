#pragma once
// A closed pocket found inside a part, from which unused build material cannot escape. The
// detection adds one item per pocket to the part's data set; the results window lists,
// shows, hides, selects and zooms to them and takes them out again. They are results of one
// look at the model, not part of it: undo neither records nor restores them.
#include <cstdint>
#include <functional>
#include <string>

#include "model/scene/core/UndoPersist.h"
#include "model/scene/database/DataSet.h"
#include "model/scene/items/ItemInterfaces.h"

namespace CorvanCore {
class Part;
}

namespace TrappedVolumesDetection {

class TrappedVolumeItem : public CorvanCore::IDataItem,
                          public CorvanCore::IVisible,
                          public CorvanCore::ISelectable,
                          public CorvanCore::IBoundingBox {
public:
    // The part is kept by its undo reference, so an item outliving its part never reaches
    // a deleted one.
    explicit TrappedVolumeItem(const CorvanCore::Part* part);

    std::wstring GetDescription() const override { return L"Trapped volume"; }
    bool IsExcludedFromUndo() const override { return true; }

    // The owner's undo reference.
    CorvanCore::UndoReference GetOwner() const { return m_owner; }
    // The owner while the item's database still holds it (live or removed for undo); null
    // once it was deleted, or while the item lies in no data set of a database.
    CorvanCore::Part* GetPart() const;

    double volume = 0;          // cubic internal units
    int32_t attributes[2] = {0, 0};
    bool flag = false;
    CorvanCore::IntegerBox box; // in scene coordinates

protected:
    // The stored box, whatever the reference placement: a pocket has no mesh of its own.
    void _GetBoundingBox(CorvanCore::IntegerBox& out, bool, const MMTransformMatrix&) override { out = box; }

private:
    CorvanCore::UndoReference m_owner;
};

// Every trapped volume of the data set whose part the predicate accepts leaves the model;
// a part already deleted is given as null. True when one went.
bool RemoveItemsWhere(const std::function<bool(CorvanCore::Part*)>& predicate, CorvanCore::DataSet* set);
// Every trapped volume of the data set whose part is no longer one of its parts leaves the
// model; true when one went.
bool RemoveItemsOfMissingParts(CorvanCore::DataSet* set);

} // namespace TrappedVolumesDetection
