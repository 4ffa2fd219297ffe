#!/bin/bash
# A job for run.sh (scripts/share-vm/rounds starts it): the rounds over one kind of share in
# the VM, once for each set of mount options: bench/share_rounds.py's figures, or with
# SHARE_MODE=test the end-to-end test tests/e2e/test_share_rounds.py. Passed in (VM_PASS):
# SHARE_KIND (nfs or cifs), SHARE_SETS (option sets separated by "|", "defaults" for none),
# ROUNDS, STARTS, TANGLO_INSTALLED (the programs installed beforehand, so that a build on the
# host meanwhile changes nothing here), SHARE_MODE.
set -u
status=0
# Every 20 s, the programs that run and where each waits, for a round that hangs.
( while sleep 20; do
    { date +%T; ps -eo pid,stat,etimes,wchan:32,args | grep -E "TANGLO|python3 bench" | grep -v grep
      /usr/bin/python3 $SHARE_VM/waits.py
      [ "$SHARE_KIND" = cifs ] && smbstatus -s /run/samba/smb.conf -L 2>/dev/null | grep -v "^$" | tail -n 30
    } >> /vmout/ps.log 2>&1
  done ) &
IFS='|' read -ra sets <<< "$SHARE_SETS"
for set in "${sets[@]}"; do
  options=$set; [ "$options" = defaults ] && options=
  echo "=== $SHARE_KIND $set"
  $SHARE_VM/setup.sh "$SHARE_KIND" "$options" > /tmp/setup.log 2>&1 || { cat /tmp/setup.log; exit 1; }
  grep -E " /mnt/A " /tmp/setup.log
  if [ "${SHARE_MODE:-bench}" = test ]; then
    TANGLO_SHARE_SERVER=/srv/tanglo TANGLO_SHARE_MOUNTS=/mnt/A,/mnt/B TANGLO_SHARE_ROUNDS=$ROUNDS \
      /usr/bin/python3 -m pytest -q -s -p no:cacheprovider tests/e2e/test_share_rounds.py \
      -k virtual_machine || status=1
  else
    /usr/bin/python3 bench/share_rounds.py mounted --server /srv/tanglo --mounts /mnt/A,/mnt/B \
      --label "$SHARE_KIND $set" --rounds "$ROUNDS" --starts "$STARTS" || status=1
  fi
done
exit $status
