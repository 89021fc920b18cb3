# lumbara_add_test(<area> SOURCES ... LIBS ...)
# One Qt Test executable per client area; the CTest label is the area's folder name.
function(lumbara_add_test area)
    cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
    set(target test_${area})
    add_executable(${target} ${ARG_SOURCES})
    target_link_libraries(${target} PRIVATE lumbara_testcommon ${ARG_LIBS} Qt6::Test)
    add_test(NAME ${area} COMMAND ${target})
    set_tests_properties(${area} PROPERTIES
        LABELS ${area}
        ENVIRONMENT "QT_QPA_PLATFORM=offscreen;LUMBARA_TEST_SUITE=${area}"
        TIMEOUT 900)
endfunction()
