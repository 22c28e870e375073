#!/usr/bin/env bash
# Prints the device figures of both cores as Markdown and writes them to
# build/device-bench.md: flash per operation and of the ten-operation
# program over the empty program, the deepest stack of each operation,
# instruction counts of the standard workloads, and the compiler and maths
# library helpers the images link, with the targets checked.
#   device/bench/report.sh [build-root]   (after both presets are built)
set -euo pipefail
root=${1:-build}
out=$root/device-bench.md
cores=(m4f m0plus)
declare -A title=([m4f]="Cortex-M4F" [m0plus]="Cortex-M0+")
declare -A flags=([m4f]="-mcpu=cortex-m4 -mthumb -mfloat-abi=hard -mfpu=fpv4-sp-d16"
                  [m0plus]="-mcpu=cortex-m0plus -mthumb -mfloat-abi=soft")
declare -A machine=([m4f]="-machine mps2-an386 -cpu cortex-m4" [m0plus]="-machine mps2-an385")

# The instruction targets of each workload, M4F and M0+, measured on the
# same terms (GCC 12.2, -Os, newlib-nano, --gc-sections; QEMU -icount shift=0).
declare -A target=(
  [W1]="6640 6680" [W2]="1111680 994080" [W3]="49840 58400" [W4]="11201720 13346360"
  [W5]="395920 381880" [W6]="5691040 5213840" [W7]="2129800 2498280" [W8]="7838160 7237120"
  [W9]="6024480 10196040" [W10]="3181400 4043760" [W11]="234984240 278066480"
  [W11c]="5297840 6341840" [W12]="2575120 2771000" [W13]="923760 1077000")
# W14, proportional text: its 200 strings of 20 glyphs, and its targets per
# glyph (M4F, M0+), beside those of two other libraries measured on the same
# terms.
text_glyphs=4000
text_target=(2800 3700)
text_others="5 644 / 7 380 and 2 929 / 3 989"
target[W14]="$(( text_target[0] * text_glyphs )) $(( text_target[1] * text_glyphs ))"
# The flash of draw_text with measure_text, over a program that references
# the same font's tables (footprint_text over footprint_text_data): targets
# (M4F, M0+) and another library's figure.
text_flash_target=(1200 1400)
text_flash_other="1 388 / 1 496"
# This renderer's own figures when the device work began (with a software
# stand-in for the 128-bit type), for comparison.
declare -A before=(
  [W1]="6640 6720" [W2]="6920 7120" [W3]="90920 146120" [W4]="8625280 16381480"
  [W5]="896200 2778080" [W6]="1026040 2056600" [W7]="1891960 5053280" [W8]="16610360 35232360"
  [W9]="13100560 62692160" [W10]="1435800 3037480" [W11]="3653040 6135240"
  [W11c]="3655240 6073120" [W12]="8280 10320" [W13]="2379040 7461040")
before[W14]="– –"
declare -A workload_title=(
  [W1]="W1 clear" [W2]="W2 fill" [W3]="W3 hlines" [W4]="W4 lines" [W5]="W5 rects"
  [W6]="W6 fillrects" [W7]="W7 circles" [W8]="W8 fillcircles" [W9]="W9 filltri"
  [W10]="W10 text" [W11]="W11 offscreen" [W11c]="W11c onscreen" [W12]="W12 bigcircle"
  [W13]="W13 rounded rects" [W14]="W14 proportional text")
workloads=(W1 W2 W3 W4 W5 W6 W7 W8 W9 W10 W11 W11c W12 W13 W14)
operations=(set_pixel draw_bitmap draw_line draw_rectangle draw_filled_rectangle
  draw_rounded_rectangle draw_corner_arc draw_circle draw_filled_circle draw_ellipse
  draw_filled_ellipse draw_arc draw_triangle draw_filled_triangle draw_polygon
  draw_filled_polygon draw_char_vcol draw_string draw_char_scaled draw_string_scaled clip set_font
  invert_buffer clear_buffer)
