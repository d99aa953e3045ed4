# ql_add_layer(<folder> [USES <layers>...] [LIBRARIES <private libraries>...])
#
# Makes the object library ql_<folder> from src/<folder>/. Headers are included by their path
# under src/, but src/ itself is on no include path: each layer gets an include root that holds
# only a link to its own folder. A header of a layer that is not named in USES is not found.
function(ql_add_layer layer)
    cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "USES;LIBRARIES")
    set(folder ${PROJECT_SOURCE_DIR}/src/${layer})
    set(root ${PROJECT_BINARY_DIR}/include/${layer})
    file(MAKE_DIRECTORY ${root})
    file(CREATE_LINK ${folder} ${root}/${layer} SYMBOLIC)

    add_library(ql_${layer}_headers INTERFACE)
    target_include_directories(ql_${layer}_headers INTERFACE ${root})
    foreach(used IN LISTS arg_USES)
        target_link_libraries(ql_${layer}_headers INTERFACE ql_${used}_headers)
    endforeach()

    file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${folder}/*.cpp)
    add_library(ql_${layer} OBJECT ${sources})
    target_compile_definitions(ql_${layer} PRIVATE QL_CODE_MODULE="QL")
    target_link_libraries(ql_${layer} PUBLIC ql_${layer}_headers PRIVATE ${arg_LIBRARIES})
endfunction()

# ql_add_code_module, which the installed package offers too.
include(${CMAKE_CURRENT_LIST_DIR}/code_module.cmake)
