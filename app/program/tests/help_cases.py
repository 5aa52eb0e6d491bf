#!/usr/bin/env python3
"""`Corvan --help` and a wrong command line, the program run as a child: what it prints,
its exit code, and that it neither opens a display nor writes settings, logs or files.

    help_cases.py <Corvan> <scratch folder>
"""
import os
import shutil
import subprocess
import sys

program, scratch = (os.path.abspath(a) for a in sys.argv[1:3])
shutil.rmtree(scratch, ignore_errors=True)
os.makedirs(scratch)
home = os.path.join(scratch, "home")
work = os.path.join(scratch, "work")
os.makedirs(home)
os.makedirs(work)
# A file whose name begins with '-' is a file, not an option.
dashed = os.path.join(work, "-dashed.stl")
with open(dashed, "w") as f:
    f.write("solid x\nendsolid x\n")

# Every place the program keeps something points into the scratch home; a display that
# cannot open would make the program start headless, so a run that tried one still shows.
env = dict(os.environ, HOME=home, XDG_CONFIG_HOME=os.path.join(home, "config"),
           XDG_STATE_HOME=os.path.join(home, "state"), CORVAN_REGISTRY_DIR=os.path.join(home, "registry"),
           CORVAN_CONFIG_DIR=os.path.join(home, "corvan"), CORVAN_SHELL_ROOT=os.path.join(home, "shell"),
           TMPDIR=os.path.join(home, "tmp"), DISPLAY=":none", CORVAN_HEADLESS="1")
env.pop("CORVAN_INPUT_SCRIPT", None)

failures = []


def run(args):
    done = subprocess.run([program] + args, cwd=work, env=env, capture_output=True, timeout=60)
    return done.returncode, done.stdout.decode("utf-8", "replace"), done.stderr.decode("utf-8", "replace")


def untouched(name):
    left = [os.path.join(d, f) for d, _, files in os.walk(home) for f in files] + os.listdir(home)
    if left:
        failures.append(f"{name}: the run left {left}")
    if sorted(os.listdir(work)) != ["-dashed.stl"]:
        failures.append(f"{name}: the run wrote {os.listdir(work)} in its folder")


usage_parts = ["Usage: Corvan [files...] [-command <file>]", "-in <file>", "-mod <module>", "-event <name>",
               "-call, -caller <program>", "/BugTrap", "/test:ExportPlatform <project> <platform file>",
               "Exit codes:", "  0  done", "  1  the program did not start",
               "  2  the command line or the input script", "  3  the program ran, but"]

cases = [
    # name, arguments, exit code, usage on (stdout|stderr), a text on the error stream
    ("--help", ["--help"], 0, "out", None),
    ("-h", ["-h"], 0, "out", None),
    ("/?", ["/?"], 0, "out", None),
    ("help in capitals", ["-HELP"], 0, "out", None),
    ("help after files and keywords", ["a.stl", "-command", "job.xml", "--help"], 0, "out", None),
    ("help wins over an unknown option", ["-nonsense", "-h"], 0, "out", None),
    ("unknown dash option", ["-nonsense"], 2, "err", "unknown option 'nonsense'"),
    ("unknown slash option", ["/frobnicate", "a.stl"], 2, "err", "unknown option 'frobnicate'"),
    ("unknown double dash", ["--verbose"], 2, "err", "unknown option '-verbose'"),
    ("the first unknown is named", ["-x1", "-x2"], 2, "err", "unknown option 'x1'"),
]
for name, args, expected, where, text in cases:
    code, out, err = run(args)
    if code != expected:
        failures.append(f"{name}: exit {code}, expected {expected}\n{out}\n{err}")
    shown = out if where == "out" else err
    for part in usage_parts:
        if part not in shown:
            failures.append(f"{name}: no '{part}' in the std{where}:\n{shown}")
    if where == "out" and err:
        failures.append(f"{name}: the help wrote on the error stream: {err}")
    if text and text not in err:
        failures.append(f"{name}: no '{text}' in\n{err}")
    untouched(name)

# A keyword's value is never an option: `-command --help` names a command file, so the
# program starts (and fails on the missing file: exit 3, or 1 without a language library
# beside a build that has none), which is no usage error.
code, out, err = run(["-command", "-h"])
if code in (0, 2) or "Usage:" in out + err:
    failures.append(f"a keyword value read as the help: exit {code}\n{out}\n{err}")

if failures:
    print("\n".join(failures))
    sys.exit(1)
print(f"{len(cases) + 1} cases passed")
