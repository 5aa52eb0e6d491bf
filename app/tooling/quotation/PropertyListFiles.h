#pragma once
// The user's injection-material and machine lists as files. Reading and writing them is
// the business of the material and machine managers of the quotation interface, which
// install themselves here; until then no list is read and none is written.
#include <map>
#include <memory>
#include <string>

#include "tooling/quotation/PropertyRecords.h"

using MPQInjMaterialMap = std::map<std::wstring, std::unique_ptr<MPQPropertyInjMaterial>>;
using MPQMachineMap = std::map<std::wstring, std::unique_ptr<MPQPropertyMachine>>;

class IPropertyListFiles {
public:
    virtual ~IPropertyListFiles() = default;
    // True when a list was read into the map.
    virtual bool ReadPropertyListFile(const std::string& path, MPQInjMaterialMap& map) = 0;
    virtual bool ReadPropertyListFile(const std::string& path, MPQMachineMap& map) = 0;
    virtual bool WritePropertyListFile(const std::string& path, const MPQInjMaterialMap& map) = 0;
    virtual bool WritePropertyListFile(const std::string& path, const MPQMachineMap& map) = 0;
};

namespace quotation {

// Null while nothing is installed.
IPropertyListFiles* PropertyListFiles();
// Not owned; null empties the slot.
void SetPropertyListFiles(IPropertyListFiles* files);

} // namespace quotation
