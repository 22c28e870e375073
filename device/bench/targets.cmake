# The device targets as pass or fail:
#   -DMODE=helpers -DNM=arm-none-eabi-nm -DIMAGE=footprint_ten.elf
#       the image links no software double, 64-bit division, sqrt or atan2,
#       nor any division or 64-bit multiply helper of the runtime
#   "-DMODE=stack" "-DQEMU=qemu-system-arm;-machine;..." -DIMAGE=measure.elf -DLIMIT=256
#       no operation's painted stack is deeper than LIMIT bytes
#
# The flash targets, bytes (text + data) over the empty program, as
# make bench-device measures them; device/bench/report.sh reads these lines
# and checks its figures against them.
set(MONO_FLASH_TEN_M4F 5744)
set(MONO_FLASH_TEN_M0PLUS 6368)
set(MONO_FLASH_ALL_M4F 14336)

if(MODE STREQUAL "helpers")
  execute_process(COMMAND ${NM} --defined-only ${IMAGE} OUTPUT_VARIABLE symbols
                  COMMAND_ERROR_IS_FATAL ANY)
  string(REGEX MATCHALL "[ \n](__aeabi_d[a-z0-9]+|__aeabi_ldivmod|__aeabi_uldivmod|sqrt|atan2)\n"
         found "${symbols}")
  # Division and 64-bit products, which cores without the instructions
  # (the M0+) would take from the runtime.
  string(REGEX MATCHALL
         "[ \n](__aeabi_u?idiv(mod)?|__u?divsi3|__aeabi_fdiv|__divsf3|__aeabi_lmul|__muldi3)\n"
         division "${symbols}")
  list(APPEND found ${division})
  list(TRANSFORM found STRIP)
  list(REMOVE_DUPLICATES found)
  if(found)
    list(JOIN found " " names)
    message(FATAL_ERROR "${IMAGE} links helpers the drawing paths must not need: ${names}")
  endif()
  message("${IMAGE}: no software double, division, 64-bit product, sqrt or atan2")
elseif(MODE STREQUAL "stack")
  execute_process(COMMAND ${QEMU} -icount shift=0 -kernel ${IMAGE} OUTPUT_VARIABLE run
                  TIMEOUT 600 COMMAND_ERROR_IS_FATAL ANY)
  string(REGEX MATCHALL "stack [a-z_]+ [0-9]+" lines "${run}")
  if(NOT lines)
    message(FATAL_ERROR "no stack figures from ${IMAGE}:\n${run}")
  endif()
  set(deep "")
  foreach(line ${lines})
    string(REPLACE " " ";" fields "${line}")
    list(GET fields 1 operation)
    list(GET fields 2 bytes)
    if(bytes GREATER LIMIT)
      list(APPEND deep "${operation} ${bytes} B")
    endif()
  endforeach()
  if(deep)
    list(JOIN deep ", " names)
    message(FATAL_ERROR "stack deeper than ${LIMIT} B: ${names}")
  endif()
  message("every operation's stack is within ${LIMIT} B")
else()
  message(FATAL_ERROR "MODE must be helpers or stack")
endif()
