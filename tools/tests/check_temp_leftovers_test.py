#!/usr/bin/env python3
"""tools/check-temp-leftovers over folders of its own: an empty run folder passes, whatever
is left in it fails and is named, and a run with another TMPDIR is skipped."""

import os
import subprocess
import sys
import tempfile
import unittest

CHECK = os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'check-temp-leftovers')


def check(folder, tmpdir):
    env = {k: v for k, v in os.environ.items() if k != 'TMPDIR'}
    if tmpdir is not None:
        env['TMPDIR'] = tmpdir
    out = subprocess.run([sys.executable, CHECK, folder], stdout=subprocess.PIPE,
                         stderr=subprocess.STDOUT, env=env, timeout=60)
    return out.returncode, out.stdout.decode()


class CheckTempLeftoversTest(unittest.TestCase):
    def test_the_run_folder_is_judged_by_what_it_holds(self):
        with tempfile.TemporaryDirectory() as root:
            run = os.path.join(root, 'tmp')
            os.mkdir(run)
            code, out = check(run, run + '/')
            self.assertEqual(code, 0, out)
            os.mkdir(os.path.join(run, 'corvan-test-abc123'))
            open(os.path.join(run, 'corvan-test-abc123', 'part.stl'), 'w').close()
            open(os.path.join(run, 'cmd1.tmp'), 'w').close()
            code, out = check(run, run)
            self.assertEqual(code, 1, out)
            self.assertIn('corvan-test-abc123/  [part.stl]', out)
            self.assertIn('cmd1.tmp', out)

    def test_another_temporary_folder_is_not_judged(self):
        with tempfile.TemporaryDirectory() as root:
            open(os.path.join(root, 'someone-elses'), 'w').close()
            for tmpdir in (None, '/tmp'):
                code, out = check(root, tmpdir)
                self.assertEqual(code, 77, out)
                self.assertIn('skipped', out)


if __name__ == '__main__':
    unittest.main()
