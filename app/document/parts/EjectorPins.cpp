#include "document/parts/EjectorPins.h"

#include <fstream>
#include <set>

#include "model/scene/database/DataSet.h"
#include "model/scene/parts/Part.h"
#include "platform/mfc/CString.h"
#include "platform/win/CodePage.h"

namespace EjectorPins {

namespace {

constexpr unsigned kSideFileExtension = 37043;
using PinValue = CorvanCore::SimplePropertyValue<uint32_t>;

const PinValue* Value(const CorvanCore::Part& part) { return dynamic_cast<const PinValue*>(part.GetProperty(kProperty)); }

std::string Narrow(const std::wstring& path) { return hvn::win::WideToUtf8(path); }

} // namespace

bool HasEjectorPinId(const CorvanCore::Part& part) { return Value(part) != nullptr; }

uint32_t GetEjectorPinId(const CorvanCore::Part& part)
{
    const PinValue* value = Value(part);
    return value ? value->GetValue() : 0;
}

void SetEjectorPinId(CorvanCore::Part& part, uint32_t id) { part.SetProperty(kProperty, new PinValue(id)); }

uint32_t MakeUniqueEjectorPinId(const CorvanCore::DataSet& set, uint32_t wanted)
{
    std::set<uint32_t> taken;
    for (CorvanCore::Part* part : CorvanCore::DataSetQuery<CorvanCore::Part>(&set))
        if (const PinValue* value = Value(*part))
            taken.insert(value->GetValue());
    if (!taken.count(wanted))
        return wanted;
    uint32_t id = 1;
    for (uint32_t used : taken) {
        if (used > id)
            break;
        if (used == id)
            ++id;
    }
    return id;
}

std::wstring EjectorPinIdFileName(const std::wstring& partFile)
{
    CString extension;
    extension.LoadString(kSideFileExtension);
    std::wstring text = extension.GetString();
    if (text.empty())
        return {};
    if (text.front() != L'.')
        text.insert(text.begin(), L'.');
    const size_t dot = partFile.rfind(L'.');
    const size_t slash = partFile.find_last_of(L"/\\");
    const bool hasExtension = dot != std::wstring::npos && (slash == std::wstring::npos || dot > slash);
    return (hasExtension ? partFile.substr(0, dot) : partFile) + text;
}

void WriteEjectorPinIdFile(const CorvanCore::Part& part, const std::wstring& partFile)
{
    const PinValue* value = Value(part);
    const std::wstring side = EjectorPinIdFileName(partFile);
    if (!value || side.empty())
        return;
    const uint32_t id = value->GetValue();
    const char bytes[4] = {char(id & 0xFF), char((id >> 8) & 0xFF), char((id >> 16) & 0xFF), char((id >> 24) & 0xFF)};
    std::ofstream out(Narrow(side), std::ios::binary | std::ios::trunc);
    out.write(bytes, 4);
}

void ReadEjectorPinIdFile(CorvanCore::Part& part, const std::wstring& partFile)
{
    const std::wstring side = EjectorPinIdFileName(partFile);
    if (side.empty())
        return;
    std::ifstream in(Narrow(side), std::ios::binary);
    unsigned char bytes[4] = {};
    if (!in || !in.read(reinterpret_cast<char*>(bytes), 4))
        return;
    uint32_t id = uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16 | uint32_t(bytes[3]) << 24;
    if (const CorvanCore::DataSet* set = part.GetDataSet())
        id = MakeUniqueEjectorPinId(*set, id);
    SetEjectorPinId(part, id);
}

} // namespace EjectorPins
