# Calls into the plugin from a window procedure that the decoder's message
# dispatch runs in the middle of a decryption.
kestu_add_test(reentrancy-test
  SOURCES reentrancy_test.cpp
  LIBRARIES kestu_box_watcher)
add_dependencies(reentrancy-test Kestu kestu-stream-standin)
