#pragma once
// "Import" (general import behaviour, mesh loading, the CAD translation, the automatic
// millimetre/inch conversion, the IGES and VDA converters, slice files, the outside CAD
// converter) and "Export" (general options, platform-export naming and its build counter,
// the platform-export test run).
#include <cstdint>
#include <ctime>
#include <memory>
#include <string>

#include "ui/preferences/elements/PreferenceElements.h"

// The options the IGES and VDA converters share, each chapter under its own tag.
class CPreferencesRPImportCAD : public CPreferencesChapterRP {
public:
    explicit CPreferencesRPImportCAD(const wchar_t* tag);

protected:
    // The converter's folder, kind and the name an older version registered it under.
    void AddConverter(const wchar_t* registeredValue);
};

class CPreferencesRPImportIGES : public CPreferencesRPImportCAD {
public:
    CPreferencesRPImportIGES();
};

class CPreferencesRPImportVDA : public CPreferencesRPImportCAD {
public:
    CPreferencesRPImportVDA();
};

class CPreferencesRPImport : public CPreferencesChapterRP {
public:
    CPreferencesRPImport();
};

class CPreferencesRPExportGeneral : public CPreferencesChapterRP {
public:
    CPreferencesRPExportGeneral();
    // An older version's "STLType" of exactly "Color" turns colour saving on.
    void OnRegistryRead() override;
    CPreferencesElementSimpleRP<bool>* saveColorsInStl = nullptr;
};

// The naming of exported platform projects and the count of the day's builds.
class CPreferencesRPExportPlatform : public CPreferencesChapterRP {
public:
    CPreferencesRPExportPlatform();
    // The counter text of a build at `now`: one more than the builds counted on that local
    // day, 1 on another day.
    std::wstring CounterText(std::time_t now) const;
    // Counts the build at `now` and keeps its time.
    void RegisterBuild(std::time_t now);

    CPreferencesElementSimpleRP<std::wstring>* projectNameTemplate = nullptr;
    CPreferencesElementSimpleRP<int32_t>* lastBuildNumber = nullptr;
    CPreferencesElementSimpleRP<int64_t>* lastBuildTimestamp = nullptr;

private:
    bool SameDay(std::time_t now) const;
};

class CPreferencesRPExport : public CPreferencesChapterRP {
public:
    CPreferencesRPExport();
    CPreferencesRPExportGeneral* general = nullptr;
    CPreferencesRPExportPlatform* platform = nullptr;
};
