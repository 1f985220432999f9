# Debian's hardening build flags (dpkg-buildflags with hardening=+all) for every optimized build:
# stack protector, fortified C library calls, format checks, a read-only relocation table bound
# at start (relro, now) and a position-independent executable. A debug build stays plain: the
# fortified calls need optimization and get in the way of the sanitizers.
option(TARVELO_HARDEN "Build optimized configurations with Debian's hardening flags" ON)
if(TARVELO_HARDEN)
    include(CheckPIESupported)
    check_pie_supported(LANGUAGES CXX)
    set(CMAKE_POSITION_INDEPENDENT_CODE ON)
    set(optimized "$<NOT:$<CONFIG:Debug>>")
    add_compile_options("$<${optimized}:-fstack-protector-strong;-Wformat;-Werror=format-security>")
    add_compile_definitions("$<${optimized}:_FORTIFY_SOURCE=2>")
    add_link_options("$<${optimized}:LINKER:-z,relro;LINKER:-z,now>")
endif()
