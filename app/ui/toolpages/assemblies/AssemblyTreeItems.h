#pragma once
// The rows of the assemblies tree: one item adapts a part or one of its assembly components
// (a sub-part) to the page; the columns fill their cells from it. The items belong to the
// page's controller and never outlive a rebuild of the tree; the part, the sub-part and the
// component belong to the scene model.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "ui/controlkit/dialogs/QuestionDialogs.h"

namespace CorvanCore {
class Part;
class SubPart;
} // namespace CorvanCore
namespace HvnAM {
class AssemblyComponent;
}

// What a set of rows stands for: whole parts and components inside parts.
struct AssemblySelection {
    std::vector<CorvanCore::Part*> parts;
    std::vector<std::pair<CorvanCore::Part*, HvnAM::AssemblyComponent*>> components;
};

// The bits of an item's permission mask.
namespace AssemblyPermission {
constexpr int32_t kCreateAssembly = 0x01;
constexpr int32_t kUnload = 0x02;
constexpr int32_t kExplodeShells = 0x04;
constexpr int32_t kMerge = 0x08;
constexpr int32_t kFlatten = 0x10;
constexpr int32_t kDrag = 0x20;
constexpr int32_t kDrop = 0x40;
} // namespace AssemblyPermission

class IAssemblyTreeItem {
public:
    virtual ~IAssemblyTreeItem() = default;
    virtual const std::wstring& GetName() const = 0;
    // Asks for a new name; true when the name changed.
    virtual bool Rename() = 0;
    virtual bool IsVisible() const = 0;
    virtual void SetVisible(bool visible) = 0;
    virtual bool IsSelected() const = 0;
    virtual void SetSelected(bool selected) = 0;
    // The number of the ID column; -1 for none.
    virtual int32_t GetNumber() const = 0;
    virtual void SetNumber(int32_t number) = 0;
    virtual int32_t GetTriangleCount() const = 0;
    // -1 when it cannot be told without loading the mesh.
    virtual int32_t GetShellCount() const = 0;
    // In the user's unit.
    virtual double GetSurfaceArea() const = 0;
    virtual double GetVolume() const = 0;
    virtual void AddTo(AssemblySelection& selection) const = 0;
    virtual int32_t GetPermissions() const = 0;
};

class AssemblyTreeItemPart : public IAssemblyTreeItem {
public:
    explicit AssemblyTreeItemPart(CorvanCore::Part* part) : m_part(part) {}

    const std::wstring& GetName() const override;
    bool Rename() override;
    bool IsVisible() const override;
    void SetVisible(bool visible) override;
    bool IsSelected() const override;
    void SetSelected(bool selected) override;
    int32_t GetNumber() const override { return m_number; }
    void SetNumber(int32_t number) override { m_number = number; }
    int32_t GetTriangleCount() const override;
    int32_t GetShellCount() const override;
    double GetSurfaceArea() const override;
    double GetVolume() const override;
    void AddTo(AssemblySelection& selection) const override;
    int32_t GetPermissions() const override;
    CorvanCore::Part* GetPart() const { return m_part; }

private:
    CorvanCore::Part* m_part;
    int32_t m_number = -1;
};

class AssemblyTreeItemSubPart : public IAssemblyTreeItem {
public:
    explicit AssemblyTreeItemSubPart(CorvanCore::SubPart* subPart) : m_subPart(subPart) {}

    const std::wstring& GetName() const override;
    bool Rename() override;
    bool IsVisible() const override;
    void SetVisible(bool visible) override;
    bool IsSelected() const override;
    void SetSelected(bool selected) override;
    int32_t GetNumber() const override { return -1; }
    void SetNumber(int32_t) override {}
    int32_t GetTriangleCount() const override;
    int32_t GetShellCount() const override;
    // The component's own mesh, without its child components.
    double GetSurfaceArea() const override;
    double GetVolume() const override;
    void AddTo(AssemblySelection& selection) const override;
    int32_t GetPermissions() const override;
    CorvanCore::SubPart* GetSubPart() const { return m_subPart; }

private:
    CorvanCore::SubPart* m_subPart;
};

// The rename dialog's checks; each shows its own message when it refuses.
class PartNameValidator : public IRenameValidator {
public:
    explicit PartNameValidator(const CorvanCore::Part* part) : m_part(part) {}
    bool IsValidName(const std::wstring& name) override;

private:
    const CorvanCore::Part* m_part;
};

class AssemblyNameValidator : public IRenameValidator {
public:
    explicit AssemblyNameValidator(const HvnAM::AssemblyComponent* component) : m_component(component) {}
    bool IsValidName(const std::wstring& name) override;

private:
    const HvnAM::AssemblyComponent* m_component;
};
