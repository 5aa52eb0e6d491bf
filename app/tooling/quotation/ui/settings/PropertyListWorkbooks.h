#pragma once
// The injection material and machine catalogues as workbooks of the Excel stand-in: a header
// row with the column names, then one row per record in list order. A catalogue is read cell
// by cell, so an empty cell takes its column's default instead of shifting the row; rows that
// cannot be read are counted and reported, and the rows after them are still read.
#include <string>

#include "tooling/quotation/PropertyListFiles.h"

namespace quotation::settings {

// The outcome of reading one catalogue.
struct PropertyListLoad {
    bool read = false;     // the workbook was opened and its sheet read
    int rejectedRows = 0;  // rows left out (no name, or a number cell that is no number)
    // Whether the list holds less than the workbook: saving it would drop those rows.
    bool Partial() const { return rejectedRows > 0; }
};

// Replace the map's content by the workbook's records; failures and left-out rows are told
// through the quotation's prompter (34034, 34058, 43256).
PropertyListLoad LoadInjMaterialList(const std::wstring& path, MPQInjMaterialMap& map);
PropertyListLoad LoadMachineList(const std::wstring& path, MPQMachineMap& map);
// Writes the workbook; an existing file is replaced only by a workbook written in full.
// False after telling why (34033, 34058).
bool SavePropertyList(const std::wstring& path, const MPQInjMaterialMap& map);
bool SavePropertyList(const std::wstring& path, const MPQMachineMap& map);

// The catalogue files of the quotation data, over the functions above.
class CPropertyListWorkbooks : public IPropertyListFiles {
public:
    bool ReadPropertyListFile(const std::string& path, MPQInjMaterialMap& map) override;
    bool ReadPropertyListFile(const std::string& path, MPQMachineMap& map) override;
    bool WritePropertyListFile(const std::string& path, const MPQInjMaterialMap& map) override;
    bool WritePropertyListFile(const std::string& path, const MPQMachineMap& map) override;
    // What the last read found, for a manager that must ask before saving a partial list.
    PropertyListLoad lastLoad;
};

} // namespace quotation::settings
