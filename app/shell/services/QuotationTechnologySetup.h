#pragma once
// The quotation's technologies meet the frame here: the technology settings command, and
// the tuning-data file the frame's save and reload of the quotation settings write and read,
// and the take-snapshot dialog.

// Called once at start-up, after the quotation dialogs.
void RegisterQuotationTechnologyDialogs();
