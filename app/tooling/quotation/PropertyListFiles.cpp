// The slot of the list files.
#include "tooling/quotation/PropertyListFiles.h"

namespace {

IPropertyListFiles* g_installedPropertyListFiles = nullptr;

} // namespace

namespace quotation {

IPropertyListFiles* PropertyListFiles()
{
    return g_installedPropertyListFiles;
}

void SetPropertyListFiles(IPropertyListFiles* files)
{
    g_installedPropertyListFiles = files;
}

} // namespace quotation
