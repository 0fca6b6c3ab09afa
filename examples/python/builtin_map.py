"""The built-in map's cycle written in Python: the same network and, cycle for cycle, the same
weights as the C++ experiment, bit for bit (tests/python checks it; bench/python_bench.py times
the two side by side).

    PYTHONPATH=build/python python3 examples/python/builtin_map.py
"""
import numpy as np

import vorn


def neighbourhood(rows, columns, a):
    """D of every map unit for every winner, as the C++ experiment works it out: each distance
    and each factor kept as a float."""
    r = np.arange(rows)
    c = np.arange(columns)
    dr = np.abs(r[:, None, None, None] - r[None, None, :, None]).astype(np.float64)
    dc = np.abs(c[None, :, None, None] - c[None, None, None, :]).astype(np.float64)
    distance = np.sqrt(dc**2 + dr**2).astype(np.float32).astype(np.float64)
    d = np.exp(-np.float64(np.float32(a)) * distance**2).astype(np.float32).astype(np.float64)
    return d.reshape(rows * columns, rows * columns)


def experiment():
    net = {}

    def build():
        vorn.builtin.build()  # the same sets, links and parameter "lrate"
        output = vorn.find_set("OutputSet")
        net.update(inputs=vorn.find_set("InputSet"), output=output,
                   patterns=vorn.builtin.patterns, lrate=vorn.parameter("lrate"),
                   d=neighbourhood(output.rows, output.columns, 0.05))

    def run():
        net["inputs"].outputs = net["patterns"][vorn.random(14)]
        output = net["output"]
        vorn.put_weighted_sums(output, "Output")
        winner = vorn.max_output(output)
        scale = 1.0 - abs(output.outputs.flat[winner].item())
        vorn.move_incoming_weights(output, net["d"][winner], net["lrate"].value, scale)

    return vorn.experiment(build, run, patterns=None)


if __name__ == "__main__":
    vorn.workbench(experiment(), caption="VORN in Python")
