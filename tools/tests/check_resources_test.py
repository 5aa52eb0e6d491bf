#!/usr/bin/env python3
"""The language library check on small trees: clashes it must report, repeats it allows, and
every kind of resource the sources ask for that no resource defines."""

import os
import subprocess
import sys
import tempfile
import unittest

CHECK = os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'check-resources')


def write(folder, files):
    for name, text in files.items():
        path = os.path.join(folder, name)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, 'w', encoding='utf-8') as f:
            f.write(text)


def run(files):
    with tempfile.TemporaryDirectory() as folder:
        write(folder, files)
        done = subprocess.run([sys.executable, CHECK, folder], capture_output=True, text=True)
        return done.returncode, done.stdout


def run_tree(files):
    with tempfile.TemporaryDirectory() as root:
        write(root, files)
        done = subprocess.run([sys.executable, CHECK, '--root', root], capture_output=True, text=True)
        return done.returncode, done.stdout


# What the fixture's resources define: strings 100 and 300, dialog 700, bitmap 148, the PNG
# named STRIP; the libraries' table string 140; string 200 lies in another library.
TREE = {
    'resources/lang/English/A.rc.txt':
        'dialog 700 0 0 10 10\nend\nbitmap 148 "a.bmp"\nresource PNG "STRIP" "s.png"\n'
        'strings\n  100 "Defined"\n  300 "Defined too"\nend\n',
    'resources/lang/English/a.bmp': '',
    'resources/lang/English/s.png': '',
    'libs/resstrings/StringTable.cpp': 'const Entry kTable[] = {\n    HVN_STRING(140, L"Cancel"),\n};\n',
    'tools/resource-ids-elsewhere.txt': '# kind id  the library\nstring 200  the converter\'s own table\n',
}


# The tooltips of the toolbar fixtures' buttons.
TIPS = 'strings\n  10 "First\\nFirst"\n  11 "Second\\nSecond"\n  20 "Show\\nShow"\n  21 "Hide\\nHide"\nend\n'


