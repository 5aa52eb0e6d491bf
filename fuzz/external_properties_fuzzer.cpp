// Property files that outside programs hand over through the API ("Properties" sets keyed by
// a GUID's text, holding "Property" elements of every registered type): any bytes read, then
// merged into the project; every set read saves into an undo record that loads back equal.
#include <cstdint>
#include <cstdlib>

#include "FuzzSupport.h"
#include "common/files/MFileMemory.h"
#include "model/projectmodel/ExternalProperties.h"
#include "slicing/layers/PositionMatrixProperty.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool registered = (RegisterPositionMatrixProperty(), HvnAM::RegisterExternalPropertyCreators(), true);
    (void)registered;
    if (!fuzz::WriteInput(data, size))
        return 0;
    HvnAM::ExternalPropertiesDatabase external;
    external.ReadFile(hvn::win::Utf8ToWide(fuzz::InputPath()));
    external.ApplyAll();
    for (const auto& [id, entry] : external.GetEntries().GetEntries()) {
        const auto* held = dynamic_cast<const PersistentProperty<HvnAM::ExternalProperties>*>(entry.get());
        if (!held)
            std::abort();
        const HvnAM::ExternalProperties& set = held->GetValue();
        MFileMemory out;
        if (!out.OPEN_WRITE(256, nullptr) || !set.SaveUndo(out))
            continue;
        out.FLUSH();
        MFileMemory in;
        if (!in.OPEN_READ(int32_t(out.SIZE()), out.GET_BUFFER()))
            continue;
        PersistentProperties back;
        if (!back.LoadUndo(in) || !(back == static_cast<const PersistentProperties&>(set)))
            std::abort();
    }
    return 0;
}
