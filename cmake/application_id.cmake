# The application's reverse-DNS name for AppStream, the desktop entries and the icon, made
# from the maker's web site: https://trevo.example.org gives org.example.trevo, and a site
# whose host does not begin with "trevo" gets ".trevo" added (https://www.maker.com gives
# com.maker.trevo).
function(trevo_application_id site out)
  string(REGEX REPLACE "^[A-Za-z][A-Za-z0-9+.-]*://" "" host "${site}")
  string(REGEX REPLACE "[/:?#].*$" "" host "${host}")
  string(REGEX REPLACE "^www\\." "" host "${host}")
  string(TOLOWER "${host}" host)
  string(REPLACE "-" "_" host "${host}")
  string(REPLACE "." ";" labels "${host}")
  list(REVERSE labels)
  list(GET labels -1 last)
  if(NOT last STREQUAL "trevo")
    list(APPEND labels trevo)
  endif()
  # A part may not begin with a digit.
  list(TRANSFORM labels REPLACE "^([0-9])" "_\\1")
  list(JOIN labels "." id)
  set(${out} "${id}" PARENT_SCOPE)
endfunction()
