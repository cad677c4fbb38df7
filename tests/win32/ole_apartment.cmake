# The plugin's OLE initialisation at load and its release at unload, from
# threads in each apartment.
kestu_add_test(ole-apartment-test
  SOURCES ole_apartment_test.cpp
  LIBRARIES ole32
  ENVIRONMENT KESTU_STANDINS=none)
add_dependencies(ole-apartment-test Kestu)
