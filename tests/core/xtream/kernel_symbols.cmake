# Checks that an object of a list-reader kernel built for a wider instruction set defines no symbol outside its
# own namespaces. An inline function of a shared header (the standard library's, Qt's, simdjson's common part)
# that such an object emitted could be the copy the linker keeps for the whole program, which would then run
# instructions that a baseline processor lacks.
#   cmake -DNM=<nm> -DKERNEL=<name> -DOBJECTS=<a.o;b.o> -P kernel_symbols.cmake
foreach(object ${OBJECTS})
    execute_process(COMMAND ${NM} -C --defined-only ${object} OUTPUT_VARIABLE listing RESULT_VARIABLE failed)
    if(failed)
        message(FATAL_ERROR "${NM} could not read ${object}")
    endif()
    string(REPLACE "\n" ";" lines "${listing}")
    foreach(line ${lines})
        # Local symbols (lower-case kinds but the unique global "u") stay in the object.
        if(NOT line MATCHES "^[0-9a-f]* ([A-Zu]) (.*)$")
            continue()
        endif()
        set(name "${CMAKE_MATCH_2}")
        # Data, no code: the exception personality's reference and Qt's version tag.
        if(name MATCHES "^(DW\\.ref\\.__gxx_personality_v0|qt_version_tag_use)$" OR name MATCHES "list_kernel::${KERNEL}::"
           OR name MATCHES "simdjson::${KERNEL}::")
            continue()
        endif()
        message(SEND_ERROR "${object}: the ${KERNEL} kernel shares the symbol ${name}")
    endforeach()
endforeach()
