#include "base/MMaterial.h"

#include <cmath>
#include <cstring>

void MMaterial::SetDefaults()
{
    _Set(m_ambient, 0.5f, 0.5f, 0.5f, 1.0f);
    _Set(m_diffuse, 0.75f, 0.75f, 0.75f, 1.0f);
    _Set(m_specular, 0.5f, 0.5f, 0.5f, 1.0f);
    m_shininess = 20.0f;
    _Set(m_emissive, 0.0f, 0.0f, 0.0f, 1.0f);
}

void MMaterial::_Set(float* c, float r, float g, float b, float a)
{
    c[0] = r;
    c[1] = g;
    c[2] = b;
    c[3] = a;
}

void MMaterial::_Get(const float* c, float& r, float& g, float& b, float& a)
{
    r = c[0];
    g = c[1];
    b = c[2];
    a = c[3];
}

DWORD MMaterial::_Pack(const float* c)
{
    DWORD packed = 0;
    for (int i = 3; i >= 0; --i) {
        float v = c[i];
        if (!(v > 0.0f)) // also NaN
            v = 0.0f;
        if (v > 1.0f)
            v = 1.0f;
        packed = (packed << 8) | static_cast<DWORD>(v * 255.0f);
    }
    return packed;
}

void MMaterial::_Unpack(float* c, DWORD rgba)
{
    for (int i = 0; i < 4; ++i)
        c[i] = static_cast<float>((rgba >> (8 * i)) & 0xFFu) / 255.0f;
}

void MMaterial::SetAmbient(float r, float g, float b, float a) { _Set(m_ambient, r, g, b, a); }
void MMaterial::SetDiffuse(float r, float g, float b, float a) { _Set(m_diffuse, r, g, b, a); }
void MMaterial::SetEmissive(float r, float g, float b, float a) { _Set(m_emissive, r, g, b, a); }
void MMaterial::SetSpecular(float r, float g, float b, float a, float shininess)
{
    _Set(m_specular, r, g, b, a);
    m_shininess = shininess;
}
void MMaterial::SetAmbient(DWORD rgba) { _Unpack(m_ambient, rgba); }
void MMaterial::SetDiffuse(DWORD rgba) { _Unpack(m_diffuse, rgba); }
void MMaterial::SetEmissive(DWORD rgba) { _Unpack(m_emissive, rgba); }
void MMaterial::SetSpecular(DWORD rgba, float shininess)
{
    _Unpack(m_specular, rgba);
    m_shininess = shininess;
}

void MMaterial::GetAmbient(float& r, float& g, float& b, float& a) const { _Get(m_ambient, r, g, b, a); }
void MMaterial::GetDiffuse(float& r, float& g, float& b, float& a) const { _Get(m_diffuse, r, g, b, a); }
void MMaterial::GetEmissive(float& r, float& g, float& b, float& a) const { _Get(m_emissive, r, g, b, a); }
void MMaterial::GetSpecular(float& r, float& g, float& b, float& a) const { _Get(m_specular, r, g, b, a); }
void MMaterial::GetSpecular(float& r, float& g, float& b, float& a, float& shininess) const
{
    _Get(m_specular, r, g, b, a);
    shininess = m_shininess;
}

bool MMaterial::operator==(const MMaterial& other) const
{
    const float* mine[] = {m_ambient, m_diffuse, m_specular, &m_shininess, m_emissive};
    const float* theirs[] = {other.m_ambient, other.m_diffuse, other.m_specular, &other.m_shininess,
                             other.m_emissive};
    const int counts[] = {4, 4, 4, 1, 4};
    for (int k = 0; k < 5; ++k)
        if (std::memcmp(mine[k], theirs[k], sizeof(float) * static_cast<size_t>(counts[k])) != 0)
            return false;
    return true;
}
