#!/usr/bin/env python3
"""The installed server-side package, used as its users use it.

  package_test.py install --build DIR --prefix DIR
      installs the build into a fresh prefix (the tests' fixture);
  package_test.py check --build DIR --prefix DIR --version X.Y.Z --cc CC [TEST...]
      runs the unittest cases (all, or the named classes) against that prefix.
"""
import argparse
import os
import re
import shutil
import subprocess
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
ARGS = None


def consumer_output(version):
    """What consumer.c prints when the library of that version works."""
    return ("hello -> kWVt680pydfvMa8QdDmJ9g%%3D%%3D -> hello\nplain Base64: kWVt680pydfvMa8QdDmJ9g==\n"
            "version %s\n" % version).encode()


def run(*command, env=None, cwd=None):
    done = subprocess.run(command, stdout=subprocess.PIPE, stderr=subprocess.PIPE, env=env, cwd=cwd)
    if done.returncode != 0:
        raise AssertionError("%s: exit %d\n%s%s" % (" ".join(command), done.returncode,
                                                 done.stdout.decode(errors="replace"),
                                                 done.stderr.decode(errors="replace")))
    return done.stdout


def prefix(*parts):
    return os.path.join(ARGS.prefix, *parts)


def library_dir():
    """The installed lib folder (lib, or lib/<multiarch> for a /usr-like layout)."""
    for root, _, files in os.walk(ARGS.prefix):
        if "libkestu-cipher.a" in files:
            return root
    raise AssertionError("no libkestu-cipher.a below " + ARGS.prefix)


def environment(**extra):
    env = dict(os.environ)
    env.update(extra)
    return env


def pkg_config(*args):
    env = environment(PKG_CONFIG_PATH=os.path.join(library_dir(), "pkgconfig"))
    return run("pkg-config", *args, env=env).decode().split()


def dynamic_section(path):
    """The (tag, value) entries of readelf -d."""
    entries = []
    for line in run("readelf", "-d", path).decode().splitlines():
        found = re.match(r"\s*0x[0-9a-f]+\s+\((\w+)\)\s+(.*)$", line)
        if found:
            entries.append((found.group(1), found.group(2)))
    return entries


def needed(path):
    return [re.sub(r"^Shared library: \[(.*)\]$", r"\1", value) for tag, value in dynamic_section(path)
            if tag == "NEEDED"]


def has_symbol_table(path):
    return b".symtab" in run("readelf", "-S", "-W", path)


def declared_functions(header):
    """Every function the header declares: a line that starts a declaration."""
    with open(header, encoding="utf-8") as f:
        return set(re.findall(r"^[a-z][a-z_ ]*[ *]+(kestu_cipher_[a-z_]+)\(", f.read(), re.M))


class Installed(unittest.TestCase):
    def test_the_prefix_holds_every_artefact(self):
        lib = os.path.relpath(library_dir(), ARGS.prefix)
        major = ARGS.version.split(".")[0]
        for path in ["bin/kestu-cipher", "include/kestu_cipher.h",
                     lib + "/libkestu-cipher.so." + ARGS.version, lib + "/libkestu-cipher.a",
                     lib + "/pkgconfig/kestu-cipher.pc", lib + "/pkgconfig/kestu-cipher-static.pc",
                     lib + "/cmake/KestuCipher/KestuCipherConfig.cmake",
                     lib + "/cmake/KestuCipher/KestuCipherConfigVersion.cmake",
                     "share/man/man1/kestu-cipher.1", "share/doc/kestu-cipher/format.md"]:
            self.assertTrue(os.path.isfile(prefix(path)), path)
        # The link names lead to the versioned file.
        self.assertEqual(os.readlink(prefix(lib, "libkestu-cipher.so." + major)), "libkestu-cipher.so." + ARGS.version)
        self.assertEqual(os.readlink(prefix(lib, "libkestu-cipher.so")), "libkestu-cipher.so." + major)

    def test_the_tool_is_stripped_without_sanitizers_and_works(self):
        tool = prefix("bin", "kestu-cipher")
        self.assertFalse(has_symbol_table(tool))
        self.assertEqual([n for n in needed(tool) if re.match(r"lib(a|ub|t|l)san", n)], [])
        self.assertEqual(run(tool, "encrypt", "--key", "secret", "hello"), b"kWVt680pydfvMa8QdDmJ9g%3D%3D\n")
        self.assertEqual(run(tool, "decrypt", "--key", "secret", "kWVt680pydfvMa8QdDmJ9g=="), b"hello\n")
        self.assertEqual(run(tool, "--version"), b"kestu-cipher %s\n" % ARGS.version.encode())


class SharedLibrary(unittest.TestCase):
    def library(self):
        return os.path.join(library_dir(), "libkestu-cipher.so." + ARGS.version)

    def test_soname_and_dependencies(self):
        entries = dynamic_section(self.library())
        self.assertIn(("SONAME", "Library soname: [libkestu-cipher.so.%s]" % ARGS.version.split(".")[0]), entries)
        self.assertFalse(has_symbol_table(self.library()))
        self.assertEqual([n for n in needed(self.library()) if re.match(r"lib(a|ub|t|l)san", n)], [])

    def test_exports_exactly_the_functions_of_the_header(self):
        output = run("nm", "-D", "--defined-only", self.library()).decode()
        exported = set()
        for line in output.splitlines():
            fields = line.split()
            exported.add(fields[-1].split("@")[0])
        declared = declared_functions(prefix("include", "kestu_cipher.h"))
        self.assertIn("kestu_cipher_encrypt", declared)
        self.assertEqual(exported, declared)


