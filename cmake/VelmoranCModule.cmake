# velmoran_c_module(<name> EXPORTS <version script> SOURCES <source>...
#                   [SHARED_SOURCES <source>...] [INCLUDES <dir>...]
#                   [LIBRARIES <library>...])
#
# One set of objects (<name>_objects: position-independent, hidden by
# default, no exceptions, no RTTI) becomes two libraries:
# - <name>, the shared object with a plain C ABI: only the names its version
#   script lists are exported, every symbol must resolve at link time, and
#   linking as C keeps libstdc++ out of its run-time needs. SHARED_SOURCES
#   are built into it alone.
# - <name>_internal, the same objects as a static archive, for tests and
#   fuzzers that look inside.
# INCLUDES are public include folders of all three; LIBRARIES are linked
# publicly by the objects and the archive, privately by the shared object.
function(velmoran_c_module name)
    cmake_parse_arguments(PARSE_ARGV 1 arg ""
        "EXPORTS" "SOURCES;SHARED_SOURCES;INCLUDES;LIBRARIES")

    add_library(${name}_objects OBJECT ${arg_SOURCES})
    add_library(${name} SHARED
        ${arg_SHARED_SOURCES} $<TARGET_OBJECTS:${name}_objects>)
    add_library(${name}_internal STATIC $<TARGET_OBJECTS:${name}_objects>)

    foreach(target ${name}_objects ${name} ${name}_internal)
        target_include_directories(${target} PUBLIC ${arg_INCLUDES})
    endforeach()
    foreach(target ${name}_objects ${name})
        set_target_properties(${target} PROPERTIES
            POSITION_INDEPENDENT_CODE ON
            CXX_VISIBILITY_PRESET hidden
            VISIBILITY_INLINES_HIDDEN ON
        )
        target_compile_options(${target} PRIVATE -fno-exceptions -fno-rtti)
    endforeach()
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
