#!/usr/bin/env python3
"""The Debian packages of scripts/deb, installed into this machine and used
from there alone, as a server's administrator and developers use them:

  debian_test.py DIST_DIR

installs libkestu-cipher2, libkestu-cipher-dev, kestu-cipher and
python3-kestu-cipher from DIST_DIR (one of each, all of one version: the
library's) with apt-get (as root), runs the checks, and purges the four
packages again, whatever the checks gave. Nothing of the source tree's
builds is used: no library path, no pkg-config path, no Python path.
"""
import os
import shutil
import subprocess
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
from package_test import consumer_output, needed, run  # noqa: E402

PACKAGES = ["libkestu-cipher2", "libkestu-cipher-dev", "kestu-cipher", "python3-kestu-cipher"]
DIST = VERSION = None
MULTIARCH = subprocess.run(["dpkg-architecture", "-qDEB_HOST_MULTIARCH"], check=True, stdout=subprocess.PIPE,
                           text=True).stdout.strip()
LIBDIR = "/usr/lib/" + MULTIARCH


def clean_environment():
    """This machine's environment without anything that points into a build."""
    env = {k: v for k, v in os.environ.items()
           if k not in ("LD_LIBRARY_PATH", "PKG_CONFIG_PATH", "PYTHONPATH", "KESTU_CIPHER_LIBRARY",
                        "CMAKE_PREFIX_PATH")}
    env["PATH"] = "/usr/sbin:/usr/bin:/sbin:/bin"
    return env


def system(*command, **kwargs):
    return run(*command, env=clean_environment(), **kwargs)


def apt_get(*args):
    env = dict(clean_environment(), DEBIAN_FRONTEND="noninteractive")
    run("apt-get", "-y", "-q", *args, env=env)


def installed(package):
    done = subprocess.run(["dpkg-query", "-W", "-f=${Status}", package], stdout=subprocess.PIPE,
                          stderr=subprocess.DEVNULL, text=True)
    return done.stdout.endswith(" installed")


def package_files(package):
    return system("dpkg", "-L", package).decode().split("\n")


def package_files_in(dist):
    """The .deb file of each package in dist, and their one version."""
    debs, versions = [], set()
    for package in PACKAGES:
        found = [f for f in os.listdir(dist) if f.startswith(package + "_") and f.endswith(".deb")]
        if len(found) != 1:
            raise AssertionError("%s: want one %s package, found %s" % (dist, package, found))
        debs.append(os.path.join(dist, found[0]))
        versions.add(run("dpkg-deb", "-f", debs[-1], "Version").decode().strip())
    if len(versions) != 1:
        raise AssertionError("%s: packages of the versions %s" % (dist, sorted(versions)))
    return debs, versions.pop()


def setUpModule():
    global VERSION
    debs, VERSION = package_files_in(DIST)
    apt_get("install", "--no-install-recommends", *debs)


def tearDownModule():
    apt_get("purge", *PACKAGES)
    left = [p for p in PACKAGES if installed(p)]
    if left or os.path.exists("/usr/bin/kestu-cipher"):
        raise AssertionError("still installed after the purge: %s" % left)


class Contents(unittest.TestCase):
    def test_each_package_holds_its_own_files(self):
        # The runtime package carries the versioned library alone: the link
        # without a version belongs to the development package.
        expected = {
            "libkestu-cipher2": [LIBDIR + "/libkestu-cipher.so.2", LIBDIR + "/libkestu-cipher.so." + VERSION],
            "libkestu-cipher-dev": ["/usr/include/kestu_cipher.h", LIBDIR + "/libkestu-cipher.so",
                                    LIBDIR + "/libkestu-cipher.a", LIBDIR + "/pkgconfig/kestu-cipher.pc",
                                    LIBDIR + "/pkgconfig/kestu-cipher-static.pc",
                                    LIBDIR + "/cmake/KestuCipher/KestuCipherConfig.cmake"],
            "kestu-cipher": ["/usr/bin/kestu-cipher", "/usr/share/doc/kestu-cipher/copyright"],
            "python3-kestu-cipher": ["/usr/lib/python3/dist-packages/kestu_cipher/__init__.py"],
        }
        for package, paths in expected.items():
            files = package_files(package)
            for path in paths:
                with self.subTest(package=package, path=path):
                    self.assertIn(path, files)
        self.assertNotIn(LIBDIR + "/libkestu-cipher.so", package_files("libkestu-cipher2"))


