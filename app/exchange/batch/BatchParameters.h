#pragma once
// The batch import's own settings as text-valued parameters: the STL units, the fixing and
// the export. The sets know nothing of windows; the parameters dialog shows one control per
// parameter by its kind and hands every edit back as text, and the rules below keep the
// exclusive options and the enabled state consistent after each change.
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace BatchImport {

enum ParameterKind : int32_t {
    kBoolean = 1,
    kInteger = 2,
    kReal = 3,
    kLength = 4,
    kLengthMillimetre = 5,
    kLengthInch = 6,
    kAngle = 7,
    kText = 8,
    kGroup = 9,
    kOption = 10,
    kFolder = 11,
};

namespace Corvan {

class IParameter {
public:
    class CorvanParameterException : public std::runtime_error {
    public:
        using std::runtime_error::runtime_error;
    };
    class CorvanParameterLogicException : public CorvanParameterException {
    public:
        CorvanParameterLogicException() : CorvanParameterException("unsupported operation") {}
    };

    IParameter(std::wstring key, int32_t kind, std::wstring label)
        : key(std::move(key)), kind(kind), label(std::move(label))
    {
    }
    virtual ~IParameter() = default;
    virtual void SetEnabled(bool on) = 0;
    virtual void SetValue(const std::wstring& value) = 0;
    virtual const std::wstring& GetValue() const = 0;
    virtual void AddParameter(const std::wstring& key, int32_t kind, const std::wstring& label,
                              const std::wstring& value) = 0;

    std::wstring key;
    int32_t kind;
    std::wstring label;
    bool enabled = true;
};

class SimpleParameter : public IParameter {
public:
    using IParameter::IParameter;
    void SetEnabled(bool on) override { enabled = on; }
    void SetValue(const std::wstring& text) override { value = text; }
    const std::wstring& GetValue() const override { return value; }
    void AddParameter(const std::wstring&, int32_t, const std::wstring&, const std::wstring&) override
    {
        throw CorvanParameterLogicException();
    }

    std::wstring value;
};

class CompoundParameter : public IParameter {
public:
    CompoundParameter(std::wstring key, std::wstring label) : IParameter(std::move(key), kGroup, std::move(label)) {}
    void SetEnabled(bool on) override;
    void SetValue(const std::wstring&) override { throw CorvanParameterLogicException(); }
    const std::wstring& GetValue() const override { throw CorvanParameterLogicException(); }
    void AddParameter(const std::wstring& key, int32_t kind, const std::wstring& label,
                      const std::wstring& value) override;
    // A null child is refused with the null-pointer error.
    void Append(std::unique_ptr<IParameter> child);

    std::vector<std::unique_ptr<IParameter>> children;
};

// The null-pointer error of appending nothing to a set or a group.
class NullParameterError : public std::invalid_argument {
public:
    NullParameterError() : std::invalid_argument("Null pointer in 'push_back()'") {}
};

class ParametersSet {
public:
    explicit ParametersSet(std::wstring name) : name(std::move(name)) {}
    virtual void UpdateDependencies() = 0;
    virtual ~ParametersSet() = default;
    // Every parameter of the set's name with its default, then the enabling rules.
    void Build();

    void Append(std::unique_ptr<IParameter> parameter);
    // A top-level key, or a child key of a top-level group; null when none matches.
    IParameter* Find(const std::wstring& key) const;
    std::wstring GetText(const std::wstring& key) const;
    std::wstring GetNegated(const std::wstring& key) const;
    // Saturates: 2147483647 for text that is no integer or too large, -2147483648 when it
    // begins with "-".
    int32_t GetInt(const std::wstring& key) const;
    // Conversion errors throw std::invalid_argument.
    bool GetBool(const std::wstring& key) const;
    double GetDouble(const std::wstring& key) const;
    void SetText(const std::wstring& key, const std::wstring& value);
    void SetBool(const std::wstring& key, bool value) { SetText(key, value ? L"1" : L"0"); }
    void SetFloat(const std::wstring& key, float value);
    void SetInt(const std::wstring& key, int32_t value) { SetText(key, std::to_wstring(value)); }

    std::wstring name;
    std::vector<std::unique_ptr<IParameter>> parameters;
    std::wstring changedKey;

    // The parameter named by a key's suffix (the part after the closing brace).
    IParameter* BySuffix(const std::wstring& suffix) const;

protected:
    bool IsOn(const std::wstring& suffix) const;
    bool ChangedIs(const std::wstring& suffix) const;
    // Gives the first the negation of the second, without running the rules again.
    void SetNot(const std::wstring& target, const std::wstring& source);
    void KeepOneOf(const std::wstring& first, const std::wstring& second);
    void EnableBy(const std::wstring& target, bool on);
};

class STLParametersSet : public ParametersSet {
public:
    STLParametersSet() : ParametersSet(L"STL") {}
    void UpdateDependencies() override;
};

class FixingParametersSet : public ParametersSet {
public:
    FixingParametersSet() : ParametersSet(L"Fixing") {}
    void UpdateDependencies() override;
};

class ExportParametersSet : public ParametersSet {
public:
    ExportParametersSet() : ParametersSet(L"Export") {}
    void UpdateDependencies() override;
};

// The full keys, for the callers that fill and read the sets.
namespace Keys {
extern const wchar_t* const kStlUnitsMm;
extern const wchar_t* const kStlUnitsInch;
extern const wchar_t* const kFixingAutomatic;
extern const wchar_t* const kFixingManual;
extern const wchar_t* const kFillHolesFreeForm;
extern const wchar_t* const kFillHolesGrid;
extern const wchar_t* const kAbortImportAfter;
} // namespace Keys

} // namespace Corvan
} // namespace BatchImport
