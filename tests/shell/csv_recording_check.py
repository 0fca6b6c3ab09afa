#!/usr/bin/env python3
"""Reads a CSV recording of the file table with Python's csv module and checks it against what the
test captured: the header names, in order, and every value, bit for bit as the float recorded.

Usage: csv_recording_check.py RECORDING EXPECTED
EXPECTED holds one column name a line (as hex of its UTF-8 bytes), a line "--", then one line per
record of the float bit patterns as 8 hex digits separated by spaces."""
import csv
import math
import struct
import sys

recording, expected = sys.argv[1], sys.argv[2]
with open(expected) as f:
    lines = f.read().splitlines()
split = lines.index("--")
names = [bytes.fromhex(line).decode() for line in lines[:split]]
records = [[int(word, 16) for word in line.split()] for line in lines[split + 1:]]

with open(recording, newline="") as f:
    rows = list(csv.reader(f, strict=True))

failures = []
if not rows or rows[0] != names:
    failures.append(f"header {rows[0] if rows else None!r} is not {names!r}")
if len(rows) - 1 != len(records):
    failures.append(f"{len(rows) - 1} rows, {len(records)} records captured")
for r, (row, bits) in enumerate(zip(rows[1:], records), start=1):
    if len(row) != len(bits):
        failures.append(f"row {r} has {len(row)} fields, {len(bits)} values were captured")
        continue
    for name, text, b in zip(names, row, bits):
        recorded = struct.unpack("<f", struct.pack("<I", b))[0]
        read = float(text)
        if math.isnan(recorded):
            ok = math.isnan(read)
        else:
            ok = struct.unpack("<I", struct.pack("<f", read))[0] == b
        if not ok:
            failures.append(f"row {r}, {name}: {text!r} is not the float {b:08x} ({recorded!r})")

for failure in failures[:20]:
    print(failure)
if failures:
    sys.exit(1)
print(f"{len(records)} rows of {len(names)} columns read back exactly")
