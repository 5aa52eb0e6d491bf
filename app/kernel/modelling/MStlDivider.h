#pragma once
// Divides the triangles of one mesh into groups by one of six criteria (smooth regions,
// colour, marking, surface, draft direction, shells) and applies one of seven actions to the
// groups (write them as STL files, make them surfaces, colour them, mark them for mould
// design, keep only the largest, colour the side walls by steepness, register them as
// triangle collections). The groups stay readable after the run: the tooling analysis, for
// one, divides by draft direction and reads the area of the side group.
//
// The triangles' scratch byte holds the group codes while the divider runs and keeps them
// afterwards: criteria 0 and 2 leave 1, criterion 5 leaves 2, criterion 4 the group code
// (0 side, 1 down, 2 up); criteria 1 and 3 leave it alone.
#include <cfloat>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>
#include "kernel/mesh/elements/MStlOperand.h"
#include "kernel/mesh/regions/MMTriangleCollection.h"

class MStlBase;
struct MStlTriangle;

// The collection a group of the divider becomes (action 7).
class MMTriangleGroupDivider : public MMTriangleCollection {
public:
    using MMTriangleCollection::MMTriangleCollection;
};

class MStlDivider : public MStlBaseOperator {
public:
    enum Criterion : int32_t {
        ByNormalAngle = 0,
        ByColour = 1,
        ByMarking = 2,
        BySurface = 3,
        ByDraftDirection = 4, // groups side (0), down (1), up (2)
        ByShell = 5           // any other value: no groups, only the action
    };
    enum Action : int32_t {
        NoAction = 0,
        WriteFiles = 1,
        MakeSurfaces = 2,
        ColourGroups = 3,
        MarkDraft = 4,
        KeepLargest = 5,
        MarkDraftWithColours = 6,
        RegisterCollections = 7
    };

    MStlDivider() = default;
    ~MStlDivider() override = default;

    // Forgets the last groups, divides by the criterion and applies the action. False only
    // when action 1 could not write every group (no output folder set, or a file that could
    // not be written); the groups are there either way.
    bool Run() override;

    // Group i: the mesh's own triangles in the order the criterion found them.
    const std::vector<std::vector<MStlTriangle*>>& GetGroups() const { return m_groups; }
    // Action 1: the files the last run wrote, and those it could not.
    const std::vector<std::wstring>& GetWrittenFiles() const { return m_written; }
    const std::vector<std::wstring>& GetFailedFiles() const { return m_failed; }

    // The caller's table of packed colours (0x00BBGGRR) for action 3 after criterion 4;
    // groups past `count` take the standard colours.
    void SetColourTable(const uint32_t* table, size_t count)
    {
        m_colourTable = table;
        m_colourCount = table ? count : 0;
    }

    MStlBase* mesh = nullptr; // not owned
    int32_t action = NoAction;
    int32_t criterion = ByNormalAngle;
    // Degrees: the neighbour angle of criterion 0, the draft angle of criterion 4 and action 6.
    float angle = 30.0f;
    // Degrees: how far side regions grow in the side reassignment (callers set it).
    float sideRegionAngle = FLT_MAX;
    // Criterion 4: side regions go to the up or down group by the rules of the reassignment.
    bool reassignSideRegions = false;
    // Criterion 4: where undecided side regions go: 1 down, 2 up, other values stay side.
    int16_t defaultSide = 0;
    // Action 5: 0 by triangle count, 1 by area, other values keep the first groups.
    int32_t keepMeasure = 0;
    // Action 5: how many groups stay.
    int32_t keepCount = 1;
    // Action 7: the collection manager of the mesh that receives the groups (not owned).
    MStlTriangleCollectionManagerBase* collectionHolder = nullptr;
    // Action 1: the folder the files go into (test000.stl, test001.stl, ...); existing files
    // of those names are replaced.
    std::wstring outputFolder;

private:
    void DivideByNormalAngle(const std::vector<MStlTriangle*>& all);
    void DivideByColour();
    void DivideByMarking();
    void DivideBySurface();
    void DivideByDraftDirection(const std::vector<MStlTriangle*>& all);
    void ReassignSideRegions(const std::vector<MStlTriangle*>& all);
    void DivideByShell(const std::vector<MStlTriangle*>& all);

    bool WriteGroupFiles();
    void MakeGroupSurfaces();
    void ColourGroupTriangles();
    void MarkDraftGroups();
    void KeepLargestGroups();
    void MarkDraftWithSteepness();
    void RegisterGroupCollections();

    std::vector<std::vector<MStlTriangle*>> m_groups;
    std::vector<std::wstring> m_written, m_failed;
    const uint32_t* m_colourTable = nullptr;
    size_t m_colourCount = 0;
};
