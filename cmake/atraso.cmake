# The delay-loaded DLLs of the Windows builds and the one target that lists every Windows DLL
# of the platform (zvr_dlls_windows). Included from the top-level CMakeLists.txt.

# The DLLs that showing the main window does not need (the transfer, the internet cache, the
# signature check, the installer's start, the pictures' blending, the screen reader's object)
# are delay-loaded: each is loaded at its first call. Loading them at start-up took half of
# the program's lead over a minimal window under wine (scripts/bench). Every Windows DLL of
# the platform is listed in this one target, so that the delay-load libraries come first.
add_library(zvr_dlls_windows INTERFACE)
set(ZVR_DLLS_TARDIAS urlmon wininet wintrust crypt32 shell32 msimg32 oleacc oleaut32)
if(MINGW)
    # GNU ld has no /DELAYLOAD: dlltool makes a delay-load import library from a list of the
    # functions we call (cmake/atraso), placed before the plain import libraries, which still
    # give whatever is not listed there. On i686 the list keeps the stdcall decoration (@N):
    # the code refers to __imp__Func@N, and only a library that defines those names takes
    # its place; --kill-at (-k) then imports each by its plain name, as the DLL exports it.
    #
    # And on i686 every listed function is linked in by name (--undefined=_Func@N). Each
    # function's member holds a stub in .text: "jmp *slot", then "mov eax, slot; jmp to
    # the helper", and the slot (in .idata$5) starts out pointing at that second half, so
    # that the first call loads the DLL. i386pe ld drops the .text of an import library's
    # member whose own symbol nothing refers to, as it does with the plain import
    # libraries' "jmp *__imp_" thunks, which are never needed when the code calls through
    # __imp_ (the headers declare most of these functions DECLSPEC_IMPORT; urlmon's STDAPI
    # ones are the exception, called through the stub). Without it the slot is linked as 0
    # (the link map lists that .text under "Discarded input sections"), and the first call
    # jumps to address 0: the "illegal instruction at address 00000000" on the transfer's
    # thread, at its first DeleteUrlCacheEntryW. On x86_64 the stub refers to the slot
    # through the symbol __imp_Func itself, and ld keeps it.
    set(tardias)
    foreach(dll IN LISTS ZVR_DLLS_TARDIAS)
        # Read when configuring: a change to a list configures again.
        set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/cmake/atraso/${dll}.def")
        file(READ "${CMAKE_SOURCE_DIR}/cmake/atraso/${dll}.def" def)
        set(kill_at)
        if(CMAKE_SIZEOF_VOID_P EQUAL 8)
            string(REGEX REPLACE "@[0-9]+" "" def "${def}")
        else()
            set(kill_at -k)
            string(REGEX MATCHALL "\n[A-Za-z_][A-Za-z0-9_]*@[0-9]+" funcoes "${def}")
            foreach(funcao IN LISTS funcoes)
                string(STRIP "${funcao}" funcao)
                target_link_options(zvr_dlls_windows INTERFACE "LINKER:--undefined=_${funcao}")
            endforeach()
        endif()
        file(GENERATE OUTPUT "${CMAKE_BINARY_DIR}/atraso/${dll}.def" CONTENT "${def}")
        set(lib "${CMAKE_BINARY_DIR}/atraso/lib${dll}_tardia.a")
        # Run in its folder with a bare file name: dlltool names the library's symbols and
        # members after the output's path as given, and the build folder must not show.
        add_custom_command(OUTPUT "${lib}"
            COMMAND ${CMAKE_DLLTOOL} ${kill_at} --input-def ${dll}.def
                    --dllname ${dll}.dll --output-delaylib lib${dll}_tardia.a
            DEPENDS "${CMAKE_BINARY_DIR}/atraso/${dll}.def"
            WORKING_DIRECTORY "${CMAKE_BINARY_DIR}/atraso"
            VERBATIM)
        list(APPEND tardias "${lib}")
    endforeach()
    add_custom_target(zvr_libs_tardias DEPENDS ${tardias})
    target_link_libraries(zvr_dlls_windows INTERFACE ${tardias})
elseif(MSVC)
    list(TRANSFORM ZVR_DLLS_TARDIAS REPLACE "(.+)" "/DELAYLOAD:\\1.dll" OUTPUT_VARIABLE opcoes)
    target_link_options(zvr_dlls_windows INTERFACE ${opcoes})
    target_link_libraries(zvr_dlls_windows INTERFACE delayimp)
endif()
target_link_libraries(zvr_dlls_windows INTERFACE
    urlmon wininet wintrust crypt32 shell32 comctl32 ole32 oleaut32 oleacc uuid msimg32 gdi32 user32 kernel32)
