#pragma once
// The support parameter text of a report: every support parameter of the active machine's
// definition, one line each, behind its section path, in a fixed order of blocks. The
// line layout and value formats are those of the machine texts (MachineReportTexts.h).
// Every block is written whatever support method and types the machine uses, and switched
// off features still show their values, so two machines' texts compare line by line.
#include <cstdint>

#include "platform/mfc/CString.h"

class MSAXMachine;
struct SupportBuildParameters;
struct SupportToothParameters;
namespace CorvanCore {
class Database;
}
namespace MachineLayer {
class IMachine;
}

namespace SupportGeneration {

// Tells, for one support type, where its tooth block lies in a machine's support settings
// and which tooth lines apply to it. Created unbound; AppendTeethText binds it.
class SupportParametersTeethTraits {
public:
    virtual ~SupportParametersTeethTraits() = default;
    virtual const SupportToothParameters& GetToothParameters() const = 0;
    virtual UINT GetPrimaryTextId() const = 0;
    virtual UINT GetSecondaryTextId() const = 0;
    virtual bool HasUpperTeeth() const = 0;
    virtual bool ShowsFullTooth() const = 0;

    void Bind(const MSAXMachine* machine) { m_machine = machine; }

protected:
    const SupportBuildParameters& BuildParameters() const;

private:
    const MSAXMachine* m_machine = nullptr;
};

class SupportParametersTeethTraitsPoint : public SupportParametersTeethTraits {
public:
    const SupportToothParameters& GetToothParameters() const override;
    UINT GetPrimaryTextId() const override { return 1653; }
    UINT GetSecondaryTextId() const override { return 1652; }
    bool HasUpperTeeth() const override { return false; }
    bool ShowsFullTooth() const override { return true; }
};

// Teeth of the wall-building types: upper and lower teeth.
class SupportParametersTeethTraitsCommon : public SupportParametersTeethTraits {
public:
    UINT GetPrimaryTextId() const override { return 1643; }
    UINT GetSecondaryTextId() const override { return 1643; }
    bool HasUpperTeeth() const override { return true; }
    bool ShowsFullTooth() const override { return true; }
};

class SupportParametersTeethTraitsLine : public SupportParametersTeethTraitsCommon {
public:
    const SupportToothParameters& GetToothParameters() const override;
};

class SupportParametersTeethTraitsLineCrossLine : public SupportParametersTeethTraitsCommon {
public:
    const SupportToothParameters& GetToothParameters() const override;
    bool ShowsFullTooth() const override { return false; }
};

class SupportParametersTeethTraitsLineSpecial : public SupportParametersTeethTraitsCommon {
public:
    const SupportToothParameters& GetToothParameters() const override;
};

class SupportParametersTeethTraitsLineSpecialCrossLine : public SupportParametersTeethTraitsCommon {
public:
    const SupportToothParameters& GetToothParameters() const override;
    bool ShowsFullTooth() const override { return false; }
};

class SupportParametersTeethTraitsWeb : public SupportParametersTeethTraitsCommon {
public:
    const SupportToothParameters& GetToothParameters() const override;
};

// The block's full-tooth flag is shown with its tooth position instead.
class SupportParametersTeethTraitsBlockHatching : public SupportParametersTeethTraitsCommon {
public:
    const SupportToothParameters& GetToothParameters() const override;
    bool ShowsFullTooth() const override { return false; }
};

class SupportParametersTeethTraitsBlockBorder : public SupportParametersTeethTraitsCommon {
public:
    const SupportToothParameters& GetToothParameters() const override;
};

class SupportParametersTeethTraitsContour : public SupportParametersTeethTraitsCommon {
public:
    const SupportToothParameters& GetToothParameters() const override;
};

class SupportParametersTeethTraitsGusset : public SupportParametersTeethTraits {
public:
    const SupportToothParameters& GetToothParameters() const override;
    UINT GetPrimaryTextId() const override { return 1624; }
    UINT GetSecondaryTextId() const override { return 1624; }
    bool HasUpperTeeth() const override { return true; }
    bool ShowsFullTooth() const override { return false; }
};

class SupportParametersTeethTraitsAdvancedGusset : public SupportParametersTeethTraitsGusset {
public:
    const SupportToothParameters& GetToothParameters() const override;
};

// The tooth profile lines of the trait's tooth block in section [caption] under the block's
// path; takes the trait over and destroys it.
void AppendTeethText(CString& text, const CString& blockPath, UINT caption,
                     SupportParametersTeethTraits* traits, const MSAXMachine& machine);
// The waist offsets and Z shifts of a tooth block in section [caption].
void AppendTeethOffsetText(CString& text, const CString& blockPath, UINT caption, bool withUpper,
                           const SupportToothParameters& tooth);
// The reinforcement section: the flag, then the height when withHeight is set.
void AppendReinforcementText(CString& text, const CString& blockPath, bool reinforced, int32_t height,
                             bool withHeight);

// The whole text; text 1824 alone when the active data set has no machine. Always true.
bool BuildMachineSupportText(CString& text, const CorvanCore::Database* database);
bool BuildMachineSupportText(CString& text, const MachineLayer::IMachine* machine);
bool BuildMachineSupportText(CString& text, const MSAXMachine* machine);

} // namespace SupportGeneration
