# bash completion for debundle: the one word that names an archive.
_debundle() {
  COMPREPLY=()
  ((COMP_CWORD == 1)) &&
    COMPREPLY=($(compgen -W 'walls boards story songs sounds tanvo' -- "${COMP_WORDS[1]}"))
}
complete -F _debundle debundle
