#!/usr/bin/env bash
# Who owns a Wine prefix's server: a session claims the prefix unless a
# live run holds it, takes over the claim of a run that has ended (also
# when a new process got that run's id), and gives up its own claim only.
# Usage: wine_session_claim_test.sh SOURCE
set -euo pipefail
. "${1:?usage: wine_session_claim_test.sh SOURCE}/scripts/wine-session"

work=$(mktemp -d --tmpdir objfmt-claim-XXXXXX)
sleep 600 &
alive=$!
trap 'kill "$alive"; rm -rf "$work"' EXIT
sleep 0 &
gone=$!
wait "$gone"

me=$(_wine_session_id $$)
other=$(_wine_session_id "$alive")
read -r _ other_start <<<"$other"
owner=$work/prefix.owner
failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

# What the owner file holds | whether this shell's claim succeeds | what it holds after.
cases=(
  "|yes|$me"
  "$me|yes|$me"
  "$other|no|$other"
  "$gone 1|yes|$me"
  "$alive $((other_start + 1))|yes|$me"
  "no id at all|yes|$me"
)
for c in "${cases[@]}"; do
  IFS='|' read -r before wanted after <<<"$c"
  rm -f "$owner"
  [ -z "$before" ] || echo "$before" >"$owner"
  claimed=no
  _wine_session_claim "$owner" "$me" && claimed=yes
  [ "$claimed" = "$wanted" ] || fail "claim over '$before': claimed $claimed, wanted $wanted"
  [ "$(cat "$owner")" = "$after" ] || fail "claim over '$before' left '$(cat "$owner")', wanted '$after'"
done

# Release: another run's claim stays, this shell's own goes.
echo "$other" >"$owner"
_wine_session_release "$owner" "$me"
[ "$(cat "$owner" 2>/dev/null)" = "$other" ] || fail "releasing removed another run's claim"
echo "$me" >"$owner"
_wine_session_release "$owner" "$me"
[ ! -e "$owner" ] || fail "releasing kept this shell's own claim"

[ "$failures" -eq 0 ]
