"""The shared cipher-text vectors (tests/data/vectors.tsv) and the
decryption vectors (tests/data/decryption-vectors.tsv) for the Python
checks: one dict a row, the hexadecimal columns (named *_gbk) turned into
bytes."""


def gbk_to_text(data):
    """GBK (code page 936) bytes as a Python string: the gbk codec, and 0x80,
    the euro sign of code page 936, which that codec lacks."""
    characters, i = [], 0
    while i < len(data):
        width = 2 if data[i] > 0x80 else 1
        characters.append("€" if data[i] == 0x80 else data[i:i + width].decode("gbk"))
        i += width
    return "".join(characters)


def read_vectors(path):
    rows, columns = [], None
    with open(path, encoding="utf-8") as lines:
        for line in lines:
            line = line.rstrip("\n")
            if not line or line.startswith("#"):
                continue
            fields = line.split("\t")
            if columns is None:
                columns = fields
                continue
            row = dict(zip(columns, fields))
            for name in columns:
                if name.endswith("_gbk"):
                    row[name] = bytes.fromhex(row[name])
            rows.append(row)
    return rows
