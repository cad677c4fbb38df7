#!/usr/bin/env python3
"""kestu-cipher.dll and kestu-cipher.exe as users get them: both are built for
the Windows architecture ARCH (x86 or x64), import Windows system
DLLs only (the MinGW runtimes are linked in) and hold no debug sections
(those are in the .debug file beside each), and the DLL exports exactly the
functions its header declares.

  kestu_cipher_windows_binaries.py OBJDUMP ARCH HEADER DLL EXE
"""
import os
import re
import subprocess
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "package"))
from package_test import declared_functions  # noqa: E402

SYSTEM_DLLS = {"kernel32.dll", "msvcrt.dll", "user32.dll", "advapi32.dll"}
# objdump's name of each architecture's file format.
FILE_FORMATS = {"x86": "pei-i386", "x64": "pei-x86-64"}


def problems(listing, file_format):
    """What is wrong with one binary, from its objdump -p -h listing."""
    found = []
    given = re.search(r"file format (\S+)", listing)
    if not given or given.group(1) != file_format:
        found.append("file format %s, not %s" % (given.group(1) if given else "unknown", file_format))
    imported = {name.lower() for name in re.findall(r"DLL Name: (\S+)", listing)}
    if not imported or not imported <= SYSTEM_DLLS:
        found.append("imports %s beyond the system DLLs" % sorted(imported - SYSTEM_DLLS))
    debug_sections = sorted(set(re.findall(r"^\s*\d+\s+(\.debug_\w+)", listing, re.M)))
    if debug_sections:
        found.append("holds the debug sections %s" % debug_sections)
    return found, imported


def main(objdump, arch, header, dll, exe):
    file_format = FILE_FORMATS[arch]
    failures = []
    for path in (dll, exe):
        listing = subprocess.run([objdump, "-p", "-h", path], check=True, stdout=subprocess.PIPE, text=True).stdout
        found, imported = problems(listing, file_format)
        failures += ["%s: %s" % (os.path.basename(path), problem) for problem in found]
        if path == dll:
            table = listing.split("[Ordinal/Name Pointer] Table", 1)[-1].split("\n\n", 1)[0]
            exported = set(re.findall(r"^\s*\[\s*\d+\]\s+(\S+)$", table, re.M))
            declared = declared_functions(header)
            if not declared or exported != declared:
                failures.append("exports %s, the header declares %s" % (sorted(exported), sorted(declared)))
            else:
                print("%s: %d exports" % (os.path.basename(path), len(exported)))
        print("%s: %s, imports %s" % (os.path.basename(path), file_format, ", ".join(sorted(imported))))
    for failure in failures:
        print("failed:", failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(*sys.argv[1:]))
