#pragma once
// What an operation-kind code decides for the generic undo-file operations: the caption,
// whether runs of the kind merge into one undo step, whether it writes a recovery point,
// and which items with which aspects its undo files hold. The tables are data in
// OperationKinds.cpp.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "model/operations/undo/Operation.h"

class MStlBase;

namespace CorvanCore {

class Database;
class DataSet;
class IDataItem;
class Part;

bool IsMergeableKind(int32_t kind);
bool IsRecoveryPointKind(int32_t kind);
// The caption's text id, 0 for a kind without one.
uint32_t GetOperationKindCaptionId(int32_t kind);
// The caption text: the caption id's, else that of the kinds whose operations name
// themselves; any other kind gets text 35210 formatted with the kind.
void GetOperationKindCaption(int32_t kind, std::wstring& caption);
// Every kind the tables above know (merging, recovery points, captions, undo scopes), in
// ascending order: each is a step a person can take back, so each has a caption in words.
std::vector<int32_t> UndoableOperationKinds();

// Item kinds that other subsystems bring into the scene; each installs its test. Without
// one, no item is of that kind (and no part has a support).
struct KindScopeServices {
    std::function<bool(IDataItem*)> isCoordinateSystem;
    // The database's coordinate-system manager, made when absent; may give null.
    std::function<IDataItem*(Database&)> getOrCreateCoordinateSystemManager;
    // Measurement items and measurement features.
    std::function<bool(IDataItem*)> isMeasurement;
    std::function<bool(IDataItem*)> isImportedSlice;
    std::function<bool(Part*)> hasSupport;
    // The support display of a mesh after its supports came back from an undo file.
    std::function<void(MStlBase*)> refreshSupportRenderer;
};
KindScopeServices& GetKindScopeServices();

// The data sets in saving order: the main one first, then the database's list.
std::vector<DataSet*> AllDataSets(Database& db);

// The items and records an undo file of the kind holds, in the table's order; `own` is the
// operation's own scope (used by kind 6). Kinds outside the table give nothing.
void BuildKindUndoState(int32_t kind, Database& database, const UndoScope& own, UndoScope& scope, UndoStateInfo& infos);

// What the document hears after an undo file of the kind was read back: the support
// display refresh of some kinds, code 33 for kinds 154 and 155, then code 6 with the kind.
void AfterKindUndoFileRestored(int32_t kind, bool restored);

} // namespace CorvanCore
