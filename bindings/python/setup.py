"""Builds the extension kestu_cipher._native for CPython's limited API, so one
abi3 wheel serves every CPython from LIMITED_API on.

By default the library is compiled from the tree's sources (the list in
kestu_cipher/sources.txt, read here at build time) and linked in, C++
runtime included, so the extension needs nothing but the C library. With
KESTU_CIPHER_LINK=shared it links the system's libkestu-cipher.so.2 instead,
as a distribution's package does (LDFLAGS=-L... names another folder).
KESTU_CIPHER_BUILD_JOBS caps how many library sources compile at once
(default: one per processor).
"""
import atexit
import os
import shutil
import sys
import tempfile
from concurrent.futures import ThreadPoolExecutor

from setuptools import Extension, setup
from setuptools.command.build_ext import build_ext

LIMITED_API = (3, 8)
HERE = os.path.dirname(os.path.abspath(__file__))
TREE = os.path.normpath(os.path.join(HERE, "..", ".."))
SOURCE_LIST = os.path.join(TREE, "kestu_cipher", "sources.txt")
SYSTEMS = {"linux": sys.platform.startswith("linux"), "windows": sys.platform == "win32"}
LINK = os.environ.get("KESTU_CIPHER_LINK", "static")
if LINK not in ("static", "shared"):
    sys.exit("KESTU_CIPHER_LINK must be 'static' or 'shared', not %r" % LINK)


class LibrarySource:
    """One line of sources.txt: a file and how it alone is compiled."""

    def __init__(self, line):
        path, *words = line.split()
        self.path = os.path.join(TREE, *path.split("/"))
        self.exceptions = False
        self.flags = []
        self.systems = []
        for word in words:
            if word == "exceptions":
                self.exceptions = True
            elif word in SYSTEMS:
                self.systems.append(word)
            elif word.startswith("-"):
                self.flags.append(word)
            else:
                raise ValueError("%s: unknown word %r for %s" % (SOURCE_LIST, word, path))

    def wanted(self):
        return not self.systems or any(SYSTEMS[name] for name in self.systems)


def read_source_list():
    """(library version, [LibrarySource]) from sources.txt."""
    try:
        with open(SOURCE_LIST, encoding="utf-8") as lines:
            entries = [line.strip() for line in lines if line.strip() and not line.startswith("#")]
    except FileNotFoundError:
        sys.exit("%s is missing: the package builds from the Kestu source tree" % SOURCE_LIST)
    versions = [entry.split()[1] for entry in entries if entry.startswith("version ")]
    if len(versions) != 1:
        raise ValueError("%s names %d versions" % (SOURCE_LIST, len(versions)))
    return versions[0], [LibrarySource(entry) for entry in entries if not entry.startswith("version ")]


VERSION, SOURCES = read_source_list()
VERSION_MACRO = ("KESTU_CIPHER_VERSION", '"%s"' % VERSION)


class BuildWithLibrary(build_ext):
    """build_ext that first compiles the library's sources, each with its own
    flags (which build_ext cannot give per file), and links their objects in."""

    def build_extension(self, extension):
        if LINK == "static":
            extension.extra_objects = self.compile_library()
            # The library's C API stays inside: the extension exports its
            # init function alone.
            script = os.path.join(self.build_temp, "exports.map")
            with open(script, "w", encoding="ascii") as out:
                out.write("{ global: PyInit__native; local: *; };\n")
            extension.extra_link_args = ["-static-libstdc++", "-static-libgcc", "-Wl,--version-script=" + script]
        super().build_extension(extension)

    def compile_library(self):
        objects_dir = os.path.join(self.build_temp, "library")
        os.makedirs(objects_dir, exist_ok=True)
        wanted = [source for source in SOURCES if source.wanted()]
        jobs = int(os.environ.get("KESTU_CIPHER_BUILD_JOBS") or os.cpu_count() or 1)
        with ThreadPoolExecutor(max_workers=max(1, jobs)) as pool:
            return list(pool.map(lambda source: self.compile_one(source, objects_dir), wanted))

    def compile_one(self, source, objects_dir):
        relative = os.path.relpath(source.path, TREE)
        target = os.path.join(objects_dir, relative.replace(os.sep, "__") + ".o")
        # As the tree's release build compiles them: C++20, optimised, headers
        # by their path from the top of the tree.
        flags = ["-std=c++20", "-O3", "-DNDEBUG", "-g0", "-fvisibility=hidden",
                 "-fexceptions" if source.exceptions else "-fno-exceptions"] + source.flags
        self.compiler.spawn(self.compiler.compiler_so + flags + [
            "-I" + TREE, "-D%s=%s" % VERSION_MACRO, "-c", source.path, "-o", target])
        return target


def extension():
    sources = [os.path.join("src", name) for name in sorted(os.listdir(os.path.join(HERE, "src")))
               if name.endswith(".c")]
    header_dir = os.path.join(TREE, "kestu_cipher")
    return Extension(
        "kestu_cipher._native",
        sources=sources,
        include_dirs=[header_dir] if os.path.isfile(os.path.join(header_dir, "kestu_cipher.h")) else [],
        define_macros=[("Py_LIMITED_API", "0x%02x%02x0000" % LIMITED_API), ("KESTU_CIPHER_PACKAGE_VERSION",
                                                                           '"%s"' % VERSION)],
        extra_compile_args=["-Wextra"] + (["-g0"] if LINK == "static" else []),
        libraries=["kestu-cipher"] if LINK == "shared" else [],
        # Linked by the C++ driver: the library's objects need its runtime.
        language="c++" if LINK == "static" else "c",
        py_limited_api=True,
    )


# setuptools builds in a folder of its own for each run, removed after it:
# nothing lands in the tree, runs side by side do not meet, and no object of
# a build with other flags is taken as up to date.
build_base = tempfile.mkdtemp(prefix="kestu-cipher-build-")
atexit.register(shutil.rmtree, build_base, True)
setup(
    version=VERSION,
    ext_modules=[extension()],
    cmdclass={"build_ext": BuildWithLibrary},
    options={
        "bdist_wheel": {"py_limited_api": "cp%d%d" % LIMITED_API},
        "build": {"build_base": build_base},
        "egg_info": {"egg_base": build_base},
    },
)
