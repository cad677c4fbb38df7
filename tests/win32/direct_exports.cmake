# The two direct cipher exports of the built plugin, found by their GBK names.
# No stand-in component is registered: the bare cipher needs none.
kestu_add_test(direct-exports-test
  SOURCES direct_exports_test.cpp
  LIBRARIES user32
  ENVIRONMENT KESTU_STANDINS=none)
add_dependencies(direct-exports-test Kestu)
