#pragma once
// The machine of a build platform, as the data set sees it: the data item that implements
// IMachine and its machine definition, and the build-envelope tests that read the
// definition's platform (origin, sizes, round or rectangular).
#include <cstdint>
#include <vector>

#include "model/scene/ItemInterfaces.h"

class MSAXMachine;

namespace CorvanCore {
class DataSet;
class Database;
class IDataItem;
} // namespace CorvanCore

namespace MachineLayer {

class IMachine {
public:
    virtual ~IMachine() = default;
    virtual const MSAXMachine& GetMachineDefinition() const = 0;
};

// The first machine item of the data set, in list order; null when none.
IMachine* GetMachine(const CorvanCore::DataSet* set);
IMachine* GetActiveMachine(const CorvanCore::Database* database);
bool HasMachine(const CorvanCore::DataSet* set);
bool ActiveDataSetHasMachine(const CorvanCore::Database* database);
// Appends every machine item in list order; returns how many.
uint32_t CollectMachines(std::vector<IMachine*>& out, const CorvanCore::DataSet* set);
// Removes the data set's machines (kept for undo), adds the given one (may be null) and
// announces the data set changed.
void SetMachine(CorvanCore::DataSet* set, IMachine* machine);

// pi r^2 for a round platform, else size x times size y.
double GetPlatformArea(const IMachine* machine);
double GetEnvelopeVolume(const IMachine* machine);
// Origin to origin + size per axis, in single precision, rounded half away from zero.
void GetEnvelopeBox(CorvanCore::IntegerBox& box, const IMachine* machine);
// Rectangular: each coordinate truncated toward zero within the box, bounds included.
// Round: z within the box, x and y within the radius of the origin. Else false.
bool IsPointInEnvelope(const double point[3], const IMachine* machine);
// z inside; then rectangular: x and y inside; round: all four corners within the rounded
// radius of the origin; any other kind: true.
bool IsBoxInEnvelope(const CorvanCore::IntegerBox& box, const IMachine* machine);
bool IsItemInEnvelope(CorvanCore::IBoundingBox* item, const IMachine* machine);
void GetPlatformOrigin(int32_t out[3], const IMachine* machine);

} // namespace MachineLayer
