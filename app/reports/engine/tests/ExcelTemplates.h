/*
 * Builds a small macro-enabled workbook package part by part and writes it to the path the caller
 * gives. The parts hang together by name and number: the content types list part names,
 * relationship ids lead from the package to the workbook and on to its sheet, and sheet cells
 * point into the shared strings by index. Renaming or reordering one part means changing those
 * that refer to it.
 */
#pragma once
// A small quotation workbook template for the Excel stand-in's tests.
#include <string>

#include "reports/engine/office/package/OoxmlPackage.h"

// Parts without an Override take their type from the extension, which is how vbaProject.bin gets
// its type. The variable is inline so that several sources can include this header and share one
// definition.
inline const char* const kStandInTypes =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
    "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
    "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
    "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
    "<Default Extension=\"bin\" ContentType=\"application/vnd.ms-office.vbaProject\"/>"
    "<Override PartName=\"/xl/workbook.xml\" "
    "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.template.main+xml\"/>"
    "<Override PartName=\"/xl/worksheets/sheet1.xml\" "
    "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml\"/>"
    "<Override PartName=\"/xl/sharedStrings.xml\" "
    "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.sharedStrings+xml\"/>"
    "<Override PartName=\"/xl/calcChain.xml\" "
    "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.calcChain+xml\"/>"
    "</Types>";

// A quotation template: tags in shared and inline texts, a number, a formula with its cached
// value, an unknown extension element and a macro part.
inline void WriteStandInTemplate(const std::wstring& path)
{
    reports::office::OoxmlPackage p;
    p.SetPart("[Content_Types].xml", kStandInTypes);
    // The target is relative to the package root, so it leads to xl/workbook.xml.
    p.SetPart("_rels/.rels",
              "<?xml version=\"1.0\"?><Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
              "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/"
              "officeDocument\" Target=\"xl/workbook.xml\"/></Relationships>");
    // The x: prefix is used here and in the sheet, while the shared strings use a default
    // namespace, so a reader must match elements by namespace and not by their raw names. The
    // sheet's r:id is looked up in the workbook's own relationships.
    p.SetPart("xl/workbook.xml",
              "<?xml version=\"1.0\"?><x:workbook xmlns:x=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
              "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">"
              "<x:sheets><x:sheet name=\"Quote\" sheetId=\"1\" r:id=\"rId1\"/></x:sheets></x:workbook>");
    // Targets are relative to xl/, so "worksheets/sheet1.xml" means xl/worksheets/sheet1.xml. Ids
    // are unique only within one relationships part: this rId1 is not the one in _rels/.rels.
    p.SetPart("xl/_rels/workbook.xml.rels",
              "<?xml version=\"1.0\"?><Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
              "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/"
              "worksheet\" Target=\"worksheets/sheet1.xml\"/>"
              "<Relationship Id=\"rId2\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/"
              "sharedStrings\" Target=\"sharedStrings.xml\"/>"
              "<Relationship Id=\"rId3\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/"
              "calcChain\" Target=\"calcChain.xml\"/>"
              "<Relationship Id=\"rId4\" Type=\"http://schemas.microsoft.com/office/2006/relationships/vbaProject\" "
              "Target=\"vbaProject.bin\"/></Relationships>");
    // Cells use the zero-based position: 0 is %%Price%%, 1 is ##Margin##, 2 is Total. The second
    // text is split into the runs "##Mar" and "gin##", so the tag is found only once the runs are
    // joined.
    p.SetPart("xl/sharedStrings.xml",
              "<?xml version=\"1.0\"?><sst xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
              "<si><t>%%Price%%</t></si><si><r><t>##Mar</t></r><r><t>gin##</t></r></si><si><t>Total</t></si></sst>");
    // A1 holds index 2 and reads "Total", B1 reads %%Price%% and A3 reads ##Margin##. C3 repeats
    // %%Price%% inline, outside the shared strings. B3 caches 14 for C1*2 with C1 at 7, so
    // changing C1 makes the cached value stale. Row 2 is left out altogether.
    p.SetPart("xl/worksheets/sheet1.xml",
              "<?xml version=\"1.0\"?><x:worksheet xmlns:x=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
              "xmlns:ext=\"urn:example:extension\"><x:dimension ref=\"A1:C3\"/>"
              "<x:sheetData><x:row r=\"1\" spans=\"1:3\" ht=\"20\"><x:c r=\"A1\" t=\"s\"><x:v>2</x:v></x:c>"
              "<x:c r=\"B1\" t=\"s\" s=\"3\"><x:v>0</x:v></x:c><x:c r=\"C1\"><x:v>7</x:v></x:c></x:row>"
              "<x:row r=\"3\"><x:c r=\"A3\" t=\"s\"><x:v>1</x:v></x:c><x:c r=\"B3\"><x:f>C1*2</x:f><x:v>14</x:v></x:c>"
              "<x:c r=\"C3\" t=\"inlineStr\"><x:is><x:t>%%Price%%</x:t></x:is></x:c></x:row></x:sheetData>"
              "<ext:keep a=\"1\">kept verbatim</ext:keep></x:worksheet>");
    // The content types and rId3 of the workbook both name this part, so removing it means
    // removing those entries as well.
    p.SetPart("xl/calcChain.xml", "<?xml version=\"1.0\"?><calcChain/>");
    // Plain text in place of a real project, so it suits only checks that treat the part as opaque
    // bytes.
    p.SetPart("xl/vbaProject.bin", "macro bytes");
    p.Write(path);
}

