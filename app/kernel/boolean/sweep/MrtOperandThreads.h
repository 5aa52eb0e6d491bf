#pragma once
// Work on whole operands, one operand to a thread.
#include <cstddef>
#include <functional>

// Operands of this many triangles together are worth a thread each: below it a team's
// start costs more than the walks.
constexpr size_t kMrtTrianglesForOperandThreads = 32768;

// body(i) for every operand i < n, each on a thread of its own (up to `threads`); the body
// may read or write only what belongs to its operand. The first failure is raised again on
// the calling thread once every body has ended.
void MrtForEachOperand(size_t n, int threads, const std::function<void(size_t)>& body);
