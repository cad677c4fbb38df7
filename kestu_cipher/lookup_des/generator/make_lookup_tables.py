#!/usr/bin/env python3
"""Derives the tables of the table-driven DES engine and writes them as a C++ header.

    make_lookup_tables.py [--tables cipher/des_tables.cpp] [--output FILE]

The S-boxes, the permutations P, IP and IP^-1 and the expansion E are read
from the cipher core's table file, so the tables come from the same numbers
as the plugin's engine.

One round's function f(R, K) = P(S1(a1) ... S8(a8)), where a_b is box b's
six-bit input, group b of E(R) XOR K. P spreads each box's four output bits
over the half on its own, so f is the XOR of eight words, one per box, each
a function of that box's input alone: table b, entry a_b.

The engine keeps each half rotated left by one bit. Then group b of E(R)
(the bits 4b-4 .. 4b+1 of R, counted from 1 cyclically) lies in six
consecutive bits at the bottom of a byte: of the rotated half itself for
b = 2, 4, 6, 8, of the rotated half turned right by four more for
b = 1, 3, 5, 7 (see the index contract in the header). The script checks
that E has that shape before it writes anything, and every entry is written
in the same rotated form, so it is added to the rotated half directly.

The initial permutation IP is found as five exchanges of bits between the
two halves (each takes the bits of one half under a mask and the bits of the
other under the mask shifted, as in the transposition of a bit matrix): the
script tries every order and direction of the shifts 1, 2, 4, 8, 16, keeps
the first sequence that gives IP and checks that the same exchanges in
reverse order give IP^-1.
"""

import itertools
import os
import sys

sys.dont_write_bytecode = True  # nothing written into the tree
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
import des_table_file  # noqa: E402


def half_bit(position):
    """The word bit (0 the lowest) of a half's bit 1..32 (1 its top bit),
    the half rotated left by one."""
    return (32 - position + 1) % 32


def check_expansion(expansion):
    for b in range(8):
        group = expansion[6 * b:6 * b + 6]
        expected = [(4 * b + i - 1) % 32 + 1 for i in range(6)]
        if group != expected:
            sys.exit("E group %d is %s, not the cyclic run %s" % (b + 1, group, expected))


def sp_table(sboxes, pbox, b):
    """Entry a (the box's input a1..a6, a1 the top bit) of box b's table."""
    entries = []
    for a in range(64):
        row = ((a >> 5) << 1) | (a & 1)
        column = (a >> 1) & 15
        value = sboxes[b * 64 + row * 16 + column]
        word = 0
        for k in range(32):  # bit k+1 of f is bit pbox[k] of the S-box outputs
            source = pbox[k] - 1
            if source // 4 == b and (value >> (3 - source % 4)) & 1:
                word |= 1 << half_bit(k + 1)
        entries.append(word)
    return entries


def group_of(word, b):
    """Box b's six-bit group as the engine takes it from a rotated half."""
    if b % 2 == 0:  # boxes 1, 3, 5, 7: the half turned right by four more
        word = ((word >> 4) | (word << 28)) & 0xFFFFFFFF
        shift = 24 - 4 * b
    else:
        shift = 24 - 4 * (b - 1)
    return (word >> shift) & 63


def check_groups(expansion):
    """Every single bit of the half reaches the box inputs E sends it to."""
    for position in range(1, 33):
        word = 1 << half_bit(position)
        for b in range(8):
            expected = sum(1 << (5 - i) for i in range(6) if expansion[6 * b + i] == position)
            if group_of(word, b) != expected:
                sys.exit("bit %d does not reach box %d as E says" % (position, b + 1))


EXCHANGE_MASKS = {1: 0x55555555, 2: 0x33333333, 4: 0x0F0F0F0F, 8: 0x00FF00FF, 16: 0x0000FFFF}


def exchange(halves, step):
    """One exchange on halves (lists of the 32 bits, index = word bit):
    the bits of the second half under the mask trade with those of the first
    under the mask shifted up."""
    first, shift, mask = step
    a, b = (0, 1) if first == "left" else (1, 0)
    for bit in range(32):
        if (mask >> bit) & 1:
            halves[a][bit + shift], halves[b][bit] = halves[b][bit], halves[a][bit + shift]


