#pragma once
// GUID values of the revision system: a part's global identity, its revisions and the
// records of divisions. The serials number the objects made in this process only.
#include <cstdint>
#include <string>
#include "platform/win/system/Guid.h"

namespace MStlRevisionSystem {

class MGuid {
public:
    MGuid() : guid{0, 0, 0, {0, 0, 0, 0, 0, 0, 0, 0}} {}
    virtual ~MGuid() = default;
    MGuid(const MGuid&) = default;
    MGuid& operator=(const MGuid&) = default;

    virtual void Generate();
    // Set when any of Data1, Data2, Data3 is not zero (Data4 is not looked at).
    bool IsSet() const { return guid.Data1 || guid.Data2 || guid.Data3; }
    std::wstring ToString() const;
    bool FromString(const std::wstring& text);
    bool operator<(const MGuid& o) const;
    bool operator==(const MGuid& o) const;
    bool operator!=(const MGuid& o) const { return !(*this == o); }

    GUID guid;
};

class MRevGuid : public MGuid {
public:
    MRevGuid() = default;
    void Generate() override;
    // Blank: zero GUID, serial -1.
    void SetBlank();
    int32_t serial = -1;
};

class MGlobalGuid : public MGuid {
public:
    MGlobalGuid() { Generate(); }
    void Generate() override;
    int32_t serial = 0;
};

class MSplitGuid : public MGuid {
public:
    explicit MSplitGuid(int32_t q = 0) : quantity(q) { Generate(); }
    void Generate() override;
    int32_t quantity;
    int32_t serial = 0;
};

} // namespace MStlRevisionSystem
