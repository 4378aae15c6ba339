# Warnings and sanitizers for the project's own targets.
function(altuvo_options target)
  target_compile_options(${target} PRIVATE -Wall -Wextra)
  if(ALTUVO_SANITIZE)
    target_compile_options(${target} PRIVATE -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
    target_link_options(${target} PRIVATE -fsanitize=address,undefined)
  endif()
endfunction()

# altuvo_module(NAME DIR [DEPS ...]): a static library of every .cpp under DIR.
# Each engine module is its own library so a module builds and tests alone.
function(altuvo_module name dir)
  cmake_parse_arguments(M "" "" "DEPS;PRIVATE_DEPS" ${ARGN})
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${dir}/*.cpp)
  # Web backends: DIR/web/X.cpp replaces DIR/X.cpp in the web build and is
  # left out of the desktop build.
  file(GLOB web_srcs CONFIGURE_DEPENDS ${dir}/web/*.cpp)
  list(REMOVE_ITEM srcs ${web_srcs})
  if(EMSCRIPTEN)
    foreach(w ${web_srcs})
      get_filename_component(n ${w} NAME)
      list(REMOVE_ITEM srcs ${dir}/${n})
    endforeach()
    list(APPEND srcs ${web_srcs})
  endif()
  if(NOT srcs)   # a module whose sources are still to come
    file(WRITE ${CMAKE_CURRENT_BINARY_DIR}/${name}_empty.cpp "")
    set(srcs ${CMAKE_CURRENT_BINARY_DIR}/${name}_empty.cpp)
  endif()
  add_library(${name} STATIC ${srcs})
  target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${M_DEPS} PRIVATE ${M_PRIVATE_DEPS})
  altuvo_options(${name})
  if(ALTUVO_SANITIZE)
    target_link_options(${name} INTERFACE -fsanitize=address,undefined)
  endif()
endfunction()

# altuvo_test(NAME [GL] LIBS ...): one GoogleTest program of every .cpp in
# the calling folder; ctest runs each test case in its own process. GL marks
# programs that open real GL contexts (leak checks off for them, see
# tests/support/NoLeakCheck.cpp).
function(altuvo_test name)
  cmake_parse_arguments(T "GL" "" "LIBS" ${ARGN})
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(NOT srcs)
    return()
  endif()
  list(APPEND srcs ${CMAKE_SOURCE_DIR}/tests/support/TestMain.cpp)
  if(T_GL)
    list(APPEND srcs ${CMAKE_SOURCE_DIR}/tests/support/NoLeakCheck.cpp)
  endif()
  add_executable(${name} ${srcs})
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gmock Threads::Threads)
  target_compile_definitions(${name} PRIVATE ALTUVO_SOURCE_DIR="${CMAKE_SOURCE_DIR}" ALTUVO_CONTENT_OUT="${ALTUVO_CONTENT_OUT}")
  altuvo_options(${name})
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 TEST_PREFIX "${name}.")
endfunction()

# altuvo_bench(NAME SOURCE LIBS ...)
function(altuvo_bench name src)
  cmake_parse_arguments(B "" "" "LIBS" ${ARGN})
  add_executable(${name} ${src})
  target_link_libraries(${name} PRIVATE ${B_LIBS} benchmark::benchmark benchmark::benchmark_main)
  target_compile_definitions(${name} PRIVATE ALTUVO_SOURCE_DIR="${CMAKE_SOURCE_DIR}" ALTUVO_CONTENT_OUT="${ALTUVO_CONTENT_OUT}")
  altuvo_options(${name})
endfunction()
