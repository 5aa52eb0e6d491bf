#pragma once
// A picking mode whose picker offers only the items of one provider (parts and props,
// parts and machines...) over the owner view's data set.
#include <memory>

#include "model/scene/database/DataSetView.h"
#include "ui/mouse/ItemProviders.h"
#include "ui/mouse/TrianglePicker.h"
#include "ui/mouse/picking/MousePick.h"

class MMouseItemPick : public MMousePick {
public:
    using MMousePick::MMousePick;

protected:
    // The picker re-targeted to the view's data set with a provider of the type: the one it
    // holds serves while it is of that type and set, unless `fresh` asks for a new one.
    template <class Provider>
    MStlPickRPWrapper* PickerOver(bool fresh = false)
    {
        CorvanCore::DataSetView* view = GetOwnerView();
        CorvanCore::DataSet* set = view ? view->GetDataSet() : nullptr;
        if (!set)
            return ExistingPicker();
        if (MStlPickRPWrapper* picker = ExistingPicker()) {
            const bool keep = !fresh && picker->GetDataSet() == set && dynamic_cast<Provider*>(picker->GetProvider());
            picker->Retarget(set, keep ? picker->GetProvider() : new Provider(set));
            return picker;
        }
        AdoptPicker(std::make_unique<MStlPickRPWrapper>(set, new Provider(set)));
        return ExistingPicker();
    }
};
