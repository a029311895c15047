# Fetching pinned Debian source packages with a private apt state, so the
# machine's own sources stay untouched. Sourced by the build scripts, which
# define say and die.

# Prints the cache folder outside the clone.
sliventaCache() { echo "${SLIVENTA_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/sliventa}"; }

# Prints the URI of the machine's Debian archive that serves the suite $1
# (this release's own codename when omitted): the first deb or deb-src entry
# naming that suite, in either sources format.
findArchiveUri() {
  local codename="${1:-}"
  [[ -n "$codename" ]] || codename="$(. /etc/os-release && echo "${VERSION_CODENAME:-}")"
  [[ -n "$codename" ]] || return 1
  local files=()
  [[ -f /etc/apt/sources.list ]] && files+=(/etc/apt/sources.list)
  local f
  for f in /etc/apt/sources.list.d/*; do
    [[ -f "$f" && ( "$f" == *.list || "$f" == *.sources ) ]] && files+=("$f")
  done
  ((${#files[@]})) || return 1
  awk -v codename="$codename" '
    function flush() {
      if (types ~ /(^| )deb(-src)?( |$)/ && (" " suites " ") ~ (" " codename " ") && tolower(enabled) != "no" && uris != "") {
        split(uris, u, " "); print u[1]; found = 1; exit
      }
      types = uris = suites = enabled = ""; key = ""; split("", val)
    }
    FNR == 1 { flush() }
    FILENAME ~ /\.list$/ || FILENAME == "/etc/apt/sources.list" {
      line = $0; sub(/#.*/, "", line); gsub(/\[[^]]*\]/, " ", line)
      n = split(line, w, /[ \t]+/); i = 1; if (w[1] == "") i = 2
      if ((w[i] == "deb" || w[i] == "deb-src") && w[i + 2] == codename) { print w[i + 1]; found = 1; exit }
      next
    }
    /^[ \t]*$/ { flush(); next }
    /^#/ { next }
    /^[ \t]/ { if (key != "") { v = $0; gsub(/^[ \t]+|[ \t]+$/, "", v); val[key] = val[key] " " v; assign() } next }
    {
      key = tolower(substr($0, 1, index($0, ":") - 1)); v = substr($0, index($0, ":") + 1)
      gsub(/^[ \t]+|[ \t]+$/, "", v); val[key] = v; assign()
    }
    function assign() { types = val["types"]; uris = val["uris"]; suites = val["suites"]; enabled = val["enabled"] }
    END { if (!found) flush() }
  ' "${files[@]}"
}

# Sets up a private apt state in folder $1 whose source index holds the
# deb-src lines that follow ("URI SUITE" each, signed by the archive
# keyring), and fills the array aptOpts with the options that use it.
aptSourceState() {
  local state="$1"; shift
  local keyring=/usr/share/keyrings/debian-archive-keyring.gpg
  # apt downloads as its unprivileged user where it can reach the folders.
  chmod 755 "$(dirname "$state")"
  mkdir -p "$state/lists/partial" "$state/download"
  if id _apt >/dev/null 2>&1; then chown _apt "$state/download"; fi
  local line
  : >"$state/sources.list"
  for line in "$@"; do
    echo "deb-src [signed-by=$keyring] ${line% *} ${line##* } main" >>"$state/sources.list"
  done
  aptOpts=(-q
    -o "Dir::Etc::sourcelist=$state/sources.list"
    -o Dir::Etc::sourceparts=/dev/null
    -o "Dir::State::lists=$state/lists"
    -o Dir::Cache::pkgcache= -o Dir::Cache::srcpkgcache=)
  apt-get "${aptOpts[@]}" --error-on=any update >&2
}

# Prints the newest version of source package $1 in the private index.
newestSourceVersion() {
  apt-cache "${aptOpts[@]}" showsrc "$1" 2>/dev/null |
    awk '/^Version:/ { print $2 }' | sort -V | tail -n 1
}

# Checks that every file a .dsc lists is present beside it with the listed
# SHA-256; the .dsc itself is checked against a pin by the caller.
checkDscFiles() {
  local dsc="$1" dir
  dir="$(dirname "$dsc")"
  awk '/^Checksums-Sha256:/ { on = 1; next } /^[^ ]/ { on = 0 } on && NF == 3 { print $1 "  " $3 }' "$dsc" |
    (cd "$dir" && sha256sum -c --status 2>/dev/null)
}

# Makes sure Debian 12's source package $1 at version $2, whose .dsc has the
# SHA-256 $3 (which in turn pins every file it lists), is in the source
# cache folder $4, fetching it through a private apt state in the work
# folder $5 when it is not there; sets pinnedDsc to its .dsc. A security or
# point release can replace a version on the mirror; then the newest version
# of the same upstream release is taken instead (verified by apt against the
# signed index), with a warning to update the pin. The caller defines say
# and die.
bookwormAptReady=""
pinnedBookwormSource() {
  local lib="$1" version="$2" sha="$3" srcCache="$4" work="$5"
  local dsc="$srcCache/${lib}_${version#*:}.dsc"
  if echo "$sha  $dsc" | sha256sum -c --status 2>/dev/null && checkDscFiles "$dsc"; then
    pinnedDsc="$dsc"
    return
  fi
  if [[ -z "$bookwormAptReady" ]]; then
    local main security
    main="$(findArchiveUri bookworm)" || true
    security="$(findArchiveUri bookworm-security)" || true
    [[ -n "$main" ]] || die "no Debian bookworm archive in /etc/apt/sources.list or /etc/apt/sources.list.d"
    local lines=("$main bookworm" "$main bookworm-updates")
    [[ -n "$security" ]] && lines+=("$security bookworm-security")
    say "reading the bookworm source index"
    aptSourceState "$work/apt" "${lines[@]}" || die "apt-get update for bookworm sources failed"
    bookwormAptReady=1
  fi
  local download="$work/apt/download"
  rm -f "$download"/*
  say "fetching $lib $version"
  if (cd "$download" && apt-get "${aptOpts[@]}" -qq source --download-only "$lib=$version" >&2); then
    echo "$sha  $download/$(basename "$dsc")" | sha256sum -c --status || die "$lib source: .dsc checksum mismatch"
  else
    local have upstream="${version%-*}"
    have="$(newestSourceVersion "$lib")"
    [[ "${have%-*}" == "$upstream" ]] ||
      die "bookworm has no $lib $version (it has ${have:-none}); update its pin"
    say "WARNING: bookworm has $lib $have, not the pinned $version; building $have (update its pin)"
    (cd "$download" && apt-get "${aptOpts[@]}" -qq source --download-only "$lib=$have" >&2) ||
      die "cannot fetch $lib $have"
  fi
  dsc="$(ls "$download"/*.dsc)"
  checkDscFiles "$dsc" || die "$lib source: a file does not match its .dsc"
  mkdir -p "$srcCache"
  mv -f "$download"/* "$srcCache/"
  pinnedDsc="$srcCache/$(basename "$dsc")"
}