# The operations of proportional text, whose stack is measured beside the
# others'.
text_operations=(draw_text draw_text_box measure_text)
# What the drawing paths must not need on the device.
forbidden='^(__aeabi_d.*|__aeabi_ldivmod|__aeabi_uldivmod|sqrt|atan2)$'
# Division and 64-bit product helpers, which the ten-operation program must
# not need either (the M0+ has neither instruction).
division='^(__aeabi_u?idiv(mod)?|__u?divsi3|__aeabi_fdiv|__divsf3|__aeabi_lmul|__muldi3)$'
# The flash targets, from targets.cmake.
flash_target() {
  sed -nE "s/^set\($1 ([0-9]+)\)$/\1/p" "$(dirname "$0")/targets.cmake"
}
ten_m4f=$(flash_target MONO_FLASH_TEN_M4F)
ten_m0plus=$(flash_target MONO_FLASH_TEN_M0PLUS)
all_m4f=$(flash_target MONO_FLASH_ALL_M4F)

flash() { arm-none-eabi-size "$1" | awk 'NR == 2 { print $1 + $2 }'; }
# 1234567 as "1 234 567".
group() { sed -E ':a; s/([0-9])([0-9]{3})($| )/\1 \2\3/; ta' <<< "$1"; }

# The functions an image takes from libgcc and libm: "name[=alias] size"
# (size "?" for assembly routines that do not record theirs).
library_symbols() {
  local core=$1 libgcc libm
  libgcc=$(arm-none-eabi-g++ ${flags[$core]} -print-libgcc-file-name)
  libm=$(arm-none-eabi-g++ ${flags[$core]} -print-file-name=libm.a)
  arm-none-eabi-nm --defined-only "$libgcc" "$libm" 2>/dev/null |
    awk 'NF == 3 && $2 ~ /[TtW]/ { print $3 }' | sort -u > "$root/.library-symbols-$core"
}
helpers() {
  local core=$1 elf=$2
  arm-none-eabi-nm -S --radix=d --defined-only "$elf" |
    awk 'NF == 4 && $3 ~ /[TtW]/ { print $4, $1, $2 + 0 }
         NF == 3 && $2 ~ /[TtW]/ { print $3, $1, "?" }' | sort > "$root/.image-symbols"
  join "$root/.image-symbols" "$root/.library-symbols-$core" |
    awk '{ names[$2] = names[$2] ? names[$2] "=" $1 : $1; size[$2] = $3 }
         END { for (a in names) print names[a], size[a] }' | sort
}
# The forbidden helpers among them, software double summed up as one.
forbidden_in() {
  tr '= ' '\n\n' | grep -E "$forbidden" | sort -u |
    awk '/^__aeabi_d/ { d++; next } { rest = rest " " $0 }
         END { if (d) printf "double (%d helpers)", d; printf "%s", rest }' || true
}

# Which of the program's own functions call which library helpers:
# "`function`: helper helper ...", one line each.
callers() {
  local core=$1 elf=$2
  arm-none-eabi-objdump -d --no-show-raw-insn "$elf" |
    awk -v lib="$root/.library-symbols-$core" '
      BEGIN { while ((getline name < lib) > 0) library[name] = 1 }
      /^[0-9a-f]+ <[^>]+>:$/ { f = $2; gsub(/[<>:]/, "", f); next }
      /\tbl?\t/ && f != "" && !(f in library) {
        callee = $NF; gsub(/[<>]/, "", callee); sub(/\+0x[0-9a-f]+$/, "", callee)
        if ((callee in library) && !((f, callee) in seen)) { seen[f, callee] = 1; list[f] = list[f] " " callee }
      }
      END { for (f in list) print f ":" list[f] }' |
    sort | while IFS=: read -r name helpers_called; do
      echo "\`$(arm-none-eabi-c++filt "$name")\`:$helpers_called"
    done
}

