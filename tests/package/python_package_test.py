#!/usr/bin/env python3
"""The Python package as its users install it, its tests run from there.

  python_package_test.py wheel --work DIR
      builds the wheel (scripts/wheel), checks what it holds and needs, and
      runs the package's tests from it under every CPython >= 3.8 found:
      Debian's /usr/bin/python3, python3.N on PATH, ~/.pyenv/versions/*;
  python_package_test.py source --work DIR
      pip install --no-build-isolation bindings/python with Debian's Python,
      then the tests;
  python_package_test.py shared --work DIR --library-dir DIR
      built as a distribution builds it (KESTU_CIPHER_LINK=shared) against
      the libkestu-cipher.so.2 in DIR, then the tests;
  python_package_test.py sanitized --work DIR
      the package built with AddressSanitizer and UBSan, its tests run with
      the sanitizer's runtime preloaded into the interpreter.

Each run is in a fresh venv under DIR (made with --system-site-packages, for
Debian's pytest; other interpreters get Debian's pure-Python pytest through
a .pth file). Exit 0 when every run passed.
"""
import argparse
import glob
import os
import re
import shutil
import subprocess
import sys
import zipfile

TREE = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
PACKAGE = os.path.join(TREE, "bindings", "python")
TESTS = os.path.join(PACKAGE, "tests")
DEBIAN_PYTHON = "/usr/bin/python3"
OLDEST = (3, 8)
# Debian's pytest and what it imports: pure Python, so any CPython reads them.
PYTEST_MODULES = ["pytest", "_pytest", "py", "pluggy", "iniconfig", "packaging", "attr", "exceptiongroup", "tomli"]
# What the wheel's extension may need from the machine: the C library alone.
C_LIBRARY = re.compile(r"^(libc|libm|libdl|libpthread|librt|ld-linux[-\w]*)\.so(\.\d+)*$")


def run(*command, env=None, cwd=None):
    done = subprocess.run(command, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, env=env, cwd=cwd,
                          universal_newlines=True)
    if done.returncode != 0:
        raise RuntimeError("%s: exit %d\n%s" % (" ".join(command), done.returncode, done.stdout))
    return done.stdout


def clean_environment(**extra):
    """The environment without what could point the package elsewhere."""
    env = {k: v for k, v in os.environ.items()
           if k not in ("PYTHONPATH", "PYTHONHOME", "LD_LIBRARY_PATH", "LD_PRELOAD")}
    env.update(PYTHONDONTWRITEBYTECODE="1", KESTU_CIPHER_VECTORS=os.path.join(TREE, "tests", "data", "vectors.tsv"))
    env.update(extra)
    return env


def interpreters():
    """(path, version) of every distinct CPython found, Debian's first."""
    candidates = [DEBIAN_PYTHON]
    for folder in os.environ.get("PATH", "").split(os.pathsep):
        candidates += sorted(glob.glob(os.path.join(folder, "python3.[0-9]*")))
    candidates += sorted(glob.glob(os.path.expanduser("~/.pyenv/versions/*/bin/python3")))
    found, seen = [], set()
    for candidate in candidates:
        if not re.search(r"python3(\.\d+)?$", candidate) or not os.access(candidate, os.X_OK):
            continue
        try:
            # A pyenv shim of a version not selected fails here, and is left out.
            answer = subprocess.run([candidate, "-c", "import os, platform, sys; print(os.path.realpath("
                                     "sys.executable), platform.python_implementation(), *sys.version_info[:3])"],
                                    stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, universal_newlines=True,
                                    timeout=30)
        except (OSError, subprocess.TimeoutExpired):
            continue
        fields = answer.stdout.split()
        if answer.returncode != 0 or len(fields) != 5 or fields[0] in seen:
            continue
        seen.add(fields[0])
        version = tuple(int(part) for part in fields[2:])
        if fields[1] == "CPython":
            found.append((candidate, version))
    return found


