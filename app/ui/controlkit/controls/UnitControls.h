#pragma once
// Statics and numeric edits that follow the user's length unit while their dialog is open:
// a static shows its label with "{unit}" replaced by the unit's abbreviation, an edit
// converts its number in place when the unit switches. The owner reads and writes the
// edit's number in the current unit (FixedToUnitValue / UnitValueToFixed).
#include "common/MUserUnit.h"
#include "guicontrols/input/MEdit.h"
#include "platform/mfc/AfxControls.h"

class MStaticUnit : public CStatic, public IUserUnitDependent {
public:
    explicit MStaticUnit(const CString& format) : m_format(format) {}

    void OnUserUnitChanged() override { Render(); }

protected:
    // A static attached by data exchange gets its text here and nowhere earlier.
    void PreSubclassWindow() override;

private:
    void Render();

    CString m_format;
};

class MStaticUnitSquared : public MStaticUnit {
public:
    using MStaticUnit::MStaticUnit;
};

class MStaticUnitCubed : public MStaticUnit {
public:
    using MStaticUnit::MStaticUnit;
};

class MEditUnit : public MEdit, public IUserUnitDependent {
public:
    MEditUnit(bool addTrailingZeroes, bool failOnIncorrectNumber);

    void OnUserUnitChanged() override { Convert(Factor()); }

protected:
    // Millimetres per inch raised to the power of length the field holds.
    virtual double Factor() const;

private:
    void Convert(double factor);
};

// A length that cannot be negative: a typed '-' is dropped, and so is a paste whose text
// begins with '-'; everything else is the unit edit's.
class MEditUnitPositive : public MEditUnit {
public:
    using MEditUnit::MEditUnit;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
};

class MEditUnitSquared : public MEditUnit {
public:
    using MEditUnit::MEditUnit;

protected:
    double Factor() const override;
};

class MEditUnitCubed : public MEditUnit {
public:
    using MEditUnit::MEditUnit;

protected:
    double Factor() const override;
};
