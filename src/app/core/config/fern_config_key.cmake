# Checks the remote-configuration authority's public key given to the build (TOLVEK_FERNCONFIG_KEY) and stops the
# configuration with the reason when it cannot be built in. CMake's regular expressions know no repetition count,
# so the length is checked on its own.
#   include(fern_config_key.cmake)
#   tolvek_fernconfig_key_pruefen(<key> <build type>)

# The first test key of RFC 8032, whose private half is published: only a debug build may trust it.
set(TOLVEK_FERNCONFIG_TEST_KEY "d75a980182b10ab7d54bfed3c964073a0ee172f3daa62325af021a68f707511a")

function(tolvek_fernconfig_key_pruefen key build_type)
    string(LENGTH "${key}" laenge)
    if(laenge EQUAL 0)
        # Empty: every remote configuration is refused, the box still registers.
        return()
    endif()
    if(NOT laenge EQUAL 64 OR NOT key MATCHES "^[0-9a-f]+$")
        message(FATAL_ERROR "TOLVEK_FERNCONFIG_KEY must be 64 lower-case hexadecimal digits or empty")
    endif()
    string(TOUPPER "${build_type}" typ)
    if(key STREQUAL TOLVEK_FERNCONFIG_TEST_KEY AND NOT typ STREQUAL "DEBUG")
        message(FATAL_ERROR "TOLVEK_FERNCONFIG_KEY is the published RFC 8032 test key: for debug builds only")
    endif()
endfunction()
