# The real program on Linux: Qt 6 backends and views, the X11 backend, the binary.
find_package(Qt6 REQUIRED COMPONENTS Core Gui Widgets DBus)
find_package(X11 REQUIRED)

file(GLOB ZEMBRIN_BACKEND_SOURCES CONFIGURE_DEPENDS
  ${PROJECT_SOURCE_DIR}/platform/qt/*.cpp ${PROJECT_SOURCE_DIR}/platform/qt/*.h
  ${PROJECT_SOURCE_DIR}/platform/x11/*.cpp ${PROJECT_SOURCE_DIR}/platform/x11/*.h)
if(ZEMBRIN_BACKEND_SOURCES)
  add_library(zembrin_backends STATIC ${ZEMBRIN_BACKEND_SOURCES})
  set_target_properties(zembrin_backends PROPERTIES AUTOMOC ON)
  target_link_libraries(zembrin_backends PUBLIC zembrin_logic Qt6::Core Qt6::Gui Qt6::Widgets Qt6::DBus
    X11::X11 X11::Xtst X11::Xi X11::Xext)
endif()

# Freedesktop conventions kept in plain files (start at login); no toolkit.
file(GLOB ZEMBRIN_XDG_SOURCES CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/platform/xdg/*.cpp)
add_library(zembrin_xdg STATIC ${ZEMBRIN_XDG_SOURCES})
target_link_libraries(zembrin_xdg PUBLIC zembrin_logic)  # the text checks profiles use too

file(GLOB ZEMBRIN_UI_SOURCES CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/ui/*.cpp ${PROJECT_SOURCE_DIR}/ui/*.h)
if(ZEMBRIN_UI_SOURCES)
  add_library(zembrin_ui STATIC ${ZEMBRIN_UI_SOURCES})
  set_target_properties(zembrin_ui PROPERTIES AUTOMOC ON)
  # The views ask the X11 desktop for shapes, stacking and the tray's colours (platform/x11/X11Desktop.h).
  target_link_libraries(zembrin_ui PUBLIC zembrin_logic zembrin_backends Qt6::Widgets X11::X11 X11::Xext)
endif()

file(GLOB ZEMBRIN_APP_SOURCES CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/app/*.cpp ${PROJECT_SOURCE_DIR}/app/*.h)
if(ZEMBRIN_APP_SOURCES AND TARGET zembrin_backends AND TARGET zembrin_ui)
  add_executable(zembrin ${ZEMBRIN_APP_SOURCES})
  set_target_properties(zembrin PROPERTIES AUTOMOC ON OUTPUT_NAME zembrin RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR})
  target_compile_definitions(zembrin PRIVATE ZEMBRIN_VERSION="${PROJECT_VERSION}")
  target_link_libraries(zembrin PRIVATE zembrin_ui zembrin_backends zembrin_xdg)
endif()

if(TARGET zembrin)
  include(${PROJECT_SOURCE_DIR}/packaging/Packaging.cmake)
endif()
