# velmoran_c_module(<name> EXPORTS <version script> SOURCES <source>...
#                   [SHARED_SOURCES <source>...] [INTERNAL_SOURCES <source>...]
#                   [INTERNAL_DEFINITIONS <definition>...]
#                   [OBJECTS <object library>...]
#                   [INCLUDES <dir>...] [INTERNAL_INCLUDES <dir>...]
#                   [LIBRARIES <library>...])
#
# One set of objects (<name>_objects: position-independent, hidden by
# default, no exceptions, no RTTI) becomes two libraries:
# - <name>, the shared object with a plain C ABI: only the names its version
#   script lists are exported, every symbol must resolve at link time, and
#   linking as C keeps libstdc++ out of its run-time needs. SHARED_SOURCES
#   are built into it alone.
# - <name>_internal, the same objects as a static archive, for tests,
#   fuzzers and the benchmark, which look inside. INTERNAL_SOURCES are built
#   into it alone, with INTERNAL_DEFINITIONS, which whoever links it sees
#   too: test-only hooks that the shared object never has.
# OBJECTS are further object libraries (made with velmoran_object_library)
# whose objects both libraries take in. INCLUDES are the public include
# folders of both; INTERNAL_INCLUDES are seen by the module's own sources
# and, through <name>_internal, by whoever looks inside. LIBRARIES are
# linked publicly by the objects and the archive, privately by the shared
# object.
function(velmoran_c_module name)
    cmake_parse_arguments(PARSE_ARGV 1 arg ""
        "EXPORTS"
        "SOURCES;SHARED_SOURCES;INTERNAL_SOURCES;INTERNAL_DEFINITIONS;OBJECTS;INCLUDES;INTERNAL_INCLUDES;LIBRARIES")

    set(objects $<TARGET_OBJECTS:${name}_objects>)
    foreach(library ${arg_OBJECTS})
        list(APPEND objects $<TARGET_OBJECTS:${library}>)
    endforeach()

    velmoran_object_library(${name}_objects SOURCES ${arg_SOURCES}
        INCLUDES ${arg_INCLUDES} ${arg_INTERNAL_INCLUDES})
    add_library(${name} SHARED ${arg_SHARED_SOURCES} ${objects})
    add_library(${name}_internal STATIC ${arg_INTERNAL_SOURCES} ${objects})
    target_compile_definitions(${name}_internal PUBLIC
        ${arg_INTERNAL_DEFINITIONS})

    target_include_directories(${name} PUBLIC ${arg_INCLUDES})
    target_include_directories(${name} PRIVATE ${arg_INTERNAL_INCLUDES})
    target_include_directories(${name}_internal PUBLIC ${arg_INCLUDES}
        ${arg_INTERNAL_INCLUDES})
    set_target_properties(${name} PROPERTIES
        POSITION_INDEPENDENT_CODE ON
        CXX_VISIBILITY_PRESET hidden
        VISIBILITY_INLINES_HIDDEN ON
    )
    target_compile_options(${name} PRIVATE -fno-exceptions -fno-rtti)
    set_target_properties(${name}_internal PROPERTIES
        POSITION_INDEPENDENT_CODE ON
        CXX_VISIBILITY_PRESET hidden
        VISIBILITY_INLINES_HIDDEN ON
    )
    target_compile_options(${name}_internal PRIVATE -fno-exceptions -fno-rtti)
    target_link_libraries(${name}_objects PUBLIC ${arg_LIBRARIES})
    target_link_libraries(${name}_internal PUBLIC ${arg_LIBRARIES})
    target_link_libraries(${name} PRIVATE ${arg_LIBRARIES})

    set_target_properties(${name} PROPERTIES
        LINKER_LANGUAGE C
        LINK_DEPENDS ${arg_EXPORTS}
    )
    target_link_options(${name} PRIVATE
        -Wl,--version-script=${arg_EXPORTS}
        -Wl,-z,defs
        -Wl,--as-needed
    )
endfunction()

# velmoran_object_library(<name> SOURCES <source>... [INCLUDES <dir>...]
#                         [OPTIONS <compile option>...])
#
# An object library built as a C module's code is: position-independent,
# hidden by default, no exceptions, no RTTI. OPTIONS are appended to every
# source's flags, so an instruction-set folder carries its own -m flags.
function(velmoran_object_library name)
    cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "SOURCES;INCLUDES;OPTIONS")
    add_library(${name} OBJECT ${arg_SOURCES})
    target_include_directories(${name} PRIVATE ${arg_INCLUDES})
    set_target_properties(${name} PROPERTIES
        POSITION_INDEPENDENT_CODE ON
        CXX_VISIBILITY_PRESET hidden
        VISIBILITY_INLINES_HIDDEN ON
    )
    target_compile_options(${name} PRIVATE -fno-exceptions -fno-rtti
        ${arg_OPTIONS})
endfunction()
