#pragma once
// What a confirmed tool dialog was set to, as history text: one line per relevant control,
// "[label] = value" with the unit where the value has one. Each dialog walks its own
// controls in WriteLog through a writer; a dialog that runs one operation per item keeps
// one writer per item id (single-text dialogs use -1).
#include <cstdint>
#include <map>
#include <sstream>
#include <string>

#include "platform/mfc/CWnd.h"
#include "ui/render/RenderHelpers.h"

class DialogWithLog : public ILogProvider {
public:
    class LogWriter {
    public:
        explicit LogWriter(CWnd* dialog) : m_dialog(dialog) {}
        // A copy reads the same dialog and starts with no text.
        LogWriter(const LogWriter& other) : m_dialog(other.m_dialog) {}
        LogWriter& operator=(const LogWriter&) = delete;
        virtual ~LogWriter() = default;

        // The window text without mnemonic ampersands ("&&" keeps one).
        std::wstring GetControlText(int id) const;
        // The text of the checked radio button of the group the control starts; empty when
        // none is checked.
        std::wstring GetSelectedRadioText(int firstId) const;

        // Each writes only while its controls are enabled and returns whether it wrote.
        bool LogCheckBox(int id);
        // Unit kinds: 0 none, 1 length, 2 angle, 3 the fixed unit, 4 area, 5 volume.
        bool LogLabeledValue(int unitKind, int labelId, int valueId);
        void LogCheckBoxAndValue(int checkId, int valueId);
        void LogValueWithLabel(const std::wstring& label, int firstRadioId);
        void LogTextPair(int labelId, int firstRadioId);
        // These two keep the label's ampersands.
        void LogListBoxSelection(int listId, int labelId);
        void LogComboBoxSelection(int comboId, int labelId);
        // The position relative to the middle of the range.
        void LogSlider(int labelId, int sliderId);
        void LogTabControl(int tabId);

        std::wostringstream& Stream() { return m_text; }
        std::wstring GetText() const { return m_text.str(); }

        static std::wstring CleanText(const std::wstring& text);
        static std::wstring UnitText(int unitKind);

    private:
        HWND Control(int id) const;
        std::wstring RawText(int id) const;
        void ValueLine(const std::wstring& label, const std::wstring& value);

        CWnd* m_dialog;
        std::wostringstream m_text;
    };

    explicit DialogWithLog(CWnd* dialog) : m_dialog(dialog) {}
    DialogWithLog(const DialogWithLog&) = delete;
    DialogWithLog& operator=(const DialogWithLog&) = delete;
    ~DialogWithLog() override = default;

    LogWriter& GetLogWriter(int id);
    std::wstring GetLogText(int32_t id) override;
    // Drops the earlier text, lets the dialog write afresh and gives the lowest id's text.
    std::wstring BuildLogText();
    std::wstring GetFullLogText() override { return BuildLogText(); }

protected:
    virtual void WriteLog() = 0;

private:
    CWnd* m_dialog;
    std::map<int, LogWriter> m_writers;
};
