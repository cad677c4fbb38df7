"""What the DES engines' generators share: reading the standard's tables from
the cipher core's table file, and the command line that writes a header.

    GENERATOR [--tables cipher/des_tables.cpp] [--output FILE]
"""

import argparse
import os
import re
import sys


def read_table(text, name, count):
    """The values of `name[count] = {...};` in the table file's text."""
    match = re.search(r"\b%s\[%d\]\s*=\s*\{(.*?)\};" % (name, count), text, re.S)
    if not match:
        sys.exit("no table %s[%d]" % (name, count))
    body = re.sub(r"//[^\n]*", "", match.group(1))
    values = [int(v) for v in re.findall(r"-?\d+", body)]
    if len(values) != count:
        sys.exit("table %s has %d values, not %d" % (name, len(values), count))
    return values


def run(description, make_header):
    """Parses the command line, calls make_header(table) with table(name,
    count) reading from the table file, and writes the header it returns."""
    here = os.path.dirname(os.path.abspath(__file__))
    parser = argparse.ArgumentParser(description=description)
    parser.add_argument("--tables", default=os.path.join(here, "..", "cipher", "des_tables.cpp"))
    parser.add_argument("--output", help="the header to write (default: standard output)")
    args = parser.parse_args()

    text = open(args.tables, encoding="utf-8").read()
    result = make_header(lambda name, count: read_table(text, name, count))
    if args.output:
        with open(args.output, "w", encoding="utf-8", newline="\n") as f:
            f.write(result)
    else:
        sys.stdout.write(result)