def debian_pytest(work):
    """A folder of links to Debian's pytest and what it imports."""
    folder = os.path.join(work, "debian-pytest")
    if os.path.isdir(folder):
        return folder
    locate = ("import importlib.util, os, sys\n"
              "for name in sys.argv[1:]:\n"
              "    spec = importlib.util.find_spec(name)\n"
              "    print(os.path.dirname(spec.origin) if spec.submodule_search_locations else spec.origin)\n")
    os.makedirs(folder)
    for path in run(DEBIAN_PYTHON, "-c", locate, *PYTEST_MODULES).split():
        os.symlink(path, os.path.join(folder, os.path.basename(path)))
    return folder


def make_venv(python, version, folder, work):
    """A fresh venv of python; its interpreter, or None when python has no venv."""
    shutil.rmtree(folder, ignore_errors=True)
    made = subprocess.run([python, "-m", "venv", "--system-site-packages", folder], stdout=subprocess.PIPE,
                          stderr=subprocess.STDOUT, universal_newlines=True)
    venv_python = os.path.join(folder, "bin", "python")
    if made.returncode != 0 or not os.path.exists(os.path.join(folder, "bin", "pip")):
        return None
    has_pytest = subprocess.run([venv_python, "-c", "import pytest"], stdout=subprocess.DEVNULL,
                                stderr=subprocess.DEVNULL).returncode == 0
    if not has_pytest:
        site = run(venv_python, "-c", "import sysconfig; print(sysconfig.get_paths()['purelib'])").strip()
        with open(os.path.join(site, "debian-pytest.pth"), "w", encoding="utf-8") as pth:
            pth.write(debian_pytest(work) + "\n")
    return venv_python


def run_tests(venv_python, work, **extra_environment):
    """The package's tests, from outside the tree's package folder, so the
    installed package is the one imported. Not captured by pytest (-s): a
    sanitizer's report ends the process before pytest could show it."""
    # Debian's pytest 7.2 warns of its own use of ast under Python 3.12 and later.
    quiet = ["-W", "ignore::DeprecationWarning:_pytest.assertion.rewrite"]
    return subprocess.run([venv_python, "-m", "pytest", "-q", "-s", "-p", "no:cacheprovider", *quiet, TESTS],
                          stdout=subprocess.PIPE, stderr=subprocess.STDOUT, universal_newlines=True,
                          cwd=work, env=clean_environment(**extra_environment))


def installed_extension(venv_python):
    """The extension pip installed (found, not imported: it may need the
    environment of its tests)."""
    site = run(venv_python, "-c", "import sysconfig; print(sysconfig.get_paths()['platlib'])").strip()
    found = glob.glob(os.path.join(site, "kestu_cipher", "_native*.so"))
    if len(found) != 1:
        raise RuntimeError("%d extensions installed in %s" % (len(found), site))
    return found[0]


def check_wheel(wheel):
    """What the wheel holds; [] or the faults found."""
    faults = []
    if "-cp38-abi3-" not in os.path.basename(wheel):
        faults.append("%s is not tagged cp38-abi3" % os.path.basename(wheel))
    with zipfile.ZipFile(wheel) as archive:
        names = archive.namelist()
        metadata = next(archive.read(n).decode() for n in names if n.endswith(".dist-info/METADATA"))
    for line in ("License: MIT", "Requires-Python: >=%d.%d" % OLDEST):
        if line not in metadata.splitlines():
            faults.append("the metadata lacks %r" % line)
    if os.path.exists(os.path.join(TREE, "LICENSE")) and not any(n.endswith(".dist-info/LICENSE") for n in names):
        faults.append("the wheel lacks the tree's LICENSE")
    for wanted in ("kestu_cipher/py.typed", "kestu_cipher/_native.pyi", "kestu_cipher/_native.abi3.so"):
        if wanted not in names:
            faults.append("the wheel lacks " + wanted)
    return faults


def needed(path):
    return re.findall(r"\(NEEDED\)\s+Shared library: \[(.*)\]", run("readelf", "-d", path))


def check_sanitized(path):
    """The extension is built with the sanitizers' runtime; [] or the fault."""
    return [] if any(n.startswith("libasan.so") for n in needed(path)) else ["the extension is not sanitized"]


def check_shared(path):
    """The extension links the shared library; [] or the fault."""
    return [] if "libkestu-cipher.so.2" in needed(path) else ["the extension does not link libkestu-cipher.so.2"]


