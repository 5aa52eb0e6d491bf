#!/usr/bin/python3
"""The toolbar picture composer on a small theme of its own: the lookup by size and through
the inherited theme, the cell sizes, the bitmap's magenta, the failure that names the map
line, and the same bytes from the same theme."""

import os
import subprocess
import sys
import tempfile
import unittest

from PIL import Image

COMPOSE = os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'compose-icons')


def make_theme(root):
    """Theme 'test' (16 and 22 px actions, 64 px apps) inheriting 'hicolor' (48 px only)."""
    themes = {
        'test': ('Inherits=hicolor\n', {'16x16/actions': 16, '22x22/actions': 22, '64x64/apps': 64}),
        'hicolor': ('', {'48x48/apps': 48}),
    }
    for name, (inherits, dirs) in themes.items():
        folder = os.path.join(root, name)
        os.makedirs(folder)
        text = '[Icon Theme]\nName=%s\n%sDirectories=%s\n\n' % (name, inherits, ','.join(dirs))
        for d, size in dirs.items():
            text += '[%s]\nSize=%d\nType=Threshold\n\n' % (d, size)
            os.makedirs(os.path.join(folder, d))
        with open(os.path.join(folder, 'index.theme'), 'w') as f:
            f.write(text)

    def icon(path, size, colour):
        # A square with a transparent border and a quarter of another colour: several colours.
        image = Image.new('RGBA', (size, size), (0, 0, 0, 0))
        for y in range(1, size - 1):
            for x in range(1, size - 1):
                image.putpixel((x, y), colour if x < size // 2 else (255, 255, 255, 255))
        image.save(path)

    icon(os.path.join(root, 'test', '16x16/actions/edit-copy.png'), 16, (200, 0, 0, 255))
    icon(os.path.join(root, 'test', '22x22/actions/edit-copy.png'), 22, (0, 200, 0, 255))
    icon(os.path.join(root, 'test', '64x64/apps/corvan.png'), 64, (0, 0, 200, 255))
    icon(os.path.join(root, 'hicolor', '48x48/apps/only-here.png'), 48, (0, 120, 120, 255))
    return os.path.join(root, 'test')


MAP = '''toolbar BAR bitmap small large
BAR 0 Bar.Copy edit-copy
BAR 1 Bar.Inherited only-here
BAR 2 unused.2 placeholder "nothing shows it yet"
toolbar STEPS steps
STEPS 0 Steps.First corvan
picture 9 banner.png banner corvan "Corvan"
'''
# A page's button strip: cells wider than the icons.
STRIP = '''strip PAGE pages/button.png 25x18 icon=16
PAGE 0 Page.Copy edit-copy
PAGE 1 Page.Inherited only-here
strip KEYED pages/keyed.bmp 16x16 mask=ffffff
KEYED 0 Keyed.Copy edit-copy
KEYED 1 Keyed.Inherited only-here
'''

# A dialog's small picture on the face colour; one of 20 px holding the 16 px icon (the theme's
# 22 px one is another drawing); an icon group of one 16 px image; a cursor with the icon as badge;
# one drawn over a dialog's own background, keyed on magenta.
PICTURE = '''picture 10 pictures/small.bmp bitmap edit-copy 16
picture 11 pictures/centred.bmp bitmap edit-copy 20 16
picture 12 pictures/one icon edit-copy 12 16
picture 13 pictures/pointer cursor edit-copy 13
picture 14 pictures/over.bmp keyed edit-copy 20 16
'''


def compose(root, theme, text, out):
    path = os.path.join(root, 'icons.map')
    with open(path, 'w') as f:
        f.write(text)
    return subprocess.run([sys.executable, COMPOSE, '--map', path, '--theme', theme, '--out', out,
                           '--stamp', os.path.join(out, 'stamp')], capture_output=True, text=True)


class ComposeIcons(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.TemporaryDirectory()
        self.root = self.dir.name
        self.theme = make_theme(self.root)

    def tearDown(self):
        self.dir.cleanup()

    def test_strips_take_the_sizes_and_icons_the_map_names(self):
        out = os.path.join(self.root, 'out')
        done = compose(self.root, self.theme, MAP + STRIP + PICTURE, out)
        self.assertEqual(done.returncode, 0, done.stderr)
        cases = [
            # (file, size, pixel, colour there)
            ('toolbars/bar_small.png', (48, 16), (3, 8), (200, 0, 0, 255)),      # the 16 px icon
            ('toolbars/bar_large.png', (72, 24), (4, 12), (0, 200, 0, 255)),     # 22 px, centred
            ('toolbars/bar_large.png', (72, 24), (0, 12), (0, 0, 0, 0)),         # its margin
            ('toolbars/bar_large.png', (72, 24), (30, 12), (0, 120, 120, 255)),  # from hicolor
            ('toolbars/bar.bmp', (48, 16), (0, 0), (255, 0, 255)),               # transparent: magenta
            ('toolbars/bar.bmp', (48, 16), (3, 8), (200, 0, 0)),
            ('toolbars/steps_large.png', (72, 72), (20, 36), (0, 0, 200, 255)),  # 64 px, centred
            ('toolbars/steps_large.png', (72, 72), (2, 36), (0, 0, 0, 0)),       # never scaled up
            ('pages/button.png', (50, 18), (6, 9), (200, 0, 0, 255)),            # 16 px in 25 x 18
            ('pages/button.png', (50, 18), (3, 9), (0, 0, 0, 0)),                # its margin
            ('pages/button.png', (50, 18), (31, 9), (0, 120, 120, 255)),         # 48 px scaled down
            ('pages/keyed.bmp', (32, 16), (0, 0), (255, 255, 255)),              # the loader's key
            ('pages/keyed.bmp', (32, 16), (3, 8), (200, 0, 0)),
            ('pages/keyed.bmp', (32, 16), (12, 8), (254, 254, 254)),             # white kept opaque
            ('pictures/small.bmp', (16, 16), (3, 8), (200, 0, 0)),               # the 16 px icon
            ('pictures/small.bmp', (16, 16), (0, 0), (240, 240, 240)),           # on the dialog face
            ('pictures/centred.bmp', (20, 20), (5, 10), (200, 0, 0)),            # the 16 px icon...
            ('pictures/centred.bmp', (20, 20), (1, 10), (240, 240, 240)),        # ...centred, unscaled
            ('pictures/over.bmp', (20, 20), (5, 10), (200, 0, 0)),               # the 16 px icon...
            ('pictures/over.bmp', (20, 20), (1, 10), (255, 0, 255)),             # ...on magenta
        ]
        for name, size, pixel, colour in cases:
            with self.subTest(name=name, pixel=pixel):
                image = Image.open(os.path.join(out, name))
                self.assertEqual(image.size, size)
                self.assertEqual(image.getpixel(pixel), colour)
        # The icon group names its one image by the id the map gives, and no other size is written.
        with open(os.path.join(out, 'pictures/one_group.bin'), 'rb') as f:
            group = f.read()
        self.assertEqual((group[4], group[6], group[18]), (1, 16, 12))
        self.assertEqual(len(group), 6 + 14)
        self.assertFalse(os.path.exists(os.path.join(out, 'pictures/one_32.bin')))
        with open(os.path.join(out, 'pictures/one_16.bin'), 'rb') as f:
            self.assertEqual(f.read(12)[4:12], (16).to_bytes(4, 'little') + (32).to_bytes(4, 'little'))
        # The cursor: a group of one 32 px two-colour picture with its id, the hot spot on the
        # arrow's tip, and the badge's dark (red) and light (white) halves in black and white.
        with open(os.path.join(out, 'pictures/pointer_group.bin'), 'rb') as f:
            group = f.read()
        with open(os.path.join(out, 'pictures/pointer_image.bin'), 'rb') as f:
            image = f.read()
        self.assertEqual(group[:6], bytes([0, 0, 2, 0, 1, 0]))
        self.assertEqual((group[6], group[8], group[12], group[18]), (32, 64, 1, 13))
        self.assertEqual(int.from_bytes(group[14:18], 'little'), len(image))
        self.assertEqual(image[:4], bytes([1, 0, 1, 0]))
        self.assertEqual(image[4 + 14], 1, 'one bit a pixel')

        def pixel(x, y):  # 'k', 'w' or None, from the bottom-up colour and mask halves
            row = 31 - y
            colour = image[52 + row * 4 + x // 8] >> (7 - x % 8) & 1
            masked = image[52 + 128 + row * 4 + x // 8] >> (7 - x % 8) & 1
            return None if masked else 'w' if colour else 'k'
        self.assertIsNotNone(pixel(1, 1))
        self.assertEqual((pixel(19, 23), pixel(27, 23), pixel(0, 31)), ('k', 'w', None))
        # A file that holds only the first cells, beside one of the same bar that holds them all.
        done = compose(self.root, self.theme, MAP.replace('bitmap small large', 'bitmap small:2 large'), out)
        self.assertEqual(done.returncode, 0, done.stderr)
        for name, size in (('toolbars/bar_small.png', (32, 16)), ('toolbars/bar_large.png', (72, 24))):
            with self.subTest(name=name, limited=True), Image.open(os.path.join(out, name)) as image:
                self.assertEqual(image.size, size)
        placeholder = Image.open(os.path.join(out, 'toolbars/bar_large.png')).crop((48, 0, 72, 24))
        self.assertGreaterEqual(len(placeholder.getcolors(10000)), 8, 'a placeholder is not a flat square')
        with Image.open(os.path.join(out, 'banner.png')) as banner:
            self.assertEqual(banner.size[1], 40)

    def test_the_same_theme_gives_the_same_bytes(self):
        outputs = []
        for run in ('one', 'two'):
            out = os.path.join(self.root, run)
            self.assertEqual(compose(self.root, self.theme, MAP, out).returncode, 0)
            files = {}
            for folder, _, names in os.walk(out):
                for n in names:
                    with open(os.path.join(folder, n), 'rb') as f:
                        files[os.path.relpath(os.path.join(folder, n), out)] = f.read()
            outputs.append(files)
        self.assertEqual(outputs[0], outputs[1])

    def test_a_bad_map_fails_naming_its_line(self):
        cases = [
            (MAP.replace('only-here', 'no-such-icon'), 'icons.map:3: no icon \'no-such-icon\''),
            (MAP.replace('BAR 2 unused.2', 'BAR 3 unused.2'), 'toolbar BAR has no line for cell 2'),
            (MAP + 'BAR 0 Bar.Again edit-copy\n', 'icons.map:8: cell 0 of BAR is already mapped'),
            (MAP + 'OTHER 0 X edit-copy\n', 'icons.map:8: toolbar OTHER is not declared above'),
            (MAP.replace('placeholder "nothing shows it yet"', 'placeholder'), 'placeholder "<why>" expected'),
            (MAP + STRIP.replace('25x18', '25'), "icons.map:8: 'strip <NAME> <file> <width>x<height>"),
            (MAP.replace('small large', 'small:4 large'), "icons.map:1: toolbar BAR's small file asks for 4 cells of its 3"),
            (MAP.replace('small large', 'small:x large'), "icons.map:1: 'toolbar <RESOURCE>"),
            (MAP + STRIP.replace('25x18 icon=16', '25x18 mask=ffffff'), 'icons.map:8: ' + "'strip <NAME>"),
            (MAP + 'picture 12 one icon edit-copy 12 17\n', "icons.map:8: an icon's sizes are"),
            (MAP + 'picture 13 pointer cursor edit-copy\n', "icons.map:8: 'picture <group> <file> cursor"),
        ]
        for text, message in cases:
            with self.subTest(message=message):
                out = os.path.join(self.root, 'bad')
                done = compose(self.root, self.theme, text, out)
                self.assertEqual(done.returncode, 1)
                self.assertIn(message, done.stderr)
                self.assertFalse(os.path.exists(os.path.join(out, 'stamp')), 'no stamp after a failure')


if __name__ == '__main__':
    unittest.main()
