# Shows that the build refuses an include that goes upward: for every layer and every layer above
# it, a file that includes a header of the higher layer is preprocessed with the lower layer's
# include root, and the preprocessor must fail to find that header. A header of the layer itself
# must be found (its own includes of Qt may then be missing; that is not what is tested).
#
# cmake -DCOMPILER=... -DROOTS=<build>/layers -DSOURCE=<project> -DWORK=<dir> -P CheckLayers.cmake

set(layers engine3d io table scene plot dialogs window cli)
file(MAKE_DIRECTORY ${WORK})

# One header of each layer to include.
foreach(layer ${layers})
  file(GLOB headers RELATIVE ${SOURCE} ${SOURCE}/${layer}/*.h)
  list(SORT headers)
  list(GET headers 0 header_${layer})
endforeach()

function(preprocess root header result output)
  set(file ${WORK}/probe.cpp)
  file(WRITE ${file} "#include \"${header}\"\n")
  execute_process(COMMAND ${COMPILER} -std=c++20 -E -I ${root} ${file}
    RESULT_VARIABLE status OUTPUT_QUIET ERROR_VARIABLE errors)
  set(${result} ${status} PARENT_SCOPE)
  set(${output} "${errors}" PARENT_SCOPE)
endfunction()

set(failures "")
set(index 0)
foreach(lower ${layers})
  set(root ${ROOTS}/${lower})
  preprocess(${root} ${header_${lower}} status errors)
  string(FIND "${errors}" "${header_${lower}}: No such file" own)
  if(NOT own EQUAL -1)
    list(APPEND failures "${lower} cannot include its own ${header_${lower}}")
  endif()
  math(EXPR index "${index} + 1")
  set(higher "")
  list(LENGTH layers count)
  if(index LESS count)
    list(SUBLIST layers ${index} -1 higher)
  endif()
  foreach(upper ${higher})
    preprocess(${root} ${header_${upper}} status errors)
    string(FIND "${errors}" "${header_${upper}}: No such file" refused)
    if(status EQUAL 0 OR refused EQUAL -1)
      list(APPEND failures "${lower} can include ${header_${upper}}")
    endif()
  endforeach()
endforeach()

if(failures)
  string(REPLACE ";" "\n  " text "${failures}")
  message(FATAL_ERROR "Includes that go upward are not refused:\n  ${text}")
endif()
message(STATUS "Every include upward is refused.")
