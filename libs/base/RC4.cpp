#include "base/crypto/RC4.h"

#include <utility>

void prepare_key(const unsigned char* key, uint16_t keyLength, rc4_key* out)
{
    if (!out)
        return;
    for (int i = 0; i < 256; ++i)
        out->state[i] = static_cast<unsigned char>(i);
    out->x = 0;
    out->y = 0;
    if (!key || keyLength == 0)
        return;
    unsigned j = 0;
    for (unsigned i = 0; i < 256; ++i) {
        j = (j + out->state[i] + key[i % keyLength]) & 0xFF;
        std::swap(out->state[i], out->state[j]);
    }
}

void rc4(unsigned char* buffer, uint32_t length, rc4_key* key)
{
    if (!buffer || !key)
        return;
    unsigned x = key->x, y = key->y;
    unsigned char* s = key->state;
    for (uint32_t n = 0; n < length; ++n) {
        x = (x + 1) & 0xFF;
        y = (y + s[x]) & 0xFF;
        std::swap(s[x], s[y]);
        buffer[n] ^= s[(s[x] + s[y]) & 0xFF];
    }
    key->x = static_cast<unsigned char>(x);
    key->y = static_cast<unsigned char>(y);
}
