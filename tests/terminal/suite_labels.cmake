# Each terminal suite's ctest label: the wing whose behaviour it tests.
set(terminal_tests_label terminal)
set(long_input_tests_label terminal)
set(locale_tests_label locales)
set(line_edit_tests_label editor)
