#!/usr/bin/env python3
"""The plugin DLL as users get it, read from its PE headers and tables:

- it imports from KERNEL32, USER32, ole32, OLEAUT32 and msvcrt only (names
  compared without regard to case), and nothing through delayed imports;
- it exports exactly the nine names, the two cipher names as their GBK bytes,
  each a routine inside the DLL (no forwarder);
- it holds no debug sections and no COFF symbols, only a debug link naming
  Kestu.dll.debug with that file's CRC-32;
- Kestu.dll.debug holds the debug information, the plugin's own sources
  among it.

    shipped_dll_test.py PATH/Kestu.dll
"""
import struct
import sys
import unittest
import zlib
from pathlib import Path

EXPECTED_IMPORTS = {"kernel32.dll", "user32.dll", "ole32.dll", "oleaut32.dll", "msvcrt.dll"}
EXPECTED_EXPORTS = sorted([
    b"GetPluginDescription",
    b"GetFormatVersion",
    b"GetCommandCount",
    b"GetCommand",
    b"Orvak_GetDate",
    b"Orvak_GetCpuId",
    b"Orvak_FileMD5",
    "DES标准加密".encode("gbk"),
    "DES标准解密".encode("gbk"),
])
IMAGE_SCN_MEM_EXECUTE = 0x20000000
EXPORT_DIRECTORY, IMPORT_DIRECTORY, DEBUG_DIRECTORY, DELAY_IMPORT_DIRECTORY = 0, 1, 6, 13


class PeFile:
    """The parts of a 32-bit PE image that the checks read."""

    def __init__(self, path):
        self.data = Path(path).read_bytes()
        data = self.data
        if data[:2] != b"MZ":
            raise ValueError(f"{path}: no MZ header")
        pe = struct.unpack_from("<I", data, 0x3C)[0]
        if data[pe:pe + 4] != b"PE\0\0":
            raise ValueError(f"{path}: no PE signature")
        (_, section_count, _, self.symbol_table, self.symbol_count, optional_size,
         _) = struct.unpack_from("<HHIIIHH", data, pe + 4)
        optional = pe + 24
        if struct.unpack_from("<H", data, optional)[0] != 0x10B:
            raise ValueError(f"{path}: not a 32-bit (PE32) image")
        directory_count = struct.unpack_from("<I", data, optional + 92)[0]
        self.directories = [struct.unpack_from("<II", data, optional + 96 + 8 * i)
                            for i in range(directory_count)]
        self.sections = []
        table = optional + optional_size
        for i in range(section_count):
            raw_name, virtual_size, address, raw_size, raw_offset = struct.unpack_from(
                "<8sIIII", data, table + 40 * i)
            flags = struct.unpack_from("<I", data, table + 40 * i + 36)[0]
            self.sections.append({
                "name": self._section_name(raw_name), "virtual_size": virtual_size, "address": address,
                "raw_size": raw_size, "raw_offset": raw_offset, "flags": flags})

    def _section_name(self, raw_name):
        name = raw_name.rstrip(b"\0")
        # "/123": the name is in the COFF string table, after the symbols.
        if name.startswith(b"/") and name[1:].isdigit():
            strings = self.symbol_table + 18 * self.symbol_count
            start = strings + int(name[1:])
            name = self.data[start:self.data.index(b"\0", start)]
        return name.decode("latin-1")

    def section(self, name):
        found = [s for s in self.sections if s["name"] == name]
        return found[0] if found else None

    def section_at(self, rva):
        for s in self.sections:
            if s["address"] <= rva < s["address"] + max(s["virtual_size"], s["raw_size"]):
                return s
        raise ValueError(f"RVA {rva:#x} lies in no section")

    def offset(self, rva):
        s = self.section_at(rva)
        return s["raw_offset"] + rva - s["address"]

    def u32(self, rva):
        return struct.unpack_from("<I", self.data, self.offset(rva))[0]

    def text(self, rva):
        start = self.offset(rva)
        return self.data[start:self.data.index(b"\0", start)]

    def contents(self, section):
        return self.data[section["raw_offset"]:section["raw_offset"] + min(section["raw_size"],
                                                                           section["virtual_size"])]

    def imports(self):
        rva, size = self.directories[IMPORT_DIRECTORY]
        names = []
        while size:
            descriptor = struct.unpack_from("<5I", self.data, self.offset(rva))
            if not any(descriptor):
                break
            names.append(self.text(descriptor[3]).decode("latin-1"))
            rva += 20
        return names

    def exports(self):
        """(name bytes, routine RVA) for every exported name."""
        rva, size = self.directories[EXPORT_DIRECTORY]
        if not size:
            return []
        (_, _, _, _, _, _, function_count, name_count, functions, names,
         ordinals) = struct.unpack_from("<IIHHIIIIIII", self.data, self.offset(rva))
        result = []
        for i in range(name_count):
            name = self.text(self.u32(names + 4 * i))
            index = struct.unpack_from("<H", self.data, self.offset(ordinals + 2 * i))[0]
            if index >= function_count:
                raise ValueError(f"export {name!r} has ordinal index {index} of {function_count}")
            result.append((name, self.u32(functions + 4 * index)))
        return result


