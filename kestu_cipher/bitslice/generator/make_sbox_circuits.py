#!/usr/bin/env python3
"""Derives gate circuits for the eight DES S-boxes and writes them as a C++ header.

    make_sbox_circuits.py [--tables cipher/des_tables.cpp] [--output FILE]

The S-box, expansion and permutation tables are read from the cipher core's
table file, so the circuits and the wiring (written out as compile-time
constants) come from the same numbers as the plugin's engine. The circuits use the gates AND, OR, XOR and ANDNOT (a & ~b),
each a single SIMD instruction.

How a circuit is found: a Boolean function of the six inputs is a 64-bit truth
table. The four output bits of a box are split on one input variable x at a
time (Shannon cofactors f0, f1 and their difference d = f0 ^ f1), with one of
  f = f0 ^ (x & d),   f = f1 ^ (d & ~x),   f = (f0 & ~x) | (f1 & x)
and their shorter forms where a cofactor is constant or one contains the
other. All functions still needed are split on the same variable, so the
smaller functions below are shared between the outputs and between the
branches. A function that already exists, or is one gate away from two
existing ones, is taken from the circuit instead of being split further.
A function and its complement count as one: the gates absorb complemented
operands, and an output may come out complemented (the engine folds that into
its round keys), so no NOT gate is needed. Every order of the six variables is
tried and the smallest circuit is kept; ties go to the first order found, so
the output depends on the tables alone.

The result is checked on all 64 inputs before it is written.
"""

import itertools
import multiprocessing
import os
import sys

sys.dont_write_bytecode = True  # nothing written into the tree
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
import des_table_file  # noqa: E402

FULL = (1 << 64) - 1
# Truth table of input a(i+1): the box input is the 6-bit number a1 a2 ... a6
# with a1 its top bit, as FIPS 46 numbers the bits of one box's input.
VAR = [sum(1 << v for v in range(64) if (v >> (5 - i)) & 1) for i in range(6)]
SHIFT = [1 << (5 - i) for i in range(6)]


def output_tables(box):
    """The truth tables of a box's four output bits, top bit first."""
    outputs = []
    for bit in range(4):
        t = 0
        for v in range(64):
            row = ((v >> 5) << 1) | (v & 1)
            column = (v >> 1) & 15
            if (box[row * 16 + column] >> (3 - bit)) & 1:
                t |= 1 << v
        outputs.append(t)
    return outputs


def cofactor0(t, i):
    low = t & ~VAR[i] & FULL
    return low | (low << SHIFT[i])


def cofactor1(t, i):
    high = t & VAR[i]
    return high | (high >> SHIFT[i])


def depends(t, i):
    return cofactor0(t, i) != cofactor1(t, i)


def is_constant(t):
    return t == 0 or t == FULL


def canonical(t):
    """A function and its complement cost the same: each is taken by the one
    of the two that is 0 on input 0."""
    return t ^ FULL if t & 1 else t


INPUTS = set(VAR)

GATES = {
    "and": lambda a, b: a & b,
    "or": lambda a, b: a | b,
    "xor": lambda a, b: a ^ b,
    "andnot": lambda a, b: a & ~b & FULL,
}


# ----- splitting one function on one variable -----
#
# A form is (needed functions, steps). Each step (wanted, p, q) makes the
# function `wanted`, or its complement, from two operands: X (the variable),
# N + i (needed function i) or S + i (an earlier step). Needed functions and
# step results may come in either polarity: every gate below absorbs the
# complement of an operand (a & ~b is ANDNOT, ~a & ~b is the complement of
# a | b, ~a ^ b the complement of a ^ b), so no NOT gate is ever needed.

X, N, S = -1, 0, 100


