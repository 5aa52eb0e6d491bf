#pragma once
// The language texts of the technology dialogs.

namespace quotation::technology {

constexpr unsigned kTextNewTechnology = 44690;   // the pick dialog's first name
constexpr unsigned kTextDefaultEntry = 44691;    // the pick lists' entry for the default technology
constexpr unsigned kTextNameTaken = 44692;
constexpr unsigned kTextDeleteCurrent = 44693;
constexpr unsigned kTextDeleteDefault = 44694;
constexpr unsigned kTextNewMaterial = 44695;
constexpr unsigned kTextMaterialColumn = 44696;
constexpr unsigned kTextFactorColumn = 44697;
constexpr unsigned kTextNoDefaultSource = 44698;
constexpr unsigned kTextSaveFailed = 44699;
constexpr unsigned kTextTuningTitle = 44689;     // "%s": the technology's name
constexpr unsigned kTextNameEmpty = 44688;
constexpr unsigned kTextConvertWages = 34479;

} // namespace quotation::technology

namespace quotation::technology {

constexpr unsigned kTextPictureFilter = 44711;
constexpr unsigned kTextPictureTitle = 44712;
constexpr unsigned kTextPictureTaken = 44713;

} // namespace quotation::technology

namespace quotation::technology {

constexpr unsigned kTextReplacePicture = 44714;
constexpr unsigned kTextRetakeQuestion = 44715;
constexpr unsigned kTextGroupColumn = 44716;
constexpr unsigned kTextNameColumn = 44717;
constexpr unsigned kTextDescriptionColumn = 44718;
constexpr unsigned kTextOrientationGroup = 35593;

} // namespace quotation::technology
