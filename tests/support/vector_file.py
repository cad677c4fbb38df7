"""The shared cipher-text vectors (tests/data/vectors.tsv and
decryption-vectors.tsv) for the Python checks: one dict a row, the
hexadecimal columns (those named *_gbk) turned into bytes."""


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
