#!/usr/bin/env python3
"""Writes a CSV table of points in well-separated clusters, for maps of high-dimensional data.

Each cluster's centre is drawn uniformly in [-10, 10] in every feature, its points spread about
it with a standard deviation of 1; the column "cluster" names each row's cluster (c1, c2, ...),
so that a map's Winner map can be checked against it. The same arguments give the same file.

  scripts/make_clusters.py [--rows 4000] [--features 50] [--clusters 5] [--seed 27] [OUT.csv]
"""

import argparse
import csv
import random
import sys


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--rows", type=int, default=4000)
    parser.add_argument("--features", type=int, default=50)
    parser.add_argument("--clusters", type=int, default=5)
    parser.add_argument("--seed", type=int, default=27)
    parser.add_argument("out", nargs="?", help="the file to write; standard output if none")
    args = parser.parse_args()
    if args.rows < 1 or args.features < 1 or args.clusters < 1:
        parser.error("--rows, --features and --clusters are at least 1")

    generator = random.Random(args.seed)
    centres = [[generator.uniform(-10, 10) for _ in range(args.features)]
               for _ in range(args.clusters)]
    out = open(args.out, "w", newline="") if args.out else sys.stdout
    with out:
        writer = csv.writer(out, lineterminator="\n")
        writer.writerow([f"x{k + 1}" for k in range(args.features)] + ["cluster"])
        for row in range(args.rows):
            c = row % args.clusters
            point = [f"{generator.gauss(centre, 1.0):.4f}" for centre in centres[c]]
            writer.writerow(point + [f"c{c + 1}"])


if __name__ == "__main__":
    main()
