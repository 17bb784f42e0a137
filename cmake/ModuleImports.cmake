# From the platform symbols a run-time module takes from the program that
# loads it, writes two linker inputs for the programs:
#   OUTPUT       a linker script of EXTERN entries: the program keeps them even
#                when it does not call them itself;
#   DYNAMIC_LIST a dynamic list: the program exports them, and nothing else,
#                to the module.
# Run with -DNM=<nm> -DMODULE=<module file> -DOUTPUT=<script> -DDYNAMIC_LIST=<list>.
execute_process(COMMAND ${NM} -D --undefined-only ${MODULE}
                OUTPUT_VARIABLE undefined COMMAND_ERROR_IS_FATAL ANY)
string(REGEX MATCHALL "_Z[A-Za-z0-9_]*3qmv8platform[A-Za-z0-9_]*" symbols "${undefined}")
list(REMOVE_DUPLICATES symbols)
list(SORT symbols)
list(JOIN symbols "\n  " externs)
list(JOIN symbols ";\n  " exports)
# Rewritten only when the list changes, so the programs relink only then.
file(WRITE ${OUTPUT}.new "/* Generated from ${MODULE}. */\nEXTERN(\n  ${externs}\n)\n")
file(COPY_FILE ${OUTPUT}.new ${OUTPUT} ONLY_IF_DIFFERENT)
file(WRITE ${DYNAMIC_LIST}.new "/* Generated from ${MODULE}. */\n{\n  ${exports};\n};\n")
file(COPY_FILE ${DYNAMIC_LIST}.new ${DYNAMIC_LIST} ONLY_IF_DIFFERENT)
