/*
 * Raises the modal flag before the base's DoModal, and the guard's destructor lowers it on every
 * exit.
 */
#include "ui/controlkit/dialogs/CDialogCorvan.h"

INT_PTR CDialogCorvan::DoModal()
{
    struct Running {
        explicit Running(bool& flag) : flag(flag) { flag = true; }
        ~Running() { flag = false; }
        bool& flag;
    } running(m_runningModal);
    return CDialogXPStyle::DoModal();
}
