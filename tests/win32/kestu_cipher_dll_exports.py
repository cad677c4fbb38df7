#!/usr/bin/env python3
"""kestu-cipher.dll exports exactly the functions its header declares and
imports Windows system DLLs only (its runtimes are linked in).

  kestu_cipher_dll_exports.py OBJDUMP DLL HEADER
"""
import os
import re
import subprocess
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "package"))
from package_test import declared_functions  # noqa: E402

SYSTEM_DLLS = {"kernel32.dll", "msvcrt.dll", "user32.dll", "advapi32.dll"}


def main(objdump, dll, header):
    listing = subprocess.run([objdump, "-p", dll], check=True, stdout=subprocess.PIPE, text=True).stdout
    table = listing.split("[Ordinal/Name Pointer] Table", 1)[1].split("\n\n", 1)[0]
    exported = set(re.findall(r"^\s*\[\s*\d+\]\s+(\S+)$", table, re.M))
    imported = {name.lower() for name in re.findall(r"DLL Name: (\S+)", listing)}
    declared = declared_functions(header)
    failures = []
    if not declared or exported != declared:
        failures.append("exports %s, the header declares %s" % (sorted(exported), sorted(declared)))
    if not imported <= SYSTEM_DLLS:
        failures.append("imports %s beyond the system DLLs" % sorted(imported - SYSTEM_DLLS))
    for failure in failures:
        print("failed:", failure)
    if not failures:
        print("%d exports, imports %s" % (len(exported), ", ".join(sorted(imported))))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(*sys.argv[1:]))