declare -A result
for core in "${cores[@]}"; do
  dir=$root/device-$core/bench
  library_symbols "$core"
  empty=$(flash "$dir/footprint_empty.elf")
  for name in ten all ten_pages "${operations[@]}"; do
    result[$core,flash,$name]=$(( $(flash "$dir/footprint_$name.elf") - empty ))
    result[$core,forbidden,$name]=$(helpers "$core" "$dir/footprint_$name.elf" | forbidden_in)
  done
  result[$core,division,ten]=$(helpers "$core" "$dir/footprint_ten.elf" | tr '= ' '\n\n' |
    grep -E "$division" | sort -u | tr '\n' ' ' | sed 's/ $//' || true)
  result[$core,flash,text]=$(( $(flash "$dir/footprint_text.elf") - $(flash "$dir/footprint_text_data.elf") ))
  result[$core,helpers,ten]=$(helpers "$core" "$dir/footprint_ten.elf" | awk '{ printf "%s%s (%s)", (NR > 1 ? ", " : ""), $1, $2 }')
  result[$core,callers]=$(callers "$core" "$dir/footprint_all.elf")
  result[$core,helpers,all]=$(helpers "$core" "$dir/footprint_all.elf" | awk '{ printf "%s%s (%s)", (NR > 1 ? ", " : ""), $1, $2 }')
  result[$core,largest]=$(arm-none-eabi-nm -S --size-sort --radix=d -C "$dir/footprint_all.elf" |
    awk '$3 ~ /[TtW]/ { size = $2 + 0; $1 = $2 = $3 = ""; sub(/^ +/, ""); sub(/\(.*/, ""); print size, $0 }' |
    tail -n 8 | sort -rn | awk '{ s = $1; $1 = ""; sub(/^ /, ""); printf "%s`%s` %d", (NR > 1 ? ", " : ""), $0, s }')
  # The largest frames the compiler reports for the renderer's functions.
  result[$core,frames]=$(cat "$root/device-$core"/mono/CMakeFiles/renderer.dir/renderer/*.su 2>/dev/null |
    sed -E 's|^([^:]*/)?([^/:]+):([0-9]+):[0-9]+:(void )?(.*)\t([0-9]+)\t.*$|\6\t`\5` (\2:\3)|' |
    sort -rn | sed -n 1,8p |
    awk -F '\t' '{ printf "%s%s %d", (NR > 1 ? ", " : ""), $2, $1 }')
  # Instructions and stack, from one run on the board.
  run=$(timeout 600 qemu-system-arm ${machine[$core]} -nographic -monitor none -serial none \
        -semihosting-config enable=on,target=native -icount shift=0 -kernel "$dir/measure.elf")
  if ! grep -q '^end$' <<< "$run"; then
    echo "the measuring program did not finish on the $core board:" >&2
    echo "$run" | tail -n 5 >&2
    exit 1
  fi
  while read -r kind name value; do
    result[$core,$kind,$name]=$value
  done <<< "$(grep -E '^(workload|stack|page-workload|page-stack) ' <<< "$run")"
done

