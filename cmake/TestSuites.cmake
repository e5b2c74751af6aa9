# One CTest test per GoogleTest suite: a suite's tests share one process, so a run does not pay a
# process start (Qt, the test libraries) for each of well over a thousand small tests.
#
# dravik_add_test_suites(<target> ENVIRONMENT <var=value>...)
# After each build of <target> its suites are listed into a file; CTest reads that list when it
# runs and adds "<Suite>" (or "<Prefix>/<Suite>") running --gtest_filter=<Suite>.*
set(DRAVIK_LIST_SUITES_SCRIPT "${CMAKE_CURRENT_LIST_DIR}/ListTestSuites.cmake")

function(dravik_add_test_suites target)
  cmake_parse_arguments(ARG "" "" "ENVIRONMENT" ${ARGN})
  set(list_file "${CMAKE_CURRENT_BINARY_DIR}/${target}_suites.txt")
  set(ctest_file "${CMAKE_CURRENT_BINARY_DIR}/${target}_suites.cmake")
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND ${CMAKE_COMMAND} -E env QT_QPA_PLATFORM=offscreen
            ${CMAKE_COMMAND} -DTEST_EXECUTABLE=$<TARGET_FILE:${target}> -DLIST_FILE=${list_file}
            -P ${DRAVIK_LIST_SUITES_SCRIPT}
    VERBATIM)
  # Written as one quoted list: CTest sets each of its entries.
  list(JOIN ARG_ENVIRONMENT ";" environment)
  file(GENERATE OUTPUT "${ctest_file}" CONTENT
"if(EXISTS \"${list_file}\")
  file(STRINGS \"${list_file}\" suites)
  foreach(suite IN LISTS suites)
    add_test(\"\${suite}\" \"$<TARGET_FILE:${target}>\" \"--gtest_filter=\${suite}.*\")
    set_tests_properties(\"\${suite}\" PROPERTIES ENVIRONMENT \"${environment}\" WORKING_DIRECTORY \"${CMAKE_CURRENT_BINARY_DIR}\")
  endforeach()
else()
  add_test(${target}_NOT_BUILT ${target}_NOT_BUILT)
endif()
")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${ctest_file}")
endfunction()
