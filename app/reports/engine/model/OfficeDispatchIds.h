#pragma once
// The dispatch identifiers the reports call on Word's and Excel's object models. No type
// library is linked: every call is late-bound by these numbers.
#include "platform/com/Automation.h"

namespace reports::wordid {
// application
constexpr DISPID kAppVisible = 23, kAppDocuments = 6, kAppSelection = 5, kAppActivate = 385;
// documents
constexpr DISPID kDocumentsAdd = 11, kDocumentsOpen = 12;
// document
constexpr DISPID kDocSaveAs = 102, kDocClose = 1105, kDocActivate = 113, kDocProperty40 = 40, kDocApplication = 1,
                 kDocRange = 2000, kDocSections = 15, kDocShapes = 62, kDocPageSetup = 1101;
// page setup (points)
constexpr DISPID kPageTopMargin = 100, kPageBottomMargin = 101, kPageLeftMargin = 102, kPageRightMargin = 103,
                 kPageWidth = 105, kPageHeight = 106;
// range; Range of a table, cell, header or footer is 0 too
constexpr DISPID kRangeText = 0, kItemRange = 0, kRangeStart = 3, kRangeEnd = 4, kRangeDuplicate = 6,
                 kRangeCollapse = 101, kRangeFind = 262, kRangeTables = 50, kRangeCells = 303,
                 kRangeInlineShapes = 319, kRangeShapeRange = 311, kRangeInRange = 126, kRangeCut = 119,
                 kRangeCopy = 120, kRangePaste = 121, kRangeInsertParagraphAfter = 161, kRangeApplication = 1000;
constexpr DISPID kFindExecute = 30;
constexpr DISPID kCollectionCount = 2, kInlineShapesCount = 1, kCollectionItem = 0;
constexpr DISPID kSectionHeaders = 121, kSectionFooters = 122, kHeaderShapes = 7;
// shape
constexpr DISPID kShapeName = 115, kShapeTextFrame = 121, kShapeWidth = 128, kShapeHeight = 109, kShapeFill = 107,
                 kShapeSelect = 21, kShapeLongText = 503, kShapeLinkedObject = 1001, kInlineConvertToShape = 104;
constexpr DISPID kTextFrameHasText = 5008, kTextFrameTextRange = 1001, kTextFrameMarginBottom = 100,
                 kTextFrameMarginLeft = 101, kTextFrameMarginRight = 102, kTextFrameMarginTop = 103;
constexpr DISPID kFillUserPicture = 17;
constexpr DISPID kSelectionDelete = 127, kSelectionInlineShapes = 411, kInlineShapesAddPicture = 100;
constexpr DISPID kTableRows = 101, kRowCells = 100, kCellWidth = 6, kCellHeight = 7, kCellRowObject = 102,
                 kCellRowIndex = 12;
} // namespace reports::wordid

namespace reports::excelid {
constexpr DISPID kAppVisible = 558, kAppWorkbooks = 572, kAppRun = 259, kAppTextConversionSetting = 993;
constexpr DISPID kWorkbooksAdd = 181, kWorkbooksOpen = 682;
constexpr DISPID kWorkbookSaveAs = 284, kWorkbookSave = 283, kWorkbookClose = 277, kWorkbookActiveSheet = 307,
                 kWorkbookChangeFileAccess = 989, kWorkbookSheets = 485, kWorkbookWindows = 430;
constexpr DISPID kWindowScrollRow = 655, kWindowScrollColumn = 654, kWindowSplitColumn = 658, kWindowSplitRow = 660,
                 kWindowFreezePanes = 650;
constexpr DISPID kPagePrintTitleColumns = 1023, kPagePrintTitleRows = 1024;
constexpr DISPID kCount = 118, kItem = 170;
constexpr DISPID kSheetActivate = 304, kSheetAutoFilterMode = 792, kSheetShapes = 1377, kSheetPageSetup = 998,
                 kSheetUsedRange = 412;
constexpr DISPID kCells = 238, kRange = 197;
constexpr DISPID kRangeAddress = 236, kRangeValue = 6, kRangeText = 138, kRangeValue2 = 1388, kRangeFormula = 261,
                 kRangeRow = 257, kRangeColumn = 240, kRangeRows = 258, kRangeColumns = 241,
                 kRangeEntireColumn = 246, kRangeColumnWidth = 242, kRangeAutoFit = 237, kRangeCopy = 551,
                 kRangeDelete = 117, kRangeInsert = 252, kRangeEnd = 500, kRangePasteSpecial = 1027,
                 kRangeFind = 398, kRangeFindNext = 399;
constexpr DISPID kShapeName = 110, kShapeWidth = 122, kShapeHeight = 123, kShapeFill = 1663, kFillUserPicture = 17;
// Arguments
constexpr LONG kDirectionDown = -4121, kReferenceA1 = 1, kSearchNext = 1, kPasteFormats = -4122, kPasteNoOperation = -4142;
} // namespace reports::excelid
