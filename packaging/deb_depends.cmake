# Run by CPack once the package's files are staged: the libraries the program, App and the engine module link,
# found by dpkg-shlibdeps, join the package's own dependencies; those that only the optional modules
# (CPACK_TOLVEK_OPTIONAL_MODULES) link become recommendations, so that a small installation can leave them out.
# CPack's own search would also add ldconfig calls to the package, which do nothing for the private library folder.
set(_folder "${CPACK_TEMPORARY_DIRECTORY}/usr/lib/tolvek")
file(GLOB _elf_files "${_folder}/*")
list(FILTER _elf_files EXCLUDE REGEX "/assets$")
set(_optional "")
foreach(_module IN LISTS CPACK_TOLVEK_OPTIONAL_MODULES)
    if(EXISTS "${_folder}/${_module}")
        list(REMOVE_ITEM _elf_files "${_folder}/${_module}")
        list(APPEND _optional "${_folder}/${_module}")
    endif()
endforeach()
set(_recommends_arguments "")
if(_optional)
    set(_recommends_arguments -dRecommends ${_optional})
endif()
file(MAKE_DIRECTORY "${CPACK_TEMPORARY_DIRECTORY}/debian" "${CPACK_TEMPORARY_DIRECTORY}/DEBIAN")
file(WRITE "${CPACK_TEMPORARY_DIRECTORY}/debian/control" "")
execute_process(COMMAND dpkg-shlibdeps --ignore-missing-info -O -dDepends ${_elf_files} ${_recommends_arguments}
    WORKING_DIRECTORY "${CPACK_TEMPORARY_DIRECTORY}"
    OUTPUT_VARIABLE _shlibdeps
    ERROR_VARIABLE _shlibdeps_error
    RESULT_VARIABLE _shlibdeps_result
    OUTPUT_STRIP_TRAILING_WHITESPACE)
file(REMOVE_RECURSE "${CPACK_TEMPORARY_DIRECTORY}/debian" "${CPACK_TEMPORARY_DIRECTORY}/DEBIAN")
if(NOT _shlibdeps_result EQUAL 0 OR NOT _shlibdeps MATCHES "shlibs:Depends=")
    message(FATAL_ERROR "dpkg-shlibdeps found no dependencies: ${_shlibdeps_error}")
endif()
# One line per field: "shlibs:Depends=…" and, with optional modules, "shlibs:Recommends=…".
string(REGEX MATCH "shlibs:Depends=[^\n]*" _depends "${_shlibdeps}")
string(REGEX REPLACE "^shlibs:Depends=" "" _depends "${_depends}")
set(CPACK_DEBIAN_PACKAGE_DEPENDS "${_depends}, ${CPACK_DEBIAN_PACKAGE_DEPENDS}")
string(REGEX MATCH "shlibs:Recommends=[^\n]*" _recommends "${_shlibdeps}")
if(_recommends)
    string(REGEX REPLACE "^shlibs:Recommends=" "" CPACK_DEBIAN_PACKAGE_RECOMMENDS "${_recommends}")
endif()
