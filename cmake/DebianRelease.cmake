# The Debian release this tree is built on (12, 13, ...), from /etc/os-release; empty elsewhere.
# Each release gets a package built against its own toolkit.
set(debian_release "")
if(EXISTS /etc/os-release)
    file(STRINGS /etc/os-release os_version_id REGEX "^VERSION_ID=")
    string(REGEX REPLACE "^VERSION_ID=\"?([0-9]+).*" "\\1" os_version "${os_version_id}")
    if(os_version MATCHES "^[0-9]+$")
        set(debian_release ${os_version})
    endif()
endif()