def split_forms(t, x):
    f0, f1 = cofactor0(t, x), cofactor1(t, x)
    d = f0 ^ f1
    v = VAR[x]
    if d == 0:
        return [((t,), [])]
    if d == FULL:
        return [((f0,), [(t, X, N)])]
    if is_constant(f0) or is_constant(f1):
        return [((d,), [(t, X, N)])]
    forms = [
        ((f0, d), [(v & d, X, N + 1), (t, N, S)]),
        ((f1, d), [(d & ~v & FULL, N + 1, X), (t, N, S)]),
    ]
    if f0 & ~f1 & FULL == 0:
        forms.append(((f0, f1), [(v & f1, X, N + 1), (t, N, S)]))
    elif f1 & ~f0 & FULL == 0:
        forms.append(((f0, f1), [(f0 & ~v & FULL, N, X), (t, N + 1, S)]))
    else:
        forms.append(((f0, f1), [(f0 & ~v & FULL, N, X), (f1 & v, N + 1, X), (t, S, S + 1)]))
    return forms


_alone = {}


def cost_alone(t):
    """Gates for t built by splitting alone, without sharing: an estimate."""
    t = canonical(t)
    if is_constant(t) or t in INPUTS:
        return 0
    if t not in _alone:
        _alone[t] = min(len(steps) + sum(cost_alone(n) for n in needs)
                        for x in range(6) if depends(t, x)
                        for needs, steps in split_forms(t, x))
    return _alone[t]


# ----- the circuit under construction -----

class Circuit:
    def __init__(self):
        self.nodes = []    # (gate, a, b); inputs are ("in", i, None)
        self.tables = []
        self.node_of = {}  # canonical truth table -> node
        self.near = {}     # canonical truth table -> (a, b): one gate away
        for i in range(6):
            self._add(("in", i, None), VAR[i])

    def _add(self, node, t):
        n = len(self.nodes)
        self.nodes.append(node)
        self.tables.append(t)
        self.node_of[canonical(t)] = n
        self.near.pop(canonical(t), None)
        for m in range(n):
            u = self.tables[m]
            for v in (t & u, t | u, t ^ u, t & ~u & FULL, u & ~t & FULL):
                v = canonical(v)
                if v and v not in self.node_of and v not in self.near:
                    self.near[v] = (m, n)
        return n

    def combine(self, wanted, a, b):
        """The node for `wanted` (or its complement) as one gate on nodes a and b."""
        wanted = canonical(wanted)
        if wanted in self.node_of:
            return self.node_of[wanted]
        ta, tb = self.tables[a], self.tables[b]
        for gate, p, q in (("and", a, b), ("or", a, b), ("xor", a, b), ("andnot", a, b), ("andnot", b, a)):
            t = GATES[gate](self.tables[p], self.tables[q])
            if canonical(t) == wanted:
                return self._add((gate, p, q), t)
        raise AssertionError("no gate makes the function from %x and %x" % (ta, tb))

    def cheap(self, t):
        """The node for t (or its complement) if it exists or is one gate away."""
        t = canonical(t)
        if t in self.node_of:
            return self.node_of[t]
        if t in self.near:
            return self.combine(t, *self.near[t])
        return None

    def estimate(self, t):
        t = canonical(t)
        if is_constant(t) or t in self.node_of:
            return 0
        if t in self.near:
            return 1
        return cost_alone(t)

    def build(self, x, form):
        needs, steps = form
        made = []

        def operand(ref):
            if ref == X:
                return self.node_of[VAR[x]]
            if ref >= S:
                return made[ref - S]
            return self.cheap(needs[ref - N])

        for wanted, p, q in steps:
            made.append(self.combine(wanted, operand(p), operand(q)))
        return made[-1] if made else operand(N)

    def live(self, outputs):
        """The gates the outputs depend on, in construction order."""
        seen = set()
        stack = [self.node_of[canonical(t)] for t in outputs]
        while stack:
            n = stack.pop()
            if n in seen:
                continue
            seen.add(n)
            op, a, b = self.nodes[n]
            if op != "in":
                stack.extend((a, b))
        return sorted(n for n in seen if self.nodes[n][0] != "in")


