#pragma once
// Takes out the faces that repeat another's corners before the rest of a repair sees them:
// exact copies (the same corners in the same cyclic order) keep the first, and of a face
// and its turned-over copy (the corners in reversed order) the one that agrees with its
// neighbours stays. Such a pair bounds no volume, but a face that is the only one on its
// edges closes the surface: both go only when no other face uses any of their edges, or
// when the pair is the wall between two shells touching along it (every edge keeps an even
// count of two faces or more without them, and the pairs so joined reach a face that is in
// no pair).
// Corners are compared after the coincident points are merged.
#include <cstdint>

class MStlBase;

struct DuplicateFaceRemoval {
    uint32_t copies = 0;         // exact copies removed
    uint32_t turnedOver = 0;     // one face of a turned-over pair removed, the other kept
    uint32_t isolatedPairs = 0;  // pairs removed whole: loose, or a wall between touching shells
    uint32_t Removed() const { return copies + turnedOver + 2 * isolatedPairs; }
};

// Linear in the mesh: a hash over the sorted corner triples, then the edges of the pairs
// found, read from the point fans.
DuplicateFaceRemoval RemoveDuplicateFaces(MStlBase& mesh);
