#pragma once
// The five preconditions the operation manager registers: parts that are no assembly
// members (or may be converted to plain parts), meshes in memory, parts without supports,
// and items without bounding-box measurements. They ask the user through the prompter;
// what they need of subsystems that come later (assembly conversion, supports,
// measurements, view refreshes) those subsystems install.
#include <functional>
#include <string>
#include <vector>

#include "model/scene/core/OperationContract.h"

namespace CorvanCore {

class IDataItem;
class Part;

struct ContractValidatorServices {
    // Runs the undoable conversion of assembly members into plain parts.
    std::function<bool(const std::vector<Part*>&)> convertAssemblyPartsToRegular;
    // Asks the user with the message whether to convert; true to convert. Unset: a plain
    // OK/Cancel question.
    std::function<bool(const std::wstring& message)> confirmAssemblyConversion;
    std::function<bool(IDataItem*)> hasBoundingBoxMeasurement;
    // Deletes the item's first bounding-box measurement from the document.
    std::function<void(IDataItem*)> deleteBoundingBoxMeasurement;
    std::function<void()> refreshAllViewOverlays;
    std::function<void()> refreshViews;
    // Removes the parts' supports, as an undoable action of kind 2002 when asked.
    std::function<bool(const std::vector<Part*>&, bool recordUndo)> removeSupportsOfParts;
};
ContractValidatorServices& GetContractValidatorServices();

// The parts among the items, in order.
std::vector<Part*> CollectParts(const std::vector<IDataItem*>& items);
// "AssemblyType" of the assembly the part's mesh belongs to; empty when none is named.
std::wstring GetAssemblyTypeName(Part* part);

class ContractValidatorNoAssembly : public IContractValidator {
public:
    ContractValidatorNoAssembly(bool askBeforeConverting, bool convertInsteadOfRefusing)
        : m_ask(askBeforeConverting), m_convert(convertInsteadOfRefusing)
    {
    }
    // Refuses assembly members, or converts them to plain parts (after asking); false also
    // when the conversion fails, so that no operation runs on members it cannot handle.
    bool Validate(const std::vector<IDataItem*>& items) override;
    std::wstring GetValidatorId() const override { return L"d776e3b2-de1d-422f-a34e-e7f47878bee5"; }
    bool IsActiveByDefault() const override { return true; }
    // The part's mesh belongs to no assembly.
    bool IsValid(Part* part) override;

private:
    bool m_ask;
    bool m_convert;
};

// Also accepts members of hull-and-core assemblies; runs only when a contract names it.
class ContractValidatorNoAssembly_SkipHullAndCore : public ContractValidatorNoAssembly {
public:
    using ContractValidatorNoAssembly::ContractValidatorNoAssembly;
    std::wstring GetValidatorId() const override { return L"a83ead59-f41d-4b5d-ae49-5db0c2b80ba0"; }
    bool IsActiveByDefault() const override { return false; }
    bool IsValid(Part* part) override;
};

// The question before assembly members are converted; true when the user agreed.
bool ConfirmAssemblyConversion(const std::vector<Part*>& parts);

// The parts' meshes in memory (standard storage), after asking when asked to.
class ContractValidatorStdMode : public IContractValidator {
public:
    explicit ContractValidatorStdMode(bool askUser) : m_ask(askUser) {}
    bool Validate(const std::vector<IDataItem*>& items) override;
    std::wstring GetValidatorId() const override { return L"01cca8df-e39b-4422-8f1f-e7eb2a414f75"; }
    bool IsActiveByDefault() const override { return false; }

private:
    bool m_ask;
};

// Parts without supports: with supports, a warning (OK goes on) and their removal.
class ContractValidatorNoSupport : public IContractValidator {
public:
    ContractValidatorNoSupport(bool askUser, bool recordUndo) : m_ask(askUser), m_recordUndo(recordUndo) {}
    bool Validate(const std::vector<IDataItem*>& items) override;
    std::wstring GetValidatorId() const override { return L"13d1df32-84ba-4d9b-a3a8-70c76d8a0e9c"; }
    bool IsActiveByDefault() const override { return false; }

private:
    bool m_ask;
    bool m_recordUndo;
};

// Items without bounding-box measurements, or with them deleted as one undoable action
// once the user agreed (or the preference "Measurements"/"m_is_delete_bbox_measurements"
// says to delete them without asking).
class ContractValidatorNoBoundingBoxMeasurements : public IContractValidator {
public:
    bool Validate(const std::vector<IDataItem*>& items) override;
    std::wstring GetValidatorId() const override { return L"2C8C8180-794B-4D0F-8ABB-2165FA4F7648"; }
    bool IsActiveByDefault() const override { return false; }

    static bool DeleteBoundingBoxMeasurements(const std::vector<IDataItem*>& items);
};

} // namespace CorvanCore
