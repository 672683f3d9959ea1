# Run by CPack once the package's files are staged: the libraries the program and its modules link, found by
# dpkg-shlibdeps, join the package's own dependencies. CPack's own search would also add ldconfig calls to the
# package, which do nothing for the private library folder.
file(GLOB _elf_files "${CPACK_TEMPORARY_DIRECTORY}/usr/lib/tolvek/*")
list(FILTER _elf_files EXCLUDE REGEX "/assets$")
file(MAKE_DIRECTORY "${CPACK_TEMPORARY_DIRECTORY}/debian" "${CPACK_TEMPORARY_DIRECTORY}/DEBIAN")
file(WRITE "${CPACK_TEMPORARY_DIRECTORY}/debian/control" "")
execute_process(COMMAND dpkg-shlibdeps --ignore-missing-info -O ${_elf_files}
    WORKING_DIRECTORY "${CPACK_TEMPORARY_DIRECTORY}"
    OUTPUT_VARIABLE _shlibdeps
    ERROR_VARIABLE _shlibdeps_error
    RESULT_VARIABLE _shlibdeps_result
    OUTPUT_STRIP_TRAILING_WHITESPACE)
file(REMOVE_RECURSE "${CPACK_TEMPORARY_DIRECTORY}/debian" "${CPACK_TEMPORARY_DIRECTORY}/DEBIAN")
if(NOT _shlibdeps_result EQUAL 0 OR NOT _shlibdeps MATCHES "shlibs:Depends=")
    message(FATAL_ERROR "dpkg-shlibdeps found no dependencies: ${_shlibdeps_error}")
endif()
string(REGEX REPLACE "^.*shlibs:Depends=" "" _shlibdeps "${_shlibdeps}")
set(CPACK_DEBIAN_PACKAGE_DEPENDS "${_shlibdeps}, ${CPACK_DEBIAN_PACKAGE_DEPENDS}")
