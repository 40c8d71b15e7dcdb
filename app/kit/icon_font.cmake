# The Material icon font is taken from the installed system package when the app is built
# and embedded into the app's resources; the font file itself is not kept in the repository.
set(NUVORA_ICON_FONT
    "/usr/share/fonts/truetype/material-design-icons-iconfont/MaterialIcons-Regular.ttf"
    CACHE FILEPATH "The Material icon font embedded into the app")
if(NOT EXISTS "${NUVORA_ICON_FONT}")
  message(FATAL_ERROR "Icon font not found at ${NUVORA_ICON_FONT}: "
                      "install fonts-material-design-icons-iconfont (scripts/deps)")
endif()
set_source_files_properties("${NUVORA_ICON_FONT}" PROPERTIES
  QT_RESOURCE_ALIAS "fonts/MaterialIcons-Regular.ttf")
qt_add_resources(app_kit app_icon_font PREFIX "/" FILES "${NUVORA_ICON_FONT}")
