# Debian's hardening build flags (dpkg-buildflags with hardening=+all) for every optimized build:
# stack protector, fortified C library calls, format checks, a read-only relocation table bound
# at start (relro, now) and a position-independent executable. A debug build stays plain: the
# fortified calls need optimization and get in the way of the sanitizers. They are flags of
# Debian's tool chain for ELF programs: MinGW-w64 links none of the relro options, and its stack
# protector and fortified calls need a library (libssp) that the Windows program would carry too.
option(TARVELO_HARDEN "Build optimized configurations with Debian's hardening flags" ON)
if(TARVELO_HARDEN AND NOT MINGW)
    include(CheckPIESupported)
    check_pie_supported(LANGUAGES CXX)
    set(CMAKE_POSITION_INDEPENDENT_CODE ON)
    set(optimized "$<NOT:$<CONFIG:Debug>>")
    add_compile_options("$<${optimized}:-fstack-protector-strong;-Wformat;-Werror=format-security>")
    add_compile_definitions("$<${optimized}:_FORTIFY_SOURCE=2>")
    add_link_options("$<${optimized}:LINKER:-z,relro;LINKER:-z,now>")
endif()
