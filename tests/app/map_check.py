#!/usr/bin/env python3
"""Works out a data map's errors from its state file and its CSV table, as a reader outside VORN.

  map_check.py errors STATE DATA.csv GRID TOPOLOGY   prints "QE TE"

The rows are normalised to mean 0 and population deviation 1 per numeric column (VORN's default)
and rounded to float32 as VORN holds them. A row's winner is the nearest unit of the set "Map"
(Euclidean distance to its weights from the input set, the first of equals), its second the next
nearest; QE is the mean distance to the winner, TE the share of rows whose two are not grid
neighbours. Neighbours are found here from the cells' centres alone: on a rectangular grid at
most one row and one column apart, on a hexagonal grid (odd rows shifted right by half a cell,
rows sqrt(3)/2 apart) at distance 1; on a torus the shorter way round.
"""
import csv
import math
import sqlite3
import struct
import sys


def f32(x):
    return struct.unpack("<f", struct.pack("<f", x))[0]


def normalised_rows(path):
    with open(path, newline="", encoding="utf-8-sig") as f:
        rows = list(csv.reader(f))
    header, body = rows[0], rows[1:]
    numeric = []
    for k in range(len(header)):
        try:
            float(body[0][k])
            numeric.append(k)
        except ValueError:
            pass
    columns = [[float(r[k]) for r in body] for k in numeric]
    out = [[0.0] * len(numeric) for _ in body]
    for j, col in enumerate(columns):
        mean = sum(col) / len(col)
        deviation = math.sqrt(sum((x - mean) ** 2 for x in col) / len(col)) or 1.0
        for r, x in enumerate(col):
            out[r][j] = f32((x - mean) / deviation)
    return out


def codebook(state):
    db = sqlite3.connect("file:%s?mode=ro" % state, uri=True)
    slot, rows, columns = db.execute("SELECT slot, rows, columns FROM sets WHERE name = 'Map'").fetchone()
    weights = {}
    for frm, to, w in db.execute("SELECT from_idx, to_idx, weight FROM links WHERE to_slot = ? "
                                 "ORDER BY seq", (slot,)):
        weights.setdefault(to, {})[frm] = w
    units = [[weights[i][k] for k in sorted(weights[i])] for i in range(rows * columns)]
    return rows, columns, units


def centre(i, columns, hexagonal):
    r, c = divmod(i, columns)
    if hexagonal:
        return c + (0.5 if r % 2 else 0.0), r * math.sqrt(3) / 2
    return float(c), float(r)


def neighbours(a, b, rows, columns, hexagonal, torus):
    (xa, ya), (xb, yb) = centre(a, columns, hexagonal), centre(b, columns, hexagonal)
    dx, dy = abs(xa - xb), abs(ya - yb)
    if torus:
        height = rows * (math.sqrt(3) / 2 if hexagonal else 1)
        dx, dy = min(dx, columns - dx), min(dy, height - dy)
    if hexagonal:
        return a != b and abs(math.hypot(dx, dy) - 1) < 1e-9
    return a != b and dx <= 1 + 1e-9 and dy <= 1 + 1e-9


def errors(state, data, grid, topology):
    rows, columns, units = codebook(state)
    hexagonal, torus = grid == "hex", topology == "torus"
    qe = te = 0.0
    table = normalised_rows(data)
    for x in table:
        d = sorted((math.sqrt(sum((xk - wk) ** 2 for xk, wk in zip(x, w))), i)
                   for i, w in enumerate(units))
        qe += d[0][0]
        if not neighbours(d[0][1], d[1][1], rows, columns, hexagonal, torus):
            te += 1
    print("%.9g %.9g" % (qe / len(table), te / len(table)))


if __name__ == "__main__":
    if sys.argv[1] == "errors":
        errors(*sys.argv[2:6])
