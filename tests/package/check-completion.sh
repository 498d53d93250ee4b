#!/usr/bin/env bash
# The bash completion of tarvel-cli: what a Tab offers at each place of a command line.
#
#   check-completion.sh COMPLETION_FILE
set -uo pipefail
source /usr/share/bash-completion/bash_completion
source "$1"

failures=0
# complete LINE EXPECTED: the words offered for the last word of LINE (which may
# be empty), sorted and joined by blanks.
complete_line() {
    local line=$1 expected=$2
    read -ra COMP_WORDS <<<"$line"
    [[ $line == *" " ]] && COMP_WORDS+=("")
    COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
    COMP_LINE=$line
    COMP_POINT=${#line}
    COMPREPLY=()
    _tarvel_cli tarvel-cli "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD - 1]}"
    local got
    got=$(printf '%s\n' "${COMPREPLY[@]}" | sort | tr '\n' ' ' | sed 's/ *$//')
    if [[ $got != "$expected" ]]; then
        echo "FAIL: '$line' offers '$got', expected '$expected'" >&2
        failures=$((failures + 1))
    fi
}

complete_line "tarvel-cli " "--data --firm --version backup firms import import-def import-psc init open print restore"
complete_line "tarvel-cli im" "import import-def import-psc"
complete_line "tarvel-cli --data /tmp --firm DEMO " "--data --firm backup firms import import-def import-psc init open print restore"
complete_line "tarvel-cli --firm DEMO pr" "print"
complete_line "tarvel-cli print --" "--module --note --offer --pdf --report"
complete_line "tarvel-cli print --module " "1 4 5"
complete_line "tarvel-cli print --module 4 --report _ADR" "_ADRSZ _ADRSZKT"
complete_line "tarvel-cli backup --" "--folder --shared"
complete_line "tarvel-cli import-def " "add list show"
complete_line "tarvel-cli import-def add --kind " "0 1 10"
complete_line "tarvel-cli import-def add --kind 1 --" "--description --kind --name --settings"
complete_line "tarvel-cli import-def list " ""
complete_line "tarvel-cli restore zaloha.zbf --" "--firm-db --global --reports"
complete_line "tarvel-cli --firm " ""
complete_line "tarvel-cli open " ""

# Folders for --data, from the current folder.
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
mkdir "$dir/data1" "$dir/data2"
touch "$dir/datafile"
cd "$dir" || exit 1
complete_line "tarvel-cli --data da" "data1 data2"

((failures == 0)) || exit 1
echo "completion checked"
