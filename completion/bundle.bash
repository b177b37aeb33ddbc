# bash completion for bundle: its commands, each command's options, the
# values of --kind, and the files each command reads (by their extension,
# in any case) or the archives that list and check read.

# Folders, and the files whose names end in one of the extensions given.
_bundle_files() {
  local cur=$1 extensions=$2 IFS=$'\n'
  COMPREPLY=($(compgen -d -- "$cur") $(compgen -f -- "$cur" | grep -iE "\.($extensions)\$"))
  compopt -o filenames 2>/dev/null
}

_bundle() {
  local cur=${COMP_WORDS[COMP_CWORD]} previous=${COMP_WORDS[COMP_CWORD - 1]}
  local command=${COMP_WORDS[1]} kinds='walls boards story songs sounds tanvo'
  COMPREPLY=()
  if ((COMP_CWORD == 1)); then
    COMPREPLY=($(compgen -W "$kinds sample preview list check --help --version" -- "$cur"))
    return
  fi
  case $previous in
    --kind)
      COMPREPLY=($(compgen -W "$kinds" -- "$cur"))
      return ;;
    -o | --palette)
      COMPREPLY=($(compgen -f -- "$cur"))
      compopt -o filenames 2>/dev/null
      return ;;
    --columns | --scale | --only) return ;;
  esac
  if [[ $cur == -* ]]; then
    local options='-o --force'
    case $command in
      sample) options='--force' ;;
      preview) options='-o --force --columns --scale --only --palette' ;;
      list | check) options='--kind' ;;
    esac
    COMPREPLY=($(compgen -W "$options --help" -- "$cur"))
    return
  fi
  case $command in
    walls | boards | story) _bundle_files "$cur" dat ;;
    songs) _bundle_files "$cur" tun ;;
    sounds) _bundle_files "$cur" wav ;;
    tanvo) _bundle_files "$cur" gif ;;
    preview) _bundle_files "$cur" 'dat|bnd' ;;
    list | check) _bundle_files "$cur" bnd ;;
    sample)
      COMPREPLY=($(compgen -d -- "$cur"))
      compopt -o filenames 2>/dev/null ;;
  esac
}
complete -F _bundle bundle
