# The installed package: libql.so and the layers' headers (src/CMakeLists.txt), the player, the
# packer, the sample's services to try a game against, and the CMake package through which a
# game's own build finds them:
#
#     find_package(QL REQUIRED)
#     ql_add_code_module(MyGame game.cpp)
#
# Nothing of desktop/ is installed, and the package names none of the libraries that it wraps:
# the player and the packer link them, and code modules never see them.
include(CMakePackageConfigHelpers)

set(QL_CONFIG_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/QL)

if(QL_DESKTOP)
    foreach(tool IN ITEMS ql-player ql-packer)
        set_target_properties(${tool} PROPERTIES INSTALL_RPATH "$ORIGIN/../${CMAKE_INSTALL_LIBDIR}")
        install(TARGETS ${tool} EXPORT QLTargets RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
    endforeach()
    # A stand-in for the account service, the CDN and the game server, for trying a game on this
    # machine; not for players. A game builds against nothing of it.
    install(TARGETS ql-sample-services RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
endif()

install(EXPORT QLTargets NAMESPACE QL:: DESTINATION ${QL_CONFIG_DIR})
configure_package_config_file(cmake/QLConfig.cmake.in ${PROJECT_BINARY_DIR}/QLConfig.cmake
    INSTALL_DESTINATION ${QL_CONFIG_DIR})
# A code module names libql.so, and a player runs only the modules built against its own version.
write_basic_package_version_file(${PROJECT_BINARY_DIR}/QLConfigVersion.cmake
    COMPATIBILITY ExactVersion)
install(FILES ${PROJECT_BINARY_DIR}/QLConfig.cmake ${PROJECT_BINARY_DIR}/QLConfigVersion.cmake
    ${PROJECT_SOURCE_DIR}/cmake/code_module.cmake DESTINATION ${QL_CONFIG_DIR})

# The check runs the build machine's ldd on the installed tools, so a cross build leaves it out.
if(QL_DESKTOP AND NOT CMAKE_CROSSCOMPILING)
    add_test(NAME InstallTree
        COMMAND bash ${PROJECT_SOURCE_DIR}/tests/install/check_install_tree.sh ${PROJECT_BINARY_DIR}
            ${PROJECT_BINARY_DIR}/install-check "$<TARGET_PROPERTY:ql_desktop,LINK_LIBRARIES>"
        COMMAND_EXPAND_LISTS)
endif()
