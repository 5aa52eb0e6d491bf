#pragma once
// Anatomical axis letters (A/P anterior-posterior, L/R left-right, T/B top-bottom) as a
// signed permutation of the axes.
#include <string>

struct MMFloatTransform;

// Column j maps input letter j onto the row of `reference` (three letters, for example
// "RBP") that holds the same letter (+1) or its opposite (-1), the first such row in
// reference order. Any other character, or a missing one, leaves its column to the first
// row not yet taken (+1). Case does not matter.
void AxisLettersToMatrix(const std::wstring& letters, const std::wstring& reference, float matrix[3][3]);

// The transform whose rotation is the transposed matrix against "RBP" and whose translation
// is zero. Letters that name one axis twice give a singular rotation: the transform is
// then marked invalid.
void AxisLettersToTransform(const std::wstring& letters, MMFloatTransform& transform);
