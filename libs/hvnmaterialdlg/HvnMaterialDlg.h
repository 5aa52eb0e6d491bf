#pragma once
// HvnMaterialDlg: the maker's material editor, an outside library the attribute windows load
// like the other one. Callers see only the dialog interface the factory hands out.
#include <cstdint>

#define HVN_MATERIALDLG_API __attribute__((visibility("default")))

enum MaterialDlgType : int32_t {
    MATERIALDLG_TYPE1 = 1,
    MATERIALDLG_TYPE2 = 2,
};

// Colours are packed in 32 bits, red in the lowest byte and alpha in the highest. The first
// slot belongs to the library; callers use the twelve after it, and end every dialog with
// Release instead of deleting it.
class IMaterialDlg {
public:
    virtual void Reserved() {}
    virtual void SetAmbient(uint32_t colour) = 0;
    virtual void SetDiffuse(uint32_t colour) = 0;
    virtual void SetSpecular(uint32_t colour) = 0;
    virtual void SetShininess(float shininess) = 0;
    virtual void SetEmissive(uint32_t colour) = 0;
    virtual uint32_t GetAmbient() = 0;
    virtual uint32_t GetDiffuse() = 0;
    virtual uint32_t GetSpecular() = 0;
    virtual float GetShininess() = 0;
    virtual uint32_t GetEmissive() = 0;
    // 1 when the user accepted the material.
    virtual int DoModal() = 0;
    virtual void Release() = 0;

protected:
    ~IMaterialDlg() = default;
};

class HVN_MATERIALDLG_API CMaterialDlgFactory {
public:
    // A new dialog of the type, or null for a type the library does not know.
    static IMaterialDlg* CreateInstance(MaterialDlgType type);
};
