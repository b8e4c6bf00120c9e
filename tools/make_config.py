#!/usr/bin/env python3
"""Builds the configuration asset Config_Unpacked.txt from one TSV per table.

Each TSV (sample/config/<Table>.tsv) starts with a header naming the fields in
order; the header is checked against the table's layout (read from
src/config/config_tables.h, the description the client's parser is made from) so a shifted column is
caught here and not at start-up. Output: thirteen sections in the fixed order
joined by "#", every cell a line ending in CR LF, the whole text as UTF-8 and
then standard Base64 (no line breaks, no trailing newline).

    python3 tools/make_config.py [--src sample/config] [--out PATH] [--check]
"""
import argparse
import base64
import os
import re
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))

TABLES_H = os.path.join(ROOT, "src", "config", "config_tables.h")


def macro_body(text, name):
    """The lines of `#define NAME(...)`, continuation lines included."""
    m = re.search(r"^#define " + name + r"\(\w+\)(.*?)(?<!\\)$", text, re.M | re.S)
    if not m:
        sys.exit(f"{TABLES_H}: no macro {name}")
    return m.group(1)


def load_tables(path=TABLES_H):
    """(table, fields) in section order, from the C++ description; the last
    is the single audio record, which has no key."""
    with open(path, encoding="utf-8") as f:
        text = f.read()
    tables = []
    for m in re.finditer(r"T\((\w+),\s*\w+,\s*\w+,[^,]+,[^,]+,\s*(\w+)\)", macro_body(text, "CONFIG_TABLES")):
        fields = re.findall(r"F\(\w+,\s*[^,]+,\s*(\w+)\)", macro_body(text, m.group(2)))
        tables.append((m.group(1), ["UniqueKey"] + fields))
    if not tables or any(len(f) < 2 for _, f in tables):
        sys.exit(f"{path}: cannot read the table list")
    tables.append(("AudioConfig", re.findall(r"F\(\w+,\s*[^,]+,\s*(\w+)\)", macro_body(text, "AUDIO_CONFIG_FIELDS"))))
    return tables


def read_table(path, fields):
    with open(path, encoding="utf-8", newline="") as f:
        lines = [l.rstrip("\r\n") for l in f if l.strip("\r\n")]
    if not lines or lines[0].split("\t") != fields:
        sys.exit(f"{path}: header must be: {' '.join(fields)}")
    rows = []
    for n, line in enumerate(lines[1:], start=2):
        cells = line.split("\t")
        if len(cells) != len(fields):
            sys.exit(f"{path}:{n}: {len(cells)} cells, {len(fields)} expected")
        for c in cells:
            if "#" in c or "\r" in c or "\n" in c:
                sys.exit(f"{path}:{n}: '#' and line breaks cannot stand in a cell")
        rows.append(cells)
    return rows


def build(src):
    sections = []
    for name, fields in load_tables():
        rows = read_table(os.path.join(src, name + ".tsv"), fields)
        if name == "AudioConfig" and len(rows) != 1:
            sys.exit("AudioConfig.tsv: exactly one row expected")
        sections.append("".join(cell + "\r\n" for row in rows for cell in row))
    text = "#".join(sections)
    return base64.b64encode(text.encode("utf-8"))


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--src", default=os.path.join(ROOT, "sample", "config"))
    ap.add_argument("--out", default=os.path.join(ROOT, "sample", "Assets", "Res", "Config", "Config_Unpacked.txt"))
    ap.add_argument("--check", action="store_true", help="fail when --out differs from a fresh build")
    args = ap.parse_args()
    data = build(args.src)
    if args.check:
        with open(args.out, "rb") as f:
            if f.read() != data:
                sys.exit(f"{args.out} is out of date: run tools/make_config.py")
        return
    os.makedirs(os.path.dirname(args.out), exist_ok=True)
    with open(args.out, "wb") as f:
        f.write(data)


if __name__ == "__main__":
    main()
