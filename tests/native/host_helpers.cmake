kestu_add_test(host-helpers-test
  SOURCES host_helpers_test.cpp
  LIBRARIES kestu_host kestu_platform)
