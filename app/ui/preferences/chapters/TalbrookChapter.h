#pragma once
// The chapter "talbrook_machines": the Pennox machines the site owns (envelope and network
// share of each), and the machine, destinations and disk folder chosen at the last export.
#include <string>

#include "ui/preferences/elements/OwningComposite.h"

class CPreferencesRPTalbrook : public CPreferencesChapterRP {
public:
    class Machine : public CPreferenceElementOwningComposite {
    public:
        Machine();
        CPreferenceElementSimple<std::wstring>* name;
        CPreferenceElementSimple<double>* sizeX;
        CPreferenceElementSimple<double>* sizeY;
        CPreferenceElementSimple<double>* sizeZ;
        // A host name, or a share path ("\\host\..." or one with a drive colon).
        CPreferenceElementSimple<std::wstring>* networkId;
        // Relative to the share.
        CPreferenceElementSimple<std::wstring>* folderJobs;
        CPreferenceElementSimple<std::wstring>* folderProfiles;
    };
    using MachineList = CPreferencesElementCollectionChapterRP<Machine>;

    CPreferencesRPTalbrook();

    void ResetToDefaults() override;
    // The first machine of exactly that name (case counts); null when none.
    Machine* FindMachine(const std::wstring& name) const;
    // Appends a machine with default values.
    Machine* AddMachine();

    MachineList* machines;
    CPreferencesElementSimpleRP<std::wstring>* machine;
    CPreferencesElementSimpleRP<std::wstring>* destinationFolder;
    CPreferencesElementSimpleRP<bool>* isDestinationDisk;
    CPreferencesElementSimpleRP<bool>* isDestinationMachine;
};

// The root's chapter; null when the root holds none of this class.
CPreferencesRPTalbrook* TalbrookChapter();
