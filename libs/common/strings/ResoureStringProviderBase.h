#pragma once
// The standard-base library's text hook: the interface of the provider it forwards to.
#include <string>

class ResoureStringProviderBase {
public:
    // On success stores the text and returns true; otherwise leaves text as it was.
    virtual bool Load(std::wstring& text, unsigned int id) = 0;

protected:
    ~ResoureStringProviderBase() = default;
};