class CheckResources(unittest.TestCase):
    def test_one_meaning_per_resource(self):
        base = 'bitmap 1007 "a/states.bmp"\nstrings\n  34544 "Close"\n  38891 "Mixed"\nend\n'
        cases = [
            # (second source, expected exit code, text the report must hold)
            ('strings\n  34544 "Close"\nend\n', 0, ''),
            ('bitmap 1007 "b/other.bmp"\n', 1, 'bitmap 1007 is also defined in A.rc.txt'),
            ('strings\n  38891 "Mixed shading"\nend\n', 1, 'string 38891'),
            ('dialog 1007 0 0 10 10\n  ltext "" 1007 0 0 1 1\nend\n', 0, ''),
            ('resource PNG 1007 "x.png"\n', 0, ''),
        ]
        for second, code, text in cases:
            with self.subTest(second=second):
                got, out = run({'A.rc.txt': base, 'B.rc.txt': second})
                self.assertEqual(got, code, out)
                self.assertIn(text, out)

    def test_every_resource_asked_for_is_defined(self):
        cases = [
            # (source of app/ui/Page.cpp, the problem reported; '' for none)
            ('void F() { CString s; s.LoadString(501); }', 'string 501'),
            ('constexpr UINT kTitle = 502, kOther = 100;\nvoid F() { Text(kOther); Text(kTitle); }', 'string 502'),
            ('enum { kAsk = 503 };\nvoid F() { AfxMessageBox(kAsk, MB_OK); }', 'string 503'),
            ('#define IDS_TIP 504\nvoid F() { LoadText(IDS_TIP); }', 'string 504'),
            ('void F() {\n  for (UINT id : {100u, 505u}) {\n    CString e;\n    e.LoadString(id);\n  }\n}', 'string 505'),
            ('const UINT kIds[] = {100, 506};\nvoid F() { for (UINT id : kIds) Text(id); }', 'string 506'),
            ('void F(bool a) { LoadResourceText(a ? 100 : 507); }', 'string 507'),
            ('class D : public CDialog { enum { IDD = 508 }; };\nclass E { static constexpr UINT IDD = 700; };',
             'dialog 508'),
            ('void F(CBitmap& b) { b.LoadBitmap(148); b.LoadBitmap(MAKEINTRESOURCEW(509)); }', 'picture 509'),
            ('void F(Bar& t) { t.SetImages(L"STRIP", 16, 0); t.SetImages(L"NO_STRIP", 16, 0); }',
             'picture NO_STRIP'),
            # Defined, in the libraries' table, placed elsewhere, a text, a variable, a comment.
            ('void F(UINT id) { Text(100); Text(140); LoadText(200); Text(L"x"); Text(id); }\n'
             '// LoadString(510) in a comment\n/* AfxMessageBox(511); */', ''),
        ]
        for source, problem in cases:
            with self.subTest(source=source):
                code, out = run_tree({**TREE, 'app/ui/Page.cpp': source})
                self.assertEqual(code, 1 if problem else 0, out)
                if problem:
                    self.assertIn(f'app/ui/Page.cpp:', out)
                    self.assertIn(f'{problem} is asked for and no resource defines it', out)
                    self.assertEqual(len(out.strip().splitlines()), 1, out)

    def test_a_template_picture_control_names_a_defined_picture(self):
        cases = [
            # (a control of dialog 701, the problem reported; '' for none)
            ('control "#148" 5 "Static" SS_BITMAP 0 0 9 9', ''),
            ('control "" 5 "Static" SS_BITMAP 0 0 9 9', ''),
            ('control "#149" 5 "Static" SS_BITMAP 0 0 9 9', 'picture 149'),
            ('control "#150" 5 "Static" WS_GROUP|SS_ICON 0 0 9 9', 'picture 150'),
            ('control "#151" 5 "Button" BS_PUSHBUTTON 0 0 9 9', ''),
        ]
        for control, problem in cases:
            with self.subTest(control=control):
                tree = {**TREE, 'resources/lang/English/B.rc.txt': f'dialog 701 0 0 10 10\n  {control}\nend\n'}
                code, out = run_tree(tree)
                self.assertEqual(code, 1 if problem else 0, out)
                if problem:
                    self.assertIn(f'B.rc.txt:2: {problem} is asked for and no resource defines it', out)

    def test_tests_are_not_scanned_and_libraries_are(self):
        code, out = run_tree({**TREE, 'app/ui/tests/PageTest.cpp': 'void T() { Text(512); }'})
        self.assertEqual(code, 0, out)
        code, out = run_tree({**TREE, 'libs/dyn/Page.cpp': 'void T() { MLoadString(513, buffer, 64); }'})
        self.assertEqual(code, 1, out)
        self.assertIn('libs/dyn/Page.cpp:1: string 513', out)

    def test_an_id_placed_elsewhere_that_is_defined_here_is_reported(self):
        tree = dict(TREE)
        tree['tools/resource-ids-elsewhere.txt'] += 'string 300  defined here all the same\n'
        code, out = run_tree(tree)
        self.assertEqual(code, 1, out)
        self.assertIn('resource-ids-elsewhere.txt:3: string 300 is defined here now', out)

    def test_toolbar_buttons_follow_the_icon_map(self):
        bars = ('toolbar "TOOLBAR::BAR" 16 16\n  button 10  # Bar.First\n  separator\n'
                '  button 11  # Bar.Second\nend\nbitmap "TOOLBAR::BAR" "toolbars/bar.bmp"\n'
                'resource PNG "TOOLBAR_SMALL::BAR" "toolbars/bar_small.png"\n')
        icon_map = ('toolbar BAR bitmap small\nBAR 0 Bar.First edit-copy\nBAR 1 Bar.Second edit-cut\n'
                    'BAR 2 unused.2 placeholder "nothing shows it"\n')
        page = bars + 'toolbar "POPUP::PAGE" 18 18\n  button 20  # Page.Show\n  button 21  # Page.Hide\nend\n'
        page_strip = 'strip POPUP::PAGE pages/page.png 18x18\nPOPUP::PAGE 0 Page.Show edit-copy\nPOPUP::PAGE 1 Page.Hide edit-cut\n'
        readme = '# X\n- Toolbar cells no command shows yet are drawn as placeholders (a disc):\n  BAR 2.\n- Next.\n'
        cases = [
            # (toolbar source, map, README, expected exit code, text the report must hold)
            (bars, icon_map, readme, 0, ''),
            (bars.replace('Bar.Second', 'Bar.Other'), icon_map, readme, 1,
             'button 11 (Bar.Other) is cell 1 of BAR, which resources/icons/icons.map gives to Bar.Second'),
            (bars, icon_map.replace('BAR 2 unused.2 placeholder "nothing shows it"\n', '').replace(
                'BAR 1 Bar.Second edit-cut\n', ''), readme.replace('BAR 2', ''), 1, 'has 2 buttons and'),
            (bars.replace('bar_small', 'bar_large').replace('TOOLBAR_SMALL', 'TOOLBAR_LARGE'), icon_map, readme, 1,
             '"toolbars/bar_large.png" is not composed'),
            (bars, icon_map, readme.replace('BAR 2', 'BAR 1-2'), 1, 'the placeholder cells are listed as "BAR 1-2"'),
            # A file that holds only the first cells holds one per button.
            (bars, icon_map.replace('bitmap small', 'bitmap small:2'), readme, 0, ''),
            (bars, icon_map.replace('bitmap small', 'bitmap small:3'), readme, 1,
             'toolbar BAR has 2 buttons and its small file in resources/icons/icons.map 3 cells'),
            (bars.replace('BAR"', 'OTHER"').replace('::BAR', '::OTHER'), icon_map, readme, 1,
             'toolbar OTHER has no cells'),
            # A page's menu strip: checked once the map has it, left alone while it is drawn by hand.
            (page, icon_map + page_strip, readme, 0, ''),
            (page.replace('Page.Hide', 'Page.Show'), icon_map + page_strip, readme, 1,
             'button 21 (Page.Show) is cell 1 of POPUP::PAGE, which resources/icons/icons.map gives to Page.Hide'),
            (page.replace('Page.Hide', 'Page.Show'), icon_map, readme, 0, ''),
        ]
        for source, mapped, text, code, report in cases:
            with self.subTest(report=report):
                got, out = run_tree({**TREE, 'resources/lang/English/Bars.rc.txt': source,
                                     'resources/lang/English/Tips.rc.txt': TIPS,
                                     'resources/icons/icons.map': mapped, 'README.md': text})
                self.assertEqual(got, code, out)
                self.assertIn(report, out)

    def test_menus_and_buttons_have_words_and_no_command_names(self):
        registrar = ('const Info kCommands[] = {\n    {30, L"Support.Tools.ConeSupport", 0},\n'
                     '    {31, L"Support.File.Save", 0},\n    {32, L"View.Zoom.Window", 0},\n'
                     '    {34, L"Tools.Slice.All", 0},\n    {35, L"File.Part.Import", 0},\n};\n')
        cases = [
            # (menu and toolbar source, expected exit code, text the report must hold)
            ('menu 5\n  popup "Tools"\n    item "Add cone support" 30\n    item "Zoom window" 32\n  end\nend\n', 0, ''),
            ('menu 5\n  popup "Tools"\n    item "" 30\n  end\nend\n', 1, 'menu item 30 has no text'),
            ('menu 5\n  popup "Tools"\n    item "Tools cone support" 30\n  end\nend\n', 1,
             'menu item "Tools cone support" is a command\'s name'),
            ('menu 5\n  popup "File"\n    item "File &save\\tCtrl+S" 31\n  end\nend\n', 1,
             'menu item "File &save\\tCtrl+S" is a command\'s name'),
            ('menu 5\n  popup "File"\n    item "Support.File.Save" 31\n  end\nend\n', 1, 'is a command\'s name'),
            ('strings\n  40 "Saves\\nSupport.File.Save"\nend\n', 1, 'string 40 "Support.File.Save" is a command\'s name'),
            ('toolbar "TOOLBAR::T" 16 16\n  button 33\nend\n', 1, 'button 33 has no tooltip and no menu caption'),
            ('toolbar "TOOLBAR::T" 16 16\n  button 33\n  button 30\nend\nstrings\n  33 "Does\\nDo"\nend\n'
             'menu 5\n  popup "Tools"\n    item "Add cone support" 30\n  end\nend\n', 0, ''),
        ]
        for source, code, report in cases:
            with self.subTest(report=report or source):
                got, out = run_tree({**TREE, 'resources/lang/English/B.rc.txt': source,
                                     'app/ui/Registrar.cpp': registrar})
                got_lines = [l for l in out.splitlines() if 'TOOLBAR::T' not in l and 'toolbar T ' not in l]
                self.assertEqual(any('B.rc.txt' in l for l in got_lines), code == 1, out)
                self.assertIn(report, out)

    def test_a_picture_comes_from_the_folder_or_the_map_never_both(self):
        source = 'bitmap 150 "pages/kept.bmp"\nresource PNG "PAGE" "pages/strip.png"\nresource 14 9 "pages/app_group.bin"\n'
        icon_map = 'strip PAGE pages/strip.png 18x18\nPAGE 0 Page.Show edit-copy\npicture 9 pages/app icon corvan 9\n'
        kept = {'resources/lang/English/pages/kept.bmp': ''}
        cases = [
            # (extra files, map, expected exit code, text the report must hold)
            (kept, icon_map, 0, ''),
            ({}, icon_map, 1, '"pages/kept.bmp" is neither beside the source nor composed'),
            ({**kept, 'resources/lang/English/pages/strip.png': ''}, icon_map, 1,
             '"pages/strip.png" is composed by resources/icons/icons.map and committed too'),
            (kept, icon_map.replace('picture 9 pages/app icon', 'picture 9 pages/other icon'), 1,
             '"pages/app_group.bin" is neither'),
        ]
        for extra, mapped, code, report in cases:
            with self.subTest(report=report):
                got, out = run_tree({**TREE, **extra, 'resources/lang/English/Pages.rc.txt': source,
                                     'resources/icons/icons.map': mapped})
                self.assertEqual(got, code, out)
                self.assertIn(report, out)


if __name__ == '__main__':
    unittest.main()
