# Compiles the resource script, reads the result back as text and checks
# the records Windows looks for.
execute_process(
    COMMAND ${WINDRES} --preprocessor=${PREPROCESSOR} --preprocessor-arg=-E
            --preprocessor-arg=-xc --preprocessor-arg=-DRC_INVOKED
            --input ${SCRIPT} --output ${OUTPUT} --output-format=res
    RESULT_VARIABLE compiled)
if(NOT compiled EQUAL 0)
  message(FATAL_ERROR "windres failed on ${SCRIPT}")
endif()
execute_process(COMMAND ${WINDRES} --input ${OUTPUT} --output-format=rc
                OUTPUT_VARIABLE text RESULT_VARIABLE decompiled)
if(NOT decompiled EQUAL 0)
  message(FATAL_ERROR "windres cannot read back ${OUTPUT}")
endif()

foreach(expected
    "RT_GROUP_ICON"
    "FILEVERSION 1, 0, 0, 0"
    "PRODUCTVERSION 1, 0, 0, 0"
    "BLOCK \"041904E3\""
    "VALUE \"FileDescription\", \"Trackmint\""
    "VALUE \"FileVersion\", \"1.0.0.0\""
    "VALUE \"ProductVersion\", \"1.0.0.0\""
    "VALUE \"Translation\", 0x419, 1251"
    "RT_MANIFEST"
    "Microsoft.Windows.Common-Controls\"\" version=\"\"6.0.0.0\"\""
    "PerMonitorV2"
    ">UTF-8</activeCodePage>")
  string(FIND "${text}" "${expected}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "the compiled resources lack: ${expected}")
  endif()
endforeach()
