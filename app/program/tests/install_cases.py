#!/usr/bin/env python3
"""`make install` as a packager does it (a prefix under DESTDIR): the program, its libraries,
its resources, the launcher, the desktop entry and icon land in their places; the installed
launcher runs the installed program (its libraries found beside it, not in the build tree);
the uninstall removes every file again.

    install_cases.py <build tree> <scratch folder> [desktop-file-validate]
"""
import os
import shutil
import subprocess
import sys

build, scratch = (os.path.abspath(a) for a in sys.argv[1:3])
validate = sys.argv[3] if len(sys.argv) > 3 else ""
root = os.path.dirname(os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__)))))
shutil.rmtree(scratch, ignore_errors=True)
destdir = os.path.join(scratch, "dest dir")
prefix = "/opt/corvan test"
failures = []


def check(ok, detail):
    if not ok:
        failures.append(detail)


# The machines that come with the program, each in its shared data, reached through the
# links beside the program.
machines = sorted(os.path.splitext(f)[0] for f in os.listdir(os.path.join(root, "resources", "machines")))
check(len(machines) >= 3, f"shipped machines: {machines}")
# The base-plate types of the fixture module, reached the same way.
plates = sorted(os.listdir(os.path.join(root, "resources", "baseplates")))
check(any(p.endswith(".bpd") for p in plates), f"shipped base plates: {plates}")
env = dict(os.environ, DESTDIR=destdir)
done = subprocess.run(["cmake", "--install", build, "--prefix", prefix], env=env, capture_output=True, text=True)
check(done.returncode == 0, f"install: exit {done.returncode}\n{done.stdout}\n{done.stderr}")
base = destdir + prefix
program_dir = os.path.join(base, "lib", "corvan")
for relative in (["bin/corvan", "lib/corvan/Corvan", "lib/corvan/Corvan.mpd", "lib/corvan/libCorvan_English.so",
                 "lib/corvan/libCorvan_Shortcuts.so", "lib/corvan/libHvnPlatform.so",
                 "share/applications/corvan.desktop", "share/icons/hicolor/scalable/apps/corvan.svg"]
                 + [f"share/corvan/MyMachines/{m}.mdf" for m in machines]
                 + [f"share/corvan/MachineLibrary/{m}.mmcf" for m in machines]
                 + [f"lib/corvan/MyMachines/{m}.mdf" for m in machines]
                 + [f"lib/corvan/MachineLibrary/{m}.mmcf" for m in machines]
                 + [f"lib/corvan/Holdrex/baseplates/{p}" for p in plates]):
    check(os.path.isfile(os.path.join(base, relative)), f"not installed: {relative}")
check(os.access(os.path.join(base, "bin", "corvan"), os.X_OK), "the launcher is not executable")
# No test library or test program goes with the product.
if os.path.isdir(program_dir):
    extra = [f for f in os.listdir(program_dir) if "_tests" in f or "Dutch" in f]
    check(not extra, f"test files installed: {extra}")

# The installed program: its libraries come from beside it, never from the build tree.
if not failures:
    done = subprocess.run(["readelf", "-d", os.path.join(program_dir, "Corvan")], capture_output=True, text=True)
    check("[$ORIGIN]" in done.stdout, f"the installed program's run path:\n{done.stdout}")
    done = subprocess.run([os.path.join(base, "bin", "corvan"), "--help"], capture_output=True, text=True, timeout=60,
                          env=dict(os.environ, LD_LIBRARY_PATH=""))
    check(done.returncode == 0 and "Usage: Corvan" in done.stdout and "Exit codes:" in done.stdout,
          f"installed corvan --help: exit {done.returncode}\n{done.stdout}\n{done.stderr}")
    done = subprocess.run(["ldd", os.path.join(program_dir, "Corvan")], capture_output=True, text=True)
    check("not found" not in done.stdout and os.path.join(build, "bin") not in done.stdout, f"ldd of the installed program:\n{done.stdout}")
    # Its first start, headless in a fresh home, gives the user the shipped machines.
    home = os.path.join(scratch, "home")
    for sub in ("registry", "config", "home", "tmp"):
        os.makedirs(os.path.join(scratch, sub), exist_ok=True)
    with open(os.path.join(scratch, "input.txt"), "w") as f:
        f.write("command 57665\n")
    run_env = dict(os.environ, LD_LIBRARY_PATH="", CORVAN_REGISTRY_DIR=os.path.join(scratch, "registry"),
                   CORVAN_CONFIG_DIR=os.path.join(scratch, "config"), CORVAN_SHELL_ROOT=home,
                   TMPDIR=os.path.join(scratch, "tmp"), CORVAN_INPUT_SCRIPT=os.path.join(scratch, "input.txt"),
                   CORVAN_HEADLESS="1")
    done = subprocess.run([os.path.join(base, "bin", "corvan")], capture_output=True, text=True, timeout=120,
                          env=run_env)
    user = os.path.join(home, ".local", "share", "Harrowgrove", "MiniCorvan", "My Machines")
    got = sorted(os.listdir(user)) if os.path.isdir(user) else []
    check(done.returncode == 0 and got == [f"{m}.mdf" for m in machines],
          f"the installed program's first start: exit {done.returncode}, user machines {got}\n{done.stderr}")
    if validate:
        done = subprocess.run([validate, os.path.join(base, "share", "applications", "corvan.desktop")],
                              capture_output=True, text=True)
        check(done.returncode == 0 and not done.stdout.strip(), f"desktop-file-validate:\n{done.stdout}{done.stderr}")

# The uninstall leaves no file of the install behind.
manifest = os.path.join(build, "install_manifest.txt")
check(os.path.isfile(manifest), f"no install manifest {manifest}")
if os.path.isfile(manifest):
    done = subprocess.run([os.path.join(root, "tools", "uninstall-corvan"), manifest], capture_output=True, text=True,
                          env=env)
    check(done.returncode == 0, f"uninstall: exit {done.returncode}\n{done.stderr}")
    left = [os.path.join(d, f) for d, _, files in os.walk(destdir) for f in files]
    check(not left, f"left after the uninstall: {left}")
    check(not os.path.exists(program_dir), f"{program_dir} is still there")

if failures:
    print("\n".join(failures))
    sys.exit(1)
print("installed, run and uninstalled")
