#!/usr/bin/env python3
"""The export's regression run from the command line, the program run as a child:
`Corvan /test:ExportPlatform <list> <report>` exports each listed project unattended and
writes a report of every file it produced with its digest; the report matches the one kept
beside the list, and the run leaves no output folder behind.

    export_platform_cases.py <Corvan> <data folder> <scratch folder>
"""
import os
import shutil
import subprocess
import sys

program, data, scratch = (os.path.abspath(a) for a in sys.argv[1:4])
shutil.rmtree(scratch, ignore_errors=True)
work = os.path.join(scratch, "work")
home = os.path.join(scratch, "home")
tmp = os.path.join(home, "tmp")
for folder in (work, tmp):
    os.makedirs(folder)
for name in ("list.txt", "plate.corvan"):
    shutil.copy(os.path.join(data, name), work)

env = dict(os.environ, HOME=home, XDG_CONFIG_HOME=os.path.join(home, "config"),
           XDG_STATE_HOME=os.path.join(home, "state"), CORVAN_REGISTRY_DIR=os.path.join(home, "registry"),
           CORVAN_CONFIG_DIR=os.path.join(home, "corvan"), CORVAN_SHELL_ROOT=os.path.join(home, "shell"),
           TMPDIR=tmp, TMP=tmp, DISPLAY=":none", CORVAN_HEADLESS="1")
env.pop("CORVAN_INPUT_SCRIPT", None)

failures = []
report = os.path.join(work, "actual.log")
done = subprocess.run([program, "/test:ExportPlatform", os.path.join(work, "list.txt"), report], cwd=work, env=env,
                      capture_output=True, timeout=180)
if done.returncode != 0:
    failures.append(f"exit {done.returncode}: {done.stderr.decode('utf-8', 'replace')}")
with open(os.path.join(data, "expected.log"), "rb") as f:
    expected = f.read()
actual = open(report, "rb").read() if os.path.exists(report) else b""
if actual != expected:
    failures.append("the report differs from the expected one:\n" + actual.decode("utf-8", "replace"))
# The output folder lived in a private folder of the temporary folder, removed after the run.
left = [entry for entry in os.listdir(tmp) if entry.startswith("corvan-export-test-")]
if left:
    failures.append(f"the run left {left} in {tmp}")

for failure in failures:
    print(failure, file=sys.stderr)
sys.exit(1 if failures else 0)
