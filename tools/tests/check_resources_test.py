#!/usr/bin/env python3
"""The language library check on a small folder: clashes it must report, repeats it allows."""

import os
import subprocess
import sys
import tempfile
import unittest

CHECK = os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'check-resources')


def run(files):
    with tempfile.TemporaryDirectory() as folder:
        for name, text in files.items():
            with open(os.path.join(folder, name), 'w', encoding='utf-8') as f:
                f.write(text)
        done = subprocess.run([sys.executable, CHECK, folder], capture_output=True, text=True)
        return done.returncode, done.stdout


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


if __name__ == '__main__':
    unittest.main()
