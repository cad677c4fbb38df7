"""The shared cipher-text vectors (tests/data/vectors.tsv) for the Python
checks: one dict a row, the hexadecimal columns turned into bytes."""

HEX_COLUMNS = ("text_gbk", "key_gbk", "decryption_gbk")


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
            for name in HEX_COLUMNS:
                row[name] = bytes.fromhex(row[name])
            rows.append(row)
    return rows
