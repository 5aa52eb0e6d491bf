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

// Runs one named step of the kernel's own work: whatever escapes it becomes an error of code
// 7 that names the step, so the face driver can log which step failed. An outer step's
// wrapper replaces an inner one's, so the name that reaches the driver is the outermost.
template <class Step>
auto MCADRunStep(const wchar_t* name, Step&& step) -> decltype(step())
{
    try {
        return step();
    } catch (...) {
        throw MCADException(7, std::wstring(L"Exception: ") + name);
    }
}
