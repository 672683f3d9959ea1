# Checks that the core points down only: no file below src/app/core includes a header of the layers built on it
# (the program's frame in root/, the player in player/, the screens in features/).
#   cmake -DSOURCE_DIR=<src/app> -P core_layers.cmake
file(GLOB_RECURSE files "${SOURCE_DIR}/core/*.h" "${SOURCE_DIR}/core/*.cpp")
set(found "")
foreach(file ${files})
    file(STRINGS "${file}" lines REGEX "^[ \t]*#[ \t]*include[ \t]*[\"<](root|player|features)/")
    foreach(line ${lines})
        file(RELATIVE_PATH name "${SOURCE_DIR}" "${file}")
        string(APPEND found "\n  ${name}: ${line}")
    endforeach()
endforeach()
if(found)
    message(FATAL_ERROR "core/ includes a layer above it:${found}")
endif()
