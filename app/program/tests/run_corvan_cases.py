#!/usr/bin/env python3
"""`make run` as a new user tries it: run folders and part files whose names hold blanks,
shell characters and characters beyond ASCII, files that are no STL, a folder and a pipe.
Each case runs tools/run-corvan and checks its exit code, what it says and where the session
log went.

    run_corvan_cases.py <run-corvan> <Corvan> <scratch folder>
"""
import glob
import os
import shutil
import subprocess
import sys

script, program, scratch = sys.argv[1:4]
shutil.rmtree(scratch, ignore_errors=True)
os.makedirs(scratch)
# The run folder itself has an awkward name: logs, preferences, temporary and undo files go there.
odd = os.path.join(scratch, "run \u00f6dd &;'\" <x>")

failures = []


def run(file, name):
    args = [script, program, odd] + ([file] if file else [])
    done = subprocess.run(args, capture_output=True, timeout=120)
    return done.returncode, done.stdout.decode("utf-8", "replace"), done.stderr.decode("utf-8", "replace")


def check(name, ok, detail):
    if not ok:
        failures.append(f"{name}: {detail}")


def check_logs(name):
    # The session log, the preferences, the registry and the recovery folder are where the run
    # folder says, none in a folder of question marks.
    logs = os.path.join(odd, "home", ".local", "share", "Harrowgrove", "Corvan", "Logs")
    check(name, os.path.isdir(logs) and os.listdir(logs), f"no log in {logs}")
    for kept in (os.path.join("registry", "HKEY_CURRENT_USER.reg"), os.path.join("config", "recovery")):
        check(name, os.path.exists(os.path.join(odd, kept)), f"no {kept} in {odd}")
    # The preference set of the running version, in the user's preferences folder.
    sets = glob.glob(os.path.join(glob.escape(odd), "home", ".config", "Harrowgrove", "MiniCorvan",
                                  "Preferences", "*", "mpf_*.xml"))
    check(name, len(sets) == 1, f"preference sets in {odd}: {sets}")
    check(name, not any("?" in entry for entry in os.listdir(scratch)), str(os.listdir(scratch)))


# The generated part first: its file is the good part the other cases copy.
code, out, err = run(None, "generated")
check("generated", code == 0, f"exit {code}\n{out}\n{err}")
check("generated", "4 facets read: part 'part', triangles 4, points 4" in out, out)
check_logs("generated")
part = os.path.join(odd, "part.stl")

named = os.path.join(scratch, "\u90e8\u54c1 gr\u00f6\u00dfe &;'.stl")
shutil.copy(part, named)
letter = os.path.join(scratch, "letter.stl")
with open(letter, "w") as f:
    f.write("Dear reader, this is a letter and no mesh at all. " * 3)
short = os.path.join(scratch, "short.stl")
with open(part, "rb") as f:
    whole = f.read()
with open(short, "wb") as f:
    f.write(whole[:84 + 50 * 3 + 20])
folder = os.path.join(scratch, "folder.stl")
os.mkdir(folder)
pipe = os.path.join(scratch, "pipe.stl")
os.mkfifo(pipe)

cases = [
    # name, file, exit code, texts on the standard output, texts on the error stream
    ("odd name", named, 0, ["part '\u90e8\u54c1 gr\u00f6\u00dfe &;'', triangles 4", "Load project succeeded: 1 parts"], []),
    ("damaged", short, 0, ["3 facets read: part 'short'"], ["is damaged: it holds 3 whole facets, where its header announces 4"]),
    ("no STL", letter, 3, [], ["the import of", "failed:", "is not an STL file"]),
    ("folder", folder, 3, [], ["is not a file (a folder, a pipe or a device)"]),
    ("pipe", pipe, 3, [], ["is not a file (a folder, a pipe or a device)"]),
]
for name, file, expected, outs, errs in cases:
    code, out, err = run(file, name)
    check(name, code == expected, f"exit {code}, wanted {expected}\n{err}")
    for text in outs:
        check(name, text in out, f"no {text!r} in\n{out}")
    for text in errs:
        check(name, text in err, f"no {text!r} in\n{err}")
    # Messages read "Corvan: <text>", never with an empty or a repeated caption.
    check(name, "Corvan: Corvan:" not in err and "Corvan: :" not in err, err)
    check_logs(name)

if failures:
    print("\n".join(failures))
    sys.exit(1)
print(f"{1 + len(cases)} runs as expected")
