/*
 * Converts vector types between number, name and kernel code by table lookup, and copies and
 * compares the type info by type, flags and indices. Unknown numbers, names and codes become
 * General instead of failing, so a caller cannot tell them from a real General.
 */
#include "slicing/layers/M2DSliceVectorType.h"

#include <algorithm>
#include <cstring>
#include <map>

namespace {

// Indexed by type number; GetTypeFromName builds its reverse lookup from the same order.
const wchar_t* const kTypeNames[M2DSliceVectorTypeInfo::TYPE_COUNT] = {
    L"General",          L"Border",                  L"BorderDown", L"BorderUp",  L"BorderAdditional",
    L"BorderAdditionalOutside", L"Hatching",         L"HatchingDown", L"HatchingUp"};

// Codes 1 to 11 of the kernel's lists.
const int32_t kTypeOfCode[12] = {0, 1, 6, 3, 8, 2, 7, 3, 8, 4, 7, 7};
// Not a full inverse of kTypeOfCode: BorderAdditionalOutside (5) gives code 9, which reads back as
// BorderAdditional (4), and General gives 1, which reads back as Border.
const uint16_t kCodeOfType[M2DSliceVectorTypeInfo::TYPE_COUNT] = {1, 1, 5, 3, 9, 9, 2, 6, 4};

} // namespace

M2DSliceVectorTypeInfo::M2DSliceVectorTypeInfo() : type(General), flags(0)
{
    std::fill(std::begin(indices), std::end(indices), int16_t(-1));
}

// The bases start fresh rather than being copied; assignment leaves them alone too.
M2DSliceVectorTypeInfo::M2DSliceVectorTypeInfo(const M2DSliceVectorTypeInfo& other)
    : ISAXReference(), ISAXPersist(), type(other.type), flags(other.flags)
{
    std::memcpy(indices, other.indices, sizeof indices);
}

M2DSliceVectorTypeInfo& M2DSliceVectorTypeInfo::operator=(const M2DSliceVectorTypeInfo& other)
{
    type = other.type;
    flags = other.flags;
    std::memcpy(indices, other.indices, sizeof indices);
    return *this;
}

bool M2DSliceVectorTypeInfo::operator==(const M2DSliceVectorTypeInfo& other) const
{
    return type == other.type && flags == other.flags && std::memcmp(indices, other.indices, sizeof indices) == 0;
}

const wchar_t* M2DSliceVectorTypeInfo::GetTypeName(int32_t type)
{
    return type >= 0 && type < TYPE_COUNT ? kTypeNames[type] : kTypeNames[General];
}

int32_t M2DSliceVectorTypeInfo::GetTypeFromName(const std::wstring& name)
{
    static const std::map<std::wstring, int32_t> table = [] {
        std::map<std::wstring, int32_t> t;
        for (int32_t i = 0; i < TYPE_COUNT; ++i)
            t.emplace(kTypeNames[i], i);
        return t;
    }();
    // The match is exact, including case.
    const auto it = table.find(name);
    return it == table.end() ? General : it->second;
}

int32_t M2DSliceVectorTypeInfo::GetTypeFromKernelCode(uint8_t code)
{
    return code < 12 ? kTypeOfCode[code] : General;
}

uint16_t M2DSliceVectorTypeInfo::GetKernelCode(int32_t type)
{
    return kCodeOfType[type >= 0 && type < TYPE_COUNT ? type : General];
}
