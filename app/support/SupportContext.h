#pragma once
// What the support generation keeps for the whole process: the live supports in
// construction order, the perforation display switch, the trimmer choice and the span
// pool. One context, made on first use and emptied in a fixed order by ShutdownSupports,
// so that nothing depends on the order in which static destructors run.
#include <vector>
#include "support/PlaneProfile.h"

class MSupport;

struct SupportGenerationContext {
    std::vector<MSupport*> allSupports;
    bool perforationsShown = true;
    // Which plane trimming pass the rebuild runs; read once from the preferences.
    bool newTrimmer = false;
    SpanPool spanPool;
};

SupportGenerationContext& GetSupportContext();

// At exit (and for tests): deletes every support still attached to a mesh, in the order
// they were attached, then releases the span pool.
void ShutdownSupports();
