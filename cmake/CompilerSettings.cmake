find_program(CCACHE_PROGRAM ccache)
if(CCACHE_PROGRAM)
    set(CMAKE_C_COMPILER_LAUNCHER ${CCACHE_PROGRAM})
    set(CMAKE_CXX_COMPILER_LAUNCHER ${CCACHE_PROGRAM})
endif()

add_compile_options(-Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor)
if(CHRONOLY_WERROR)
    add_compile_options(-Werror)
endif()
# GCC 12 reports impossible overlaps inside std::string at -O2 (its
# -Wrestrict false positives on inlined char_traits copies).
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
    add_compile_options(-Wno-restrict)
endif()

if(CHRONOLY_SANITIZE)
    add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
    add_link_options(-fsanitize=address,undefined -fno-sanitize-recover=all)
endif()

# Every library of ours includes its headers as "layer/file.h" from src/.
set(CHRONOLY_SOURCE_ROOT ${PROJECT_SOURCE_DIR}/src)

if(CHRONOLY_FUZZ)
    if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
        message(FATAL_ERROR "CHRONOLY_FUZZ needs clang (-DCMAKE_CXX_COMPILER=clang++ -DCMAKE_C_COMPILER=clang)")
    endif()
    # Coverage instrumentation everywhere, so that libFuzzer sees into the
    # store library; only the fuzzer executable links libFuzzer itself.
    # Assertions stay on whatever the build type: a failed one is the driver
    # reaching a state it holds impossible, which is what fuzzing looks for.
    # _GLIBCXX_ASSERTIONS checks indexing into strings and views, which
    # AddressSanitizer misses when a short string's bytes sit inside the
    # string object itself. clang 14 cannot emit coroutines that carry both
    # coverage counters and the function-pointer type check ("Cannot
    # represent a difference across sections"), so that one check is left out.
    add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize=function
                        -fno-sanitize-recover=all -fno-omit-frame-pointer -D_GLIBCXX_ASSERTIONS -UNDEBUG)
    add_link_options(-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize=function
                     -fno-sanitize-recover=all)
endif()
