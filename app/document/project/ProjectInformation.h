#pragma once
// What is known of a project before it is read: the information scan that lists a file's
// parts, supports, machines, scenes and fixture data without building a model, the light
// probe of the batch import, the part selection record through which the user's choice
// reaches the readers, and the part index that numbers each mesh read from a project.
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "kernel/mesh/tracking/MStlDependency.h"
#include "xmlpersist/SAXCompatibility.h"
#include "xmlpersist/SAXPersist.h"

class MStlBase;

// A file that is not what its reader needs.
class BadFileException : public std::runtime_error {
public:
    explicit BadFileException(const std::string& what) : std::runtime_error(what) {}
};

// The scan's handler: follows only the elements that name parts, supports, machines, scenes
// and fixtures, and skips the content of everything else (no mesh is decoded).
class ProjectSAXHandler : public ISAXPersist {
public:
    struct Entry {
        std::wstring label;
        bool supported = false;
        uint32_t id = 0;
        int32_t partIndex = 0;
        int32_t supportIndex = -1;
    };

    bool HandleTag(const std::wstring& tag, MSAXReader& reader) override;
    bool Write(MSAXWriter&) const override { return true; }
    void SetID(unsigned int id) override;
    void Reset();

    std::vector<Entry> entries;
    bool expectId = false;
    int32_t partCounter = -1;
    int32_t supportCounter = -1;
    bool hasFixtures = false;
    MSAXCompatibilityInfo compatibility;
    int32_t sceneCount = 0;
    int32_t machineCount = 0;
    std::wstring projectFileType;
};

namespace Corvan {

class ProjectFileInformation {
public:
    ProjectFileInformation();
    // False when the persistence library refuses the file.
    bool Scan(const std::wstring& path);

    const ProjectSAXHandler& GetHandler() const { return *m_handler; }
    // Written by this program's current format: "Corvan" with a file version above 1.0.
    bool IsCurrentFormat() const;
    // Scenes beyond the platforms (an unsigned difference above 2).
    bool HasLegacyScenesOption() const;
    // Machines, unless a current part file.
    bool HasPlatformsOption() const;

private:
    std::unique_ptr<ProjectSAXHandler> m_handler;
};

// The number attached to each mesh read from a project, by which the document matches the
// parts read with the selection.
class PartIndex : public IStlDependency {
public:
    explicit PartIndex(MStlBase* mesh) : IStlDependency(mesh) {}
    int32_t value = -1;
};

// -1 when the mesh has none.
int32_t GetPartIndex(MStlBase* mesh);
// Gives the mesh a part index of the value (replacing one it had).
void AttachPartIndex(MStlBase* mesh, int32_t value);
void RemovePartIndex(MStlBase* mesh);

} // namespace Corvan

// The user's choice of what to take from a project; one per document.
struct PartSelection {
    int32_t partCounter = -1;
    int32_t objectCounter = -1;
    bool importFixtures = true;
    bool importScenes = true;
    bool importPlatforms = true;
    std::vector<int32_t> excludedParts;
    std::vector<int32_t> excludedObjects;

    void Reset();
    // A part without index (-1) takes the next number of the part counter.
    bool IsPartIncluded(int32_t partIndex);
    // Counts the object met and tells whether it is wanted.
    bool IsNextObjectIncluded();
};

// What the part selection dialog shows and the user ticks: one row per part of the scan, a
// part box and, for supported parts, a supports box, and the three option boxes. Ticking a
// supports box ticks its part, ticking a part ticks its supports, clearing a part clears
// them.
class PartSelectChoices {
public:
    struct Row {
        int32_t entry = 0; // position in the scan
        bool part = true;
        bool hasSupports = false;
        bool supports = false;
    };

    // Rows of the scan, ticked unless the platforms option is taken (platforms bring
    // their own parts); the options as the file offers them.
    void Fill(const Corvan::ProjectFileInformation& information, bool scanned);
    void SetPart(size_t row, bool checked);
    void SetSupports(size_t row, bool checked);
    // The choices into the record: reset, unticked parts into excludedParts (unless the
    // platforms, which bring all their parts, are taken), unticked supports into
    // excludedObjects, the three boxes into the flags.
    void ApplyTo(PartSelection& record, const Corvan::ProjectFileInformation& information) const;

    std::vector<Row> rows;
    bool fixtures = false;
    bool fixturesEnabled = false;
    bool legacyScenes = false;
    bool platforms = false;
};

struct ProbeResult {
    bool valid = false;
    std::vector<std::wstring> partNames;
    bool passwordProtected = false;
};

// The light probe of the batch import and the automation object.
ProbeResult ProbeFile(const std::wstring& path);
// A ".cvx" part container that needs a password (not one of the compressed containers
// "HVNCOM" and "HVNZIP"); BadFileException for anything that is no such container.
bool IsPasswordProtectedContainer(const std::wstring& path);
// The project extension of the language library (string 36780), ".corvan" without one.
std::wstring GetProjectExtension();
