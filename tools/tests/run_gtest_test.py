#!/usr/bin/env python3
"""tools/run-gtest over a probe program: failures, crashes, hangs and leaks are named, the
cases after a crash still run, and shards split the cases between them.

Usage: run_gtest_test.py PROBE
"""

import os
import subprocess
import sys
import tempfile
import unittest

RUNNER = os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'run-gtest')
PROBE = None
CASES = ['Probe.First', 'Probe.Fails', 'Probe.Crashes', 'Probe.Hangs', 'Probe.Leaks',
         'Probe.Dies', 'Probe.Last']


def run(*args, values=None, **switches):
    env = {k: v for k, v in os.environ.items() if not k.startswith('PROBE_')}
    env.update({k: '1' for k in switches})
    env.update(values or {})
    with tempfile.TemporaryDirectory() as tmp:
        log = os.path.join(tmp, 'sub', 'probe.log')
        report = os.path.join(tmp, 'report.txt')
        out = subprocess.run([sys.executable, RUNNER, '--log', log, '--report', report, *args, PROBE],
                             stdout=subprocess.PIPE, stderr=subprocess.STDOUT, env=env, timeout=120)
        with open(log, encoding='utf-8') as f:
            started = [line.split()[-1] for line in f if line.startswith('[ RUN      ]')]
        reported = ''
        if os.path.exists(report):
            with open(report, encoding='utf-8') as f:
                reported = f.read()
        return out.returncode, out.stdout.decode(), started, reported


class RunGtestTest(unittest.TestCase):
    def test_all_pass(self):
        code, out, started, reported = run()
        self.assertEqual(code, 0, out)
        self.assertIn('7 cases passed', out)
        self.assertEqual(started, CASES)
        self.assertEqual(reported, '')

    def test_failure_is_named_with_its_output(self):
        code, out, started, reported = run(PROBE_FAIL=1)
        self.assertEqual(code, 1)
        self.assertIn('asked to fail', out)
        self.assertIn('FAILED  Probe.Fails', out.splitlines()[-1])
        self.assertEqual(reported.strip(), 'RunGtestProbe: FAILED  Probe.Fails')

    def test_crash_is_named_and_later_cases_still_run(self):
        code, out, started, reported = run(PROBE_CRASH=1)
        self.assertEqual(code, 1)
        self.assertIn('CRASHED Probe.Crashes', out)
        self.assertEqual(started, CASES)
        self.assertEqual(started.count('Probe.Crashes'), 1)

    def test_hang_is_ended_and_named(self):
        code, out, started, reported = run('--case-timeout', '2', PROBE_HANG=1)
        self.assertEqual(code, 1)
        self.assertIn('TIMEOUT Probe.Hangs', out)
        self.assertEqual(started, CASES)

    def test_leak_at_exit_fails_the_program(self):
        if not os.environ.get('RUN_GTEST_PROBE_SANITIZED'):
            self.skipTest('the probe is built without LeakSanitizer')
        # Also when a failed case gives the program the exit code a leak gives it.
        for switches in ({'PROBE_LEAK': 1}, {'PROBE_LEAK': 1, 'PROBE_FAIL': 1}):
            code, out, started, reported = run(**switches)
            self.assertEqual(code, 1, out)
            self.assertIn('LeakSanitizer reported outside the cases', out)
            self.assertIn('Direct leak', out)

    def test_a_crash_of_the_leak_checker_itself_runs_the_cases_once_more(self):
        for crashes, code in ((1, 0), (2, 1)):
            with tempfile.TemporaryDirectory() as tmp:
                count = os.path.join(tmp, 'count')
                got, out, started, reported = run(values={'PROBE_CHECKER_CRASHES': str(crashes),
                                                          'PROBE_CHECKER_COUNT': count})
                self.assertEqual(got, code, out)
                self.assertEqual(started, CASES * 2)
                if code:
                    self.assertIn('the program ended badly outside its cases', reported)

    def test_shards_split_the_cases(self):
        seen = []
        for index in range(3):
            code, out, started, reported = run('--shard', f'{index}/3', PROBE_CRASH=1)
            self.assertEqual(code, 1 if 'Probe.Crashes' in started else 0, out)
            seen += started
        self.assertEqual(sorted(seen), sorted(CASES))

    def test_shuffle_prints_its_seed_and_that_seed_gives_the_order_again(self):
        code, out, first, reported = run('--shuffle', values={'CORVAN_TEST_SEED': '4242'})
        self.assertEqual(code, 0, out)
        self.assertIn('CORVAN_TEST_SEED=4242', out)
        self.assertEqual(sorted(first), sorted(CASES))
        code, out, again, reported = run('--shuffle', values={'CORVAN_TEST_SEED': '4242'})
        self.assertEqual(again, first)
        orders = {tuple(run('--shuffle', values={'CORVAN_TEST_SEED': str(seed)})[2]) for seed in (1, 2, 3, 4)}
        self.assertGreater(len(orders), 1, 'seeds give orders of their own')
        # A failure names the seed that gave its order; a crash still runs the cases after it.
        code, out, started, reported = run('--shuffle', PROBE_CRASH=1, values={'CORVAN_TEST_SEED': '7'})
        self.assertEqual(code, 1)
        self.assertEqual(sorted(started), sorted(CASES))
        self.assertIn('CORVAN_TEST_SEED=7', reported)


if __name__ == '__main__':
    PROBE = os.path.abspath(sys.argv.pop(1))
    unittest.main()
