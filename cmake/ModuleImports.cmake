# Writes a linker script naming the platform symbols a run-time module takes
# from the program that loads it (EXTERN: the program keeps them even when it
# does not call them itself), so a module loads into every program.
# Run with -DNM=<nm> -DMODULE=<module file> -DOUTPUT=<script>.
execute_process(COMMAND ${NM} -D --undefined-only ${MODULE}
                OUTPUT_VARIABLE undefined COMMAND_ERROR_IS_FATAL ANY)
string(REGEX MATCHALL "_Z[A-Za-z0-9_]*3qmv8platform[A-Za-z0-9_]*" symbols "${undefined}")
list(REMOVE_DUPLICATES symbols)
list(SORT symbols)
list(JOIN symbols "\n  " lines)
file(WRITE ${OUTPUT}.new "/* Generated from ${MODULE}. */\nEXTERN(\n  ${lines}\n)\n")
# Rewritten only when the list changes, so the programs relink only then.
file(COPY_FILE ${OUTPUT}.new ${OUTPUT} ONLY_IF_DIFFERENT)
