# The core readers' fuzz targets, compiled by clang in a small project of their
# own, only where clang is installed; CTest runs each for a few seconds.
find_program(VESK_CLANGXX NAMES clang++ clang++-14)
if(VESK_CLANGXX)
    include(ExternalProject)
    set(_core_fuzz_dir ${CMAKE_BINARY_DIR}/core_fuzz)
    set(_core_fuzz_targets fuzz_subtitle fuzz_json_records fuzz_token_claims)
    set(_core_fuzz_products)
    foreach(t IN LISTS _core_fuzz_targets)
        list(APPEND _core_fuzz_products ${_core_fuzz_dir}/${t})
    endforeach()
    ExternalProject_Add(core_fuzz
        SOURCE_DIR ${CMAKE_CURRENT_LIST_DIR}
        BINARY_DIR ${_core_fuzz_dir}
        CMAKE_ARGS -DCMAKE_CXX_COMPILER=${VESK_CLANGXX} -DCMAKE_BUILD_TYPE=RelWithDebInfo
                   -DVESK_SOURCE_DIR=${CMAKE_SOURCE_DIR}
        BUILD_COMMAND ${CMAKE_COMMAND} --build ${_core_fuzz_dir} -j2
        BUILD_ALWAYS TRUE
        INSTALL_COMMAND ""
        BUILD_BYPRODUCTS ${_core_fuzz_products})
    foreach(t IN LISTS _core_fuzz_targets)
        file(MAKE_DIRECTORY ${_core_fuzz_dir}/corpus_${t})
        add_test(NAME core_${t}
            COMMAND ${_core_fuzz_dir}/${t} -max_total_time=15 -seed=1 -max_len=8192 -rss_limit_mb=1024
                    -timeout=10 -print_final_stats=1 ${_core_fuzz_dir}/corpus_${t} ${CMAKE_CURRENT_LIST_DIR}/seeds/${t}
            WORKING_DIRECTORY ${_core_fuzz_dir})
        set_tests_properties(core_${t} PROPERTIES TIMEOUT 120 LABELS fuzz)
    endforeach()
endif()
