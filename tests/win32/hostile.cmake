# Hostile and large input through Kestu.dll under Wine.
kestu_add_test(hostile-input-win32-test
  SOURCES hostile_test.cpp
  LIBRARIES kestu_box_watcher)
add_dependencies(hostile-input-win32-test Kestu kestu-stream-standin)