class PkgConfig(unittest.TestCase):
    def build_and_run(self, flags, name, env=None):
        work = tempfile.mkdtemp(prefix="kestu-cipher-consumer-")
        try:
            program = os.path.join(work, name)
            run(ARGS.cc, os.path.join(HERE, "consumer", "consumer.c"), "-o", program, *flags)
            return needed(program), run(program, env=env)
        finally:
            shutil.rmtree(work)

    def test_flags_name_the_prefix(self):
        self.assertEqual(pkg_config("--modversion", "kestu-cipher"), [ARGS.version])
        self.assertEqual(pkg_config("--cflags", "--libs", "kestu-cipher"),
                         ["-I" + prefix("include"), "-L" + library_dir(), "-lkestu-cipher"])
        # The archive's flags name the C++ runtime with or without --static.
        for static in ([], ["--static"]):
            with self.subTest(static=static):
                self.assertEqual(pkg_config(*static, "--libs", "kestu-cipher-static"),
                                 [os.path.join(library_dir(), "libkestu-cipher.a"), "-lstdc++"])

    def test_a_c_program_on_the_shared_library(self):
        libraries, output = self.build_and_run(pkg_config("--cflags", "--libs", "kestu-cipher"), "shared",
                                               env=environment(LD_LIBRARY_PATH=library_dir()))
        self.assertIn("libkestu-cipher.so." + ARGS.version.split(".")[0], libraries)
        self.assertEqual(output, consumer_output(ARGS.version))

    def test_a_c_program_on_the_archive(self):
        # A C compiler does not link the C++ runtime by itself: the flags
        # must name it, also without --static.
        libraries, output = self.build_and_run(pkg_config("--cflags", "--libs", "kestu-cipher-static"), "static")
        self.assertEqual([n for n in libraries if "kestu" in n], [])
        self.assertEqual(output, consumer_output(ARGS.version))

    def test_the_archive_links_into_a_shared_object(self):
        # Objects built without -fPIC refuse this link ("recompile with -fPIC").
        work = tempfile.mkdtemp(prefix="kestu-cipher-pic-")
        try:
            shared = os.path.join(work, "libwhole.so")
            run(ARGS.cc, "-shared", "-o", shared, "-Wl,--whole-archive", os.path.join(library_dir(), "libkestu-cipher.a"),
                "-Wl,--no-whole-archive", "-lstdc++")
            self.assertIn(" T kestu_cipher_key_encrypt\n", run("nm", "-D", "--defined-only", shared).decode())
        finally:
            shutil.rmtree(work)


class CMakePackage(unittest.TestCase):
    def configure(self, work, *extra):
        return subprocess.run(["cmake", "-S", os.path.join(HERE, "consumer"), "-B", work, "-G", "Ninja",
                               "-DCMAKE_C_COMPILER=" + ARGS.cc, "-DCMAKE_PREFIX_PATH=" + ARGS.prefix, *extra],
                              stdout=subprocess.PIPE, stderr=subprocess.STDOUT)

    def test_find_package_gives_both_targets(self):
        work = tempfile.mkdtemp(prefix="kestu-cipher-cmake-")
        try:
            done = self.configure(work, "-DKESTU_CIPHER_REQUESTED_VERSION=" + ARGS.version)
            self.assertEqual(done.returncode, 0, done.stdout.decode(errors="replace"))
            run("cmake", "--build", work)
            shared, static = os.path.join(work, "consumer-shared"), os.path.join(work, "consumer-static")
            self.assertIn("libkestu-cipher.so." + ARGS.version.split(".")[0], needed(shared))
            self.assertEqual([n for n in needed(static) if "kestu" in n], [])
            # The imported target's location is an absolute path, so no loader path is needed.
            self.assertEqual(run(shared, env=environment(LD_LIBRARY_PATH=library_dir())), consumer_output(ARGS.version))
            self.assertEqual(run(static), consumer_output(ARGS.version))
        finally:
            shutil.rmtree(work)

    def test_the_version_file_refuses_another_major_version(self):
        major, minor, _ = (int(part) for part in ARGS.version.split("."))
        for requested, accepted in (("%d.0" % major, True), ("%d.%d" % (major, minor + 1), False),
                                    ("%d" % (major + 1), False)):
            with self.subTest(requested=requested):
                work = tempfile.mkdtemp(prefix="kestu-cipher-cmake-")
                try:
                    done = self.configure(work, "-DKESTU_CIPHER_REQUESTED_VERSION=" + requested)
                    self.assertEqual(done.returncode == 0, accepted, done.stdout.decode(errors="replace"))
                    if not accepted:
                        self.assertIn(b"considered but not accepted", done.stdout)
                finally:
                    shutil.rmtree(work)


def main():
    global ARGS
    parser = argparse.ArgumentParser()
    parser.add_argument("action", choices=("install", "check"))
    parser.add_argument("--build", required=True)
    parser.add_argument("--prefix", required=True)
    parser.add_argument("--version")
    parser.add_argument("--cc")
    ARGS, rest = parser.parse_known_args()
    if ARGS.action == "install":
        shutil.rmtree(ARGS.prefix, ignore_errors=True)
        subprocess.run(["cmake", "--install", ARGS.build, "--prefix", ARGS.prefix], check=True)
        return 0
    program = unittest.main(argv=[sys.argv[0], "-v", *rest], exit=False)
    return 0 if program.result.wasSuccessful() else 1


if __name__ == "__main__":
    sys.exit(main())
