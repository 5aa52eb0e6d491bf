#pragma once
// The named parameter sets of Divazoz Odire machines: one INI file ("<name>.clp") per set in
// the machine-wide application data folder. Lengths are internal units.
#include <cstdint>
#include <string>
#include <vector>

class MFileName;

struct MCLPredefinedParameters {
    int32_t majorVersion;
    int32_t minorVersion;
    int32_t sliceThickness;
    int32_t supportSliceThickness;
    int32_t skinThickness;
    int32_t quadrantSizeY;
    int32_t quadrantOverlapY;
    int32_t quadrantSizeX;
    int32_t quadrantOverlapX;
    int32_t islandSizeY;
    int32_t islandShiftY;
    int32_t islandSizeX;
    int32_t islandShiftX;
    float islandAngle; // degrees, never converted between units
    int32_t beamCompensation;
    bool quadrantsEnabled;
    bool islandsEnabled;
    uint16_t platformSize; // 0: 250 x 250, 1: 400 x 400
    uint16_t skinMode;     // 0: unlimited, 1: none, 2: of the skin thickness
    int32_t insideContourCount;
    int32_t outsideContourCount;
    int32_t insideContourDistance;
    int32_t outsideContourDistance;
    int32_t gapFillMaximum;
    int32_t gapFillIterations;
    int32_t contourFilterOpen;
    int32_t contourFilterClosed;
    uint16_t smoothing; // 0: "Off", 1: "Normal", 2: "Heavy"

    bool operator==(const MCLPredefinedParameters&) const = default;
};

void ResetCLPredefinedParameters(MCLPredefinedParameters& parameters);

// The folder of every set, ending in a backslash; not created here.
std::wstring GetDivazozOdireParameterFolder();
// The set's file in the folder: reserved characters of the name become blanks, the name is
// cut to 256 characters and the path to 259.
MFileName DivazozOdireSetFile(const std::wstring& folder, const std::wstring& name);
// The names of the ".clp" files of the folder (extension compared with case), in the file
// system's order.
std::vector<std::wstring> ListDivazozOdireSets(const std::wstring& folder);

// Every key; true only when each was written. Skin mode 0 also sets the record's skin
// thickness to the unlimited value it writes.
bool WriteCLPredefinedParameters(MCLPredefinedParameters& parameters, const MFileName& file);
// Fills a reset record from the file; false when the file type, the version or a required
// key is missing or wrong (the keys present are still copied in).
bool ReadCLPredefinedParameters(MCLPredefinedParameters& parameters, const MFileName& file);
