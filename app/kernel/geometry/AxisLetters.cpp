/*
 * Turns up to three direction letters into a signed axis matrix relative to a reference string,
 * and builds a transform with its inverse from that matrix. Rows stand for the reference letters
 * and columns for the given letters. Letters are matched first, then the columns left open are
 * filled from unused rows. The result need not be a permutation, so AxisLettersToTransform checks
 * this before it marks the transform valid.
 */
#include "kernel/geometry/transforms/AxisLetters.h"

#include <cwctype>
#include "kernel/geometry/transforms/MMFloatTransform.h"

namespace {
// The opposite letter (upper case), or 0 for a character that names no direction.
wchar_t Opposite(wchar_t upper)
{
    switch (upper) {
    case L'A':
        return L'P';
    case L'P':
        return L'A';
    case L'L':
        return L'R';
    case L'R':
        return L'L';
    case L'T':
        return L'B';
    case L'B':
        return L'T';
    default:
        return 0;
    }
}

wchar_t Upper(wchar_t c)
{
    return wchar_t(std::towupper(wint_t(c)));
}
} // namespace

void AxisLettersToMatrix(const std::wstring& letters, const std::wstring& reference, float matrix[3][3])
{
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            matrix[r][c] = 0.0f;
    bool used[3] = {false, false, false};
    bool specified[3] = {false, false, false};
    // With the reference RBP, the letters PLT give matrix[2][0] = 1 for P, matrix[0][1] = -1 for L
    // as the opposite of R, and matrix[1][2] = -1 for T as the opposite of B. Characters after the
    // third are ignored.
    for (int j = 0; j < 3 && size_t(j) < letters.size(); ++j) {
        const wchar_t letter = Upper(letters[size_t(j)]);
        const wchar_t opposite = Opposite(letter);
        // The column stays unspecified and is filled by the second pass.
        if (!opposite)
            continue;
        for (int d = 0; d < 3 && size_t(d) < reference.size(); ++d) {
            const wchar_t ref = Upper(reference[size_t(d)]);
            if (ref == letter || ref == opposite) {
                // A row already in use is not refused here: the letters LR against RBP put both
                // entries in row 0 and leave row 2 empty.
                used[d] = true;
                specified[j] = true;
                matrix[d][j] = ref == letter ? 1.0f : -1.0f;
                break;
            }
        }
    }
    // Each open column takes the first free row with a positive sign, so an empty string gives the
    // identity.
    for (int j = 0; j < 3; ++j) {
        if (specified[j])
            continue;
        for (int d = 0; d < 3; ++d)
            if (!used[d]) {
                used[d] = true;
                matrix[d][j] = 1.0f;
                break;
            }
    }
}

void AxisLettersToTransform(const std::wstring& letters, MMFloatTransform& transform)
{
    float m[3][3];
    AxisLettersToMatrix(letters, L"RBP", m);
    bool permutation = true;
    for (int r = 0; r < 3; ++r) {
        int rowEntries = 0, columnEntries = 0;
        for (int c = 0; c < 3; ++c) {
            rowEntries += m[r][c] != 0.0f;
            // The swapped indices count column r in the same pass that counts row r.
            columnEntries += m[c][r] != 0.0f;
        }
        permutation = permutation && rowEntries == 1 && columnEntries == 1;
    }
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 3; ++c) {
            // The linear part is the transpose of the letter matrix, so its rows belong to the
            // given letters.
            transform.linear[r][c] = m[c][r];
            // A signed permutation is inverted by its transpose.
            transform.inverseLinear[r][c] = m[r][c];
        }
        transform.translation[r] = 0.0f;
    }
    // With a repeated axis the matrices are filled all the same, but they are no inverse of each
    // other and the transform is marked invalid.
    transform.valid = permutation;
}
