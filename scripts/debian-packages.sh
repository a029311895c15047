# Installing Debian packages for the set-up scripts, which source this.

# Installs those of the packages $2... that are not installed yet; $1 names
# the caller in its messages. One dpkg query for all, so that a warm run
# takes a moment. The trixie archive keys are part of every set-up: the held
# ffmpeg is built from trixie's source package, which apt verifies with them.
installMissingPackages() {
  local who="$1" p
  shift
  local installed missing=()
  mapfile -t installed < <(dpkg-query -W -f='${Package} ${Status}\n' "$@" 2>/dev/null |
    awk '$NF == "installed" && $(NF - 1) == "ok" { print $1 }')
  for p in "$@"; do
    [[ " ${installed[*]} " == *" $p "* ]] || missing+=("$p")
  done
  [[ -f /usr/share/keyrings/debian-archive-trixie-automatic.gpg ]] || missing+=(debian-archive-keyring)
  ((${#missing[@]})) || return 0
  echo "$who: installing ${missing[*]}" >&2
  local start=$SECONDS
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
  echo "$who: apt took $((SECONDS - start)) s" >&2
}
