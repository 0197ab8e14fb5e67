# Copies SRC to DST only when DST does not exist yet, so that a rebuild keeps the
# settings the program wrote into its own folder.
if(NOT EXISTS "${DST}")
  file(COPY_FILE "${SRC}" "${DST}")
endif()
