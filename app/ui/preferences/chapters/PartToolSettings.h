#pragma once
// The contents of the part creation, modification and fixing tools' chapters under
// "Dialog_Settings": each fills the chapter it is given, in the order the tool keeps.
#include "ui/preferences/elements/PreferenceElements.h"

namespace parttoolsettings {
void FillCreatePart(CPreferencesChapterRP& chapter);
void FillDuplicatePart(CPreferencesChapterRP& chapter);
void FillBoolean(CPreferencesChapterRP& chapter);
void FillOffsetPart(CPreferencesChapterRP& chapter);
void FillTriangleReduction(CPreferencesChapterRP& chapter);
void FillRotatePart(CPreferencesChapterRP& chapter);
void FillTranslatePart(CPreferencesChapterRP& chapter);
void FillRescalePart(CPreferencesChapterRP& chapter);
void FillMirrorPart(CPreferencesChapterRP& chapter);
void FillHollowPart(CPreferencesChapterRP& chapter);
void FillSmoothing(CPreferencesChapterRP& chapter);
void FillExtrude(CPreferencesChapterRP& chapter);
void FillLabelPart(CPreferencesChapterRP& chapter);
void FillAdvancedTranslate(CPreferencesChapterRP& chapter);
void FillSurfaceToSolid(CPreferencesChapterRP& chapter);
void FillWallThickness(CPreferencesChapterRP& chapter);
void FillInternalStructures(CPreferencesChapterRP& chapter);
} // namespace parttoolsettings
