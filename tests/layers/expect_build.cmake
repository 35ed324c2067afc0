# Builds TARGET in BUILD_DIR. EXPECT=allowed: the build must succeed. EXPECT=denied:
# it must fail, and the compiler must say that it cannot find HEADER (gcc: "HEADER: No
# such file or directory", clang: "'HEADER' file not found"); any other failure is not
# the layer check failing, and fails the test.
foreach(var BUILD_DIR TARGET EXPECT HEADER)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "expect_build.cmake needs -D${var}=...")
  endif()
endforeach()
set(config_args)
if(CONFIG)
  set(config_args --config ${CONFIG})
endif()
# A denied target leaves no object behind, so each run compiles it again.
execute_process(COMMAND ${CMAKE_COMMAND} --build ${BUILD_DIR} ${config_args} --target ${TARGET}
                RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE err)
set(out "${out}${err}")
string(REGEX REPLACE "([][.*+?^$()|\\\\])" "\\\\\\1" header_re "${HEADER}")
if(EXPECT STREQUAL "allowed")
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "${TARGET} should build, but did not:\n${out}")
  endif()
elseif(EXPECT STREQUAL "denied")
  if(result EQUAL 0)
    message(FATAL_ERROR "${TARGET} should not build (it includes ${HEADER}), but did:\n${out}")
  endif()
  if(NOT out MATCHES "${header_re}: No such file or directory|'${header_re}' file not found")
    message(FATAL_ERROR "${TARGET} failed, but not for want of ${HEADER}:\n${out}")
  endif()
  message(STATUS "${TARGET} fails for want of ${HEADER}, as it should")
else()
  message(FATAL_ERROR "EXPECT is allowed or denied, not ${EXPECT}")
endif()
