#pragma once
// The boolean's threads: one team of helpers kept for the process, which the stages of a run
// share out their work with.
//
// A job is cut into parts that the calling thread and the helpers take one after another
// until none is left, so a job ends when its parts are done, not when every helper has turned
// up: a helper the system runs late (its core busy with another program) finds nothing left
// and costs nothing. Helpers sleep between jobs, so that once woken they run at once even
// beside busy programs, where a spinning team waits for a time slice at every meeting.
#include <cstddef>
#include <functional>

#include "kernel/geometry/Parallel.h"

// Operands of this many triangles together are worth a thread each: below it a team's
// start costs more than the walks.
constexpr size_t kMrtTrianglesForOperandThreads = 32768;

// body(part, slot) for every part < parts, on the calling thread and up to threads - 1
// helpers. `slot` names the thread within the job: 0 is the caller, helpers get 1 up to
// threads - 1, and no two threads hold one slot at the same time (so per-slot buffers and
// pools need no lock). The first failure is raised again on the calling thread once every
// part has ended; after a failure, parts not yet begun are skipped. A body may start a job
// of its own.
void MrtRunParts(size_t parts, int threads, const std::function<void(size_t part, int slot)>& body);

// The team as a runner for the mesh layer's loops (MrtRunParts with `threads`): work on the
// operands just before or after a run stays off OpenMP's threads, which would otherwise
// spin on the cores the team takes next.
PartsRunner MrtTeamRunner(int threads);

// body(i) for every operand i < n, each on a thread of its own (up to `threads`); the body
// may read or write only what belongs to its operand. The first failure is raised again on
// the calling thread once every body has ended.
void MrtForEachOperand(size_t n, int threads, const std::function<void(size_t)>& body);
