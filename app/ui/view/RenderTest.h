#pragma once
// The results of the view's render benchmark since the program started, one record per run,
// in the order of the runs. The render-test dialog shows, writes and clears them.
#include <cstdint>
#include <string>
#include <vector>

struct RenderTestResult {
    std::wstring renderer;
    int32_t triangles = 0;
    std::wstring meshState;
    bool flippedTriangles = false;
    bool smoothShading = false;
    bool renderCopy = false;
    float frameRate = 0;
    // Megabytes: the process's working set and its pagefile-backed memory, then the memory the
    // system has available, physical and committable.
    float workingSet = 0;
    float pagedMemory = 0;
    float availablePhysical = 0;
    float availableVirtual = 0;
};

std::vector<RenderTestResult>& RenderTestResults();
