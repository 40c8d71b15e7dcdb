# The build settings test (run by CTest): which platform addresses each kind of build accepts,
# and the release preset refusing a plain-http one when it is configured.
#   cmake -DSOURCE=<source folder> -DWORK=<scratch folder> -P tests/test_build_settings.cmake

set(failures 0)

# Runs a command; `expect` is "pass" or "fail", with `pattern` in the output of a failure.
function(expect_run name expect pattern)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE code OUTPUT_VARIABLE out ERROR_VARIABLE err
                  WORKING_DIRECTORY "${SOURCE}")
  set(ok FALSE)
  if(expect STREQUAL "pass" AND code EQUAL 0)
    set(ok TRUE)
  elseif(expect STREQUAL "fail" AND NOT code EQUAL 0 AND "${out}${err}" MATCHES "${pattern}")
    set(ok TRUE)
  endif()
  if(ok)
    message(STATUS "PASS ${name}")
  else()
    message(STATUS "FAIL ${name} (exit ${code}):\n${out}${err}")
    math(EXPR count "${failures} + 1")
    set(failures ${count} PARENT_SCOPE)
  endif()
endfunction()

function(expect_rule url development expect)
  expect_run("${url}, development ${development}" ${expect} "NUVORA_PLATFORM_BASE_URL"
             ${CMAKE_COMMAND} -DURL=${url} -DDEVELOPMENT=${development}
             -P ${SOURCE}/cmake/nuvora_settings.cmake)
  set(failures ${failures} PARENT_SCOPE)
endfunction()

expect_rule("https://platform.example.com" OFF pass)
expect_rule("https://platform.example.com:8443" OFF pass)
expect_rule("http://127.0.0.1:8787" OFF fail)
expect_rule("http://platform.example.com" OFF fail)
expect_rule("http://127.0.0.1:8787" ON pass)
expect_rule("http://localhost:8787" ON pass)
expect_rule("http://[::1]:8787" ON pass)
expect_rule("http://192.168.1.20:8787" ON fail)
expect_rule("http://platform.example.com" ON fail)
expect_rule("https://platform.example.com/" OFF fail)
expect_rule("ftp://platform.example.com" ON fail)

# The preset itself: the check runs before anything else, so this fails within seconds.
file(REMOVE_RECURSE "${WORK}")
expect_run("release preset with an http base" fail "is not https"
           ${CMAKE_COMMAND} --preset release -B ${WORK}/release
           -DNUVORA_PLATFORM_BASE_URL=http://127.0.0.1:8787)
expect_run("release preset without a base" fail "is not https"
           ${CMAKE_COMMAND} --preset release -B ${WORK}/release-default)
file(REMOVE_RECURSE "${WORK}")

if(failures GREATER 0)
  message(FATAL_ERROR "${failures} build settings case(s) failed")
endif()
