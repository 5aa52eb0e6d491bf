#!/usr/bin/env python3
"""The program's first start in a fresh home folder, headless: every file it writes lies in a
place that README's "Where Corvan keeps things" lists, nothing lands in Windows-named folders,
paths it stores use '/', and the folders of an earlier version are moved, nothing lost.

    first_start_cases.py <Corvan> <README.md> <scratch folder>
"""
import os
import re
import shutil
import subprocess
import sys

program, readme, scratch = (os.path.abspath(a) for a in sys.argv[1:4])
shutil.rmtree(scratch, ignore_errors=True)
os.makedirs(scratch)
failures = []

# The places the README names below the home folder, from its section alone.
with open(readme, encoding="utf-8") as f:
    text = f.read()
section = text.split("## Where Corvan keeps things", 1)[1].split("\n## ", 1)[0]
# (The earlier version's folders it names are where nothing may be written.)
places = sorted({p.rstrip("/") + "/" for p in re.findall(r"`(~/[^`<]*)", section)
                 if not p.startswith(("~/AppData", "~/ProgramData"))})
if not places:
    sys.exit("README lists no place below ~/")


def listed(relative):
    return any(("~/" + relative).startswith(p) for p in places)


def run(name, home, arguments=()):
    """The program started in `home` as a user would start it: no test override, no display."""
    os.makedirs(home, exist_ok=True)
    tmp = os.path.join(scratch, name + "-tmp")
    os.makedirs(tmp, exist_ok=True)
    script = os.path.join(scratch, name + "-input.txt")
    with open(script, "w") as f:
        f.write("command 57665\n")  # File, Exit
    env = {k: v for k, v in os.environ.items()
           if not k.startswith(("XDG_", "CORVAN_")) and k not in ("DISPLAY", "TMP", "TEMP")}
    env.update(HOME=home, TMPDIR=tmp, CORVAN_HEADLESS="1", CORVAN_INPUT_SCRIPT=script)
    done = subprocess.run([program, *arguments], cwd=tmp, env=env, capture_output=True, timeout=300)
    if done.returncode != 0:
        failures.append(f"{name}: exit {done.returncode}\n{done.stdout.decode(errors='replace')}"
                        f"\n{done.stderr.decode(errors='replace')}")
    return sorted(os.path.relpath(os.path.join(d, f), home) for d, _, files in os.walk(home) for f in files)


def read(path):
    with open(path, "rb") as f:
        data = f.read()
    return data.decode("utf-16") if data[:2] in (b"\xff\xfe", b"\xfe\xff") or b"<\x00?\x00" in data[:4] \
        else data.decode("utf-8", "replace")


# 1. A fresh home, a part opened from the command line.
home = os.path.join(scratch, "fresh")
part = os.path.join(scratch, "fresh-tmp", "cube.stl")
os.makedirs(os.path.dirname(part))
with open(part, "w") as f:
    f.write("solid c\nfacet normal 0 0 1\nouter loop\nvertex 0 0 0\nvertex 1 0 0\nvertex 0 1 0\n"
            "endloop\nendfacet\nendsolid c\n")
files = run("fresh", home, [part])
for f in files:
    if not listed(f):
        failures.append(f"fresh: ~/{f} lies in no place README lists ({places})")
for windows in ("AppData", "ProgramData"):
    if os.path.exists(os.path.join(home, windows)):
        failures.append(f"fresh: the home folder holds {windows}")
for wanted in ("corvan/registry/", "Preferences/", "Logs/"):
    if not any(wanted in f for f in files):
        failures.append(f"fresh: nothing written in a '{wanted}' folder: {files}")
# What the program stores for the user names the files as the file system does.
stored = [f for f in files if f.endswith((".reg", ".xml"))]
for f in stored:
    for line in read(os.path.join(home, f)).splitlines():
        for path in re.findall(r"(?:=|>)((?:/|\\)[^<%;]*)", line):
            if home in path.replace("\\", "/") and "\\" in path:
                failures.append(f"fresh: ~/{f} stores a Windows path: {path}")
registry = read(os.path.join(home, ".config/corvan/registry/HKEY_CURRENT_USER.reg"))
if part not in registry:
    failures.append(f"fresh: the recent-file list does not name {part}")

fresh_set = os.path.join(home, ".config/Harrowgrove/MiniCorvan/Preferences/0.0.0.00/mpf_defaults_Corvan.xml")
fresh_home = home

# 2. An earlier version's folders: moved into their places, a taken name left where it was;
# the folders its preference set names are followed there.
home = os.path.join(scratch, "earlier")
earlier_set = "AppData/Roaming/Harrowgrove/MiniCorvan/Preferences/0.0.0.00/mpf_defaults_Corvan.xml"
os.makedirs(os.path.dirname(os.path.join(home, earlier_set)))
with open(os.path.join(home, earlier_set), "w", encoding="utf-16") as f:
    f.write(read(fresh_set).replace(fresh_home + "/.local/share/Harrowgrove", home + "/ProgramData\\Harrowgrove")
            .replace(fresh_home + "/Documents", home + "/Documents"))
old_set = "AppData/Roaming/Harrowgrove/MiniCorvan/Preferences/9.9.9.99/mpf_kept.xml"
old_log = "ProgramData/Harrowgrove/Corvan/Logs/Corvan_2020_01_01_000000.log"
old_data = "AppData/Local/Harrowgrove/Corvan/kept.txt"
for name, content in ((old_set, "set"), (old_log, "log"), (old_data, "data")):
    os.makedirs(os.path.dirname(os.path.join(home, name)), exist_ok=True)
    with open(os.path.join(home, name), "w") as f:
        f.write(content)
files = run("earlier", home)
for name, now, content in ((old_set, ".config/Harrowgrove/MiniCorvan/Preferences/9.9.9.99/mpf_kept.xml", "set"),
                           (old_log, ".local/share/Harrowgrove/Corvan/Logs/Corvan_2020_01_01_000000.log", "log"),
                           (old_data, ".local/share/Harrowgrove/Corvan/kept.txt", "data")):
    path = os.path.join(home, now)
    if not os.path.isfile(path) or read(path) != content:
        failures.append(f"earlier: ~/{name} did not arrive as ~/{now}: {files}")
for windows in ("AppData", "ProgramData"):
    if os.path.exists(os.path.join(home, windows)):
        failures.append(f"earlier: ~/{windows} is still there: {files}")
moved_set = read(os.path.join(home, earlier_set.replace("AppData/Roaming", ".config")))
if "ProgramData" in moved_set or home + "/.local/share/Harrowgrove/Corvan/Logs<" not in moved_set:
    failures.append("earlier: the preference set still names the earlier folders")

if failures:
    print("\n".join(failures))
    sys.exit(1)
print(f"first start: {len(places)} places listed, all files in them")