def choose_forms(circuit, pending, x):
    """One split form for each pending function, cheapest overall: a function
    needed by several forms is paid for once."""
    forms = [split_forms(t, x) for t in pending]

    def cost(form, shared):
        needs, steps = form
        return len(steps) + sum(0 if canonical(n) in shared else circuit.estimate(n) for n in needs)

    choice = [min(range(len(f)), key=lambda j, f=f: cost(f[j], ())) for f in forms]
    for _ in range(3):
        changed = False
        for i, f in enumerate(forms):
            shared = set(canonical(n) for k, c in enumerate(choice) if k != i for n in forms[k][c][0])
            best = min(range(len(f)), key=lambda j: cost(f[j], shared))
            if cost(f[best], shared) < cost(f[choice[i]], shared):
                choice[i] = best
                changed = True
        if not changed:
            break
    return [f[c] for f, c in zip(forms, choice)]


def realise(circuit, functions, order, level):
    pending = []
    for t in functions:
        if not is_constant(t) and circuit.cheap(t) is None and canonical(t) not in map(canonical, pending):
            pending.append(t)
    if not pending:
        return
    while not any(depends(t, order[level]) for t in pending):
        level += 1
    x = order[level]
    chosen = choose_forms(circuit, pending, x)
    needed = []
    for needs, _ in chosen:
        needed.extend(n for n in needs if canonical(n) not in map(canonical, needed))
    realise(circuit, needed, order, level + 1)
    for t, form in zip(pending, chosen):
        if circuit.cheap(t) is None:
            n = circuit.build(x, form)
            assert canonical(circuit.tables[n]) == canonical(t)


def synthesise(box):
    outputs = output_tables(box)
    best = None
    for order in itertools.permutations(range(6)):
        circuit = Circuit()
        realise(circuit, outputs, order, 0)
        size = len(circuit.live(outputs))
        if best is None or size < best[0]:
            best = (size, circuit)
    return program(best[1], outputs)


def program(circuit, outputs):
    """The live gates as a list of (gate, operand, operand) over names, the
    names of the four outputs and whether each gives the complement of its
    output bit."""
    names = {circuit.node_of[VAR[i]]: "a%d" % (i + 1) for i in range(6)}
    steps = []
    for n in circuit.live(outputs):
        op, a, b = circuit.nodes[n]
        names[n] = "t%d" % (len(steps) + 1)
        steps.append((op, names[a], names[b]))
    nodes = [circuit.node_of[canonical(t)] for t in outputs]
    return steps, [names[n] for n in nodes], [int(circuit.tables[n] != t) for n, t in zip(nodes, outputs)]


def evaluate(steps, result_names, complemented):
    values = {"a%d" % (i + 1): VAR[i] for i in range(6)}
    for k, (op, a, b) in enumerate(steps):
        values["t%d" % (k + 1)] = GATES[op](values[a], values[b])
    return [values[n] ^ (FULL if c else 0) for n, c in zip(result_names, complemented)]


# ----- the header -----

EXPRESSION = {
    "and": "{a} & {b}",
    "or": "{a} | {b}",
    "xor": "{a} ^ {b}",
    "andnot": "AndNot({a}, {b})",
}


