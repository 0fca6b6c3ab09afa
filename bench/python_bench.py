"""The Python module's figures (make bench runs it after vorn_bench).

1. A cycle of the built-in map written in Python (examples/python/builtin_map.py: the pattern
   presented, put_weighted_sums, max_output and the weight update) against the same cycle in C++
   (vorn.builtin's Run), each driven by the same C++ loop, in turns on the same network.
2. The features of a 10^4-unit set into NumPy: the view s.outputs, and a copy of it.
3. read_state of a file of 10^6 links, its links table made into a DataFrame.

Each figure is the median of several rounds; the rounds of 1 alternate Python and C++.
"""
import os
import statistics
import sys
import tempfile
import time

import numpy as np

import vorn

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "examples", "python"))
import builtin_map  # noqa: E402


def processor():
    for line in open("/proc/cpuinfo"):
        if line.startswith("model name"):
            return line.split(":", 1)[1].strip()
    return "unknown"


def per_call(fn, n):
    start = time.perf_counter_ns()
    fn(n)
    return (time.perf_counter_ns() - start) / n / 1000.0


def cycles(rounds=15, n=20000):
    vorn.reset()
    python = builtin_map.experiment()
    python.build()
    in_python, in_cpp = [], []
    for _ in range(rounds):
        in_python.append(per_call(lambda k: python.run(cycles=k), n))
        in_cpp.append(per_call(lambda k: vorn.builtin.run(cycles=k), n))
    p, c = statistics.median(in_python), statistics.median(in_cpp)
    print(f"cycle of the built-in map: Python {p:.2f} us, C++ {c:.2f} us, "
          f"Python costs {p - c:.2f} us more (goal: at most 3 us)")


def features(rounds=15, n=20000):
    vorn.reset()
    big = vorn.make_set("Big", 100, 100)
    big.outputs = np.random.default_rng(1).random((100, 100))

    def views(k):
        for _ in range(k):
            big.outputs

    def copies(k):
        for _ in range(k):
            np.array(big.outputs)

    view = statistics.median(per_call(views, n) for _ in range(rounds))
    copy = statistics.median(per_call(copies, n // 4) for _ in range(rounds))
    print(f"features of a 10^4-unit set: view {view:.2f} us, copied into NumPy {copy:.2f} us "
          f"(goal: at most 20 us)")


def read_state(rounds=5):
    vorn.reset()
    a = vorn.make_set("A", 25, 40)
    b = vorn.make_set("B", 25, 40)
    vorn.connect_sets(a, b, 1.0, -1.0)
    with tempfile.TemporaryDirectory() as folder:
        path = os.path.join(folder, "big.vorn")
        vorn.save_state(path)
        times = []
        for _ in range(rounds):
            start = time.perf_counter()
            state = vorn.read_state(path)
            links = state.links
            times.append(time.perf_counter() - start)
        assert len(links) == 10**6
    print(f"read_state of 10^6 links, links as a DataFrame: {statistics.median(times):.3f} s "
          f"(goal: at most 1 s)")


if __name__ == "__main__":
    print(f"vorn Python module, {processor()}, {os.cpu_count()} processors")
    cycles()
    features()
    read_state()
    vorn.reset()