{
  echo "## Device figures"
  echo
  echo "GCC $(arm-none-eabi-gcc -dumpversion), -Os -fno-exceptions -fno-rtti -ffunction-sections -fdata-sections,"
  echo "newlib-nano, --gc-sections; QEMU $(qemu-system-arm --version | awk 'NR == 1 { print $4 }') mps2-an386 (M4F) and mps2-an385 (M0+ code"
  echo "on its M3)."
  echo
  echo "### Flash: bytes (text + data) over the empty program"
  echo
  echo "| program | M4F | M0+ | target |"
  echo "|---|---:|---:|---|"
  echo "| ten common operations | $(group "${result[m4f,flash,ten]}") | $(group "${result[m0plus,flash,ten]}") | ≤ $(group "$ten_m4f") on the M4F, ≤ $(group "$ten_m0plus") on the M0+ |"
  echo "| every operation, one font | $(group "${result[m4f,flash,all]}") | $(group "${result[m0plus,flash,all]}") | ≤ $(group "$all_m4f") on the M4F |"
  echo "| ten common operations, drawn in pages of 8 rows | $(group "${result[m4f,flash,ten_pages]}") | $(group "${result[m0plus,flash,ten_pages]}") | |"
  echo "| (before: ten operations) | 23 728 | 35 132 | |"
  echo "| (before: every operation) | 36 280 | 49 380 | |"
  for name in "${operations[@]}"; do
    echo "| \`$name\` alone | $(group "${result[m4f,flash,$name]}") | $(group "${result[m0plus,flash,$name]}") | |"
  done
  echo
  echo "Largest functions of the every-operation image, M4F: ${result[m4f,largest]}."
  echo "M0+: ${result[m0plus,largest]}."
  echo
  echo "### Stack: deepest use of each operation, bytes"
  echo
  echo "Painted stack, 300 calls per operation with arguments near the buffer and at the edges of int, with and without a clip rectangle; below the caller's frame."
  echo
  echo "| operation | M4F | M0+ | target |"
  echo "|---|---:|---:|---|"
  for name in "${operations[@]}" "${text_operations[@]}"; do
    [[ -n ${result[m4f,stack,$name]:-} ]] || continue
    echo "| \`$name\` | ${result[m4f,stack,$name]} | ${result[m0plus,stack,$name]} | ≤ 256 |"
  done
  echo
  echo "Largest frames by the compiler's -fstack-usage (one function's own frame, bytes), M4F: ${result[m4f,frames]:-none}."
  echo "M0+: ${result[m0plus,frames]:-none}."
  echo
  echo "### Instructions (QEMU -icount shift=0, CMSDK timer, 40 instructions a tick)"
  echo
  echo "| workload | M4F | target | ratio | M4F before | M0+ | target | ratio | M0+ before |"
  echo "|---|---:|---:|---:|---:|---:|---:|---:|---:|"
  for w in "${workloads[@]}"; do
    read -r gfx_m4 gfx_m0 <<< "${target[$w]}"
    read -r before_m4 before_m0 <<< "${before[$w]}"
    m4=${result[m4f,workload,$w]}
    m0=${result[m0plus,workload,$w]}
    ratio() { awk -v a="$1" -v b="$2" 'BEGIN { r = a / b; f = r > 1 ? "**%.2f**" : "%.2f"; printf f, r }'; }
    echo "| ${workload_title[$w]} | $(group "$m4") | $(group "$gfx_m4") | $(ratio "$m4" "$gfx_m4") | $(group "$before_m4") | $(group "$m0") | $(group "$gfx_m0") | $(ratio "$m0" "$gfx_m0") | $(group "$before_m0") |"
  done
  echo
  echo "The W11 and W12 targets were measured with x only to ±16 383 and with r = 16 383."
  echo
  echo "### Paged drawing: the same 400 × 300 screen in pages of 8 rows"
  echo
  echo "mono::for_each_page draws each workload's calls once per page into a 400-byte buffer (38 pages, the last of 4 rows; the full buffer is 15 000 bytes), each page cleared first, which the full buffer's figures leave out."
  echo
  echo "| workload | M4F full | M4F pages | × | M0+ full | M0+ pages | × |"
  echo "|---|---:|---:|---:|---:|---:|---:|"
  for w in "${workloads[@]}"; do
    [[ -n ${result[m4f,page-workload,$w]:-} ]] || continue
    m4=${result[m4f,workload,$w]}
    m0=${result[m0plus,workload,$w]}
    p4=${result[m4f,page-workload,$w]}
    p0=${result[m0plus,page-workload,$w]}
    times() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.1f", a / b }'; }
    echo "| ${workload_title[$w]} | $(group "$m4") | $(group "$p4") | $(times "$p4" "$m4") | $(group "$m0") | $(group "$p0") | $(times "$p0" "$m0") |"
  done
  echo
  echo "Deepest stack of each operation on the renderer of the page of rows 144 .. 151, as above:"
  echo
  echo "| operation | M4F | M0+ | target |"
  echo "|---|---:|---:|---|"
  for name in "${operations[@]}" draw_text draw_text_box; do
    [[ -n ${result[m4f,page-stack,$name]:-} ]] || continue
    echo "| \`$name\` | ${result[m4f,page-stack,$name]} | ${result[m0plus,page-stack,$name]} | ≤ 256 |"
  done
  echo
  echo "### Proportional text"
  echo
  echo "W14 draws $(group $text_glyphs) glyphs of the font named in \`testing/text_font.h\`. The flash of \`draw_text\` with \`measure_text\` is footprint_text's over footprint_text_data's, which references the same font's tables alone."
  echo
  echo "| | M4F | target | M0+ | target | others (M4F / M0+) |"
  echo "|---|---:|---:|---:|---:|---|"
  per_glyph() { awk -v n="$1" -v g="$text_glyphs" 'BEGIN { printf "%.0f", n / g }'; }
  echo "| W14 instructions per glyph | $(group "$(per_glyph "${result[m4f,workload,W14]}")") | ≤ $(group "${text_target[0]}") | $(group "$(per_glyph "${result[m0plus,workload,W14]}")") | ≤ $(group "${text_target[1]}") | $text_others |"
  echo "| \`draw_text\` with \`measure_text\`, flash bytes | $(group "${result[m4f,flash,text]}") | ≤ $(group "${text_flash_target[0]}") | $(group "${result[m0plus,flash,text]}") | ≤ $(group "${text_flash_target[1]}") | $text_flash_other |"
  echo
  echo "### Helpers from libgcc and libm (bytes)"
  echo
  for core in "${cores[@]}"; do
    echo "- ${title[$core]}, ten operations: ${result[$core,helpers,ten]:-none}"
    echo "- ${title[$core]}, every operation: ${result[$core,helpers,all]:-none}"
  done
  echo
  echo "Where the every-operation image calls them (the program's own functions and their helpers):"
  echo
  for core in "${cores[@]}"; do
    echo "- ${title[$core]}:"
    while read -r line; do [[ -n $line ]] && echo "  - $line"; done <<< "${result[$core,callers]}"
  done
  echo
  echo "Operations that need software double, 64-bit division, sqrt or atan2:"
  echo
  for core in "${cores[@]}"; do
    list=""
    for name in "${operations[@]}"; do
      [[ -n ${result[$core,forbidden,$name]} ]] && list+="${list:+; }\`$name\` (${result[$core,forbidden,$name]})"
    done
    echo "- ${title[$core]}: ${list:-none}"
  done
  echo
  echo "### Targets"
  echo
  for core in "${cores[@]}"; do
    bad=${result[$core,forbidden,ten]}
    echo "- ${title[$core]}: ten-operation program free of software double, 64-bit division, sqrt, atan2: $([[ -z $bad ]] && echo ok || echo "FAIL ($bad)")"
    bad=${result[$core,division,ten]}
    echo "- ${title[$core]}: ten-operation program free of division and 64-bit multiply helpers: $([[ -z $bad ]] && echo ok || echo "FAIL ($bad)")"
  done
  for core in "${cores[@]}"; do
    deep=""
    for name in "${operations[@]}" "${text_operations[@]}"; do
      v=${result[$core,stack,$name]:-0}
      (( v > 256 )) && deep+="${deep:+, }$name $v"
    done
    for name in "${operations[@]}" draw_text draw_text_box; do
      v=${result[$core,page-stack,$name]:-0}
      (( v > 256 )) && deep+="${deep:+, }$name $v in a page"
    done
    echo "- ${title[$core]}: every operation's stack ≤ 256 B: $([[ -z $deep ]] && echo ok || echo "FAIL ($deep)")"
  done
  echo "- Cortex-M4F: ten-operation program ≤ $(group "$ten_m4f") B: $(( result[m4f,flash,ten] <= ten_m4f )) (${result[m4f,flash,ten]} B); every operation ≤ $(group "$all_m4f") B: $(( result[m4f,flash,all] <= all_m4f )) (${result[m4f,flash,all]} B)" | sed 's/: 1 (/: ok (/g; s/: 0 (/: FAIL (/g'
  echo "- Cortex-M0+: ten-operation program ≤ $(group "$ten_m0plus") B: $(( result[m0plus,flash,ten] <= ten_m0plus )) (${result[m0plus,flash,ten]} B)" | sed 's/: 1 (/: ok (/g; s/: 0 (/: FAIL (/g'
  for core in "${cores[@]}"; do
    slow=""
    index=$([[ $core == m4f ]] && echo 0 || echo 1)
    for w in "${workloads[@]}"; do
      read -r -a gfx <<< "${target[$w]}"
      (( result[$core,workload,$w] > gfx[index] )) && slow+="${slow:+, }$w"
    done
    echo "- ${title[$core]}: instructions at or below the target on every workload: $([[ -z $slow ]] && echo ok || echo "FAIL ($slow)")"
  done
  for core in "${cores[@]}"; do
    index=$([[ $core == m4f ]] && echo 0 || echo 1)
    v=${result[$core,flash,text]}
    echo "- ${title[$core]}: \`draw_text\` with \`measure_text\` ≤ ${text_flash_target[index]} B: $(( v <= text_flash_target[index] ? 1 : 0 )) ($v B)" | sed 's/: 1 (/: ok (/; s/: 0 (/: FAIL (/'
  done
} | tee "$out"
rm -f "$root"/.library-symbols-* "$root/.image-symbols"
