#!/usr/bin/env python3
"""Reads a recording made by csv_recorder with Python's csv module and checks that the header
names every column as given and that every number reads back as the very float recorded."""
import csv
import math
import os
import random
import struct
import subprocess
import sys
import tempfile

sample, work = sys.argv[1], sys.argv[2]

names = ["lrate", "OutputSet:37:Output", "OutputSet:37<-InputSet:3:Weight", "a,b",
         'say "hi"', "two\nlines", " blank ", "InputSet:0:Output"]
special = [0x00000000, 0x80000000,          # zero, negative zero
           0x00000001, 0x80000001,          # the smallest denormals
           0x007fffff, 0x00400000,          # the largest denormal, another
           0x00800000, 0x7f7fffff, 0xff7fffff,  # the smallest normal, the largest of each sign
           0x7f800000, 0xff800000,          # infinities
           0x7fc00000, 0xffc00000, 0x7f800001, 0x7fffffff,  # NaNs of both signs and payloads
           0x3dcccccd, 0x3eaaaaab, 0x3f800000, 0x4b7fffff, 0x4b800001]
rng = random.Random(20240611)
bits = special + [rng.getrandbits(32) for _ in range(8 * 5000)]
while len(bits) % len(names):
    bits.append(rng.getrandbits(32))

with tempfile.TemporaryDirectory(dir=work) as tmp:
    request = os.path.join(tmp, "request.txt")
    recording = os.path.join(tmp, "recording.csv")
    with open(request, "w") as f:
        f.write(f"{len(names)}\n")
        for name in names:
            f.write(name.encode().hex() + "\n")
        f.write(" ".join(f"{b:08x}" for b in bits) + "\n")
    subprocess.run([sample, request, recording], check=True)
    with open(recording, newline="") as f:
        rows = list(csv.reader(f, strict=True))
    with open(recording, "rb") as f:
        raw = f.read()

failures = []
if rows[0] != names:
    failures.append(f"header {rows[0]!r} is not {names!r}")
values = [field for row in rows[1:] for field in row]
if any(len(row) != len(names) for row in rows[1:]):
    failures.append("a row has the wrong number of fields")
if len(values) != len(bits):
    failures.append(f"{len(values)} values read, {len(bits)} recorded")
for text, b in zip(values, bits):
    recorded = struct.unpack("<f", struct.pack("<I", b))[0]
    read = float(text)
    if math.isnan(recorded):
        if not math.isnan(read) or text != "nan":
            failures.append(f"NaN {b:08x} written as {text!r}")
        continue
    back = struct.unpack("<I", struct.pack("<f", read))[0]
    if back != b:
        failures.append(f"{b:08x} written as {text!r}, which reads back as {back:08x}")
    # Shortest: no longer than the scientific form with the fewest digits that reads back.
    if not math.isinf(recorded):
        for digits in range(1, 10):
            e_form = f"{recorded:.{digits - 1}e}"
            try:
                if struct.pack("<f", float(e_form)) == struct.pack("<I", b):
                    break
            except OverflowError:  # rounded up beyond the largest float
                pass
        if len(text) > len(e_form):
            failures.append(f"{b:08x} written as {text!r}, longer than {e_form!r}")
if b"\r" in raw.replace(b'two\nlines', b''):
    failures.append("a line ends in CR")
by_bits = dict(zip(bits, values))
for b, expected in [(0x80000000, "-0"), (0x00000001, "1e-45"), (0x7f800000, "inf"),
                    (0xff800000, "-inf"), (0x3dcccccd, "0.1"), (0x7f7fffff, "3.4028235e+38")]:
    if by_bits[b] != expected:
        failures.append(f"{b:08x} written as {by_bits[b]!r}, not {expected!r}")

for failure in failures[:20]:
    print(failure)
if failures:
    print(f"{len(failures)} failures")
    sys.exit(1)
print(f"{len(values)} values in {len(rows) - 1} rows read back exactly")
