#pragma once
// The fix profile: every setting of one repair run (which automatic steps run, which checks
// the analysis makes, and the tolerances of each step), persisted as an XML document whose
// root element is "FixProfile". Reading never resets: a field whose element is missing keeps
// the value it had, so the caller chooses the base values.
#include <cstdint>
#include <functional>
#include <string>

#include "xmlpersist/SAXPersist.h"

class MSAXReader;
class MSAXWriter;

// The tolerance block embedded in four sections. Lengths in internal units, angle in degrees.
class FixProfileTolerances : public ISAXPersist {
public:
    FixProfileTolerances() { FixProfileTolerances::SetDefaults(); }
    void SetDefaults() override;
    bool HandleTag(const std::wstring& tag, MSAXReader& reader) override;
    bool Write(MSAXWriter& writer) const override;
    // Start tag, the fields, end tag.
    bool WriteBlock(MSAXWriter& writer, const wchar_t* element) const;

    // Outside input: iterations beyond this would mean that many passes.
    static constexpr int32_t kMaxIterations = 31;

    int32_t distance = 0;
    int32_t delta = 0;
    float angle = 0.0f;
    int32_t iterations = 1;
};

class FixProfileRaycast : public ISAXPersist {
public:
    FixProfileRaycast() { FixProfileRaycast::SetDefaults(); }
    void SetDefaults() override;
    bool HandleTag(const std::wstring& tag, MSAXReader& reader) override;
    bool Write(MSAXWriter& writer) const override;

    static constexpr int32_t kMaxSamples = 100;

    int32_t samples = 1;
};

class FixProfileAutomatic : public ISAXPersist {
public:
    FixProfileAutomatic() { FixProfileAutomatic::SetDefaults(); }
    void SetDefaults() override;
    bool HandleTag(const std::wstring& tag, MSAXReader& reader) override;
    bool Write(MSAXWriter& writer) const override;

    bool normals = false;
    bool stitch = false;
    bool holes = false;
    bool unify = false;
    bool sharpTriangles = false;
    // Not persisted: noise-shell removal before hole filling and after the filter.
    bool removeNoiseShellsBeforeHoles = false;
    bool removeNoiseShellsAfterFilter = false;
};

class FixProfileAnalysis : public ISAXPersist {
public:
    FixProfileAnalysis() { FixProfileAnalysis::SetDefaults(); }
    void SetDefaults() override;
    bool HandleTag(const std::wstring& tag, MSAXReader& reader) override;
    bool Write(MSAXWriter& writer) const override;

    bool normals = false;
    bool badEdges = false;
    bool nearBadEdges = false;
    bool holes = false;
    bool shells = false;
    bool doubleSurfaces = false;
    bool intersectingTriangles = false;
};

class FixProfileNormals : public ISAXPersist {
public:
    FixProfileNormals() { FixProfileNormals::SetDefaults(); }
    void SetDefaults() override;
    bool HandleTag(const std::wstring& tag, MSAXReader& reader) override;
    bool Write(MSAXWriter& writer) const override;

    FixProfileTolerances tolerances;
    FixProfileRaycast raycast;
};

class FixProfileBadEdges : public ISAXPersist {
public:
    FixProfileBadEdges() { FixProfileBadEdges::SetDefaults(); }
    void SetDefaults() override;
    bool HandleTag(const std::wstring& tag, MSAXReader& reader) override;
    bool Write(MSAXWriter& writer) const override;

    bool selfEstimate = false;
    bool stitchMarked = false;
    FixProfileTolerances tolerances;
};

class FixProfileHoles : public ISAXPersist {
public:
    FixProfileHoles() { FixProfileHoles::SetDefaults(); }
    void SetDefaults() override;
    bool HandleTag(const std::wstring& tag, MSAXReader& reader) override;
    bool Write(MSAXWriter& writer) const override;

