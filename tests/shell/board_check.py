#!/usr/bin/env python3
"""Reads the state files of a board with Python's own sqlite3 and works out what the board shows.

  board_check.py PATTERNS.csv FILE...

For each file one line: its seed, its count of all cycles, lrate (as float32 bits in hex), the
quantisation and topographic errors of the map (set 1, fed from set 0) over the patterns, and the
signs of the map's Outputs ('+', '-', or '0' for a magnitude below 0.01). A winner is the first map unit of
the largest weighted sum of the pattern, as the built-in map's recall finds it.
"""
import csv
import math
import sqlite3
import struct
import sys


def float_bits(value):
    return "%08x" % struct.unpack("<I", struct.pack("<f", value))[0]


def read(path, patterns):
    db = sqlite3.connect("file:%s?mode=ro" % path, uri=True)
    meta = dict(db.execute("SELECT key, value FROM meta"))
    params = dict(db.execute("SELECT name, value FROM parameters"))
    rows, columns = db.execute("SELECT rows, columns FROM sets WHERE slot = 1").fetchone()
    width = db.execute("SELECT count(*) FROM units WHERE set_slot = 0").fetchone()[0]
    units = rows * columns
    weights = [[0.0] * width for _ in range(units)]  # the newest link's weight from each source
    links = [[] for _ in range(units)]  # every link into a map unit: (source, weight)
    for _, from_idx, to_idx, weight in db.execute(
            "SELECT seq, from_idx, to_idx, weight FROM links WHERE from_slot = 0 AND to_slot = 1 "
            "ORDER BY seq"):
        weights[to_idx][from_idx] = weight
        links[to_idx].append((from_idx, weight))
    outputs = [o for (o,) in db.execute(
        "SELECT output FROM units WHERE set_slot = 1 ORDER BY idx")]
    db.close()

    def best_two(pattern):
        sums = [sum(weight * pattern[k] for k, weight in links[i]) for i in range(units)]
        best = max(range(units), key=lambda i: (sums[i], -i))
        second = max((i for i in range(units) if i != best), key=lambda i: (sums[i], -i))
        return best, second

    qe = te = 0.0
    for pattern in patterns:
        best, second = best_two(pattern)
        qe += math.sqrt(sum((pattern[k] - weights[best][k]) ** 2 for k in range(len(pattern))))
        near = abs(best // columns - second // columns) <= 1 and \
            abs(best % columns - second % columns) <= 1
        te += 0.0 if near else 1.0
    qe /= len(patterns)
    te /= len(patterns)
    signs = "".join("0" if o is None or abs(o) < 0.01 else "+" if o > 0 else "-" for o in outputs)
    seed = meta.get("seed")
    print("clock" if seed is None else seed, meta["all_cycles"], float_bits(params["lrate"]),
          repr(qe), repr(te), signs)


def main():
    with open(sys.argv[1], newline="") as f:
        patterns = [[float(x) for x in row] for row in csv.reader(f)]
    for path in sys.argv[2:]:
        read(path, patterns)


main()
