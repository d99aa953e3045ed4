# The distribution's libraries keep the time_t they were built with, which on a 32-bit target may
# have fewer bits than ours (QL_LIBRARY_TIME_BITS, which a toolchain file sets; 64 by default).
# libzip's zip_stat_t and cpp-httplib's Server and Client hold one, and are filled by code built
# with the library's width. So whatever compiles against those two drops the 64-bit time_t and lays
# them out as the library does; the system and the other libraries keep 64 bits.
#
# Our own headers hold no time_t, so code of either width shares them. A test reads a zip entry's
# size, CRC-32 and time back through the library, which fails if this width is wrong.
set(QL_LIBRARY_TIME_BITS 64 CACHE STRING "The bits of time_t in the libraries of the target")
if(QL_LIBRARY_TIME_BITS EQUAL 32)
    foreach(library IN ITEMS PkgConfig::libzip PkgConfig::httplib)
        if(TARGET ${library})
            set_property(TARGET ${library} APPEND PROPERTY INTERFACE_COMPILE_OPTIONS -U_TIME_BITS)
        endif()
    endforeach()
endif()
