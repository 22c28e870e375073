# Cross-compiling for a Cortex-M with Debian's arm-none-eabi toolchain and
# newlib-nano. MONO_DEVICE_CPU picks the core:
#   cortex-m4f     Cortex-M4 with its single-precision FPU (hard-float ABI)
#   cortex-m0plus  Cortex-M0+ (ARMv6-M, everything in software)
# Both build with the flags a release on the device uses: -Os, no exceptions,
# no RTTI, one section per function so that the linker drops what is unused.
set(CMAKE_SYSTEM_NAME Generic)
set(CMAKE_SYSTEM_PROCESSOR arm)
set(CMAKE_C_COMPILER arm-none-eabi-gcc)
set(CMAKE_CXX_COMPILER arm-none-eabi-g++)
set(CMAKE_TRY_COMPILE_TARGET_TYPE STATIC_LIBRARY)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)

set(MONO_DEVICE_CPU cortex-m4f CACHE STRING "Target core: cortex-m4f or cortex-m0plus")
set_property(CACHE MONO_DEVICE_CPU PROPERTY STRINGS cortex-m4f cortex-m0plus)
if(MONO_DEVICE_CPU STREQUAL "cortex-m4f")
  set(mono_cpu_flags "-mcpu=cortex-m4 -mthumb -mfloat-abi=hard -mfpu=fpv4-sp-d16")
elseif(MONO_DEVICE_CPU STREQUAL "cortex-m0plus")
  set(mono_cpu_flags "-mcpu=cortex-m0plus -mthumb -mfloat-abi=soft")
else()
  message(FATAL_ERROR "MONO_DEVICE_CPU must be cortex-m4f or cortex-m0plus, not ${MONO_DEVICE_CPU}")
endif()

# newlib-nano: its headers before the full newlib's, and its libraries named
# in place of the driver's defaults (C, C++ and the C++ runtime in their
# small variants, libm, libgcc); the board's programs add the system-call
# stubs of libnosys.
set(mono_nano_include "-isystem /usr/include/newlib/nano")
set(CMAKE_C_FLAGS_INIT "${mono_cpu_flags} ${mono_nano_include} -ffunction-sections -fdata-sections")
set(CMAKE_CXX_FLAGS_INIT
    "${mono_cpu_flags} ${mono_nano_include} -ffunction-sections -fdata-sections -fno-exceptions -fno-rtti -fno-threadsafe-statics")
set(CMAKE_EXE_LINKER_FLAGS_INIT "${mono_cpu_flags} -nodefaultlibs -Wl,--gc-sections")
set(CMAKE_CXX_STANDARD_LIBRARIES_INIT
    "-Wl,--start-group -lstdc++_nano -lsupc++_nano -lm -lgcc -lc_nano -lnosys -Wl,--end-group")
set(CMAKE_C_STANDARD_LIBRARIES_INIT "-Wl,--start-group -lm -lgcc -lc_nano -lnosys -Wl,--end-group")
