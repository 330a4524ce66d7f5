# Build helpers shared by every subsystem, test and benchmark directory.

# scoreloom_add_library(<subsystem> [DEPS <targets>...])
# Builds scoreloom_<subsystem> from every .cpp in the calling directory.
function(scoreloom_add_library subsystem)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  add_library(scoreloom_${subsystem} STATIC ${sources})
  target_include_directories(scoreloom_${subsystem} PUBLIC ${CMAKE_SOURCE_DIR}/Sources)
  target_link_libraries(scoreloom_${subsystem} PUBLIC Qt6::Core ${ARG_DEPS})
endfunction()

# scoreloom_add_test(<name> SOURCES <files>... [LIBS <targets>...] [TIMEOUT <s>])
# A Qt Test executable run headless with a private, empty HOME and XDG folders.
function(scoreloom_add_test name)
  cmake_parse_arguments(ARG "" "TIMEOUT" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE Qt6::Test ${ARG_LIBS})
  target_compile_definitions(${name} PRIVATE SCORELOOM_TEST_DATA="${CMAKE_CURRENT_SOURCE_DIR}/data")
  add_test(NAME ${name} COMMAND ${CMAKE_SOURCE_DIR}/cmake/run-isolated.sh $<TARGET_FILE:${name}>)
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT 300)
  endif()
  set_tests_properties(${name} PROPERTIES TIMEOUT ${ARG_TIMEOUT}
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;SCORELOOM_SOURCE_ROOT=${CMAKE_SOURCE_DIR}")
endfunction()

# scoreloom_add_tests_in_directory(LIBS <targets>...)
# One test executable per tst_*.cpp file of the calling directory.
function(scoreloom_add_tests_in_directory)
  cmake_parse_arguments(ARG "" "" "LIBS" ${ARGN})
  file(GLOB tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tst_*.cpp)
  get_filename_component(subsystem ${CMAKE_CURRENT_SOURCE_DIR} NAME)
  foreach(test ${tests})
    get_filename_component(topic ${test} NAME_WE)
    scoreloom_add_test(${subsystem}_${topic} SOURCES ${test} LIBS ${ARG_LIBS})
  endforeach()
endfunction()

# scoreloom_add_benchmark(<name> SOURCES <files>... [LIBS <targets>...])
function(scoreloom_add_benchmark name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  find_package(benchmark REQUIRED)
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE benchmark::benchmark ${ARG_LIBS})
endfunction()

# scoreloom_add_keyring_test(<name> SOURCES <files>... [LIBS <targets>...])
# A test run like scoreloom_add_test, on a private session bus with a Secret
# Service holding a fresh keyring in the test's temporary HOME. It is skipped
# only when dbus-run-session is missing.
function(scoreloom_add_keyring_test name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE Qt6::Test ${ARG_LIBS})
  target_compile_definitions(${name} PRIVATE SCORELOOM_TEST_DATA="${CMAKE_CURRENT_SOURCE_DIR}/data")
  add_test(NAME ${name} COMMAND ${CMAKE_SOURCE_DIR}/cmake/run-isolated.sh ${CMAKE_SOURCE_DIR}/cmake/run-with-keyring.sh
                                $<TARGET_FILE:${name}>)
  set_tests_properties(${name} PROPERTIES TIMEOUT 300 SKIP_RETURN_CODE 77
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;SCORELOOM_SOURCE_ROOT=${CMAKE_SOURCE_DIR}")
endfunction()
