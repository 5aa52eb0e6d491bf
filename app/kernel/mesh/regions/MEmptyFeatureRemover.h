#pragma once
// Clean-up after an exact boolean: surfaces left without triangles and features left without
// content go, then duplicate triangles and unused points.
#include <cstddef>
#include <vector>

class MStlBase;
class MStlFeature;
class MStlFeatureItem;

// The number of items a feature holds directly: surfaces, curve sets, sub-features, curves
// and graphs. 0 means empty.
size_t GetFeatureContentSize(MStlFeature& feature);

// The feature after `feature` in a pre-order walk of the tree under `root` (children first,
// then siblings, then the siblings of ancestors); null after the last one.
MStlFeature* NextFeatureTreeItem(MStlFeature* feature, MStlFeature* root);

class MEmptyFeatureRemover {
public:
    MEmptyFeatureRemover(MStlBase* mesh, std::vector<const MStlFeatureItem*> keep = {});

    // Alternates the surface pass and the feature pass until neither removes anything.
    void Run();
    // Removes every surface without triangles that is not kept; true when one went.
    bool RemoveEmptySurfaces();
    // Removes every empty feature that is neither built in nor kept; true when one went.
    bool RemoveEmptyFeatures();

private:
    bool IsKept(const MStlFeatureItem* item) const;

    MStlBase* m_mesh;
    std::vector<const MStlFeatureItem*> m_keep;
};

// After a boolean: opposite duplicate triangles both go, then empty surfaces and features,
// then unused points, with full updates.
void MStlCleanAfterBoolean(MStlBase* mesh);
