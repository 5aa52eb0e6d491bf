#pragma once
// The lighting material of a surface: ambient, diffuse, specular and emissive colours as
// four floats each (0 to 1) and a shininess, or as packed colours (red in the lowest
// byte, alpha in the highest).
#include "base/BaseExport.h"
#include "platform/win/Types.h"

class HVN_BASE_API MMaterial {
public:
    MMaterial() { SetDefaults(); }
    void SetDefaults();

    void SetAmbient(float r, float g, float b, float a);
    void SetDiffuse(float r, float g, float b, float a);
    void SetEmissive(float r, float g, float b, float a);
    void SetSpecular(float r, float g, float b, float a, float shininess);
    void SetAmbient(DWORD rgba);
    void SetDiffuse(DWORD rgba);
    void SetEmissive(DWORD rgba);
    void SetSpecular(DWORD rgba, float shininess);
    // The colour of a part or item: its diffuse colour.
    void SetColorRGBA(DWORD rgba) { SetDiffuse(rgba); }

    void GetAmbient(float& r, float& g, float& b, float& a) const;
    void GetDiffuse(float& r, float& g, float& b, float& a) const;
    void GetEmissive(float& r, float& g, float& b, float& a) const;
    void GetSpecular(float& r, float& g, float& b, float& a) const;
    void GetSpecular(float& r, float& g, float& b, float& a, float& shininess) const;

    // Packed: each component times 255, truncated; components outside 0..1 are clamped,
    // so no component spills into its neighbour's byte.
    DWORD GetAmbient() const { return _Pack(m_ambient); }
    DWORD GetDiffuse() const { return _Pack(m_diffuse); }
    DWORD GetSpecular() const { return _Pack(m_specular); }
    DWORD GetEmissive() const { return _Pack(m_emissive); }

    void SetShininess(float shininess) { m_shininess = shininess; }
    float GetShininess() const { return m_shininess; }

    // The 17 floats compared as bit patterns: -0 and +0 differ.
    bool operator==(const MMaterial& other) const;
    bool operator!=(const MMaterial& other) const { return !(*this == other); }

private:
    static DWORD _Pack(const float* c);
    static void _Unpack(float* c, DWORD rgba);
    static void _Set(float* c, float r, float g, float b, float a);
    static void _Get(const float* c, float& r, float& g, float& b, float& a);

    float m_ambient[4];
    float m_diffuse[4];
    float m_specular[4];
    float m_shininess;
    float m_emissive[4];
};
