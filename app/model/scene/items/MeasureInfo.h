#pragma once
// What a measurement, a measurement feature or a picked triangle reports for display: the
// record the measurement pages turn into text and the listeners of measurement clicks read.
// A plain value record; lengths and coordinates in internal units, truncated toward zero.
#include <cstdint>
#include <string>

namespace CorvanCore {

class IPickable;

struct MeasureInfo {
    // 0 nothing, 1 distance, 2 radius, 3 angle, 4 bounding box, 6 point, 7 line, 8 arc, 9 picked
    // triangle, 10 plane, 11 cylinder, 12 sphere, 13 three points with a limit, 14 three points
    // with an inclination, 15 wall thickness, 16 text, 17 attachment, 18 drawing annotation.
    int32_t kind = 0;
    int32_t value = 0;
    int32_t deltaX = 0, deltaY = 0, deltaZ = 0;
    int32_t pointA[3] = {0, 0, 0};
    int32_t pointB[3] = {0, 0, 0};
    // The parts the two ends lie on; not owned.
    IPickable* partA = nullptr;
    IPickable* partB = nullptr;
    int32_t radius = 0;
    int32_t center[3] = {0, 0, 0};
    int32_t fitDeviation = 0;
    bool diameterFlag = false;
    float angle = 0.0f; // degrees
    int32_t vertex[3] = {0, 0, 0};
    // Both 0: no tolerance.
    float toleranceUpper = 0.0f, toleranceLower = 0.0f;
    int32_t point[3] = {0, 0, 0};
    int32_t first[3] = {0, 0, 0}, second[3] = {0, 0, 0}, third[3] = {0, 0, 0};
    float vector[3] = {0.0f, 0.0f, 0.0f};
    // The limit of a three-point check (internal units) and its sense: -1 at most, 0
    // exactly, 1 at least.
    float limitValue = 2.0f;
    int16_t limitSense = 0;
    std::wstring text;
};

} // namespace CorvanCore
