#pragma once
// A page that can open its own help topic: the customise dialog's Help button asks the
// active page through this, whether the page is a customise page or a preference page
// shown there.
class IShowHelp {
public:
    virtual void ShowHelp() = 0;
    virtual ~IShowHelp() = default;
};
