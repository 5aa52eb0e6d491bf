#pragma once
// The libraries' exceptions: a type code and a table that names and describes it.
// Processor faults of a translating thread arrive as MHardException and its kin: the
// translator is installed on the thread that loads this library, and other threads
// install their own (MMExceptionTranslator) when they want faults as exceptions.
#include <cstdint>

#include "common/CommonExport.h"
#include "platform/win/system/Faults.h"

class HVN_COMMON_API MException {
public:
    struct sType {
        uint32_t code;
        const wchar_t* name;
        // In the terminating entry: the next table (const sType*), or null.
        const void* description;
    };

    static constexpr uint32_t MAX_EX_CODE = 0xFFFFFFFFu;
    // The table of every translated processor fault.
    static const sType* GetBuiltInTable();

    MException();
    explicit MException(const sType* table);
    MException(uint32_t type, const sType* table);
    MException(const MException& other);
    MException& operator=(const MException& other);
    MException& operator=(uint32_t type);
    virtual ~MException();

    void SetType(uint32_t type) { m_type = type; }
    uint32_t GetType() const { return m_type; }
    bool operator==(uint32_t type) const { return m_type == type; }
    bool operator!=(uint32_t type) const { return m_type != type; }

    virtual const wchar_t* GetName() const;
    virtual const wchar_t* GetDescription() const;

protected:
    const wchar_t* _GetName(const sType* table) const;
    const wchar_t* _GetDescription(const sType* table) const;

private:
    uint32_t m_type;
    const sType* m_table;
};

class HVN_COMMON_API MHardException : public MException {
public:
    using MException::MException;
    using MException::operator=;
    MHardException() = default;
    MHardException(const MHardException&) = default;
    MHardException& operator=(const MHardException&) = default;
};

class HVN_COMMON_API MMException : public MHardException {
public:
    using MHardException::MHardException;
    using MHardException::operator=;
    MMException() = default;
    MMException(const MMException&) = default;
    MMException& operator=(const MMException&) = default;
};

class HVN_COMMON_API MMFltException : public MMException {
public:
    using MMException::MMException;
    using MMException::operator=;
    MMFltException() = default;
    MMFltException(const MMFltException&) = default;
    MMFltException& operator=(const MMFltException&) = default;
};

class HVN_COMMON_API MMIntException : public MMException {
public:
    using MMException::MMException;
    using MMException::operator=;
    MMIntException() = default;
    MMIntException(const MMIntException&) = default;
    MMIntException& operator=(const MMIntException&) = default;
};

// Installs the fault translation on the constructing thread and puts back the translator
// it replaced when destroyed (on the same thread). The library keeps one for the thread
// that loads it.
class HVN_COMMON_API MMExceptionTranslator {
public:
    MMExceptionTranslator();
    virtual ~MMExceptionTranslator();
    MMExceptionTranslator(const MMExceptionTranslator&) = delete;
    MMExceptionTranslator& operator=(const MMExceptionTranslator&) = delete;

    // The translation function itself: throws the class of the code, or returns for codes
    // it does not translate.
    static void Translate(unsigned int code, EXCEPTION_POINTERS* info);

private:
    _se_translator_function m_previous;
};
