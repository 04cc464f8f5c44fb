#!/usr/bin/env bash
# Checks a DLL's export and import tables.
#
#   dll_tables.sh OBJDUMP DLL exports NAME...      exactly these exports, by plain name
#   dll_tables.sh OBJDUMP DLL imports [DIR]        only the system's DLLs, and those
#                                                  shipped in DIR beside it
#   dll_tables.sh OBJDUMP EXE links NAME           NAME among the imports (linked
#                                                  through its import library)
set -euo pipefail
objdump=$1 dll=$2 what=$3
shift 3

# DLLs that every Windows installation has.
readonly SYSTEM_DLLS=' advapi32.dll iphlpapi.dll kernel32.dll msvcrt.dll mswsock.dll netapi32.dll shlwapi.dll user32.dll ws2_32.dll wsock32.dll '

case $what in
  exports)
    found=$("$objdump" -p "$dll" | sed -n '/^\[Ordinal\/Name Pointer\] Table/,/^$/p' |
      awk '/^[[:space:]]+\[ *[0-9]+\]/ { print $NF }' | sort | tr '\n' ' ')
    wanted=$(printf '%s\n' "$@" | sort | tr '\n' ' ')
    echo "exports: ${found:-nothing}"
    [[ $found == "$wanted" ]]
    ;;
  imports)
    shipped=" "
    if (( $# )); then
      shipped+="$(cd "$1" && ls -- *.dll | tr '[:upper:]' '[:lower:]' | tr '\n' ' ')"
    fi
    imports=$("$objdump" -p "$dll" | awk '/DLL Name:/ { print tolower($3) }' | sort -u | tr '\n' ' ')
    echo "imports: ${imports:-nothing}"
    [[ -n $imports ]] || exit 1
    status=0
    for name in $imports; do
      [[ $SYSTEM_DLLS == *" $name "* || $shipped == *" $name "* ]] && continue
      echo "not a system DLL, nor shipped beside it: $name"
      status=1
    done
    exit "$status"
    ;;
  links)
    imports=$("$objdump" -p "$dll" | awk '/DLL Name:/ { print $3 }' | tr '\n' ' ')
    echo "imports: ${imports:-nothing}"
    [[ " $imports" == *" $1 "* ]]
    ;;
  *) echo "usage: dll_tables.sh OBJDUMP DLL exports NAME... | imports [DIR] | links NAME" >&2; exit 2 ;;
esac
