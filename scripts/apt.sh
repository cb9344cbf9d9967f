# Sourced by the setup scripts: installing Debian packages, as root or through sudo.
# shellcheck shell=bash

sudo=""
if [ "$(id -u)" -ne 0 ]; then
  sudo="sudo"
fi

# Those of the named packages that dpkg does not list as installed, one a line.
missing_packages() {
  local p
  for p in "$@"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
      echo "$p"
    fi
  done
}

# Installs the named packages (none: nothing, and no network).
apt_install() {
  [ $# -gt 0 ] || return 0
  echo "Installing: $*"
  $sudo apt-get update -q
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -q --no-install-recommends "$@"
}
