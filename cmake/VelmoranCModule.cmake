# A shared object with a plain C ABI: only the names its version script
# lists are exported, every symbol must resolve at link time, and linking
# as C keeps libstdc++ out of its run-time needs.
function(velmoran_c_module target exports_map)
    set_target_properties(${target} PROPERTIES
        LINKER_LANGUAGE C
        LINK_DEPENDS ${exports_map}
    )
    target_link_options(${target} PRIVATE
        -Wl,--version-script=${exports_map}
        -Wl,-z,defs
        -Wl,--as-needed
    )
endfunction()
