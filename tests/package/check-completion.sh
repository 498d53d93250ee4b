#!/usr/bin/env bash
# The bash completion of tarvel-cli: what a Tab offers at each place of a command line,
# and that it and the manual page know every command the program's usage text lists.
#
#   check-completion.sh COMPLETION_FILE MANUAL_PAGE TARVEL_CLI
set -uo pipefail
source /usr/share/bash-completion/bash_completion
source "$1"
manual=$2
cli=$3

failures=0
usage_commands=$("$cli" 2>&1 | sed -n 's/^  \([a-z][a-z-]*\)\( .*\)\?$/\1/p' | sort -u)
[[ -n $usage_commands ]] || { echo "FAIL: no commands in the usage text of $cli" >&2; exit 1; }
for command in $usage_commands; do
    grep -q "commands=\".*\b$command\b" "$1" ||
        { echo "FAIL: the completion lacks the command $command" >&2; failures=$((failures + 1)); }
    grep -q "^\.BI\? \"\?${command//-/\\\\-}\b" "$manual" ||
        { echo "FAIL: the manual page lacks the command $command" >&2; failures=$((failures + 1)); }
done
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

complete_line "tarvel-cli " "--data --firm --version backup bulk-text export-pricelist export-xml firms import import-def import-psc init lookup-ico mail migrate move-groups move-items new-version offers open print reprice restore"
complete_line "tarvel-cli im" "import import-def import-psc"
complete_line "tarvel-cli --data /tmp --firm DEMO " "--data --firm backup bulk-text export-pricelist export-xml firms import import-def import-psc init lookup-ico mail migrate move-groups move-items new-version offers open print reprice restore"
complete_line "tarvel-cli --firm DEMO pr" "print"
complete_line "tarvel-cli print --" "--groups --module --no-groups --note --offer --offer-version --pdf --report --settings --settings-file --sheet"
complete_line "tarvel-cli print --module " "1 2 3 4 5"
complete_line "tarvel-cli print --module 4 --report _ADR" "_ADRSZ _ADRSZKT"
complete_line "tarvel-cli backup --" "--folder --shared"
complete_line "tarvel-cli import-def " "add list show"
complete_line "tarvel-cli import-def add --kind " "0 1 10"
complete_line "tarvel-cli import-def add --kind 1 --" "--description --kind --name --settings"
complete_line "tarvel-cli import-def list " ""
complete_line "tarvel-cli restore zaloha.zbf --" "--firm-db --global --reports"
complete_line "tarvel-cli export-xml " "addresses offers"
complete_line "tarvel-cli export-xml offers --out nabidka.xml --" "--offer --offer-version --out"
complete_line "tarvel-cli new-version --" "--expect-version --offer"
complete_line "tarvel-cli offers --" "--all-versions"
complete_line "tarvel-cli new-version --offer " ""
complete_line "tarvel-cli export-xml addresses --" "--id --out"
complete_line "tarvel-cli mail --offer NB00001 --" "--documents --offer --pdf --report --to"
complete_line "tarvel-cli move-groups --" "--groups --sheet"
complete_line "tarvel-cli migrate --" "--from --global --replace --to --to-file"
complete_line "tarvel-cli lookup-ico 25348710 --" "--registry"
complete_line "tarvel-cli lookup-ico 25348710 --registry " ""
complete_line "tarvel-cli reprice --sheet 1 --" "--group --rate --set --sheet"
complete_line "tarvel-cli move-groups --groups " ""
complete_line "tarvel-cli print --groups --p" "--pdf"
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