class ShippedDll(unittest.TestCase):
    dll_path = None

    @classmethod
    def setUpClass(cls):
        cls.dll = PeFile(cls.dll_path)

    def test_imports_only_the_five_system_dlls(self):
        imports = self.dll.imports()
        self.assertEqual(sorted(name.lower() for name in imports), sorted(EXPECTED_IMPORTS), imports)
        self.assertEqual(self.dll.directories[DELAY_IMPORT_DIRECTORY], (0, 0), "delayed imports")

    def test_exports_exactly_the_nine_names(self):
        exports = self.dll.exports()
        self.assertEqual(sorted(name for name, _ in exports), EXPECTED_EXPORTS)
        export_rva, export_size = self.dll.directories[EXPORT_DIRECTORY]
        for name, rva in exports:
            self.assertFalse(export_rva <= rva < export_rva + export_size, f"{name!r} is a forwarder")
            self.assertTrue(self.dll.section_at(rva)["flags"] & IMAGE_SCN_MEM_EXECUTE,
                            f"{name!r} is not code")

    def test_holds_no_debug_information_but_a_link_to_it(self):
        names = [s["name"] for s in self.dll.sections]
        self.assertEqual([n for n in names if n.startswith((".debug", ".zdebug"))], [], names)
        self.assertEqual(self.dll.symbol_count, 0, "COFF symbols left in the DLL")
        self.assertEqual(self.dll.directories[DEBUG_DIRECTORY], (0, 0), "a debug directory")
        link = self.dll.section(".gnu_debuglink")
        self.assertIsNotNone(link, f"no debug link among {names}")
        contents = self.dll.contents(link)
        file_name = contents[:contents.index(b"\0")]
        self.assertEqual(file_name, b"Kestu.dll.debug")
        crc_at = (len(file_name) + 1 + 3) // 4 * 4
        crc = struct.unpack_from("<I", contents, crc_at)[0]
        debug_file = Path(self.dll_path).with_name("Kestu.dll.debug")
        self.assertEqual(crc, zlib.crc32(debug_file.read_bytes()), "the link's checksum is not the file's")

    def test_the_debug_file_holds_the_plugins_debug_information(self):
        debug = PeFile(Path(self.dll_path).with_name("Kestu.dll.debug"))
        names = {s["name"] for s in debug.sections}
        self.assertTrue({".debug_info", ".debug_line"} <= names, names)
        # The same image: the code section has the same place and size.
        for section in (".text", ".rdata"):
            shipped, kept = self.dll.section(section), debug.section(section)
            self.assertEqual((kept["address"], kept["virtual_size"]),
                             (shipped["address"], shipped["virtual_size"]), section)
        dwarf = b"".join(debug.contents(s) for s in debug.sections if s["name"].startswith(".debug"))
        for source in (b"crypto_commands.cpp", b"des_engine.cpp", b"plugin_entry.cpp"):
            self.assertTrue(source in dwarf, f"no debug information for {source.decode()}")


if __name__ == "__main__":
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    ShippedDll.dll_path = sys.argv[1]
    unittest.main(argv=sys.argv[:1], verbosity=2)
