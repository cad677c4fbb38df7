#!/usr/bin/env python3
"""The manual page kestu-cipher(1): the committed page is the one the tool's
tables make, and it renders without a warning.

  kestu_cipher_manual_test.py PATH-TO-kestu-cipher-manual PATH-TO-kestu-cipher.1
"""
import os
import shutil
import subprocess
import sys
import unittest

GENERATOR = PAGE = None


class ManualPage(unittest.TestCase):
    def test_the_committed_page_is_the_one_the_tables_make(self):
        made = subprocess.run([GENERATOR], stdout=subprocess.PIPE, check=True).stdout
        with open(PAGE, "rb") as f:
            committed = f.read()
        self.assertTrue(made == committed,
                        "%s differs from what kestu-cipher-manual makes; write it anew with the build target "
                        "kestu-cipher-manual-page" % os.path.basename(PAGE))

    def test_it_renders_without_warnings(self):
        groff = shutil.which("groff")
        self.assertIsNotNone(groff, "groff is needed (scripts/setup installs groff-base)")
        checks = [[groff, "-man", "-ww", "-z", PAGE]]
        # What a packager's checker runs, where man is installed.
        if shutil.which("man"):
            checks.append(["man", "--warnings", "-E", "UTF-8", "-l", "-Tutf8", "-Z", PAGE])
        for command in checks:
            with self.subTest(command=command[0]):
                done = subprocess.run(command, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE,
                                      env=dict(os.environ, LC_ALL="C.UTF-8", MANWIDTH="80"))
                self.assertEqual((done.returncode, done.stderr.decode()), (0, ""))

    def test_the_page_is_ascii_roff(self):
        # Characters outside ASCII are written as roff escapes, so any roff reads the page.
        with open(PAGE, "rb") as f:
            page = f.read()
        self.assertEqual([b for b in page if b >= 0x80], [])
        for line in page.decode().splitlines():
            self.assertFalse(line.startswith("'"), line)


if __name__ == "__main__":
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    GENERATOR, PAGE = sys.argv[1], sys.argv[2]
    unittest.main(argv=sys.argv[:1], verbosity=1)
