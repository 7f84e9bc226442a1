# Sanitizer builds. VELMORAN_SANITIZE takes the list that -fsanitize= takes:
# "address,undefined" for memory and undefined-behaviour checks, "thread" for
# data races; empty (the default) builds without.
#
# Every target, the two shared libraries included, is compiled and linked
# with the runtime, so that their -Wl,-z,defs links resolve the sanitizer's
# hooks. Any report ends the process with an error: nothing is recovered.
set(VELMORAN_SANITIZE "" CACHE STRING
    "Sanitizers to build with, as for -fsanitize= (empty: none)")

if(NOT VELMORAN_SANITIZE)
    return()
endif()

add_compile_options(-fsanitize=${VELMORAN_SANITIZE} -fno-sanitize-recover=all
    -fno-omit-frame-pointer -g)
add_link_options(-fsanitize=${VELMORAN_SANITIZE})

string(REPLACE "," ";" velmoran_sanitizers "${VELMORAN_SANITIZE}")
if("address" IN_LIST velmoran_sanitizers)
    set(velmoran_runtime_name libasan.so)
    set(velmoran_clang_runtime libclang_rt.asan-${CMAKE_SYSTEM_PROCESSOR}.so)
elseif("thread" IN_LIST velmoran_sanitizers)
    set(velmoran_runtime_name libtsan.so)
    set(velmoran_clang_runtime libclang_rt.tsan-${CMAKE_SYSTEM_PROCESSOR}.so)
endif()

# Clang links its runtime into executables only; shared libraries need the
# shared runtime, which lives outside the loader's search path.
if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    add_link_options(-shared-libsan)
    set(velmoran_runtime_name ${velmoran_clang_runtime})
endif()

# The runtime that a program not built here (Regina) must load first, so
# that an instrumented module it loads can work.
if(velmoran_runtime_name)
    execute_process(
        COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=${velmoran_runtime_name}
        OUTPUT_VARIABLE VELMORAN_SANITIZER_RUNTIME
        OUTPUT_STRIP_TRAILING_WHITESPACE)
    if(NOT IS_ABSOLUTE "${VELMORAN_SANITIZER_RUNTIME}"
            OR NOT EXISTS "${VELMORAN_SANITIZER_RUNTIME}")
        message(FATAL_ERROR
            "sanitizer runtime ${velmoran_runtime_name} not found")
    endif()
    get_filename_component(velmoran_runtime_dir
        "${VELMORAN_SANITIZER_RUNTIME}" DIRECTORY)
    if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
        add_link_options(-Wl,-rpath,${velmoran_runtime_dir})
    endif()
endif()

# The REXX tests run the system's Regina: under the sanitizer they run it
# through a wrapper that preloads the runtime. find_program() in the REXX
# tests takes this variable as already found.
find_program(VELMORAN_SYSTEM_REGINA regina)
if(VELMORAN_SYSTEM_REGINA AND VELMORAN_SANITIZER_RUNTIME)
    set(REGINA_PROGRAM ${PROJECT_BINARY_DIR}/sanitized-regina)
    configure_file(${CMAKE_CURRENT_LIST_DIR}/sanitized-regina.in
        ${REGINA_PROGRAM} @ONLY
        FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE
                         GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
endif()
