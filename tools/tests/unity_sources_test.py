#!/usr/bin/env python3
"""The library batches of tools/unity-sources over small sources: which sources may share a
compiler run, and in which order."""

import os
import subprocess
import sys
import tempfile
import unittest

TOOL = os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'unity-sources')


def batches(files, size=8):
    """The batches of the sources named in files (name -> text), as lists of names."""
    with tempfile.TemporaryDirectory() as folder:
        paths = []
        for name, text in files.items():
            path = os.path.join(folder, name)
            os.makedirs(os.path.dirname(path), exist_ok=True)
            with open(path, 'w', encoding='utf-8') as f:
                f.write(text)
            if name.endswith('.cpp'):
                paths.append(path)
        prefix = os.path.join(folder, 'out', 'lib_unity')
        os.makedirs(os.path.dirname(prefix))
        count = subprocess.run([sys.executable, TOOL, '--library', prefix, '0', str(size), *paths],
                               capture_output=True, text=True, check=True)
        done = subprocess.run([sys.executable, TOOL, '--library', prefix, count.stdout.strip(),
                               str(size), *paths], capture_output=True, text=True)
        if done.returncode:
            raise AssertionError(done.stderr)
        result = []
        for index in range(int(count.stdout)):
            with open(f'{prefix}_{index}.cpp', encoding='utf-8') as f:
                names = [line.split('"')[1][len(folder) + 1:] for line in f if line.startswith('#include')]
            result.append(names)
        return result


def together(result, a, b):
    return any(a in batch and b in batch for batch in result)


class LibraryBatches(unittest.TestCase):
    def test_file_local_names_keep_sources_apart(self):
        cases = [
            # (first source, second source, whether they may share a batch)
            ('namespace {\nint Helper() { return 1; }\n}\n',
             'namespace {\nint Helper() { return 2; }\n}\n', False),
            ('static int Helper() { return 1; }\n', 'static int Helper() { return 2; }\n', False),
            ('namespace a {\nnamespace {\nconstexpr int kSize = 1;\n}\n}\n',
             'constexpr double kSize = 2.0;\n', False),
            ('namespace {\nstruct State {\n    int x;\n};\n}\n',
             'namespace {\nstruct State {\n    double y;\n};\n}\n', False),
            ('namespace {\nenum Kind { One, Two };\n}\n', 'namespace {\nconst int Two = 2;\n}\n', False),
            ('namespace {\nusing Grid = int;\n}\n', 'namespace {\nusing Grid = double;\n}\n', False),
            # A macro's use at file scope needs no ';' after it.
            ('IMPLEMENT_DYNAMIC(A, B)\n\nnamespace {\nconstexpr int kSize = 1;\n}\n',
             'constexpr int kSize = 2;\n', False),
            ('IMPLEMENT_DYNAMIC(A, B)\nconstexpr int kSize = 1;\n', 'static int kSize = 2;\n', False),
            # A // in a string starts no comment; a pointer to a function is a name too.
            ('const wchar_t* const kPage = L"https://example.com";\n'
             'namespace {\nint Text() { return Say("1"); }\n}\n',
             'namespace {\nint Text() { return 2; }\n}\n', False),
            ("const char kSlash = '/';\nconst char* kRule = \"/*\";\nnamespace {\nint Text() { return 1; }\n}\n",
             'namespace {\nint Text() { return 2; }\n}\n', False),
            ('namespace {\nvoid (*g_hook)(bool show) = nullptr;\n}\n', 'namespace {\nint g_hook = 0;\n}\n', False),
            # A function template's body ends its declaration, as a function's does.
            ('namespace {\ntemplate <class T>\nint Id(T t) { return 1; }\nconstexpr int kSize = 1;\n}\n',
             'constexpr int kSize = 2;\n', False),
            ('namespace {\ntemplate <class T>\nstruct Box {\n    T t;\n};\n}\n',
             'namespace {\nstruct Box {\n    int t;\n};\n}\n', False),
            # A file-local name that another source uses: that one's header declares it too.
            ('namespace {\nstruct Crossing {\n    int x;\n};\n}\n',
             '#include "Sweep.h"\nvoid Sweep::Run() { Crossing c; (void)c; }\n', False),
            # A function of a library's class, or a helper of another name, clashes with nothing.
            ('void Mesh::Clear() { int Helper = 0; (void)Helper; }\n',
             'namespace {\nint Helper() { return 2; }\n}\n', True),
            ('namespace {\nint Helper() { return 1; }\n}\n',
             'namespace {\nint Other() { return 2; }\n}\n', True),
        ]
        for first, second, shared in cases:
            with self.subTest(first=first, second=second):
                result = batches({'a.cpp': first, 'b.cpp': second})
                self.assertEqual(together(result, 'a.cpp', 'b.cpp'), shared, result)

    def test_a_macro_left_defined_keeps_its_word_out(self):
        result = batches({'a.cpp': '#define Check(x) x\nint A() { return Check(1); }\n',
                          'b.cpp': 'int B(int Check) { return Check; }\n',
                          'c.cpp': 'int C() { return 3; }\n'})
        self.assertFalse(together(result, 'a.cpp', 'b.cpp'), result)
        self.assertTrue(together(result, 'a.cpp', 'c.cpp'), result)

    def test_sources_that_change_later_reading_come_last(self):
        using = 'using namespace detail;\nint U() { return Window(); }\n'
        result = batches({'a.cpp': using, 'b.cpp': 'int B() { return 2; }\n',
                          'c.cpp': using.replace('U()', 'V()'),
                          'd.cpp': 'using namespace other;\nint D() { return 4; }\n'})
        self.assertTrue(together(result, 'a.cpp', 'c.cpp'), result)
        self.assertFalse(together(result, 'a.cpp', 'd.cpp'), result)
        for batch in result:
            if 'b.cpp' in batch and len(batch) > 1:
                self.assertEqual(batch[0], 'b.cpp', result)

    def test_a_using_directive_stays_away_from_a_name_it_would_make_ambiguous(self):
        result = batches({'a.cpp': 'namespace {\nstruct Window {};\n}\n',
                          'b.cpp': 'using namespace detail;\nint B() { return Window(); }\n'})
        self.assertFalse(together(result, 'a.cpp', 'b.cpp'), result)

    def test_a_macro_header_counts_through_the_trees_headers(self):
        result = batches({'lib/x11/Backend.h': '#include <X11/Xlib.h>\n',
                          'lib/x11/a.cpp': '#include "lib/x11/Backend.h"\nint A() { return 1; }\n',
                          'lib/b.cpp': 'using namespace detail;\nint B() { return 2; }\n'})
        self.assertFalse(together(result, 'lib/x11/a.cpp', 'lib/b.cpp'), result)

    def test_batches_hold_at_most_size_sources(self):
        files = {f's{i}.cpp': f'int F{i}() {{ return {i}; }}\n' for i in range(7)}
        result = batches(files, size=3)
        self.assertEqual(sorted(len(b) for b in result), [1, 3, 3])


if __name__ == '__main__':
    unittest.main()
