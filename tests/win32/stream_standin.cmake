# The stand-in stream component, driven late-bound through platform::com.
kestu_add_test(stream-standin-test
  SOURCES stream_standin_test.cpp
  LIBRARIES kestu_platform ole32 oleaut32 uuid)
add_dependencies(stream-standin-test kestu-stream-standin)
