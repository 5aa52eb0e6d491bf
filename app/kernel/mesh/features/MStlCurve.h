#pragma once
// Curves in the feature tree (one contour on the mesh, or a set of contours that is a
// border in its own right), and the tag box a mesh can carry.
#include <cstdint>
#include "kernel/mesh/tracking/MChangeTracker.h"
#include "kernel/mesh/tracking/MStlCallback.h"
#include "kernel/mesh/features/MStlFeature.h"
#include "kernel/mesh/features/MStlSurfaceBorder.h"

class MStlBase;

class MStlFeatureItemCurve : public MStlFeatureItem, public MStlSurfaceBorderContour {
public:
    explicit MStlFeatureItemCurve(MStlBase* mesh) : MStlFeatureItem(mesh), MStlSurfaceBorderContour(mesh) {}
    ~MStlFeatureItemCurve() override;

    const wchar_t* GetName() const override { return HasOwnName() ? MStlFeatureItem::GetName() : L"Curve"; }
    MStlSurfaceBorderContour& GetContour() { return *this; }
    MStlBase* GetMesh() const { return MStlFeatureItem::GetMesh(); }
};

class MStlFeatureItemCurveSet : public MStlFeatureItem, public MStlSurfaceBorder {
public:
    explicit MStlFeatureItemCurveSet(MStlBase* mesh);
    ~MStlFeatureItemCurveSet() override;

    const wchar_t* GetName() const override { return HasOwnName() ? MStlFeatureItem::GetName() : L"Curve Set"; }
    // Every contour of a curve set is a curve item: a new one, a copy of `source` when
    // given (taking the parent of the item that holds the source's border).
    MStlSurfaceBorderContour* AddContour(MStlSurfaceBorderContour* source = nullptr) override;
    // A new, empty curve item of this set.
    MStlFeatureItemCurve* AddCurve();
    int GetCurveCount() const { return int(MStlSurfaceBorder::GetCount()); }
    MStlBase* GetMesh() const { return MStlFeatureItem::GetMesh(); }
};

// The tag box of a mesh. Its cache slot follows the mesh's points, but a storage switch
// (events 12 to 14) that moves them keeps it valid when it was valid before.
class MStlBaseTagBox : public MStlCallback {
public:
    static constexpr int DATA_SIZE = 16;

    explicit MStlBaseTagBox(MStlBase* mesh);
    ~MStlBaseTagBox() override;
    void Notify(int event, void* data) override;

    MStlBase* GetOwnerMesh() const { return m_mesh; }
    MCacheSlot& GetCacheSlot() { return m_slot; }
    // Written and read by the box's users; zero at construction.
    double* GetData() { return m_data; }
    const double* GetData() const { return m_data; }
    // Rows of a 3 x 3 matrix, the identity at construction.
    double (&GetOrientation())[3][3] { return m_orientation; }
    bool GetRememberedValidity() const { return m_wasValid; }

private:
    MStlBase* m_mesh;
    MCacheSlot m_slot;
    double m_data[DATA_SIZE];
    double m_orientation[3][3];
    bool m_wasValid = false;
};
