#pragma once
// The tooling quotation's dialogs meet the frame here: the quotation data's prompter and
// catalogue files, the currency rates command's dialog and the pricing window the frame
// keeps in its tool-window slot and toggles.

// Called once at start-up.
void RegisterQuotationDialogs();
