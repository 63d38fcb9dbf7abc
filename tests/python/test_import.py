import tressa


def test_module_imports_and_lists_its_names():
    assert isinstance(tressa.__all__, list)