def permutes_as(steps, permutation):
    """Whether the exchanges in order move block bit permutation[i] to bit
    i+1 (bits 1..64, 1 the top bit of the left half)."""
    halves = [[32 - bit for bit in range(32)], [64 - bit for bit in range(32)]]
    for step in steps:
        exchange(halves, step)
    return [halves[i // 32][31 - i % 32] for i in range(64)] == permutation


def find_exchanges(ip, ip_inverse):
    for order in itertools.permutations(sorted(EXCHANGE_MASKS)):
        for firsts in itertools.product(("left", "right"), repeat=len(order)):
            steps = [(first, shift, EXCHANGE_MASKS[shift]) for first, shift in zip(firsts, order)]
            if permutes_as(steps, ip):
                if not permutes_as(steps[::-1], ip_inverse):
                    sys.exit("the exchanges of IP in reverse do not give IP^-1")
                return steps
    sys.exit("no sequence of exchanges gives IP")


def header(tables, steps):
    out = []
    w = out.append
    w("// Generated from the tables in cipher/des_tables.cpp; do not edit. To make it")
    w("// again, run from the top of the tree:")
    w("//   python3 kestu_cipher/lookup_des/generator/make_lookup_tables.py")
    w("//       --output kestu_cipher/lookup_des/des_lookup_tables.h")
    w("#pragma once")
    w("")
    w("#include <cstdint>")
    w("")
    w("// Laid out by this generator, tables in rows; the formatter leaves it alone.")
    w("// clang-format off")
    w("namespace kestu_cipher::lookup_des::tables {")
    w("")
    w("// kSp[b][a]: one round's function f for S-box b+1 alone, its input a (the")
    w("// box's six bits a1..a6, a1 the top bit, after the key is added): P of the")
    w("// box's output, as a 32-bit half rotated left by one (bit 1 of the half,")
    w("// its top bit, in bit 0; bit k in bit 33-k). f is the XOR of the eight")
    w("// entries. A half x so rotated gives box b's input, before the key, as")
    w("//   boxes 2, 4, 6, 8: (x >> 24), (x >> 16), (x >> 8), x, each & 63;")
    w("//   boxes 1, 3, 5, 7: the same of x rotated right by 4.")
    w("inline constexpr std::uint32_t kSp[8][64] = {")
    for b, entries in enumerate(tables):
        w("    {  // S%d" % (b + 1))
        for row in range(0, 64, 4):
            w("        " + " ".join("0x%08X," % e for e in entries[row:row + 4]))
        w("    },")
    w("};")
    w("")
    w("// The initial permutation IP on the block's halves L (bits 1..32, bit 1 the")
    w("// top bit of the word) and R (bits 33..64) is these exchanges in order, each")
    w("//   t = ((a >> shift) ^ b) & mask;  b ^= t;  a ^= t << shift;")
    w("// with (a, b) = (L, R) when leftFirst, else (R, L). IP^-1 is the same")
    w("// exchanges in reverse order.")
    w("struct Exchange {")
    w("  bool leftFirst;")
    w("  int shift;")
    w("  std::uint32_t mask;")
    w("};")
    w("inline constexpr Exchange kIpExchanges[%d] = {" % len(steps))
    for first, shift, mask in steps:
        w("    {%s, %d, 0x%08X}," % ("true" if first == "left" else "false", shift, mask))
    w("};")
    w("")
    w("}  // namespace kestu_cipher::lookup_des::tables")
    w("// clang-format on")
    return "\n".join(out) + "\n"


def make_header(table):
    sboxes = table("kSBoxes", 512)
    expansion = table("kExpansion", 48)
    pbox = table("kPBox", 32)
    if sorted(pbox) != list(range(1, 33)):
        sys.exit("P is not a permutation of 1..32")
    check_expansion(expansion)
    check_groups(expansion)
    tables = [sp_table(sboxes, pbox, b) for b in range(8)]
    steps = find_exchanges(table("kIp", 64), table("kIpInverse", 64))
    return header(tables, steps)


if __name__ == "__main__":
    des_table_file.run(__doc__.split("\n")[0], make_header)
