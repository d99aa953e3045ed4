# ql_add_code_module(<name> <sources>...)
#
# Makes a shared object that is loaded at run time and enters its types in the registry as <name>.
# It links against QL::ql alone: the headers of the system and of its platform layer, and libql.so.
function(ql_add_code_module name)
    add_library(${name} MODULE ${ARGN})
    set_target_properties(${name} PROPERTIES PREFIX "" CXX_VISIBILITY_PRESET hidden)
    target_compile_definitions(${name} PRIVATE QL_CODE_MODULE="${name}")
    target_link_libraries(${name} PRIVATE QL::ql)
    # The registry and the pools keep pointers into a module's code for the rest of the run.
    target_link_options(${name} PRIVATE LINKER:-z,nodelete)
endfunction()
