#pragma once
// A fixture turned into a part takes its measurements along: every measurement feature of
// the data set that lies on the fixture (and the point of a text hung on it) lies on the
// part from then on. A deleted fixture item's measurements lie on nothing.
namespace CorvanCore {
class DataSet;
class IDataItem;
class Part;
} // namespace CorvanCore

namespace Corvan {

void MoveMeasurementsToPart(CorvanCore::DataSet* set, CorvanCore::IDataItem* from, CorvanCore::Part* to);
// Fills (or empties) the fixture output's hook with it, and the fixture items' hook that
// forgets the items about to be deleted.
void InstallFixtureMeasurementMove(bool install);

} // namespace Corvan
