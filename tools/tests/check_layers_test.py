#!/usr/bin/env python3
"""The layer check on small trees: what it must refuse, and what it must let through."""

import os
import subprocess
import sys
import tempfile
import unittest

CHECK = os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'check-layers')

RULES = """
set gui
  low/Window.h
module low
folder low
targets Low
uses -
module mid
folder mid
targets Mid
uses low
forbids @gui
module high
folder high
targets High
uses mid
# nested in low's folder, but above everything
module low/inner
folder low/inner
targets Inner
uses high
"""

# A module whose sub-folders are ordered, the folder itself lowest.
GROUPS = """
module grouped
folder grouped
targets Grouped
uses low
groups . base top top/deep
"""
# One empty header in each of its group folders.
GROUP_TREE = {'grouped/base/B.h': '', 'grouped/top/U.h': '', 'grouped/top/deep/V.h': ''}

# (name, extra rules, {file: text}, exit code, text the output must hold)
CASES = [
    ('own and lower modules', '',
     {'mid/A.cpp': '#include "mid/A.h"\n#include "low/X.h"\n#include "A.h"\n'}, 0, ''),
    ('a module two layers down', '', {'high/A.cpp': '#include "low/X.h"\n'}, 0, ''),
    ('include upward', '', {'mid/A.h': '#pragma once\n#include "high/X.h"\n'}, 1,
     'mid/A.h:2: mid may not include "high/X.h"'),
    ('include upward from a test', '', {'low/tests/T.cpp': '#include "mid/X.h"\n'}, 1,
     'low/tests/T.cpp:1: low may not include "mid/X.h"'),
    ('include upward by a relative path', '', {'mid/A.cpp': '#include "../high/X.h"\n'}, 1,
     'mid/A.cpp:1: mid may not include "../high/X.h"'),
    ('include of a module nested in the own folder', '', {'low/A.cpp': '#include "low/inner/B.h"\n'}, 1,
     'low may not include "low/inner/B.h" (low/inner is not below it)'),
    ('forbidden header of an allowed module', '', {'mid/A.cpp': '#include "low/Window.h"\n'}, 1,
     'mid/A.cpp:1: mid may not include "low/Window.h" (forbidden header)'),
    ('link upward', '', {'mid/CMakeLists.txt': 'add_library(Mid STATIC a.cpp)\n'
                                             'target_link_libraries(Mid PUBLIC Low\n  High)\n'}, 1,
     'mid/CMakeLists.txt:2: mid may not link High'),
    ('test program linking upward', '', {'low/CMakeLists.txt': 'corvan_tests(low LIBS Low Mid)\n'}, 1,
     'low/CMakeLists.txt:1: low may not link Mid'),
    ('fuzz target linking upward', '',
     {'mid/CMakeLists.txt': 'corvan_fuzz_target(f SOURCE f.cpp LIBS Low High SEEDS c)\n'}, 1,
     'mid/CMakeLists.txt:1: mid may not link High'),
    ('links downward; comments, variables and outside targets ignored', '',
     {'high/CMakeLists.txt': '# target_link_libraries(High PUBLIC Inner)\n'
                             'target_link_libraries(High PUBLIC Mid ${LIBS} GTest::gtest # Inner\n)\n'
                             'corvan_shared_library(High X_EXPORTS LIBS Low Mid)\n'}, 0, ''),
    ('listed exceptions', 'allow mid high/X.h High\n',
     {'mid/A.cpp': '#include "high/X.h"\n', 'mid/CMakeLists.txt': 'target_link_libraries(Mid PUBLIC High)\n'},
     0, ''),
    ('exception of another module does not help', 'allow low high/X.h\n',
     {'mid/A.cpp': '#include "high/X.h"\n'}, 1, 'mid may not include "high/X.h"'),
    ('groups: a header includes its own and lower groups, a source any', GROUPS,
     {'grouped/base/A.h': '#include "grouped/base/B.h"\n#include "grouped/X.h"\n',
      'grouped/top/deep/T.h': '#include "grouped/base/A.h"\n#include "grouped/top/U.h"\n',
      'grouped/base/A.cpp': '#include "grouped/top/T.h"\n',
      'grouped/tests/Fixture.h': '#include "grouped/top/T.h"\n'}, 0, ''),
    ('groups: a header includes a higher group', GROUPS,
     {**GROUP_TREE, 'grouped/base/A.h': '#pragma once\n#include "grouped/top/T.h"\n'}, 1,
     'grouped/base/A.h:2: grouped/base may not include "grouped/top/T.h" (grouped/top is not below it)'),
    ('groups: the module folder itself as the lowest group', GROUPS,
     {**GROUP_TREE, 'grouped/X.h': '#include "grouped/base/A.h"\n'}, 1,
     'grouped/X.h:1: grouped may not include "grouped/base/A.h" (grouped/base is not below it)'),
    ('groups: a file belongs to the deepest group folder', GROUPS,
     {**GROUP_TREE, 'grouped/top/U.h': '#include "grouped/top/deep/V.h"\n'}, 1,
     'grouped/top/U.h:1: grouped/top may not include "grouped/top/deep/V.h" (grouped/top/deep is not below it)'),
    ('groups: listed exception of the group', GROUPS + 'allow grouped/base grouped/top/T.h\n',
     {**GROUP_TREE, 'grouped/base/A.h': '#include "grouped/top/T.h"\n'}, 0, ''),
    ('groups: exception of another group does not help', GROUPS + 'allow grouped grouped/top/T.h\n',
     {**GROUP_TREE, 'grouped/base/A.h': '#include "grouped/top/T.h"\n'}, 1, 'grouped/base may not include'),
    ('groups: a group folder that does not exist', GROUPS.replace('top/deep', 'gone'),
     {'grouped/base/A.h': ''}, 1, 'grouped/gone:0: group folder of grouped does not exist'),
    ('groups: an exception naming no module or group', 'allow nowhere low/X.h\n', {}, 2,
     '"allow" names unknown module or group "nowhere"'),
    ('uses naming a module not above it', 'module top\nfolder top\nuses nowhere\n', {}, 2,
     '"top" uses "nowhere", which is not a module named above it'),
]