    // 0 planar, 1 ruled, 2 freeform; other values are kept (they fill nothing).
    int32_t holesType = 0;
    // Not persisted: options of the hole-filling step.
    bool fillRemainingBorders = false;
    bool onlyFlaggedBorders = false;
    bool conditional = false;
    bool markNewTriangles = false;
    bool tangent = false;
    bool treatAsOneHole = false;
    // Direction of the ruled fill.
    double distance[3] = {0, 0, 0};
    int32_t gridSize = 10000;
};

class FixProfileDoubleSurfaces : public ISAXPersist {
public:
    FixProfileDoubleSurfaces() { FixProfileDoubleSurfaces::SetDefaults(); }
    void SetDefaults() override;
    bool HandleTag(const std::wstring& tag, MSAXReader& reader) override;
    bool Write(MSAXWriter& writer) const override;

    bool faceToBack = true;
    bool faceToFace = true;
    uint32_t color = 0xFFFF;
    FixProfileTolerances tolerances;
};

class FixProfileSharpTriangles : public ISAXPersist {
public:
    FixProfileSharpTriangles() { FixProfileSharpTriangles::SetDefaults(); }
    void SetDefaults() override;
    bool HandleTag(const std::wstring& tag, MSAXReader& reader) override;
    bool Write(MSAXWriter& writer) const override;

    int32_t mode = 0;
    FixProfileTolerances tolerances;
};

class FixProfileTriangles : public ISAXPersist {
public:
    FixProfileTriangles() { FixProfileTriangles::SetDefaults(); }
    void SetDefaults() override;
    bool HandleTag(const std::wstring& tag, MSAXReader& reader) override;
    bool Write(MSAXWriter& writer) const override;

    bool conditionalUnify = true;
    uint32_t color = 0x7FFF;
};

class FixProfileShells : public ISAXPersist {
public:
    FixProfileShells() { FixProfileShells::SetDefaults(); }
    void SetDefaults() override;
    bool HandleTag(const std::wstring& tag, MSAXReader& reader) override;
    bool Write(MSAXWriter& writer) const override;

    bool noiseMark = false;
};

class MStlBaseOperatorFixerProfile : public ISAXPersist {
public:
    MStlBaseOperatorFixerProfile();
    MStlBaseOperatorFixerProfile(const MStlBaseOperatorFixerProfile&) = default;
    MStlBaseOperatorFixerProfile& operator=(const MStlBaseOperatorFixerProfile&) = default;

    // The name (resource string 554, empty without an installed wrapper), then every
    // section's defaults.
    void SetDefaults() override;
    bool HandleTag(const std::wstring& tag, MSAXReader& reader) override;
    // The sections in order, stopping at the first that fails; the name is not written.
    bool Write(MSAXWriter& writer) const override;

    FixProfileAutomatic automatic;
    FixProfileAnalysis analysis;
    FixProfileNormals normals;
    FixProfileBadEdges badEdges;
    FixProfileHoles holes;
    FixProfileDoubleSurfaces doubleSurfaces;
    FixProfileSharpTriangles sharpTriangles;
    FixProfileTriangles triangles;
    FixProfileShells shells;
    std::wstring name;
};

// The text id of the default profile name.
constexpr unsigned kFixProfileDefaultNameId = 554;

// A value copy of everything, the unpersisted flags and the name included.
void CopyFixProfile(const MStlBaseOperatorFixerProfile& source, MStlBaseOperatorFixerProfile& destination);

// SetDefaults, then the values the application starts with (and those of product code 72).
void ResetToApplicationDefaults(MStlBaseOperatorFixerProfile& profile);

// The product type code the application defaults depend on. The shell installs the
// provider; without one the code is 0.
using FixProfileProductCodeProvider = std::function<int()>;
void SetFixProfileProductCodeProvider(FixProfileProductCodeProvider provider);
int GetFixProfileProductCode();

// Writes the profile as a plain XML document with the root "FixProfile"; true only when the
// file was opened, written and closed.
bool SaveFixProfile(const wchar_t* path, const MStlBaseOperatorFixerProfile& profile);
// Reads a profile file into `profile` without resetting it first; throws the MSAXError
// family for a missing or malformed file.
void LoadFixProfile(const wchar_t* path, MStlBaseOperatorFixerProfile& profile);