class CProgram(unittest.TestCase):
    def setUp(self):
        self.work = tempfile.mkdtemp(prefix="kestu-cipher-debian-")
        self.addCleanup(shutil.rmtree, self.work)

    def pkg_config(self, *args):
        return system("pkg-config", *args).decode().split()

    def test_pkg_config_finds_the_packages_under_usr(self):
        for module in ("kestu-cipher", "kestu-cipher-static"):
            with self.subTest(module=module):
                self.assertEqual(self.pkg_config("--modversion", module), [VERSION])
                self.assertEqual(self.pkg_config("--variable=prefix", module), ["/usr"])

    def test_a_c_program_links_through_pkg_config(self):
        # Without --static: the archive's flags alone link it.
        for module, links_the_library in (("kestu-cipher", True), ("kestu-cipher-static", False)):
            with self.subTest(module=module):
                program = os.path.join(self.work, module)
                system("cc", os.path.join(HERE, "consumer", "consumer.c"), "-o", program,
                       *self.pkg_config("--cflags", "--libs", module))
                self.assertEqual("libkestu-cipher.so.2" in needed(program), links_the_library)
                self.assertEqual(system(program), consumer_output(VERSION))

    def test_find_package_finds_both_targets(self):
        system("cmake", "-S", os.path.join(HERE, "consumer"), "-B", self.work, "-G", "Ninja",
               "-DKESTU_CIPHER_REQUESTED_VERSION=" + VERSION.split(".")[0])
        system("cmake", "--build", self.work)
        for program in ("consumer-shared", "consumer-static"):
            with self.subTest(program=program):
                self.assertEqual(system(os.path.join(self.work, program)), consumer_output(VERSION))


class Tool(unittest.TestCase):
    def test_the_tool_runs_and_round_trips(self):
        tool = "/usr/bin/kestu-cipher"
        help_text = system(tool, "--help").decode()
        self.assertIn("decrypt", help_text)
        if "--version" in help_text:
            self.assertIn(VERSION, system(tool, "--version").decode())
        self.assertEqual(system(tool, "encrypt", "--key", "secret", "hello"), b"kWVt680pydfvMa8QdDmJ9g%3D%3D\n")
        self.assertEqual(system(tool, "decrypt", "--key", "secret", "kWVt680pydfvMa8QdDmJ9g=="), b"hello\n")

    def test_man_shows_the_manual_page(self):
        pages = [f for f in package_files("kestu-cipher") if f.startswith("/usr/share/man/man1/kestu-cipher.1")]
        if not pages:
            self.skipTest("the package holds no manual page")
        page = system("man", "-P", "cat", "kestu-cipher", cwd=tempfile.gettempdir()).decode()
        self.assertIn("kestu-cipher", page)
        self.assertIn("--key-file", page)


class Python(unittest.TestCase):
    def test_the_package_imports_and_uses_the_installed_library(self):
        output = system("/usr/bin/python3", "-c",
                        "import kestu_cipher as k; print(k.__file__, k.library_version, "
                        "k.encrypt('hello', 'secret', escape=False))", cwd=tempfile.gettempdir())
        self.assertEqual(output.decode().split(),
                         ["/usr/lib/python3/dist-packages/kestu_cipher/__init__.py", VERSION,
                          "kWVt680pydfvMa8QdDmJ9g=="])
        # Its extension holds no copy of the library: it links the installed one.
        extensions = [f for f in package_files("python3-kestu-cipher") if f.endswith(".so")]
        self.assertEqual(len(extensions), 1, extensions)
        linked = system("ldd", extensions[0]).decode()
        self.assertRegex(linked, r"libkestu-cipher\.so\.2 => (/usr)?/lib/[^ ]*libkestu-cipher\.so\.2")


def main():
    global DIST
    if len(sys.argv) != 2:
        print(__doc__, file=sys.stderr)
        return 2
    DIST = os.path.abspath(sys.argv[1])
    program = unittest.main(argv=[sys.argv[0], "-v"], exit=False)
    return 0 if program.result.wasSuccessful() else 1


if __name__ == "__main__":
    sys.exit(main())
