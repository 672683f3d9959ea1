# Configures the remote-configuration key check with real, test and malformed keys, each in a CMake of its own,
# as the build's configuration would stop on them.
#   cmake -DMODULE=<src/app/core/config/fern_config_key.cmake> -P fern_config_key.cmake
cmake_minimum_required(VERSION 3.25)
if(DEFINED KEY)
    # One case: the check exactly as the build runs it.
    include("${MODULE}")
    tolvek_fernconfig_key_pruefen("${KEY}" "${BUILD_TYPE}")
    return()
endif()

set(real "8f2c4e61b0a97d35c1e8f04a6b2d9c7e5a3f1b0d8e6c4a2f9b7d5e3c1a0f8e6d")
set(test "d75a980182b10ab7d54bfed3c964073a0ee172f3daa62325af021a68f707511a")
string(REPEAT "a" 63 kurz)
string(REPEAT "a" 65 lang)
string(TOUPPER "${real}" gross)
string(REPLACE "8f" "8g" fremd "${real}")
# key | build type | expected: ok or the start of the refusal
set(faelle
    "${real}|Release|ok"
    "${real}|RelWithDebInfo|ok"
    "|Release|ok"
    "${test}|Debug|ok"
    "${test}|debug|ok"
    "${test}|Release|TOLVEK_FERNCONFIG_KEY is the published RFC 8032 test key"
    "${test}|RelWithDebInfo|TOLVEK_FERNCONFIG_KEY is the published RFC 8032 test key"
    "${test}||TOLVEK_FERNCONFIG_KEY is the published RFC 8032 test key"
    "a{64}|Release|TOLVEK_FERNCONFIG_KEY must be 64"
    "${kurz}|Release|TOLVEK_FERNCONFIG_KEY must be 64"
    "${lang}|Debug|TOLVEK_FERNCONFIG_KEY must be 64"
    "${gross}|Release|TOLVEK_FERNCONFIG_KEY must be 64"
    "${fremd}|Release|TOLVEK_FERNCONFIG_KEY must be 64"
    " ${real}|Release|TOLVEK_FERNCONFIG_KEY must be 64")

set(fehler "")
foreach(fall IN LISTS faelle)
    string(REPLACE "|" ";" teile "${fall}")
    list(GET teile 0 key)
    list(GET teile 1 typ)
    list(GET teile 2 erwartet)
    execute_process(COMMAND "${CMAKE_COMMAND}" "-DMODULE=${MODULE}" "-DKEY=${key}" "-DBUILD_TYPE=${typ}"
                            -P "${CMAKE_CURRENT_LIST_FILE}"
                    RESULT_VARIABLE rc OUTPUT_VARIABLE aus ERROR_VARIABLE err)
    if(erwartet STREQUAL "ok")
        if(NOT rc EQUAL 0)
            string(APPEND fehler "\n  '${key}' (${typ}) was refused: ${err}")
        endif()
    else()
        string(FIND "${err}" "${erwartet}" stelle)
        if(rc EQUAL 0 OR stelle EQUAL -1)
            string(APPEND fehler "\n  '${key}' (${typ}) was not refused with \"${erwartet}\": ${err}")
        endif()
    endif()
endforeach()
if(fehler)
    message(FATAL_ERROR "The remote-configuration key check decided wrongly:${fehler}")
endif()
