"""The stub vorn.pyi beside the module names what the module has, no more and no less, so that
editors and type checkers tell the truth about it."""
import ast
import os

import vorn

STUB = os.path.join(os.path.dirname(vorn.__file__), "vorn.pyi")


def defined(body):
    names = set()
    for node in body:
        if isinstance(node, (ast.FunctionDef, ast.ClassDef)):
            names.add(node.name)
        elif isinstance(node, ast.AnnAssign):
            names.add(node.target.id)
        elif isinstance(node, ast.Assign):
            names.update(t.id for t in node.targets)
    return names


def public(names):
    return {n for n in names if not n.startswith("__") or n in ("__getitem__", "__setitem__")}


def test_the_stub_names_every_function_class_and_member_of_the_module():
    tree = ast.parse(open(STUB).read())
    aliases = {"Feature", "Float32Array"}  # the stub's own type names
    assert public(defined(tree.body)) - aliases == public(dir(vorn))
    for node in tree.body:
        if isinstance(node, ast.ClassDef) and node.name != "ResetError":
            members = public(dir(getattr(vorn, node.name))) - {"_pybind11_conduit_v1_"}
            assert public(defined(node.body)) == members, node.name
    # help() says what each function does, not only its signature.
    functions = [getattr(vorn, n) for n in public(dir(vorn))
                 if callable(getattr(vorn, n)) and not isinstance(getattr(vorn, n), type)]
    assert [f.__name__ for f in functions if len(f.__doc__.strip().split("\n\n")) < 2] == []
