# What both packages say about the program: its name, and its copyright (year
# and holders) taken from LICENSE so that it is written once.
set(EDITOR_PRODUCT_NAME "ヌビラカ Editor")
file(READ ${PROJECT_SOURCE_DIR}/LICENSE EDITOR_LICENSE_TEXT)
if(NOT EDITOR_LICENSE_TEXT MATCHES "Copyright \\(c\\) (([0-9, -]+) ([^\n]+))")
    message(FATAL_ERROR "LICENSE has no copyright line")
endif()
set(EDITOR_COPYRIGHT ${CMAKE_MATCH_1})
set(EDITOR_COPYRIGHT_HOLDER ${CMAKE_MATCH_3})