class CheckLayersTest(unittest.TestCase):
    def test_cases(self):
        for name, extra, files, code, expected in CASES:
            with self.subTest(name), tempfile.TemporaryDirectory() as root:
                with open(os.path.join(root, 'rules.txt'), 'w') as f:
                    f.write(RULES + extra)
                for path, text in files.items():
                    os.makedirs(os.path.join(root, os.path.dirname(path)), exist_ok=True)
                    with open(os.path.join(root, path), 'w') as f:
                        f.write(text)
                run = subprocess.run([sys.executable, CHECK, '--root', root,
                                      '--rules', os.path.join(root, 'rules.txt')],
                                     capture_output=True, text=True)
                output = run.stdout + run.stderr
                self.assertEqual(run.returncode, code, output)
                self.assertIn(expected, output)


REAL_RULES = os.path.join(os.path.dirname(CHECK), 'layers.txt')


def real_tree(root):
    """The real rules over an empty tree: every module folder and group folder made."""
    folder = None
    with open(REAL_RULES) as f:
        for line in f:
            words = line.split()
            if len(words) >= 2 and words[0] == 'folder':
                folder = words[1]
                os.makedirs(os.path.join(root, folder), exist_ok=True)
            elif words and words[0] == 'groups' and folder:
                for group in words[1:]:
                    os.makedirs(os.path.join(root, folder, group), exist_ok=True)


class RealRulesTest(unittest.TestCase):
    """The render layer stands above the kernel and below everything of the model."""

    def run_with(self, path, text):
        with tempfile.TemporaryDirectory() as root:
            real_tree(root)
            os.makedirs(os.path.join(root, os.path.dirname(path)), exist_ok=True)
            with open(os.path.join(root, path), 'w') as f:
                f.write(text)
            run = subprocess.run([sys.executable, CHECK, '--root', root, '--rules', REAL_RULES],
                                 capture_output=True, text=True)
            return run.returncode, run.stdout + run.stderr

    def test_render_uses_the_kernel_and_the_gui_library(self):
        code, output = self.run_with('app/render/d3d/A.cpp',
                                     '#include "kernel/mesh/M.h"\n#include "guicontrols/G.h"\n'
                                     '#include "platform/d3d/D3D9.h"\n')
        self.assertEqual(code, 0, output)

    def test_render_may_not_include_the_model(self):
        for header in ('model/scene/Scene.h', 'visual/VisualObjects.h', 'document/CorvanDoc.h'):
            with self.subTest(header):
                code, output = self.run_with('app/render/tests/T.cpp', '#include "%s"\n' % header)
                self.assertEqual(code, 1, output)
                self.assertIn('render may not include "%s"' % header, output)


if __name__ == '__main__':
    unittest.main()
