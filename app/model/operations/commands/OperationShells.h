#pragma once
// The undoable shells of the part tools whose geometry work lives with the tools: hole
// filling, extrusion, offset, smoothing, split by colour and applying props. Each checks
// its parameters, the contract and the user's consent before anything is recorded; the
// main steps are the tools' own, installed through OperationShellServices.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "kernel/geometry/MMPoint.h"
#include "model/operations/undo/OperationTemplates.h"
#include "model/scene/database/DataSet.h"
#include "model/scene/items/ItemInterfaces.h"

#include "kernel/mesh/core/MStlBase.h"
class MStlSurfaceBorderContour;

namespace CorvanCore {
class Part;
}

// The hole settings of the current fix profile.
struct HoleFillSettings {
    enum FillType : int32_t { Planar = 0, Ruled = 1, FreeForm = 2 };
    int32_t fillType = Planar;
    int32_t gridSize = 0; // internal units, free-form filling only
};

struct OperationFillHoleParameters {
    CorvanCore::Part* part = nullptr;              // not owned
    MStlSurfaceBorderContour* border = nullptr;    // not owned
};

struct OperationExtrudeParameters {
    int32_t dialogChoice1 = 0;
    float offset = 0;
    int32_t dialogChoice2 = 2;
    float direction[3] = {0, 0, 0};
    std::wstring logText;
};

struct OperationOffsetPartParameters {
    int32_t createThickness = 0;
    int32_t offsetX = 0;
    int32_t directionOutside = 0;
    int32_t local = 0;
    int32_t connection = 0;
    int32_t offsetY = 0;
    int32_t offsetZ = 0;
    int32_t uniform = 1;
    std::wstring logText;
};

struct OperationSmoothParameters {
    bool local = false;
    int32_t mode = 3;
    float reserved = 0;
    float strength = 0.5f;
    bool avoidInvertedTriangles = false;
    bool skipBadEdges = false;
    // The points of edges sharper than the angle (degrees) stay.
    bool keepSharpEdges = false;
    float featureAngle = 30;
    bool curvatureSmoothing = false;
    std::wstring logText;
};

struct OperationApplyPropsParameters {
    int32_t toolFlag = 0;
    std::wstring logText;
};

namespace PropGeneration {
// A generated prop placed in the scene, attached to a part; picked on its generated mesh.
class PropDataItem : public CorvanCore::IDataItem, public CorvanCore::IPickable {
public:
    struct Point {
        MMPoint3d<double> local; // in the item's coordinates
        bool onProp = false;
    };
    CorvanCore::Part* part = nullptr; // not owned
    Point points[2];
    MMTransformMatrix transformation;
    std::unique_ptr<MStlBase> mesh;
    std::wstring name;

    std::wstring GetDescription() const override { return name; }
    MStlBase* GetPickStl() override { return mesh.get(); }
    const MMTransformMatrix& GetPickTransformation() const override { return transformation; }
};
} // namespace PropGeneration

// The main steps and the services the checks use; installed by the tools that own them.
struct OperationShellServices {
    std::function<HoleFillSettings()> currentHoleSettings;
    std::function<bool(CorvanCore::Part*, MStlSurfaceBorderContour*, const HoleFillSettings&)> fillHole;
    std::function<bool(const OperationExtrudeParameters&, const std::vector<CorvanCore::Part*>&)> extrude;
    std::function<bool(const OperationOffsetPartParameters&, const std::vector<CorvanCore::Part*>&)> offset;
    std::function<bool(const OperationSmoothParameters&, const std::vector<CorvanCore::Part*>&)> smooth;
    std::function<bool(const std::vector<CorvanCore::Part*>&)> splitByColour;
    std::function<bool(const OperationApplyPropsParameters&, const std::vector<CorvanCore::Part*>&,
                       const std::map<CorvanCore::Part*, std::vector<std::unique_ptr<MStlBase>>>&,
                       const std::map<CorvanCore::Part*, std::wstring>&)>
        applyProps;
    // The textures-disappear warning; true for OK. Unset: a warning box with text 40227.
    std::function<bool()> confirmTexturesDisappear;
};
OperationShellServices& GetOperationShellServices();

class OperationFillHole : public CorvanCore::OperationUndoFile<OperationFillHoleParameters> {
public:
    OperationFillHole() : OperationUndoFile(88) {}
    bool _PreOperation() override;
    bool _DoOperation() override;
};

class OperationExtrude : public CorvanCore::OperationUndoFile<OperationExtrudeParameters> {
public:
    OperationExtrude() : OperationUndoFile(52) {}
    bool _PreOperation() override { return m_parameters.offset != 0.0f; }
    bool _DoOperation() override;
};

class OperationOffsetPart : public CorvanCore::OperationUndoFile<OperationOffsetPartParameters> {
public:
    OperationOffsetPart() : OperationUndoFile(61) {}
    bool _PreOperation() override;
    bool _DoOperation() override;
};

class OperationSmooth : public CorvanCore::OperationUndoFile<OperationSmoothParameters> {
public:
    OperationSmooth() : OperationUndoFile(123) {}
    bool _PreOperation() override;
    bool _DoOperation() override;
};

class OperationSplitPartByColor : public CorvanCore::OperationUndoFile<CorvanCore::ParametersDummy> {
public:
    OperationSplitPartByColor() : OperationUndoFile(309) {}
    bool _PreOperation() override;
    bool _DoOperation() override;
};

class OperationApplyProps : public CorvanCore::OperationUndoFile<OperationApplyPropsParameters> {
public:
    OperationApplyProps() : OperationUndoFile(1065) {}
    void GetName(std::wstring& name) override;
    // The contract is checked before any prop leaves the scene, so a refusal loses none.
    bool _PreOperation() override;
    bool _DoOperation() override;
    bool SaveState(bool before) override;

    const std::vector<CorvanCore::Part*>& GetParts() const { return m_parts; }
    const std::map<CorvanCore::Part*, std::vector<std::unique_ptr<MStlBase>>>& GetPropGeometry() const
    {
        return m_propGeometry;
    }
    const std::map<CorvanCore::Part*, std::wstring>& GetHistoryTexts() const { return m_historyTexts; }

private:
    std::map<CorvanCore::Part*, std::vector<std::unique_ptr<MStlBase>>> m_propGeometry;
    std::vector<CorvanCore::Part*> m_parts;
    std::map<CorvanCore::Part*, std::wstring> m_historyTexts;
};

// The history text of one prop: "[Prop]", its name with "[Point 1 on prop|part]", the
// first point in the user unit, then the same for the second point.
std::wstring FormatPropHistoryText(const PropGeneration::PropDataItem& prop);
