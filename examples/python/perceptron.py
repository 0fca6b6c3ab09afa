"""A perceptron written in Python, trained in VORN's workbench: it learns OR of two inputs.

    PYTHONPATH=build/python python3 examples/python/perceptron.py

Press "Run" for the Run window, type a count and run: the Output set shows the answer to the
pattern of the cycle, the Messages list how many of the four patterns it answers rightly.
The command "Break" makes the next cycle raise, to show how the workbench takes an exception.
"""
import numpy as np

import vorn

PATTERNS = np.array([[0, 0, 1], [0, 1, 1], [1, 0, 1], [1, 1, 1]], dtype=np.float32)
TARGETS = np.array([0, 1, 1, 1], dtype=np.float32)
net = {}


def build():
    net["inputs"] = vorn.make_named_set("Inputs", "x y bias", 1, 3)
    net["output"] = vorn.make_set("Output", 1, 1)
    vorn.connect_sets(net["inputs"], net["output"], 0.5, -0.5)
    net["rate"] = vorn.install_parameter("rate", 0.2)
    net["broken"] = False
    vorn.install_command("Break", lambda: net.update(broken=True))


def run():
    if net["broken"]:
        net["broken"] = False
        raise RuntimeError("the perceptron was told to break")
    inputs, output = net["inputs"], net["output"]
    p = vorn.random(4)
    inputs.outputs = PATTERNS[p]
    vorn.put_weighted_sums(output)
    output.outputs = (output.netinputs > 0).astype(np.float32)
    error = TARGETS[p] - output.outputs.ravel()
    vorn.move_incoming_weights(output, error, net["rate"].value)
    w = vorn.weights(output, inputs)[0]
    right = int(((PATTERNS @ w > 0) == TARGETS).sum())
    vorn.set_message(f"{right} of 4 right")


perceptron = vorn.experiment(build, run)

if __name__ == "__main__":
    vorn.workbench(perceptron, caption="Perceptron")
