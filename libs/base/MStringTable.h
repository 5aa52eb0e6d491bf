#pragma once
// Message texts by number, with a temporary text that may lie over a number's permanent
// one until it is reset.
#include <cstdint>
#include <map>
#include <string>

#include "base/BaseExport.h"

class HVN_BASE_API MStringTable {
public:
    MStringTable() = default;
    MStringTable(const MStringTable& other) = default;
    MStringTable& operator=(const MStringTable& other);
    ~MStringTable() = default;

    void SetMessageFor(int32_t id, const std::wstring& text);
    void SetMessageForTemporary(int32_t id, const std::wstring& text);
    // The temporary text, else the permanent one, else the empty text.
    std::wstring GetMessageFor(int32_t id) const;
    // The permanent text shows again; the permanent map is never touched.
    void ResetTemporary(int32_t id);

private:
    std::map<int32_t, std::wstring> m_permanent;
    std::map<int32_t, std::wstring> m_temporary;
};