def check_extension(path):
    """The installed extension needs nothing but the C library and exports
    its init function alone; [] or the faults found."""
    faults = []
    if not needed(path) or [n for n in needed(path) if not C_LIBRARY.match(n)]:
        faults.append("the extension needs %s" % needed(path))
    exported = [line.split()[-1] for line in run("nm", "-D", "--defined-only", path).splitlines() if line.strip()]
    if exported != ["PyInit__native"]:
        faults.append("the extension exports %s" % exported)
    return faults


def test_with(python, version, work, install, **extra_environment):
    """One interpreter: a venv, the package installed by install(pip
    command), its tests. (ok, report)"""
    name = "python %s (%s)" % (".".join(map(str, version)), python)
    if version < OLDEST:
        return True, "%s: skipped, older than %d.%d" % ((name,) + OLDEST)
    venv_python = make_venv(python, version, os.path.join(work, "venv-%d.%d.%d" % version), work)
    if not venv_python:
        return True, "%s: skipped, it makes no venv with pip" % name
    install([venv_python, "-m", "pip", "install", "--quiet", "--no-index", "--no-deps"])
    faults = install.check(installed_extension(venv_python))
    tests = run_tests(venv_python, work, **extra_environment)
    summary = tests.stdout.strip().splitlines()[-1] if tests.stdout.strip() else "no output"
    ok = tests.returncode == 0 and not faults
    report = "%s: %s" % (name, summary)
    if not ok:
        report += "\n" + "\n".join(faults) + "\n" + tests.stdout
    return ok, report


class Installer:
    """Installs source (a wheel or the package's folder) with pip."""

    def __init__(self, source, check, pip_options=(), env=None):
        self.source = source
        self.check = check  # of the installed extension
        self.pip_options = list(pip_options)
        self.env = env

    def __call__(self, pip):
        run(*pip, *self.pip_options, self.source, env=self.env)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("mode", choices=("wheel", "source", "shared", "sanitized"))
    parser.add_argument("--work", required=True)
    parser.add_argument("--library-dir", help="where libkestu-cipher.so.2 is, for the shared mode")
    args = parser.parse_args()
    work = os.path.abspath(args.work)
    shutil.rmtree(work, ignore_errors=True)
    os.makedirs(work)

    results = []
    if args.mode == "wheel":
        wheel = run(os.path.join(TREE, "scripts", "wheel"), os.path.join(work, "dist")).strip().splitlines()[-1]
        faults = check_wheel(wheel)
        results.append((not faults, "%s: %s" % (os.path.basename(wheel), "; ".join(faults) or "checked")))
        for python, version in interpreters():
            results.append(test_with(python, version, work, Installer(wheel, check_extension)))
    else:
        version = tuple(int(v) for v in run(DEBIAN_PYTHON, "-c", "import sys; print(*sys.version_info[:3])").split())
        from_source = ["--no-build-isolation"]
        if args.mode == "source":
            results.append(test_with(DEBIAN_PYTHON, version, work, Installer(PACKAGE, check_extension, from_source)))
        elif args.mode == "shared":
            library_dir = os.path.abspath(args.library_dir)
            build_env = clean_environment(KESTU_CIPHER_LINK="shared", LDFLAGS="-L" + library_dir)
            results.append(test_with(DEBIAN_PYTHON, version, work,
                                     Installer(PACKAGE, check_shared, from_source, build_env),
                                     LD_LIBRARY_PATH=library_dir))
        else:
            flags = "-fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer"
            build_env = clean_environment(CFLAGS=flags, LDFLAGS="-fsanitize=address,undefined")
            runtime = run("gcc", "-print-file-name=libasan.so").strip()
            results.append(test_with(DEBIAN_PYTHON, version, work,
                                     Installer(PACKAGE, check_sanitized, from_source, build_env),
                                     LD_PRELOAD=runtime, ASAN_OPTIONS="detect_leaks=0"))
    for ok, report in results:
        print(report)
    return 0 if all(ok for ok, _ in results) and results else 1


if __name__ == "__main__":
    sys.exit(main())
