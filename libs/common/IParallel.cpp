/*
 * A plain bool without synchronisation, false until the setter runs, holds the mode.
 */
#include "common/IParallel.h"

namespace {
bool g_parallel = false;
}

void IParallel::SetGlobalParallelMode(bool parallel) { g_parallel = parallel; }
bool IParallel::GetGlobalParallelMode() { return g_parallel; }
