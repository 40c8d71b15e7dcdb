# The settings fixed into the app when it is built, checked before anything else is configured.
#
# A build meant for users (NUVORA_DEVELOPMENT_BUILD off: the release preset, anything packaged)
# reads its catalogue and update offers only from an https platform server. A development
# build (debug, asan, the "run" preset of scripts/run) may also use plain http, on a loopback
# address only, for the local platform server.
#
# Also runs as a script, for the settings test:
#   cmake -DURL=<base> -DDEVELOPMENT=ON|OFF -P cmake/nuvora_settings.cmake

function(nuvora_check_platform_base_url url development)
  set(host "([A-Za-z0-9]([A-Za-z0-9.-]*[A-Za-z0-9])?|\\[[0-9A-Fa-f:.]+\\])")
  if(NOT url MATCHES "^(https?)://${host}(:[0-9]+)?$")
    message(FATAL_ERROR "NUVORA_PLATFORM_BASE_URL \"${url}\" is not a scheme and host "
                        "(with an optional port) without a trailing slash.")
  endif()
  if(CMAKE_MATCH_1 STREQUAL "https")
    return()
  endif()
  if(NOT development)
    message(FATAL_ERROR "NUVORA_PLATFORM_BASE_URL \"${url}\" is not https. A build meant for "
                        "users reads its update offers from the platform server and must "
                        "reach it over https: configure with "
                        "-DNUVORA_PLATFORM_BASE_URL=https://<the platform server>.")
  endif()
  set(loopback "^http://(localhost|127\\.[0-9]+\\.[0-9]+\\.[0-9]+|\\[::1\\])(:[0-9]+)?$")
  if(NOT url MATCHES "${loopback}")
    message(FATAL_ERROR "NUVORA_PLATFORM_BASE_URL \"${url}\": plain http is only for a local "
                        "platform server on a loopback address (127.0.0.1, localhost, [::1]).")
  endif()
endfunction()

if(CMAKE_SCRIPT_MODE_FILE STREQUAL CMAKE_CURRENT_LIST_FILE)
  nuvora_check_platform_base_url("${URL}" "${DEVELOPMENT}")
endif()
