#pragma once
// The exception the kernel raises: a numeric code with a text of the thrower's. Thrown by
// value, caught by reference.
#include <cstdint>
#include <exception>
#include <string>

class MCADException : public std::exception {
public:
    MCADException(int32_t code, std::wstring message) : m_code(code), m_message(std::move(message)) {}
    ~MCADException() override = default;
    // The fixed texts of the code; "Uknown exception type.\n" for codes without one.
    virtual std::wstring GetName() const;
    virtual std::wstring GetDescription() const;

    int32_t GetCode() const { return m_code; }
    const std::wstring& GetMessage() const { return m_message; }
    const char* what() const noexcept override { return "MCADException"; }

private:
    int32_t m_code;
    std::wstring m_message;
};
