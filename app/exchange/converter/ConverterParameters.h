#pragma once
// The typed options a converter format takes in unattended conversions: one format's list in
// the converter's order with an index by id, and typed access to the values, which are kept
// as texts the way the converter writes and reads them.
#include <cstdint>
#include <map>
#include <stdexcept>
#include <string>
#include <unordered_map>
#include <vector>

struct MParameter {
    std::wstring id;
    std::wstring name;
    std::wstring description;
    std::wstring type; // "boolean", "integer", "float", "float,mm", "angle,degrees" or "string"
    std::wstring value;
    // Empty, or the id of a boolean of the same list, perhaps after "not ": the parameter
    // matters only while that one is true (false with "not ").
    std::wstring condition;
    // "[low,high]": "[" and "]" close their end, any other first or last character opens it.
    std::wstring interval;
    std::wstring category;
    std::wstring category_id;
};

struct MIntegerInterval {
    int32_t low = 0;
    int32_t high = 0;
    bool lowClosed = false;
    bool highClosed = false;
};

struct MRealInterval {
    double low = 0;
    double high = 0;
    bool lowClosed = false;
    bool highClosed = false;
};

// Every accessor takes the id first. An id the list does not hold throws
// MExceptionParameterNotFound, a typed accessor on another type MExceptionWrongType, a value
// that is no number of the wanted kind boost::bad_lexical_cast; nothing is changed then.
class MConverterParameters {
public:
    class MExceptionParameterNotFound : public std::runtime_error {
    public:
        MExceptionParameterNotFound() : std::runtime_error("accessing non-existing HvnConvert parameter") {}
    };
    class MExceptionWrongType : public std::runtime_error {
    public:
        MExceptionWrongType() : std::runtime_error("wrong type of HvnConvert parameter") {}
    };

    std::vector<MParameter>& Items() { return m_items; }
    const std::vector<MParameter>& Items() const { return m_items; }
    size_t Size() const { return m_items.size(); }
    // After the items changed; with a repeated id the later one is found.
    void RebuildIndex();

    size_t IndexOf(const std::wstring& id) const;
    // Empty for a position past the end.
    std::wstring GetId(size_t position) const;
    const std::wstring& GetName(const std::wstring& id) const;

    bool IsBoolean(const std::wstring& id) const;
    bool IsInteger(const std::wstring& id) const;
    bool IsFloat(const std::wstring& id) const;
    bool IsLength(const std::wstring& id) const;
    bool IsAngle(const std::wstring& id) const;
    bool IsString(const std::wstring& id) const;

    // True only for the value "true", letter case counting.
    bool GetBoolean(const std::wstring& id) const;
    void SetBoolean(const std::wstring& id, bool value);
    // A sign and decimal digits, nothing else (no blanks).
    int32_t GetInteger(const std::wstring& id) const;
    void SetInteger(const std::wstring& id, int32_t value);
    // Reals are written with 17 significant digits ("%.17g"), so that they read back equal.
    double GetFloat(const std::wstring& id) const;
    void SetFloat(const std::wstring& id, double value);
    double GetLength(const std::wstring& id) const; // millimetres
    void SetLength(const std::wstring& id, double value);
    double GetAngle(const std::wstring& id) const; // degrees
    void SetAngle(const std::wstring& id, double value);
    const std::wstring& GetString(const std::wstring& id) const;
    void SetString(const std::wstring& id, const std::wstring& value);

    MIntegerInterval GetIntegerInterval(const std::wstring& id) const;
    MRealInterval GetFloatInterval(const std::wstring& id) const;
    MRealInterval GetLengthInterval(const std::wstring& id) const;
    MRealInterval GetAngleInterval(const std::wstring& id) const;

    bool IsEnabled(const std::wstring& id) const;
    // The values of the other list's parameters this one holds too, in the other's order; a
    // parameter of another type stops the copy there (MExceptionWrongType, the values copied
    // before stay).
    void CopyValues(const MConverterParameters& other);

private:
    const MParameter& Find(const std::wstring& id) const;
    MParameter& Find(const std::wstring& id);
    const MParameter& Typed(const std::wstring& id, const wchar_t* type) const;
    MParameter& Typed(const std::wstring& id, const wchar_t* type);
    double GetReal(const std::wstring& id, const wchar_t* type) const;
    void SetReal(const std::wstring& id, const wchar_t* type, double value);
    MRealInterval GetRealInterval(const std::wstring& id, const wchar_t* type) const;

    std::vector<MParameter> m_items;
    std::unordered_map<std::wstring, size_t> m_index;
};

// Each format's list by format name.
using MConverterParameterLists = std::map<std::wstring, MConverterParameters>;
