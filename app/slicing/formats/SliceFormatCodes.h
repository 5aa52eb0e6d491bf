#pragma once
// The slice format codes: the 16-bit numbers by which machine definitions, the slice-file
// factory and the imports name a slice-file kind. The values are stored in files and
// machine definitions; never renumber them.
#include <cstdint>

namespace SliceFormat {

constexpr int16_t Cli = 0;
constexpr int16_t CliHatch = 1;
constexpr int16_t CliPoly = 2;
constexpr int16_t Sli3d = 3;
constexpr int16_t Slc3d = 4;
constexpr int16_t Ssl = 5;
constexpr int16_t FandS = 6;
// Two further codes of long-command CLI files with one label, read and written like Cli.
constexpr int16_t Cli8 = 8;
constexpr int16_t Cli9 = 9;
constexpr int16_t BitmapExport = 12;
constexpr int16_t ScdbDp = 13;
constexpr int16_t SliVod = 14;
constexpr int16_t Dxf2d = 15;
constexpr int16_t Cls = 16;
// Teijin Seiki layer files: the variant (1.7 or 1.8) is kept beside the code.
constexpr int16_t TeijinSeiki = 17;
constexpr int16_t ZuduvNc = 22;
constexpr int16_t Zidu = 33;
constexpr int16_t Tuskor = 34;
constexpr int16_t CliShortCommands = 35;
constexpr int16_t CliThreeLabels = 36;
constexpr int16_t SliByRptools = 41;
// The ZUV layer-file import into a slice stack (ZUVFileReader), not a writable format.
constexpr int16_t ZuvImport = 42;
constexpr int16_t Pennox = 43;
constexpr int16_t Kbl = 44;
constexpr int16_t KblAlternative = 45;
constexpr int16_t ZuvSlm = 46;

} // namespace SliceFormat

// The slice viewer's file-type codes, another numbering than the one above, shared with its
// readers: the resource string that holds an upper-case extension and the code it gives.
// Rows are compared in this order; the first equal text wins.
struct SliceFileTypeRow {
    uint32_t extensionText;
    int code;
};
inline constexpr SliceFileTypeRow kSliceFileTypeRows[] = {
    {34417, 0},  {36739, 23}, {36740, 24}, {36741, 25}, {37607, 37}, {34419, 3},  {34420, 4},  {40693, 42},
    {34011, 16}, {36742, 26}, {36744, 28}, {36743, 27}, {37606, 38}, {34421, 6},  {34422, 5},  {33855, 1},
    {33858, 2},  {36753, 29}, {36752, 30}, {36755, 31}, {36754, 32}, {37608, 39}, {37609, 40}};
