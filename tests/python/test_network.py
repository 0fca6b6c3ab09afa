"""The live network from Python: features, weights, the whole-set calls, the registry, reset."""
import numpy as np
import pytest

import vorn


def two_sets():
    a = vorn.make_set("A", 2, 3)
    b = vorn.make_set("B", 1, 2)
    vorn.connect_sets(a, b, 1.0, -1.0)
    return a, b


@pytest.mark.parametrize("attribute,feature", [("outputs", "Output"), ("netinputs", "Netinput"),
                                               ("free1", "Free1"), ("free2", "Free2"),
                                               ("free3", "Free3")])
def test_set_features_are_float32_arrays_that_read_and_write_the_units(attribute, feature):
    a = vorn.make_set("A", 2, 3)
    values = np.arange(6, dtype=np.float64).reshape(2, 3) / 4
    setattr(a, attribute, values)
    got = getattr(a, attribute)
    assert got.dtype == np.float32 and got.shape == (2, 3)
    assert [a[i][feature] for i in range(6)] == list(values.ravel())
    # The array is a view onto the records: writing it writes the unit, and the unit shows in it.
    got[1, 2] = -7.5
    assert a[(1, 2)][feature] == -7.5
    a[0][feature] = 3.25
    assert getattr(a, attribute)[0, 0] == 3.25
    setattr(a, attribute, np.ones(6))  # a flat array of the set's length too
    assert getattr(a, attribute).sum() == 6


def test_a_feature_array_of_another_shape_or_an_unknown_feature_is_refused():
    a = vorn.make_set("A", 2, 3)
    with pytest.raises(ValueError, match=r"shape \(2, 3\)"):
        a.outputs = np.zeros((3, 2))
    with pytest.raises(ValueError, match="no unit feature"):
        a[0]["Weight"]
    with pytest.raises(IndexError):
        a[6]
    assert a[-1].index == 5 and a[(1, 0)].row == 1


def test_weights_are_a_matrix_with_nan_where_no_link_is_and_set_weights_writes_them():
    a, b = two_sets()
    c = vorn.make_set("C", 1, 1)
    vorn.connect_units(a[4], c[0], 0.5, 0.5)
    w = vorn.weights(b, a)
    assert w.dtype == np.float32 and w.shape == (2, 6) and not np.isnan(w).any()
    assert w[1, 4] == vorn.get_link(a[4], b[1]).weight
    only = vorn.weights(c, a)
    assert np.isnan(only[0, [0, 1, 2, 3, 5]]).all() and only[0, 4] == 0.5

    new = np.arange(12, dtype=np.float32).reshape(2, 6)
    new[0, 0] = np.nan  # left as it is
    before = w[0, 0]
    vorn.set_weights(b, a, new)
    after = vorn.weights(b, a)
    assert after[0, 0] == before and (after.ravel()[1:] == new.ravel()[1:]).all()
    # A value where no link is refuses the whole matrix.
    with pytest.raises(ValueError, match="no link into C:0 from A:0"):
        vorn.set_weights(c, a, np.full((1, 6), 2.0))
    assert vorn.weights(c, a)[0, 4] == 0.5


def test_units_and_links_read_and_write_single_features_by_name():
    a, b = two_sets()
    link = vorn.get_link(a[2], b[0])
    assert link.from_ == a[2] and link.to == b[0] and link in b[0].links
    link["Weight"] = 0.25
    link.free3 = 2.0
    assert (link.weight, link["Free3"]) == (0.25, 2.0)
    assert vorn.weights(b, a)[0, 2] == 0.25
    vorn.create_link(2.0, 1.0, b[1], a[5], 1.5)  # r when higher > lower
    vorn.create_link(0.5, 0.5, b[1], a[5], 9.0)  # else higher; the newest link counts
    assert [l.weight for l in b[1].links[:2]] == [0.5, 1.5] and vorn.weights(b, a)[1, 5] == 0.5
    named = vorn.make_named_set("N", ["left", "right"], 1, 2)
    assert named.unit("right").index == 1 and named[0].name == "left"
    assert named.unit("middle") is None


def test_whole_set_calls_agree_with_numpy():
    a, b = two_sets()
    a.outputs = np.array([[0.5, -1, 2], [0.25, 1, -0.5]])
    vorn.put_weighted_sums(b, "Output")
    expected = vorn.weights(b, a).astype(np.float64) @ a.outputs.ravel()
    assert np.allclose(b.outputs.ravel(), expected, rtol=1e-5, atol=1e-6)
    assert vorn.max_output(a) == 2 and vorn.min_output(a) == 1
    a.netinputs = np.array([3, 1, 3, 0, 2, 1])
    assert vorn.max_value(a, "Netinput") == 0  # the first of a tie
    vorn.select_n_units_with_max_value(a, "Netinput", 2)
    assert list(a.netinputs.ravel()) == [3, 0, 3, 0, 0, 0]


def test_move_incoming_weights_is_the_update_in_double_rounded_once():
    a, b = two_sets()
    a.outputs = np.array([[1, 2, 3], [4, 5, 6]])
    before = vorn.weights(b, a).astype(np.float64)
    vorn.move_incoming_weights(b, np.array([1.0, -0.5]), 0.1, 2.0)
    moved = a.outputs.ravel().astype(np.float64)[None, :] * 0.1 * 2.0 * np.array([[1.0], [-0.5]])
    assert (vorn.weights(b, a) == (moved + before).astype(np.float32)).all()
    with pytest.raises(ValueError, match="one factor per unit"):
        vorn.move_incoming_weights(b, np.ones(3), 0.1)


def test_parameters_commands_and_the_generator():
    rate = vorn.install_parameter("rate", 0.5)
    assert vorn.parameter("rate").value == 0.5 and vorn.parameters() == {"rate": 0.5}
    vorn.parameter("rate").value = 0.25
    assert rate.value == 0.25
    vorn.seed(7)
    first = [vorn.random(1000) for _ in range(5)]
    vorn.seed(7)
    assert [vorn.random(1000) for _ in range(5)] == first
    vorn.seed(None)


def test_objects_of_a_reset_network_raise_instead_of_crashing():
    a, b = two_sets()
    unit, link, view = a[0], vorn.get_link(a[0], b[0]), a.outputs
    vorn.reset()
    for use in (lambda: a.outputs, lambda: len(a), lambda: unit.output, lambda: link.weight,
                lambda: vorn.weights(b, a), lambda: vorn.put_weighted_sums(b),
                lambda: setattr(unit, "output", 1.0)):
        with pytest.raises(vorn.ResetError, match="vorn.reset"):
            use()
    view[0, 0] = 1.0  # the records are never freed: a view held on is harmless
    assert vorn.find_set("A") is None and vorn.sets() == []
    assert vorn.make_set("A", 1, 1).slot == 0
