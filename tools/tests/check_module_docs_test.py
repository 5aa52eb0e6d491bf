#!/usr/bin/env python3
"""tools/check-module-docs over small trees of its own: a tree whose map and READMEs name
only what exists passes; a module without a README, a missing path in the map and a
missing file in a module README each fail and are named."""

import os
import subprocess
import sys
import tempfile
import unittest

CHECK = os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'check-module-docs')

LAYERS = """\
# two modules, the second nested in a folder of the same name as a top folder
module   kernel/mesh
folder   app/kernel/mesh
targets  Mesh
uses     -

module   tools/measure
prefix   measure
folder   app/tools/measure
targets  Measure
uses     kernel/mesh
"""

ARCHITECTURE = """\
# Map

```
floor 1   kernel/mesh  no/such/thing/in/a/diagram
```

- `app/kernel/mesh` the mesh, `kernel/mesh/core/MStlBase.h` its base
- tools/layers.txt the rules; `tools/measure` the measuring module
- `app/kernel/mesh/core/MStlBase` its file pair; `measure/Item.h` by include prefix
- `MStlBase.h` by name; `app/tools/*/Item.h` by pattern

| folder | what |
|---|---|
| `app/tools` | tools |
| plain words | and `make test`, `$CORVAN_CONFIG_DIR/corvan`, `<build>/include` |
"""

MESH_README = """\
# kernel/mesh

- `core/MStlBase.h`: the base; `MStlBase.cpp` beside it; tested by `tests/`
- Data lands in `Holdrex/baseplates/` of the user's folder and `printers.ini`.
"""

MEASURE_README = """\
# tools/measure

`Item.h` over `kernel/mesh/core/MStlBase.h`.
"""


def write(root, path, text=''):
    full = os.path.join(root, path)
    os.makedirs(os.path.dirname(full), exist_ok=True)
    with open(full, 'w', encoding='utf-8') as f:
        f.write(text)


def good_tree(root):
    write(root, 'tools/layers.txt', LAYERS)
    write(root, 'ARCHITECTURE.md', ARCHITECTURE)
    write(root, 'app/kernel/mesh/README.md', MESH_README)
    write(root, 'app/kernel/mesh/core/MStlBase.h')
    write(root, 'app/kernel/mesh/core/MStlBase.cpp')
    write(root, 'app/kernel/mesh/tests/MeshTest.cpp')
    write(root, 'app/tools/measure/README.md', MEASURE_README)
    write(root, 'app/tools/measure/Item.h')
    # A build folder is no part of the tree: what it holds does not make a name exist.
    write(root, 'build/test/app/kernel/mesh/Only.h')


def check(root):
    out = subprocess.run([sys.executable, CHECK, '--root', root], stdout=subprocess.PIPE,
                         stderr=subprocess.STDOUT, timeout=60)
    return out.returncode, out.stdout.decode()


class CheckModuleDocsTest(unittest.TestCase):
    def test_a_tree_that_names_only_what_exists_passes(self):
        with tempfile.TemporaryDirectory() as root:
            good_tree(root)
            code, out = check(root)
            self.assertEqual(code, 0, out)

    def test_each_missing_name_fails_and_is_named(self):
        cases = [
            ('a module without README',
             lambda root: os.remove(os.path.join(root, 'app/tools/measure/README.md')),
             'app/tools/measure/README.md: module tools/measure has no README.md'),
            ('a missing path in the map',
             lambda root: write(root, 'ARCHITECTURE.md', ARCHITECTURE + '\n- `app/kernel/mesh/gone/` old\n'),
             'ARCHITECTURE.md:17: names `app/kernel/mesh/gone/`'),
            ('a listed path in the map',
             lambda root: write(root, 'ARCHITECTURE.md', ARCHITECTURE + '\n- tools/check-gone the old check\n'),
             'ARCHITECTURE.md:17: names `tools/check-gone`'),
            ('a file only in a build folder',
             lambda root: write(root, 'ARCHITECTURE.md', ARCHITECTURE + '\n`app/kernel/mesh/Only.h`\n'),
             'ARCHITECTURE.md:17: names `app/kernel/mesh/Only.h`'),
            ('the map without its file',
             lambda root: os.remove(os.path.join(root, 'ARCHITECTURE.md')),
             'ARCHITECTURE.md: the map of the tree is missing'),
            ('a missing file of the module in its README',
             lambda root: write(root, 'app/kernel/mesh/README.md', MESH_README + '`core/MStlGone.h`\n'),
             'app/kernel/mesh/README.md:5: names `core/MStlGone.h`'),
            ('a missing file by name in a README',
             lambda root: write(root, 'app/tools/measure/README.md', MEASURE_README + '- `Gone.cpp`\n'),
             'app/tools/measure/README.md:4: names `Gone.cpp`'),
            ('a missing header by include prefix in a README',
             lambda root: write(root, 'app/tools/measure/README.md', MEASURE_README + '`measure/Gone.h`\n'),
             'app/tools/measure/README.md:4: names `measure/Gone.h`'),
        ]
        for what, spoil, expected in cases:
            with self.subTest(what), tempfile.TemporaryDirectory() as root:
                good_tree(root)
                spoil(root)
                code, out = check(root)
                self.assertEqual(code, 1, out)
                self.assertIn(expected, out)
                self.assertEqual(len([l for l in out.splitlines() if ': ' in l and 'problems' not in l]), 1, out)

    def test_a_tree_without_layer_rules_is_refused(self):
        with tempfile.TemporaryDirectory() as root:
            code, out = check(root)
            self.assertEqual(code, 2, out)
            self.assertIn('layer rules are missing', out)


if __name__ == '__main__':
    unittest.main()
