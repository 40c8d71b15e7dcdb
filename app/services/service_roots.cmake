# The two public roots the service clients trust besides the system's (ISRG Root X1 and X2)
# are taken from the installed certificate package when the app is built and embedded into the
# app's resources; the certificate files are not kept in the repository.
set(NUVORA_ISRG_ROOT_X1 "/usr/share/ca-certificates/mozilla/ISRG_Root_X1.crt"
    CACHE FILEPATH "ISRG Root X1 (PEM) trusted by the service clients")
set(NUVORA_ISRG_ROOT_X2 "/usr/share/ca-certificates/mozilla/ISRG_Root_X2.crt"
    CACHE FILEPATH "ISRG Root X2 (PEM) trusted by the service clients")
foreach(root IN ITEMS NUVORA_ISRG_ROOT_X1 NUVORA_ISRG_ROOT_X2)
  if(NOT EXISTS "${${root}}")
    message(FATAL_ERROR "Root certificate not found at ${${root}}: "
                        "install ca-certificates (scripts/deps)")
  endif()
endforeach()
set_source_files_properties("${NUVORA_ISRG_ROOT_X1}" PROPERTIES
  QT_RESOURCE_ALIAS "certs/isrg-root-x1.pem")
set_source_files_properties("${NUVORA_ISRG_ROOT_X2}" PROPERTIES
  QT_RESOURCE_ALIAS "certs/isrg-root-x2.pem")
qt_add_resources(app_services app_service_roots PREFIX "/"
  FILES "${NUVORA_ISRG_ROOT_X1}" "${NUVORA_ISRG_ROOT_X2}")
