# Fails when the network guard's log (LOG) holds a record: a test looked up a name or connected
# beyond loopback. Each line names the process and what it reached for.
if(EXISTS "${LOG}")
  file(READ "${LOG}" records)
  if(NOT records STREQUAL "")
    message(FATAL_ERROR "Tests looked up names or connected beyond loopback (the network guard's log, ${LOG}):\n${records}")
  endif()
endif()
