# A menu accelerator is checked when the program is compiled: each text is compiled as a
# menu::Shortcut on its own, and must compile or be refused as the table says.
set(cases
    # notation                 compiles
    "CmdOrCtrl+Shift+O|YES"
    "F12|YES"
    "CmdOrCtrl+numadd|YES"
    "Alt+Left|YES"
    "CmdOrCtrl+Enter|NO"
    "Super+F4|NO"
    "Alt+left|NO"
    "Shift+Shift+A|NO"
    "F13|NO"
    "CmdOrCtrl+|NO")
set(failures "")
foreach(case IN LISTS cases)
    string(REPLACE "|" ";" fields "${case}")
    list(GET fields 0 notation)
    list(GET fields 1 expected)
    file(WRITE "${BINARY}/shortcut.cpp"
         "#include \"menu/menu_model.h\"\nconstexpr velmora::menu::Shortcut KEY(\"${notation}\");\n")
    execute_process(
        COMMAND "${COMPILER}" -std=c++23 -fsyntax-only "-I${CORE}" "-I${BASE}" "-I${GENERATED}"
                "${BINARY}/shortcut.cpp"
        RESULT_VARIABLE rc OUTPUT_QUIET ERROR_VARIABLE err)
    if(expected AND rc)
        string(APPEND failures "\n  ${notation} did not compile: ${err}")
    elseif(NOT expected AND NOT rc)
        string(APPEND failures "\n  ${notation} compiled")
    endif()
endforeach()
if(failures)
    message(FATAL_ERROR "menu accelerators:${failures}")
endif()
