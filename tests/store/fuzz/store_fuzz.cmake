# The store's fuzz target, compiled by clang in a small project of its own, only where clang is
# installed; CTest runs it for a few seconds.
find_program(VESK_CLANGXX NAMES clang++ clang++-14)
if(VESK_CLANGXX)
    include(ExternalProject)
    set(_fuzz_dir ${CMAKE_BINARY_DIR}/store_fuzz)
    ExternalProject_Add(store_fuzz
        SOURCE_DIR ${CMAKE_CURRENT_LIST_DIR}
        BINARY_DIR ${_fuzz_dir}
        CMAKE_ARGS -DCMAKE_CXX_COMPILER=${VESK_CLANGXX} -DCMAKE_BUILD_TYPE=RelWithDebInfo
                   -DVESK_SOURCE_DIR=${CMAKE_SOURCE_DIR}
        BUILD_COMMAND ${CMAKE_COMMAND} --build ${_fuzz_dir} -j2
        BUILD_ALWAYS TRUE
        INSTALL_COMMAND ""
        BUILD_BYPRODUCTS ${_fuzz_dir}/fuzz_store)
    file(MAKE_DIRECTORY ${_fuzz_dir}/corpus)
    add_test(NAME store_fuzz
        COMMAND ${_fuzz_dir}/fuzz_store -max_total_time=15 -seed=1 -max_len=4096 -rss_limit_mb=1024
                -print_final_stats=1 ${_fuzz_dir}/corpus
        WORKING_DIRECTORY ${_fuzz_dir})
    set_tests_properties(store_fuzz PROPERTIES TIMEOUT 120 LABELS fuzz)
endif()
