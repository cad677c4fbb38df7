kestu_add_test(version-resource-test
  SOURCES version_resource_test.cpp
  LIBRARIES version)
add_dependencies(version-resource-test Kestu)