def header(circuits, expansion, pbox, ip, ip_inverse):
    counts = [len(steps) for steps, _, _ in circuits]
    out = []
    w = out.append
    w("// Generated from the tables in cipher/des_tables.cpp; do not edit. To make it")
    w("// again, run from the top of the tree:")
    w("//   python3 kestu_cipher/bitslice/generator/make_sbox_circuits.py")
    w("//       --output kestu_cipher/bitslice/des_sbox_circuits.h")
    w("#pragma once")
    w("")
    w("// Laid out by this generator, tables in rows; the formatter leaves it alone.")
    w("// clang-format off")
    w("namespace kestu_cipher::bitslice::circuits {")
    w("")
    w("// Gates of each circuit (S1..S8), %d in all." % sum(counts))
    w("inline constexpr int kGates[8] = {%s};" % ", ".join(str(c) for c in counts))
    w("")
    w("// The right-half bit (0..31) that feeds each of the 48 box inputs: the")
    w("// expansion E, box 1's six inputs first.")
    w("inline constexpr int kBoxInput[48] = {")
    for row in range(0, 48, 12):
        w("    " + " ".join("%2d," % (e - 1) for e in expansion[row:row + 12]))
    w("};")
    w("")
    w("// The left-half bit (0..31) that each of the 32 box outputs is added to:")
    w("// the permutation P, box 1's four outputs first.")
    inverse = [0] * 32
    for k, source in enumerate(pbox):
        inverse[source - 1] = k
    w("inline constexpr int kBoxOutput[32] = {")
    for row in range(0, 32, 16):
        w("    " + " ".join("%2d," % p for p in inverse[row:row + 16]))
    w("};")
    w("")
    w("// The initial permutation IP and the final permutation IP^-1: for each bit")
    w("// (1..64) of the result, the bit of the input it takes.")
    for name, table in (("kInitialPermutation", ip), ("kFinalPermutation", ip_inverse)):
        w("inline constexpr int %s[64] = {" % name)
        for row in range(0, 64, 16):
            w("    " + " ".join("%2d," % p for p in table[row:row + 16]))
        w("};")
    w("")
    w("// Whether each circuit output (box 1's four first) is the complement of its")
    w("// box's output bit. Complements cost nothing: the engine folds them into the")
    w("// round keys (see ScheduleKey).")
    w("inline constexpr bool kComplemented[32] = {")
    flags = [c for _, _, complemented in circuits for c in complemented]
    for row in range(0, 32, 16):
        w("    " + " ".join("%d," % c for c in flags[row:row + 16]))
    w("};")
    for b, (steps, results, _) in enumerate(circuits):
        kinds = {}
        for op, _, _ in steps:
            kinds[op] = kinds.get(op, 0) + 1
        w("")
        w("// S%d, %d gates (%s)." %
          (b + 1, len(steps), ", ".join("%s %d" % (k, kinds[k]) for k in sorted(kinds))))
        w("// Inputs a1..a6 are the box's six input bits, a1 first; the four output")
        w("// bits, top bit first, are added (XOR) to o1..o4.")
        w("// W provides &, |, ^ and AndNot(a, b) = a & ~b.")
        w("template <class W>")
        w("inline void S%d(W a1, W a2, W a3, W a4, W a5, W a6, W& o1, W& o2, W& o3, W& o4) {" % (b + 1))
        for k, (op, a, b_) in enumerate(steps):
            w("  const W t%d = %s;" % (k + 1, EXPRESSION[op].format(a=a, b=b_)))
        for k, name in enumerate(results):
            w("  o%d = o%d ^ %s;" % (k + 1, k + 1, name))
        w("}")
    w("")
    w("}  // namespace kestu_cipher::bitslice::circuits")
    w("// clang-format on")
    return "\n".join(out) + "\n"


def make_header(table):
    sboxes = table("kSBoxes", 512)
    expansion = table("kExpansion", 48)
    pbox = table("kPBox", 32)
    ip = table("kIp", 64)
    ip_inverse = table("kIpInverse", 64)
    boxes = [sboxes[b * 64:(b + 1) * 64] for b in range(8)]

    with multiprocessing.Pool(min(8, os.cpu_count() or 1)) as pool:
        circuits = pool.map(synthesise, boxes)
    for b, circuit in enumerate(circuits):
        if evaluate(*circuit) != output_tables(boxes[b]):
            sys.exit("S%d: the circuit does not match its table" % (b + 1))
    return header(circuits, expansion, pbox, ip, ip_inverse)


if __name__ == "__main__":
    des_table_file.run(__doc__.split("\n")[0], make_header)
