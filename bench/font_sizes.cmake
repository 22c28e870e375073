# The bytes of the tables that mono-convert writes for some X11 bitmap
# fonts, against the sizes they should stay within; the table goes to
# OUT/font-sizes.md and is printed. Fonts that are not installed (Debian's
# xfonts-75dpi and xfonts-base) are listed as such.
#
#   cmake -DCONVERT=<mono-convert> -DFONTS=/usr/share/fonts/X11 -DOUT=<dir> -P font_sizes.cmake
#
# Counted: the three tables of the font (the glyph headers, the bitmaps and
# the ranges, 2 bytes to each of their numbers); not the mono::Font struct
# that points at them, which takes 44 bytes on a 32-bit core whatever the
# font.
cmake_minimum_required(VERSION 3.25)

# name | file under FONTS | code points | the most bytes of tables
set(fonts
    "helvR08|75dpi/helvR08.pcf.gz|32-126|1041"
    "helvR12|75dpi/helvR12.pcf.gz|32-126|1465"
    "helvR18|75dpi/helvR18.pcf.gz|32-126|2240"
    "helvR24|75dpi/helvR24.pcf.gz|32-126|3160"
    "6x13|misc/6x13.pcf.gz|32-126|1056"
    "9x15|misc/9x15.pcf.gz|32-126|1227"
    "courR18|75dpi/courR18.pcf.gz|32-126|2077"
    "ncenR12|75dpi/ncenR12.pcf.gz|32-126|1724"
    "helvR12, Latin-1|75dpi/helvR12.pcf.gz|32-126,160-255|6688")

file(MAKE_DIRECTORY ${OUT})
set(table "| font | code points | glyphs | headers | bitmaps | ranges | tables | at most | |\n")
string(APPEND table "|---|---|--:|--:|--:|--:|--:|--:|---|\n")
set(over 0)
foreach(entry IN LISTS fonts)
  string(REPLACE "|" ";" fields "${entry}")
  list(GET fields 0 name)
  list(GET fields 1 file)
  list(GET fields 2 range)
  list(GET fields 3 most)
  if(NOT EXISTS ${FONTS}/${file})
    string(APPEND table "| ${name} | ${range} | | | | | | ${most} | not installed |\n")
    continue()
  endif()
  set(header ${OUT}/font.h)
  execute_process(COMMAND ${CONVERT} font ${FONTS}/${file} --range ${range} --name measured
                          -o ${header}
                  RESULT_VARIABLE result ERROR_VARIABLE errors)
  if(NOT result EQUAL 0)
    string(STRIP "${errors}" errors)
    string(APPEND table "| ${name} | ${range} | | | | | | ${most} | ${errors} |\n")
    set(over 1)
    continue()
  endif()
  file(READ ${header} text)
  string(REGEX MATCH "([0-9]+) glyphs in" glyphs "${text}")
  set(glyphs ${CMAKE_MATCH_1})
  set(bytes 0)
  foreach(part headers bitmaps ranges)
    set(count 0)
    if(text MATCHES "measured_${part}\\[\\] = {([^}]*)}")
      string(REGEX MATCHALL "0x" numbers "${CMAKE_MATCH_1}")
      list(LENGTH numbers count)
    endif()
    if(part STREQUAL "ranges")
      math(EXPR count "2 * ${count}")
    endif()
    set(${part} ${count})
    math(EXPR bytes "${bytes} + ${count}")
  endforeach()
  if(bytes GREATER most)
    set(verdict "over")
    set(over 1)
  else()
    math(EXPR share "100 * ${bytes} / ${most}")
    set(verdict "${share} %")
  endif()
  string(APPEND table "| ${name} | ${range} | ${glyphs} | ${headers} | ${bitmaps} | ${ranges} "
         "| ${bytes} | ${most} | ${verdict} |\n")
endforeach()
file(REMOVE ${OUT}/font.h)
string(CONCAT report "## Font data\n\nBytes of the tables mono-convert writes for X11 fonts "
       "(headers, bitmaps and ranges; the 44-byte mono::Font struct not counted).\n\n${table}")
file(WRITE ${OUT}/font-sizes.md "${report}")
message("${report}")
if(over)
  message(WARNING "a font's tables are larger than they should be")
endif()
